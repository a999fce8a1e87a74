/*
 * Runs the code-table windows and their datasets against a test database and compares three
 * things: what the grid shows, what the dataset holds and what the server has stored. A change
 * moves a dataset from Browse to Edit or Insert, and it reaches the server only through a post,
 * usually by Commit, while RollBack drops it. Modal pickers block their caller, so the answer is
 * prepared with whenModal before pickInto, pick or openPicker is called. Messages and questions
 * collect in h.sink for the length of a test unless it is cleared, so expected texts build up in
 * order. The later tests use forms built from a spec and bare datasets to check hand-over, close
 * guards and master-detail reading.
 */
#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "masterdata/geo/frm_geo.h"
#include "masterdata/money/frm_moneda.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "operator_input.h"
#include "test_support.h"
#include "ui/close_guard.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace masterdata;
using testing_support::Harness;
using testing_support::pg;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;
using testing_support::whenModal;
using testing_support::rowOf;
using testing_support::select;
using testing_support::shown;

namespace {

// Fetches the registry's instance, the same one that other windows open as their picker. That lets
// a test look at a picker's dataset after a caller has used it. Class names pass through
// QLatin1String, so they must stay plain ASCII or Latin-1.
template <typename F>
F *form(const char *cls)
{
    return ui::FormRegistry::instance().get<F>(QLatin1String(cls));
}

} // namespace

// Adds nothing to the base fixture, which supplies the database db and the harness h with its
// message sink.
class Nomenclature : public testing_support::ConnectedTest {};

// Follows one pick through its whole life: cancelled, accepted, held back by the close guard, then
// committed. The stored county is compared at the steps between, so a picker that posts by itself
// would be caught.
TEST_F(Nomenclature, PickerCancelLeavesTheRowOkEditsItWithoutPosting)
{
    auto *loc = form<TfrmLocalitate>("TfrmLocalitate");
    loc->show();
    select(loc, QStringLiteral("localit"), QStringLiteral("Pașcani"));
    const QString before = loc->dataset().field(QStringLiteral("judet")).toString();

    // The picker's own row is moved to Suceava before it is cancelled, so the test tells a real
    // cancel from a caller that copies whatever row the picker stands on.
    whenModal([](QDialog *d) {
        auto *judet = static_cast<NomenclatureForm *>(d);
        select(judet, QStringLiteral("judet"), QStringLiteral("Suceava"));
        d->reject();
    });
    loc->pickInto(QStringLiteral("judet"));
    EXPECT_EQ(loc->dataset().state(), EditableDataset::State::Browse);
    EXPECT_EQ(loc->dataset().field(QStringLiteral("judet")).toString(), before);

    whenModal([](QDialog *d) {
        auto *judet = static_cast<NomenclatureForm *>(d);
        select(judet, QStringLiteral("judet"), QStringLiteral("Suceava"));
        judet->okButton()->click();
    });
    loc->pickInto(QStringLiteral("judet"));
    EXPECT_EQ(loc->dataset().state(), EditableDataset::State::Edit);
    EXPECT_EQ(loc->dataset().field(QStringLiteral("judet")).toString(), QStringLiteral("Suceava"));
    // One query serves before and after Commit: first it must still give the old county although
    // the form shows Suceava, then the new one.
    const QString stored = QStringLiteral("select judet from localit where localit = 'Pașcani'");
    EXPECT_EQ(scalar(db.name(), stored).toString(), before);

    // The picked county is still unposted, so the guard refuses to close and shows its message.
    // After Commit the same call closes the window.
    loc->close();
    EXPECT_TRUE(loc->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{"Apasati Commit sau RollBack.."});
    loc->Commit();
    EXPECT_EQ(scalar(db.name(), stored).toString(), QStringLiteral("Suceava"));
    loc->close();
    EXPECT_FALSE(loc->isVisible());

    // The picker opens again on the row chosen the time before.
    whenModal([](QDialog *d) {
        auto *judet = static_cast<NomenclatureForm *>(d);
        EXPECT_EQ(judet->dataset().field(QStringLiteral("judet")).toString(), QStringLiteral("Suceava"));
        d->reject();
    });
    loc->pickInto(QStringLiteral("judet"));
}

// Checks which rows the grid shows, first by the inactive flag alone and then together with the
// search box.
TEST_F(Nomenclature, InactiveFilterAndSearch)
{
    // The column normally refuses null, so the constraint is dropped to reach the third state of
    // the flag. Only an explicit false is shown; null and true are both hidden.
    sql(db.name(), QStringLiteral("alter table zona alter discontinued drop not null; "
                                  "insert into zona(zona, discontinued) values ('Fara stare', null), ('Activa', false)"));
    auto *zona = form<TfrmZona>("TfrmZona");
    zona->show();
    const QStringList zones = shown(zona, QStringLiteral("zona"));
    EXPECT_TRUE(zones.contains(QStringLiteral("Activa")));
    EXPECT_FALSE(zones.contains(QStringLiteral("Fara stare")));  // null: hidden like an inactive one
    EXPECT_FALSE(zones.contains(QStringLiteral("Dobrogea")));    // inactive

    // Gives the "zona" search below a county whose zone is null.
    sql(db.name(), QStringLiteral("update judet set zona = null where judet = 'Arad'"));
    auto *judet = form<TfrmJudet>("TfrmJudet");
    judet->show();
    // The expected lists show how the text is matched: from the start of the value and without
    // regard to case, so "BR" gives only Brașov. A leading % frees the start, so "%ș" also finds
    // the letter inside București.
    const struct {
        const char *column, *text;
        QStringList expected;
    } cases[] = {
        {"judet", "b", {"Bacău", "Bihor", "Brașov", "București"}},
        {"judet", "BR", {"Brașov"}},
        {"judet", "%ș", {"Argeș", "Brașov", "București", "Iași", "Timiș"}}, // % is a wildcard; the inactive Vlașca stays hidden
        {"judet", "O'", {}},                             // a quote breaks nothing
        {"zona", "", {}},                                // the null zone of Arad is hidden by "%"
    };
    // The column is set before the text, because changing the column empties the search box and
    // would wipe a text typed earlier.
    for (const auto &c : cases) {
        judet->searchCombo()->setCurrentText(QLatin1String(c.column));
        judet->searchText()->setText(QString::fromUtf8(c.text));
        QStringList got = shown(judet, QStringLiteral("judet"));
        // For this column the expected list is not compared. With an empty text it is enough that
        // Arad, whose zone is null, is missing while Bihor is present.
        if (QLatin1String(c.column) == QLatin1String("zona")) {
            EXPECT_FALSE(got.contains(QStringLiteral("Arad"))) << c.text;
            EXPECT_TRUE(got.contains(QStringLiteral("Bihor"))) << c.text;
            continue;
        }
        // Sorted here so that the comparison depends on which counties are shown and not on the
        // server's collation.
        got.sort();
        EXPECT_EQ(got, c.expected) << c.column << " " << c.text;
    }
    // Changing the column empties the text.
    judet->searchText()->setText(QStringLiteral("x"));
    // The last case left the combo on "zona", so this is a real change of column. Choosing the
    // column already set would not trigger the clearing.
    judet->searchCombo()->setCurrentText(QStringLiteral("judet"));
    EXPECT_EQ(judet->searchText()->text(), QString());
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(Nomenclature, OkInAModalPickerWithARowInEditWaitsForCommit)
{
    auto *judet = form<TfrmJudet>("TfrmJudet");
    // returned is set only after pick() comes back, and stillOpenAfterOk keeps -1 if the handler
    // never runs. The value 1 therefore proves that the first "Ok" was pressed and left the picker
    // open inside its modal loop.
    bool returned = false;
    int stillOpenAfterOk = -1;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        select(f, QStringLiteral("judet"), QStringLiteral("Cluj"));
        f->dataset().setField(QStringLiteral("cod_postal_judet"), QStringLiteral("400"));
        f->okButton()->click();
        stillOpenAfterOk = f->isVisible() && !returned;
        // Posting ends the edit, so the second "Ok" is accepted and pick() returns 1. The message
        // list below holds a single entry, from the first "Ok".
        f->Commit();
        f->okButton()->click();
    });
    const int result = judet->pick();
    returned = true;
    EXPECT_EQ(stillOpenAfterOk, 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(h.sink->texts(), QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select cod_postal_judet from judet where judet = 'Cluj'")).toString(), QStringLiteral("400"));
}

TEST_F(Nomenclature, APickerChoiceOnAnEmptyGridStartsANewRow)
{
    // With no locality left there is no row to edit, so the accepted pick has to append one. That
    // is why the state expected below is Insert and not Edit.
    sql(db.name(), QStringLiteral("delete from localit"));
    auto *loc = form<TfrmLocalitate>("TfrmLocalitate");
    loc->show();
    ASSERT_EQ(loc->dataset().rowCount(), 0);
    whenModal([](QDialog *d) {
        auto *judet = static_cast<NomenclatureForm *>(d);
        select(judet, QStringLiteral("judet"), QStringLiteral("Iași"));
        judet->okButton()->click();
    });
    loc->pickInto(QStringLiteral("judet"));
    EXPECT_EQ(loc->dataset().state(), EditableDataset::State::Insert);
    EXPECT_EQ(loc->dataset().field(QStringLiteral("judet")).toString(), QStringLiteral("Iași"));
    EXPECT_EQ(loc->grid()->engine().rows().size(), 1u); // shown although "discontinued" is still empty
    loc->dataset().setField(QStringLiteral("localit"), QStringLiteral("Târgu Frumos"));
    loc->Commit();
    // The form never sets discontinued; the "false" in the stored text comes from the server's
    // default for the column.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select judet || '/' || discontinued from localit where localit = 'Târgu Frumos'")).toString(),
              QStringLiteral("Iași/false"));
}

