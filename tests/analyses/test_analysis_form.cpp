#include "analyses/base/analysis_form.h"
#include "analyses/base/analysis_registry.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "ui/busy_bar.h"
#include "ui/data_grid.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_export.h"
#include "formats/xlsx_reader.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QSignalSpy>
#include <QFocusEvent>
#include <QTest>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <memory>

using analyses::AnalysisForm;
using analyses::AnalysisSpec;
using analyses::PeriodDefault;
using analyses::SearchKind;
using shell::gl;
using testing_support::Harness;
using testing_support::pg;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;

namespace {

struct FixedClock {
    explicit FixedClock(const QDate &d) { platform::setClock([d] { return QDateTime(d, QTime(10, 0)); }); }
    ~FixedClock() { platform::setClock({}); }
};

AnalysisSpec dataListSpec()
{
    AnalysisSpec s;
    s.className = QStringLiteral("TfrmTest");
    s.componentName = QStringLiteral("frmTest");
    s.caption = QStringLiteral("Test");
    s.sql = QStringLiteral("select data_incep, data_sf, moneda_raportare, curs_raportare, 'x'::text as t, null::text as gol from data_list");
    s.currency = true;
    s.search = SearchKind::Busy;
    s.period = PeriodDefault::AccountingDates;
    s.quickFilterFields = {QStringLiteral("gol"), QStringLiteral("t")};
    s.footerSums = {QStringLiteral("curs_raportare")};
    return s;
}

// A whole analysis in one declaration: the period through data_list, and two totals boxes read
// from a row that exists only for periods before 2030.
const AnalysisSpec periodTotals[] = {{
    .className = "TfrmTestTotaluri",
    .caption = "Test totaluri",
    .sql = "select data_incep, data_sf from data_list",
    .totals = {.sql = "select to_char(data_incep, 'DD.MM.YYYY') as incep, null::text as gol from data_list"
                      " where data_incep < '2030-01-01'",
               .boxes = {{.caption = "Inceput=", .field = "incep"}, {.caption = "Gol=", .field = "gol"}}},
}};

} // namespace

class Analysis : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        gl().glData_co = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        gl().glData_co_incep = gl().glData_co;
        gl().glData_co_sf = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
    }
};

