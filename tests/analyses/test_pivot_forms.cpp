/*
 * Drives the pivot analysis forms from their date boxes to the results: a search reads rows, the
 * pivot engine groups them, and the chart and level tables follow the focused cell. The tests
 * insert documents with known amounts, many dated 2031 to keep them apart from the company's own,
 * and compare rows, totals, exported files and printed text. Forms come from a registry, and
 * messages go to a sink that has to be cleared before the action being judged. The clock and the
 * `KUV_EXPORT_DIR` variable are process-wide state, so a test that changes one must do so before
 * the form uses it and put it back afterwards.
 */
#include "analyses/base/pivot_analysis_form.h"
#include "analyses/pivot/pivot_forms.h"
#include "formats/xlsx_reader.h"
#include "platform/clock.h"
#include "test_support.h"
#include "ui/chart_view.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "form_helpers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QAbstractAxis>
#include <QChart>
#include <QComboBox>
#include <QPointer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using analyses::PivotAnalysisForm;
using testing_support::sql;

namespace {

// Sales of March 2031: one collectable line, one cancelled, one of an order (not collectable);
// a sale of 200 that cost 150 and one of nothing.
const char *const salesFixture = R"sql(
insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil, grupa_articol) values
    ('Articol pivot A', 'PVA', 'buc', 19, true, null), ('Articol pivot B', 'PVB', 'buc', 19, true, null);
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, data_listare, data_anulare) values
    ('2031-03-05', 'FactCI', 'PV1', 'Lei', 1, '2031-03-05', null),
    ('2031-03-06', 'FactCI', 'PV2', 'Lei', 1, '2031-03-06', '2031-03-07'),
    ('2031-03-07', 'Cmd_C', 'PV3', 'Lei', 1, null, null),
    ('2031-03-08', 'FactCI', 'PV4', 'Lei', 1, '2031-03-08', null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc) values
    ('2031-03-05', 'FactCI', 'PV1', 1, 'Articol pivot A', 1, 200, 19, 150),
    ('2031-03-06', 'FactCI', 'PV2', 1, 'Articol pivot A', 1, 300, 19, 100),
    ('2031-03-07', 'Cmd_C', 'PV3', 1, 'Articol pivot A', 1, 400, 19, 100),
    ('2031-03-08', 'FactCI', 'PV4', 1, 'Articol pivot B', 1, 0, 19, 0);
)sql";

} // namespace

// Fixture for the pivot forms, with helpers to get a form by class name, search a period and find
// a row. Unlike the order tests it inserts nothing by itself, so each test loads the rows it
// needs.
class PivotForms : public testing_support::ConnectedTest {
protected:
    void TearDown() override
    {
        // Takes away a fixed clock that a test may have installed, so its date does not carry over
        // into the next test.
        platform::setClock({});
        testing_support::ConnectedTest::TearDown();
    }
    PivotAnalysisForm *form(const char *cls) { return ui::FormRegistry::instance().get<PivotAnalysisForm>(QLatin1String(cls)); }
    // Shows the form, sets the period and searches, failing on any message. The dates come after
    // the show, since showing can fill in the form's default period.
    void search(PivotAnalysisForm *f, QDate start, QDate end)
    {
        f->show();
        // Some forms have only an end date, and for them `dataIncep()` is null.
        if (f->dataIncep())
            f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        h.sink->shown.clear();
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    }
    // Returns the first row whose field has this text, or -1. Callers assert the result before
    // using it as a row number.
    int find(const db::RowSet &rows, const QString &field, const QString &value)
    {
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.text(r, field) == value)
                return r;
        return -1;
    }
};

// A broad check that each listed form can be created, shown and searched on the existing data
// without a message. It does not look at the rows, because how many there are depends on that
// data.
TEST_F(PivotForms, EveryMemberIsRegisteredAndSearchesTheDemo)
{
    for (const char *cls : {"TfrmAnalizaVanzari_PivotGrid", "TfrmAnalizaVanzari_PivotGrid_C", "TfrmAnalizaVanzariAdaos_PivotGrid",
                            "TfrmAnalizaRegistruJurnal_PivotGrid", "TfrmAnalizaCheltCentreCost_PivotGrid",
                            "TfrmAnalizaTurismCheltVenCumulat", "TfrmAnalizaTurismProfitDestinatii", "TfrmAnalizaCereriDeOferta",
                            "TfrmAnalizaProfitSiPierdereHolding"}) {
        PivotAnalysisForm *f = form(cls);
        ASSERT_NE(f, nullptr) << cls;
        f->show();
        h.sink->shown.clear();
        // Only a missing date is filled in. A period that the form proposes by itself is left
        // alone, so the search also exercises the defaults.
        if (!f->dataSf()->date().isValid())
            f->dataSf()->setDate(platform::today());
        if (f->dataIncep() && !f->dataIncep()->date().isValid())
            f->dataIncep()->setDate(QDate(2000, 1, 1));
        f->Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << cls << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        f->close();
    }
}

