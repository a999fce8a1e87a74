/*
 * Follows the program from its command line to its exit. startUp opens the two company connections
 * and writes the "in" row, the first show of the menu reaches for the reference database, and
 * closing the menu asks the open forms, calls the login function, writes the "out" row, closes the
 * connections and exits. The tests run this against a temporary database and then compare the
 * global login state, the log tables, and the messages and exit codes the harness recorded.
 * Failing starts go through startOrReport, which shows the reason and returns 1.
 */
#include "db/dm_kuv.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/startup.h"
#include "test_support.h"
#include "ui/close_guard.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using db::Conn;
using shell::gl;
using testing_support::Harness;
using testing_support::pg;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;

namespace {

// "utiliz/aplic/actiune" of every login-log row, in order.
QStringList logRows(const TestDb &db)
{
    // The fourth column is true only if the optional fields are null and the time is set.
    // Otherwise "/?" is appended, as in "KUV/Analiza/in/?", and the comparison fails. Rows are
    // sorted by user first and by time within a user.
    const db::RowSet rs = sql(db.name(), QStringLiteral(
        "select utiliz, aplic, actiune, utiliz_editat is null and descriere_actiune is null "
        "and inf_aditionale_actiune is null and cand is not null as rest from super_login_log_apl "
        "where aplic = 'Analiza' order by 1, cand"));
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, 0) + QLatin1Char('/') + rs.text(r, 1) + QLatin1Char('/') + rs.text(r, 2)
                + (rs.toBool(r, 3) ? QString() : QStringLiteral("/?"));
    return out;
}

// "actiune:rows seen" of every call of the login function, in order.
QStringList logCalls(const TestDb &db)
{
    // The number is what the login function counted when it was called, so "in:1" means that the
    // "in" row was already there. The id settles the order of calls with equal times.
    const db::RowSet rs = sql(db.name(), QStringLiteral(
        "select actiune, nr_randuri_log from super_login_log_apl_apel order by cand, id_super_login_log_apl_apel"));
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, 0) + QLatin1Char(':') + rs.text(r, 1);
    return out;
}

// Listening without naming a port lets the system choose a free one. After the close a connection
// to it is refused, provided no other program takes the port in the meantime.
QString deadPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const QString port = QString::number(s.serverPort());
    s.close();
    return port;
}

// Qt's warnings while it lives, from any thread.
class WarningLog {
public:
    // The message handler belongs to the whole process, so the previous one is kept and put back
    // on destruction. Instances must therefore be nested, never overlapped.
    WarningLog() { m_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    // Hands over the collected lines and empties the list in one step under the lock. The list is
    // static, so lines nobody takes would stay for the next instance.
    static QStringList taken()
    {
        QMutexLocker lock(&mutex());
        return std::exchange(lines(), {});
    }

private:
    // The message type is ignored, so debug output is collected too, and nothing is passed on to
    // the previous handler. Callers filter for the text they need.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        QMutexLocker lock(&mutex());
        lines() << text;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler m_previous = nullptr;
};

// A window with unsaved edits.
class EditingForm : public QWidget, public ui::CloseGuard {
public:
    bool allow = false;
    // Asked when the main menu closes. A false answer stops the shutdown, and the text shown lands
    // in the harness sink, where the test finds it.
    bool mayClose() override
    {
        if (!allow)
            platform::showMessage(QStringLiteral("Apasati Commit sau RollBack.."));
        return allow;
    }
};

} // namespace

