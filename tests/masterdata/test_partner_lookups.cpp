/*
 * Drives the partner card through its fiscal code check, three company lookups and the work done
 * after a post, and compares database rows, dataset state and the messages caught in h.sink.
 * Lookups go to a fake HTTP server started inside the test, so its address must be put into the
 * matching setting before the lookup runs. Dialog tests register a whenModal callback first,
 * because the click that opens the dialog does not return until the dialog is closed. Service
 * addresses, the timeout cap and the rights flag are global, so most tests put them back at their
 * end.
 */
#include "partner_card_fixture.h"

// Each row gives a code, a country and a legal-person flag, then the expected colour and the
// number of calls to each server function. An RO prefix is enough to ask for the check even when
// the country is DE, and a missing country counts as Romanian. A legal person with no code is
// still asked about and ends red, while "99" with country ROU is not asked about and stays black.
TEST_F(PartnerCard, TheFiscalCodeIsPaintedByTheServersRulesAndForeignCodesAreNotAsked)
{
    const struct {
        const char *name;
        QVariant cod, tara;
        bool juridica;
        bool red;
        int cuiCalls, cnpCalls;
    } cases[] = {
        {"Proba RO Strain", u"RO12345674"_s, u"DE"_s, true, false, 1, 0},
        {"Proba RO Gresit", u"RO12345670"_s, u"RO"_s, true, true, 1, 0},
        {"Proba Strain", u"DE998877"_s, u"DE"_s, true, false, 0, 0},
        {"Proba Tara ROU", u"99"_s, u"ROU"_s, true, false, 0, 0},
        {"Proba Juridica", u"12345674"_s, u"RO"_s, true, false, 1, 0},
        {"Proba Juridica Gresit", u"12345675"_s, QVariant(), true, true, 1, 0},
        {"Proba Fizica", u"1900101123457"_s, u"RO"_s, false, false, 0, 1},
        {"Proba Fizica Gresit", u"1900101123458"_s, QVariant(), false, true, 0, 1},
        {"Proba Fara Cod", QVariant(), u"RO"_s, true, true, 1, 0},
    };
    // All partners are stored before the card exists, so the second loop only opens them.
    for (const auto &k : cases)
        addPartner(db.name(), QString::fromUtf8(k.name), k.cod, k.tara, k.juridica);
    TfrmPartenerForma *c = card(); // hidden: the check runs on every load all the same
    for (const auto &k : cases) {
        // The counters are running totals in the database, so they are read just before the card
        // loads and the row is judged by the difference. For "Proba Fizica" that is 0 for
        // o_gen_is_valid_cui and 1 for s_este_cnp.
        const qint64 cui = calls(db.name(), u"o_gen_is_valid_cui"_s), cnp = calls(db.name(), u"s_este_cnp"_s);
        c->openPartner(QString::fromUtf8(k.name));
        EXPECT_EQ(c->codCciRed(), k.red) << k.name;
        // The flag and the painted colour are checked separately, since codCciRed() could be right
        // while the palette of the box was left behind.
        EXPECT_EQ(box(c, u"cod_cci"_s)->palette().color(QPalette::Text), k.red ? QColor(Qt::red) : QColor(Qt::black))
            << k.name;
        EXPECT_EQ(calls(db.name(), u"o_gen_is_valid_cui"_s) - cui, k.cuiCalls) << k.name;
        EXPECT_EQ(calls(db.name(), u"s_este_cnp"_s) - cnp, k.cnpCalls) << k.name;
    }
    // leaving the box checks what was typed
    c->openPartner(u"Proba Juridica"_s);
    c->show();
    QApplication::setActiveWindow(c);
    // Focus changes reach a widget only in an active window. Without this wait the setFocus below
    // might not make cod_cci lose focus, and the check on leaving would not run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(c));
    type(c, u"cod_cci"_s, u"12345675"_s);
    box(c, u"partener"_s)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(c->codCciRed());
    // The wrong code was only typed, so the rollback drops it; a red code is a colour and not a
    // message, which is why the sink must still be empty.
    c->RollBack();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();
}