// Checks the computed default periods at awkward dates, then the snapping of date boxes to whole
// months, and last that a form shown under a fixed clock really proposes such a period.
TEST_F(PivotForms, PeriodDefaultsAndMonthBounds)
{
    struct Case {
        QDate today;
        analyses::PeriodDefault variant;
        // 24 months before 29 February 2024 is 28 February 2022, as that year has no 29th. The
        // second variant steps back 30 days and takes the whole month it lands in: from 15 March
        // that is 14 February, hence all of February, but from 31 March it is 1 March, hence March
        // itself.
        QDate start, end;
    } cases[] = {
        {{2024, 2, 29}, analyses::PeriodDefault::MonthsBack24, {2022, 2, 28}, {2024, 2, 29}},
        {{2024, 3, 15}, analyses::PeriodDefault::MonthOf30DaysBack, {2024, 2, 1}, {2024, 2, 29}},
        {{2024, 3, 31}, analyses::PeriodDefault::MonthOf30DaysBack, {2024, 3, 1}, {2024, 3, 31}},
        {{2024, 5, 20}, analyses::PeriodDefault::YearToToday, {2024, 1, 1}, {2024, 5, 20}},
    };
    for (const Case &c : cases) {
        // The date is copied into the lambda, because the clock keeps the function after this turn
        // of the loop has ended.
        platform::setClock([d = c.today] { return QDateTime(d, QTime(10, 0)); });
        EXPECT_EQ(analyses::defaultPeriod(c.variant), std::pair(c.start, c.end)) << c.today.toString(Qt::ISODate).toStdString();
    }
    ui::DateEdit start, end;
    // Called before the dates are set, as it is later changes of the boxes that get moved: 10
    // February becomes the 1st in the start box and, 2024 being a leap year, the 29th in the end
    // box.
    analyses::snapToMonthBounds(&start, &end);
    start.setDate({2024, 2, 10});
    end.setDate({2024, 2, 10});
    EXPECT_EQ(start.date(), QDate(2024, 2, 1));
    EXPECT_EQ(end.date(), QDate(2024, 2, 29));

    // the detailed sales show 24 months back to today
    platform::setClock([] { return QDateTime(QDate(2024, 2, 29), QTime(10, 0)); });
    PivotAnalysisForm *f = form("TfrmAnalizaVanzari_PivotGrid");
    // The period is worked out on show, so the clock has to be fixed before this call.
    f->show();
    EXPECT_EQ(f->dataIncep()->date(), QDate(2022, 2, 28));
    EXPECT_EQ(f->dataSf()->date(), QDate(2024, 2, 29));
}

// Four documents fall in March, and two must remain: PV2 is cancelled and PV3 is an order. PV4 has
// a value of zero and stays, which shows that lines are dropped for their state and not for their
// amount.
TEST_F(PivotForms, DetailedSalesDropCancelledAndNonCollectableLinesAndCountTheRest)
{
    sql(db.name(), QString::fromUtf8(salesFixture));
    PivotAnalysisForm *f = form("TfrmAnalizaVanzari_PivotGrid");
    search(f, {2031, 3, 1}, {2031, 3, 31});
    QStringList docs;
    for (int r = 0; r < f->rows().rowCount(); ++r)
        docs << f->rows().text(r, QStringLiteral("nr_doc"));
    docs.sort();
    EXPECT_EQ(docs, (QStringList{QStringLiteral("PV1"), QStringLiteral("PV4")}));
    EXPECT_EQ(f->countLabel()->text(), QStringLiteral("Total Inregistrari in Perioada de analiza :2"));
    EXPECT_GE(f->rows().indexOf(QStringLiteral("adresa_punct_lucru")), 0);
    EXPECT_GE(f->rows().indexOf(QStringLiteral("comisionar_default")), 0);
    const ui::PivotEngine &e = f->pivot()->engine();
    // Node 0 on each axis is the grand total, so this cell sums all rows: 200 from PV1 and 0 from
    // PV4. The third argument is a position among the data fields, not a field number, hence the
    // two lookups.
    EXPECT_EQ(e.cell(0, 0, e.dataFields().indexOf(e.fieldIndex(QStringLiteral("val_poz_lei")))).toString(), QStringLiteral("200.00"));
}

