// The parts of the analysis form that only some forms use: a transaction on the form's own
// connection, a second result shown by another window, a date set once at creation, the grid's
// plain look and the export caption that a form hides on its own.
#include "analyses/base/analysis_form.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/frm_export_grid.h"
#include "ui/grid_source.h"
#include "form_helpers.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

using analyses::AnalysisForm;
using analyses::AnalysisSpec;
using analyses::DateBoxes;
using analyses::PeriodDefault;
using analyses::SearchKind;
using analyses::SecondResultWindow;
using testing_support::scalar;

namespace {

struct FixedClock {
    explicit FixedClock(const QDate &d) { platform::setClock([d] { return QDateTime(d, QTime(10, 0)); }); }
    ~FixedClock() { platform::setClock({}); }
};

// A report that first takes a snapshot at the day before its period into a temporary table of
// its connection, then reads the snapshot beside the period; 2025 fails in the main query.
class SnapshotForm : public AnalysisForm {
public:
    explicit SnapshotForm(db::Conn conn) : AnalysisForm(declaration(conn)) {}

    static AnalysisSpec declaration(db::Conn conn)
    {
        AnalysisSpec s;
        s.className = QStringLiteral("TfrmTestSnapshot");
        s.conn = conn;
        s.search = SearchKind::Transaction;
        s.sql = QStringLiteral("select s.zi_snapshot, d.data_incep, d.data_sf,"
                               " 1 / (extract(year from d.data_incep)::int - 2025) as verificare"
                               " from pg_temp.snapshot s cross join data_list d");
        return s;
    }

protected:
    void beforeSearch() override
    {
        db::dmKUV().exec(spec().conn, QStringLiteral("update data_list set data_sf = :pZi"),
                         {{QStringLiteral("pZi"), dataIncep()->date().addDays(-1)}});
        db::dmKUV().exec(spec().conn, QStringLiteral("create temporary table snapshot on commit drop as"
                                                     " select data_sf as zi_snapshot from data_list"));
    }
};

int gridRows(const SecondResultWindow &w)
{
    return w.grid()->source() ? w.grid()->source()->rowCount() : 0;
}

} // namespace

class AnalysisParts : public testing_support::ConnectedTest {};

// The search's statements, the form's own included, run in one transaction on the form's
// connection, whichever it is: the snapshot lives until the main query has read it, and a failure
// midway leaves data_list with its period and the grid with its rows.
TEST_F(AnalysisParts, ATransactionSearchRunsEveryStatementOnTheFormsConnection)
{
    for (const db::Conn conn : {db::Conn::pgConnGrid, db::Conn::pgConn}) {
        SCOPED_TRACE(static_cast<int>(conn));
        h.sink->shown.clear();
        SnapshotForm f(conn);
        f.show();
        f.dataIncep()->setDate(QDate(2024, 3, 1));
        f.dataSf()->setDate(QDate(2024, 3, 31));
        f.Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(f.rows().rowCount(), 1);
        EXPECT_EQ(f.rows().date(0, QStringLiteral("zi_snapshot")), QDate(2024, 2, 29));
        EXPECT_EQ(f.rows().date(0, QStringLiteral("data_incep")), QDate(2024, 3, 1));
        EXPECT_EQ(f.rows().date(0, QStringLiteral("data_sf")), QDate(2024, 3, 31));
        // Dropped with the commit: nothing of it stays on the connection.
        EXPECT_TRUE(dm->query(conn, QStringLiteral("select to_regclass('pg_temp.snapshot') is null as gone")).toBool(0, 0));

        f.dataIncep()->setDate(QDate(2025, 4, 1));
        f.dataSf()->setDate(QDate(2025, 4, 30));
        f.Cauta();
        ASSERT_EQ(h.sink->shown.size(), 1u);
        EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("division by zero"))) << h.sink->shown[0].text.toStdString();
        const db::RowSet period = dm->query(conn, QStringLiteral("select data_incep, data_sf from data_list"));
        EXPECT_EQ(period.date(0, 0), QDate(2024, 3, 1));
        EXPECT_EQ(period.date(0, 1), QDate(2024, 3, 31));
        ASSERT_EQ(f.rows().rowCount(), 1);
        EXPECT_EQ(f.rows().date(0, QStringLiteral("data_incep")), QDate(2024, 3, 1));
        EXPECT_TRUE(dm->query(conn, QStringLiteral("select to_regclass('pg_temp.snapshot') is null as gone")).toBool(0, 0));
    }
}

// The second result is read after data_list is written, another window shows it as it changes,
// and closing the form empties both, columns kept.
TEST_F(AnalysisParts, ASecondResultFollowsEachSearchInItsWindowAndIsEmptiedOnClose)
{
    AnalysisSpec s;
    s.className = QStringLiteral("TfrmTestDoua");
    s.sql = QStringLiteral("select data_incep from data_list");
    s.second = {.sql = QStringLiteral("select g::date as zi, l.data_sf from data_list l,"
                                      " generate_series(l.data_incep, l.data_sf, interval '1 day') g"
                                      " where extract(day from g) <= :pZile"),
                .conn = db::Conn::pgConn};
    class Form : public AnalysisForm {
    public:
        using AnalysisForm::AnalysisForm;
        db::Params queryParams() const override { return {{QStringLiteral("pZile"), 3}}; }
    } f(s);
    SecondResultWindow w(&f, QStringLiteral("TfrmTestDouaLista"), QStringLiteral("Lista"));
    EXPECT_EQ(w.objectName(), QStringLiteral("frmTestDouaLista"));
    EXPECT_EQ(gridRows(w), 0);
    f.show();
    w.show();

    const struct {
        QDate start, end;
        int rows;
    } searches[] = {{{2024, 3, 1}, {2024, 3, 31}, 3}, {{2024, 4, 2}, {2024, 4, 30}, 2}, {{2024, 5, 10}, {2024, 5, 20}, 0}};
    for (const auto &c : searches) {
        f.dataIncep()->setDate(c.start);
        f.dataSf()->setDate(c.end);
        f.Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(f.secondRows().rowCount(), c.rows) << c.start.toString(Qt::ISODate).toStdString();
        ASSERT_EQ(gridRows(w), c.rows);
        if (c.rows > 0) {
            EXPECT_EQ(f.secondRows().date(0, QStringLiteral("zi")), c.start);
            EXPECT_EQ(f.secondRows().date(0, QStringLiteral("data_sf")), c.end);
        }
    }
    f.dataIncep()->setDate(QDate(2024, 3, 1));
    f.dataSf()->setDate(QDate(2024, 3, 31));
    f.Cauta();
    ASSERT_EQ(gridRows(w), 3);

    f.close();
    EXPECT_EQ(f.secondRows().rowCount(), 0);
    EXPECT_EQ(f.secondRows().columnCount(), 2);
    EXPECT_EQ(gridRows(w), 0);
    EXPECT_EQ(w.grid()->columnIndex(QStringLiteral("zi")), 0);
}

