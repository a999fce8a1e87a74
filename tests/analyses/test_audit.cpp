/*
 * Checks that changes to partner credit terms and customer prices are journaled by the server and
 * shown beside the login session they came from. Some tests write session and change rows
 * themselves and read them back through the forms' search; one runs ordinary statements and reads
 * the journal tables; the end-to-end tests start the program with a login and reach the forms
 * through the menu. A change meets its session by client address, port and moment, so the sample
 * rows, the fixed day and the expected texts depend on one another.
 */
#include "analyses/audit/audit_forms.h"
#include "analyses/base/analysis_form.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/clock.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/startup.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using db::Conn;
using testing_support::sql;

namespace {

// The sample rows, the fixed clock and the date boxes take this day, and the expected cell texts
// spell it out as "2031.03.10" and "10.03.2031", so a new value has to be carried into those texts
// too.
const QDate day(2031, 3, 10);

struct FixedClock {
    explicit FixedClock(const QDateTime &t) { platform::setClock([t] { return t; }); }
    // The clock is global to the process; handing back an empty function keeps the frozen moment
    // from outliving the test, even when an ASSERT leaves it early.
    ~FixedClock() { platform::setClock({}); }
};

// A moment of the client's zone as the server reads it.
QString at(int hour, int minute, int dayOffset = 0)
{
    // Built in local time and converted below, so 00:30 in a zone two hours ahead is sent as 22:30
    // of the day before with "+00". The explicit offset makes the moment independent of the server
    // session's time zone.
    const QDateTime local(day.addDays(dayOffset), QTime(hour, minute));
    // The quotes and the cast are part of the result, so callers place it in a statement without
    // quotes of their own.
    return QLatin1Char('\'') + local.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral("+00'::timestamptz");
}

// KUV logs in at 10:00 from 10.1.1.1:5001 and out at 11:00; ANA logs in from 10.1.1.2:6001 at
// 10:00 and again at 12:00 without logging out. Changes: at 00:30 and 23:30 the day before from
// nowhere known, 10:30 and 11:30 from KUV's port, 10:31 from a neighbouring port, 11:00 and 13:00
// from ANA's.
QString sessionsAndChanges()
{
    // %1 is 10:00, %2 is 11:00 and %3 is 12:00. KUV thus has one closed session, 10:00-11:00,
    // while ANA's second login ends her first session at 12:00 and leaves the second one open.
    QString s = QStringLiteral(
                    "insert into super_login_log_apl (utiliz, aplic, actiune, cand, cine_inet_client_adr, cine_inet_client_port) values "
                    "('KUV', 'Facturare', 'in', %1, '10.1.1.1', 5001), ('KUV', 'Facturare', 'out', %2, '10.1.1.1', 5001), "
                    "('ANA', 'Facturare', 'in', %1, '10.1.1.2', 6001), ('ANA', 'Facturare', 'in', %3, '10.1.1.2', 6001);")
                    .arg(at(10, 0), at(11, 0), at(12, 0));
    // The two changes around midnight test the limit of the day: 23:30 with offset -1 must stay
    // out and 00:30 must come in, though both may fall on the same UTC date. Port 5002 differs
    // from KUV's by one, which shows that the address alone is not enough for a match.
    const struct {
        int h, m, off;
        const char *adr;
        int port;
    } changes[] = {{23, 30, -1, "10.9.9.9", 1}, {0, 30, 0, "10.9.9.9", 1},    {10, 30, 0, "10.1.1.1", 5001},
                   {10, 31, 0, "10.1.1.1", 5002}, {11, 0, 0, "10.1.1.2", 6001}, {11, 30, 0, "10.1.1.1", 5001},
                   {13, 0, 0, "10.1.1.2", 6001}};
    for (const auto &c : changes) {
        const QString when = at(c.h, c.m, c.off);
        // The same moment, address and port go into both journals, so one expected list serves
        // both forms. The two-argument arg() fills %1 and %2 in one pass and leaves %3 for the
        // port.
        s += QStringLiteral("insert into jurnal__partener (cand, cine_inet_client_adr, cine_inet_client_port, sql_op, partener, "
                            "limita_creditare_la_client_old, limita_creditare_la_client_new) values (%1, '%2', %3, 'UPDATE', 'P', 1, 2);"
                            "insert into partener_articol_modif (cand, cine_inet_client_adr, cine_inet_client_port, sql_op, partener, "
                            "articol, pret_client_lei_old, pret_client_lei_new) values (%1, '%2', %3, 'UPDATE', 'P', 'A', 1, 2);")
                 .arg(when, QLatin1String(c.adr))
                 .arg(c.port);
    }
    return s;
}

// "hh:mm operator login-logout" of every row, the session's end "infinity" when it has none.
QStringList attributed(const AnalysisForm *f)
{
    const db::RowSet &rows = f->rows();
    // Gives the local "HH:mm" of a field, or an empty text for null. Infinity is asked for first
    // because it has no time of day to format.
    const auto moment = [&rows](int r, const char *field) {
        const int c = rows.require(QLatin1String(field));
        if (rows.infinity(r, c) > 0)
            return QStringLiteral("infinity");
        return rows.isNull(r, c) ? QString() : rows.dateTime(r, c).toLocalTime().toString(QStringLiteral("HH:mm"));
    };
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QString line = moment(r, "cand");
        // A change without a session yields its time alone, such as "10:31", so a wrongly matched
        // session shows up as extra text in the comparison.
        if (!rows.isNull(r, QStringLiteral("utiliz")))
            line += QLatin1Char(' ') + rows.text(r, QStringLiteral("utiliz")) + QLatin1Char(' ') + moment(r, "cand_login")
                    + QLatin1Char('-') + moment(r, "cand_logout");
        out << line;
    }
    return out;
}