// Checks the two markup percentages on a normal sale and on one where both divisors are zero.
TEST_F(PivotForms, SalesAndMarkupPercentagesNullOnZeros)
{
    sql(db.name(), QString::fromUtf8(salesFixture));
    PivotAnalysisForm *f = form("TfrmAnalizaVanzariAdaos_PivotGrid");
    search(f, {2031, 3, 1}, {2031, 3, 31});
    const db::RowSet &rows = f->rows();
    ASSERT_EQ(rows.rowCount(), 2);
    const int a = find(rows, QStringLiteral("nr_doc"), QStringLiteral("PV1"));
    const int b = find(rows, QStringLiteral("nr_doc"), QStringLiteral("PV4"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The sale of 200 cost 150. Its gain of 50 is 33.33 % of the cost and 25 % of the invoiced
    // value, so the two columns differ in what they divide by.
    EXPECT_EQ(rows.text(a, QStringLiteral("proc_adaos_stoc")), QStringLiteral("33.33"));
    EXPECT_EQ(rows.text(a, QStringLiteral("proc_adaos_fact")), QStringLiteral("25.00"));
    EXPECT_EQ(rows.value(a, QStringLiteral("top_valvanz")).toInt(), 1);
    // PV4 has neither price nor cost, so there is nothing to divide by. The percentages must be
    // null; a zero would read as a sale without gain.
    EXPECT_TRUE(rows.isNull(b, rows.indexOf(QStringLiteral("proc_adaos_stoc"))));
    EXPECT_TRUE(rows.isNull(b, rows.indexOf(QStringLiteral("proc_adaos_fact"))));
}

// On the operator's screen the pivot takes the window's height: the demo's article groups of the
// last two years and their grand total are all in sight, and the levels wait under a splitter
// with their tabs showing.
TEST_F(PivotForms, ThePivotTakesTheWindowsHeightAndTheLevelsWaitUnderASplitter)
{
    for (const char *cls : {"TfrmAnalizaVanzari_PivotGrid_C", "TfrmAnalizaVanzariAdaos_PivotGrid"}) {
        SCOPED_TRACE(cls);
        PivotAnalysisForm *f = form(cls);
        // The size is fixed, since the checks below compare heights in pixels and would otherwise
        // depend on the machine's screen.
        f->resize(1366, 768 - 72);
        f->show();
        h.sink->shown.clear();
        // Searches without touching the dates, because the test is about the period that the form
        // opens with.
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        // Layout changes are carried out by the event loop, so heights read before this call could
        // still be the old ones.
        QApplication::processEvents();
        ui::PivotGrid *p = f->pivot();
        QTabWidget *levels = f->levels();
        auto *split = qobject_cast<QSplitter *>(p->parentWidget());
        // Fatal because the splitter is used in almost every check that follows.
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->orientation(), Qt::Vertical);
        EXPECT_EQ(split->indexOf(levels), split->indexOf(p) + 1) << "the levels are under the pivot";
        EXPECT_TRUE(levels->isVisible());
        EXPECT_GE(levels->height(), levels->tabBar()->height()) << "their tabs show";
        // Together with the line above, this keeps the levels at the height of their tab strip,
        // with up to 8 pixels for borders.
        EXPECT_LE(levels->height(), levels->tabBar()->height() + 8);
        EXPECT_GE(p->height(), split->height() - levels->height() - split->handleWidth());
        if (QLatin1String(cls) == QLatin1String("TfrmAnalizaVanzari_PivotGrid_C")) {
            const int lines = int(p->engine().lines(ui::PivotEngine::Rows).size());
            // Guards the next two checks: with only a few groups, everything would be in sight
            // however small the pivot was.
            ASSERT_GE(lines, 10);
            // A scroll bar whose maximum is 0 has nothing left to scroll to.
            EXPECT_EQ(p->verticalScrollBar()->maximum(), 0) << "every group in sight";
            EXPECT_LE(p->cellRect(lines - 1, 0, 0).bottom(), p->viewport()->height()) << "the grand total in sight";
        }
        // Dragged up, the levels show their rows.
        split->setSizes({split->height() / 2, split->height() / 2});
        QApplication::processEvents();
        EXPECT_GT(levels->currentWidget()->height(), 100);
        f->close();
    }
}

// The levels under the pivot are the summary, the chart and the drill-down table. They are checked
// at the grand total, on one focused group and after a new search, in each of the two forms that
// are listed.
TEST_F(PivotForms, TheLevelsFollowTheFocusedCellAndEachSearch)
{
    sql(db.name(), QString::fromUtf8(salesFixture));
    for (const char *cls : {"TfrmAnalizaVanzari_PivotGrid_C", "TfrmAnalizaVanzariAdaos_PivotGrid"}) {
        PivotAnalysisForm *f = form(cls);
        ASSERT_NE(f->levels(), nullptr) << cls;
        EXPECT_EQ(f->levels()->tabText(0), QStringLiteral("Summary Table"));
        EXPECT_EQ(f->levels()->tabText(1), QStringLiteral("Chart"));
        EXPECT_EQ(f->levels()->tabText(2), QStringLiteral("DrillDown Table"));
        EXPECT_EQ(f->chartView()->categoryTitle(), QStringLiteral("Evolutie Vanzari"));
        search(f, {2031, 3, 1}, {2031, 3, 31});
        ui::PivotGrid *p = f->pivot();
        // the grand total: every row
        EXPECT_EQ(f->drillDownRows().rowCount(), 2) << cls;
        // pivot the article alone on the rows, then focus article B
        ui::PivotEngine &e = p->engine();
        // Emptying the row area first leaves the article as the single row level, so each node
        // after the total stands for one article.
        for (int field : e.fieldsIn(ui::PivotArea::Row))
            e.moveField(field, ui::PivotArea::Hidden);
        e.moveField(e.fieldIndex(QStringLiteral("articol")), ui::PivotArea::Row);
        // The fields were moved in the engine directly, so the widget has to be told to rebuild
        // before the chart is read.
        p->refresh();
        EXPECT_EQ(f->chartView()->categories(), (QStringList{QStringLiteral("Articol pivot A"), QStringLiteral("Articol pivot B")})) << cls;
        int nodeB = -1;
        // Starts at 1 because node 0 is the grand total and not an article.
        for (size_t n = 1; n < e.nodes(ui::PivotEngine::Rows).size(); ++n)
            if (e.groupText(ui::PivotEngine::Rows, int(n)) == QStringLiteral("Articol pivot B"))
                nodeB = int(n);
        ASSERT_GT(nodeB, 0);
        // The row is article B and column 0 is the total over all columns, so the focused cell
        // covers just the sale PV4.
        p->setFocusedCell(nodeB, 0);
        ASSERT_EQ(f->drillDownRows().rowCount(), 1) << cls;
        EXPECT_EQ(f->drillDownRows().text(0, QStringLiteral("nr_doc")), QStringLiteral("PV4"));
        EXPECT_EQ(f->chartView()->categories(), QStringList{QStringLiteral("Articol pivot B")}) << cls;
        const db::RowSet summary = f->summaryRows();
        ASSERT_GT(summary.rowCount(), 0);
        for (int r = 0; r < summary.rowCount(); ++r)
            EXPECT_EQ(summary.text(r, QStringLiteral("articol")), QStringLiteral("Articol pivot B")) << cls;
        // a search of another period: the levels show its rows
        QList<QPointer<QAbstractAxis>> replaced;
        // The guarded pointers turn null by themselves when the axes are destroyed, so they can be
        // examined safely after the redraw without keeping anything alive.
        for (QAbstractAxis *axis : f->chartView()->chart()->axes())
            replaced << axis;
        ASSERT_FALSE(replaced.isEmpty()) << cls;
        search(f, {2031, 3, 5}, {2031, 3, 5});
        // On 5 March there is only PV1, which is article A. The focus had been on article B, a
        // group that this period does not contain, so the levels must not go on showing the
        // earlier selection.
        EXPECT_EQ(f->drillDownRows().rowCount(), 1) << cls;
        EXPECT_EQ(f->chartView()->categories(), QStringList{QStringLiteral("Articol pivot A")}) << cls;
        // the redraw's new axes replace the old ones, which are gone, not left behind
        for (const QPointer<QAbstractAxis> &axis : replaced)
            EXPECT_TRUE(axis.isNull()) << cls;
        f->close();
    }
}

// The two entries are placed so that the dates disagree: RJ1 has a March document registered in
// April, RJ2 an April document registered in May. A search of April must return RJ1 alone, so the
// register date decides.
TEST_F(PivotForms, JournalRegisterCountsByRegisterDate)
{
    sql(db.name(), QStringLiteral(R"sql(
insert into reg_jurnal (data_reg_jurnal, data_doc, tip_doc, nr_doc, conts_db, conts_cr, valoare_lei) values
    ('2031-04-02', '2031-03-30', 'FactCI', 'RJ1', '4111', '707', 100),
    ('2031-05-01', '2031-04-15', 'FactCI', 'RJ2', '4111', '707', 50);
)sql"));
    PivotAnalysisForm *f = form("TfrmAnalizaRegistruJurnal_PivotGrid");
    search(f, {2031, 4, 1}, {2031, 4, 30});
    ASSERT_EQ(f->rows().rowCount(), 1);
    EXPECT_EQ(f->rows().text(0, QStringLiteral("nr_doc")), QStringLiteral("RJ1"));
    // Month 4 comes from the register date and month 3 from the document date of the same row, so
    // the two groupings cannot be mixed up unnoticed.
    EXPECT_EQ(f->rows().value(0, QStringLiteral("reg_luna")).toInt(), 4);
    EXPECT_EQ(f->rows().value(0, QStringLiteral("doc_luna")).toInt(), 3);
    EXPECT_EQ(f->countLabel()->text(), QStringLiteral("Total Inregistrari in Perioada de analiza: 1"));
}

// Checks conversion to euro by date, the separate treatment of circuits, and the difference
// between the rows read and the rows the pivot counts.
TEST_F(PivotForms, TourismProfitFiltersCircuitsAndConvertsByTheLatestRate)
{
    // The existing EUR rates of March 2024 and those before 1991 are deleted, so that the rate of
    // 8 March is the sole one in that month and the document of 1990 has none before it. C1-G has
    // C1 as its superior order, which makes it part of a circuit.
    sql(db.name(), QStringLiteral(R"sql(
delete from curs where moneda = 'EUR' and (data_curs between '2024-03-01' and '2024-03-31' or data_curs < '1991-01-01');
insert into curs (data_curs, moneda, curs_bnr) values ('2024-03-08', 'EUR', 4.9);
insert into articol (articol, cod_art, um, proc_tva, conts_venit) values ('Pachet turistic', 'PT', 'buc', 0, '704');
insert into com_int (com_int, den_comanda, data_sf, tara_destinatie, oras_destinatie) values
    ('T1', 'Roma', '2024-03-20', 'Italia', 'Roma'),
    ('T2', 'Madrid', '2024-03-25', 'Spania', 'Madrid'),
    ('C1', 'Circuit', '2024-03-28', null, null);
insert into com_int (com_int, den_comanda, data_sf, com_int_sup) values ('C1-G', 'Grecia', '2024-03-28', 'C1');
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, com_int) values
    ('2024-03-09', 'FactCI', 'TU1', 'USD', 4.6, 'T1'),
    ('2024-03-10', 'FactFI', 'TU2', 'EUR', 4.9, 'T1'),
    ('1990-01-05', 'FactCI', 'TU3', 'USD', 4.5, 'T2'),
    ('2024-03-11', 'FactCI', 'TU4', 'EUR', 4.9, 'C1-G');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, conts) values
    ('2024-03-09', 'FactCI', 'TU1', 1, 'Pachet turistic', 1, 100, null),
    ('2024-03-10', 'FactFI', 'TU2', 1, 'Pachet turistic', 1, 50, '471'),
    ('1990-01-05', 'FactCI', 'TU3', 1, 'Pachet turistic', 1, 100, null),
    ('2024-03-11', 'FactCI', 'TU4', 1, 'Pachet turistic', 1, 300, null);
)sql"));
    PivotAnalysisForm *f = form("TfrmAnalizaTurismProfitDestinatii");
    // TU3 is dated 1990 and is still expected below, so the period does not apply to document
    // dates; the orders' `data_sf` lie in March 2024.
    search(f, {2024, 3, 1}, {2024, 3, 31});
    const db::RowSet &rows = f->rows();
    const int italia = find(rows, QStringLiteral("tara_destinatie"), QStringLiteral("Italia"));
    const int spania = find(rows, QStringLiteral("tara_destinatie"), QStringLiteral("Spania"));
    const int circuit = find(rows, QStringLiteral("tara_destinatie"), QStringLiteral("C1 Grecia"));
    ASSERT_GE(italia, 0);
    ASSERT_GE(spania, 0);
    ASSERT_GE(circuit, 0);
    // Saturday's dollars at Friday's EUR rate: 100 x 4.6 / 4.9
    EXPECT_EQ(rows.value(italia, QStringLiteral("venituri")).toInt(), 94);
    EXPECT_EQ(rows.value(italia, QStringLiteral("cheltuieli")).toInt(), 50);
    EXPECT_EQ(rows.value(italia, QStringLiteral("profit")).toInt(), 44);
    // no EUR rate ever before the document: 4.5
    EXPECT_EQ(rows.value(spania, QStringLiteral("venituri")).toInt(), 100);
    EXPECT_EQ(rows.text(circuit, QStringLiteral("tip_rezervare")), QStringLiteral("CIRCUIT"));
    EXPECT_TRUE(rows.isNull(circuit, rows.indexOf(QStringLiteral("oras_destinatie"))));
    // the circuit is filtered out of the pivot
    const ui::PivotEngine &e = f->pivot()->engine();
    // Level 0 holds the outermost row groups, here the destination countries. Deeper nodes are
    // skipped, as are the total's node 0 and any group the filter hides.
    QStringList shown;
    for (size_t n = 1; n < e.nodes(ui::PivotEngine::Rows).size(); ++n)
        if (e.nodes(ui::PivotEngine::Rows)[n].level == 0)
            shown << e.groupText(ui::PivotEngine::Rows, int(n));
    EXPECT_TRUE(shown.contains(QStringLiteral("Italia")));
    EXPECT_FALSE(shown.contains(QStringLiteral("C1 Grecia")));
    // 94 + 100: the circuit's 300 is absent from the grand total as well, so the filter acts on
    // the sums and not just on the visible groups.
    EXPECT_EQ(e.cell(0, 0, 0).toInt(), 194);
    // The count is that of the rows read, circuit included, so it does not follow the pivot's
    // filter.
    EXPECT_EQ(f->countLabel()->text(), QStringLiteral("Total Inregistrari in Perioada de analiza:") + QString::number(rows.rowCount()));
    // closing clears the filter
    f->close();
    // The form is shared through the registry, so a filter left behind would still be there at the
    // next opening.
    EXPECT_TRUE(f->pivot()->engine().hiddenValues(e.fieldIndex(QStringLiteral("tip_rezervare"))).isEmpty());
}

// Follows an offer request to its cost, and splits the gain between firm and agent by the markup
// of the destination document or, without one, by that of the agent.
TEST_F(PivotForms, OfferRequestsWithAndWithoutADestination)
{
    // Two purchases at 40 and then 50 give a last purchase price of 50. OF2 and OF3 have
    // destinations, linked by date, type and number of the base document, whose `proc_gar` holds
    // the markup. The 60 that the expected costs use is in `cant_refuzata`.
    sql(db.name(), QStringLiteral(R"sql(
insert into articol (articol, cod_art, um, proc_tva) values ('Articol oferta', 'AOF', 'buc', 19);
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs) values
    ('2031-04-01', 'FactFI', 'RC1', 'Lei', 1), ('2031-04-10', 'FactFI', 'RC2', 'Lei', 1);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
    ('2031-04-01', 'FactFI', 'RC1', 1, 'Articol oferta', 5, 40), ('2031-04-10', 'FactFI', 'RC2', 1, 'Articol oferta', 5, 50);
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, emitent) values
    ('2031-05-02', 'CerOfC', 'OF1', 'Lei', 1, 'KUV'),
    ('2031-05-02', 'CerOfC', 'OF2', 'Lei', 1, 'KUV'),
    ('2031-05-02', 'CerOfC', 'OF3', 'Lei', 1, 'KUV');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, proc_discont_emitent, cant_refuzata) values
    ('2031-05-02', 'CerOfC', 'OF1', 1, 'Articol oferta', 2, 100, 19, 10, null),
    ('2031-05-02', 'CerOfC', 'OF2', 1, 'Articol oferta', 2, 100, 19, 10, 60),
    ('2031-05-02', 'CerOfC', 'OF3', 1, 'Articol oferta', 2, 100, 19, 10, 60);
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, proc_gar, data_doc_baza, tip_doc_baza, nr_doc_baza) values
    ('2031-05-03', 'Cmd_C', 'DOF2', 'Lei', 1, 25, '2031-05-02', 'CerOfC', 'OF2'),
    ('2031-05-03', 'Cmd_C', 'DOF3', 'Lei', 1, 100, '2031-05-02', 'CerOfC', 'OF3');
