/*
 * Drives the partner card as an operator would, typing into its boxes, answering its pickers and
 * clicking its buttons, then compares what the boxes show, what the card's dataset holds and what
 * the partener table stores. Messages to the operator land in h.sink, which the tests compare with
 * an exact text or expect to be empty. A picker or a card opened as a dialog is answered by a
 * callback handed to whenModal before the click that opens it. The clock, the form registry, the
 * shell, the authority hosts and the operator's right are shared by the whole process, so a test
 * sets them before the step that depends on them.
 */
#include "partner_card_fixture.h"

TEST_F(PartnerCard, NewPartnersWithoutFiscalCodeSaveWithTodayByTheClockAndActive)
{
    // The clock is pinned to 23:30 on 4 March 2031, so the expected 04.03.2031 can't come by
    // chance from the machine's or the server's own date. So late in the evening, a shift forward
    // of half an hour or more would also show, as the next day.
    platform::setClock([] { return QDateTime(QDate(2031, 3, 4), QTime(23, 30)); });
    TfrmPartenerForma *c = card();
    c->openPartner(QString());
    c->show();
    // An empty name opens the card on no row at all, which is the state in which typing alone has
    // to start an insert.
    EXPECT_EQ(c->dsPartener().rowCount(), 0);

    // Typing into the empty card starts the new partner; "+" starts the next one.
    const QStringList names{u"Proba Fara Cod Unu SRL"_s, u"Proba Fara Cod Doi SRL"_s};
    // Two partners are saved in a row to show that a second one without a fiscal code is accepted
    // beside the first, and that the card can go on to another new row straight after a commit.
    for (const QString &name : names) {
        if (name != names.first())
            c->Adauga();
        type(c, u"partener"_s, name);
        EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Insert);
        EXPECT_EQ(box(c, u"data_ins"_s)->text(), u"04.03.2031"_s);
        EXPECT_FALSE(static_cast<QCheckBox *>(c->binding().editor(u"discontinued"_s))->isChecked());
        // Three blanks count as no code at all: the stored column has to be null afterwards, not
        // blanks and not an empty text.
        type(c, u"cod_cci"_s, u"   "_s);
        ASSERT_TRUE(commit(c)) << h.sink->texts().join(u"|"_s).toStdString();
        EXPECT_TRUE(stored(u"cod_cci"_s, name).isNull()) << name.toStdString();
        EXPECT_EQ(stored(u"data_ins"_s, name).toDate(), QDate(2031, 3, 4));
        EXPECT_EQ(stored(u"discontinued"_s, name).toBool(), false);
        // After the insert the dataset's key parameter holds the new name. It was empty when the
        // card opened, so without this a later refresh would read no row instead of the partner
        // just saved.
        EXPECT_EQ(c->dsPartener().param(u"pPartener"_s).toString(), name);
    }
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(PartnerCard, AFailedPostShowsTheServerTextAndKeepsTheTypedRow)
{
    // the group is a coded column: an unknown one is refused by the server
    sql(db.name(), u"do $$ begin if not exists (select 1 from pg_constraint where conrelid = 'partener'::regclass "
                   "and contype = 'f' and conkey = array[(select attnum from pg_attribute where attrelid = 'partener'::regclass "
                   "and attname = 'gr_partener')]) then alter table partener add foreign key (gr_partener) "
                   "references gr_partener; end if; end $$"_s);
    // Counted before the first attempt, so the same count at the end proves that none of the
    // refused posts left a row behind.
    const qint64 before = scalar(db.name(), u"select count(*) from partener"_s).toLongLong();
    // Three different refusals: a name that already exists, a name of blanks only, and a group
    // that is not in gr_partener. Just a fragment of the server's text is compared, so the rest of
    // its wording may change.
    const struct {
        const char *name, *group, *serverSays;
    } cases[] = {
        {"ALFA COMERȚ SRL", "", "duplicate key value"},
        {"   ", "", "partener_nume_completat"},
        {"Proba Grupa Necunoscuta SRL", "NU EXISTA", "foreign key"},
    };
    TfrmPartenerForma *c = card();
    c->openPartner(QString());
    c->show();
    for (const auto &k : cases) {
        // Messages pile up in the sink, so it is emptied before each attempt; otherwise the second
        // case would find two texts and fail the check for exactly one.
        h.sink->shown.clear();
        c->Adauga();
        type(c, u"partener"_s, QString::fromUtf8(k.name));
        // An empty group in the table means the box is left untouched, so the first two cases can
        // be refused for their name alone.
        if (*k.group)
            type(c, u"gr_partener"_s, QString::fromUtf8(k.group));
        EXPECT_FALSE(commit(c)) << k.name;
        ASSERT_EQ(h.sink->shown.size(), 1u) << k.name;
        EXPECT_TRUE(h.sink->shown[0].text.contains(QLatin1String(k.serverSays))) << h.sink->shown[0].text.toStdString();
        EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Insert) << k.name;
        EXPECT_EQ(box(c, u"partener"_s)->text(), QString::fromUtf8(k.name));
        EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), QString::fromUtf8(k.name));
        // The refused row is still in insert with the typed text. Dropping it lets the next case
        // start from a fresh row.
        c->RollBack();
    }
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener"_s).toLongLong(), before);
}

