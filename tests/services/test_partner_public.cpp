// The public entities of the tax agency's list, a partner's FTP accounts and the correction of
// partners wrongly marked as legal persons.

#include "../masterdata/partner_card_fixture.h"
#include "services/partner/partner_services.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"

#include <QLabel>
#include <QTcpServer>

using services::TfrmCorectareDaNuPersoanaJuridica;
using services::TfrmEntitatiPublice;
using testing_support::typeInto;
using testing_support::whenModalOf;

namespace {

// The reference list is one for the whole cluster: windows reading it share it, a test changing it
// has it alone and puts it back.
constexpr int listLock = 31142;

// Adds a PostgreSQL advisory lock on the shared list to the partner card fixture, and puts the
// list back after a test. A test calls readList or changeList before it relies on the list;
// TearDown then undoes whichever was chosen.
class PublicEntities : public PartnerCard {
protected:
    void TearDown() override
    {
        // A test that took no lock has nothing to put back or release.
        if (m_lockHeld) {
            // Only changeList fills m_saved, so a test holding just the shared lock never rewrites
            // the list that others are reading.
            if (!m_saved.isEmpty()) {
                // Whatever rows the test left go out first, since the loop inserts the full
                // snapshot and would otherwise add to them.
                sql(u"kuv_gen"_s, u"delete from anaf_entitati_publice"_s);
                for (int r = 0; r < m_saved.rowCount(); ++r)
                    sql(u"kuv_gen"_s, u"insert into anaf_entitati_publice (cif, data_publicare) values (:c, :d)"_s,
                        {{u"c"_s, m_saved.value(r, 0)}, {u"d"_s, m_saved.value(r, 1)}});
            }
            // The lock is released only after the list is back, so that the next holder never sees
            // a half-restored table. The call frees shared and exclusive locks alike, but only
            // those of its own database session.
            sql(u"kuv_gen"_s, u"select pg_advisory_unlock_all()"_s);
        }
        PartnerCard::TearDown();
    }
    // Several tests may hold the lock this way at once; m_saved stays empty.
    void readList() { lock(false); }
    // The list to change; it is put back at the end of the test.
    void changeList()
    {
        // The lock comes before the snapshot: read earlier, the list could be one that another
        // test is changing, and that state would be put back as the original.
        lock(true);
        m_saved = sql(u"kuv_gen"_s, u"select cif, data_publicare from anaf_entitati_publice order by cif"_s);
    }
    // The window as the partner card opens it; `fn` runs while it is on screen.
    void openFromCard(std::function<void(TfrmEntitatiPublice *)> fn)
    {
        TfrmPartenerForma *c = card();
        c->openPartner(u"ALFA COMERȚ SRL"_s);
        c->show();
        QPushButton *b = c->button(u"Entitati Publice"_s);
        // A failed ASSERT returns from this helper alone: `fn` does not run, and the calling test
        // goes on with its next line.
        ASSERT_TRUE(b && b->isEnabled());
        // The checks live inside `fn`, so a click that opened nothing would pass without a word;
        // this flag makes that a failure.
        bool answered = false;
        // Registered before the click, because the window is modal and click() does not return
        // until it is closed.
        whenModalOf<TfrmEntitatiPublice>([&](TfrmEntitatiPublice *f) {
            answered = true;
            fn(f);
            // Reached even when an ASSERT inside `fn` fails, since that leaves only `fn`; the
            // window still closes and click() can return.
            f->reject();
        });
        b->click();
        EXPECT_TRUE(answered);
    }
    // Gives one entry for each shown row with this exact code. No such row gives an empty list,
    // while a row that has no partner gives a list with one empty text, and the tests rely on that
    // difference.
    QStringList shownPartners(TfrmEntitatiPublice *f, const QString &cif)
    {
        QStringList out;
        for (int r : f->grid()->shownSourceRows())
            if (f->dataset().value(r, f->dataset().indexOf(u"cif"_s)).toString() == cif)
                out << f->dataset().value(r, f->dataset().indexOf(u"partener"_s)).toString();
        return out;
    }

private:
    // Both forms wait until the lock can be had: shared holders admit each other but keep out an
    // exclusive one, and an exclusive holder keeps out all others. The lock belongs to the
    // session, not to a transaction, so it lasts until TearDown.
    void lock(bool alone)
    {
        sql(u"kuv_gen"_s, alone ? u"select pg_advisory_lock(:k)"_s : u"select pg_advisory_lock_shared(:k)"_s,
            {{u"k"_s, listLock}});
        m_lockHeld = true;
    }
    bool m_lockHeld = false;
    // The list's codes and publication dates as they stood before the test's changes.
    db::RowSet m_saved;
};

// A port of this machine on which nothing listens.
QString closedPort()
{
    // Port 0 lets the system pick a free port; listening on it for a moment is how its number is
    // learned. After close() a connection to it is refused instead of reaching some server.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const quint16 port = s.serverPort();
    s.close();
    return QString::number(port);
}

} // namespace