update agent_vanzare set proc_adaos_comercial = 20 where emitent = 'KUV';
)sql"));
    PivotAnalysisForm *f = form("TfrmAnalizaCereriDeOferta");
    EXPECT_FALSE(f->menu()->isVisible());
    search(f, {2031, 5, 1}, {2031, 5, 31});
    const db::RowSet &rows = f->rows();
    ASSERT_EQ(rows.rowCount(), 3);
    struct Case {
        const char *nr;
        // The markup is a share of the selling price, so cost is divided by 1 - p/100. OF1: 2 x 50
        // = 100, and 100 / 0.8 = 125, so the firm gets 25 and the agent 180 - 125 = 55. OF2: 2 x
        // 60 = 120, and 120 / 0.75 = 160, so 40 and 20. For OF3 a markup of 100 makes the divisor
        // zero.
        double stock, firm, agent;
        bool nullProfits;
    } cases[] = {
        {"OF1", 100, 25, 55, false}, // agent's 20% over the last purchase price, 50
        {"OF2", 120, 40, 20, false}, // the destination's 25% over the line's stock price, 60
        {"OF3", 120, 0, 0, true},    // a markup of 100
    };
    for (const Case &c : cases) {
        const int r = find(rows, QStringLiteral("nr_doc"), QLatin1String(c.nr));
        ASSERT_GE(r, 0) << c.nr;
        // Two pieces at 100 less 10 % make 180 in all three requests, so they differ only in cost
        // and markup.
        EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("val_cu_disc_fara_tva_mon")).toDouble(), 180) << c.nr;
        EXPECT_DOUBLE_EQ(rows.value(r, QStringLiteral("val_stoc_mon")).toDouble(), c.stock) << c.nr;
        if (c.nullProfits) {
            // A divisor of zero must give null for both profits, without failing the query for the
            // other requests.
            EXPECT_TRUE(rows.isNull(r, rows.indexOf(QStringLiteral("profit_firma_mon")))) << c.nr;
            EXPECT_TRUE(rows.isNull(r, rows.indexOf(QStringLiteral("profit_agent_mon")))) << c.nr;
        } else {
            EXPECT_NEAR(rows.value(r, QStringLiteral("profit_firma_mon")).toDouble(), c.firm, 1e-6) << c.nr;
            EXPECT_NEAR(rows.value(r, QStringLiteral("profit_agent_mon")).toDouble(), c.agent, 1e-6) << c.nr;
        }
    }
    // OF1 has no document based on it, and its row must still be listed, with an empty destination
    // date.
    EXPECT_TRUE(rows.isNull(find(rows, QStringLiteral("nr_doc"), QStringLiteral("OF1")), rows.indexOf(QStringLiteral("data_destinatie"))));
    EXPECT_EQ(rows.value(find(rows, QStringLiteral("nr_doc"), QStringLiteral("OF2")), QStringLiteral("data_destinatie")).toDate(),
              QDate(2031, 5, 3));
}