// Covers an insert whose missing fields the server fills in, an insert the server refuses, and an
// update of the key itself.
TEST_F(Nomenclature, ServerDefaultsShowAfterInsertAndAFailedPostKeepsTheRow)
{
    auto *zona = form<TfrmZona>("TfrmZona");
    zona->show();
    // The quote, the SQL wildcards and the Romanian letters must all come through unchanged. A
    // value pasted into the SQL text would break on the quote.
    const QString typed = QStringLiteral("O'B %_ ăîșțâ");
    zona->dataset().append();
    zona->dataset().setField(QStringLiteral("zona"), typed);
    zona->Commit();
    EXPECT_EQ(zona->dataset().field(QStringLiteral("discontinued")), QVariant(false)); // read back, no refresh
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from zona where zona = :z"), {{"z", typed}}).toInt(), 1);
    EXPECT_TRUE(shown(zona, QStringLiteral("zona")).contains(typed));

    // A county that does not exist: the server refuses, the row stays as typed.
    auto *loc = form<TfrmLocalitate>("TfrmLocalitate");
    loc->show();
    loc->dataset().append();
    loc->dataset().setField(QStringLiteral("localit"), QStringLiteral("Nicăieri"));
    loc->dataset().setField(QStringLiteral("judet"), QStringLiteral("Inexistent"));
    QToolButton *commit = nullptr;
    // The toolbar button is found by its caption and clicked, so the server's refusal travels the
    // way it does for an operator and ends as a message in the sink.
    for (auto *b : loc->findChildren<QToolButton *>())
        if (b->text() == QLatin1String("Commit"))
            commit = b;
    ASSERT_NE(commit, nullptr);
    commit->click();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("localit_judet_fkey"))) << h.sink->shown[0].text.toStdString();
    // After the refusal the row must still be an unposted insert with both typed values, so the
    // operator can correct the county and try again.
    EXPECT_EQ(loc->dataset().state(), EditableDataset::State::Insert);
    EXPECT_EQ(loc->dataset().field(QStringLiteral("localit")).toString(), QStringLiteral("Nicăieri"));
    EXPECT_EQ(loc->dataset().field(QStringLiteral("judet")).toString(), QStringLiteral("Inexistent"));
    loc->RollBack();
    // The row never reached the server, so RollBack removes it from the dataset and the search for
    // it gives -1.
    EXPECT_EQ(rowOf(loc, QStringLiteral("localit"), QStringLiteral("Nicăieri")), -1);

    // Editing the key updates the row found by its old key.
    select(zona, QStringLiteral("zona"), typed);
    // The typed name is the table's key. The update has to look for the old value, since no stored
    // row carries the new one yet. A count of 1 over both names shows that no second row was
    // added.
    zona->dataset().setField(QStringLiteral("zona"), QStringLiteral("Zonă nouă"));
    zona->Commit();
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from zona where zona in (:a, :b)"),
                     {{"a", typed}, {"b", QStringLiteral("Zonă nouă")}}).toInt(), 1);
}

// Covers the import for one date, the import for all dates, the missing date and a failing source.
TEST_F(Nomenclature, RateImportsOfOneDateAndOfAllDates)
{
    auto *moneda = form<TfrmMoneda>("TfrmMoneda");
    // Emptied before show, so the date checked afterwards can only have been set by showing the
    // window.
    moneda->cxDataCurs()->clear();
    moneda->show();
    EXPECT_EQ(moneda->cxDataCurs()->date(), platform::today()); // reset on every show

    const QDate day = platform::today().addDays(-1);
    sql(db.name(), QStringLiteral("delete from curs where data_curs = :d"), {{"d", day}});
    // An invented EUR rate stands in the table before the import. If the import overwrote existing
    // rates, 9.9999 would be gone.
    sql(db.name(), QStringLiteral("insert into curs(data_curs, moneda, curs_bnr) values (:d, 'EUR', 9.9999)"), {{"d", day}});
    moneda->cxDataCurs()->setDate(day);
    // Joins the day's rates into one text ordered by currency, such as "EUR=9.9999,HUF=...", so a
    // single comparison shows both the kept rate and which currencies were added.
    const QString rates = QStringLiteral("select string_agg(moneda || '=' || curs_bnr::text, ',' order by moneda) from curs where data_curs = :d");
    // The second round imports the same day again: rates already present must neither change nor
    // cause an error.
    for (int round = 0; round < 2; ++round) {
        moneda->PreluareCursBNRClick();
        EXPECT_EQ(h.sink->texts().last(), QStringLiteral("S-au actualizat cursurile valutare pentru data ") + day.toString(QStringLiteral("dd.MM.yyyy")));
        const QString got = scalar(db.name(), rates, {{"d", day}}).toString();
        EXPECT_TRUE(got.startsWith(QStringLiteral("EUR=9.9999,HUF="))) << got.toStdString(); // kept; the inactive one gets rates
        EXPECT_TRUE(got.contains(QStringLiteral(",USD="))) << got.toStdString();
        EXPECT_FALSE(got.contains(QStringLiteral("GBP"))) << got.toStdString();
    }

    // Without a date the import must stop at the message that the date is required.
    moneda->cxDataCurs()->clear();
    for (auto *b : moneda->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("PreluareCursBNR"))
            b->click();
    EXPECT_EQ(h.sink->texts().last(), QStringLiteral("Data curs trebuie completata."));

    // The rows are counted three times: the first import of all dates must add some, and repeating
    // it must add none.
    const int before = scalar(db.name(), QStringLiteral("select count(*) from curs")).toInt();
    moneda->PreluareToateCursurileBNRClick();
    EXPECT_EQ(h.sink->texts().last(), QStringLiteral("S-au actualizat cursurile valutare! "));
    const int after = scalar(db.name(), QStringLiteral("select count(*) from curs")).toInt();
    EXPECT_GT(after, before);
    moneda->PreluareToateCursurileBNRClick();
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from curs")).toInt(), after);

    // A failing source is reported with the server's text.
    sql(db.name(), QStringLiteral("create or replace function o_curs_bnr() returns table(data_curs date, moneda text, curs_bnr numeric) "
                                  "language plpgsql as $$ begin raise exception 'sursa de curs indisponibila'; end $$"));
    // The function o_curs_bnr has just been replaced by one that raises an error. The click must
    // bring that error's own text to the operator.
    for (auto *b : moneda->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("PreluareToateCursurileBNR"))
            b->click();
    EXPECT_TRUE(h.sink->texts().last().contains(QStringLiteral("sursa de curs indisponibila")));
}