TEST(CommandLine, FiveParametersOrAllDefaults)
{
    const QStringList five{"10.1.1.1", "firma", "ION", "secret", "5433"};
    // The parameters count only when there are exactly five; with four or six of them all the
    // defaults are used, not a mixture. Five are taken as they come, even if empty or, like the
    // port "x", not a number.
    const struct {
        QStringList in;
        QStringList out;
    } cases[] = {
        {five, five},
        {{}, {"127.0.0.1", "kuv1", "KUV", "qzx", "5432"}},
        {five.mid(0, 4), {"127.0.0.1", "kuv1", "KUV", "qzx", "5432"}},
        {five + QStringList{"extra"}, {"127.0.0.1", "kuv1", "KUV", "qzx", "5432"}},
        {{"h", "", "", "", "x"}, {"h", "", "", "", "x"}},
    };
    for (const auto &c : cases) {
        const shell::CommandLine cl = shell::parseCommandLine(c.in);
        EXPECT_EQ((QStringList{cl.host, cl.database, cl.user, cl.password, cl.port}), c.out) << c.in.join(' ').toStdString();
    }
}

TEST(ReportServer, InternalAddressOnlyForPrivateNetworkPrefixes)
{
    const struct {
        const char *host;
        bool internal;
    } cases[] = {
        {"10.0.0.5", true},       {"100.1.2.3", false},    {"172.16.0.1", true},   {"172.31.255.1", true},
        {"172.15.0.1", false},    {"172.32.0.1", false},   {"172.2.0.1", false},   {"192.168.1.10", true},
        {"192.169.1.1", false},   {"localhost", false},    {"127.0.0.1", false},   {"db.firma.ro", false},
        {"10", false},            {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell::isInternalHost(QString::fromLatin1(c.host)), c.internal) << c.host;
}

class StartUp : public ::testing::Test {
protected:
    Harness h;
    TestDb db;
};

TEST_F(StartUp, LoginRowBeforeTheFunctionAndLogoutInReverse)
{
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("KUV")));
    EXPECT_EQ(logRows(db), QStringList{"KUV/Analiza/in"});
    // The function saw the "in" row already written.
    EXPECT_EQ(logCalls(db), QStringList{"in:1"});
    // The schema setting holds the name of the company database that was passed in the parameters.
    EXPECT_EQ(gl().glSchema, db.name());
    EXPECT_EQ(gl().glUserPsw, QStringLiteral("parola"));
    EXPECT_EQ(gl().glJas_protocol, QStringLiteral("http"));
    // 127.0.0.1 is not a private-network prefix: the demo's external address.
    EXPECT_EQ(gl().glJas_ip, QStringLiteral("127.0.0.1:8080"));
    EXPECT_EQ(s.menu->windowTitle().contains(QStringLiteral("frmMenuAnaliza")), true);
    EXPECT_FALSE(s.dm->dsEuRows.isEmpty());

    s.menu->show();
    s.menu->close();
    // The harness records the exit code instead of ending the process, so the log and the
    // connections can still be examined.
    EXPECT_EQ(h.exits, std::vector<int>{0});
    // The function ran before the "out" row existed.
    EXPECT_EQ(logCalls(db), (QStringList{"in:1", "out:0"}));
    EXPECT_EQ(logRows(db), (QStringList{"KUV/Analiza/in", "KUV/Analiza/out"}));
    // The session object is still alive here, so it was the shutdown that closed the connections
    // and not its destructor.
    for (Conn c : db::allConnections)
        EXPECT_FALSE(s.dm->db().isOpen(c)) << db::connName(c).toStdString();
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(StartUp, OperatorLanguageRightsWorkPointAndDays)
{
    // The demo's operators and what start-up makes of each.
    const struct {
        const char *user;
        const char *lang;
        bool partener, articol, politica;
        const char *punct;
        int zile;
    } cases[] = {
        {"KUV", "", false, false, false, "Sediu București", 10},             // no language, no days
        {"ANA", "EN", true, true, true, "Magazin Brașov", 30},
        {"LUNG", "ENGLEZA_BRITANI", false, true, false, "Magazin Cluj", 15}, // cut to 15 characters
        {"STRAIN", "", true, false, false, "Depozit Chitila", 0},            // "DE" is not in table lang
        {"NIMENI", "", false, false, false, "", 10},                         // no row: let in with defaults
    };
    QStringList logged;
    for (const auto &c : cases) {
        // Clears the global login state, so that an operator without rights or language cannot
        // inherit those of the one before.
        shell::resetLoginState();
        shell::Session s = shell::startUp(db.parameters(QString::fromUtf8(c.user)));
        EXPECT_EQ(gl().glEmitent.sLang, QString::fromUtf8(c.lang)) << c.user;
        EXPECT_EQ(gl().glda_nu_adaugare_partener, c.partener) << c.user;
        EXPECT_EQ(gl().glda_nu_adaugare_articol, c.articol) << c.user;
        EXPECT_EQ(gl().glda_nu_acces_la_politica_pret, c.politica) << c.user;
        EXPECT_EQ(gl().glPunctLucru.toString(), QString::fromUtf8(c.punct)) << c.user;
        // NIMENI, who has no row, gets 10, as does KUV, who has no days set. STRAIN ends with 0,
        // so a zero is not replaced by that default.
        EXPECT_EQ(gl().glEmitent_select_zile_doc, c.zile) << c.user;
        logged << QString::fromUtf8(c.user) + QStringLiteral("/Analiza/in");
    }
    // Never set by start-up.
    EXPECT_TRUE(gl().glLang.isEmpty());
    EXPECT_FALSE(gl().glda_nu_traducere_articol);
    EXPECT_EQ(gl().glData_co, shell::zeroDateTime());
    // Every operator was logged in, the unknown one too.
    logged.sort();
    EXPECT_EQ(logRows(db), logged);
}

