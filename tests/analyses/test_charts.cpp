/*
 * Drives the chart form against a test database and checks the points it reads, the series it
 * draws and the query it ran. A test chooses an analysis, sets grouping, period and N, and clicks
 * run; the rows become labelled points in the chart view, and changes of chart type or mark style
 * redraw those points without a new query. Export, printing, the filter picker and the layout are
 * tested through the same form, while some tests use a chart view alone. The default locale, the
 * clock, the printer factory and the save dialog are process-wide, so TearDown resets them after
 * each test.
 */
#include "analyses/charts/chart_queries.h"
#include "analyses/charts/frm_analiza_grafice.h"
#include "form_helpers.h"
#include "masterdata/article/frm_articol_list.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/direct_printer.h"
#include "platform/folders.h"
#include "shell/menu_dispatch.h"
#include "test_support.h"
#include "ui/chart_view.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_format.h"
#include "ui/radio_group.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QRegularExpression>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLineEdit>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

using analyses::charts::TfrmAnaliza_Grafice;
using testing_support::scalar;
using testing_support::sql;
using namespace Qt::StringLiterals;
using Kind = ui::ChartView::SeriesKind;
using Marks = ui::ChartView::MarkStyle;

namespace {

// Sales of March 2031 by sales agent: A 100, B 50, C 30, D 20, none 10, an empty name 5; no
// partner on any of them.
const char *const agentSales = R"sql(
insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil) values ('Articol grafic', 'GRF', 'buc', 19, true);
insert into doc (data_doc, tip_doc, nr_doc, comisionar, moneda, curs, data_listare) values
    ('2031-03-02', 'FactCI', 'G1', 'A', 'Lei', 1, '2031-03-02'),
    ('2031-03-03', 'FactCI', 'G2', 'B', 'Lei', 1, '2031-03-03'),
    ('2031-03-04', 'FactCI', 'G3', 'C', 'Lei', 1, '2031-03-04'),
    ('2031-03-05', 'FactCI', 'G4', 'D', 'Lei', 1, '2031-03-05'),
    ('2031-03-06', 'FactCI', 'G5', null, 'Lei', 1, '2031-03-06'),
    ('2031-03-07', 'FactCI', 'G6', '', 'Lei', 1, '2031-03-07');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc)
select d.data_doc, d.tip_doc, d.nr_doc, 1, 'Articol grafic', 1, v.pret, 19, 0
  from doc d join (values ('G1', 100), ('G2', 50), ('G3', 30), ('G4', 20), ('G5', 10), ('G6', 5)) v(nr, pret)
    on v.nr = d.nr_doc
 where d.data_doc between '2031-03-01' and '2031-03-31';
)sql";

// One chart point as the tests expect it. The values are compared exactly, which works because the
// expected amounts are whole numbers that a double holds without rounding.
struct Point {
    QString label;
    double value;
    bool operator==(const Point &o) const { return label == o.label && value == o.value; }
};

// gtest finds this function by the namespace of its argument, so it must stay in the same
// namespace as Point. Without it a failed comparison would print raw bytes in place of label and
// value.
void PrintTo(const Point &p, std::ostream *os) { *os << '{' << p.label.toStdString() << ", " << p.value << '}'; }

// A click on a radio item, as the operator makes it.
void clickItem(ui::RadioGroup *group, int index)
{
    // The buttons come back in the order in which they were added to the group, so index is the
    // item's place in it.
    const QList<QRadioButton *> items = group->findChildren<QRadioButton *>();
    ASSERT_LT(index, items.size());
    // click() sends the same signals as a mouse click, so the form reacts as it does for the
    // operator.
    items[index]->click();
}

// Returns the standard output of a program, waiting at most 60 seconds. waitForFinished also
// returns false when the program cannot be started, so that case gives the same substitute text.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return u"(timed out)"_s;
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Fixture that seeds the sales above and shows the form. h and db come from the base class; f is
// obtained from the form registry and not deleted here.
class Charts : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        sql(db.name(), QString::fromUtf8(agentSales));
        // Set before the form is created, as the expected mark texts have a decimal comma, such as
        // 46,51 %.
        QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
        f = ui::FormRegistry::instance().get<TfrmAnaliza_Grafice>(u"TfrmAnaliza_Grafice"_s);
        ASSERT_NE(f, nullptr);
        f->show();
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        // The printer factory and the save dialog are lambdas that capture a test's local
        // variables by reference, so they must not stay installed once the test body has ended.
        platform::setPrinterFactory({});
        TfrmAnaliza_Grafice::setSaveDialog({});
        platform::setClock({});
        ConnectedTest::TearDown();
    }
    void choose(const QString &analysis)
    {
        const int i = f->cbRaport()->findText(analysis);
        ASSERT_GE(i, 0) << analysis.toStdString();
        f->cbRaport()->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated in Qt; the form needs the signal to take
        // over the chosen analysis.
        emit f->cbRaport()->activated(i);
    }
    // "Vanzari Produse" by sales agent over March 2031.
    void agents(int n, bool rest)
    {
        choose(u"Vanzari Produse"_s);
        f->cbGrupare()->setCurrentText(u"comisionar"_s);
        // On a combo box that is not editable, setCurrentText does nothing for a text missing from
        // the list, so the result is checked before the test relies on it.
        ASSERT_EQ(f->cbGrupare()->currentText(), u"comisionar"_s);
        f->dtpDataIncep()->setDate({2031, 3, 1});
        f->dtpDataSf()->setDate({2031, 3, 31});
        f->edTopN()->setText(QString::number(n));
        f->cbAltele()->setChecked(rest);
        runChart();
    }
    void runChart()
    {
        // The sink is emptied first, so a message found after the click belongs to this run. Tests
        // that expect a refusal click the button themselves.
        h.sink->shown.clear();
        f->btnRuleaza()->click();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
    }
    std::vector<Point> points() const
    {
        std::vector<Point> out;
        const QStringList labels = f->DbChGrafic()->pointLabels();
        const auto values = f->DbChGrafic()->pointValues();
        // Labels and values are parallel lists. A point without a value comes out as -1, which no
        // expected list contains, so it cannot pass for a real amount.
        for (qsizetype i = 0; i < labels.size(); ++i)
            out.push_back({labels[i], values[size_t(i)].value_or(-1)});
        return out;
    }
    // What the drawn series holds, read from the chart itself.
    std::vector<double> seriesValues() const
    {
        std::vector<double> out;
        // value(0) gives null when nothing is drawn; the casts below then fail and the result is
        // empty.
        QAbstractSeries *s = f->DbChGrafic()->chart()->series().value(0);
        // QAbstractBarSeries is the common base of vertical and horizontal bars, so one branch
        // reads both. The first bar set holds the amounts.
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(s)) {
            for (int i = 0; i < bars->barSets().value(0)->count(); ++i)
                out.push_back(bars->barSets().value(0)->at(i));
        } else if (auto *pie = qobject_cast<QPieSeries *>(s)) {
            for (QPieSlice *slice : pie->slices())
                out.push_back(slice->value());
        } else if (auto *line = qobject_cast<QLineSeries *>(s)) {
            for (const QPointF &p : line->points())
                out.push_back(p.y());
        }
        return out;
    }
    db::RowSet dataList() { return db::dmKUV().query(db::Conn::pgConn, u"select data_incep, data_sf from data_list"_s); }

    TfrmAnaliza_Grafice *f = nullptr;
};