// Pressing "Curs" with the rates window already open must read it again for the newly chosen
// currency instead of leaving the former one's rates.
TEST_F(Nomenclature, RatesWindowFollowsTheChosenCurrency)
{
    auto *moneda = form<TfrmMoneda>("TfrmMoneda");
    moneda->show();
    select(moneda, QStringLiteral("moneda"), QStringLiteral("EUR"));
    moneda->CursClick();
    auto *curs = form<TfrmCurs>("TfrmCurs");
    ASSERT_TRUE(curs->isVisible());
    QStringList currencies = shown(curs, QStringLiteral("moneda"));
    // Reduces the currency column to its distinct codes, so a result of just EUR means that no
    // rate of another currency is shown.
    currencies.removeDuplicates();
    EXPECT_EQ(currencies, QStringList{"EUR"});
    // newest first
    EXPECT_GE(curs->dataset().value(0, 0).toDate(), curs->dataset().value(1, 0).toDate());
    select(moneda, QStringLiteral("moneda"), QStringLiteral("USD"));
    moneda->CursClick();
    currencies = shown(curs, QStringLiteral("moneda"));
    currencies.removeDuplicates();
    EXPECT_EQ(currencies, QStringList{"USD"});
}

// Opened from the currency picker, the rates window takes input beside it and the picker stays
// usable: another currency and "Curs" again bring the open window forward with that currency's
// rates, and "Ok" still answers the caller.
TEST_F(Nomenclature, TheRatesWindowOpenedFromThePickerTakesInputBesideIt)
{
    using testing_support::operatorClick;
    using testing_support::operatorClickRow;
    using testing_support::operatorKey;
    using testing_support::operatorType;
    auto *moneda = form<TfrmMoneda>("TfrmMoneda");
    auto *curs = form<TfrmCurs>("TfrmCurs");
    QPushButton *cursButton = nullptr;
    for (QPushButton *b : moneda->findChildren<QPushButton *>())
        if (b->text() == u"Curs"_s)
            cursButton = b;
    ASSERT_NE(cursButton, nullptr);
    auto currencies = [&] {
        QStringList c = shown(curs, u"moneda"_s);
        c.removeDuplicates();
        return c;
    };
    // rowOf gives the row in the dataset, while a click needs the position on screen. The two
    // differ as soon as the grid filters or sorts, so positionOf translates between them.
    auto clickCurrency = [&](const QString &code) {
        operatorClickRow(moneda->grid(), moneda->grid()->engine().positionOf(rowOf(moneda, u"moneda"_s, code)));
    };
    // Proves that the handler ran at all, because the checks inside it would otherwise be skipped
    // without a trace.
    bool ran = false;
    whenModal([&](QDialog *d) {
        ran = true;
        ASSERT_EQ(d, moneda);
        clickCurrency(u"EUR"_s);
        operatorClick(cursButton);
        EXPECT_TRUE(curs->isVisible());
        // The rates window must not be modal: a modal one would block the picker beneath it, and
        // the clicks further down could not reach it.
        EXPECT_EQ(curs->windowModality(), Qt::NonModal);
        EXPECT_EQ(currencies(), QStringList{u"EUR"_s});

        // the rates window takes the operator's typing
        operatorType(curs->searchText(), u"01.01.1901"_s);
        EXPECT_EQ(curs->searchText()->text(), u"01.01.1901"_s);
        // No rate carries this date, so an empty grid shows that the typed keys reached the filter
        // and not merely the text box.
        EXPECT_EQ(curs->grid()->visibleRowCount(), 0);
        operatorKey(curs->searchText(), Qt::Key_A, Qt::ControlModifier);
        operatorKey(curs->searchText(), Qt::Key_Backspace);
        EXPECT_EQ(curs->searchText()->text(), QString());

        // and so does the picker, under it
        clickCurrency(u"USD"_s);
        EXPECT_EQ(moneda->dataset().field(u"moneda"_s).toString(), u"USD"_s);
        // The button is pressed again while the rates window is open under a different currency.
        // The same window must show the USD rates and become the active one.
        operatorClick(cursButton);
        EXPECT_EQ(currencies(), QStringList{u"USD"_s});
        EXPECT_EQ(QApplication::activeWindow(), curs);

        operatorClick(moneda->okButton());
        if (d->isVisible())
            d->reject(); // refused: the test fails below instead of waiting
    });
    // pick() returns only after the handler has pressed "Ok", so the result and the chosen
    // currency are checked here.
    EXPECT_EQ(moneda->pick(), 1);
    EXPECT_TRUE(ran);
    EXPECT_EQ(moneda->dataset().field(u"moneda"_s).toString(), u"USD"_s);
    // Accepting the picker must not take the rates window down with it.
    EXPECT_TRUE(curs->isVisible());
    curs->close();
}

TEST_F(Nomenclature, ReferenceLocalitiesJoinOneActiveCountyInAnyCase)
{
    auto *ref = form<Tfrmlocalitate_judet_tara>("Tfrmlocalitate_judet_tara");
    ref->show();
    // Collects the county code of every row with this name. A locality joined to two counties
    // would give two entries, so comparing the whole list also checks that it appears once.
    auto code = [&](const char *loc) {
        QStringList codes;
        const EditableDataset &ds = ref->dataset();
        for (int r = 0; r < ds.rowCount(); ++r)
            if (ds.value(r, ds.indexOf(QStringLiteral("localitate"))).toString() == QString::fromUtf8(loc))
                codes << ds.value(r, ds.indexOf(QStringLiteral("cod_judet"))).toString();
        return codes;
    };
    EXPECT_EQ(code("Pașcani"), QStringList{"IS"});
    EXPECT_EQ(code("Lugoj"), QStringList{"TM"});
    EXPECT_EQ(code("Alba Iulia").size(), 1);
    // One entry with an empty code: a locality without a matching county stays in the list and is
    // not dropped by the join.
    EXPECT_EQ(code("Giurgiu"), QStringList{""});
    // The reference list is read-only, so its cells must not offer an editor. The country list
    // below goes further, and its dataset throws when a field is set.
    EXPECT_FALSE(ref->grid()->model()->flags(ref->grid()->model()->indexOfPosition(0, 0)) & Qt::ItemIsEditable);
    auto *iso = form<TfrmIsoTara>("TfrmIsoTara");
    iso->show();
    EXPECT_GT(iso->dataset().rowCount(), 10);
    EXPECT_EQ(iso->okButton()->text(), QStringLiteral("OK"));
    EXPECT_THROW(iso->dataset().setField(QStringLiteral("tara"), QStringLiteral("X")), platform::KuvError);
}