TEST_F(PartnerCard, ARenamedPartnerKeepsItsDocumentsAndIsReadAgainUnderItsNewName)
{
    // The partner with the most documents is taken, so the test needs no fixed name. The check
    // that follows stops it when there are no documents, because comparing zero with zero would
    // prove nothing.
    const QString old = scalar(db.name(), u"select partener from doc group by partener order by count(*) desc limit 1"_s).toString();
    const qint64 docs = scalar(db.name(), u"select count(*) from doc where partener = :p"_s, {{u"p"_s, old}}).toLongLong();
    ASSERT_GT(docs, 0);
    TfrmPartenerForma *c = card();
    c->openPartner(old);
    c->show();
    // The old name is cut to 80 characters and the suffix adds 10, so the new name has at most 90
    // and stays under the 100 that the name box takes.
    const QString renamed = old.left(80) + u" Redenumit"_s;
    type(c, u"partener"_s, renamed);
    ASSERT_TRUE(commit(c)) << h.sink->texts().join(u"|"_s).toStdString();
    // The test itself never touches doc, so finding the same number of documents under the new
    // name shows that they followed the partner when its key changed.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from doc where partener = :p"_s, {{u"p"_s, renamed}}).toLongLong(), docs);
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener where partener = :p"_s, {{u"p"_s, old}}).toLongLong(), 0);

    // The refresh reads by the dataset's key parameter. Had that kept the old name, no row would
    // come back, since the line above has just shown that the old name is gone.
    c->dsPartener().refresh();
    ASSERT_EQ(c->dsPartener().rowCount(), 1);
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), renamed);
    // and a second change of the renamed row finds it
    type(c, u"telefon"_s, u"0722 000 111"_s);
    ASSERT_TRUE(commit(c));
    EXPECT_EQ(stored(u"telefon"_s, renamed).toString(), u"0722 000 111"_s);
}

// Another operator changes the partner after the card read it: the card's post of the same field is
// refused, the other's change stands and the operator's text stays typed in edit.
TEST_F(PartnerCard, APartnerChangedByAnotherOperatorSinceItWasReadIsNotWrittenOver)
{
    const QString partner = scalar(db.name(), u"select partener from partener order by partener limit 1"_s).toString();
    TfrmPartenerForma *c = card();
    c->openPartner(partner);
    c->show();
    // Changed through a statement of its own after the card has read the row, so the telefon the
    // card remembers is already out of date when typing begins.
    sql(db.name(), u"update partener set telefon = '0744 111 222' where partener = :p"_s, {{u"p"_s, partner}});
    // The letters with diacritics make sure that a refused text comes back to the operator exactly
    // as typed, not just its digits.
    type(c, u"telefon"_s, u"0722 ăî 333"_s);
    EXPECT_FALSE(commit(c));
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::changedSinceReadMessage)});
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit);
    EXPECT_EQ(box(c, u"telefon"_s)->text(), u"0722 ăî 333"_s);
    EXPECT_EQ(stored(u"telefon"_s, partner).toString(), u"0744 111 222"_s);
    c->RollBack();
}

namespace {
// An empty window is enough, because the test only looks at whether the reporting window is
// visible.
class ReportingStandIn : public QWidget {
public:
    ReportingStandIn() { setWindowTitle(u"frmPartenerRaportare"_s); }
};
} // namespace

