#include "analyses/base/analysis_form.h"
#include "platform/clock.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/date_edit.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using analyses::AnalysisSpec;
using analyses::PeriodDefault;
using analyses::QueryOnShow;
using shell::gl;
using testing_support::sql;

namespace {

struct FixedClock {
    explicit FixedClock(const QDate &d) { platform::setClock([d] { return QDateTime(d, QTime(10, 0)); }); }
    ~FixedClock() { platform::setClock({}); }
};

AnalysisSpec countSpec(QueryOnShow onShow, bool closeOnHide)
{
    AnalysisSpec s;
    s.className = QStringLiteral("TfrmTestLaAfisare");
    s.caption = QStringLiteral("Test");
    s.sql = QStringLiteral("select count(*) as n from test_la_afisare");
    s.writeDataList = false;
    s.dates = analyses::DateBoxes{};
    s.queryOnShow = onShow;
    s.closeQueryOnHide = closeOnHide;
    return s;
}

} // namespace

class AnalysisOnShow : public testing_support::ConnectedTest {};

// Every show, or a show while the query is closed, reads the query; a read kept open is shown as
// it was.
TEST_F(AnalysisOnShow, AShowReadsTheQueryEveryTimeOrWhenItIsClosed)
{
    sql(db.name(), QStringLiteral("create table test_la_afisare (x int); insert into test_la_afisare values (1)"));
    const struct {
        QueryOnShow onShow;
        bool closeOnHide;
        const char *first, *second; // the count after the first show, after a row and a second show
    } cases[] = {
        {QueryOnShow::Never, true, "", ""},
        {QueryOnShow::EveryShow, false, "1", "2"},
        {QueryOnShow::EveryShow, true, "1", "2"},
        {QueryOnShow::WhenClosed, false, "1", "1"},
        {QueryOnShow::WhenClosed, true, "1", "2"},
    };
    for (const auto &c : cases) {
        sql(db.name(), QStringLiteral("delete from test_la_afisare where x > 1"));
        AnalysisForm f(countSpec(c.onShow, c.closeOnHide));
        f.show();
        const auto shownCount = [&f] { return f.rows().rowCount() ? f.rows().text(0, 0) : QString(); };
        EXPECT_EQ(shownCount(), QLatin1String(c.first)) << int(c.onShow) << c.closeOnHide;
        f.close();
        sql(db.name(), QStringLiteral("insert into test_la_afisare values (2)"));
        f.show();
        EXPECT_EQ(shownCount(), QLatin1String(c.second)) << int(c.onShow) << c.closeOnHide;
        if (*c.first) {
            EXPECT_EQ(f.LabelNo()->text(), QStringLiteral("Nr.Inregistrari:1"));
        }
    }
    EXPECT_TRUE(h.sink->shown.empty());

    // A failing read on show is said, and the cursor comes back.
    sql(db.name(), QStringLiteral("drop table test_la_afisare"));
    AnalysisForm f(countSpec(QueryOnShow::EveryShow, false));
    f.show();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("test_la_afisare")));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The start takes glData_co at the first show only; the end is today at every show.
TEST_F(AnalysisOnShow, StartAtTheAccountingDateOnceAndEndTodayEveryShow)
{
    FixedClock clock(QDate(2024, 4, 10));
    gl().glData_co = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    AnalysisSpec spec = countSpec(QueryOnShow::Never, false);
    spec.dates.reset();
    spec.period = PeriodDefault::AccountingDateOnceToToday;
    AnalysisForm f(spec);
    f.show();
    EXPECT_EQ(f.dataIncep()->date(), QDate(2024, 3, 1));
    EXPECT_EQ(f.dataSf()->date(), QDate(2024, 4, 10));
    f.dataIncep()->setDate(QDate(2024, 3, 15));
    f.dataSf()->setDate(QDate(2024, 3, 20));
    f.close();
    gl().glData_co = QDateTime(QDate(2024, 2, 1), QTime(0, 0));
    f.show();
    EXPECT_EQ(f.dataIncep()->date(), QDate(2024, 3, 15));
    EXPECT_EQ(f.dataSf()->date(), QDate(2024, 4, 10));
}

// The record count is shown only by the forms that have it, and kept up to date when hidden.
TEST_F(AnalysisOnShow, TheRecordCountOnlyWhereTheFormShowsIt)
{
    sql(db.name(), QStringLiteral("create table test_la_afisare (x int); insert into test_la_afisare values (1)"));
    for (const bool count : {true, false}) {
        AnalysisSpec spec = countSpec(QueryOnShow::Never, false);
        spec.countLabel = count;
        AnalysisForm f(spec);
        f.show();
        EXPECT_EQ(f.LabelNo()->isVisible(), count);
        f.Cauta();
        EXPECT_EQ(f.LabelNo()->isVisible(), count);
        EXPECT_EQ(f.rows().text(0, 0), QStringLiteral("1"));
    }
}