TEST_F(Analysis, CurrencyAndRateAreCheckedBeforeAnythingIsWritten)
{
    AnalysisForm f(dataListSpec());
    f.show();
    EXPECT_EQ(f.Edit2()->text(), QStringLiteral("Lei"));
    EXPECT_EQ(f.Edit3()->text(), QStringLiteral("1"));
    const QString stored = QStringLiteral("select coalesce(moneda_raportare, '') || '/' || coalesce(curs_raportare::text, '') from data_list");
    const QString before = scalar(db.name(), stored).toString();
    const struct {
        const char *currency, *rate, *message;
    } bad[] = {{"", "0", "Completati moneda de referinta !"},   {"EUR", "", "Completati cursul de referinta pozitiv !"},
               {"EUR", "0", "Completati cursul de referinta pozitiv !"}, {"EUR", "-1", "Completati cursul de referinta pozitiv !"},
               {"EUR", "abc", "Completati cursul de referinta pozitiv !"}, {"EUR", "1.234,5", "Completati cursul de referinta pozitiv !"},
               {"EUR", "4 976", "Completati cursul de referinta pozitiv !"}, {"EUR", "5e0", "Completati cursul de referinta pozitiv !"},
               {"EUR", "0,000", "Completati cursul de referinta pozitiv !"}, {"EUR", "4,97 lei", "Completati cursul de referinta pozitiv !"}};
    for (const auto &c : bad) {
        h.sink->shown.clear();
        f.Edit2()->setText(QLatin1String(c.currency));
        f.Edit3()->setText(QLatin1String(c.rate));
        f.Cauta();
        EXPECT_EQ(h.sink->texts(), QStringList{QLatin1String(c.message)}) << c.currency << " " << c.rate;
        EXPECT_EQ(f.rows().rowCount(), 0) << "the query must not run";
    }
    EXPECT_EQ(scalar(db.name(), stored).toString(), before);

    // The rate is read with the desktop's decimal separator or with a point, never as thousands.
    const struct {
        const char *typed;
        double stored;
    } good[] = {{"4.976", 4.976}, {"4.9765", 4.9765}, {"4,9765", 4.9765}, {" 0.5 ", 0.5}, {"12", 12}};
    for (const auto &c : good) {
        h.sink->shown.clear();
        f.Edit2()->setText(QStringLiteral("EUR"));
        f.Edit3()->setText(QLatin1String(c.typed));
        f.Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << c.typed;
        ASSERT_EQ(f.rows().rowCount(), 1) << c.typed;
        EXPECT_DOUBLE_EQ(f.rows().toDouble(0, QStringLiteral("curs_raportare")), c.stored) << c.typed;
    }

    h.sink->shown.clear();
    f.Edit2()->setText(QStringLiteral("EUR"));
    f.Edit3()->setText(QStringLiteral("4,9750"));
    f.Cauta();
    EXPECT_TRUE(h.sink->shown.empty());
    ASSERT_EQ(f.rows().rowCount(), 1);
    EXPECT_EQ(f.rows().date(0, QStringLiteral("data_incep")), QDate(2024, 3, 1));
    EXPECT_EQ(f.rows().date(0, QStringLiteral("data_sf")), QDate(2024, 3, 31));
    EXPECT_EQ(f.rows().text(0, QStringLiteral("moneda_raportare")), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(f.rows().toDouble(0, QStringLiteral("curs_raportare")), 4.975);
    EXPECT_EQ(f.LabelNo()->text(), QStringLiteral("Nr.Inregistrari:1"));
    EXPECT_EQ(f.grid()->footerText(f.grid()->columnIndex(QStringLiteral("curs_raportare"))), QStringLiteral("4,98"));
}

TEST_F(Analysis, DefaultPeriods)
{
    FixedClock clock(QDate(2024, 1, 31));
    const struct {
        PeriodDefault variant;
        QDate co;
        QDate start, end;
    } cases[] = {
        {PeriodDefault::AccountingDates, {2024, 3, 1}, {2024, 3, 1}, {2024, 3, 31}},
        // The accounting date to the end of its month, whatever glData_co_sf says (here the 14th of the next).
        {PeriodDefault::AccountingDateToEndOfMonth, {2024, 3, 15}, {2024, 3, 15}, {2024, 3, 31}},
        {PeriodDefault::AccountingDateToEndOfMonth, {2024, 2, 1}, {2024, 2, 1}, {2024, 2, 29}},
        // The month of the day before the accounting date, up to that day.
        {PeriodDefault::MonthBeforeAccounting, {2025, 7, 1}, {2025, 6, 1}, {2025, 6, 30}},
        {PeriodDefault::MonthBeforeAccounting, {2024, 1, 1}, {2023, 12, 1}, {2023, 12, 31}},
        {PeriodDefault::MonthBeforeAccounting, {2024, 3, 1}, {2024, 2, 1}, {2024, 2, 29}},
        {PeriodDefault::MonthBeforeAccounting, {2024, 3, 15}, {2024, 3, 1}, {2024, 3, 14}},
        {PeriodDefault::YearToEndOfMonth, {}, {2024, 1, 1}, {2024, 1, 31}},
        {PeriodDefault::MonthToToday, {}, {2024, 1, 1}, {2024, 1, 31}},
        {PeriodDefault::YesterdayToday, {}, {2024, 1, 30}, {2024, 1, 31}},
        {PeriodDefault::TodayToday, {}, {2024, 1, 31}, {2024, 1, 31}},
        {PeriodDefault::DaysBack30, {}, {2024, 1, 1}, {2024, 1, 31}},
    };
    for (const auto &c : cases) {
        gl().glData_co = QDateTime(c.co, QTime(0, 0));
        gl().glData_co_sf = QDateTime(c.co.addMonths(1).addDays(-1), QTime(0, 0));
        const auto [s, e] = analyses::defaultPeriod(c.variant);
        EXPECT_EQ(s, c.start) << int(c.variant) << " " << c.co.toString().toStdString();
        EXPECT_EQ(e, c.end) << int(c.variant);
    }
    gl().glEmitent_select_zile_doc = 10;
    EXPECT_EQ(analyses::defaultPeriod(PeriodDefault::DocumentDays).first, QDate(2024, 1, 21));

    // From the database: the end is the last day of the start's month; without an accounting date,
    // the month after the opening balance.
    const struct {
        const char *co, *soldInitial;
        QDate start, end;
    } db_cases[] = {
        {"2024-01-31", "2023-12-31", {2024, 1, 31}, {2024, 1, 31}},
        {"2024-03-31", "2023-12-31", {2024, 3, 31}, {2024, 3, 31}},
        {"2024-02-10", "2023-12-31", {2024, 2, 10}, {2024, 2, 29}},
        {"2023-02-01", "2022-12-31", {2023, 2, 1}, {2023, 2, 28}},
        {nullptr, "2023-12-31", {2024, 1, 1}, {2024, 1, 31}},
    };
    for (const auto &c : db_cases) {
        sql(db.name(), QStringLiteral("update aplicatie set data_co = %1, data_sold_initial = '%2' where aplicatie = 'Contabilitate'")
                           .arg(c.co ? QStringLiteral("'%1'").arg(QLatin1String(c.co)) : QStringLiteral("null"), QLatin1String(c.soldInitial)));
        const auto [s, e] = analyses::defaultPeriod(PeriodDefault::AccountingMonthDb);
        EXPECT_EQ(s, c.start) << (c.co ? c.co : "null");
        EXPECT_EQ(e, c.end) << (c.co ? c.co : "null");
    }
}

TEST_F(Analysis, QuickFilterHideShowAndFirstShowOnlyPeriods)
{
    AnalysisSpec spec = dataListSpec();
    spec.closeQueryOnHide = true;
    spec.period = PeriodDefault::AccountingDates;
    spec.firstShowOnly = true;
    AnalysisForm f(spec);
    f.show();
    f.Cauta();
    ASSERT_EQ(f.grid()->engine().rows().size(), 1u);
    f.ComboBox1()->setCurrentText(QStringLiteral("t"));
    f.Edit1()->setText(QStringLiteral("y"));
    EXPECT_EQ(f.grid()->engine().rows().size(), 0u);
    f.Edit1()->setText(QStringLiteral("  X "));
    EXPECT_EQ(f.grid()->engine().rows().size(), 1u); // trimmed, any case
    // An empty text removes the filter, so the empty column keeps its rows.
    f.ComboBox1()->setCurrentText(QStringLiteral("gol"));
    f.Edit1()->setText(QString());
    EXPECT_EQ(f.grid()->engine().rows().size(), 1u);
    EXPECT_TRUE(f.grid()->engine().filter().isEmpty());

    // Hidden and shown again: the query was closed, the filter text and the operator's period stay.
    f.Edit1()->setText(QStringLiteral("q"));
    f.dataSf()->setDate(QDate(2024, 3, 20));
    f.grid()->view()->header()->moveSection(0, 2);
    const QByteArray layout = f.grid()->saveLayout();
    f.close();
    EXPECT_FALSE(f.isVisible());
    f.show();
    EXPECT_EQ(f.grid()->source()->rowCount(), 0);
    EXPECT_EQ(f.Edit1()->text(), QStringLiteral("q"));
    EXPECT_EQ(f.dataSf()->date(), QDate(2024, 3, 20));
    EXPECT_EQ(f.grid()->saveLayout(), layout);
}

TEST_F(Analysis, RoleColumnsHideListedColumnsAndSkipUnknownOnes)
{
    sql(db.name(), QStringLiteral("update emitent set rol_win = 'TEST' where emitent = 'KUV';"
                                  "insert into rol_forma_tabela_col(rol_win, forma_win, tabela, coloana, vizibil) values"
                                  " ('TEST', 'frmTest', '-', 't', false), ('TEST', 'frmTest', '-', 'nu_exista', false),"
                                  " ('TEST', 'frmAltul', '-', 'gol', false)"));
    AnalysisSpec spec = dataListSpec();
    spec.roleColumns = true;
    AnalysisForm f(spec);
    f.show();
    f.Cauta();
    EXPECT_TRUE(f.grid()->view()->isColumnHidden(f.grid()->columnIndex(QStringLiteral("t"))));
    EXPECT_FALSE(f.grid()->view()->isColumnHidden(f.grid()->columnIndex(QStringLiteral("gol"))));
    EXPECT_TRUE(h.sink->shown.empty());
}

// A column the role may not see is not offered by the column chooser, stays hidden when a layout
// that shows it is restored, and is written by no export.
TEST_F(Analysis, ARoleHiddenColumnIsNeitherOfferedNorRestoredNorExported)
{
    sql(db.name(), QStringLiteral("update emitent set rol_win = 'TEST' where emitent = 'KUV';"
                                  "insert into rol_forma_tabela_col(rol_win, forma_win, tabela, coloana, vizibil) values"
                                  " ('TEST', 'frmTest', '-', 't', false)"));
    AnalysisSpec spec = dataListSpec();
    spec.roleColumns = true;
    AnalysisForm f(spec);
    f.show();
    f.Cauta();
    ui::DataGrid *g = f.grid();
    const int t = g->columnIndex(QStringLiteral("t"));
    ASSERT_TRUE(g->view()->isColumnHidden(t));

    // "Alegere coloane" lists the other columns only.
    QStringList offered;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible()) {
                for (QAction *a : menu->actions())
                    if (a->menu() && a->text() == QLatin1String("Alegere coloane"))
                        for (QAction *c : a->menu()->actions())
                            offered << c->text();
                menu->close();
            }
    });
    emit g->view()->header()->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(offered.contains(QStringLiteral("gol")));
    EXPECT_FALSE(offered.contains(QStringLiteral("t"))) << offered.join(QLatin1Char('|')).toStdString();

    // A layout saved where the column was shown.
    QJsonDocument layout = QJsonDocument::fromJson(g->saveLayout());
    QJsonObject root = layout.object();
    QJsonArray columns = root.value(QStringLiteral("columns")).toArray();
    for (int i = 0; i < columns.size(); ++i)
        if (QJsonObject c = columns[i].toObject(); c.value(QStringLiteral("field")).toString() == QLatin1String("t")) {
            c[QStringLiteral("visible")] = true;
            c[QStringLiteral("width")] = 120;
            columns[i] = c;
        }
    root[QStringLiteral("columns")] = columns;
    g->restoreLayout(QJsonDocument(root).toJson());
    EXPECT_TRUE(g->view()->isColumnHidden(t));
    EXPECT_FALSE(g->visibleColumnOrder().contains(t));

    // Neither the spreadsheet nor the text carries it; even a section shown behind the grid's back.
    g->view()->setColumnHidden(t, false);
    QTemporaryDir dir;
    ui::exportXlsx(*g, dir.filePath(QStringLiteral("a.xlsx")), true);
    ui::exportText(*g, dir.filePath(QStringLiteral("a.txt")), true);
    const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(dir.filePath(QStringLiteral("a.xlsx")));
    QStringList captions;
    for (int c = 0; c < sheet.columnCount(); ++c)
        captions << sheet.value(0, c).toString();
    EXPECT_TRUE(captions.contains(g->captionOf(QStringLiteral("gol"))));
    EXPECT_FALSE(captions.contains(g->captionOf(QStringLiteral("t")))) << captions.join(QLatin1Char('|')).toStdString();
    QFile text(dir.filePath(QStringLiteral("a.txt")));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(text.readAll()).split(QStringLiteral("\r\n"));
    EXPECT_FALSE(lines.value(0).split(QLatin1Char('\t')).contains(g->captionOf(QStringLiteral("t")))) << lines.value(0).toStdString();
    EXPECT_FALSE(lines.value(1).split(QLatin1Char('\t')).contains(QStringLiteral("x"))) << lines.value(1).toStdString();
}