TEST_F(Charts, TheMenuRowOpensTheForm)
{
    EXPECT_EQ(shell::formClassForMenuId(u"Grafice"_s), u"TfrmAnaliza_Grafice"_s);
    EXPECT_FALSE(shell::unbuiltMenuIds().contains(u"Grafice"_s));
}

// The first N groups by amount become points and the others are summed into ALTELE. For N = 2 that
// leaves 30 + 20 + 10 + 5 = 65. With the rest asked for, null and empty agents count as one group
// of 10 + 5 = 15. If C also sells 50, the rest is 50 + 20 + 15 = 85 for N = 2 and 20 + 15 = 35 for
// N = 3.
TEST_F(Charts, TopGroupsAndTheRestComeFromOneRanking)
{
    const struct {
        int n;
        bool rest;
        bool tie; // C sells 50 like B
        std::vector<Point> expected;
    } cases[] = {
        {2, true, false, {{u"A"_s, 100}, {u"B"_s, 50}, {u"ALTELE"_s, 65}}},
        // fewer groups than N: no rest point; null and empty are one group
        {15, true, false, {{u"A"_s, 100}, {u"B"_s, 50}, {u"C"_s, 30}, {u"D"_s, 20}, {u""_s, 15}}},
        {2, false, false, {{u"A"_s, 100}, {u"B"_s, 50}}},
        // without the rest, null and empty stay two points with the same label
        {15, false, false, {{u"A"_s, 100}, {u"B"_s, 50}, {u"C"_s, 30}, {u"D"_s, 20}, {u""_s, 10}, {u""_s, 5}}},
        // a tie is broken by the group's text, and the rest holds the other one: nothing lost
        {2, true, true, {{u"A"_s, 100}, {u"B"_s, 50}, {u"ALTELE"_s, 85}}},
        {3, true, true, {{u"A"_s, 100}, {u"B"_s, 50}, {u"C"_s, 50}, {u"ALTELE"_s, 35}}},
    };
    for (const auto &c : cases) {
        // Written in each case, so no case inherits the tie of the one before. The quantity is 1,
        // so the price is the amount of the sale.
        sql(db.name(), u"update doc_poz set pret = %1 where nr_doc = 'G3' and data_doc = '2031-03-04'"_s.arg(c.tie ? 50 : 30));
        agents(c.n, c.rest);
        EXPECT_EQ(points(), c.expected) << c.n << ' ' << c.rest << ' ' << c.tie;
        std::vector<double> drawn;
        for (const Point &p : c.expected)
            drawn.push_back(p.value);
        // The form's own lists and the drawn series are checked apart, since the first could be
        // right while the chart shows something else.
        EXPECT_EQ(seriesValues(), drawn) << c.n << ' ' << c.rest;
        // N is bound, not written into the text
        EXPECT_EQ(f->lastQuery().params.value(u"pN"_s).toInt(), c.n);
        // Looks for N followed by a blank, as it would stand in the query text after a limit.
        EXPECT_FALSE(f->lastQuery().sql.contains(QString::number(c.n) + u' '));
    }
}

