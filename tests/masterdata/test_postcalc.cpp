// The post-calculation run: the month stored as the company's last run, read back with the
// partner and the cost object's parts, its failures, two programs running at once, the errors.
#include "analyses/base/analysis_form.h"
#include "db/dm_kuv.h"
#include "masterdata/costing_run/postcalc_modif.h"
#include "masterdata/costing_run/postcalc_run.h"
#include "form_helpers.h"
#include "shell/login_state.h"
#include "other_client.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_display_model.h"
#include "ui/nomenclature_decl.h"
#include "ui/nomenclature_form.h"
#include "ui/record_binding.h"

#include <QApplication>
#include <QFrame>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUuid>
#include <gtest/gtest.h>

using masterdata::costing::TfrmPostc_erori;
using masterdata::costing::TfrmPostc_modif;
using masterdata::costing::Tfrmpostc_modif_mifix;
using masterdata::costing::Tfrmpostc_rulaj;
using testing_support::scalar;
using testing_support::sql;
using namespace Qt::StringLiterals;

using testing_support::OtherClient;

namespace {

// The internal orders' picker as the correction windows use it: a list of orders to choose from.
void registerOrderPicker()
{
    // The tests choose in this picker by com_int. The orders' loc comes along with the row, as a
    // document line moved to another order takes that order's location.
    ui::registerNomenclature({.className = u"TfrmCom_int"_s,
                              .caption = u"ComInt"_s,
                              .data = ui::table(u"com_int"_s, u"select * from com_int order by com_int"_s),
                              .columns = {{.field = u"com_int"_s}, {.field = u"loc"_s}},
                              .inactiveFilter = false});
}

// Chooses a row of the next picker by its key and answers "Ok".
void pickNext(const QString &field, const QString &value)
{
    // To be called before the action that opens the picker. The key and value are captured by
    // copy, because the callback runs after this function has returned and its arguments are gone.
    testing_support::whenModalOf<ui::NomenclatureForm>([field, value](ui::NomenclatureForm *p) {
        testing_support::select(p, field, value);
        p->okButton()->click();
    });
}

// A click on a cell of a grid's data row, as the operator's mouse gives it.
void clickCell(ui::DataGrid *grid, int sourceRow, const QString &field, bool onButton = false)
{
    // A row's number in the data is not its place on the screen once the grid sorts or groups, so
    // it is first turned into a position and then into the view's index.
    const QModelIndex cell = grid->model()->indexOfPosition(grid->engine().positionOf(sourceRow), grid->columnIndex(field));
    // The mouse event goes to a point of the viewport, so the cell must be scrolled into it, and
    // the pending events handled, before its rectangle is read.
    grid->view()->scrollTo(cell);
    QApplication::processEvents();
    const QRect r = grid->view()->visualRect(cell);
    // The cell's button sits at its right edge, so a click five pixels inside that edge hits the
    // button, while one in the middle hits the cell itself.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      onButton ? QPoint(r.right() - 5, r.center().y()) : r.center());
}

// Gives the first row that matches, or -1 if there is none, which the callers test before using
// it. A negative scv, the default, matches any line number.
int rowWhere(const db::RowSet &rows, const QString &field, const QString &value, int scv = -1)
{
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, field) == value && (scv < 0 || rows.toInt(r, u"scv"_s) == scv))
            return r;
    return -1;
}

// Each row of a result as "nr_doc/scv/scv_det/nr_inv", sorted.
QStringList lineKeys(const db::RowSet &rows)
{
    // Sorting makes two results comparable whatever order they were read in, and repeated rows
    // stay repeated, so a line stored twice is noticed. A line without detail or inventory number
    // ends in two slashes, as in "LUNA-1/1//".
    QStringList keys;
    for (int r = 0; r < rows.rowCount(); ++r)
        keys << rows.text(r, u"nr_doc"_s) + u'/' + rows.text(r, u"scv"_s) + u'/' + rows.text(r, u"scv_det"_s) + u'/'
                    + rows.text(r, u"nr_inv"_s);
    keys.sort();
    return keys;
}

} // namespace