// Compares a form that refuses to close on a started row with one that closes and leaves the
// question to the program's shutdown.
TEST_F(Nomenclature, CloseGuardVariantsAndShutdown)
{
    auto *tara = form<TfrmTara>("TfrmTara");
    tara->show();
    EXPECT_NO_THROW(ui::VerificareDs(tara->dataset()));
    // A row that is only begun, with no field filled in, is already enough for this guard to
    // refuse.
    tara->dataset().append();
    tara->close();
    EXPECT_TRUE(tara->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{"Tastati Commit sau RollBack.."});
    tara->RollBack();
    tara->close();
    EXPECT_FALSE(tara->isVisible());

    // A form without a guard closes with its row in edit; the program's shutdown asks about it.
    auto *zona = form<TfrmZona>("TfrmZona");
    zona->show();
    select(zona, QStringLiteral("zona"), QStringLiteral("Vest"));
    zona->dataset().setField(QStringLiteral("zona"), QStringLiteral("Vestul"));
    zona->close();
    EXPECT_FALSE(zona->isVisible());
    // Emptied so that the message expected next can only come from the shutdown check.
    h.sink->shown.clear();
    // The hidden window still holds its changed row, so the shutdown is refused and the window is
    // shown again for the operator to settle it. After RollBack the same call agrees.
    EXPECT_FALSE(ui::openWindowsMayClose());
    EXPECT_EQ(h.sink->texts(), QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_TRUE(zona->isVisible());
    zona->RollBack();
    EXPECT_TRUE(ui::openWindowsMayClose());
}

TEST_F(Nomenclature, APickerStartsOnItsFirstShownRowAndOkHandsBackOnlyAShownRow)
{
    // The table's first county is inactive: a fresh picker must not hand it back.
    sql(db.name(), QStringLiteral("update judet set discontinued = true where judet = (select min(judet) from judet)"));
    // Read after the update, which changes only the inactive flag, so the smallest name is still
    // the county just marked inactive.
    const QString hidden = scalar(db.name(), QStringLiteral("select min(judet) from judet")).toString();
    const QString okMsg = QString::fromUtf8(ui::noRowChosenMessage);
    auto *judet = form<TfrmJudet>("TfrmJudet");
    QString firstShown;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        // The hidden county is row 0 of the dataset even though the grid does not show it. A
        // picker that simply started on the first dataset row would hand it back.
        ASSERT_EQ(rowOf(f, QStringLiteral("judet"), hidden), 0);
        firstShown = shown(f, QStringLiteral("judet")).value(0);
        EXPECT_NE(firstShown, hidden);
        EXPECT_EQ(f->dataset().field(QStringLiteral("judet")).toString(), firstShown);

        // Every change of the search starts on the first row it shows.
        const struct {
            const char *text;
            bool any;
        } cases[] = {{"b", true}, {"br", true}, {"c", true}, {"zzz", false}};
        // "zzz" must stay the last case. It leaves nothing shown, and the select at the start of
        // another round would have no last row to take.
        for (const auto &c : cases) {
            // Moves away to the last shown row first, so standing on the first row afterwards is
            // the effect of the new search and not of the old position.
            select(f, QStringLiteral("judet"), shown(f, QStringLiteral("judet")).constLast());
            f->searchText()->setText(QLatin1String(c.text));
            const QStringList now = shown(f, QStringLiteral("judet"));
            ASSERT_EQ(!now.isEmpty(), c.any) << c.text;
            if (c.any) {
                EXPECT_EQ(f->dataset().field(QStringLiteral("judet")).toString(), now.first()) << c.text;
            }
        }
        // Nothing shown: "Ok" copies nothing, says so, and the picker stays open.
        f->okButton()->click();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(h.sink->texts(), QStringList{okMsg});
        // Emptying the search brings the rows back and puts the picker on the first shown one, so
        // the next "Ok" has a row to return.
        f->searchText()->clear();
        EXPECT_EQ(f->dataset().field(QStringLiteral("judet")).toString(), firstShown);
        f->okButton()->click();
    });
    ASSERT_EQ(judet->pick(), 1);
    EXPECT_EQ(judet->dataset().field(QStringLiteral("judet")).toString(), firstShown);
    EXPECT_EQ(h.sink->texts(), QStringList{okMsg});

    // The filter row and the filter panel count as filter changes too.
    judet->grid()->setFilter({{QStringLiteral("discontinued"), ui::FilterOp::Equal, false},
                              {QStringLiteral("zona"), ui::FilterOp::Equal, QStringLiteral("Vest")}});
    const QStringList west = shown(judet, QStringLiteral("judet"));
    ASSERT_FALSE(west.isEmpty());
    EXPECT_EQ(judet->dataset().field(QStringLiteral("judet")).toString(), west.first());
    // Leaves the first row on purpose, so that the move expected after the filter is switched off
    // can be seen.
    select(judet, QStringLiteral("judet"), west.constLast());
    // Switching the filter off also lifts the hiding of inactive rows. The first shown row is then
    // the county marked inactive at the start, and the current row moves to it.
    judet->grid()->setFilterActive(false);
    EXPECT_EQ(judet->dataset().field(QStringLiteral("judet")).toString(), hidden);
}

// Follows the delete button through its question, the delete itself, and the case where the row
// changed on the server after it was read.
TEST_F(Nomenclature, DeleteAsksFirstAndSaysWhenTheRowIsGone)
{
    sql(db.name(), QStringLiteral("insert into zona(zona) values ('Z1'), ('Z2'), ('Z3')"));
    auto *zona = form<TfrmZona>("TfrmZona");
    zona->show();
    QToolButton *del = nullptr;
    for (auto *b : zona->findChildren<QToolButton *>())
        if (b->text() == QLatin1String("-"))
            del = b;
    ASSERT_NE(del, nullptr);
    const QString count = QStringLiteral("select count(*) from zona where zona = :z");

    // "Nu" keeps the row; "Da" deletes it.
    select(zona, QStringLiteral("zona"), QStringLiteral("Z1"));
    // No answer has been prepared in the sink, which counts as "Nu", so the row must survive.
    del->click();
    EXPECT_EQ(h.sink->questions, QStringList{"Stergeti inregistrarea?"});
    EXPECT_EQ(scalar(db.name(), count, {{"z", "Z1"}}).toInt(), 1);
    // The prepared answer "Da" belongs to the next question; the loop below prepares a new one
    // before each click.
    h.sink->answers = {true};
    del->click();
    EXPECT_EQ(scalar(db.name(), count, {{"z", "Z1"}}).toInt(), 0);
    EXPECT_EQ(rowOf(zona, QStringLiteral("zona"), QStringLiteral("Z1")), -1);
    EXPECT_TRUE(h.sink->shown.empty());

    // A row deleted or re-keyed by someone else since it was read: said so, and the rows read again.
    const struct {
        // meanwhile is the statement another operator would have run. after is the key under which
        // the row must turn up once the list is read again, or null when it is gone for good.
        const char *row, *meanwhile, *after;
    } cases[] = {
        {"Z2", "delete from zona where zona = 'Z2'", nullptr},
        {"Z3", "update zona set zona = 'Z4' where zona = 'Z3'", "Z4"},
    };
    for (const auto &c : cases) {
        h.sink->shown.clear();
        select(zona, QStringLiteral("zona"), QLatin1String(c.row));
        // Changes the row directly on the server, so the form still holds the old key when the
        // button is pressed.
        sql(db.name(), QLatin1String(c.meanwhile));
        h.sink->answers = {true};
        del->click();
        EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::rowGoneMessage)}) << c.row;
        EXPECT_EQ(rowOf(zona, QStringLiteral("zona"), QLatin1String(c.row)), -1) << c.row;
        if (c.after) {
            EXPECT_GE(rowOf(zona, QStringLiteral("zona"), QLatin1String(c.after)), 0) << c.row;
        }
    }
    // The re-keyed row must still be stored: a delete confirmed for Z3 may not fall on Z4.
    EXPECT_EQ(scalar(db.name(), count, {{"z", "Z4"}}).toInt(), 1);
}