TEST_F(Charts, RunIsOffUntilAnAnalysisIsChosenAndNMustBeAWholeNumberFromOne)
{
    EXPECT_FALSE(f->btnRuleaza()->isEnabled());
    EXPECT_FALSE(f->cbGrupare()->isEditable());
    EXPECT_FALSE(f->cbValoare()->isEditable());
    choose(u"Vanzari Produse"_s);
    EXPECT_TRUE(f->btnRuleaza()->isEnabled());
    // Choosing an analysis also preselects a grouping and a value, so it can be run straight away.
    EXPECT_EQ(f->cbGrupare()->currentText(), u"articol"_s);
    EXPECT_EQ(f->cbValoare()->currentText(), u"val_stoc_pret_vinzare_lei"_s);
    f->dtpDataIncep()->setDate({2031, 3, 1});
    f->dtpDataSf()->setDate({2031, 3, 31});
    // No number, zero, a negative number, a fraction and an empty text are all refused with the
    // same message.
    for (const QString &bad : {u"abc"_s, u"0"_s, u"-3"_s, u"2.5"_s, u""_s}) {
        f->edTopN()->setText(bad);
        h.sink->shown.clear();
        f->btnRuleaza()->click();
        EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(analyses::charts::topNInvalidMessage)}) << bad.toStdString();
        // A refused run leaves the chart without points.
        EXPECT_TRUE(f->DbChGrafic()->pointLabels().isEmpty());
    }
    // the bar sets the edit; a typed N past the bar is taken
    f->sbTopN()->setValue(7);
    EXPECT_EQ(f->edTopN()->text(), u"7"_s);
    f->cbGrupare()->setCurrentText(u"comisionar"_s);
    f->edTopN()->setText(u"40"_s);
    runChart();
    // N = 40 exceeds the number of groups, so each group is a point. There are five and not six
    // because null and empty agents were joined, which happens with the rest box ticked; this test
    // never touches the box, so it starts out ticked.
    EXPECT_EQ(points().size(), 5u);

    // a name the analysis does not offer never reaches the text
    analyses::charts::ChartRequest r{.analysis = 0, .grouping = u"articol; drop table doc"_s, .value = u"val_adaos_lei"_s};
    // A column name cannot be passed as a bound parameter, so chartQuery throws for a name that
    // the analysis does not offer.
    EXPECT_THROW(analyses::charts::chartQuery(r), platform::KuvError);
    // The grouping is made valid first, so the next exception can only come from the value.
    r.grouping = u"articol"_s;
    r.value = u"pret"_s;
    EXPECT_THROW(analyses::charts::chartQuery(r), platform::KuvError);
}

// Adds agent H, who sells 40 to a holding partner, and agent K, who sells 60 on a FactCus document
// to another partner. Ordered by amount the labels become A 100, K 60, B 50, H 40, C 30, D 20 and
// the empty name 15.
TEST_F(Charts, HoldingAndConsignmentConditionsAndAPartnerlessRowIsNotHolding)
{
    sql(db.name(), uR"sql(
insert into partener (partener, da_nu_holding) values ('Holding Grafic SRL', true), ('Client Grafic SRL', false);
insert into doc (data_doc, tip_doc, nr_doc, comisionar, partener, moneda, curs, data_listare) values
    ('2031-03-10', 'FactCI', 'G7', 'H', 'Holding Grafic SRL', 'Lei', 1, '2031-03-10'),
    ('2031-03-11', 'FactCus', 'G8', 'K', 'Client Grafic SRL', 'Lei', 1, '2031-03-11');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc) values
    ('2031-03-10', 'FactCI', 'G7', 1, 'Articol grafic', 1, 40, 19, 0),
    ('2031-03-11', 'FactCus', 'G8', 1, 'Articol grafic', 1, 60, 19, 0);
)sql"_s);
    const struct {
        // For holding, 0 takes all sales, 1 just those to holding partners and 2 the others. For
        // custody, 1 leaves out the FactCus sale. The sales of A to D have no partner at all and
        // must stay in with holding 2, where a plain comparison of the partner's null flag with
        // false would lose them.
        int holding, custody;
        QStringList labels;
    } cases[] = {
        {0, 0, {u"A"_s, u"K"_s, u"B"_s, u"H"_s, u"C"_s, u"D"_s, u""_s}},
        {1, 0, {u"H"_s}},
        {2, 0, {u"A"_s, u"K"_s, u"B"_s, u"C"_s, u"D"_s, u""_s}},
        {0, 1, {u"A"_s, u"B"_s, u"H"_s, u"C"_s, u"D"_s, u""_s}},
        {2, 1, {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u""_s}},
    };
    for (const auto &c : cases) {
        choose(u"Vanzari Produse"_s);
        f->cbGrupare()->setCurrentText(u"comisionar"_s);
        f->dtpDataIncep()->setDate({2031, 3, 1});
        f->dtpDataSf()->setDate({2031, 3, 31});
        f->edTopN()->setText(u"15"_s);
        f->DaNuHolding()->setItemIndex(c.holding);
        f->DaNuCustodii()->setItemIndex(c.custody);
        runChart();
        EXPECT_EQ(f->DbChGrafic()->pointLabels(), c.labels) << c.holding << ' ' << c.custody;
    }
}

