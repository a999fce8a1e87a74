#include "shell/startup.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/traducere.h"
#include "ui/close_guard.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>

namespace shell {

using db::TdmKUV;

Session::Session() = default;
Session::Session(Session &&) noexcept = default;
Session &Session::operator=(Session &&) noexcept = default;
Session::~Session()
{
    menu.reset();
    dm.reset();
}

CommandLine parseCommandLine(const QStringList &p)
{
    if (p.size() == 5)
        return {p[0], p[1], p[2], p[3], p[4]};
    return {QString::fromLatin1(defaultHost), QStringLiteral("kuv1"), QStringLiteral("KUV"), QStringLiteral("qzx"),
            QStringLiteral("5432")};
}

bool isInternalHost(const QString &host)
{
    if (host.left(3) == QLatin1String("10."))
        return true;
    for (int second = 16; second <= 31; ++second)
        if (host.left(7) == QStringLiteral("172.%1.").arg(second))
            return true;
    return host.left(8) == QLatin1String("192.168.");
}

void dropReportParametersOfEndedPrograms(TdmKUV &dm)
{
    // Where the server keeps data_list per client program it offers the clean-up; where data_list
    // is a plain table there is nothing to clean.
    static const char *const present =
        "select to_regprocedure('o_data_list_curatare()') is not null as prezent";
    static const char *const cleanUp = "select o_data_list_curatare() as sterse";
    const db::RowSet has = dm.query(db::Conn::pgConn, QString::fromUtf8(present));
    if (!has.isEmpty() && has.toBool(0, 0))
        dm.query(db::Conn::pgConn, QString::fromUtf8(cleanUp));
}

Session startUp(const QStringList &parameters)
{
    LoginState &s = gl();

    // 2. the command line
    const CommandLine cl = parseCommandLine(parameters);
    s.glPostgresServer = cl.host;
    s.glSchema = cl.database;
    s.glUser = cl.user;
    s.glUserPsw = cl.password;
    s.glPort = cl.port;

    // 3. the data module
    installTranslator();
    Session session;
    session.dm = std::make_unique<TdmKUV>();
    TdmKUV &dm = *session.dm;

    // 4-5. connection settings; nothing connects yet
    dm.configureConnections(s.glPostgresServer, s.glSchema, s.glPort);

    // 6. the reference database's server from config_kuv (the first connect of pgConn)
    {
        const db::RowSet config = dm.open(TdmKUV::dsConfig_kuv);
        const QString server = config.isEmpty() ? QString() : config.text(0, QStringLiteral("ip_kuv_gen"));
        const QString port = config.isEmpty() ? QString() : config.text(0, QStringLiteral("port_kuv_gen"));
        dm.configureKuvGen(server, port);
    }

    // 7. the company record (the first connect of conKUV); stays open
    dm.dsEuRows = dm.open(TdmKUV::dsEu);
    const db::RowSet &eu = dm.dsEuRows;
    auto euText = [&eu](const char *column) { return eu.isEmpty() ? QString() : eu.text(0, QLatin1String(column)); };

    // the report parameters that client programs now gone left behind
    dropReportParametersOfEndedPrograms(dm);

    // 8. the main window; its create handler reports its own errors
    session.menu = std::make_unique<TfrmMenuAnaliza>(dm);

    // 9. the report server
    s.glJas_ip = isInternalHost(s.glPostgresServer) ? euText("jas_ip") : euText("jas_ip_ext");
    s.glJas_protocol = QStringLiteral("http");

    // 10. the company icon, named after the fiscal code as stored
    const QString icon = QDir::current().filePath(euText("cod_cci") + QStringLiteral(".ico"));
    if (QFileInfo::exists(icon))
        QApplication::setWindowIcon(QIcon(icon));

    // 11. the operator's language
    {
        const db::RowSet lang = dm.open(TdmKUV::dsEmitentLang, {{QStringLiteral("emitent"), s.glUser}});
        s.glEmitent.sLang = lang.isEmpty() ? QString() : lang.text(0, QStringLiteral("lang")).left(15);
    }

    // 12. the operator's rights, work point and days
    {
        const db::RowSet em = dm.open(TdmKUV::dsEmitent, {{QStringLiteral("emitent"), s.glUser}});
        const bool has = !em.isEmpty();
        s.glda_nu_adaugare_partener = has && em.toBool(0, QStringLiteral("da_nu_adaugare_partener"));
        s.glda_nu_adaugare_articol = has && em.toBool(0, QStringLiteral("da_nu_adaugare_articol"));
        s.glda_nu_acces_la_politica_pret = has && em.toBool(0, QStringLiteral("da_nu_acces_la_politica_pret"));
        s.glPunctLucru = has ? em.text(0, QStringLiteral("eu_punct_lucru")) : QString();
        s.glEmitent_select_zile_doc = has && !em.isNull(0, QStringLiteral("nr_zile_prezentare_doc"))
            ? int(em.toInt(0, QStringLiteral("nr_zile_prezentare_doc")))
            : 10;
    }

    // 13. the login: the row first, then the function
    const QVariant null(QMetaType::fromType<QString>());
    dm.execute(TdmKUV::PgSQL_SuperLoginLogApl, {{QStringLiteral("pEmitent"), s.glUser},
                                                {QStringLiteral("pAplicatie"), QStringLiteral("Analiza")},
                                                {QStringLiteral("pActiune"), QStringLiteral("in")},
                                                {QStringLiteral("pUtilizEditat"), null},
                                                {QStringLiteral("pDescriereActiune"), null},
                                                {QStringLiteral("pInfAditionaleActiune"), null}});
    dm.execute(TdmKUV::oSuperLoginLogApl, {{QStringLiteral("putiliz"), s.glUser},
                                           {QStringLiteral("paplic"), QStringLiteral("Analiza")},
                                           {QStringLiteral("pactiune"), QStringLiteral("in")}});
    return session;
}

int startOrReport(const QStringList &parameters, Session &session)
{
    try {
        session = startUp(parameters);
        return 0;
    } catch (...) {
        platform::handleException(std::current_exception());
        return 1;
    }
}

void shutDown(TdmKUV &dm, const QWidget *mainWindow)
{
    // Windows with unsaved edits are asked first; one refusal cancels the whole shutdown.
    if (!ui::openWindowsMayClose(mainWindow))
        return;

    const LoginState &s = gl();
    try {
        dm.execute(TdmKUV::oSuperLoginLogApl, {{QStringLiteral("putiliz"), s.glUser},
                                               {QStringLiteral("paplic"), QStringLiteral("Analiza")},
                                               {QStringLiteral("pactiune"), QStringLiteral("out")}});
        const QVariant null(QMetaType::fromType<QString>());
        dm.execute(TdmKUV::PgSQL_SuperLoginLogApl, {{QStringLiteral("pEmitent"), s.glUser},
                                                    {QStringLiteral("pAplicatie"), QStringLiteral("Analiza")},
                                                    {QStringLiteral("pActiune"), QStringLiteral("out")},
                                                    {QStringLiteral("pUtilizEditat"), null},
                                                    {QStringLiteral("pDescriereActiune"), null},
                                                    {QStringLiteral("pInfAditionaleActiune"), null}});
    } catch (...) {
        platform::handleException(std::current_exception());
        // A server that is gone must not keep the operator in: closing anyway is the operator's call.
        if (!platform::askYesNo(QString::fromUtf8(logoutFailedQuestion)))
            return;
        try {
            dm.closeConnections();
        } catch (...) {
        }
        platform::exitProcess(0);
        return;
    }
    dm.closeConnections();
    platform::exitProcess(0);
}

} // namespace shell