// A typed code goes through the lookup and comes back as a stored partner. The request carries the
// bare number, so "ro 12345674" becomes 12345674, while the stored code is RO12345674 and the name
// has lost its diacritics.
TEST_F(PartnerCard, TheAnafLookupInsertsTheNewPartnerUnderItsPlainNameAndShowsIt)
{
    testing_support::FakeHttpServer server;
    server.setAnswer({.contentType = "application/json", .body = anafInserted});
    shell::gl().glUrlANAFContribuabili = server.baseUrl() + u"/tva"_s;
    TfrmPartenerForma *c = card();
    c->openPartner(QString());
    c->show();
    type(c, u"cod_cci"_s, u"ro 12345674"_s);
    // The empty name opened no stored partner, so typing must have started a new row. The lookup
    // has to accept this pending insert, although it refuses a pending edit of an existing
    // partner.
    ASSERT_EQ(c->dsPartener().state(), EditableDataset::State::Insert);
    EXPECT_TRUE(platform::guarded([c] { c->AnafClick(); })) << h.sink->texts().join(u"|"_s).toStdString();
    ASSERT_EQ(server.requests().size(), 1u);
    // Only the start of the body is compared, because the value after "data" is not fixed by this
    // test.
    EXPECT_TRUE(server.requests().front().body.startsWith(R"([{"cui":12345674, "data":")"));
    EXPECT_EQ(h.sink->texts(), QStringList{u"Datele au fost preluate de la ANAF."_s});
    // Browse shows that the half-typed insert is gone and that the card now stands on the row the
    // lookup stored.
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Browse);
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), u"Stefanescu Tesaturi SRL"_s);
    EXPECT_EQ(c->dsPartener().field(u"cod_cci"_s).toString(), u"RO12345674"_s);
    EXPECT_EQ(stored(u"reg_comert_jud"_s, u"Stefanescu Tesaturi SRL"_s).toString(), u"J40"_s);
    shell::gl().glUrlANAFContribuabili.clear();
}

// Three refusals come first and must not reach the server; two answers that bring no partner
// follow. In none of the five cases may the number of partners change.
TEST_F(PartnerCard, TheAnafLookupRefusesEditedRowsKnownCodesEmptyCodesAndSaysWhenNotFound)
{
    testing_support::FakeHttpServer server;
    shell::gl().glUrlANAFContribuabili = server.baseUrl() + u"/tva"_s;
    addPartner(db.name(), u"Proba Cod Existent"_s, u"RO12345674"_s, u"RO"_s, true);
    const qint64 before = scalar(db.name(), u"select count(*) from partener"_s).toLongLong();
    TfrmPartenerForma *c = card();
    c->show();
    // Clears the sink, runs the lookup and returns only the messages of that run. The result of
    // guarded is ignored, because here the text tells the cases apart.
    const auto anaf = [&] {
        h.sink->shown.clear();
        platform::guarded([c] { c->AnafClick(); });
        return h.sink->texts();
    };

    c->openPartner(u"Proba Cod Existent"_s);
    type(c, u"telefon"_s, u"0211"_s);
    EXPECT_EQ(anaf(), QStringList{u"Apasati Commit sau RollBack.."_s});
    c->RollBack();

    c->openPartner(QString());
    type(c, u"cod_cci"_s, u"12345674"_s);
    // The stored code is RO12345674 and the typed one 12345674, so the search for an existing
    // partner has to match with and without the prefix.
    EXPECT_EQ(anaf(), QStringList{u"Exista deja un partener/parteneri cu acest CUI = 12345674"_s});
    c->RollBack();

    c->openPartner(QString());
    type(c, u"partener"_s, u"Proba Fara Cod Anaf"_s);
    EXPECT_EQ(anaf(), QStringList{u"Completati CUI-ul!"_s});
    c->RollBack();
    // This must stay ahead of the two lookups below, which do send requests.
    EXPECT_TRUE(server.requests().empty());

    server.setAnswer({.contentType = "application/json", .body = anafNotFound});
    c->openPartner(u"Proba Cod Existent"_s);
    EXPECT_EQ(anaf(), QStringList{u"Cui negasit.\rRaspuns ANAF = "_s + QString::fromUtf8(anafNotFound)});

    // The JSON is cut off after the colon, so parsing fails. The card must report that and keep
    // showing the partner it had.
    server.setAnswer({.contentType = "application/json", .body = "{\"found\":"});
    const QStringList shown = anaf();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(u"Raspuns ANAF invalid (nu este JSON)"_s)) << shown[0].toStdString();
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), u"Proba Cod Existent"_s);
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener"_s).toLongLong(), before);
    shell::gl().glUrlANAFContribuabili.clear();
}