TEST_F(Charts, PeriodAnalysesWriteDataListAndTheRemaindersLeaveItAlone)
{
    // a receivable of today for a holding partner and a payable for another
    sql(db.name(), uR"sql(
insert into partener (partener) values ('Datornic Grafic SRL'), ('Creditor Grafic SRL');
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_listare) values
    (current_date, 'FactCI', 'R1', 'Datornic Grafic SRL', 'Lei', 1, 9000000, now()),
    (current_date, 'FactFI', 'R2', 'Creditor Grafic SRL', 'Lei', 1, 8000000, now());
)sql"_s);
    // Running a sales analysis first stores March 2031 in data_list, the period that must still be
    // there after the two remainder analyses.
    agents(2, true);
    db::RowSet dl = dataList();
    EXPECT_EQ(dl.date(0, 0), QDate(2031, 3, 1));
    EXPECT_EQ(dl.date(0, 1), QDate(2031, 3, 31));

    choose(u"Rest de Incasat"_s);
    // isVisibleTo asks whether the group would show inside the form, so the answer reflects the
    // group's own state and not whether the window is on screen.
    EXPECT_FALSE(f->gbPerioada()->isVisibleTo(f));
    EXPECT_TRUE(f->gbRelevanta()->isVisibleTo(f));
    // The hidden date edits get a different period on purpose: if a remainder analysis wrote them
    // to data_list, January 2020 would show up below.
    f->dtpDataIncep()->setDate({2020, 1, 1});
    f->dtpDataSf()->setDate({2020, 1, 31});
    // A large N, so that the partner under test is less likely to disappear into the rest point.
    f->edTopN()->setText(u"100"_s);
    runChart();
    const QStringList receivables = f->DbChGrafic()->pointLabels();
    EXPECT_TRUE(receivables.contains(u"Datornic Grafic SRL"_s));
    EXPECT_FALSE(receivables.contains(u"Creditor Grafic SRL"_s));
    const int at = int(receivables.indexOf(u"Datornic Grafic SRL"_s));
    // Labels and values share their positions, so the label's index finds its amount.
    EXPECT_EQ(f->DbChGrafic()->pointValues()[size_t(at)], std::optional<double>(9000000));
    choose(u"Rest de Plata"_s);
    f->edTopN()->setText(u"100"_s);
    runChart();
    EXPECT_TRUE(f->DbChGrafic()->pointLabels().contains(u"Creditor Grafic SRL"_s));
    EXPECT_FALSE(f->DbChGrafic()->pointLabels().contains(u"Datornic Grafic SRL"_s));
    dl = dataList();
    EXPECT_EQ(dl.date(0, 0), QDate(2031, 3, 1));
    EXPECT_EQ(dl.date(0, 1), QDate(2031, 3, 31));

    // the collections of the previous month are the default period of their analysis
    sql(db.name(), uR"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, val_mon, data_listare) values
    ('2031-03-20', 'ExtrInc', 'I1', 'Datornic Grafic SRL', 'Lei', 1, 123, '2031-03-20'),
    ('2031-03-21', 'Chit', 'I2', 'Datornic Grafic SRL', 'Lei', 1, 7, '2031-03-21'),
    ('2031-03-22', 'OP', 'P1', 'Creditor Grafic SRL', 'Lei', 1, 55, '2031-03-22'),
    ('2031-04-01', 'ExtrInc', 'I3', 'Datornic Grafic SRL', 'Lei', 1, 1000, '2031-04-01');
)sql"_s);
    // The clock must be set before the analysis is chosen, because the choice fills in the default
    // period: on 15 April 2031 that is 1 to 31 March.
    platform::setClock([] { return QDateTime(QDate(2031, 4, 15), QTime(9, 0)); });
    choose(u"Incasari in perioada"_s);
    EXPECT_EQ(f->dtpDataIncep()->date(), QDate(2031, 3, 1));
    EXPECT_EQ(f->dtpDataSf()->date(), QDate(2031, 3, 31));
    runChart();
    // The two receipts give 123 + 7 = 130. The OP document of 55 is not counted as a collection,
    // and the 1000 of 1 April lie past the end of the period.
    EXPECT_EQ(points(), (std::vector<Point>{{u"Datornic Grafic SRL"_s, 130}}));
}

TEST_F(Charts, TheTimeSeriesFiltersByABoundPatternLikeOrIlike)
{
    // Document T3 has no data_listare and must not count: April comes to 2 * 40 + 4 = 84, without
    // the 1000 of T3.
    sql(db.name(), uR"sql(
insert into articol (articol, um, proc_tva, da_nu_stocabil) values
    ('Medicament X', 'buc', 9, true), ('medicament y', 'buc', 9, true), ('O''Brien tablete', 'buc', 9, true);
insert into doc (data_doc, tip_doc, nr_doc, moneda, curs, data_listare) values
    ('2031-03-12', 'FactCI', 'T1', 'Lei', 1, '2031-03-12'),
    ('2031-04-02', 'FactCI', 'T2', 'Lei', 1, '2031-04-02'),
    ('2031-04-03', 'FactCI', 'T3', 'Lei', 1, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) values
    ('2031-03-12', 'FactCI', 'T1', 1, 'Medicament X', 1, 11, 9),
    ('2031-03-12', 'FactCI', 'T1', 2, 'medicament y', 1, 22, 9),
    ('2031-04-02', 'FactCI', 'T2', 1, 'O''Brien tablete', 2, 40, 9),
    ('2031-04-02', 'FactCI', 'T2', 2, 'medicament y', 1, 4, 9),
    ('2031-04-03', 'FactCI', 'T3', 1, 'medicament y', 1, 1000, 9);
)sql"_s);
    choose(u"Vanzari in Timp"_s);
    EXPECT_TRUE(f->gbFiltru()->isVisibleTo(f));
    EXPECT_FALSE(f->gbRelevanta()->isVisibleTo(f));
    EXPECT_EQ(f->cbFiltruColoana()->currentText(), u"articol"_s);
    f->dtpDataIncep()->setDate({2031, 3, 1});
    f->dtpDataSf()->setDate({2031, 4, 30});
    // A month label is year and month, so 31/03 is March 2031; a day label is month and day, so
    // 04/02 is 2 April. With caseBox 0 the pattern med% finds just medicament y, 22 in March; with
    // 1 it also finds Medicament X, 22 + 11 = 33. An empty pattern filters nothing, and the last
    // pattern matches no article, so there are no points.
    const struct {
        QString grouping;
        QString pattern;
        int caseBox;
        std::vector<Point> expected;
    } cases[] = {
        {u"luna"_s, u""_s, 0, {{u"31/03"_s, 100 + 50 + 30 + 20 + 10 + 5 + 33}, {u"31/04"_s, 84}}},
        {u"luna"_s, u"med%"_s, 0, {{u"31/03"_s, 22}, {u"31/04"_s, 4}}},
        {u"luna"_s, u"med%"_s, 1, {{u"31/03"_s, 33}, {u"31/04"_s, 4}}},
        {u"zi"_s, u"O'B%"_s, 0, {{u"04/02"_s, 80}}},
        {u"zi"_s, u"%'; delete from doc; --"_s, 1, {}},
    };
    for (const auto &c : cases) {
        f->cbGrupare()->setCurrentText(c.grouping);
        f->edFiltru()->setText(c.pattern);
        f->cbCaseSensitive()->setCurrentIndex(c.caseBox);
        runChart();
        EXPECT_EQ(points(), c.expected) << c.pattern.toStdString() << ' ' << c.caseBox;
        EXPECT_FALSE(f->lastQuery().sql.contains(u"'%"_s)) << "the pattern is bound";
        if (!c.pattern.isEmpty()) {
            // The parameter holds the text as typed, with the apostrophe not doubled, because a
            // bound value is never parsed as SQL.
            EXPECT_EQ(f->lastQuery().params.value(u"pFiltru"_s).toString(), c.pattern);
        }
    }
    // The documents are still there after a pattern that contained a delete statement.
    EXPECT_GT(scalar(db.name(), u"select count(*) from doc"_s).toInt(), 0);
}