// Two operators change the same currency: the first post stands, the second is refused and keeps
// the second operator's text in edit.
TEST_F(Nomenclature, TwoListsPostingTheSameRowTheSecondIsRefusedAndKeepsItsText)
{
    auto *first = form<TfrmMoneda>("TfrmMoneda");
    first->show();
    // Built here rather than taken from the registry, so that two windows with separate datasets
    // hold the same row at once.
    TfrmMoneda second;
    second.show();
    // Both windows stand on EUR with the values they read before either posts; that shared
    // starting point is what makes the second post a conflict.
    select(first, u"moneda"_s, u"EUR"_s);
    select(&second, u"moneda"_s, u"EUR"_s);
    const QString before = scalar(db.name(), u"select lim_sup_reg_inc_pl::text from moneda where moneda = 'EUR'"_s).toString();
    // Gives the first button with this caption, or null. The null is cast because both returns of
    // the lambda must have the same type.
    const auto commitOf = [](NomenclatureForm *f) {
        for (auto *b : f->findChildren<QToolButton *>())
            if (b->text() == QLatin1String("Commit"))
                return b;
        return static_cast<QToolButton *>(nullptr);
    };
    ASSERT_NE(commitOf(first), nullptr);
    first->dataset().setField(u"den_moneda"_s, u"Euro „întâi”"_s);
    commitOf(first)->click();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();

    second.dataset().setField(u"den_moneda"_s, u"Euro ăl doilea"_s);
    // This column was not touched by the first window. Checking it against its former value shows
    // that the refusal covers the whole row and not just the column both changed.
    second.dataset().setField(u"lim_sup_reg_inc_pl"_s, 7);
    commitOf(&second)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::changedSinceReadMessage)});
    // The refused row stays in edit with its text, so the second operator's typing is not lost.
    EXPECT_EQ(second.dataset().state(), EditableDataset::State::Edit);
    EXPECT_EQ(second.dataset().field(u"den_moneda"_s).toString(), u"Euro ăl doilea"_s);
    EXPECT_EQ(scalar(db.name(), u"select den_moneda from moneda where moneda = 'EUR'"_s).toString(), u"Euro „întâi”"_s);
    EXPECT_EQ(scalar(db.name(), u"select lim_sup_reg_inc_pl::text from moneda where moneda = 'EUR'"_s).toString(), before);
    second.RollBack();
}

// This kind of guard looks at changed values, not at the dataset's state: a row merely put in edit
// may be left, a row with a new value may not.
TEST_F(Nomenclature, UnpostedGuardStopsOnlyARowWithChanges)
{
    ui::NomenclatureSpec spec;
    spec.className = QStringLiteral("TfrmZonaProba");
    spec.caption = QStringLiteral("Zone");
    spec.data.selectSql = QStringLiteral("select * from zona order by zona");
    spec.data.table = QStringLiteral("zona");
    spec.data.keys = {QStringLiteral("zona")};
    spec.columns = {ui::NomenclatureColumn(QStringLiteral("zona"), QStringLiteral("Zona")),
                    ui::NomenclatureColumn(QStringLiteral("discontinued"), QStringLiteral("Inactiv"))};
    spec.guard = ui::CloseGuardKind::Unposted;
    spec.guardMessage = QStringLiteral("Salvati modificarile !");
    NomenclatureForm f(spec);
    f.show();
    select(&f, QStringLiteral("zona"), QStringLiteral("Vest"));

    // In edit without a change: it closes, and the shutdown is not stopped either.
    f.dataset().edit();
    // edit() changed the state but no value, so neither the shutdown nor the close has anything to
    // ask about.
    EXPECT_TRUE(ui::openWindowsMayClose());
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(h.sink->shown.empty());

    // A change not yet posted: the form's message, the form stays, the shutdown stops.
    f.show();
    f.dataset().setField(QStringLiteral("zona"), QStringLiteral("Apus"));
    f.close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{"Salvati modificarile !"});
    // hide() does not go through the close guard, so the window disappears with its change
    // pending. The shutdown check must still find it, repeat the form's message and show it again,
    // which gives the second identical text below.
    f.hide();
    EXPECT_FALSE(ui::openWindowsMayClose());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(h.sink->texts(), (QStringList{"Salvati modificarile !", "Salvati modificarile !"}));
    f.RollBack();
    f.close();
    EXPECT_FALSE(f.isVisible());
    // The new name was typed but never posted, so the stored zone still has its old key.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from zona where zona = 'Vest'")).toInt(), 1);
}

// The first half searches dates in the form the grid shows them; the second posts decimals through
// a bare dataset and compares the stored text digit by digit.
TEST_F(Nomenclature, RatesAreSearchedAsShownAndTypedDecimalsStayExact)
{
    sql(db.name(), QStringLiteral("insert into curs (data_curs, moneda, curs_bnr) values "
                                  "('2031-12-07', 'EUR', 4.9765), ('2030-12-07', 'EUR', 4.95), "
                                  "('2031-12-08', 'EUR', 4.97), ('2031-07-12', 'EUR', 4.9)"));
    auto *moneda = form<TfrmMoneda>("TfrmMoneda");
    moneda->show();
    select(moneda, QStringLiteral("moneda"), QStringLiteral("EUR"));
    moneda->CursClick();
    auto *curs = form<TfrmCurs>("TfrmCurs");
    ASSERT_TRUE(curs->isVisible());

    // The search box on the date column looks at the date as the grid shows it.
    curs->searchCombo()->setCurrentText(QStringLiteral("data_curs"));
    // As shown, the dates read day, month, year. "07.12" therefore finds 7 December of both 2030
    // and 2031, but not 12 July 2031, which is shown as 12.07.2031.
    curs->searchText()->setText(QStringLiteral("07.12"));
    const QStringList days = shown(curs, QStringLiteral("data_curs"));
    EXPECT_TRUE(days.contains(QStringLiteral("2031-12-07"))) << days.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(days.contains(QStringLiteral("2030-12-07"))) << days.join(QLatin1Char(' ')).toStdString();
    for (const QString &d : days)
        EXPECT_TRUE(d.endsWith(QLatin1String("-12-07"))) << d.toStdString();
    curs->searchText()->setText(QStringLiteral("08.12.2031"));
    EXPECT_EQ(shown(curs, QStringLiteral("data_curs")), QStringList{"2031-12-08"});
    curs->searchText()->clear();
    curs->close();

    // A numeric(18,4) column gets the typed digits, with either decimal mark, never a double's.
    ui::DatasetSpec spec;
    // Limited by the full key to one row, so row 0 is the row under test in every round.
    spec.selectSql = QStringLiteral("select * from curs where moneda = 'EUR' and data_curs = '2031-12-08'");
    spec.table = QStringLiteral("curs");
    spec.keys = {QStringLiteral("data_curs"), QStringLiteral("moneda")};
    EditableDataset ds(spec);
    ds.open();
    ASSERT_EQ(ds.rowCount(), 1);
    const QString stored = QStringLiteral("select curs_bnr::text from curs where moneda = 'EUR' and data_curs = '2031-12-08'");
    // The first number has 17 significant digits, and near that size neighbouring doubles lie
    // about 0.0002 apart, so a detour through double would alter the last decimals. The others add
    // a minus sign, a decimal comma and surrounding spaces.
    for (const char *typed : {"1234567890123.4567", "-9876543210987,6543", " 0,0001 "}) {
        const int col = ds.indexOf(QStringLiteral("curs_bnr"));
        ASSERT_TRUE(ds.setValue(0, col, QString::fromLatin1(typed)));
        ds.post();
        // What the server must hold: the typed text without outer spaces and with a point for the
        // comma, so " 0,0001 " becomes 0.0001. The inputs have four decimals, the column's scale,
        // so the texts can be compared directly.
        const QString want = QString::fromLatin1(typed).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        EXPECT_EQ(scalar(db.name(), stored).toString(), want) << typed;
        EXPECT_EQ(ds.field(QStringLiteral("curs_bnr")).toString(), want) << typed;
    }
    // what is not a number is refused, the row keeps its value
    for (const char *typed : {"1.234,5", "1 234", "4,97 lei", "1e3"}) {
        // Thousands marks, an inner space, a currency word and an exponent are refused rather than
        // interpreted. "1.234,5" could otherwise be read in more than one way.
        EXPECT_THROW(ds.setField(QStringLiteral("curs_bnr"), QString::fromLatin1(typed)), platform::KuvError) << typed;
    }
    ds.cancel();
    // Still the last number posted by the loop above, so none of the refused texts reached the
    // table.
    EXPECT_EQ(scalar(db.name(), stored).toString(), QStringLiteral("0.0001"));
}