// The codes are compared as whole texts, with no allowance for the "RO" prefix: "RO4283155" does
// not meet "4283155" on the list. A match sets da_nu_bugetar to true, and a partner missing from
// the list keeps whatever mark it had.
TEST_F(PublicEntities, PartnersOfTheListAreMarkedByTheExactFiscalCodeAndNeverUnmarked)
{
    readList();
    // On PostgreSQL's default port the test would pass even if the configured port were ignored.
    ASSERT_NE(testing_support::pg().port, u"5432"_s); // the reference server is reached where config_kuv says
    // fiscal code, marked before
    const struct {
        const char *name, *cod;
        // The value of da_nu_bugetar when the partner is inserted, and the one expected after the
        // update.
        bool before, after;
    } partners[] = {
        {"Primaria Proba", "4267117", false, true},       // on the list as written
        {"Scoala Proba", "4305849", true, true},          // on the list, already marked
        {"Spital Cu RO", "RO4283155", false, false},      // the list has it without "RO"
        {"Liceu Fara RO", "4339140", false, false},       // the list has it with "RO"
        {"Fosta Institutie", "99999999", true, true},     // no longer on the list: stays marked
        {"Firma Privata", "RO10000019", false, false},
    };
    for (const auto &p : partners)
        sql(db.name(), u"insert into partener (partener, cod_cci, da_nu_bugetar) values (:p, :c, :b)"_s,
            {{u"p"_s, QString::fromUtf8(p.name)}, {u"c"_s, QString::fromUtf8(p.cod)}, {u"b"_s, p.before}});
    // xmin is the transaction that wrote the current version of a row, so even an update that
    // stores the same value changes this text. The fixed order makes two readings comparable.
    const QString versions = u"select string_agg(partener || ':' || xmin::text, ',' order by partener) from partener"_s;
    QString afterFirst;
    openFromCard([&](TfrmEntitatiPublice *f) {
        EXPECT_EQ(f->lblTitlu()->text(), u"Entitati publice la data 28.06.2024"_s);
        EXPECT_EQ(shownPartners(f, u"4267117"_s), QStringList{u"Primaria Proba"_s});
        // The code is on the list, but no partner carries it in this form, so its row is shown
        // with an empty partner name.
        EXPECT_EQ(shownPartners(f, u"4283155"_s), QStringList{QString()});
        EXPECT_EQ(shownPartners(f, u"RO4339140"_s), QStringList{QString()});

        f->btnActualizare()->click();
        EXPECT_EQ(h.sink->texts(), QStringList{u"Partenerii au fost actualizati."_s});
        for (const auto &p : partners)
            EXPECT_EQ(stored(u"da_nu_bugetar"_s, QString::fromUtf8(p.name)).toBool(), p.after) << p.name;
        // the list is read again: the new mark is on screen
        const int row = f->grid()->shownSourceRows().value(0);
        // The grid's first row has to be the one of Primaria Proba, or the mark checked next would
        // be another institution's.
        EXPECT_EQ(f->dataset().value(row, f->dataset().indexOf(u"cif"_s)).toString(), u"4267117"_s);
        EXPECT_TRUE(f->dataset().value(row, f->dataset().indexOf(u"da_nu_bugetar"_s)).toBool());

        // a second run writes no partner at all
        afterFirst = scalar(db.name(), versions).toString();
        f->btnActualizare()->click();
        // Equal only if the update leaves out partners that are already marked, such as Scoala
        // Proba.
        EXPECT_EQ(scalar(db.name(), versions).toString(), afterFirst);
    });
}