// Two values of kuv.client stand for two programs sharing one database session, and each must see
// only the rows of its own last answer.
TEST_F(PartnerCard, TwoClientProgramsReadOnlyTheirOwnTaxpayerAnswers)
{
    // The third argument false of set_config keeps the setting beyond the transaction. Back as
    // program A, the block counts its own row and also all visible rows; both must be 1, so a
    // leaked row of B raises the exception and fails the statement.
    sql(db.name(), uR"(do $$
        declare n integer;
        begin
            perform set_config('kuv.client', 'program A', false);
            perform o_anaf_json_orm('{"found":[{"cui":11,"denumire":"A"}]}', false);
            perform set_config('kuv.client', 'program B', false);
            perform o_anaf_json_orm('{"found":[{"cui":21,"denumire":"B1"},{"cui":22,"denumire":"B2"}]}', false);
            perform set_config('kuv.client', 'program A', false);
            select count(*) into n from temp_anaf_cui where denumire = 'A';
            if n <> 1 or (select count(*) from temp_anaf_cui) <> 1 then
                raise exception 'program A reads % rows', (select count(*) from temp_anaf_cui);
            end if;
        end $$)"_s);
    // A's one row and B's two are all kept, 1 + 2 = 3, so B's call did not wipe out A's answer.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from temp_anaf_cui_sesiune"_s).toLongLong(), 3);
}

// Posting a partner calls the procedure only for a supplier whose code passes the check, and only
// when the latest ceiling row has da_nu_tva_la_incasare false. The steps build on each other,
// since each changes the ceiling table or the procedure for those that follow.
TEST_F(PartnerCard, AfterAPostTheSuppliersVatAtCollectionIsRefreshedByTheLatestCeiling)
{
    const QString fn = u"o_partener_aplic_tva_la_incas_mf_kuv"_s;
    addPartner(db.name(), u"Proba Furnizor"_s, u"RO12345674"_s, u"RO"_s, true, true, false);
    addPartner(db.name(), u"Proba Doar Client"_s, u"RO12345674"_s, u"RO"_s, true, false, true);
    addPartner(db.name(), u"Proba Furnizor Cod Rosu"_s, u"RO12345670"_s, u"RO"_s, true, true, false);
    TfrmPartenerForma *c = card();
    c->show();
    // Edits the phone so that there is something to post, and returns how many times the procedure
    // ran during that commit.
    const auto postPhone = [&](const QString &name) {
        h.sink->shown.clear();
        c->openPartner(name);
        type(c, u"telefon"_s, u"0212"_s);
        const qint64 before = calls(db.name(), fn);
        EXPECT_TRUE(commit(c)) << name.toStdString();
        return calls(db.name(), fn) - before;
    };
    // the latest ceiling (demo: 2024, no VAT at collection) decides, not an older one
    sql(db.name(), u"update eu_cifra_afaceri set da_nu_tva_la_incasare = true where data_schimbare_plafon < '2024-01-01'"_s);
    EXPECT_EQ(postPhone(u"Proba Furnizor"_s), 1);
    EXPECT_EQ(postPhone(u"Proba Doar Client"_s), 0);
    EXPECT_EQ(postPhone(u"Proba Furnizor Cod Rosu"_s), 0);
    // Turns the table round: the 2024 row becomes true and all others false. Code that looked at
    // an older row would now make a call, but the expected count is 0.
    sql(db.name(), u"update eu_cifra_afaceri set da_nu_tva_la_incasare = (data_schimbare_plafon = '2024-01-01')"_s);
    EXPECT_EQ(postPhone(u"Proba Furnizor"_s), 0);
    EXPECT_TRUE(h.sink->shown.empty());

    // a failing procedure is shown and the post stands
    sql(db.name(), u"update eu_cifra_afaceri set da_nu_tva_la_incasare = false"_s);
    // The replacement keeps the name and argument, so the card calls it as before and gets an
    // exception. The phone 0213 read back from the table then proves that the post was not undone
    // with it.
    sql(db.name(), u"create or replace function o_partener_aplic_tva_la_incas_mf_kuv(pcodcci text) returns void "
                   "language plpgsql as $$ begin raise exception 'istoric indisponibil'; end $$"_s);
    h.sink->shown.clear();
    c->openPartner(u"Proba Furnizor"_s);
    type(c, u"telefon"_s, u"0213"_s);
    EXPECT_TRUE(commit(c));
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"istoric indisponibil"_s));
    EXPECT_EQ(stored(u"telefon"_s, u"Proba Furnizor"_s).toString(), u"0213"_s);

    // With no ceiling row there is nothing to decide by, so both a post and KuvClick give the same
    // warning, and the post still succeeds.
    sql(db.name(), u"delete from eu_cifra_afaceri"_s);
    h.sink->shown.clear();
    type(c, u"telefon"_s, u"0214"_s);
    EXPECT_TRUE(commit(c));
    EXPECT_EQ(h.sink->texts(), QStringList{u"Atentie, eu_cifra_afaceri necompletata!"_s});
    h.sink->shown.clear();
    platform::guarded([c] { c->KuvClick(); });
    EXPECT_EQ(h.sink->texts(), QStringList{u"Atentie, eu_cifra_afaceri necompletata!"_s});
}