namespace {

// The active counties of a zone (all zones: null), in the picker's order.
QStringList activeCounties(const QString &db, const QVariant &zone)
{
    // The cast gives the null parameter a type the server can work with. When no county matches,
    // string_agg gives null and split turns it into a list with one empty text, not an empty list,
    // so callers must not take a size of 1 as proof of a match.
    return scalar(db, QStringLiteral("select string_agg(judet, '|' order by judet) from judet "
                                     "where not discontinued and (cast(:z as text) is null or zona = :z)"),
                  {{"z", zone}})
        .toString()
        .split(QLatin1Char('|'));
}

// Does not exclude inactive counties itself; that is left to the picker's grid filter.
const QString westCounties = u"select * from judet where zona = :zona order by judet"_s;

} // namespace

// A query lent to a shared picker for one call must be taken back however the call ends: by "Ok",
// by cancel or by a read that fails. Each round therefore finishes with an ordinary opening that
// has to show all active counties.
TEST_F(Nomenclature, APickerOpenedForOneCallShowsItsRowsAndGetsItsOwnQueryBack)
{
    const QStringList west = activeCounties(db.name(), QStringLiteral("Vest"));
    const QStringList all = activeCounties(db.name(), QVariant());
    // More than one western county is needed so that the last one differs from the row the picker
    // starts on, and fewer than all so that the narrowed list can be told from the full one.
    ASSERT_GT(west.size(), 1);
    ASSERT_GT(all.size(), west.size());
    auto *judet = form<TfrmJudet>("TfrmJudet");
    const QString ownSql = judet->dataset().spec().selectSql;

    enum class Answer { Ok, Cancel, FailedRead };
    for (const Answer answer : {Answer::Ok, Answer::Cancel, Answer::FailedRead}) {
        SCOPED_TRACE(int(answer));
        // Notes the order in which the hooks and the window run; a fresh log for each round.
        QStringList log;
        // For FailedRead the query names the column nu_exista, so the server refuses it. Otherwise
        // beforeOpen records the row count, which shows that the rows are already read when the
        // hook runs.
        ui::PickerCall call{
            .selectSql = answer == Answer::FailedRead ? u"select * from judet where zona = :zona and nu_exista order by judet"_s : westCounties,
            .params = {{u"zona"_s, u"Vest"_s}},
            .beforeOpen = [&](NomenclatureForm &f) { log << u"before %1"_s.arg(f.dataset().rowCount()); },
            .afterClose = [&](NomenclatureForm &, int result) { log << u"after %1"_s.arg(result); },
        };
        if (answer == Answer::FailedRead) {
            // The read fails before any window is shown, so the error goes to the caller and
            // neither hook may run.
            EXPECT_THROW(ui::openPicker(u"TfrmJudet"_s, call), db::DbError);
            EXPECT_TRUE(log.isEmpty()) << log.join(u", "_s).toStdString();
        } else {
            whenModal([&](QDialog *d) {
                auto *f = static_cast<NomenclatureForm *>(d);
                log << u"shown"_s;
                EXPECT_EQ(shown(f, u"judet"_s), west);
                select(f, u"judet"_s, west.constLast());
                if (answer == Answer::Ok)
                    f->okButton()->click();
                else
                    d->reject();
            });
            NomenclatureForm *chosen = ui::openPicker(u"TfrmJudet"_s, call);
            // A cancelled picker is reported to the caller as a null form, an accepted one as the
            // form standing on the chosen row.
            EXPECT_EQ(chosen != nullptr, answer == Answer::Ok);
            const int result = answer == Answer::Ok ? 1 : 0;
            // The hooks enclose the window: beforeOpen sees the lent query's rows, then the list
            // is shown, then afterClose receives 1 for "Ok" or 0 for cancel.
            EXPECT_EQ(log, (QStringList{u"before %1"_s.arg(west.size()), u"shown"_s, u"after %1"_s.arg(result)}));
            if (chosen) {
                EXPECT_EQ(chosen->dataset().field(u"judet"_s).toString(), west.constLast());
            }
        }
        // the picker's own query and parameters are back: the next opening shows every county
        EXPECT_EQ(judet->dataset().spec().selectSql, ownSql);
        // The lent parameter must go together with the lent query, also after the failed read.
        EXPECT_FALSE(judet->dataset().params().contains(u"zona"_s));
        whenModal([&](QDialog *d) {
            EXPECT_EQ(shown(static_cast<NomenclatureForm *>(d), u"judet"_s), all);
            d->reject();
        });
        EXPECT_EQ(ui::openPicker(u"TfrmJudet"_s), nullptr);
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});

    // A column declares how its picker is opened for the caller's row.
    NomenclatureForm loc(ui::NomenclatureSpec{
        .className = u"TfrmLocalitateVest"_s,
        .caption = u"Localitate"_s,
        .data = ui::table(u"localit"_s, u"select * from localit order by localit"_s),
        .columns = {{.field = u"localit"_s, .caption = u"Localitate"_s},
                    {.field = u"judet"_s,
                     .caption = u"Judet"_s,
                     .picker = u"TfrmJudet"_s,
                     .pickerCall = [](NomenclatureForm &) { return ui::PickerCall{.selectSql = westCounties, .params = {{u"zona"_s, u"Vest"_s}}}; }},
                    ui::inactiv()},
    });
    loc.show();
    select(&loc, u"localit"_s, u"Pașcani"_s);
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        EXPECT_EQ(shown(f, u"judet"_s), west);
        select(f, u"judet"_s, west.first());
        f->okButton()->click();
    });
    // The column's pickerCall supplies the query and the parameter for this pick, so the caller
    // gets the narrowed list without building the call itself.
    loc.pickInto(u"judet"_s);
    EXPECT_EQ(loc.dataset().field(u"judet"_s).toString(), west.first());
    EXPECT_EQ(judet->dataset().spec().selectSql, ownSql);
    loc.RollBack();
}