// One missing date is enough for the notice: the first change clears it for the smallest code
// only, while the other rows stay as they were. The second change empties the table, so there is
// no date to show at all.
TEST_F(PublicEntities, AListWithoutPublicationDateShowsTheNoticeAndNoRows)
{
    // Takes the exclusive lock and the snapshot that TearDown needs to undo both changes.
    changeList();
    const char *const changes[] = {
        "update anaf_entitati_publice set data_publicare = null where cif = (select min(cif) from anaf_entitati_publice)",
        "delete from anaf_entitati_publice",
    };
    for (const char *change : changes) {
        sql(u"kuv_gen"_s, QString::fromLatin1(change));
        openFromCard([&](TfrmEntitatiPublice *f) {
            EXPECT_EQ(f->lblTitlu()->text(), u"Data publicare necompletata, contactati KUV."_s) << change;
            EXPECT_TRUE(f->grid()->shownSourceRows().isEmpty()) << change;
        });
        // The notice belongs in the window's title, so no message may have been shown.
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();
    }
}

// The port comes from config_kuv in the test's own database, so each case can spoil it without
// touching the shared server. The partner's code is on the list; an update that got through would
// show as a changed mark.
TEST_F(PublicEntities, AnUnreachableReferenceServerGivesTheServerTextAndNoStoredTextBecomesSql)
{
    readList();
    const QString port = closedPort();
    sql(db.name(), u"insert into partener (partener, cod_cci, da_nu_bugetar) values ('Primaria Proba', '4267117', false)"_s);
    // stored port, what the server says
    const struct {
        // Text stored as the port, although two of the cases are not plain numbers.
        QString port;
        const char *says;
    } cases[] = {
        {port, "could not establish connection"},
        {port + u" dbname=kuv1"_s, "could not establish connection"}, // one value, not two settings
        {u"1') as t(cif text)); update partener set da_nu_bugetar = true; --"_s, "could not establish connection"},
    };
    // In the last case the text would, if pasted between quotes, end the string after "1", close
    // the query, mark every partner and hide the rest behind "--". Treated as one value it is
    // merely a bad port and the connection fails.
    for (const auto &k : cases) {
        // Emptied so that the counts below cover this case alone.
        h.sink->shown.clear();
        sql(db.name(), u"update config_kuv set port_kuv_gen = :p"_s, {{u"p"_s, k.port}});
        openFromCard([&](TfrmEntitatiPublice *f) {
            // Opening the window already reads the list, so one message must be there before any
            // button is pressed.
            ASSERT_EQ(h.sink->shown.size(), 1u) << k.port.toStdString();
            EXPECT_TRUE(h.sink->shown[0].text.contains(QLatin1String(k.says))) << h.sink->shown[0].text.toStdString();
            EXPECT_TRUE(f->grid()->shownSourceRows().isEmpty());
            // Cleared again to count the update's own message apart from the one given at opening.
            h.sink->shown.clear();
            f->btnActualizare()->click();
            ASSERT_EQ(h.sink->shown.size(), 1u);
            EXPECT_TRUE(h.sink->shown[0].text.contains(QLatin1String(k.says))) << h.sink->shown[0].text.toStdString();
        });
        // Read from the database and not from the window, so it shows that neither the failed
        // update nor the stored text changed the partner.
        EXPECT_FALSE(stored(u"da_nu_bugetar"_s, u"Primaria Proba"_s).toBool()) << k.port.toStdString();
    }
}

TEST_F(PublicEntities, TheLabelOpensTheConfiguredPage)
{
    auto recorder = std::make_shared<RecordingShell>();
    // The shell is shared by the whole process; the replaced one is kept to be put back as soon as
    // the window is closed.
    auto previous = platform::setShell(recorder);
    const QString page = scalar(u"kuv_gen"_s, u"select base_url_serviciu_web from servicii_web_anaf "
                                              "where serviciu_web = 'entitati_publice'"_s).toString();
    // With an empty address the last check would only look for the word "open" and prove little.
    ASSERT_FALSE(page.isEmpty());
    readList();
    openFromCard([&](TfrmEntitatiPublice *f) { QTest::mouseClick(f->lblLista(), Qt::LeftButton); });
    platform::setShell(previous);
    // Comparing the whole list also shows that one click opens the page once.
    EXPECT_EQ(recorder->opened, QStringList{u"open "_s + page});
}