// Clicks the menu node of an id as the operator does: its groups expanded, scrolled into view.
void clickMenu(shell::TfrmMenuAnaliza &menu, const QString &id)
{
    // Stays null when no node has the id. The ASSERT below then leaves this helper but not the
    // calling test, which goes on to its own checks.
    QTreeWidgetItem *item = nullptr;
    // The iterator also visits nodes inside collapsed groups, so the search works before anything
    // is expanded. If an id occurred twice, the later node would be taken.
    for (QTreeWidgetItemIterator it(menu.tree()); *it; ++it)
        if (shell::TfrmMenuAnaliza::nodeId(*it) == id)
            item = *it;
    ASSERT_NE(item, nullptr) << id.toStdString();
    // An item under a collapsed parent has no rectangle to click, so all its ancestors are opened
    // before the scroll and the click.
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    menu.tree()->scrollToItem(item);
    // visualItemRect is in the viewport's coordinates, so the click goes to the viewport and not
    // to the tree widget itself.
    QTest::mouseClick(menu.tree()->viewport(), Qt::LeftButton, {}, menu.tree()->visualItemRect(item).center());
}

// Reads the text as the grid displays it, with its formatting, where attributed() reads the values
// of the row set. Position counts from 0.
QString cell(const AnalysisForm *f, int position, const char *field)
{
    return f->grid()->cellText(position, f->grid()->columnIndex(QLatin1String(field)));
}

} // namespace

class Journals : public testing_support::ConnectedTest {
protected:
    AnalysisForm *form(const char *cls) { return ui::FormRegistry::instance().get<AnalysisForm>(QLatin1String(cls)); }
};