TEST_F(StartUp, OnlyTheMainCompanySessionsAtStartAndTheReferenceOneAtFirstShow)
{
    shell::Session s = shell::startUp(db.parameters());
    // Counts the sessions this program holds on the server by database name, so a connection
    // opened too early is seen even if nothing uses it.
    auto sessions = testing_support::ownSessions();
    EXPECT_EQ(sessions.value(db.name()), 2); // pgConn and conKUV
    EXPECT_EQ(sessions.value(QStringLiteral("kuv_mgm")), 0);
    EXPECT_EQ(sessions.value(QStringLiteral("kuv_gen")), 0);
    s.menu->show();
    sessions = testing_support::ownSessions();
    EXPECT_EQ(sessions.value(db.name()), 2);
    // The first show adds one session to the reference database and leaves the two company
    // sessions as they were.
    EXPECT_EQ(sessions.value(QStringLiteral("kuv_gen")), 1);
    EXPECT_EQ(sessions.value(QStringLiteral("kuv_mgm")), 0);
    EXPECT_FALSE(gl().glUrlANAFContribuabili.isEmpty());
}

// data_list keeps one row per client program, keyed by the program's application_name: rows of
// programs that have ended are dropped at start-up, while every live program keeps its own.
TEST_F(StartUp, ReportParametersOfEndedProgramsAreDroppedWhileLiveProgramsKeepTheirs)
{
    // A random part keeps the name distinct from that of any other client on the same server, as
    // the clean-up decides by program name.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString otherName = QStringLiteral("alt-program-") + tag;
    {
        // A second client program, alive, with its own period.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), otherName);
        other.setHostName(pg().host);
        other.setPort(pg().port.toInt());
        other.setDatabaseName(db.name());
        other.setUserName(QStringLiteral("kuv"));
        other.setPassword(QStringLiteral("tizvab"));
        ASSERT_TRUE(other.open()) << other.lastError().text().toStdString();
        // Runs a statement on the second client's connection and returns the query, so that its
        // rows can be read afterwards.
        auto run = [&other](const QString &statement) {
            QSqlQuery q(other);
            EXPECT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
            return q;
        };
        // Must come before the update: data_list picks the row by the application name, and the
        // period would otherwise be stored under another key.
        run(QStringLiteral("set application_name = '%1'").arg(otherName));
        run(QStringLiteral("update data_list set data_incep = '2031-03-01', data_sf = '2031-03-31'"));

        // Rows of programs that have ended, and rows not keyed by a program's name.
        sql(db.name(), QStringLiteral(
            "insert into data_list_sesiune(client_key, data_incep) values "
            "('app:analiza-4242-17', '2031-01-01'), ('app:alt-program-terminat', '2031-01-01'), "
            "('set:propriu', '2031-01-01'), ('adr:10.0.0.9:kuv', '2031-01-01')"));
        const QString keys = QStringLiteral("select string_agg(client_key, ' ' order by client_key) from data_list_sesiune");

        // The start-up clean-up runs here, with the other program still connected.
        shell::Session s = shell::startUp(db.parameters());
        // Both "app:" rows without a live program are gone, while the live one and the rows with
        // other prefixes remain. This program has no row yet, because it has not written a period.
        EXPECT_EQ(scalar(db.name(), keys).toString(),
                  QStringLiteral("adr:10.0.0.9:kuv app:") + otherName + QStringLiteral(" set:propriu"));
        QSqlQuery period = run(QStringLiteral("select data_incep from data_list"));
        ASSERT_TRUE(period.next());
        EXPECT_EQ(period.value(0).toDate(), QDate(2031, 3, 1));

        // The other program starting later keeps this one's row in turn.
        s.dm->exec(Conn::pgConn, QStringLiteral("update data_list set data_incep = '2031-05-01', data_sf = '2031-05-31'"));
        // Runs the clean-up from the other program's connection, so this program's row is now the
        // one that has to be recognised as live.
        run(QStringLiteral("select o_data_list_curatare()"));
        EXPECT_EQ(s.dm->query(Conn::pgConn, QStringLiteral("select data_incep from data_list")).value(0, 0).toDate(),
                  QDate(2031, 5, 1));
        // One row belongs to this program and one to the other.
        EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from data_list_sesiune where client_key like 'app:%'")).toInt(), 2);

        // Once that program has ended, the next start-up drops its row.
        other.close();
    }
    // Has to stay outside the block: Qt wants the connection object and its queries gone before
    // the name is removed, and warns that it is still in use otherwise.
    QSqlDatabase::removeDatabase(otherName);
    shell::Session again = shell::startUp(db.parameters());
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from data_list_sesiune where client_key = :k"),
                     {{QStringLiteral("k"), QStringLiteral("app:") + otherName}}).toInt(), 0);
    EXPECT_TRUE(h.sink->shown.empty());
}