namespace {

// Builds one company answer. A null registration or vat leaves its element out, whereas an empty
// but non-null value would still write an empty element, which is a different case for the reader.
QByteArray company(const QByteArray &registration, const QByteArray &vat, const QByteArray &extra = {})
{
    // The text mixes comma-below and cedilla letters, since both spellings must be turned into
    // plain ones later. The literal is split after \xa2 because the "e" that follows is a hex
    // digit and would be taken into the escape.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><company><cif>12345674</cif>"
                     "<name>\xc8\x98tef\xc4\x83nescu \xc5\xa2" "es\xc4\x83turi SRL</name>"
                     "<address>Str. Lung\xc4\x83 5</address><city>Bra\xc8\x99ov</city><state>Bra\xc5\x9fov</state>"
                     "<phone>0268123456</phone><zip>500123</zip>";
    if (!registration.isNull())
        xml += "<registration-id>" + registration + "</registration-id>";
    if (!vat.isNull())
        xml += "<vat>" + vat + "</vat>";
    // The nested second name comes last, so a reader that keeps the last match would return "Alt
    // nume".
    return xml + extra + "<other><name>Alt nume</name></other></company>";
}

// Holds the outcome of one call whichever way it ended. The answer is filled by reference, so
// whatever was read before an exception can still be checked.
struct OpenApiLookup {
    lookup::CuiOpenApiRaspuns r;
    QString error;
    bool aborted = false;
};

// Points the lookup at the given server on every call, then turns the two kinds of exception into
// plain values: an ordinary error leaves its text, a silent abort only a flag.
OpenApiLookup openApi(testing_support::FakeHttpServer &server, const QString &code)
{
    lookup::openApiBase() = server.baseUrl();
    OpenApiLookup out;
    try {
        lookup::cuiOpenApi(code, out.r);
    } catch (const platform::SilentAbort &) {
        out.aborted = true;
    } catch (const platform::KuvError &e) {
        out.error = e.message();
    }
    return out;
}

} // namespace