// An empty or impossible period stops the search with the box named, before anything is written;
// the server never sees an empty date.
TEST_F(Analysis, AnEmptyOrImpossiblePeriodStopsTheSearchNamingTheBox)
{
    const QString stored = QStringLiteral("select coalesce(data_incep::text, '') || '/' || coalesce(data_sf::text, '') from data_list");
    const struct {
        const char *start, *end, *message;
        SearchKind search;
    } cases[] = {
        {"", "31.03.2024", "Completati data de inceput!", SearchKind::Busy},
        {"01.03.2024", "", "Completati data de sfarsit!", SearchKind::Busy},
        {"", "", "Completati data de inceput!", SearchKind::Busy},
        {"31.02.2026", "31.03.2026", "Completati data de inceput!", SearchKind::Busy},
        {"01.03.2024", "32.13.2024", "Completati data de sfarsit!", SearchKind::Busy},
        {"  ", "31.03.2024", "Completati data de inceput!", SearchKind::Cursor},
        {"01.03.2024", "1.3.24", "Completati data de sfarsit!", SearchKind::Plain},
        {"", "31.03.2024", "Completati data de inceput!", SearchKind::Transaction},
    };
    for (const auto &c : cases) {
        AnalysisSpec spec = dataListSpec();
        spec.search = c.search;
        spec.currency = c.search == SearchKind::Busy;
        spec.sql = QStringLiteral("select data_incep, data_sf, 'x'::text as t, null::text as gol from data_list");
        spec.footerSums.clear();
        AnalysisForm f(spec);
        f.show();
        const QString before = scalar(db.name(), stored).toString();
        h.sink->shown.clear();
        f.dataIncep()->setText(QLatin1String(c.start));
        f.dataSf()->setText(QLatin1String(c.end));
        f.Cauta();
        const std::string what = std::string(c.start) + " - " + c.end;
        EXPECT_EQ(h.sink->texts(), QStringList{QLatin1String(c.message)}) << what;
        EXPECT_EQ(f.rows().columnCount(), 0) << what << ": the query must not run";
        EXPECT_EQ(scalar(db.name(), stored).toString(), before) << what;
    }
}