TEST_F(PartnerCard, CloseIsRefusedWhileInEditAndClosesThePartnerReportingWindow)
{
    // The class is taken out of the registry first, so that the button starts disabled whatever
    // was registered before this test.
    ui::FormRegistry::instance().remove(u"TfrmPartenerRaportare"_s);
    TfrmPartenerForma *c = card();
    QPushButton *raportare = c->button(u"Partener Raportare"_s);
    ASSERT_NE(raportare, nullptr);
    EXPECT_FALSE(raportare->isEnabled());
    // Registered after the card and its button exist: the button has to become enabled by itself,
    // without the card being opened again.
    ui::registerForm<ReportingStandIn>(u"TfrmPartenerRaportare"_s);
    EXPECT_TRUE(raportare->isEnabled());

    c->openPartner(u"ALFA COMERȚ SRL"_s);
    c->show();
    raportare->click();
    QWidget *reporting = ui::FormRegistry::instance().instanceOf(u"TfrmPartenerRaportare"_s);
    ASSERT_NE(reporting, nullptr);
    EXPECT_TRUE(reporting->isVisible());

    // An uncommitted phone number puts the card in edit, which is what makes the next close be
    // refused.
    type(c, u"telefon"_s, u"021-555.99.99"_s);
    c->close();
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit);
    // The reporting window goes away even though the card itself stays open, so a refused close is
    // not without effect.
    EXPECT_FALSE(reporting->isVisible());

    c->RollBack();
    // The refused close has hidden the reporting window, so it is opened again to show that a
    // close that succeeds takes it along too.
    raportare->click();
    EXPECT_TRUE(reporting->isVisible());
    c->close();
    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(reporting->isVisible());
    // The typed 021-555.99.99 was rolled back, so the table must still hold the number from before
    // the test.
    EXPECT_EQ(stored(u"telefon"_s, u"ALFA COMERȚ SRL"_s).toString(), u"021-555.10.10"_s);
}

TEST_F(PartnerCard, WithoutTheRightTheCardRefusesEditsNewRowsAndPickerCopies)
{
    const QString partner = u"ALFA COMERȚ SRL"_s;
    const QString refusal = QString::fromUtf8(ui::readOnlyMessage);
    enum Action { Typing, Tick, NewRow, PickerCopy };
    // The same four actions run with the right and without it. The allowed runs prove that each
    // action really starts an edit, so a refused run can't pass merely because the action did
    // nothing.
    const struct {
        bool right;
        Action action;
    } cases[] = {
        {true, Typing}, {true, Tick}, {true, NewRow}, {true, PickerCopy},
        {false, Typing}, {false, Tick}, {false, NewRow}, {false, PickerCopy},
    };
    TfrmPartenerForma *c = card();
    for (const auto &k : cases) {
        // Names the case in a failure as right and action number: "0/3" is a picker copy without
        // the right, "1/0" is typing with it.
        const std::string what = std::to_string(k.right) + "/" + std::to_string(int(k.action));
        // Despite the sound of its name, true lets the operator edit and false makes the card
        // refuse. It is set before openPartner, so the card is opened afresh under the right of
        // this case.
        shell::gl().glda_nu_adaugare_partener = k.right;
        h.sink->shown.clear();
        c->openPartner(partner);
        c->show();
        // browsing works either way
        ASSERT_EQ(c->dsPartener().rowCount(), 1) << what;
        EXPECT_EQ(box(c, u"telefon"_s)->text(), u"021-555.10.10"_s) << what;
        switch (k.action) {
        case Typing:
            type(c, u"telefon"_s, u"0"_s);
            break;
        case Tick:
            // click() acts as the operator's mouse does and also emits clicked(), which
            // setChecked() would not.
            static_cast<QCheckBox *>(c->binding().editor(u"da_nu_furnizor"_s))->click();
            break;
        case NewRow:
            platform::guarded([c] { c->Adauga(); });
            break;
        case PickerCopy:
            // The answer is prepared before the click, because the click does not return until the
            // picker is closed.
            whenModal([](QDialog *d) {
                auto *moneda = static_cast<NomenclatureForm *>(d);
                select(moneda, u"moneda"_s, u"EUR"_s);
                moneda->okButton()->click();
            });
            c->binding().pickerButton(u"moneda_default"_s)->click();
            break;
        }
        if (k.right) {
            EXPECT_TRUE(h.sink->shown.empty()) << what;
            EXPECT_TRUE(c->dsPartener().isEditing()) << what;
            if (k.action == PickerCopy) {
                EXPECT_EQ(c->dsPartener().field(u"moneda_default"_s).toString(), u"EUR"_s);
            }
            // Nothing is committed in the allowed cases either. Dropping the edit lets the close
            // at the end of the pass go through and leaves the stored row ready for the next case.
            c->RollBack();
        } else {
            EXPECT_EQ(h.sink->texts(), QStringList{refusal}) << what;
            EXPECT_FALSE(c->dsPartener().isEditing()) << what;
            // the boxes show the stored row again
            EXPECT_EQ(box(c, u"telefon"_s)->text(), u"021-555.10.10"_s) << what;
            EXPECT_FALSE(static_cast<QCheckBox *>(c->binding().editor(u"da_nu_furnizor"_s))->isChecked()) << what;
            EXPECT_EQ(box(c, u"moneda_default"_s)->text(), u"Lei"_s) << what;
        }
        c->close();
    }
    // After all eight cases the row is read from the table itself, which must still hold the
    // phone, the tick and the currency it started with.
    const db::RowSet row = sql(db.name(), u"select telefon, da_nu_furnizor, moneda_default from partener where partener = :p"_s, {{u"p"_s, partner}});
    EXPECT_EQ(row.text(0, u"telefon"_s), u"021-555.10.10"_s);
    EXPECT_FALSE(row.toBool(0, u"da_nu_furnizor"_s));
    EXPECT_EQ(row.text(0, u"moneda_default"_s), u"Lei"_s);
}

