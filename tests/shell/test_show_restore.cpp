// A window restored from minimised was never hidden: what its show handler does (re-read rows,
// default period and currency, reach the reference database) is for the operator's shows only.

#include "analyses/base/analysis_form.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "masterdata/geo/frm_geo.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/startup.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QLineEdit>
#include <QTcpServer>
#include <gtest/gtest.h>

using shell::gl;
using testing_support::sql;

namespace {

// Checks the window state after each step, because a platform that ignored the minimising would
// let the tests pass without any restore. A failing ASSERT returns from this helper only, not from
// the calling test.
void minimiseAndRestore(QWidget &w)
{
    w.showMinimized();
    ASSERT_TRUE(w.isMinimized());
    w.showNormal();
    ASSERT_FALSE(w.isMinimized());
}

} // namespace

class RestoreFromMinimised : public ::testing::Test {
protected:
    testing_support::Harness h;
    testing_support::TestDb db;
};

TEST_F(RestoreFromMinimised, MainMenuDoesNotReachForTheReferenceDatabaseAgain)
{
    // The reference database does not answer: the first show reports it once.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port is read while the probe still listens; once it is closed nothing answers there and
    // a connection is refused.
    const QString dead = QString::number(probe.serverPort());
    probe.close();
    sql(db.name(), QStringLiteral("update config_kuv set port_kuv_gen = '%1'").arg(dead));
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    // Three restores in a row must leave the count at the one message from the first show.
    for (int i = 0; i < 3; ++i)
        minimiseAndRestore(*s.menu);
    EXPECT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(s.menu->isVisible());
}

class RestoreFormFromMinimised : public testing_support::ConnectedTest {};

TEST_F(RestoreFormFromMinimised, AnalysisKeepsTheTypedPeriodAndCurrency)
{
    // Set before the form is shown, because its AccountingDates period is taken from these values
    // in the show handler.
    gl().glData_co = QDateTime(QDate(2024, 3, 1), QTime(0, 0));
    gl().glData_co_incep = gl().glData_co;
    gl().glData_co_sf = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
    analyses::AnalysisSpec spec;
    spec.className = QStringLiteral("TfrmTest");
    spec.componentName = QStringLiteral("frmTest");
    spec.caption = QStringLiteral("Test");
    spec.sql = QStringLiteral("select data_incep, data_sf from data_list");
    spec.currency = true;
    spec.period = analyses::PeriodDefault::AccountingDates;
    analyses::AnalysisForm f(spec);
    f.show();
    ASSERT_EQ(f.dataIncep()->date(), QDate(2024, 3, 1));
    // All four typed values differ from the defaults, so a show handler that ran again on restore
    // would visibly overwrite them.
    f.dataIncep()->setDate(QDate(2024, 2, 10));
    f.dataSf()->setDate(QDate(2024, 2, 20));
    f.Edit2()->setText(QStringLiteral("EUR"));
    f.Edit3()->setText(QStringLiteral("4.9765"));
    minimiseAndRestore(f);
    EXPECT_EQ(f.dataIncep()->date(), QDate(2024, 2, 10));
    EXPECT_EQ(f.dataSf()->date(), QDate(2024, 2, 20));
    EXPECT_EQ(f.Edit2()->text(), QStringLiteral("EUR"));
    EXPECT_EQ(f.Edit3()->text(), QStringLiteral("4.9765"));

    // Closed and opened again by the operator: the defaults come back.
    f.close();
    f.show();
    EXPECT_EQ(f.dataIncep()->date(), QDate(2024, 3, 1));
    EXPECT_EQ(f.dataSf()->date(), QDate(2024, 3, 31));
    EXPECT_EQ(f.Edit2()->text(), QStringLiteral("Lei"));
    EXPECT_EQ(f.Edit3()->text(), QStringLiteral("1"));
}

TEST_F(RestoreFormFromMinimised, NomenclatureDoesNotReadItsRowsAgain)
{
    auto *zona = ui::FormRegistry::instance().get<masterdata::TfrmZona>(QStringLiteral("TfrmZona"));
    zona->show();
    const int before = zona->dataset().rowCount();
    // Added behind the window's back, so the row count tells whether the window has read its rows
    // again.
    sql(db.name(), QStringLiteral("insert into zona(zona) values ('Noua')"));
    minimiseAndRestore(*zona);
    EXPECT_EQ(zona->dataset().rowCount(), before);
    zona->close();
    zona->show();
    // The extra row appears after a real reopening. This proves that the window can see it, so the
    // unchanged count after the restore was not a coincidence.
    EXPECT_EQ(zona->dataset().rowCount(), before + 1);
    EXPECT_TRUE(h.sink->shown.empty());
}