// Both journals attribute each change to the sessions of its address and port that contain it,
// both ends included: a session ends at the next login or logout, an open one never ("infinity",
// not empty); a change from elsewhere keeps empty session columns. "De la" is a day of the
// client's zone, today by default.
TEST_F(Journals, ChangesAreAttributedToTheSessionsThatContainThem)
{
    sql(db.name(), sessionsAndChanges());
    // Set before the forms are fetched and shown, so that their default "De la" is the sample day.
    // The hour, 18:45, also shows that the default drops the time: changes from the morning are
    // still found.
    FixedClock clock(QDateTime(day, QTime(18, 45)));
    // KUV's change at 11:30 has the right address and port but comes after the 11:00 logout, so it
    // stays without a session. ANA's changes at 11:00 and 13:00 fall on either side of her 12:00
    // login and get different sessions. The list also fixes the order of the rows, by moment.
    const QStringList expected = {"00:30",       "10:30 KUV 10:00-11:00", "10:31", "11:00 ANA 10:00-12:00", "11:30",
                                  "13:00 ANA 12:00-infinity"};
    for (const char *cls : {"TfrmJurnalPartener", "TfrmJurnalPoliticaPretClient"}) {
        AnalysisForm *f = form(cls);
        f->show();
        ASSERT_EQ(f->dateBoxes().size(), 1) << cls;
        EXPECT_EQ(f->dateBoxes()[0]->date(), day) << cls;
        f->Cauta();
        EXPECT_EQ(attributed(f), expected) << cls;
        // Positions follow the expected list: 5 is the open session, 3 is the session ended by the
        // next login, and 2 is the change from port 5002 with no session at all.
        EXPECT_EQ(cell(f, 5, "cand_logout"), QStringLiteral("infinity")) << cls;
        EXPECT_EQ(cell(f, 3, "cand_logout").isEmpty(), false) << cls;
        EXPECT_TRUE(cell(f, 2, "cand_logout").isEmpty()) << cls;
        // A later day leaves out what came before it.
        f->dateBoxes()[0]->setDate(day.addDays(1));
        f->Cauta();
        EXPECT_EQ(f->rows().rowCount(), 0) << cls;
        f->close();
    }
    EXPECT_TRUE(h.sink->shown.empty());
    // "De la" left empty asks for the start of the period, and reads nothing
    AnalysisForm *f = form("TfrmJurnalPartener");
    f->show();
    // Nothing has been reported up to here, as checked just above, so the single message counted
    // below belongs to this search.
    f->dateBoxes()[0]->clear();
    f->Cauta();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_EQ(h.sink->shown[0].text, QStringLiteral("Completati data de inceput!"));
}

// Captions and the moments as each journal writes them.
TEST_F(Journals, EachJournalShowsItsCaptionsAndMoments)
{
    sql(db.name(), sessionsAndChanges());
    AnalysisForm *partner = form("TfrmJurnalPartener");
    partner->show();
    // The clock is not fixed in this test, so the day is set by hand; the default would be the
    // real today.
    partner->dateBoxes()[0]->setDate(day);
    partner->Cauta();
    // Position 0 is the change at 00:30, so position 1 is the one at 10:30, which has a KUV
    // session. This journal writes the year first and shows milliseconds; the price journal below
    // does neither.
    EXPECT_EQ(cell(partner, 1, "cand"), QStringLiteral("2031.03.10 10:30:00.000"));
    // Captions are compared letter by letter, including the field's "intirz" against the caption's
    // "Intarz".
    const struct {
        const char *field, *caption;
    } partnerCaptions[] = {{"cine_inet_client_adr", "ip"}, {"sql_op", "actiune"},
                           {"limita_creditare_la_client_old", "limitaCreditareLaClientOld"},
                           {"nr_zile_intirz_admise_new", "nrZileIntarzAdmiseNew"}, {"utiliz", "utilizator"},
                           {"cand_logout", "candLogout"}};
    for (const auto &c : partnerCaptions)
        EXPECT_EQ(partner->grid()->column(QLatin1String(c.field)).caption, QLatin1String(c.caption)) << c.field;
    EXPECT_FALSE(partner->LabelNo()->isVisible());
    EXPECT_EQ(partner->exportBar(), nullptr);

    AnalysisForm *prices = form("TfrmJurnalPoliticaPretClient");
    prices->show();
    prices->dateBoxes()[0]->setDate(day);
    prices->Cauta();
    EXPECT_EQ(prices->windowTitle(), QStringLiteral("Jurnal modificari preturi in Politica pret Client"));
    EXPECT_EQ(cell(prices, 1, "cand"), QStringLiteral("10.03.2031 10:30:00"));
    EXPECT_EQ(cell(prices, 1, "cand_login"), QStringLiteral("10.03.2031 10:00:00"));
    // The sample row stores 2; the grid shows four decimals and a decimal comma.
    EXPECT_EQ(cell(prices, 1, "pret_client_lei_new"), QStringLiteral("2,0000"));
    EXPECT_EQ(prices->grid()->column(QStringLiteral("cine_inet_client_port")).caption, QStringLiteral("Port"));
    EXPECT_NE(prices->exportBar(), nullptr);
}