// Exports the pivot in the four formats, compares the Excel file with the sheet it was made from,
// and then checks the message when the folder cannot be created.
TEST_F(PivotForms, ExportsGoToTheExportFolderMadeWhenMissing)
{
    sql(db.name(), QString::fromUtf8(salesFixture));
    QTemporaryDir dir;
    // The subfolder does not exist yet, so the first export has to create it.
    const QString folder = dir.path() + QStringLiteral("/lipsa/");
    qputenv("KUV_EXPORT_DIR", folder.toUtf8());
    PivotAnalysisForm *f = form("TfrmAnalizaVanzari_PivotGrid");
    search(f, {2031, 3, 1}, {2031, 3, 31});
    const QString menus = f->menu()->actions().at(0)->text() + QLatin1Char('|') + f->menu()->actions().at(1)->text();
    EXPECT_EQ(menus, QStringLiteral("Export |LocatieTotaluri"));
    EXPECT_EQ(f->printTitle(), QStringLiteral("frmAnalizaVanzari_PivotGrid"));
    using E = PivotAnalysisForm::Export;
    for (const auto &[format, ext] : {std::pair{E::Xlsx, "xlsx"}, {E::Text, "txt"}, {E::Html, "html"}, {E::Xml, "xml"}}) {
        // The second pass meets a file that is already there and must replace it with the same
        // path and message. After eight exports the folder therefore holds four files.
        for (int twice = 0; twice < 2; ++twice) {
            h.sink->shown.clear();
            const QString path = f->exportPivot(format);
            EXPECT_EQ(path, folder + QStringLiteral("ExportVanzari.") + QLatin1String(ext));
            ASSERT_EQ(h.sink->shown.size(), 1u);
            EXPECT_EQ(h.sink->shown[0].text, QStringLiteral("S-a creat fisierul  de export  ") + path);
        }
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);
    // The same sheet structure serves as the reference for the file, so the test needs no list of
    // expected cells.
    const ui::PivotSheet s = f->pivot()->sheet();
    const formats::XlsxSheet x = formats::readXlsxFirstSheet(folder + QStringLiteral("ExportVanzari.xlsx"));
    ASSERT_EQ(x.rowCount(), int(s.rows.size()));
    for (int r = 0; r < x.rowCount(); ++r)
        for (int c = 0; c < int(s.rows[size_t(r)].size()); ++c) {
            const ui::PivotSheet::Item &item = s.rows[size_t(r)][size_t(c)];
            const formats::XlsxCell *cell = x.cell(r, c);
            // Amounts must arrive in the file as numbers, so they are compared by value and not by
            // their formatted text. Captions are compared as text, and blank items are not looked
            // up, since the file need not hold a cell for them.
            if ((item.role == ui::PivotSheet::Cell || item.role == ui::PivotSheet::TotalCell) && item.value.isValid()) {
                ASSERT_TRUE(cell) << r << "," << c;
                EXPECT_DOUBLE_EQ(cell->value.toDouble(), item.value.toDouble()) << r << "," << c;
            } else if (!item.text.isEmpty()) {
                ASSERT_TRUE(cell) << r << "," << c;
                EXPECT_EQ(cell->value.toString(), item.text) << r << "," << c;
            }
        }

    // a folder that cannot be made: the error and the path, no success message, no file
    QFile blocker(dir.path() + QStringLiteral("/fisier"));
    // An ordinary file is put where a folder would be needed, so creating the subfolder beneath it
    // must fail on any system and for any user.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("KUV_EXPORT_DIR", (dir.path() + QStringLiteral("/fisier/sub/")).toUtf8());
    h.sink->shown.clear();
    // An empty path tells the caller that nothing was written; the reason goes to the user in the
    // one message checked below.
    EXPECT_TRUE(f->exportPivot(E::Xlsx).isEmpty());
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_EQ(h.sink->shown[0].kind, platform::MessageKind::Error);
    EXPECT_TRUE(h.sink->shown[0].text.endsWith(dir.path() + QStringLiteral("/fisier/sub/ExportVanzari.xlsx")));
    EXPECT_FALSE(h.sink->shown[0].text.startsWith(QStringLiteral("S-a creat")));
    // Cleared while the temporary directory still exists, so later exports are not sent to a
    // folder that is about to be deleted.
    qunsetenv("KUV_EXPORT_DIR");
}