class Postcalc : public testing_support::ConnectedTest {
protected:
    Tfrmpostc_rulaj *form()
    {
        auto *f = ui::FormRegistry::instance().get<Tfrmpostc_rulaj>(u"Tfrmpostc_rulaj"_s);
        f->show();
        return f;
    }
    // Picks a day and runs; the run says nothing.
    void run(Tfrmpostc_rulaj *f, QDate day)
    {
        f->lunaPostcalcul()->setDate(day);
        // Messages left from an earlier step are dropped, so that the check after the run sees
        // only its own. That check ends this helper, not the test that called it.
        h.sink->shown.clear();
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
    }
    db::RowSet stored(const QString &where = u"true"_s)
    {
        // The condition goes into the query as it is written, and the default takes the whole
        // table.
        return db::dmKUV().query(db::Conn::pgConn, u"select * from postcalcul_rulaj where "_s + where);
    }
};

TEST_F(Postcalc, AnyDayRunsItsWholeCalendarMonthAndStoresTheViewsRows)
{
    // The four documents stand on both sides of each end of the month: 31 January and 1 March must
    // stay out, 1 and 29 February must come in. 2024 is a leap year, so a fixed end on the 28th
    // would lose LUNA-2.
    sql(db.name(), uR"sql(
insert into doc (data_doc, tip_doc, nr_doc, com_int) values
    ('2024-01-31', 'FactFI', 'LUNA-0', 'POSTC-A'), ('2024-02-01', 'FactFI', 'LUNA-1', 'POSTC-A'),
    ('2024-02-29', 'FactFI', 'LUNA-2', 'POSTC-B'), ('2024-03-01', 'FactFI', 'LUNA-3', 'POSTC-A');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts, conta)
select d.data_doc, d.tip_doc, d.nr_doc, 1, 'Zahăr tos Gusturi românești 1 kg', 1, 10, '6022', '6022.01'
  from doc d where d.nr_doc like 'LUNA-%';
)sql"_s);
    Tfrmpostc_rulaj *f = form();
    run(f, {2024, 2, 15});

    // The period and, further down, the view are asked over the grid's connection, while the
    // stored rows are read over the other one.
    const db::RowSet period = db::dmKUV().query(db::Conn::pgConnGrid, u"select * from data_list"_s);
    EXPECT_EQ(period.date(0, u"data_incep"_s), QDate(2024, 2, 1));
    EXPECT_EQ(period.date(0, u"data_sf"_s), QDate(2024, 2, 29));
    EXPECT_EQ(lineKeys(stored()), (QStringList{u"LUNA-1/1//"_s, u"LUNA-2/1//"_s}));
    EXPECT_EQ(lineKeys(stored()),
              lineKeys(db::dmKUV().query(db::Conn::pgConnGrid, u"select * from view_postc_rulaj_det"_s)));
    EXPECT_EQ(lineKeys(f->rows()), lineKeys(stored()));
    // the grid's columns in the order the operator reads them
    QStringList shown;
    // The order holds column numbers, which are turned into field names here. Only the first eight
    // are compared.
    for (int c : f->grid()->visibleColumnOrder().mid(0, 8))
        shown << f->grid()->columns()[c].field;
    EXPECT_EQ(shown, (QStringList{u"chelt_ven"_s, u"com_int"_s, u"loc"_s, u"gr_chelt_ven_postc"_s,
                                  u"tip_obiect_urm_chelt"_s, u"valoare_lei"_s, u"partener_dedus"_s, u"data_doc"_s}));
    EXPECT_EQ(f->grid()->captionOf(u"partener_dedus"_s), u"partener"_s);
    // Two lines of one piece at 10 each.
    EXPECT_EQ(f->grid()->footerValue(f->grid()->columnIndex(u"valoare_lei"_s)).toDouble(), 20);
    EXPECT_EQ(f->grid()->column(u"valoare_lei"_s).footerFormat, u",0.00;-,0.00"_s);
    EXPECT_EQ(f->grid()->column(u"valoare_lei"_s).groupFooterFormat, u",0.00;-,0.00"_s);
}