// The server writes a journal row for each change of a partner's credit terms and of a customer
// price, and none for a statement that changes neither.
TEST_F(Journals, TheServerJournalsCreditTermsAndCustomerPrices)
{
    // Both journals are emptied first because the lists below must match them exactly. The updates
    // of partener_obs and emitent are the statements that must leave no row.
    sql(db.name(), QStringLiteral(
        "delete from jurnal__partener; delete from partener_articol_modif;"
        "insert into partener (partener, limita_creditare_la_client) values ('Jurnal P', 100);"
        "update partener set nr_zile_intirz_admise = 7 where partener = 'Jurnal P';"
        "update partener set partener_obs = 'fara jurnal' where partener = 'Jurnal P';"
        "insert into articol (articol) values ('Jurnal A');"
        "insert into partener_articol (partener, articol, pret_la_client_lei) values ('Jurnal P', 'Jurnal A', 5);"
        "update partener_articol set pret_la_client_lei = 6 where partener = 'Jurnal P';"
        "update partener_articol set emitent = 'ANA' where partener = 'Jurnal P';"
        "delete from partener_articol where partener = 'Jurnal P';"));
    // The text is "operation:old>new/old>new", limit first and days second. Each value goes
    // through coalesce because one null would turn the whole concatenation into null. Sorting by
    // id keeps the order of writing even if two rows share a moment.
    const db::RowSet j = sql(db.name(), QStringLiteral(
        "select sql_op || ':' || coalesce(limita_creditare_la_client_old::text, '') || '>' || coalesce(limita_creditare_la_client_new::text, '')"
        " || '/' || coalesce(nr_zile_intirz_admise_old::text, '') || '>' || coalesce(nr_zile_intirz_admise_new::text, '')"
        " from jurnal__partener order by id_jurnal__partener"));
    QStringList partner;
    for (int r = 0; r < j.rowCount(); ++r)
        partner << j.text(r, 0);
    // Setting the days to 7 also records the untouched limit, hence "100>100"; the days had no
    // value before, hence ">7".
    EXPECT_EQ(partner, (QStringList{"INSERT:>100/>", "UPDATE:100>100/>7"}));
    const db::RowSet m = sql(db.name(), QStringLiteral(
        "select sql_op || ':' || coalesce(pret_client_lei_old::text, '') || '>' || coalesce(pret_client_lei_new::text, '')"
        " from partener_articol_modif order by id_partener_articol_modif"));
    QStringList prices;
    for (int r = 0; r < m.rowCount(); ++r)
        prices << m.text(r, 0);
    // An insert has no old price and a delete no new one, so that side is empty. The delete still
    // records the last price, 6.0000.
    EXPECT_EQ(prices, (QStringList{"INSERT:>5.0000", "UPDATE:5.0000>6.0000", "DELETE:6.0000>"}));
    const db::RowSet pa = sql(db.name(), QStringLiteral("select count(*) from partener_articol_modif where cand is null or sql_op is null"));
    EXPECT_EQ(pa.toInt(0, 0), 0);
}