// Left with a text that is no date, a date box says so once the focus has settled; going to another
// window is not leaving it. A search clicked meanwhile leaves the word to the box.
TEST_F(Analysis, ADateBoxRefusesAnImpossibleDateAsItIsLeft)
{
    AnalysisSpec spec = dataListSpec();
    spec.currency = false;
    AnalysisForm f(spec);
    f.show();
    ui::DateEdit *box = f.dataIncep();
    auto leave = [box](Qt::FocusReason reason) {
        QFocusEvent out(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(box, &out);
    };
    const struct {
        const char *text;
        Qt::FocusReason reason;
        QStringList said;
    } cases[] = {
        {"31.02.2026", Qt::TabFocusReason, {"'31.02.2026' is not a valid date"}},
        {"29.02.2023", Qt::MouseFocusReason, {"'29.02.2023' is not a valid date"}},
        {"abc", Qt::BacktabFocusReason, {"'abc' is not a valid date"}},
        {"29.02.2024", Qt::TabFocusReason, {}},
        {"", Qt::TabFocusReason, {}},
        {"31.02.2026", Qt::ActiveWindowFocusReason, {}},
    };
    for (const auto &c : cases) {
        h.sink->shown.clear();
        box->setText(QLatin1String(c.text));
        leave(c.reason);
        QCoreApplication::processEvents();
        EXPECT_EQ(h.sink->texts(), c.said) << c.text;
        EXPECT_FALSE(box->refusalPending()) << c.text;
    }

    // Clicking "Cauta" out of an impossible date: one message, the box's own, and no search.
    h.sink->shown.clear();
    box->setText(QStringLiteral("31.02.2026"));
    leave(Qt::MouseFocusReason);
    f.Cauta();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral("'31.02.2026' is not a valid date")});
    EXPECT_EQ(f.rows().columnCount(), 0);
}

// Enter in either period box searches, as the button does.
TEST_F(Analysis, EnterInAPeriodBoxSearches)
{
    AnalysisSpec spec = dataListSpec();
    spec.currency = false;
    AnalysisForm f(spec);
    f.show();
    const struct {
        ui::DateEdit *box;
        QDate start;
    } cases[] = {{f.dataIncep(), QDate(2024, 3, 5)}, {f.dataSf(), QDate(2024, 3, 9)}};
    for (const auto &c : cases) {
        f.dataIncep()->setDate(c.start);
        QTest::keyClick(c.box, Qt::Key_Return);
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(f.rows().rowCount(), 1);
        EXPECT_EQ(f.rows().date(0, QStringLiteral("data_incep")), c.start);
    }
}