TEST_F(Postcalc, TheMonthBoxTakesThePostCalculationDateOnEveryShow)
{
    // Set before the form is shown, since showing it is what copies the date into the box.
    shell::gl().glData_postc = QDateTime(QDate(2023, 2, 15), QTime(0, 0));
    Tfrmpostc_rulaj *f = form();
    EXPECT_EQ(f->lunaPostcalcul()->date().month(), 2);
    EXPECT_EQ(f->lunaPostcalcul()->date().year(), 2023);
    // Stands for a month the operator chose by hand. It must give way when the form is hidden and
    // shown again.
    f->lunaPostcalcul()->setDate({2021, 7, 1});
    f->hide();
    shell::gl().glData_postc = QDateTime(QDate(2022, 11, 3), QTime(0, 0));
    f->show();
    EXPECT_EQ(f->lunaPostcalcul()->date().month(), 11);
    EXPECT_EQ(f->lunaPostcalcul()->date().year(), 2022);
}

TEST_F(Postcalc, EachLineTakesItsPartnerOnceAndTheObjectCodesParts)
{
    // A code with letters in its third part shows that only the first two are kept: "AB-12-x"
    // gives AB and 12.
    sql(db.name(), u"update doc_poz set nr_obiect = 'AB-12-x' where nr_doc = 'BC23-02' and scv = 2"_s);
    Tfrmpostc_rulaj *f = form();
    run(f, {2023, 2, 1});
    struct Case {
        QString nrDoc;
        int scv;
        QString partner; // empty: none
        QString part1;
        QString part2;
    };
    const QList<Case> cases{
        {u"P23-02"_s, 1, u"ALFA COMERȚ SRL"_s, u""_s, u""_s},       // the document's own partner
        {u"P23-02"_s, 2, u"ALFA COMERȚ SRL"_s, u"B"_s, u"101"_s},   // B-101-KUV
        {u"BC23-02"_s, 1, u"Brașov Trans SRL"_s, u""_s, u""_s},     // from its two entries, listed once
        {u"BC23-02"_s, 2, u""_s, u"AB"_s, u"12"_s},                 // no entry: no partner
    };
    for (const Case &c : cases) {
        // Collects all matching rows instead of stopping at the first, because a line with two
        // accounting entries must not come out twice.
        QList<int> found;
        for (int r = 0; r < f->rows().rowCount(); ++r)
            if (f->rows().text(r, u"nr_doc"_s) == c.nrDoc && f->rows().toInt(r, u"scv"_s) == c.scv)
                found << r;
        ASSERT_EQ(found.size(), 1) << c.nrDoc.toStdString() << "/" << c.scv;
        const int r = found[0];
        const int partner = f->rows().indexOf(u"partener_dedus"_s);
        // Null is tested by itself, as an empty text would look the same when read through text().
        if (c.partner.isEmpty())
            EXPECT_TRUE(f->rows().isNull(r, partner)) << c.nrDoc.toStdString() << "/" << c.scv;
        else
            EXPECT_EQ(f->rows().text(r, u"partener_dedus"_s), c.partner) << c.nrDoc.toStdString() << "/" << c.scv;
        EXPECT_EQ(f->rows().text(r, u"nr_obiect_1"_s), c.part1) << c.nrDoc.toStdString() << "/" << c.scv;
        EXPECT_EQ(f->rows().text(r, u"nr_obiect_2"_s), c.part2) << c.nrDoc.toStdString() << "/" << c.scv;
    }
}

TEST_F(Postcalc, ALineIsSpreadByItsDistributionAndAnAssetByItsLatestHistory)
{
    sql(db.name(), u"update mifix set amortizare_lunara = 250 where nr_inv = 100000000000123"_s);
    Tfrmpostc_rulaj *f = form();
    run(f, {2023, 2, 1});
    // the line's 1,000 by its distribution's 60 % and 40 %, the asset's 250 by February's history
    const db::RowSet rows = stored(u"nr_doc = 'P23-02' and scv = 3 or nr_inv is not null"_s);
    QStringList got;
    for (int r = 0; r < rows.rowCount(); ++r)
        got << rows.text(r, u"nr_inv"_s) + u'|' + rows.text(r, u"com_int"_s) + u'|' + rows.text(r, u"loc"_s) + u'|'
                   + QString::number(rows.toDouble(r, u"valoare_lei"_s), 'f', 2);
    // Digits sort before the bar, so the asset's rows come ahead of the rows without an inventory
    // number.
    got.sort();
    EXPECT_EQ(got, (QStringList{u"100000000000123|POSTC-A|B1 Logistică|150.00"_s,
                                u"100000000000123|POSTC-B|B1 Depozit ţesături|100.00"_s,
                                u"|POSTC-A|B1 Logistică|600.00"_s, u"|POSTC-B|B1 Depozit ţesături|400.00"_s}));
}

