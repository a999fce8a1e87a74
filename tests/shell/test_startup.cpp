#include "db/dm_kuv.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/startup.h"
#include "test_support.h"
#include "ui/close_guard.h"

#include <QApplication>
#include <QDir>
#include <QImage>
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
    const db::RowSet rs = sql(db.name(), QStringLiteral(
        "select utiliz, aplic, actiune, utiliz_editat is null and descriere_actiune is null "
        "and inf_aditionale_actiune is null and cand is not null as rest from super_login_log_apl order by 1, cand"));
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, 0) + QLatin1Char('/') + rs.text(r, 1) + QLatin1Char('/') + rs.text(r, 2)
                + (rs.toBool(r, 3) ? QString() : QStringLiteral("/?"));
    return out;
}

// "actiune:rows seen" of every call of the login function, in order.
QStringList logCalls(const TestDb &db)
{
    const db::RowSet rs = sql(db.name(), QStringLiteral(
        "select actiune, nr_randuri_log from super_login_log_apl_apel order by cand, id_super_login_log_apl_apel"));
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.text(r, 0) + QLatin1Char(':') + rs.text(r, 1);
    return out;
}

QString deadPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost);
    const QString port = QString::number(s.serverPort());
    s.close();
    return port;
}

// A window with unsaved edits.
class EditingForm : public QWidget, public ui::CloseGuard {
public:
    bool allow = false;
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
    EXPECT_EQ(gl().glSchema, db.name());
    EXPECT_EQ(gl().glUserPsw, QStringLiteral("parola"));
    EXPECT_EQ(gl().glJas_protocol, QStringLiteral("http"));
    // 127.0.0.1 is not a private-network prefix: the external address.
    EXPECT_EQ(gl().glJas_ip, scalar(db.name(), QStringLiteral("select jas_ip_ext from eu")).toString());
    EXPECT_EQ(s.menu->windowTitle().contains(QStringLiteral("frmMenuAnaliza")), true);
    EXPECT_FALSE(s.dm->dsEuRows.isEmpty());

    s.menu->show();
    s.menu->close();
    EXPECT_EQ(h.exits, std::vector<int>{0});
    // The function ran before the "out" row existed.
    EXPECT_EQ(logCalls(db), (QStringList{"in:1", "out:0"}));
    EXPECT_EQ(logRows(db), (QStringList{"KUV/Analiza/in", "KUV/Analiza/out"}));
    for (Conn c : db::allConnections)
        EXPECT_FALSE(s.dm->db().isOpen(c)) << db::connName(c).toStdString();
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(StartUp, OperatorLanguageRightsWorkPointAndDays)
{
    // What the demo data holds for each operator, and what start-up makes of it.
    const auto expected = [this](const QString &user) {
        const db::RowSet e = sql(db.name(), QStringLiteral(
            "select e.lang, l.lang is not null as known, coalesce(e.da_nu_adaugare_partener, false), "
            "coalesce(e.da_nu_adaugare_articol, false), coalesce(e.da_nu_acces_la_politica_pret, false), "
            "coalesce(e.eu_punct_lucru, ''), coalesce(e.nr_zile_prezentare_doc, 10) "
            "from emitent e left join lang l on l.lang = e.lang where e.emitent = :u"), {{"u", user}});
        return e;
    };
    for (const QString user : {"KUV", "ANA", "LUNG", "NIMENI"}) {
        shell::resetLoginState();
        shell::Session s = shell::startUp(db.parameters(user));
        const db::RowSet e = expected(user);
        const std::string u = user.toStdString();
        if (e.isEmpty()) { // unknown operator: let in with the defaults
            EXPECT_EQ(gl().glEmitent.sLang, QString()) << u;
            EXPECT_FALSE(gl().glda_nu_adaugare_partener || gl().glda_nu_adaugare_articol
                         || gl().glda_nu_acces_la_politica_pret) << u;
            EXPECT_EQ(gl().glPunctLucru.toString(), QString()) << u;
            EXPECT_EQ(gl().glEmitent_select_zile_doc, 10) << u;
            continue;
        }
        const QString lang = e.toBool(0, 1) ? e.text(0, 0).left(15) : QString();
        EXPECT_EQ(gl().glEmitent.sLang, lang) << u;
        EXPECT_EQ(gl().glda_nu_adaugare_partener, e.toBool(0, 2)) << u;
        EXPECT_EQ(gl().glda_nu_adaugare_articol, e.toBool(0, 3)) << u;
        EXPECT_EQ(gl().glda_nu_acces_la_politica_pret, e.toBool(0, 4)) << u;
        EXPECT_EQ(gl().glPunctLucru.toString(), e.text(0, 5)) << u;
        EXPECT_EQ(gl().glEmitent_select_zile_doc, e.toInt(0, 6)) << u;
    }
    // The demo data covers the interesting cases.
    EXPECT_EQ(expected("LUNG").text(0, 0).size(), 20);
    EXPECT_TRUE(expected("NIMENI").isEmpty());
    // Never set by start-up.
    EXPECT_TRUE(gl().glLang.isEmpty());
    EXPECT_FALSE(gl().glda_nu_traducere_articol);
    EXPECT_EQ(gl().glData_co, shell::zeroDateTime());
    // Every operator was logged in, the unknown one too.
    EXPECT_EQ(logRows(db), (QStringList{"ANA/Analiza/in", "KUV/Analiza/in", "LUNG/Analiza/in", "NIMENI/Analiza/in"}));
}

TEST_F(StartUp, OnlyTheMainCompanySessionsAtStartAndTheReferenceOneAtFirstShow)
{
    shell::Session s = shell::startUp(db.parameters());
    auto sessions = testing_support::ownSessions();
    EXPECT_EQ(sessions.value(db.name()), 2); // pgConn and conKUV
    EXPECT_EQ(sessions.value(QStringLiteral("kuv_mgm")), 0);
    EXPECT_EQ(sessions.value(QStringLiteral("kuv_gen")), 0);
    s.menu->show();
    sessions = testing_support::ownSessions();
    EXPECT_EQ(sessions.value(db.name()), 2);
    EXPECT_EQ(sessions.value(QStringLiteral("kuv_gen")), 1);
    EXPECT_EQ(sessions.value(QStringLiteral("kuv_mgm")), 0);
    EXPECT_FALSE(gl().glUrlANAFContribuabili.isEmpty());
}

TEST_F(StartUp, BadInputsEndWithTheReasonAndNothingLogged)
{
    // A database of its own that refuses the login.
    TestDb refused(QStringLiteral("refuz"));
    sql(QStringLiteral("postgres"), QStringLiteral("revoke connect on database %1 from public").arg(refused.name()));
    sql(QStringLiteral("postgres"), QStringLiteral("revoke connect on database %1 from kuv").arg(refused.name()));
    // A company database whose config_kuv has no row.
    TestDb noConfig(QStringLiteral("fara_config"));
    sql(noConfig.name(), QStringLiteral("delete from config_kuv"));

    auto with = [](QStringList p, int i, const QString &v) {
        p[i] = v;
        return p;
    };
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
        h.sink->shown.clear();
        shell::Session s;
        EXPECT_EQ(shell::startOrReport(c.parameters, s), 1) << c.what;
        ASSERT_EQ(h.sink->shown.size(), 1u) << c.what;
        EXPECT_TRUE(h.sink->shown[0].text.contains(c.message)) << c.what << ": " << h.sink->shown[0].text.toStdString();
        EXPECT_EQ(h.sink->shown[0].kind, platform::MessageKind::Error) << c.what;
        EXPECT_EQ(s.menu, nullptr) << c.what;
        if (!c.logDb.isEmpty()) {
            EXPECT_EQ(scalar(c.logDb, QStringLiteral("select count(*) from super_login_log_apl")).toInt(), 0) << c.what;
        }
    }
    sql(QStringLiteral("postgres"), QStringLiteral("grant connect on database %1 to kuv").arg(refused.name()));
    EXPECT_EQ(scalar(refused.name(), QStringLiteral("select count(*) from super_login_log_apl")).toInt(), 0);
    EXPECT_TRUE(h.exits.empty());
}