TEST_F(Analysis, TransactionSearchLeavesDataListUnchangedWhenTheViewFails)
{
    AnalysisSpec spec = dataListSpec();
    spec.currency = false;
    spec.search = SearchKind::Transaction;
    spec.sql = QStringLiteral("select 1 / (extract(year from data_incep)::int - 2024) from data_list");
    AnalysisForm f(spec);
    f.show();
    const QString stored = QStringLiteral("select coalesce(data_incep::text, '') from data_list");
    const QString before = scalar(db.name(), stored).toString();
    f.Cauta();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("division by zero")));
    EXPECT_EQ(scalar(db.name(), stored).toString(), before);
    // pgConn is usable afterwards (no transaction left open).
    f.dataIncep()->setDate(QDate(2025, 1, 1));
    h.sink->shown.clear();
    f.Cauta();
    EXPECT_TRUE(h.sink->shown.empty());
    EXPECT_EQ(f.rows().rowCount(), 1);
}

TEST_F(Analysis, TwoClientsKeepSeparatePeriods)
{
    // A second program: a data module of its own with sessions of another name.
    AnalysisForm f(dataListSpec());
    f.show();
    f.Cauta();
    const QString mine = QStringLiteral("select data_incep from data_list");
    EXPECT_EQ(dm->query(db::Conn::pgConnGrid, mine).date(0, 0), QDate(2024, 3, 1));
    sql(db.name(), QStringLiteral("set application_name = 'alt-program'"));
    sql(db.name(), QStringLiteral("update data_list set data_incep = '2030-01-01'"));
    EXPECT_EQ(dm->query(db::Conn::pgConnGrid, mine).date(0, 0), QDate(2024, 3, 1));
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select data_incep from data_list")).toDate(), QDate(2030, 1, 1));
}

// The search edits the row of data_list where there is one and adds it where the table is still
// empty: the per-client view of the company database, and a plain table without rows.
TEST_F(Analysis, SearchWritesDataListByAnUpdateElseAnInsert)
{
    const struct {
        const char *what;
        const char *setup;
    } cases[] = {
        {"per-client view", ""},
        {"plain empty table",
         "alter view data_list rename to data_list_vedere;"
         "create table data_list (data_incep date not null, data_sf date, data_incep_f date, data_sf_f date,"
         " data_incep_bal date, data_sf_bal date, moneda_raportare varchar(3), curs_raportare double precision)"},
    };
    for (const auto &c : cases) {
        if (*c.setup)
            sql(db.name(), QString::fromUtf8(c.setup));
        AnalysisForm f(dataListSpec());
        f.show();
        const struct {
            QDate start, end;
            const char *currency, *rate;
        } searches[] = {{{2025, 6, 1}, {2025, 6, 30}, "EUR", "5"}, {{2025, 7, 1}, {2025, 7, 15}, "USD", "4"}};
        for (const auto &s : searches) {
            f.dataIncep()->setDate(s.start);
            f.dataSf()->setDate(s.end);
            f.Edit2()->setText(QLatin1String(s.currency));
            f.Edit3()->setText(QLatin1String(s.rate));
            f.Cauta();
            EXPECT_TRUE(h.sink->shown.empty()) << c.what << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
            ASSERT_EQ(f.rows().rowCount(), 1) << c.what << " " << s.currency;
            EXPECT_EQ(f.rows().date(0, QStringLiteral("data_incep")), s.start) << c.what;
            EXPECT_EQ(f.rows().date(0, QStringLiteral("data_sf")), s.end) << c.what;
            EXPECT_EQ(f.rows().text(0, QStringLiteral("moneda_raportare")), QLatin1String(s.currency)) << c.what;
            EXPECT_EQ(f.rows().toDouble(0, QStringLiteral("curs_raportare")), QByteArray(s.rate).toDouble()) << c.what;
        }
    }
    // The second search edited the row the first one added.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from data_list")).toInt(), 1);
}

// A listed quick-filter field that the result lacks is not offered; a choice of it falls back to
// a field that filters.
TEST_F(Analysis, QuickFilterOffersOnlyColumnsOfTheResult)
{
    AnalysisSpec spec = dataListSpec();
    spec.quickFilterFields = {QStringLiteral("lipsa"), QStringLiteral("gol"), QStringLiteral("t")};
    spec.preselectedFilterField = QStringLiteral("t");
    AnalysisForm f(spec);
    f.show();
    f.ComboBox1()->setCurrentText(QStringLiteral("lipsa"));
    f.Edit1()->setText(QStringLiteral("y"));
    f.Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    QStringList items;
    for (int i = 0; i < f.ComboBox1()->count(); ++i)
        items << f.ComboBox1()->itemText(i);
    EXPECT_EQ(items, (QStringList{"gol", "t"}));
    EXPECT_EQ(f.ComboBox1()->currentText(), QStringLiteral("t"));
    // "y" is applied to "t" ('x'): no row is kept, where "lipsa" kept every row.
    EXPECT_EQ(f.grid()->engine().rows().size(), 0u);
    f.Edit1()->setText(QStringLiteral("x"));
    EXPECT_EQ(f.grid()->engine().rows().size(), 1u);
}