TEST_F(Postcalc, AFailingRunKeepsThePreviousResultAndStopsTheBar)
{
    Tfrmpostc_rulaj *f = form();
    run(f, {2023, 2, 1});
    const QStringList before = lineKeys(stored());
    ASSERT_FALSE(before.isEmpty());
    // The real view is moved aside and one of the same name put in its place that raises an error
    // when it is read, so the run fails in the middle of its work.
    sql(db.name(), uR"sql(
alter view view_postc_rulaj_det rename to view_postc_rulaj_det_0;
create function t_cade() returns boolean language plpgsql as $$ begin raise exception 'vederea cade'; end $$;
create view view_postc_rulaj_det as select v.* from view_postc_rulaj_det_0 v where (select t_cade());
)sql"_s);
    // Another month than the stored one, so rows that survive can only be those of the earlier
    // run.
    f->lunaPostcalcul()->setDate({2023, 1, 1});
    h.sink->shown.clear();
    f->Cauta();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"vederea cade"_s)) << h.sink->shown[0].text.toStdString();
    // The old rows must come through the failure both in the table and in the grid, so the table
    // cannot be left emptied by a run that then fails to fill it.
    EXPECT_EQ(lineKeys(stored()), before);
    EXPECT_EQ(lineKeys(f->rows()), before);
    // The failing path must also take down the progress panel and give back the mouse cursor.
    EXPECT_FALSE(f->Panel1()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Postcalc, TwoProgramsRunningAtOnceEachSeeTheirMonthAndTheTableHoldsOne)
{
    Tfrmpostc_rulaj *f = form();
    // The other program's run of January is under way when this one starts February.
    OtherClient other(db.name());
    other.exec(u"begin"_s);
    // The lock is held until the commit. It lets others read the table but makes them wait before
    // they write to it.
    other.exec(u"lock table postcalcul_rulaj in exclusive mode"_s);
    other.exec(u"insert into data_list (data_incep, data_sf) values ('2023-01-01', '2023-01-31')"_s);
    other.exec(u"delete from postcalcul_rulaj"_s);
    other.exec(u"insert into postcalcul_rulaj select * from view_postc_rulaj_det"_s);
    QStringList otherSaw;
    QSqlQuery q = other.exec(u"select nr_doc from postcalcul_rulaj"_s);
    while (q.next())
        otherSaw << q.value(0).toString();
    // Within its own transaction the other program sees just the January it has written.
    EXPECT_EQ(otherSaw, QStringList{u"P23-01"_s});
    // The commit comes from a timer on this same thread, so it can happen only if the run goes on
    // handling events while it waits for the lock. If the run blocked the thread, the lock would
    // never be released.
    QTimer::singleShot(1500, [&other] { other.exec(u"commit"_s); });
    run(f, {2023, 2, 1});

    const QStringList february = lineKeys(f->rows());
    EXPECT_FALSE(february.join(u' ').contains(u"P23-01"_s)) << "the grid shows February only";
    EXPECT_TRUE(february.join(u' ').contains(u"P23-02"_s));
    // By the time the wait is over January's rows are committed, so this run has to remove them
    // before it stores its own.
    EXPECT_EQ(lineKeys(stored()), february) << "the table holds the last run's month, once";
}