TEST_F(Charts, TypeSwitchesWithoutAQueryAndMarksFollowTheDisplayChoice)
{
    agents(2, true);
    EXPECT_TRUE(qobject_cast<QBarSeries *>(f->DbChGrafic()->chart()->series().value(0)));
    // The shares are taken of the sum of the drawn points, 100 + 50 + 65 = 215: 100 / 215 is 46,51
    // %, 50 / 215 is 23,26 % and 65 / 215 is 30,23 %.
    EXPECT_EQ(f->DbChGrafic()->markTexts(), (QStringList{u"46,51 %"_s, u"23,26 %"_s, u"30,23 %"_s}));

    // the rows are gone from the server: every switch below draws the same data again
    sql(db.name(), u"delete from doc_poz where data_doc between '2031-03-01' and '2031-03-31'"_s);
    const std::vector<double> drawn{100, 50, 65};
    // Type 0 comes last because the form already starts with vertical bars; setting it first would
    // change nothing and so prove nothing.
    const struct {
        int tip;
        const QMetaObject *series;
    } kinds[] = {{1, &QHorizontalBarSeries::staticMetaObject},
                 {2, &QPieSeries::staticMetaObject},
                 {3, &QLineSeries::staticMetaObject},
                 {0, &QBarSeries::staticMetaObject}};
    for (const auto &k : kinds) {
        f->cbTip()->setCurrentIndex(k.tip);
        // Exactly one series means that the previous one was removed, not drawn over.
        ASSERT_EQ(f->DbChGrafic()->chart()->series().size(), 1);
        // Comparing the meta objects demands the exact class, where a cast would also accept a
        // derived one.
        EXPECT_EQ(f->DbChGrafic()->chart()->series()[0]->metaObject(), k.series) << k.tip;
        EXPECT_EQ(seriesValues(), drawn) << k.tip;
    }
    // the labels are the axis' names of the points, and the pie's legend names its slices
    for (int tip : {0, 3}) {
        // Vertical bars and lines have the point names on the horizontal axis. Horizontal bars
        // swap the axes, so their names are looked up on the vertical one below.
        f->cbTip()->setCurrentIndex(tip);
        const QList<QAbstractAxis *> axes = f->DbChGrafic()->chart()->axes(Qt::Horizontal);
        ASSERT_EQ(axes.size(), 1);
        auto *names = qobject_cast<QCategoryAxis *>(axes[0]);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->categoriesLabels(), (QStringList{u"A"_s, u"B"_s, u"ALTELE"_s})) << tip;
    }
    f->cbTip()->setCurrentIndex(1);
    auto *left = qobject_cast<QCategoryAxis *>(f->DbChGrafic()->chart()->axes(Qt::Vertical).value(0));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->categoriesLabels(), (QStringList{u"A"_s, u"B"_s, u"ALTELE"_s}));
    f->cbTip()->setCurrentIndex(2);
    auto *pie = qobject_cast<QPieSeries *>(f->DbChGrafic()->chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    // A slice carries its mark, here the share, so the name of the point can be read only from the
    // legend.
    EXPECT_EQ(pie->slices()[0]->label(), u"46,51 %"_s);
    QStringList legend;
    for (QLegendMarker *m : f->DbChGrafic()->chart()->legend()->markers(pie))
        legend << m->label();
    EXPECT_EQ(legend, (QStringList{u"A"_s, u"B"_s, u"ALTELE"_s}));

    // Choice 1 marks the horizontal coordinate: for vertical bars that is the point's position 0,
    // 1, 2, for horizontal bars it is the amount. Choice 2 gives the name, choice 3 the amount on
    // a line chart, and choice 0 the share.
    const struct {
        int afisare;
        int tip;
        QStringList marks;
    } marks[] = {
        {1, 0, {u"0"_s, u"1"_s, u"2"_s}},
        {1, 1, {u"100"_s, u"50"_s, u"65"_s}},
        {2, 0, {u"A"_s, u"B"_s, u"ALTELE"_s}},
        {3, 3, {u"100"_s, u"50"_s, u"65"_s}},
        {0, 1, {u"46,51 %"_s, u"23,26 %"_s, u"30,23 %"_s}},
    };
    for (const auto &m : marks) {
        f->cbTip()->setCurrentIndex(m.tip);
        clickItem(f->Afisare(), m.afisare);
        EXPECT_EQ(f->DbChGrafic()->markTexts(), m.marks) << m.afisare << ' ' << m.tip;
    }

    f->cb3D()->setChecked(true);
    EXPECT_TRUE(f->DbChGrafic()->isShaded());
    EXPECT_TRUE(f->DbChGrafic()->chart()->isDropShadowEnabled());
    f->cbLegenda()->setChecked(false);
    EXPECT_FALSE(f->DbChGrafic()->chart()->legend()->isVisible());
    f->cbLegenda()->setChecked(true);
    EXPECT_TRUE(f->DbChGrafic()->chart()->legend()->isVisible());
}