// The variant's menus and buttons, with each member's export base and message.
TEST_F(PivotForms, TheVariantsCommandsInTheMembersThatHaveThem)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    qputenv("KUV_EXPORT_DIR", folder.toUtf8());
    // File name and message differ between the members down to the spacing: two of the messages
    // have two spaces before "de export" and the holding one has a single space. They are compared
    // literally, so these spaces must stay.
    const struct {
        const char *cls, *base, *message;
    } cases[] = {
        {"TfrmAnalizaVanzari_PivotGrid", "ExportVanzari", "S-a creat fisierul  de export  "},
        {"TfrmAnalizaRegistruJurnal_PivotGrid", "ExportRegistruJurnal", "S-a creat fisierul  de export  "},
        {"TfrmAnalizaProfitSiPierdereHolding", "Analiza Profit si Pierdere Holding", "S-a creat fisierul de export "},
    };
    for (const auto &c : cases) {
        PivotAnalysisForm *f = form(c.cls);
        ASSERT_NE(f, nullptr) << c.cls;
        search(f, {2031, 3, 1}, {2031, 3, 31});
        const QList<QAction *> bar = f->menu()->actions();
        ASSERT_EQ(bar.size(), 2) << c.cls;
        EXPECT_EQ(bar[0]->text(), QStringLiteral("Export ")) << c.cls;
        EXPECT_EQ(bar[1]->text(), QStringLiteral("LocatieTotaluri")) << c.cls;
        QStringList totals;
        // The totals menu has two levels, axis and place. Joining them as "axis/place" checks
        // texts, nesting and order in one comparison.
        for (QAction *axis : bar[1]->menu()->actions())
            for (QAction *where : axis->menu()->actions())
                totals << axis->text() + QLatin1Char('/') + where->text();
        EXPECT_EQ(totals, (QStringList{"TotalColoane/Departe", "TotalColoane/Aproape", "TotalRanduri/Departe", "TotalRanduri/Aproape"}))
            << c.cls;
        const QList<QAction *> exports = bar[0]->menu()->actions();
        ASSERT_EQ(exports.size(), 4) << c.cls;
        const std::pair<const char *, const char *> formats[] = {{"Excel", "xlsx"}, {"Text", "txt"}, {"Html", "html"}, {"Xml", "xml"}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(exports[i]->text(), QLatin1String(formats[i].first)) << c.cls;
            const QString path = folder + QLatin1String(c.base) + QLatin1Char('.') + QLatin1String(formats[i].second);
            h.sink->shown.clear();
            // Goes through the menu action, not `exportPivot`, so an entry wired to the wrong
            // format would create a file with another extension and fail.
            exports[i]->trigger();
            EXPECT_TRUE(QFile::exists(path)) << c.cls << " " << path.toStdString();
            EXPECT_EQ(h.sink->texts(), QStringList{QLatin1String(c.message) + path}) << c.cls;
        }
        EXPECT_NE(f->findChild<QPushButton *>(QStringLiteral("btnPrint")), nullptr) << c.cls;
        EXPECT_NE(f->findChild<QPushButton *>(QStringLiteral("btnDesignReport")), nullptr) << c.cls;
        // The print title is the class name without its leading T, hence the step of one
        // character.
        EXPECT_EQ(f->printTitle(), QLatin1String(c.cls + 1)) << c.cls;
        f->close();
    }
    qunsetenv("KUV_EXPORT_DIR");
}