// Where data_list is a plain table, start-up has nothing to clean and goes on.
TEST_F(StartUp, APlainDataListTableNeedsNoCleanUp)
{
    // Replaces the row-per-program arrangement with an ordinary table that has the same columns
    // for dates and currency.
    sql(db.name(), QStringLiteral(
        "drop table data_list_sesiune cascade;"
        "create table data_list (data_incep date, data_sf date, data_incep_f date, data_sf_f date,"
        " data_incep_bal date, data_sf_bal date, moneda_raportare varchar(3), curs_raportare numeric(18,4))"));
    // Makes sure the cascade took the cleaning function along; if it were still there, start-up
    // would not meet the situation this test is about.
    ASSERT_TRUE(scalar(db.name(), QStringLiteral("select to_regprocedure('o_data_list_curatare()') is null")).toBool());
    shell::Session s = shell::startUp(db.parameters());
    EXPECT_NE(s.menu, nullptr);
    EXPECT_EQ(logRows(db), QStringList{"KUV/Analiza/in"});
}

TEST_F(StartUp, BadInputsEndWithTheReasonAndNothingLogged)
{
    // A database of its own that refuses the login.
    TestDb refused(QStringLiteral("refuz"));
    // The right is taken from public and from the role itself, because either grant alone would
    // still let the login through.
    sql(QStringLiteral("postgres"), QStringLiteral("revoke connect on database %1 from public").arg(refused.name()));
    sql(QStringLiteral("postgres"), QStringLiteral("revoke connect on database %1 from kuv").arg(refused.name()));
    // A company database whose config_kuv has no row.
    TestDb noConfig(QStringLiteral("fara_config"));
    sql(noConfig.name(), QStringLiteral("delete from config_kuv"));

    // Works on a copy of the list. The positions follow the command line, so index 1 is the
    // database and index 4 the port.
    auto with = [](QStringList p, int i, const QString &v) {
        p[i] = v;
        return p;
    };
    // Each case fails at a different stage, from reading the port to connecting and reading the
    // settings. With no row in config_kuv an empty text reaches the number conversion, hence the
    // '' in the last message.
    const struct {
        const char *what;
        QStringList parameters;
        QString message; // a part of the text shown
        QString logDb;   // where no login row may appear
    } cases[] = {
        {"non-numeric port", with(db.parameters(), 4, "54x"), "'54x' is not a valid integer value", db.name()},
        {"nothing listens", with(db.parameters(), 4, deadPort()), "Connection refused", db.name()},
        {"missing database", with(db.parameters(), 1, "nu_exista_baza"), "nu_exista_baza", {}},
        {"refused connection", refused.parameters(), "permission denied", {}},
        {"empty config_kuv", noConfig.parameters(), "'' is not a valid integer value", noConfig.name()},
    };
    for (const auto &c : cases) {
        // The sink keeps its messages from case to case, so it is emptied to make the count of one
        // hold for this case alone.
        h.sink->shown.clear();
        // Declared outside the inner block, so it is still collecting when the session and its
        // connections are destroyed.
        const WarningLog warnings;
        {
            shell::Session s;
            // The failure comes back as a return value and does not escape as an exception, and
            // the session is left without a menu.
            EXPECT_EQ(shell::startOrReport(c.parameters, s), 1) << c.what;
            EXPECT_EQ(s.menu, nullptr) << c.what;
        }
        // The connections that failed are gone without Qt's "still in use" complaint.
        EXPECT_EQ(WarningLog::taken().filter(QStringLiteral("removeDatabase")), QStringList()) << c.what;
        ASSERT_EQ(h.sink->shown.size(), 1u) << c.what;
        EXPECT_TRUE(h.sink->shown[0].text.contains(c.message)) << c.what << ": " << h.sink->shown[0].text.toStdString();
        // libpq indents its hints with a tab; the operator reads plain lines.
        EXPECT_FALSE(h.sink->shown[0].text.contains(QLatin1Char('\t'))) << c.what << ": " << h.sink->shown[0].text.toStdString();
        // Each line must already be free of blanks at both ends, not only of tabs.
        for (const QString &line : h.sink->shown[0].text.split(QLatin1Char('\n')))
            EXPECT_EQ(line, line.trimmed()) << c.what;
        EXPECT_EQ(h.sink->shown[0].kind, platform::MessageKind::Error) << c.what;
        if (!c.logDb.isEmpty()) {
            // The failure must come before the login row is written, so a start that did not
            // succeed leaves no "in" entry.
            EXPECT_EQ(scalar(c.logDb, QStringLiteral("select count(*) from super_login_log_apl where aplic = 'Analiza'")).toInt(), 0) << c.what;
        }
    }
    // Counting the log rows needs a connection to this very database, so the right is given back
    // first.
    sql(QStringLiteral("postgres"), QStringLiteral("grant connect on database %1 to kuv").arg(refused.name()));
    EXPECT_EQ(scalar(refused.name(), QStringLiteral("select count(*) from super_login_log_apl where aplic = 'Analiza'")).toInt(), 0);
    EXPECT_TRUE(h.exits.empty());
}