// The same card moves from ALFA to BETA and back, which shows that the account list follows the
// card's current partner and is not kept from an earlier opening.
TEST_F(PartnerCard, FtpAccountsAreThoseOfTheCardsPartnerAndNewOnesTakeIt)
{
    const QString alfa = u"ALFA COMERȚ SRL"_s;
    const QString beta = u"BETA PRODUCȚIE SA"_s;
    // Gives BETA an account of its own, so that a list not limited to the card's partner would
    // show it under ALFA. ALFA's two accounts are expected to be in the database already.
    sql(db.name(), u"insert into partener_ftp_user (partener, user_name, user_pass) values (:p, 'beta_ftp', 'x')"_s,
        {{u"p"_s, beta}});
    TfrmPartenerForma *c = card();
    c->show();
    QPushButton *b = c->button(u"Adrese FTP"_s);
    ASSERT_TRUE(b && b->isEnabled());
    const struct {
        QString partener;
        QStringList shown;
        // User name of an account to add in this round; null adds none.
        const char *added;
    } cases[] = {
        {alfa, {u"alfa_comenzi"_s, u"alfa_facturi"_s}, "alfa_nou"},
        {beta, {u"beta_ftp"_s}, nullptr},
        {alfa, {u"alfa_comenzi"_s, u"alfa_facturi"_s, u"alfa_nou"_s}, nullptr}, // read again at each show
    };
    for (const auto &k : cases) {
        c->openPartner(k.partener);
        bool answered = false;
        whenModal([&](QDialog *d) {
            answered = true;
            // An unchecked cast: it holds as long as the "Adrese FTP" button opens a
            // NomenclatureForm.
            auto *f = static_cast<NomenclatureForm *>(d);
            EXPECT_EQ(testing_support::shown(f, u"user_name"_s), k.shown) << k.partener.toStdString();
            if (k.added) {
                // Only the name and the password are typed. The partner is left out on purpose,
                // because the window has to fill it in from the card.
                f->dataset().append();
                EXPECT_TRUE(typeInto(f, u"user_name"_s, QString::fromLatin1(k.added)));
                EXPECT_TRUE(typeInto(f, u"user_pass"_s, u"p@rola"_s));
                f->Commit();
            }
            f->okButton()->click();
        });
        b->click();
        EXPECT_TRUE(answered);
    }
    // Shows that the new account was stored under the card's partner.
    EXPECT_EQ(scalar(db.name(), u"select partener from partener_ftp_user where user_name = 'alfa_nou'"_s).toString(), alfa);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();
}