TEST_F(PartnerCard, TheStructuredAddressPickerCopiesFourColumnsPostedOnlyByCommit)
{
    const QString partner = u"BETA PRODUCȚIE SA"_s;
    // Looks for a locality whose county is active and has a code, matching county names without
    // regard to letter case. With a county lacking a code, the copied code would be empty and
    // comparing it would show nothing.
    const QString localitate = scalar(db.name(), u"select l.localitate from localitate_judet_tara l join judet j "
                                                  "on upper(j.judet) = upper(l.judet) and not j.discontinued "
                                                  "where j.cod_judet is not null order by 1 limit 1"_s).toString();
    ASSERT_FALSE(localitate.isEmpty());
    TfrmPartenerForma *c = card();
    c->openPartner(partner);
    c->show();
    QStringList chosen;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        select(f, u"localitate"_s, localitate);
        // What the picker's row holds is noted before OK. The order matters: entry i here is
        // compared below with entry i of targets, so cod_judet, the third, must arrive in
        // adr_cod_iso_judet.
        for (const char *field : {"localitate", "cod_iso_tara", "cod_judet", "judet"})
            chosen << f->dataset().field(QLatin1String(field)).toString();
        f->okButton()->click();
    });
    c->binding().pickerButton(u"adr_localitate"_s)->click();
    // Had the callback not run to its end, the list would be short and the index in the loops
    // below would run past it, so the test stops here.
    ASSERT_EQ(chosen.size(), 4);
    const QStringList targets{u"adr_localitate"_s, u"adr_cod_iso_tara"_s, u"adr_cod_iso_judet"_s, u"adr_judet"_s};
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->dsPartener().field(targets[i]).toString(), chosen[i]) << targets[i].toStdString();
        EXPECT_EQ(box(c, targets[i])->text(), chosen[i]) << targets[i].toStdString();
        // At this point the values are in the dataset and in the boxes but not in the table:
        // picking fills the row, and the commit below is what writes it.
        EXPECT_TRUE(stored(targets[i], partner).isNull()) << targets[i].toStdString();
    }
    ASSERT_TRUE(commit(c));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored(targets[i], partner).toString(), chosen[i]) << targets[i].toStdString();
}