// An empty declared text falls back to the standard message; any other is shown exactly as
// declared, for both kinds of guard.
TEST_F(Nomenclature, TheCloseGuardSaysItsDeclaredText)
{
    const struct {
        ui::CloseGuardKind guard;
        const char *declared, *shown;
    } cases[] = {
        {ui::CloseGuardKind::Standard, "", "Apasati Commit sau RollBack.."},
        {ui::CloseGuardKind::Standard, "Tastati Comit sau RollBack..", "Tastati Comit sau RollBack.."},
        {ui::CloseGuardKind::Unposted, "Tastati Commit sau RollBack...", "Tastati Commit sau RollBack..."},
    };
    for (const auto &c : cases) {
        h.sink->shown.clear();
        NomenclatureForm f(ui::NomenclatureSpec{
            .className = u"TfrmZonaGarda"_s,
            .caption = u"Zone"_s,
            .data = ui::table(u"zona"_s, u"select * from zona order by zona"_s),
            .columns = {{.field = u"zona"_s, .caption = u"Zona"_s}, ui::inactiv()},
            .guard = c.guard,
            .guardMessage = QString::fromUtf8(c.declared),
        });
        f.show();
        select(&f, u"zona"_s, u"Vest"_s);
        // A real change of value, because the Unposted guard would let a merely opened edit pass.
        f.dataset().setField(u"zona"_s, u"Apus"_s);
        f.close();
        EXPECT_TRUE(f.isVisible()) << c.shown;
        EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(c.shown)});
        f.RollBack();
        f.close();
        EXPECT_FALSE(f.isVisible()) << c.shown;
    }
}

namespace {

// The card whose hidden dataset receives the list's choice.
class PartnerCardStandIn : public QWidget, public ui::HandOverCard {
public:
    // Selects a single partner by key. The test does not open it itself: the list's "Ok" sets
    // ppartener to the chosen key and reads the row.
    ui::EditableDataset ds{ui::table(u"partener"_s, u"select * from partener where partener = :ppartener"_s)};
    // The way in for the list, which knows the card only by its registered class name and this
    // interface.
    ui::EditableDataset &handOverDataset() override { return ds; }
};

} // namespace

// On "Ok" the list reads the chosen row into the card's dataset before it closes. If that read
// fails or finds no row, the list stays open with a message, so the caller does not go on with a
// partner that cannot be loaded.
TEST_F(Nomenclature, OkOfAListHandsTheChosenKeyToTheCardDataset)
{
    sql(db.name(), QStringLiteral("insert into partener (partener) values ('Proba Predare SRL'), ('Proba Disparuta SRL')"));
    ui::registerForm<PartnerCardStandIn>(u"TfrmPartenerFormaProba"_s);
    // The same instance the list will reach through its cardClass. The cast gives access to ds, so
    // the test can break and restore its query.
    auto *card = dynamic_cast<PartnerCardStandIn *>(ui::FormRegistry::instance().get(u"TfrmPartenerFormaProba"_s));
    ASSERT_NE(card, nullptr);
    // Kept because the first step inside the list replaces the card's query with one that fails.
    const QString cardSql = card->ds.spec().selectSql;
    NomenclatureForm list(ui::NomenclatureSpec{
        .className = u"TfrmPartenerProba"_s,
        .caption = u"Parteneri"_s,
        .data = ui::table(u"partener"_s, u"select partener, discontinued from partener order by partener"_s),
        .columns = {{.field = u"partener"_s, .caption = u"Partener"_s}, ui::inactiv()},
        .handOver = {.cardClass = u"TfrmPartenerFormaProba"_s, .param = u"ppartener"_s, .key = u"partener"_s},
    });

    whenModal([&](QDialog *d) {
        // The card cannot be read: its error, and the list stays open.
        card->ds.setSelectSql(u"select * from partener where nu_exista = :ppartener"_s);
        select(&list, u"partener"_s, u"Proba Predare SRL"_s);
        list.okButton()->click();
        EXPECT_TRUE(d->isVisible());
        ASSERT_EQ(h.sink->shown.size(), 1u);
        EXPECT_TRUE(h.sink->shown[0].text.contains(u"nu_exista"_s)) << h.sink->shown[0].text.toStdString();
        // The working query is put back before the next attempt; otherwise the deleted partner
        // would fail with the column error instead of the message under test.
        card->ds.setSelectSql(cardSql);

        // Deleted since the list was read: said so, the list read again, still open.
        select(&list, u"partener"_s, u"Proba Disparuta SRL"_s);
        sql(db.name(), QStringLiteral("delete from partener where partener = 'Proba Disparuta SRL'"));
        list.okButton()->click();
        EXPECT_TRUE(d->isVisible());
        // The second message of the test. value(1) gives an empty text when there is none, so a
        // missing message fails the comparison instead of stopping the program.
        EXPECT_EQ(h.sink->texts().value(1), QString::fromUtf8(ui::rowGoneMessage));
        EXPECT_EQ(rowOf(&list, u"partener"_s, u"Proba Disparuta SRL"_s), -1);

        select(&list, u"partener"_s, u"Proba Predare SRL"_s);
        list.okButton()->click();
    });
    ASSERT_EQ(list.pick(), 1);
    // Only the two failed attempts spoke; the successful "Ok" adds no message.
    EXPECT_EQ(h.sink->shown.size(), 2u);
    EXPECT_EQ(card->ds.rowCount(), 1);
    EXPECT_EQ(card->ds.field(u"partener"_s).toString(), u"Proba Predare SRL"_s);
    // Handing over fills the card's dataset but does not show the card.
    EXPECT_FALSE(card->isVisible());

    // Cancel leaves the card as it was.
    whenModal([&](QDialog *d) {
        select(&list, u"partener"_s, u"ALFA COMERȚ SRL"_s);
        d->reject();
    });
    // A cancelled list returns 0 and passes nothing on, so the card keeps the partner handed over
    // before, although the list stood on another row.
    EXPECT_EQ(list.pick(), 0);
    EXPECT_EQ(card->ds.field(u"partener"_s).toString(), u"Proba Predare SRL"_s);
}