// The registration is cut at its slashes into register, number and year, and the year becomes 1
// January: "J40/123/2005" gives J40, 123 and 2005-01-01. Missing parts stay empty and "J40/123/5"
// is taken literally as year 5. For VAT, "TRUE" and "2" mean yes, "0", "false" and a missing
// element mean no, and "abc" is an error.
TEST_F(PartnerCard, TheCompanyDataAnswerIsReadByFirstElementsWithTheRegisterCutAtSlashes)
{
    testing_support::FakeHttpServer server;
    const struct {
        QByteArray registration, vat;
        QString j, nr;
        QDate data;
        bool platitor;
        QString error;
    } cases[] = {
        {"J40/123/2005", "TRUE", u"J40"_s, u"123"_s, QDate(2005, 1, 1), true, {}},
        {"J40", "0", u"J40"_s, {}, {}, false, {}},
        {"J40/123/", "false", u"J40"_s, u"123"_s, {}, false, {}},
        {"J40/123/5", "2", u"J40"_s, u"123"_s, QDate(5, 1, 1), true, {}},
        {QByteArray(), QByteArray(), {}, {}, {}, false, {}},
        {"J40/123/2005", "abc", u"J40"_s, u"123"_s, QDate(2005, 1, 1), false, u"'abc' is not a valid Boolean value"_s},
    };
    for (const auto &c : cases) {
        server.setAnswer({.contentType = "application/xml", .body = company(c.registration, c.vat)});
        const OpenApiLookup l = openApi(server, u"12345674"_s);
        const std::string name = c.registration.toStdString() + " " + c.vat.toStdString();
        EXPECT_EQ(l.error, c.error) << name;
        EXPECT_EQ(l.r.raspunsJ, c.j) << name;
        EXPECT_EQ(l.r.raspunsNr, c.nr) << name;
        EXPECT_EQ(l.r.raspunsData, c.data) << name;
        EXPECT_EQ(l.r.raspunsPlatitoareTVA, c.platitor) << name;
        // The row with "abc" throws midway, so it is held only to the register fields and the VAT
        // default checked above.
        if (c.error.isEmpty()) {
            EXPECT_EQ(l.r.raspunsNume, u"Ștefănescu Ţesături SRL"_s) << name; // the first "name", not the later one
            EXPECT_EQ(l.r.raspunsNrInmatriculare, QString::fromUtf8(c.registration)) << name;
            EXPECT_EQ(l.r.raspunsNrAutorizatie, QString()) << name;
        }
    }
    EXPECT_EQ(server.requests().back().target, "/api/companies/12345674.xml");
    // A slash or space inside the code must be escaped, or it would split the path into another
    // address. Only the request matters here, so the outcome is dropped.
    openApi(server, u"1/2 3"_s);
    EXPECT_EQ(server.requests().back().target, "/api/companies/1%2F2%203.xml");
    EXPECT_TRUE(h.sink->shown.empty());
}

// A 404, HTML that is not well-formed XML, XML cut off before its closing tag and a server that
// never replies must all end in the same message and a silent abort.
TEST_F(PartnerCard, ACompanyDataFailureSaysTheCodeWasNotFoundAndStopsSilently)
{
    // Keeps the case with no reply from waiting for the normal timeout.
    soap::setTimeoutCap(300);
    const FakeHttpServer::Answer failures[] = {
        {.status = 404, .contentType = "application/xml", .body = "<error>not found</error>"},
        {.contentType = "text/html", .body = "<html><body><p>Pagina<br></body></html>"},
        {.contentType = "application/xml", .body = "<company><name>x</company>"},
        {.silent = true},
    };
    for (const auto &a : failures) {
        testing_support::FakeHttpServer server;
        server.setAnswer(a);
        h.sink->shown.clear();
        const OpenApiLookup l = openApi(server, u"999"_s);
        EXPECT_TRUE(l.aborted);
        // The message is both left in the answer and shown once, so a caller that catches the
        // abort need not show it again.
        EXPECT_EQ(l.r.raspunsMsgErr, u"CUI 999 negasit!"_s);
        EXPECT_EQ(h.sink->texts(), QStringList{u"CUI 999 negasit!"_s});
    }
    soap::setTimeoutCap(0);
}