namespace {
// Stands for the dealer type picker with an ordinary editable table behind it, enough for its one
// column to be copied into the card.
class TipDealerStandIn : public NomenclatureForm {
public:
    TipDealerStandIn()
        : NomenclatureForm({.className = u"TfrmTip_Dealer"_s,
                            .data = ui::table(u"tip_dealer"_s, u"select * from tip_dealer order by tip_dealer"_s),
                            .columns = {{.field = u"tip_dealer"_s}},
                            .inactiveFilter = false})
    {
    }
};
// The query has no condition, so any narrowing to commission agents must come from the card's
// side, and the test can see whether it was taken away again afterwards.
class EmitentiStandIn : public NomenclatureForm {
public:
    EmitentiStandIn()
        : NomenclatureForm({.className = u"TfrmEmitenti"_s,
                            .data = ui::readOnlyQuery(u"select * from emitent"_s),
                            .columns = {{.field = u"emitent"_s}},
                            .inactiveFilter = false,
                            .guard = ui::CloseGuardKind::None})
    {
    }
};
// The query needs the :partener parameter, so the list shows the right rows only if the card
// passes on its own partner. The key has two columns, the partner and the work point.
class PuncteDeLucruStandIn : public NomenclatureForm {
public:
    PuncteDeLucruStandIn()
        : NomenclatureForm({.className = u"TfrmPartener_Punct_Lucru_Partener"_s,
                            .data = ui::DatasetSpec{.selectSql = u"select * from partener_punct_lucru where partener = :partener "
                                                                 "order by partener_punct_lucru"_s,
                                                    .table = u"partener_punct_lucru"_s,
                                                    .keys = {u"partener"_s, u"partener_punct_lucru"_s}},
                            .columns = {{.field = u"partener_punct_lucru"_s}},
                            .inactiveFilter = false})
    {
    }
};
} // namespace

TEST_F(PartnerCard, PickersAndSatellitesNotBuiltYetWaitForTheirRegistration)
{
    auto &registry = ui::FormRegistry::instance();
    for (const char *cls : {"TfrmTip_Dealer", "TfrmEmitenti", "TfrmPartener_Punct_Lucru_Partener"})
        registry.remove(QLatin1String(cls));
    // A partner with more than one work point is chosen, so that the comparison of row counts
    // further down says more than "some row was found".
    const QString partner = scalar(db.name(), u"select partener from partener_punct_lucru group by partener "
                                              "having count(*) > 1 order by partener limit 1"_s).toString();
    ASSERT_FALSE(partner.isEmpty());
    TfrmPartenerForma *c = card();
    c->openPartner(partner);
    c->show();
    QToolButton *tipDealer = c->binding().pickerButton(u"tip_dealer"_s);
    QToolButton *comisionar = c->binding().pickerButton(u"comisionar_default"_s);
    QPushButton *puncte = c->button(u"Puncte de Lucru"_s);
    ASSERT_TRUE(tipDealer && comisionar && puncte);
    EXPECT_FALSE(tipDealer->isEnabled());
    EXPECT_FALSE(comisionar->isEnabled());
    EXPECT_FALSE(puncte->isEnabled());
    // The currency picker serves as the control: its form was not removed, so it stays enabled
    // while its neighbours wait for theirs.
    EXPECT_TRUE(c->binding().pickerButton(u"moneda_default"_s)->isEnabled());

    // Registered while the card is open and visible: the three buttons have to follow without the
    // card being reopened.
    ui::registerForm<TipDealerStandIn>(u"TfrmTip_Dealer"_s);
    ui::registerForm<EmitentiStandIn>(u"TfrmEmitenti"_s);
    ui::registerForm<PuncteDeLucruStandIn>(u"TfrmPartener_Punct_Lucru_Partener"_s);
    EXPECT_TRUE(tipDealer->isEnabled());
    EXPECT_TRUE(comisionar->isEnabled());
    EXPECT_TRUE(puncte->isEnabled());

    whenModal([](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        select(f, u"tip_dealer"_s, u"GROSIST"_s);
        f->okButton()->click();
    });
    tipDealer->click();
    EXPECT_EQ(c->dsPartener().field(u"tip_dealer"_s).toString(), u"GROSIST"_s);

    // The sales agent is chosen among the commission agents only; the list is whole again afterwards.
    QStringList offered;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        // All the offered names are collected before one is selected, so the test sees the whole
        // narrowed list and not just that ANA is in it.
        for (int r = 0; r < f->dataset().rowCount(); ++r)
            offered << f->dataset().value(r, f->dataset().indexOf(u"emitent"_s)).toString();
        select(f, u"emitent"_s, u"ANA"_s);
        f->okButton()->click();
    });
    comisionar->click();
    EXPECT_EQ(offered, QStringList{u"ANA"_s});
    EXPECT_EQ(c->dsPartener().field(u"comisionar_default"_s).toString(), u"ANA"_s);
    auto *emitenti = registry.get<NomenclatureForm>(u"TfrmEmitenti"_s);
    EXPECT_EQ(emitenti->dataset().spec().selectSql, u"select * from emitent"_s);
    ASSERT_TRUE(commit(c));
    EXPECT_EQ(stored(u"tip_dealer"_s, partner).toString(), u"GROSIST"_s);

    // The work points shown are the card's partner's.
    const qint64 points = scalar(db.name(), u"select count(*) from partener_punct_lucru where partener = :p"_s, {{u"p"_s, partner}}).toLongLong();
    // Starts at -1, so a callback that never ran can't be mistaken for a list without rows.
    int seen = -1;
    QStringList owners;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        seen = f->dataset().rowCount();
        for (int r = 0; r < f->dataset().rowCount(); ++r)
            owners << f->dataset().value(r, f->dataset().indexOf(u"partener"_s)).toString();
        d->reject();
    });
    puncte->click();
    EXPECT_EQ(seen, points);
    // Two points of the same partner give two equal owners, which shrink to one. If a point of
    // another partner had slipped in, a second name would remain.
    owners.removeDuplicates();
    EXPECT_EQ(owners, QStringList{partner});
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();
}