// Clicks the two buttons and answers the modal dialogs they open: a refused print, an accepted one
// into a PDF, and page setup followed by the preview.
TEST_F(PivotForms, PrintAndDesignReportGoThroughTheirDialogs)
{
    sql(db.name(), QString::fromUtf8(salesFixture));
    PivotAnalysisForm *f = form("TfrmAnalizaVanzari_PivotGrid");
    search(f, {2031, 3, 1}, {2031, 3, 31});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("pivot.pdf"));
    // Records that the dialog really appeared. Without it, a button that does nothing would pass
    // the check that a cancelled print leaves no file.
    bool asked = false;
    auto printTo = [&](QDialog *d, bool accept) {
        asked = true;
        testing_support::answerPrintDialog(d, pdf, accept);
    };
    // cancelled: nothing printed
    testing_support::whenModal([&](QDialog *d) { printTo(d, false); });
    // The answer was registered before the click, because `click` does not return until the modal
    // dialog has been closed.
    f->findChild<QPushButton *>(QStringLiteral("btnPrint"))->click();
    EXPECT_TRUE(asked);
    EXPECT_FALSE(QFile::exists(pdf));
    // Reset so that the second check cannot be met by the first dialog.
    asked = false;
    testing_support::whenModal([&](QDialog *d) { printTo(d, true); });
    f->findChild<QPushButton *>(QStringLiteral("btnPrint"))->click();
    EXPECT_TRUE(asked);
    ASSERT_TRUE(QFile::exists(pdf));
    // A file could exist and still be blank, so its text is read back and searched for the title
    // and an article from the pivot.
    const QString printed = testing_support::pdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("frmAnalizaVanzari_PivotGrid"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("Articol pivot A"))) << printed.toStdString();

    // "DesignReport": the page set up, then the pivot previewed on at least one page
    int previewPages = -1;
    testing_support::whenModal([&](QDialog *setup) {
        ASSERT_TRUE(qobject_cast<QPageSetupDialog *>(setup));
        // The answer for the preview is registered from inside the first dialog, before it is
        // accepted, because the preview follows directly within the same click.
        testing_support::whenModal([&](QDialog *preview) {
            auto *pages = preview->findChild<QPrintPreviewWidget *>();
            if (pages) {
                // The pages are generated now, so the count does not depend on whether the dialog
                // has already painted its preview.
                pages->updatePreview();
                previewPages = pages->pageCount();
            }
            // Outside the condition, so the preview is closed even when the widget is missing;
            // otherwise the click would wait for ever.
            preview->reject();
        });
        setup->accept();
    });
    f->findChild<QPushButton *>(QStringLiteral("btnDesignReport"))->click();
    EXPECT_GE(previewPages, 1);
}