// Four lookups on one card: copy with changed ticks, copy with those ticks remembered, close
// without copying, and an unknown code. Copied values stay a pending edit, and a rollback after
// each copy returns the partner to its stored state for the next step.
TEST_F(PartnerCard, TheCompanyDataDialogCopiesTheTickedValuesPlainAndKeepsTicksBetweenShows)
{
    FakeHttpServer server;
    lookup::openApiBase() = server.baseUrl();
    addPartner(db.name(), u"Proba OpenApi"_s, u"12345674"_s, u"RO"_s, true);
    TfrmPartenerForma *c = card();
    c->openPartner(u"Proba OpenApi"_s);
    c->show();

    // first lookup: a VAT payer; the operator also takes the county and leaves the phone
    server.setAnswer({.contentType = "application/xml", .body = company("J08/345/2005", "true")});
    whenModal([](QDialog *d) {
        auto *dlg = qobject_cast<masterdata::TfrmCuiOpenApi *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), u"frmCuiOpenApi"_s);
        EXPECT_EQ(dlg->cxTextEdit4Nume->text(), u"Stefanescu Tesaturi SRL"_s);
        EXPECT_EQ(dlg->cxTextEdit8Judet->text(), u"Brasov"_s);
        EXPECT_EQ(dlg->cxDateEdit6_3Data->text(), u"01.01.2005"_s);
        EXPECT_TRUE(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked());
        // The VAT box only displays the answer; whether it is copied is decided by its neighbour
        // cxCheckBox9PlatitoareTVA.
        EXPECT_FALSE(dlg->cxCheckBox9DaNuPlatitoareTVA->isEnabled());
        EXPECT_FALSE(dlg->cxCheckBox3Localitate->isChecked());
        dlg->cxCheckBox8Judet->setChecked(true);
        dlg->cxCheckBox5Telefon->setChecked(false);
        dlg->cxButton2->click();
    });
    EXPECT_TRUE(platform::guarded([c] { c->OpenApiClick(); }));
    EditableDataset &ds = c->dsPartener();
    EXPECT_EQ(ds.state(), EditableDataset::State::Edit);
    EXPECT_EQ(ds.field(u"partener"_s).toString(), u"Stefanescu Tesaturi SRL"_s);
    // The stored code was 12345674; the prefix is added because the answer says the company pays
    // VAT.
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"RO12345674"_s);
    EXPECT_EQ(ds.field(u"adresa"_s).toString(), u"Str. Lunga 5"_s);
    // The locality was not ticked, so its field stays null although the answer has a city; the
    // county was ticked and is copied. The phone is null for the same reason.
    EXPECT_TRUE(ds.field(u"localit"_s).isNull());
    EXPECT_EQ(ds.field(u"judet_ro"_s).toString(), u"Brasov"_s);
    EXPECT_TRUE(ds.field(u"telefon"_s).isNull());
    EXPECT_EQ(ds.field(u"reg_comert_jud"_s).toString(), u"J08"_s);
    EXPECT_EQ(ds.field(u"reg_comert_nr"_s).toString(), u"345"_s);
    EXPECT_EQ(ds.field(u"reg_comert_data"_s).toDate(), QDate(2005, 1, 1));
    EXPECT_TRUE(ds.field(u"da_nu_platitor_tva"_s).toBool());
    EXPECT_TRUE(ds.field(u"da_nu_furnizor"_s).toBool());
    // U+FFFD would mean that bytes were decoded wrongly on the way from the answer to the field.
    EXPECT_FALSE(ds.field(u"partener"_s).toString().contains(QChar(0xFFFD)));
    c->RollBack();

    // second lookup without "vat": no "RO" from the payer before; the ticks are as left
    server.setAnswer({.contentType = "application/xml", .body = company("J08/345/2005", QByteArray())});
    whenModal([](QDialog *d) {
        auto *dlg = static_cast<masterdata::TfrmCuiOpenApi *>(d);
        EXPECT_FALSE(dlg->cxCheckBox5Telefon->isChecked());
        EXPECT_TRUE(dlg->cxCheckBox8Judet->isChecked());
        EXPECT_FALSE(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked());
        dlg->cxCheckBox9PlatitoareTVA->setChecked(false); // keep the partner's VAT status
        dlg->cxButton2->click();
    });
    EXPECT_TRUE(platform::guarded([c] { c->OpenApiClick(); }));
    // A payer flag left over from the first lookup would give RO12345674 here.
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"12345674"_s);
    EXPECT_FALSE(ds.field(u"da_nu_platitor_tva"_s).toBool());
    c->RollBack();
    EXPECT_EQ(ds.state(), EditableDataset::State::Browse);

    // the close box changes nothing
    server.setAnswer({.contentType = "application/xml", .body = company("J08/345/2005", "true")});
    whenModal([](QDialog *d) { d->close(); });
    EXPECT_TRUE(platform::guarded([c] { c->OpenApiClick(); }));
    EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
    EXPECT_EQ(ds.field(u"partener"_s).toString(), u"Proba OpenApi"_s);

    // a code the service does not know: its text, no dialog
    server.setAnswer({.status = 404, .contentType = "application/xml", .body = "<error/>"});
    h.sink->shown.clear();
    // False means the abort got out of the click. No whenModal is registered, since no dialog may
    // open.
    EXPECT_FALSE(platform::guarded([c] { c->OpenApiClick(); })); // a silent abort
    EXPECT_EQ(h.sink->texts(), QStringList{u"CUI 12345674 negasit!"_s});
    EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
    lookup::openApiBase().clear();
}