TEST_F(PartnerCard, TextsReadBackUnchangedAndBoxesTakeOnlyWhatTheColumnHolds)
{
    TfrmPartenerForma *c = card();
    c->openPartner(QString());
    c->show();
    // The letters ş ţ with a cedilla and ș ț with a comma below are different characters and must
    // not be folded into each other. The apostrophe, percent sign and underscore would show up any
    // place that treats the name as SQL or as a pattern.
    const QString name = u"Ţesături ş ţ Ș Ț ș ț ă â î Ă Â Î O'Neil 100% a_b"_s;
    type(c, u"partener"_s, name);
    // The box lets through digits only: from "3a0z" the letters are dropped and 30 remains, which
    // is also the number stored.
    type(c, u"nr_zile_scadenta_default"_s, u"3a0z"_s);
    EXPECT_EQ(box(c, u"nr_zile_scadenta_default"_s)->text(), u"30"_s);
    ASSERT_TRUE(commit(c)) << h.sink->texts().join(u"|"_s).toStdString();
    EXPECT_EQ(stored(u"partener"_s, name).toString(), name);
    EXPECT_EQ(stored(u"nr_zile_scadenta_default"_s, name).toInt(), 30);
    // Closed and opened again, so the name compared next has been read from the table and is not
    // just what was left in the box.
    c->close();
    c->openPartner(name);
    ASSERT_EQ(c->dsPartener().rowCount(), 1);
    EXPECT_EQ(box(c, u"partener"_s)->text(), name);

    // No 101st character in a name.
    c->show();
    // One character more than the box takes: of 101 typed, 100 remain, both in the box and in the
    // dataset.
    type(c, u"partener"_s, QString(101, QLatin1Char('x')));
    EXPECT_EQ(box(c, u"partener"_s)->text(), QString(100, QLatin1Char('x')));
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString().size(), 100);
    c->RollBack();
    EXPECT_EQ(box(c, u"partener"_s)->text(), name);
}