// Uses a chart view without the form or a query. Two points named X must not merge, as they would
// if points were keyed by name, and the third point has no value yet keeps its place.
TEST_F(Charts, RepeatedLabelsStaySeparatePoints)
{
    ui::ChartView chart;
    chart.resize(500, 300);
    chart.showPoints({u"X"_s, u"X"_s, u"Y"_s}, {1.0, 2.0, std::nullopt});
    for (Kind k : {Kind::VBar, Kind::HBar, Kind::Line, Kind::Pie}) {
        chart.setSeriesKind(k);
        chart.setMarkStyle(Marks::Label);
        EXPECT_EQ(chart.markTexts(), (QStringList{u"X"_s, u"X"_s, u"Y"_s}));
        QAbstractSeries *s = chart.chart()->series().value(0);
        int count = 0;
        if (auto *bars = qobject_cast<QAbstractBarSeries *>(s))
            count = bars->barSets()[0]->count();
        else if (auto *pie = qobject_cast<QPieSeries *>(s))
            count = int(pie->count());
        else if (auto *line = qobject_cast<QLineSeries *>(s))
            count = int(line->count());
        // Each chart type must hold three entries, including the one without a value.
        EXPECT_EQ(count, 3) << int(k);
    }
    chart.setMarkStyle(Marks::Value);
    // A missing value has an empty mark rather than a zero, and whole amounts are written without
    // decimals.
    EXPECT_EQ(chart.markTexts(), (QStringList{u"1"_s, u"2"_s, u""_s}));

    // more points than names fit: every point is drawn, every k-th one named
    QStringList days;
    std::vector<std::optional<double>> values;
    for (int i = 0; i < 300; ++i) {
        // 300 days from 1 January stay within one year, so the labels do not repeat.
        days << QDate(2031, 1, 1).addDays(i).toString(u"MM/dd"_s);
        values.push_back(i);
    }
    chart.setSeriesKind(Kind::VBar);
    chart.showPoints(days, values);
    auto *bars = qobject_cast<QAbstractBarSeries *>(chart.chart()->series().value(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->barSets()[0]->count(), 300);
    auto *names = qobject_cast<QCategoryAxis *>(chart.chart()->axes(Qt::Horizontal).value(0));
    ASSERT_NE(names, nullptr);
    // The names are thinned out to what fits the width: fewer than 30 and more than 3 of the 300,
    // starting with the first. Bars and marks keep their full number.
    EXPECT_LT(names->count(), 30);
    EXPECT_GT(names->count(), 3);
    EXPECT_EQ(names->categoriesLabels().value(0), u"01/01"_s);
    EXPECT_EQ(chart.markTexts().size(), 300);
}

TEST_F(Charts, AGrabAndTheBitmapExportShowTheChart)
{
    agents(2, true);
    f->resize(1000, 700);
    QTemporaryDir dir;
    const QString png = dir.filePath(u"grafic.png"_s);
    ASSERT_TRUE(f->DbChGrafic()->grab().save(png, "PNG"));
    QImage image(png);
    EXPECT_EQ(image.size(), f->DbChGrafic()->size());
    QSet<QRgb> colours;
    // Looks at every seventh pixel in both directions; more than one colour means that the picture
    // is not a blank area.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 1);

    // Names the folder that the export proposes; it is unset right after the click, because the
    // environment belongs to the whole process.
    qputenv("KUV_EXPORT_DIR", QFile::encodeName(dir.path()));
    QString offered, filter;
    // Stands in for the file dialog: it records what was offered and returns the proposed path,
    // like an operator who accepts it.
    TfrmAnaliza_Grafice::setSaveDialog([&](QWidget *, const QString &fl, const QString &proposed) {
        offered = proposed;
        filter = fl;
        return proposed;
    });
    f->btnExport()->click();
    qunsetenv("KUV_EXPORT_DIR");
    EXPECT_EQ(filter, u"*.bmp"_s);
    EXPECT_EQ(QFileInfo(offered).fileName(), u"Chart.bmp"_s);
    // canonicalPath resolves symbolic links, so two spellings of the same temporary folder compare
    // equal.
    EXPECT_EQ(QDir(QFileInfo(offered).absolutePath()).canonicalPath(), QDir(dir.path()).canonicalPath());
    QFile bmp(offered);
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    // A bitmap file starts with the letters BM, which proves the format whatever the file's
    // extension says.
    EXPECT_EQ(bmp.read(2), QByteArray("BM"));
    EXPECT_TRUE(QImage(offered).size() == f->DbChGrafic()->size());
    // Closed before the file is removed, as Windows does not delete a file that is still open.
    bmp.close();

    // cancel writes nothing; a folder that does not exist is named
    QFile::remove(offered);
    // An empty path is what a cancelled dialog returns. The file was removed just before, so
    // finding it again would mean that the export wrote it.
    TfrmAnaliza_Grafice::setSaveDialog([](QWidget *, const QString &, const QString &) { return QString(); });
    f->btnExport()->click();
    EXPECT_FALSE(QFile::exists(offered));
    const QString missing = dir.filePath(u"nu-exista/Chart.bmp"_s);
    TfrmAnaliza_Grafice::setSaveDialog([&](QWidget *, const QString &, const QString &) { return missing; });
    h.sink->shown.clear();
    f->btnExport()->click();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    // The message shows the path with the separators of the operator's system, so the expected
    // text is converted in the same way.
    EXPECT_TRUE(h.sink->shown[0].text.contains(QDir::toNativeSeparators(missing)));
    EXPECT_TRUE(h.sink->shown[0].text.startsWith(u"Fisierul "_s));
}

TEST_F(Charts, ListarePrintsOneLandscapePageAndReportsAFailingPrinterOnly)
{
    agents(2, true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"grafic.pdf"_s);
    QString target = pdf;
    // Each job gets a new printer that writes a PDF. target is captured by reference, so changing
    // it later redirects the next job without a new factory.
    platform::setPrinterFactory([&] {
        auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
        p->setOutputFormat(QPrinter::PdfFormat);
        p->setOutputFileName(target);
        return p;
    });
    for (bool landscape : {true, false}) {
        // Removed before each run, so pdfinfo cannot read the page left by the previous
        // orientation.
        QFile::remove(pdf);
        f->cbLandscape()->setChecked(landscape);
        h.sink->shown.clear();
        f->btnListare()->click();
        EXPECT_EQ(h.sink->texts(), QStringList{u"S-a terminat listarea la imprimanta"_s});
        // Needs the pdfinfo program on the search path; if it cannot be started, the page check
        // below fails.
        const QString info = run(u"pdfinfo"_s, {pdf});
        EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+1\\n"_s))) << info.toStdString();
        const QRegularExpressionMatch size = QRegularExpression(u"Page size:\\s+([\\d.]+) x ([\\d.]+)"_s).match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        // A page wider than it is high is landscape, and this must agree with the check box in
        // both runs.
        EXPECT_EQ(size.captured(1).toDouble() > size.captured(2).toDouble(), landscape) << info.toStdString();
    }

    // The folder does not exist, so the PDF cannot be created. The sink must then hold the failure
    // alone, without the message that printing has finished.
    target = dir.filePath(u"nu-exista/grafic.pdf"_s);
    h.sink->shown.clear();
    f->btnListare()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{u"Listarea nu a reusit: fisierul %1 nu poate fi scris"_s.arg(
                                   QDir::toNativeSeparators(target))});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // the workstation's own printer: with none installed, the job has nowhere to go
    platform::setPrinterFactory({});
    // With a printer installed the click would send it a real page, so the last check runs only
    // where there is none.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        return;
    h.sink->shown.clear();
    f->btnListare()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{u"Listarea nu a reusit: nu este instalata nici o imprimanta"_s});
}