namespace {

// Five partners, all flagged as legal persons, that differ in the kind of fiscal code and in
// having a document. Three of them meet every condition of the search, and each of the other two
// fails exactly one.
class LegalPersons : public testing_support::ConnectedTest {
protected:
    // The three partners the search must find, in the order of insertion; the grid lists them by
    // name.
    const QStringList found{u"Pers Fizica Unu"_s, u"Pers Fizica Doi"_s, u"Pers Fizica Trei"_s};
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // name, fiscal code, with a document in the period
        const struct {
            const char *name, *cod;
            // Whether the partner gets a document dated 2031-05-10, which lies inside the month
            // that form() searches.
            bool doc;
        } partners[] = {
            {"Pers Fizica Unu", "1800101221144", true},
            {"Pers Fizica Doi", "2800202331152", true},
            {"Pers Fizica Trei", "1900303441163", true},
            {"Pers Fizica Fara Documente", "1850505123457", false},
            {"Firma Cu Cod Fiscal", "RO10000019", true},
        };
        // Raised only for partners with a document, so the numbers run from PJ1 to PJ4 without a
        // gap.
        int n = 0;
        for (const auto &p : partners) {
            const QString name = QString::fromUtf8(p.name);
            sql(db.name(), u"insert into partener (partener, cod_cci, da_nu_persoana_juridica) values (:p, :c, true)"_s,
                {{u"p"_s, name}, {u"c"_s, QString::fromLatin1(p.cod)}});
            if (p.doc)
                sql(db.name(), u"insert into doc (data_doc, tip_doc, nr_doc, partener) values ('2031-05-10', 'FactCI', :n, :p)"_s,
                    {{u"n"_s, u"PJ%1"_s.arg(++n)}, {u"p"_s, name}});
        }
    }
    // Gives the window with the search for May 2031 already done. The registry may hand out the
    // same window again, so a selection from an earlier call can still be there.
    TfrmCorectareDaNuPersoanaJuridica *form()
    {
        auto *f = ui::FormRegistry::instance().get<TfrmCorectareDaNuPersoanaJuridica>(u"TfrmCorectareDaNuPersoanaJuridica"_s);
        f->show();
        // The dates go in after show(), which sets both fields anew each time and would overwrite
        // earlier values.
        f->edDataInceput()->setDate(QDate(2031, 5, 1));
        f->edDataSfirsit()->setDate(QDate(2031, 5, 31));
        f->btnCauta()->click();
        return f;
    }
    // Reads the rows in the order shown and drops partners that are not the fixture's. "Firma Cu"
    // is let through so that the company would be noticed if the search listed it by mistake.
    QStringList listed(TfrmCorectareDaNuPersoanaJuridica *f)
    {
        QStringList out;
        for (int r : f->grid()->shownSourceRows()) {
            const QString p = f->dataset().value(r, f->dataset().indexOf(u"partener"_s)).toString();
            if (p.startsWith(u"Pers Fizica"_s) || p.startsWith(u"Firma Cu"_s))
                out << p;
        }
        return out;
    }
    // Gives the row in the dataset, which is what selectSourceRow expects, not the position on
    // screen; -1 when the partner is not listed.
    int rowOf(TfrmCorectareDaNuPersoanaJuridica *f, const QString &partener)
    {
        for (int r = 0; r < f->dataset().rowCount(); ++r)
            if (f->dataset().value(r, f->dataset().indexOf(u"partener"_s)).toString() == partener)
                return r;
        return -1;
    }
    // Asks the database, so the answer does not depend on whether the window has read its list
    // again.
    bool juridica(const QString &partener)
    {
        return scalar(db.name(), u"select da_nu_persoana_juridica from partener where partener = :p"_s, {{u"p"_s, partener}})
            .toBool();
    }
};

} // namespace

TEST_F(LegalPersons, EveryShowStartsAtTheAccountingDateAndToday)
{
    // A fixed "today" makes the end date predictable.
    platform::setClock([] { return QDateTime(QDate(2031, 6, 15), QTime(10, 0)); });
    auto *f = ui::FormRegistry::instance().get<TfrmCorectareDaNuPersoanaJuridica>(u"TfrmCorectareDaNuPersoanaJuridica"_s);
    // Two accounting dates, because with one alone a window that set its dates only at the first
    // show would pass.
    for (const QDate co : {QDate(2031, 1, 31), QDate(2031, 4, 30)}) {
        shell::gl().glData_co = QDateTime(co, QTime(0, 0));
        f->show();
        EXPECT_EQ(f->edDataInceput()->date(), co);
        EXPECT_EQ(f->edDataSfirsit()->date(), QDate(2031, 6, 15));
        // Other dates are left behind, so the next show passes only if it really sets both fields.
        f->edDataInceput()->setDate(QDate(2030, 1, 1));
        f->edDataSfirsit()->setDate(QDate(2030, 1, 2));
        f->hide();
    }
    // Takes the fixed time out again, since it is set for the whole process and would reach later
    // tests.
    platform::setClock({});
}

// Pers Fizica Fara Documente is missing for want of a document, and Firma Cu Cod Fiscal because
// "RO10000019" is not a personal code. The expected order is by name: Doi, Trei, Unu.
TEST_F(LegalPersons, TheSearchListsLegalPersonsWithAPersonalCodeActiveInThePeriod)
{
    TfrmCorectareDaNuPersoanaJuridica *f = form();
    EXPECT_EQ(listed(f), (QStringList{u"Pers Fizica Doi"_s, u"Pers Fizica Trei"_s, u"Pers Fizica Unu"_s}));
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();

    // a failed search says so and the list is still read
    sql(db.name(), u"update partener set da_nu_persoana_juridica = false where partener = 'Pers Fizica Doi'"_s);
    // Without this column the search's SQL fails, and the server's message names cod_cci, which
    // the check below looks for.
    sql(db.name(), u"alter table partener rename column cod_cci to cod_cci_mutat"_s);
    f->btnCauta()->click();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.startsWith(u"Eroare"_s)) << h.sink->shown[0].text.toStdString();
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"cod_cci"_s)) << h.sink->shown[0].text.toStdString();
    // The error must not leave the window with a closed dataset.
    EXPECT_TRUE(f->dataset().isOpen());
}