TEST_F(PartnerCard, LinksAndTheEmailPictureReachTheOpenerWithTheirAddress)
{
    // The recording shell only notes what it is asked to open, so no browser or mail program
    // starts during the test. The previous one is put back at the end.
    auto shellStandIn = std::make_shared<RecordingShell>();
    const auto previous = platform::setShell(shellStandIn);
    // Kept as a copy, because authorityHosts() gives access to the shared value itself and the
    // next statement overwrites it.
    const TfrmPartenerForma::AuthorityHosts hosts = TfrmPartenerForma::authorityHosts();
    // Local bases without a trailing slash: the card adds each page's own path, so a button's
    // expected text below is its base followed by that path.
    TfrmPartenerForma::authorityHosts() = {.mFinante = u"http://127.0.0.1:9/mf"_s,
                                           .onrc = u"http://127.0.0.1:9/onrc"_s,
                                           .anaf = u"http://127.0.0.1:9/anaf"_s};
    TfrmPartenerForma *c = card();
    c->openPartner(u"ALFA COMERȚ SRL"_s);
    c->show();
    const struct {
        const char *button, *opened;
    } cases[] = {
        {"mFinante", "open http://127.0.0.1:9/mf/agenticod.html"},
        {"ONRC", "open http://127.0.0.1:9/onrc/ONRCPortalWeb/ONRCPortal.portal"},
        {"ANAF TVA la incasare", "open http://127.0.0.1:9/anaf/IncasareTva/index.jsp"},
        {"ANAF Agenti inactivati", "open http://127.0.0.1:9/anaf/inactivi"},
        {"Aplica", "open http://127.0.0.1:9/anaf/RegPlataDefalcataTVA/"},
        {"Iban", "open http://127.0.0.1:9/anaf/ContIBANTVA/"},
    };
    for (const auto &k : cases) {
        shellStandIn->opened.clear();
        QPushButton *b = c->button(QLatin1String(k.button));
        ASSERT_NE(b, nullptr) << k.button;
        b->click();
        EXPECT_EQ(shellStandIn->opened, QStringList{QString::fromUtf8(k.opened)}) << k.button;
    }
    shellStandIn->opened.clear();
    c->imgEmail()->click();
    EXPECT_EQ(shellStandIn->opened, QStringList{u"open Mailto:office@alfa.local"_s});

    // This button only explains. The sink holding exactly this one text also shows that the link
    // buttons before it raised no message.
    c->button(u"Detalii"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{u"CodCCI Romania se completeaza doar pentru firmele care nu sunt din Romania si nu sunt stabilite in Romania."_s});
    // The hosts are static, so without this the tests that run later in the same process would get
    // the local bases.
    TfrmPartenerForma::authorityHosts() = hosts;
    platform::setShell(previous);
}

TEST_F(PartnerCard, TheListsOkLoadsTheHiddenCard)
{
    // the card was on another partner; the list names the key parameter in its own letter case
    card()->openPartner(u"ALFA COMERȚ SRL"_s);
    // The list reads just the name and the inactive flag. Through handOver it states which card
    // receives the choice, under which parameter, and from which column the value is taken.
    NomenclatureForm list(ui::NomenclatureSpec{
        .className = u"TfrmPartenerProba"_s,
        .data = ui::table(u"partener"_s, u"select partener, discontinued from partener order by partener"_s),
        .columns = {{.field = u"partener"_s, .caption = u"Partener"_s}, ui::inactiv()},
        .handOver = {.cardClass = u"TfrmPartenerForma"_s, .param = u"ppartener"_s, .key = u"partener"_s},
    });
    whenModal([&](QDialog *) {
        select(&list, u"partener"_s, u"GAMMA IMPORT GMBH"_s);
        list.okButton()->click();
    });
    ASSERT_EQ(list.pick(), 1);
    TfrmPartenerForma *c = card();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), u"GAMMA IMPORT GMBH"_s);
    // The currency is not among the columns the list selects, so finding EUR here shows that the
    // card read the partner's full row for itself.
    EXPECT_EQ(c->dsPartener().field(u"moneda_default"_s).toString(), u"EUR"_s);
    EXPECT_EQ(box(c, u"partener"_s)->text(), u"GAMMA IMPORT GMBH"_s);
    // A second read confirms that the card's parameter really moved to the chosen partner; a stale
    // one would bring back ALFA COMERȚ SRL.
    c->dsPartener().refresh();
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), u"GAMMA IMPORT GMBH"_s);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();
}