TEST_F(Charts, TheFilterPickerTakesTheArticleAndWaitsForTheGroupWindow)
{
    choose(u"Vanzari in Timp"_s);
    EXPECT_TRUE(f->btnFiltru()->isEnabled());
    // Registered before the click, because the click does not return until the modal list is
    // closed; the function works on the list while it is open.
    testing_support::whenModal([](QDialog *d) {
        auto *list = qobject_cast<masterdata::TfrmArticol *>(d);
        ASSERT_NE(list, nullptr);
        list->cxComboBox_Criteriu()->setEditText(u"articol"_s);
        // Typed in lower case while the article is stored as Articol grafic, so the search must
        // ignore case.
        list->cxTextEdit1()->setText(u"articol grafic"_s);
        list->CautaClick();
        testing_support::select(list, u"articol"_s, u"Articol grafic"_s);
        list->OkClick();
    });
    f->btnFiltru()->click();
    EXPECT_EQ(f->edFiltru()->text(), u"Articol grafic"_s);
    EXPECT_NE(ui::FormRegistry::instance().instanceOf(QString::fromLatin1(masterdata::articleCardClass)), nullptr);

    // cancel keeps the text
    testing_support::whenModal([](QDialog *d) { d->reject(); });
    f->btnFiltru()->click();
    EXPECT_EQ(f->edFiltru()->text(), u"Articol grafic"_s);

    // the group window taken out of the registry: its "..." is off until it is registered
    ui::FormRegistry::instance().remove(u"TfrmGrupa_articol"_s);
    f->cbFiltruColoana()->setCurrentText(u"grupa_articol"_s);
    EXPECT_FALSE(f->btnFiltru()->isEnabled());
    // A plain widget is enough here, since the button depends on the name being registered. It
    // must follow the registry at once, without the column being chosen again.
    ui::FormRegistry::instance().add(u"TfrmGrupa_articol"_s, [] { return new QWidget; });
    EXPECT_TRUE(f->btnFiltru()->isEnabled());
    ui::FormRegistry::instance().remove(u"TfrmGrupa_articol"_s);
    EXPECT_FALSE(f->btnFiltru()->isEnabled());
    f->cbFiltruColoana()->setCurrentText(u"articol"_s);
    EXPECT_TRUE(f->btnFiltru()->isEnabled());
}

TEST_F(Charts, TheChoiceAndItsConditionsStayAcrossShows)
{
    choose(u"Vanzari Produse"_s);
    f->DaNuHolding()->setItemIndex(2);
    f->close();
    f->show();
    EXPECT_EQ(f->cbRaport()->count(), 6);
    // The combo box shows no choice after the form is reopened while run stays enabled, so the
    // button does not depend on the combo box's current index.
    EXPECT_EQ(f->cbRaport()->currentIndex(), -1);
    EXPECT_TRUE(f->btnRuleaza()->isEnabled());
    EXPECT_EQ(f->DaNuHolding()->itemIndex(), 2);
    // The lookup ignores case and returns a position counted from zero, or -1 for a name that is
    // not in the list.
    EXPECT_EQ(analyses::charts::StringCase(u"vanzari IN timp"_s, analyses::charts::chartAnalysisNames()), 4);
    EXPECT_EQ(analyses::charts::StringCase(u"nimic"_s, analyses::charts::chartAnalysisNames()), -1);
}