TEST_F(Postcalc, TheErrorsNeedARunAndListTheMonthsFaults)
{
    Tfrmpostc_rulaj *f = form();
    // With the table empty there is nothing to examine: the form answers with a message and does
    // not even create the errors window.
    sql(db.name(), u"delete from postcalcul_rulaj"_s);
    h.sink->shown.clear();
    f->ErroriPostcalcul();
    ASSERT_EQ(h.sink->texts(), QStringList{u"Postcalculul nu a fost generat!"_s});
    EXPECT_EQ(ui::FormRegistry::instance().instanceOf(u"TfrmPostc_erori"_s), nullptr);

    run(f, {2023, 2, 1});
    f->ErroriPostcalcul();
    auto *errors = qobject_cast<TfrmPostc_erori *>(ui::FormRegistry::instance().instanceOf(u"TfrmPostc_erori"_s));
    ASSERT_NE(errors, nullptr);
    EXPECT_TRUE(errors->isVisible());
    QStringList faults;
    for (int r = 0; r < errors->rows().rowCount(); ++r)
        faults << errors->rows().text(r, u"nr_doc"_s) + u'/' + errors->rows().text(r, u"eroare5"_s);
    faults.sort();
    // The same text appears twice because each of the document's two entries is listed with its
    // faults.
    EXPECT_EQ(faults, (QStringList{u"BC23-02/Comanda inchisa inainte de document; Fara grupa cheltuieli/venituri"_s,
                                   u"BC23-02/Comanda inchisa inainte de document; Fara grupa cheltuieli/venituri"_s}));
}

TEST_F(Postcalc, ALineMovedToAnotherOrderGoesThereWithTheOrdersLocationAtTheNextRun)
{
    registerOrderPicker();
    Tfrmpostc_rulaj *f = form();
    run(f, {2023, 2, 1});
    const int line = rowWhere(f->rows(), u"nr_doc"_s, u"P23-02"_s, 1);
    ASSERT_GE(line, 0);
    ASSERT_EQ(f->rows().text(line, u"com_int"_s), u"POSTC-A"_s);

    // Shows afterwards that the window really opened; otherwise the checks inside the callback
    // would be skipped without a word.
    bool answered = false;
    testing_support::whenModalOf<TfrmPostc_modif>([&](TfrmPostc_modif *d) {
        answered = true;
        EXPECT_EQ(d->dsdoc()->field(u"nr_doc"_s).toString(), u"P23-02"_s);
        ASSERT_EQ(d->dsdoc_poz()->field(u"scv"_s).toInt(), 1);
        // Comes before the click, because the click on the cell's button opens the picker and
        // waits for it.
        pickNext(u"com_int"_s, u"POSTC-B"_s);
        clickCell(d->gridPoz(), d->dsdoc_poz()->current(), u"com_int"_s, true);
        EXPECT_EQ(d->dsdoc_poz()->field(u"com_int"_s).toString(), u"POSTC-B"_s);
        EXPECT_EQ(d->dsdoc_poz()->field(u"loc"_s).toString(), u"B1 Depozit ţesături"_s);
        // The line's own column is null although the run showed POSTC-A for it, so that order did
        // not come from the line. The new one is still only in the window's dataset.
        EXPECT_TRUE(scalar(db.name(), u"select com_int from doc_poz where nr_doc = 'P23-02' and scv = 1"_s).isNull())
            << "nothing stored before the post";
        // a pending change holds the window
        h.sink->shown.clear();
        d->reject();
        EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
        EXPECT_TRUE(d->isVisible());
        d->btnPost()->click();
        d->reject();
    });
    clickCell(f->grid(), line, u"valoare_lei"_s);
    ASSERT_TRUE(answered) << "a click on a cell opens the document's correction";

    // The stored result is a snapshot, so the correction shows only after the month is run again.
    run(f, {2023, 2, 1});
    const int moved = rowWhere(f->rows(), u"nr_doc"_s, u"P23-02"_s, 1);
    ASSERT_GE(moved, 0);
    EXPECT_EQ(f->rows().text(moved, u"com_int"_s), u"POSTC-B"_s);
    EXPECT_EQ(f->rows().text(moved, u"loc"_s), u"B1 Depozit ţesături"_s);
    EXPECT_EQ(f->rows().toDouble(moved, u"valoare_lei"_s), 100);
}