TEST_F(StartUp, UnreachableReferenceDatabaseAtFirstShowIsShownAndTheWindowOpens)
{
    // Changed before start-up, which still succeeds because the reference database is not
    // contacted until the menu is shown.
    sql(db.name(), QStringLiteral("update config_kuv set port_kuv_gen = '%1'").arg(deadPort()));
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    EXPECT_TRUE(h.exits.empty());
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("Connection refused")));
    EXPECT_TRUE(s.menu->isVisible());
    // This address comes from the reference database, so it stays empty when that cannot be
    // reached; the first-show test above expects it to be filled.
    EXPECT_TRUE(gl().glUrlANAFContribuabili.isEmpty());
}

TEST_F(StartUp, AFormThatRefusesCancelsTheShutdown)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    EditingForm form;
    form.show();

    s.menu->close();
    // The refusal has to come before any logout step. There is no "out" call or row, both
    // connections remain open, and the operator can go on working.
    EXPECT_TRUE(h.exits.empty());
    EXPECT_EQ(h.sink->texts(), QStringList{"Apasati Commit sau RollBack.."});
    EXPECT_EQ(logRows(db), QStringList{"KUV/Analiza/in"});
    EXPECT_EQ(logCalls(db), QStringList{"in:1"});
    EXPECT_TRUE(s.menu->isVisible());
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(s.dm->db().isOpen(Conn::pgConn));
    EXPECT_TRUE(s.dm->db().isOpen(Conn::conKUV));

    // Once the edits are settled the shutdown goes through.
    form.allow = true;
    // Closing the same menu again runs the whole sequence from the start, this time without a
    // refusal.
    s.menu->close();
    EXPECT_EQ(h.exits, std::vector<int>{0});
    EXPECT_EQ(logRows(db), (QStringList{"KUV/Analiza/in", "KUV/Analiza/out"}));
}