namespace {

// The page served for a GET, with the form the lookup has to submit. The small table before it
// keeps the form from being the first thing in the body.
const QByteArray ministryForm = R"(<html><body><table><tr><td>m</td></tr></table>
<form action="/infocodfiscal.html" method="post"><input type="hidden" name="pagina" value="domenii">
<input type="text" name="cod"><input type="submit" name="B1" value="VIZUALIZARE"></form></body></html>)";

// Builds the result page: four filler tables, then one with 28 rows of caption and value. Position
// carries the meaning, counted from 0: the name is row 0, the registration row 3 and the VAT entry
// row 15, so adding or dropping a value in the list shifts all that follow.
QByteArray ministryAnswer(const QString &nrRegCom, const QString &tva)
{
    QString html = u"<html><body>"_s;
    for (int i = 0; i < 4; ++i)
        html += u"<table><tr><td>t</td></tr></table>"_s;
    QStringList v{u"ALFA SRL"_s, u"Str. Mare 1"_s, u"CLUJ"_s, nrRegCom, u"AUT-7"_s, u"400100"_s, u"0264111222"_s,
                  u""_s, u"INREGISTRAT"_s, u""_s};
    for (int i = 10; i < 28; ++i)
        v << (i == 15 ? tva : u"NU"_s);
    html += u"<table>"_s;
    for (const QString &x : v)
        html += u"<tr><td>c</td><td>"_s + x + u"</td></tr>"_s;
    return (html + u"</table></body></html>"_s).toUtf8();
}

} // namespace