// A date set at creation stays: shows neither reset it nor follow the clock; a single box takes
// the period's start, two boxes the whole period.
TEST_F(AnalysisParts, ADefaultSetAtCreationIsKeptAcrossShows)
{
    const struct {
        const char *what;
        std::optional<DateBoxes> dates;
        QDate first, last;
    } cases[] = {
        {"one box", DateBoxes{{.caption = QStringLiteral("Vanzari incepand cu data:"), .param = QStringLiteral("pDataIncep")}},
         QDate(2024, 3, 1), QDate(2024, 3, 1)},
        {"two boxes", std::nullopt, QDate(2024, 3, 1), QDate(2024, 3, 31)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<FixedClock> clock{QDate(2024, 3, 31)};
        AnalysisSpec s;
        s.className = QStringLiteral("TfrmTestCreare");
        s.sql = QStringLiteral("select 1 as x");
        s.writeDataList = false;
        s.period = PeriodDefault::DaysBack30;
        s.periodAtCreation = true;
        s.dates = c.dates;
        AnalysisForm f(s);
        EXPECT_EQ(f.dateBoxes().first()->date(), c.first);
        EXPECT_EQ(f.dateBoxes().last()->date(), c.last);
        f.show();
        EXPECT_EQ(f.dateBoxes().first()->date(), c.first);
        f.dateBoxes().first()->setDate(QDate(2023, 12, 1));
        f.close();
        clock.reset();
        clock.emplace(QDate(2024, 6, 15));
        f.show();
        EXPECT_EQ(f.dateBoxes().first()->date(), QDate(2023, 12, 1));
        EXPECT_EQ(f.dateBoxes().last()->date(), c.dates ? QDate(2023, 12, 1) : c.last);
    }
}

// The export caption can go while the file name stays; the bar's buttons are the form's to hide.
TEST_F(AnalysisParts, TheExportCaptionPrintAndLayoutButtonsAreReachable)
{
    AnalysisSpec s;
    s.className = QStringLiteral("TfrmTestBara");
    s.sql = QStringLiteral("select 1 as x");
    s.layoutKey = QStringLiteral("test");
    s.styleSheet = analyses::plainGridStyle;
    AnalysisForm f(s);
    f.show();
    ASSERT_NE(f.exportBar(), nullptr);
    QLabel *caption = f.exportBar()->lblUltimulFisier();
    EXPECT_EQ(caption->text(), QStringLiteral("Ultimul fisier exportat:"));
    caption->hide();
    EXPECT_FALSE(caption->isVisible());
    EXPECT_TRUE(f.exportBar()->lblExportString()->isVisible());
    ASSERT_NE(f.btnPrint(), nullptr);
    ASSERT_NE(f.btnLayout(), nullptr);
    EXPECT_EQ(f.btnLayout()->text(), QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"));
    EXPECT_TRUE(f.grid()->styleSheetName().isEmpty());
}

// "Print" titles the printed page with the form's name, not with the caption of its window; the
// grid's own print preview uses the same title. A form may declare another title.
TEST_F(AnalysisParts, PrintTitlesThePageWithTheFormsName)
{
    AnalysisSpec s;
    s.className = QStringLiteral("TfrmTestTitluTiparire");
    s.caption = QStringLiteral("Fereastra de tiparit");
    s.sql = QStringLiteral("select 'rand tiparit' as x");
    s.writeDataList = false;
    AnalysisForm f(s);
    f.show();
    f.dataIncep()->setDate(QDate(2024, 1, 1));
    f.dataSf()->setDate(QDate(2024, 1, 31));
    f.Cauta();
    ASSERT_EQ(f.rows().rowCount(), 1);
    EXPECT_EQ(f.grid()->printTitle(), QStringLiteral("frmTestTitluTiparire"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("analiza.pdf"));
    bool asked = false;
    testing_support::whenModal([&](QDialog *d) {
        asked = true;
        testing_support::answerPrintDialog(d, pdf);
    });
    f.btnPrint()->click();
    ASSERT_TRUE(asked);
    ASSERT_TRUE(QFile::exists(pdf));
    const QString printed = testing_support::pdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("frmTestTitluTiparire"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("Fereastra de tiparit"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("rand tiparit"))) << printed.toStdString();

    s.className = QStringLiteral("TfrmTestTitluPropriu");
    s.printTitle = QStringLiteral("Raport cu titlu propriu");
    AnalysisForm own(s);
    EXPECT_EQ(own.grid()->printTitle(), QStringLiteral("Raport cu titlu propriu"));
}