TEST_F(StartUp, AFailedLogoutAsksWhetherToCloseAnyway)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    // Makes the logout step fail while the connection itself keeps working.
    sql(db.name(), QStringLiteral("drop function o_super_login_log_apl(text, text, text)"));

    // The answer is prepared before the close, which asks its question during the call. "No" has
    // to leave the menu and the connection as they were.
    h.sink->answers = {false};
    s.menu->close();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("o_super_login_log_apl"))) << h.sink->shown[0].text.toStdString();
    EXPECT_EQ(h.sink->questions, QStringList{QString::fromUtf8(shell::logoutFailedQuestion)});
    EXPECT_TRUE(h.exits.empty());
    EXPECT_TRUE(s.menu->isVisible());
    EXPECT_TRUE(s.dm->db().isOpen(Conn::pgConn));

    // The next close retries from the first step; "yes" ends the process without the "out" row.
    h.sink->answers = {true};
    s.menu->close();
    // The sink keeps earlier questions, so two means that the second close asked once more.
    EXPECT_EQ(h.sink->questions.size(), 2);
    EXPECT_EQ(h.exits, std::vector<int>{0});
    // The "out" row is written after the function call, so it is missing when that call fails,
    // even though the process ends.
    EXPECT_EQ(logRows(db), QStringList{"KUV/Analiza/in"});
    EXPECT_FALSE(s.dm->db().isOpen(Conn::pgConn));
}

TEST_F(StartUp, CompanyIconNamedAfterTheRawFiscalCode)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Start-up looks for the icon in the current directory. That setting belongs to the process,
    // so the previous path is restored at the end.
    QDir::setCurrent(dir.path());
    const QString code = QStringLiteral("RO12345678"); // the demo's fiscal code: the country prefix stays in the name

    // The application icon outlives a session, so one set by an earlier test has to be cleared
    // before its absence can be checked.
    QApplication::setWindowIcon(QIcon());
    {
        shell::Session s = shell::startUp(db.parameters());
        EXPECT_TRUE(QApplication::windowIcon().isNull());
    }
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::red);
    // Saved under the code without its first two characters, a name that start-up must not accept.
    ASSERT_TRUE(img.save(dir.filePath(code.mid(2) + QStringLiteral(".ico")), "ICO"));
    {
        shell::Session s = shell::startUp(db.parameters());
        EXPECT_TRUE(QApplication::windowIcon().isNull()); // the code without its prefix is not the name
    }
    // The wrongly named file is still there, so the icon that now appears is due to the full code
    // in the name.
    ASSERT_TRUE(img.save(dir.filePath(code + QStringLiteral(".ico")), "ICO"));
    {
        shell::Session s = shell::startUp(db.parameters());
        EXPECT_FALSE(QApplication::windowIcon().isNull());
    }
    QDir::setCurrent(previous);
}