// A search lays the grid's lines out once: the quick filter's field changing with the result's
// columns, nothing typed, leaves the rows as they came instead of filtering them all again.
TEST_F(Analysis, AnEmptyQuickFilterLeavesTheSearchsRowsAlone)
{
    const auto firstSearch = [this](const QStringList &fields) {
        AnalysisSpec spec = dataListSpec();
        spec.quickFilterFields = fields;
        spec.preselectedFilterField = QStringLiteral("t");
        auto f = std::make_unique<AnalysisForm>(spec);
        f->show();
        f->ComboBox1()->setCurrentText(fields.first());
        QSignalSpy resets(f->grid()->view()->model(), &QAbstractItemModel::modelReset);
        f->Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f->ComboBox1()->currentText(), QStringLiteral("t"));
        EXPECT_EQ(f->grid()->engine().rows().size(), 1u);
        return std::make_pair(std::move(f), resets.count());
    };
    const auto [staying, stayingResets] = firstSearch({QStringLiteral("t"), QStringLiteral("gol")});
    auto [moving, movingResets] = firstSearch({QStringLiteral("lipsa"), QStringLiteral("gol"), QStringLiteral("t")});
    EXPECT_EQ(movingResets, stayingResets) << "the field moved from \"lipsa\" to \"t\"";
    // typing still filters, and clearing the text brings the row back
    moving->Edit1()->setText(QStringLiteral("y"));
    EXPECT_EQ(moving->grid()->engine().rows().size(), 0u);
    moving->Edit1()->clear();
    EXPECT_EQ(moving->grid()->engine().rows().size(), 1u);
}

// The busy bar's frames paint only the bar: once the rows have come, the grid is drawn when its
// columns and footer sums are in place too, after the bar's last frame, not half-way by a frame.
TEST_F(Analysis, TheGridIsDrawnAfterTheBusyBarsLastFrame)
{
    AnalysisForm f(dataListSpec());
    f.resize(900, 600);
    f.show();
    QCoreApplication::processEvents();
    struct Order : QObject {
        QWidget *grid;
        QStringList seen;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint) {
                if (qobject_cast<ui::TAnimationThread *>(o))
                    seen << QStringLiteral("bar");
                else if (auto *w = qobject_cast<QWidget *>(o); w && grid->isAncestorOf(w))
                    seen << QStringLiteral("grid");
            }
            return false;
        }
    } order;
    order.grid = f.grid();
    QObject::connect(f.grid()->view()->model(), &QAbstractItemModel::modelReset, &order, [&] { order.seen << QStringLiteral("rows"); });
    qApp->installEventFilter(&order);
    f.Cauta();
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&order);
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    const QString sequence = order.seen.join(QLatin1Char(' '));
    const qsizetype rowsCame = order.seen.lastIndexOf(QStringLiteral("rows"));
    const qsizetype lastFrame = order.seen.lastIndexOf(QStringLiteral("bar"));
    ASSERT_GE(rowsCame, 0) << sequence.toStdString();
    ASSERT_GT(lastFrame, rowsCame) << sequence.toStdString();
    EXPECT_EQ(order.seen.indexOf(QStringLiteral("grid"), rowsCame), lastFrame + 1) << sequence.toStdString();
    EXPECT_TRUE(f.grid()->updatesEnabled());
}