TEST_F(LegalPersons, ModificaClearsTheFlagRowByRowInTheOrderChosenAndStopsAtTheFirstRefusal)
{
    // Stands for a server that refuses the change; the trigger's WHEN clause limits the refusal to
    // Pers Fizica Doi.
    sql(db.name(), u"create function refuza_doi() returns trigger language plpgsql as $$ begin "
                   "raise exception 'refuzat de proba'; end $$"_s);
    sql(db.name(), u"create trigger refuza_doi before update on partener for each row "
                   "when (old.partener = 'Pers Fizica Doi') execute function refuza_doi()"_s);
    // answer, the rows chosen in order, still legal persons afterwards, messages
    const struct {
        bool yes;
        QStringList chosen;
        QStringList stillJuridica;
        bool success;
    } cases[] = {
        {false, {u"Pers Fizica Unu"_s}, {u"Pers Fizica Unu"_s, u"Pers Fizica Doi"_s, u"Pers Fizica Trei"_s}, false},
        {true, {}, {u"Pers Fizica Unu"_s, u"Pers Fizica Doi"_s, u"Pers Fizica Trei"_s}, true},
        {true, {u"Pers Fizica Trei"_s, u"Pers Fizica Doi"_s, u"Pers Fizica Unu"_s}, {u"Pers Fizica Unu"_s, u"Pers Fizica Doi"_s}, false},
    };
    // In the last case Trei is cleared, Doi is refused and Unu is never tried, so Unu and Doi keep
    // the flag. Trei's change stays, which shows that the rows are not undone together. The order
    // of the cases matters, because the first two change nothing and leave all three partners for
    // the last.
    for (const auto &k : cases) {
        TfrmCorectareDaNuPersoanaJuridica *f = form();
        h.sink->shown.clear();
        h.sink->questions.clear();
        // Drops any selection left from the previous case or made by the search itself.
        f->grid()->clearSelection();
        // Selecting one by one sets the order of processing. In the grid's own order Doi would
        // come first, and its refusal would leave Trei flagged too.
        for (const QString &p : k.chosen)
            f->grid()->selectSourceRow(rowOf(f, p), true);
        // Laid ready before the click, because the question is asked while click() runs.
        h.sink->answers = {k.yes};
        f->btnModifica()->click();
        EXPECT_EQ(h.sink->questions, QStringList{u"Sigur doriti updatarea da_nu_persoana_juridica la randurile selectate?"_s});
        for (const QString &p : found)
            EXPECT_EQ(juridica(p), k.stillJuridica.contains(p)) << p.toStdString() << " " << k.chosen.join(u","_s).toStdString();
        if (!k.yes) {
            EXPECT_TRUE(h.sink->shown.empty());
        } else if (k.success) {
            EXPECT_EQ(h.sink->texts(), QStringList{u"S-a updatat da_nu_persoana_juridica pentru partenerii selectati!"_s});
        } else {
            ASSERT_EQ(h.sink->shown.size(), 1u) << h.sink->texts().join(u"|"_s).toStdString();
            EXPECT_TRUE(h.sink->shown[0].text.startsWith(u"Eroare:  Pers Fizica Doi"_s)) << h.sink->shown[0].text.toStdString();
            EXPECT_TRUE(h.sink->shown[0].text.contains(u"refuzat de proba"_s)) << h.sink->shown[0].text.toStdString();
            // the list is read again: the cleared row shows its new flag
            EXPECT_FALSE(f->dataset().value(rowOf(f, u"Pers Fizica Trei"_s), f->dataset().indexOf(u"da_nu_persoana_juridica"_s)).toBool());
        }
        f->hide();
    }
}