// The VAT entry is either "NU" or a date, and a date makes the company a payer. The same stored
// "RO 18598" therefore becomes 18598 after the first answer and RO18598 after the second.
TEST_F(PartnerCard, TheMinistryDialogShowsTheCardsAnswerAndCopiesWithRoByTheVatDate)
{
    FakeHttpServer server;
    const QString previous = report::mfinanteSite();
    report::mfinanteSite() = server.baseUrl();
    QByteArray answer = ministryAnswer(u"J12/345/7"_s, u"NU"_s);
    // The answer is captured by reference, so assigning a new page to it further down changes the
    // next reply without a new responder.
    server.setResponder([&answer](const FakeHttpServer::Request &r) {
        return FakeHttpServer::Answer{.contentType = "text/html; charset=utf-8",
                                      .body = r.method == "GET" ? ministryForm : answer};
    });
    addPartner(db.name(), u"Proba Ministerul"_s, u"RO 18598"_s, u"RO"_s, true);
    TfrmPartenerForma *c = card();
    c->openPartner(u"Proba Ministerul"_s);
    c->show();

    whenModal([](QDialog *d) {
        auto *dlg = qobject_cast<masterdata::TfrmCuiMinisterulFinantelorPublice *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->cxTextEdit1Cui->text(), u"18598"_s);
        EXPECT_EQ(dlg->cxTextEdit6_1J->text(), u"J12"_s);
        EXPECT_EQ(dlg->cxTextEdit6_2Nr->text(), u"345"_s);
        EXPECT_EQ(dlg->cxDateEdit6_3Data->text(), QString()); // a one-character year gives no date
        EXPECT_FALSE(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked());
        // This dialog has no locality box, so the pointer is null and must not be used.
        EXPECT_EQ(dlg->cxTextEdit3Localitate, nullptr);
        EXPECT_TRUE(dlg->cxButton2->isEnabled());
        dlg->cxButton2->click();
    });
    EXPECT_TRUE(platform::guarded([c] { c->MFinanteVechiClick(); })) << h.sink->texts().join(u"|"_s).toStdString();
    EditableDataset &ds = c->dsPartener();
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"18598"_s);
    EXPECT_EQ(ds.field(u"partener"_s).toString(), u"ALFA SRL"_s);
    EXPECT_FALSE(ds.field(u"da_nu_platitor_tva"_s).toBool());
    EXPECT_TRUE(ds.field(u"reg_comert_data"_s).isNull());
    c->RollBack();

    answer = ministryAnswer(u"J12/345/2001"_s, u"01.03.2005"_s);
    // Accepting the dialog directly has to copy just like a click on its button.
    whenModal([](QDialog *d) { static_cast<QDialog *>(d)->accept(); });
    EXPECT_TRUE(platform::guarded([c] { c->MFinanteVechiClick(); }));
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"RO18598"_s);
    EXPECT_TRUE(ds.field(u"da_nu_platitor_tva"_s).toBool());
    EXPECT_EQ(ds.field(u"reg_comert_data"_s).toDate(), QDate(2001, 1, 1));
    c->RollBack();

    // shown for another caller it shows nothing and OK stays disabled
    auto *dlg = ui::FormRegistry::instance().get<masterdata::TfrmCuiMinisterulFinantelorPublice>(
        u"TfrmCuiMinisterulFinantelorPublice"_s);
    // The dialog takes its data from the card only when frm names that card. With another name the
    // boxes stay empty and OK is disabled, so there is nothing to copy.
    dlg->frm = u"frmAltaForma"_s;
    dlg->show();
    EXPECT_EQ(dlg->cxTextEdit1Cui->text(), QString());
    EXPECT_FALSE(dlg->cxButton2->isEnabled());
    dlg->hide();
    // The earlier site is put back rather than cleared, since it was not empty by assumption.
    report::mfinanteSite() = previous;
}

// The taxpayer lookup writes the partner it finds: a card the operator may only look at says so
// and asks nothing.
TEST_F(PartnerCard, OnACardTheOperatorMayOnlyLookAtTheAnafLookupRunsNothing)
{
    testing_support::FakeHttpServer server;
    // The server would answer with a new partner, so a lookup that slipped through would show up
    // in the requests.
    server.setAnswer({.contentType = "application/json", .body = anafInserted});
    shell::gl().glUrlANAFContribuabili = server.baseUrl() + u"/tva"_s;
    addPartner(db.name(), u"Proba Anaf Fara Drept"_s, u"RO12345674"_s, u"RO"_s, true);
    const qint64 before = scalar(db.name(), u"select count(*) from partener"_s).toLongLong();
    // Set before the card is created and opened, so that it comes up read-only.
    shell::gl().glda_nu_adaugare_partener = false;
    TfrmPartenerForma *c = card();
    c->openPartner(u"Proba Anaf Fara Drept"_s);
    c->show();
    h.sink->shown.clear();
    // Clicks the real button instead of calling AnafClick, so the refusal is tested on the path
    // the operator uses.
    c->button(u"ANAF"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::readOnlyMessage)});
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener"_s).toLongLong(), before);
    shell::gl().glUrlANAFContribuabili.clear();
}