// Declared and registered in one line each, the form opens from the registry with its totals
// boxes beside the period; every search empties them and fills them from the totals row read
// after the period was written, and a search without that row leaves them empty.
TEST_F(Analysis, ADeclaredAnalysisRegistersInOneLineAndFillsItsTotalsBoxes)
{
    analyses::registerAnalyses(periodTotals);
    struct Forget {
        ~Forget()
        {
            ui::FormRegistry::instance().destroyInstances();
            ui::FormRegistry::instance().remove(QStringLiteral("TfrmTestTotaluri"));
        }
    } forget;
    auto *f = ui::FormRegistry::instance().get<AnalysisForm>(QStringLiteral("TfrmTestTotaluri"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->objectName(), QStringLiteral("frmTestTotaluri"));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Test totaluri"));
    QLineEdit *start = f->totalsBox(QStringLiteral("incep"));
    QLineEdit *empty = f->totalsBox(QStringLiteral("gol"));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(f->totalsBox(QStringLiteral("data_incep")), nullptr);
    EXPECT_TRUE(start->isReadOnly());
    QStringList captions;
    for (const QLabel *l : f->findChildren<QLabel *>())
        captions << l->text();
    EXPECT_TRUE(captions.contains(QStringLiteral("Inceput=")) && captions.contains(QStringLiteral("Gol=")));

    f->show();
    const struct {
        QDate start;
        const char *shown;
    } searches[] = {{{2024, 5, 1}, "01.05.2024"}, {{2031, 2, 1}, ""}, {{2025, 12, 31}, "31.12.2025"}};
    for (const auto &c : searches) {
        empty->setText(QStringLiteral("vechi"));
        f->dataIncep()->setDate(c.start);
        f->dataSf()->setDate(c.start.addDays(10));
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(f->rows().rowCount(), 1);
        EXPECT_EQ(start->text(), QLatin1String(c.shown)) << c.shown;
        EXPECT_EQ(empty->text(), QString()) << c.shown;
    }
}

// The totals boxes show numbers as the grid shows them: through the box's display format (by
// default the grid's ",0.00;-,0.00") with the locale's separators; an empty value leaves the box
// empty and a text is shown as it is.
TEST_F(Analysis, TotalsBoxesShowNumbersThroughTheirDisplayFormatAndTheLocale)
{
    AnalysisSpec spec = dataListSpec();
    spec.currency = false;
    spec.totals = {.sql = QStringLiteral("select 24.1834::numeric as proc, -1234.5::float8 as neg, 7::int as n,"
                                         " null::numeric as gol, 'A.1'::text as t, 24.1834::numeric as unu"),
                   .boxes = {{.caption = QStringLiteral("%AdaosS="), .field = QStringLiteral("proc")},
                             {.caption = QStringLiteral("Neg="), .field = QStringLiteral("neg")},
                             {.caption = QStringLiteral("N="), .field = QStringLiteral("n")},
                             {.caption = QStringLiteral("Gol="), .field = QStringLiteral("gol")},
                             {.caption = QStringLiteral("T="), .field = QStringLiteral("t")},
                             {.caption = QStringLiteral("Unu="), .field = QStringLiteral("unu"), .displayFormat = QStringLiteral("0.0")}}};
    AnalysisForm f(spec);
    f.show();
    f.Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    const QString point = QLocale().decimalPoint();
    const QString group = QLocale().groupSeparator();
    const struct {
        const char *field;
        QString shown;
    } cases[] = {
        {"proc", QStringLiteral("24") + point + QStringLiteral("18")},
        {"neg", QStringLiteral("-1") + group + QStringLiteral("234") + point + QStringLiteral("50")},
        {"n", QStringLiteral("7") + point + QStringLiteral("00")},
        {"gol", QString()},
        {"t", QStringLiteral("A.1")},
        {"unu", QStringLiteral("24") + point + QStringLiteral("2")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.totalsBox(QLatin1String(c.field))->text(), c.shown) << c.field;
    // Under the Romanian locale the boxes read as the grid beside them: a decimal comma.
    if (QLocale().language() == QLocale::Romanian) {
        EXPECT_EQ(f.totalsBox(QStringLiteral("proc"))->text(), QStringLiteral("24,18"));
    }
}

// A month box shows its month as the display language writes it ("MMMyyyy"), takes that text, a
// month "ll.aaaa" or a whole date, and gives the first day of the month; anything else is no date.
TEST(MonthBox, ShowsTheMonthAndTakesAMonthOrADate)
{
    ui::DateEdit box;
    box.setMonthFormat(true);
    box.setDate(QDate(2024, 2, 10));
    EXPECT_EQ(box.text(), QLocale().toString(QDate(2024, 2, 1), QStringLiteral("MMMyyyy")));
    EXPECT_EQ(box.date(), QDate(2024, 2, 1));
    const struct {
        const char *typed;
        QDate month;
    } cases[] = {
        {"02.2024", {2024, 2, 1}}, {"2.2024", {2024, 2, 1}}, {"29.02.2024", {2024, 2, 1}},
        {"31.02.2024", {}}, {"13.2024", {}}, {"feb", {}}, {"", {}},
    };
    for (const auto &c : cases) {
        box.setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(box.date(), c.month) << c.typed;
    }
    box.setText(QLocale().toString(QDate(2026, 11, 30), QStringLiteral("MMMyyyy")));
    EXPECT_EQ(box.date(), QDate(2026, 11, 1)) << box.text().toStdString();
    // an ordinary box keeps taking whole dates only
    ui::DateEdit plain;
    plain.setDate(QDate(2024, 2, 10));
    EXPECT_EQ(plain.text(), QStringLiteral("10.02.2024"));
    plain.setText(QStringLiteral("02.2024"));
    EXPECT_FALSE(plain.date().isValid());
}

TEST_F(Analysis, AnEditableCellWritesThroughItsHandlerAndTheGridReturnsToTheRowByKey)
{
    sql(db.name(), QStringLiteral("create table t_cell (k integer primary key, v date);"
                                  "insert into t_cell values (1, '2024-03-10'), (2, '2024-03-20'), (3, '2024-03-30')"));
    enum class Mode { Refuse, Decline, Write } mode = Mode::Refuse;
    int calls = 0;
    AnalysisSpec spec = dataListSpec();
    spec.currency = false;
    spec.search = SearchKind::Plain;
    spec.sql = QStringLiteral("select k, v from t_cell where v >= (select data_incep from data_list) order by v, k");
    spec.footerSums = {};
    spec.quickFilterFields = {};
    spec.rowKey = {QStringLiteral("k")};
    spec.columns = {{.field = QStringLiteral("k")},
                    {.field = QStringLiteral("v"), .onEdit = [&](AnalysisForm &form, const analyses::CellEdit &e) {
                         ++calls;
                         EXPECT_EQ(e.field, QStringLiteral("v"));
                         EXPECT_EQ(e.stored.toDate(), QDate(2024, 3, 10));
                         if (mode == Mode::Refuse)
                             throw platform::KuvError(QStringLiteral("Refuzat"));
                         if (mode == Mode::Decline)
                             return false;
                         db::dmKUV().exec(db::Conn::pgConn, QStringLiteral("update t_cell set v = :v where k = :k"),
                                          {{QStringLiteral("v"), e.value}, {QStringLiteral("k"), form.rows().value(e.row, QStringLiteral("k"))}});
                         return true;
                     }}};
    AnalysisForm f(spec);
    f.show();
    f.dataIncep()->setDate(QDate(2024, 3, 1));
    f.dataSf()->setDate(QDate(2024, 3, 31));
    f.Cauta();
    ASSERT_EQ(f.rows().rowCount(), 3);
    ui::DataGrid *g = f.grid();
    const int column = g->columnIndex(QStringLiteral("v"));
    const auto rowOfKey = [&](int k) {
        for (int r = 0; r < f.rows().rowCount(); ++r)
            if (f.rows().value(r, QStringLiteral("k")).toInt() == k)
                return r;
        return -1;
    };
    const auto cellOf = [&](int k) { return g->model()->indexOfPosition(g->engine().positionOf(rowOfKey(k)), column); };
    const auto shown = [&](int k) { return g->cellValue(g->engine().positionOf(rowOfKey(k)), column).toDate(); };
    const auto stored = [&](int k) {
        return scalar(db.name(), QStringLiteral("select v from t_cell where k = :k"), {{QStringLiteral("k"), k}}).toDate();
    };
    EXPECT_TRUE(g->model()->flags(cellOf(1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(g->model()->flags(g->model()->indexOfPosition(0, g->columnIndex(QStringLiteral("k")))) & Qt::ItemIsEditable);

    // Refused (with its message) or declined: nothing written, the cell shows the stored value.
    for (Mode m : {Mode::Refuse, Mode::Decline}) {
        mode = m;
        h.sink->shown.clear();
        EXPECT_FALSE(g->model()->setData(cellOf(1), QDate(2024, 3, 25)));
        EXPECT_EQ(h.sink->texts(), m == Mode::Refuse ? QStringList{QStringLiteral("Refuzat")} : QStringList{});
        EXPECT_EQ(stored(1), QDate(2024, 3, 10));
        EXPECT_EQ(shown(1), QDate(2024, 3, 10));
    }

    // Written: the rows are read again for the period of the last search (another form wrote
    // data_list meanwhile), the edited row moves in the order and stays the current one.
    analyses::writeDataListRow(db::Conn::pgConn, {{QStringLiteral("data_incep"), QDate(2024, 3, 28)}});
    g->setCurrentSourceRow(rowOfKey(3));
    mode = Mode::Write;
    h.sink->shown.clear();
    g->model()->setData(cellOf(1), QDate(2024, 3, 25));
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(stored(1), QDate(2024, 3, 25));
    ASSERT_EQ(f.rows().rowCount(), 3);
    EXPECT_EQ(f.rows().value(1, QStringLiteral("k")).toInt(), 1);
    EXPECT_EQ(shown(1), QDate(2024, 3, 25));
    EXPECT_EQ(g->currentSourceRow(), rowOfKey(1));
}

// "Nr.Inregistrari:" shows on the forms whose search counts the rows: the base busy-bar search
// of the sales forms that use it, and the forms their family names; no other analysis, no
// holding form, shows it.
TEST_F(Analysis, TheRecordCountShowsOnlyOnTheFormsThatCountTheirRows)
{
    QStringList expected{
        "TfrmAnaliza_Vanzari", "TfrmAnaliza_Vanzari_Produse", "TfrmAnaliza_Vanzari_Produse_Cumulat",
        "TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori", "TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri",
        "TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse", "TfrmAnaliza_comparativa_vanzari",
        "TfrmAnaliza_comparativa_vanzari_ZileSaptamana", "TfrmAnaliza_cumparari", "TfrmAnalizaIncPl_Comenzi",
        "TfrmView_analiza_doc_fin", "TfrmView_analiza_doc_fin_previz_curent", "TfrmAnalizaFactInPer",
        "TfrmBalantaCentreCost",
    };
    expected.sort();
    QStringList shown, analyses;
    for (const QString &cls : ui::FormRegistry::instance().classNames()) {
        auto *f = ui::FormRegistry::instance().get<AnalysisForm>(cls);
        if (!f)
            continue;
        analyses << cls;
        if (f->LabelNo()->isVisibleTo(f))
            shown << cls;
    }
    shown.sort();
    EXPECT_EQ(shown, expected);
    // the table covers the families: holding, receivables and stock forms are among those asked
    for (const char *cls : {"TfrmAnalizaVanzariHolding", "TfrmHoldingRest", "TfrmAnaliza_Rest_de_Incasat", "TfrmAnaliza_Stoc_map",
                            "TfrmAnalizaProfitSiPierdere", "TfrmAnaliza_Vanzari_Produse_Nou"})
        EXPECT_TRUE(analyses.contains(QLatin1String(cls))) << cls;
}