// The partner list's "Detaliu/Adaugare" opens this card on the partner the list shows, read only
// for an operator without the right, and on no row (a new partner) when the list is empty.
TEST_F(PartnerCard, TheListsDetailOpensThisCardUnderTheOperatorsRight)
{
    auto *list = ui::FormRegistry::instance().get<masterdata::TfrmPartener>(u"TfrmPartener"_s);
    ASSERT_NE(list, nullptr);
    list->show();
    // Setting the text is not a search; the Enter key press is. sendEvent delivers it at once, so
    // the rows are there when the lambda returns.
    const auto searchFor = [list](const QString &text) {
        list->cxTextEdit_CautaPartener()->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(list->cxTextEdit_CautaPartener(), &press);
    };
    const struct {
        bool right;
        const char *search;
        int rows;
    } cases[] = {{true, "alfa", 1}, {false, "alfa", 1}, {false, "nu exista nimeni", 0}};
    for (const auto &k : cases) {
        shell::gl().glda_nu_adaugare_partener = k.right;
        searchFor(QString::fromUtf8(k.search));
        const QString shown = list->currentPartener();
        // These start at values that would fail the checks below for a card that did not open: no
        // case expects -1 rows.
        int rows = -1;
        bool readOnly = false;
        QString held;
        whenModal([&](QDialog *d) {
            auto *c = dynamic_cast<TfrmPartenerForma *>(d);
            ASSERT_NE(c, nullptr);
            rows = c->dsPartener().rowCount();
            readOnly = c->dsPartener().isReadOnly();
            // The name is read only when there is a row; with an empty list the card opens on
            // none.
            if (rows == 1)
                held = c->dsPartener().field(u"partener"_s).toString();
            d->reject();
        });
        list->btnDetaliu()->click();
        EXPECT_EQ(rows, k.rows) << k.search;
        EXPECT_EQ(readOnly, !k.right) << k.search;
        if (k.rows == 1) {
            EXPECT_EQ(held, shown) << k.search;
        }
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

// Text that is no number is refused with a message when the box is left, and the box keeps what
// the operator typed so nothing is lost; a corrected number is then taken.
TEST_F(PartnerCard, ANumberBoxKeepsTextThatIsNoNumberAndTakesTheCorrection)
{
    TfrmPartenerForma *c = card();
    c->openPartner(u"ALFA COMERȚ SRL"_s);
    c->show();
    const QString field = u"proc_penaliz_intirziere_default"_s;
    const auto leave = [&] {
        QTest::keyClick(box(c, field), Qt::Key_Return); // the box is done with, as when it is left
        // Lets events still waiting in the queue be handled, so a message or a conversion caused
        // by leaving the box has happened before the checks.
        QCoreApplication::processEvents();
    };
    type(c, field, u"1,2,3"_s);
    leave();
    EXPECT_EQ(h.sink->shown.size(), 1u) << h.sink->texts().join(u'|').toStdString();
    EXPECT_EQ(box(c, field)->text(), u"1,2,3"_s);
    h.sink->shown.clear();
    // The operator types a decimal comma, and the dataset holds the value as 0.05 with a point.
    // "1,2,3" with its two commas could not be read as a number.
    type(c, field, u"0,05"_s);
    leave();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
    EXPECT_EQ(c->dsPartener().field(field).toString(), u"0.05"_s);
    c->RollBack();
}

// Two operators change the same partner: the second post is refused and keeps its text in edit;
// the first change stands.
TEST_F(PartnerCard, APartnerChangedByAnotherOperatorSinceItWasReadIsNotOverwritten)
{
    const QString partner = u"ALFA COMERȚ SRL"_s;
    TfrmPartenerForma *c = card();
    c->openPartner(partner);
    c->show();
    type(c, u"telefon"_s, u"0213"_s);
    // Here the other change arrives after the card has gone into edit, while the earlier test
    // makes it before the first key. Both must be caught, so the comparison can't rest on when the
    // editing began.
    sql(db.name(), u"update partener set telefon = '0744' where partener = :p"_s, {{u"p"_s, partner}});
    EXPECT_FALSE(commit(c));
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::changedSinceReadMessage)});
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit);
    EXPECT_EQ(box(c, u"telefon"_s)->text(), u"0213"_s);
    EXPECT_EQ(stored(u"telefon"_s, partner).toString(), u"0744"_s);
    c->RollBack();
}

TEST_F(PartnerCard, TheDelegateAndTheOtherDefaultsSitInTheDefaultsGroup)
{
    TfrmPartenerForma *c = card();
    // Groups are found by their caption, and the blanks at both ends of this one belong to it.
    QGroupBox *defaults = c->binding().group(u" Informatii Implicite - Preferate (Clienti) "_s);
    ASSERT_NE(defaults, nullptr);
    const struct {
        const char *group, *field;
    } cases[] = {{" Delegat ", "delegat_nume_default"}, {" Delegat ", "transport_nr_default"},
                 {"Altele", "comisionar_default"}, {"Altele", "moneda_default"}};
    for (const auto &k : cases) {
        QGroupBox *inner = c->binding().group(QLatin1String(k.group));
        ASSERT_NE(inner, nullptr) << k.group;
        // isAncestorOf also accepts indirect children, so containers may sit in between, but the
        // inner group must lie within the defaults group and the field within that inner group.
        EXPECT_TRUE(defaults->isAncestorOf(inner)) << k.group;
        EXPECT_TRUE(inner->isAncestorOf(c->binding().editor(QLatin1String(k.field)))) << k.field;
    }
}