// "Jurnal parteneri" opens the one partner journal, modeless, however often it is pressed.
TEST_F(Journals, TheLauncherOpensOnePartnerJournal)
{
    auto *launcher = ui::FormRegistry::instance().get<analyses::audit::TfrmJurnaleModificari>(QStringLiteral("TfrmJurnaleModificari"));
    ASSERT_NE(launcher, nullptr);
    launcher->show();
    EXPECT_EQ(launcher->windowTitle(), QStringLiteral("Jurnale modificari"));
    ASSERT_TRUE(launcher->btnJurnalParteneri()->isEnabled());
    launcher->btnJurnalParteneri()->click();
    QWidget *journal = ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmJurnalPartener"));
    ASSERT_NE(journal, nullptr);
    EXPECT_TRUE(journal->isVisible());
    EXPECT_FALSE(journal->isModal());
    // Closing must hide the journal without destroying it: the pointer is compared and used again
    // after the second click.
    journal->close();
    launcher->btnJurnalParteneri()->click();
    EXPECT_EQ(ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmJurnalPartener")), journal);
    EXPECT_TRUE(journal->isVisible());
}

// Logged in, the operator changes a credit limit on the main connection; the partner journal
// opened from the menu names him.
TEST(JournalEndToEnd, ACreditLimitChangedAfterLoginIsAttributedToTheOperator)
{
    testing_support::Harness h;
    testing_support::TestDb db;
    forms::registerAllForms();
    // The login happens here, before the update below, so the change falls inside a session that
    // is already open.
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("KUV")));
    ASSERT_NE(s.menu, nullptr);
    s.menu->show();
    // 12345 is the mark by which the row is found again later. Taking the smallest partener avoids
    // relying on a particular name in the test database.
    s.dm->exec(Conn::pgConn, QStringLiteral("update partener set limita_creditare_la_client = 12345 where partener = "
                                            "(select min(partener) from partener)"));
    clickMenu(*s.menu, QStringLiteral("Jurnale modificari"));
    auto *launcher = ui::FormRegistry::instance().get<analyses::audit::TfrmJurnaleModificari>(QStringLiteral("TfrmJurnaleModificari"));
    ASSERT_TRUE(launcher->isVisible());
    launcher->btnJurnalParteneri()->click();
    auto *journal = ui::FormRegistry::instance().get<AnalysisForm>(QStringLiteral("TfrmJurnalPartener"));
    ASSERT_TRUE(journal->isVisible());
    // Searches with the default "De la", which is today, since neither the clock nor the date box
    // is set in this test.
    journal->Cauta();
    const db::RowSet &rows = journal->rows();
    // -1 means no row carries the mark; the ASSERT after the loop stops the test before the index
    // is used.
    int found = -1;
    for (int r = 0; r < rows.rowCount(); ++r)
        if (rows.text(r, QStringLiteral("limita_creditare_la_client_new")) == QStringLiteral("12345"))
            found = r;
    ASSERT_GE(found, 0) << rows.rowCount();
    EXPECT_EQ(rows.text(found, QStringLiteral("utiliz")), QStringLiteral("KUV"));
    EXPECT_EQ(rows.text(found, QStringLiteral("aplic")), QStringLiteral("Analiza"));
    // The operator is still logged in, so the session has no end and infinity() gives 1, its
    // positive side.
    EXPECT_EQ(rows.infinity(found, rows.require(QStringLiteral("cand_logout"))), 1);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    // Destroys the forms while the session, database and harness declared above still exist; those
    // locals go away when the test returns.
    ui::FormRegistry::instance().destroyInstances();
}

// Each purchase and journal id of the menu opens its own form, shown, once.
TEST(JournalEndToEnd, EachPurchaseAndJournalMenuIdOpensItsForm)
{
    testing_support::Harness h;
    testing_support::TestDb db;
    forms::registerAllForms();
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("KUV")));
    ASSERT_NE(s.menu, nullptr);
    s.menu->show();
    const struct {
        const char *id, *cls;
    } items[] = {{"Analiza Cumparari", "TfrmAnaliza_cumparari"},
                 {"Analiza Cumparari pe Furnizori,Articole,Activitati", "TfrmCumparari_articole_activitati"},
                 {"Analiza Nir Cu Adaos", "TfrmAnalizaNirCuAdaos"},
                 {"Jurnale modificari", "TfrmJurnaleModificari"},
                 {"Jurnal Politica pret Client", "TfrmJurnalPoliticaPretClient"}};
    // The second click after close() must bring back the same window, so the pointer from the
    // first opening is compared and not just the class.
    for (const auto &item : items) {
        clickMenu(*s.menu, QLatin1String(item.id));
        QWidget *w = ui::FormRegistry::instance().instanceOf(QLatin1String(item.cls));
        ASSERT_NE(w, nullptr) << item.id;
        EXPECT_TRUE(w->isVisible()) << item.id;
        w->close();
        clickMenu(*s.menu, QLatin1String(item.id));
        EXPECT_EQ(ui::FormRegistry::instance().instanceOf(QLatin1String(item.cls)), w) << item.id;
        EXPECT_TRUE(w->isVisible()) << item.id;
    }
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    ui::FormRegistry::instance().destroyInstances();
}