TEST_F(Postcalc, AnEntryIsCorrectedWhereItWasRead)
{
    Tfrmpostc_rulaj *f = form();
    run(f, {2023, 2, 1});
    const int line = rowWhere(f->rows(), u"nr_doc"_s, u"BC23-02"_s, 1);
    ASSERT_GE(line, 0);
    auto *d = ui::FormRegistry::instance().get<TfrmPostc_modif>(u"TfrmPostc_modif"_s);
    // The document is found by its date, type and number; the line number then says which line is
    // meant.
    d->openDocument(f->rows().value(line, u"data_doc"_s), f->rows().value(line, u"tip_doc"_s),
                    f->rows().value(line, u"nr_doc"_s), f->rows().value(line, u"scv"_s));
    ui::EditableDataset *entries = d->dsdoc_contare();
    ASSERT_EQ(entries->rowCount(), 2);
    // the second of two identical-looking entries: only it changes
    entries->setCurrent(1);
    // Which of the two entries is listed second is not fixed, so its amount is noted and the
    // expected text chosen by it: for 50 the mark must be on 50.00, otherwise on 150.00.
    const double value = entries->field(u"valoare_lei"_s).toDouble();
    entries->setField(u"gr_chelt_ven_postc"_s, u"REGIE"_s);
    d->btnPost()->click();
    EXPECT_FALSE(entries->isEditing());
    // The dash stands in for a missing group. Without it the joined text would be null, and
    // string_agg leaves nulls out, so the untouched entry would vanish from the result.
    EXPECT_EQ(scalar(db.name(), u"select string_agg(coalesce(gr_chelt_ven_postc, '-') || ':' || valoare_lei, ',' "
                                u"order by valoare_lei) from doc_contare where nr_doc = 'BC23-02'"_s).toString(),
              value == 50 ? u"REGIE:50.00,-:150.00"_s : u"-:50.00,REGIE:150.00"_s);
}

TEST_F(Postcalc, AnAssetsRowOpensTheAssetAndItsHistory)
{
    registerOrderPicker();
    sql(db.name(), u"update mifix set amortizare_lunara = 250 where nr_inv = 100000000000123"_s);
    Tfrmpostc_rulaj *f = form();
    run(f, {2023, 2, 1});
    const int asset = rowWhere(f->rows(), u"nr_inv"_s, u"100000000000123"_s);
    ASSERT_GE(asset, 0);

    bool answered = false;
    testing_support::whenModalOf<Tfrmpostc_modif_mifix>([&](Tfrmpostc_modif_mifix *d) {
        answered = true;
        EXPECT_EQ(d->dsmifix()->field(u"den_mif"_s).toString(), u"Rafturi metalice depozit"_s);
        EXPECT_EQ(d->dsmif_postc()->rowCount(), 3);
        // an order chosen for the asset leaves its location
        pickNext(u"com_int"_s, u"POSTC-B"_s);
        d->header()->pickInto(u"com_int"_s);
        EXPECT_EQ(d->dsmifix()->field(u"com_int"_s).toString(), u"POSTC-B"_s);
        // Here the order changes alone. On a document line the same choice brings the order's
        // location with it.
        EXPECT_EQ(d->dsmifix()->field(u"loc_chelt_postcalc"_s).toString(), u"B1 Logistică"_s);
        d->btnPost()->click();
        // a history row left without its location: the server says why, the row stays in edit
        d->dsmif_postc()->setCurrent(0);
        d->dsmif_postc()->setField(u"loc"_s, QVariant());
        h.sink->shown.clear();
        d->btnPostHistory()->click();
        ASSERT_EQ(h.sink->shown.size(), 1u);
        EXPECT_TRUE(h.sink->shown[0].text.contains(u"loc"_s)) << h.sink->shown[0].text.toStdString();
        EXPECT_TRUE(d->dsmif_postc()->isEditing());
        // The refused row is still in edit, so it is dropped before the window is asked to close.
        d->dsmif_postc()->cancel();
        d->reject();
    });
    // A click on a row with an inventory number opens the asset's window instead of the
    // document's.
    clickCell(f->grid(), asset, u"com_int"_s);
    ASSERT_TRUE(answered);
    // Only the asset's own post has been stored: the new order beside the old location.
    EXPECT_EQ(scalar(db.name(), u"select com_int || '/' || loc_chelt_postcalc from mifix where nr_inv = 100000000000123"_s)
                  .toString(),
              u"POSTC-B/B1 Logistică"_s);
}