// Two bare datasets are linked without windows: the detail takes its :moneda parameter from the
// master's current row. The test walks through moving, inserting on both sides and a guard that
// may stop the move.
TEST_F(Nomenclature, ADetailDatasetFollowsItsMaster)
{
    EditableDataset moneda(ui::table(u"moneda"_s, u"select * from moneda order by moneda"_s));
    EditableDataset curs(ui::DatasetSpec{.selectSql = u"select * from curs where moneda = :moneda order by data_curs desc"_s,
                                         .table = u"curs"_s,
                                         .keys = {u"data_curs"_s, u"moneda"_s}});
    moneda.open();
    // Linked before the first open, because the detail's query cannot be read without the master's
    // currency.
    curs.setMaster(&moneda, {u"moneda"_s});
    curs.open();
    auto currencies = [&] {
        QStringList out;
        for (int r = 0; r < curs.rowCount(); ++r)
            out << curs.value(r, curs.indexOf(u"moneda"_s)).toString();
        out.removeDuplicates();
        return out;
    };
    // Moves the master to the row with this code; a code that is not found leaves it where it is.
    auto moveTo = [&](const QString &code) {
        for (int r = 0; r < moneda.rowCount(); ++r)
            if (moneda.value(r, moneda.indexOf(u"moneda"_s)).toString() == code)
                moneda.setCurrent(r);
    };

    // Moving the master reads the detail again.
    const struct {
        // CHF has no rates, so it shows that the rows of the former currency do not linger. EUR
        // comes last because the row appended next has to take its key.
        const char *code;
        QStringList rates;
    } moves[] = {{"USD", {"USD"}}, {"CHF", {}}, {"EUR", {"EUR"}}};
    for (const auto &m : moves) {
        moveTo(QLatin1String(m.code));
        EXPECT_EQ(currencies(), m.rates) << m.code;
    }

    // A new detail row takes the master's key.
    const QDate day(2031, 3, 3);
    curs.append();
    EXPECT_EQ(curs.field(u"moneda"_s).toString(), u"EUR"_s);
    curs.setField(u"data_curs"_s, day);
    curs.setField(u"curs_bnr"_s, u"4.9"_s);
    curs.post();
    // A null rate is turned into an empty text, since string_agg skips nulls and the RON row
    // without a rate would otherwise vanish from the result instead of reading "RON=".
    const QString stored = QStringLiteral("select string_agg(moneda || '=' || coalesce(curs_bnr::text, ''), ',' order by moneda) from curs where data_curs = :d");
    EXPECT_EQ(scalar(db.name(), stored, {{"d", day}}).toString(), u"EUR=4.9000"_s);

    // A master row not yet posted: the detail is empty, and adding to it posts the master first.
    moneda.append();
    // The new currency has no key yet, so there is nothing to read for it.
    EXPECT_EQ(curs.rowCount(), 0);
    moneda.setField(u"moneda"_s, u"RON"_s);
    curs.append();
    // append() on the detail has posted the master: RON is stored and back in Browse before the
    // new rate takes it as its key.
    EXPECT_EQ(moneda.state(), EditableDataset::State::Browse);
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from moneda where moneda = 'RON'")).toInt(), 1);
    EXPECT_EQ(curs.field(u"moneda"_s).toString(), u"RON"_s);
    curs.setField(u"data_curs"_s, day);
    curs.post();
    EXPECT_EQ(scalar(db.name(), stored, {{"d", day}}).toString(), u"EUR=4.9000,RON="_s);

    // The detail's guard is asked before the master moves: a refusal keeps both where they are;
    // consent posts the detail's pending row.
    curs.setField(u"curs_bnr"_s, u"1"_s);
    // Stands in for a form's close guard: it shows the message and refuses. The refusal reaches
    // the code that tried to move as a SilentAbort, since the operator has already been told.
    curs.masterMayMove = [](EditableDataset &) {
        platform::showMessage(u"Apasati Commit sau RollBack.."_s);
        return false;
    };
    EXPECT_THROW(moveTo(u"USD"_s), platform::SilentAbort);
    EXPECT_EQ(moneda.field(u"moneda"_s).toString(), u"RON"_s);
    EXPECT_EQ(curs.state(), EditableDataset::State::Edit);
    // Appending would also take the master off its row, so it must ask the same guard; hence the
    // message appears twice.
    EXPECT_THROW(moneda.append(), platform::SilentAbort);
    EXPECT_EQ(moneda.field(u"moneda"_s).toString(), u"RON"_s);
    EXPECT_EQ(h.sink->texts(), (QStringList{u"Apasati Commit sau RollBack.."_s, u"Apasati Commit sau RollBack.."_s}));
    curs.masterMayMove = [](EditableDataset &) { return true; };
    // Now the guard agrees, so the pending rate of 1 is posted before the master leaves RON. The
    // last query finds it as RON=1.0000.
    moveTo(u"USD"_s);
    EXPECT_EQ(currencies(), QStringList{u"USD"_s});
    EXPECT_EQ(scalar(db.name(), stored, {{"d", day}}).toString(), u"EUR=4.9000,RON=1.0000"_s);
}

// The same link between master and detail, here through windows: the rates window reads again as
// the list moves, stops reading while closed, and an editable detail can hold the list on its row.
TEST_F(Nomenclature, TheRatesWindowFollowsTheCurrencyListAndItsGuardHoldsTheList)
{
    auto *moneda = form<TfrmMoneda>("TfrmMoneda");
    moneda->show();
    select(moneda, u"moneda"_s, u"EUR"_s);
    moneda->CursClick();
    auto *curs = form<TfrmCurs>("TfrmCurs");
    ASSERT_TRUE(curs->isVisible());
    auto currencies = [](NomenclatureForm *f) {
        QStringList c = shown(f, u"moneda"_s);
        c.removeDuplicates();
        return c;
    };
    EXPECT_EQ(currencies(curs), QStringList{"EUR"});
    // moving the list re-reads the rates, no button needed
    select(moneda, u"moneda"_s, u"USD"_s);
    EXPECT_EQ(currencies(curs), QStringList{"USD"});
    select(moneda, u"moneda"_s, u"CHF"_s);
    EXPECT_EQ(currencies(curs), QStringList{});
    // hidden, it reads nothing; shown again, the current currency's rates
    curs->close();
    // Closing the window closes its dataset too, so moving through the currency list costs no
    // reads for rates nobody sees.
    EXPECT_FALSE(curs->dataset().isOpen());
    select(moneda, u"moneda"_s, u"USD"_s);
    EXPECT_FALSE(curs->dataset().isOpen());
    moneda->CursClick();
    EXPECT_EQ(currencies(curs), QStringList{"USD"});

    // An editable detail with a row in edit: its close guard keeps the list on its row.
    NomenclatureForm detail(ui::NomenclatureSpec{
        .className = u"TfrmCursProba"_s,
        .caption = u"Curs"_s,
        .data = {.selectSql = u"select * from curs where moneda = :moneda order by data_curs desc"_s,
                 .table = u"curs"_s,
                 .keys = {u"data_curs"_s, u"moneda"_s}},
        .columns = {{.field = u"data_curs"_s, .caption = u"DataCurs"_s},
                    {.field = u"moneda"_s, .caption = u"Moneda"_s},
                    {.field = u"curs_bnr"_s, .caption = u"CursBNR"_s}},
        .inactiveFilter = false,
    });
    // Makes a second detail of the same list beside the rates window, this one editable. A move of
    // the list must now satisfy both.
    detail.followMaster(moneda->dataset(), {u"moneda"_s});
    detail.show();
    EXPECT_EQ(currencies(&detail), QStringList{"USD"});
    // Leaves an unposted change in the detail, which gives its guard a reason to refuse the move
    // below.
    detail.dataset().setField(u"curs_bnr"_s, u"7"_s);
    const int usd = rowOf(moneda, u"moneda"_s, u"USD"_s);
    // Moved through the grid, as an operator would. The grid has to return to the USD row after
    // the refusal, or it would mark one currency while the dataset stood on another.
    moneda->grid()->setCurrentSourceRow(rowOf(moneda, u"moneda"_s, u"EUR"_s));
    EXPECT_EQ(h.sink->texts(), QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_EQ(moneda->dataset().current(), usd);
    EXPECT_EQ(moneda->grid()->currentSourceRow(), usd);
    // The rates window must stay on USD as well: one detail's refusal stops the move before
    // another detail has read the new currency.
    EXPECT_EQ(currencies(curs), QStringList{"USD"});
    EXPECT_EQ(detail.dataset().state(), EditableDataset::State::Edit);
    // With the change dropped the guard has nothing to hold, and the next move takes both details
    // to EUR.
    detail.RollBack();
    select(moneda, u"moneda"_s, u"EUR"_s);
    EXPECT_EQ(currencies(&detail), QStringList{"EUR"});
    EXPECT_EQ(currencies(curs), QStringList{"EUR"});
}