TEST_F(StartUp, UnreachableReferenceDatabaseAtFirstShowIsShownAndTheWindowOpens)
{
    sql(db.name(), QStringLiteral("update config_kuv set port_kuv_gen = '%1'").arg(deadPort()));
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    EXPECT_TRUE(h.exits.empty());
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("Connection refused")));
    EXPECT_TRUE(s.menu->isVisible());
    EXPECT_TRUE(gl().glUrlANAFContribuabili.isEmpty());
}

TEST_F(StartUp, AFormThatRefusesCancelsTheShutdown)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    EditingForm form;
    form.show();

    s.menu->close();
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
    s.menu->close();
    EXPECT_EQ(h.exits, std::vector<int>{0});
    EXPECT_EQ(logRows(db), (QStringList{"KUV/Analiza/in", "KUV/Analiza/out"}));
}

TEST_F(StartUp, AFailedLogoutAsksWhetherToCloseAnyway)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    sql(db.name(), QStringLiteral("drop function o_super_login_log_apl(text, text, text)"));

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
    EXPECT_EQ(h.sink->questions.size(), 2);
    EXPECT_EQ(h.exits, std::vector<int>{0});
    EXPECT_EQ(logRows(db), QStringList{"KUV/Analiza/in"});
    EXPECT_FALSE(s.dm->db().isOpen(Conn::pgConn));
}

TEST_F(StartUp, CompanyIconNamedAfterTheRawFiscalCode)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString code = scalar(db.name(), QStringLiteral("select cod_cci from eu")).toString();
    ASSERT_TRUE(code.startsWith(QStringLiteral("RO"))); // the country prefix stays in the file name

    QApplication::setWindowIcon(QIcon());
    {
        shell::Session s = shell::startUp(db.parameters());
        EXPECT_TRUE(QApplication::windowIcon().isNull());
    }
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath(code.mid(2) + QStringLiteral(".ico")), "ICO"));
    {
        shell::Session s = shell::startUp(db.parameters());
        EXPECT_TRUE(QApplication::windowIcon().isNull()); // the code without its prefix is not the name
    }
    ASSERT_TRUE(img.save(dir.filePath(code + QStringLiteral(".ico")), "ICO"));
    {
        shell::Session s = shell::startUp(db.parameters());
        EXPECT_FALSE(QApplication::windowIcon().isNull());
    }
    QDir::setCurrent(previous);
}