// Sales are grouped by the supplier set on the article. Moving G1 to the second article gives that
// one's supplier 100 and leaves the first 215 - 100 = 115, which puts it in front.
TEST_F(Charts, SalesBySupplierGroupTheArticlesUsualSupplier)
{
    sql(db.name(), uR"sql(
insert into articol (articol, um, proc_tva, da_nu_stocabil, furnizor) values ('Articol grafic 2', 'buc', 19, true, 'Furnizor Doi SRL');
update articol set furnizor = 'Furnizor Unu SRL' where articol = 'Articol grafic';
update doc_poz set articol = 'Articol grafic 2' where data_doc = '2031-03-02' and nr_doc = 'G1';
)sql"_s);
    choose(u"Vanzari Produse"_s);
    f->cbGrupare()->setCurrentText(u"furnizor"_s);
    ASSERT_EQ(f->cbGrupare()->currentText(), u"furnizor"_s);
    f->dtpDataIncep()->setDate({2031, 3, 1});
    f->dtpDataSf()->setDate({2031, 3, 31});
    runChart();
    EXPECT_EQ(points(), (std::vector<Point>{{u"Furnizor Unu SRL"_s, 115}, {u"Furnizor Doi SRL"_s, 100}}));
}

// Whichever analysis is chosen, the window keeps to the operator's 1366 px screen with the whole
// chart inside it, and the time series' filter box holds an article's name.
TEST_F(Charts, EveryAnalysisFitsTheSmallestScreen)
{
    f->resize(ui::smallestScreen.width(), ui::smallestScreen.height() - 72);
    for (const QString &name : analyses::charts::chartAnalysisNames()) {
        SCOPED_TRACE(name.toStdString());
        choose(name);
        // Choosing an analysis shows and hides groups, and Qt lays them out later, when events are
        // processed. Without this line and the activate below, the sizes would still be those of
        // the previous analysis.
        QApplication::processEvents();
        f->layout()->activate();
        EXPECT_LE(f->minimumSizeHint().width(), ui::smallestScreen.width());
        EXPECT_LE(f->width(), ui::smallestScreen.width());
        // The chart's corner is converted to the form's coordinates, so that its rectangle can be
        // compared with the form's.
        const QRect chart(f->DbChGrafic()->mapTo(f, QPoint(0, 0)), f->DbChGrafic()->size());
        EXPECT_TRUE(f->rect().contains(chart));
    }
    choose(u"Vanzari in Timp"_s);
    QApplication::processEvents();
    ASSERT_TRUE(f->edFiltru()->isVisible());
    // An article of the demo of the usual length.
    const QString article = scalar(db.name(), u"select articol from articol order by length(articol), articol "
                                                u"offset (select count(*) / 2 from articol) limit 1"_s).toString();
    // The name is measured in the edit's own font, so the check follows the font in use.
    EXPECT_GE(f->edFiltru()->width(), f->edFiltru()->fontMetrics().horizontalAdvance(article)) << article.toStdString();
}

// The value axis reads as the grid's numbers: round ticks with the operator's separators, and
// decimals only where the ticks need them.
TEST_F(Charts, TheValueAxisHasRoundTicksInTheOperatorsFormat)
{
    // Large amounts, an amount below zero and small fractions. In the first two the steps are
    // whole numbers and need no decimals; in the last they are small enough to need one.
    struct Case {
        std::vector<std::optional<double>> values;
        QString format; // the grid's format of the ticks
    } cases[] = {
        {{482753.7, 120000.5, 9000.25}, u"#,##0"_s},
        {{-2500.5, 75000}, u"#,##0"_s},
        {{0.3, 1.27}, u"#,##0.0"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        ui::ChartView chart;
        chart.resize(900, 500);
        chart.show();
        QStringList labels;
        // The points are named A, B, C, so their names can be told apart from the numbers beside
        // the axis.
        for (size_t i = 0; i < c.values.size(); ++i)
            labels << QString(QChar(u'A' + int(i)));
        chart.showPoints(labels, c.values);
        QApplication::processEvents();
        auto *axis = qobject_cast<QValueAxis *>(chart.chart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(axis, nullptr);
        // The texts drawn beside the axis.
        QStringList drawn;
        // Collects the visible texts of the whole scene and leaves out the point names; what
        // remains should be the axis numbers.
        for (QGraphicsItem *item : chart.chart()->scene()->items())
            if (auto *text = dynamic_cast<QGraphicsTextItem *>(item))
                if (text->isVisible() && !text->toPlainText().isEmpty() && !labels.contains(text->toPlainText()))
                    drawn << text->toPlainText();
        // One text for each tick, which also shows that no other text slipped into the list.
        ASSERT_EQ(drawn.size(), axis->tickCount()) << drawn.join(u' ').toStdString();
        const double step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
        // Splits the step into a power of ten and a leading digit: a step of 20000 gives the unit
        // 10000 and the digit 2. A 10 is accepted as well, because rounding can leave a step just
        // under a power of ten, which makes the unit one size smaller.
        const double unit = std::pow(10.0, std::floor(std::log10(step)));
        const double mantissa = std::round(step / unit);
        EXPECT_TRUE(mantissa == 1 || mantissa == 2 || mantissa == 5 || mantissa == 10) << step;
        // The axis reaches down to zero even when all amounts are positive, so bars keep their
        // true proportions.
        EXPECT_LE(axis->min(), 0);
        for (int t = 0; t < axis->tickCount(); ++t) {
            const double tick = axis->min() + t * step;
            // Each tick must be a whole multiple of the step, so zero is among the possible ticks;
            // the tolerance absorbs floating-point error in the division.
            EXPECT_NEAR(tick / step, std::round(tick / step), 1e-9) << tick;
            // The expected text comes from the grid's own number formatting, so axis and grid
            // cannot drift apart unnoticed.
            EXPECT_TRUE(drawn.contains(ui::formatNumber(tick, c.format)))
                << ui::formatNumber(tick, c.format).toStdString() << " in " << drawn.join(u' ').toStdString();
        }
    }
}
