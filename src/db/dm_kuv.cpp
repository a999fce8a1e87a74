/*
 * Holds the fixed SQL of the shared statements and the settings of the seven database connections.
 * A statement is only text plus a connection name; it runs when a caller passes it to open or
 * execute, which hand it to the Database member. configureConnections sets up six connections and
 * configureKuvGen the seventh, and both must run before the first statement on those connections.
 * The module registers itself in a file-level pointer, through which dmKUV finds it.
 */
#include "db/dm_kuv.h"

#include "db/db_error.h"
#include "platform/convert.h"

namespace db {

namespace {
// Not an owner: the constructor sets it and the destructor clears it, so the object's lifetime
// stays with whoever created it.
TdmKUV *g_dm = nullptr;
// A server that takes the connection and never answers is given up after this long.
constexpr int companyConnectTimeoutSec = 10;
}

// Throws instead of returning null, so code that may run before the module is created or after it
// is destroyed has to ask hasDataModule first.
TdmKUV &dmKUV()
{
    if (!g_dm)
        throw DbError(QStringLiteral("Modulul de date nu este creat"));
    return *g_dm;
}

bool hasDataModule() { return g_dm != nullptr; }

const Statement TdmKUV::dsConfig_kuv{"dsConfig_kuv", Conn::pgConn, "select * from config_kuv"};
const Statement TdmKUV::dsEu{"dsEu", Conn::conKUV, "select * from eu"};
const Statement TdmKUV::dsEuPg{"dsEuPg", Conn::pgConn, "select * from eu"};
// The left join keeps the emitent row when it has no matching work point; the two eu_punct_lucru
// columns are then null.
const Statement TdmKUV::dsEmitent{
    "dsEmitent", Conn::conKUV,
    "select emitent.*, eu_punct_lucru.eu_punct_lucru_procesare, eu_punct_lucru.da_nu_pret_pe_punct_lucru "
    "from emitent left outer join eu_punct_lucru on emitent.eu_punct_lucru = eu_punct_lucru.eu_punct_lucru "
    "where emitent = :emitent"};
// With the inner join, an emitent whose lang is null or unknown gives no row at all, so callers
// must handle an empty result.
const Statement TdmKUV::dsEmitentLang{
    "dsEmitentLang", Conn::conKUV,
    "select emitent.lang, lang.da_nu_traducere_articol "
    "from emitent inner join lang on emitent.lang = lang.lang where emitent = :emitent"};
const Statement TdmKUV::dsAplicatie{"dsAplicatie", Conn::conKUV, "select * from aplicatie"};
// den comes back trimmed and in lower case, so a text looked up in this result must be brought to
// the same form first.
const Statement TdmKUV::dsTraducerePg{
    "dsTraducerePg", Conn::pgConn,
    "select lang, lower(trim(den))::character varying(200) as den, den_lang from den_frm_lang"};
const Statement TdmKUV::dsRolForma{
    "dsRolForma", Conn::pgConn,
    "select rol_forma_tabela_col.* from rol_forma_tabela_col inner join emitent "
    "on rol_forma_tabela_col.rol_win = emitent.rol_win "
    "where emitent.emitent = :pemitent and forma_win = :pforma_win and tabela = :ptabela"};
const Statement TdmKUV::dsData_ListPg{"dsData_ListPg", Conn::pgConn, "select * from data_list"};
const Statement TdmKUV::dsdata_list{"dsdata_list", Conn::conKUV, "select * from data_list limit 1"};
// The formatted column has 20 digits, down to microseconds: 5 March 2024 14:07:09.000123 gives
// 20240305140709000123. All three columns show the start of the current transaction, so they stay
// the same inside one.
const Statement TdmKUV::dsDataPostgreSQL{
    "dsDataPostgreSQL", Conn::pgConn,
    "select current_timestamp as data_postgresql, localtimestamp as data_postgresql_lt, "
    "to_char(current_timestamp, 'YYYYMMDDHH24MISSUS') as data_postgresql_fmt"};
// PostgreSQL accepts select * with this group by only while serviciu_web is the table's primary
// key.
const Statement TdmKUV::dsServiciiWebAnaf{
    "dsServiciiWebAnaf", Conn::pgConKuvGen,
    "select *, count(*) as nr from servicii_web_anaf where serviciu_web = 'contribuabili' group by serviciu_web"};
const Statement TdmKUV::dsFirmaServiciiWeb{
    "dsFirmaServiciiWeb", Conn::pgConnGrid,
    "select * from firma_servicii_web where firma = :firma and client_den = :client_den"};
const Statement TdmKUV::dsFirmaServiciiWebExternalizare{
    "dsFirmaServiciiWebExternalizare", Conn::pgConnGrid, "select * from firma_servicii_web where magazie = :pmagazie"};
const Statement TdmKUV::o_anaf_json_orm{"o_anaf_json_orm", Conn::pgConn,
                                        "SELECT * FROM o_anaf_json_orm(:praspunsanaf, :pinsupdpartener)"};
const Statement TdmKUV::dsTempAnafCui{"dsTempAnafCui", Conn::pgConn, "select * from temp_anaf_cui"};
// Takes only today's rates, and only for currencies present in moneda. Rows that clash with a
// unique key are skipped, so a repeated run raises no error for them and they are not counted as
// affected.
const Statement TdmKUV::PgSQL_PreluareCursBNR{
    "PgSQL_PreluareCursBNR", Conn::pgConn,
    "insert into curs(data_curs, moneda, curs_bnr) select data_curs, moneda, curs_bnr from o_curs_bnr() "
    "where data_curs = current_date and moneda in (select moneda from moneda) on conflict do nothing"};
const Statement TdmKUV::PgSQL_SuperLoginLogApl{
    "PgSQL_SuperLoginLogApl", Conn::pgConn,
    "insert into super_login_log_apl(utiliz, aplic, actiune, utiliz_editat, descriere_actiune, "
    "inf_aditionale_actiune) values(:pEmitent, :pAplicatie, :pActiune, :pUtilizEditat, :pDescriereActiune, "
    ":pInfAditionaleActiune)"};
const Statement TdmKUV::oSuperLoginLogApl{"oSuperLoginLogApl", Conn::pgConn,
                                          "SELECT * FROM o_super_login_log_apl(:putiliz, :paplic, :pactiune)"};

// The newest instance replaces an earlier one in g_dm.
TdmKUV::TdmKUV()
{
    g_dm = this;
}

TdmKUV::~TdmKUV()
{
    // The thread is stopped first, while g_dm still points here.
    m_db.shutdown();
    // A later instance may have taken the place meanwhile; its registration must survive this
    // destructor.
    if (g_dm == this)
        g_dm = nullptr;
}

// The driver's own settings stand between the quotes of Extended Properties, where
// odbcDriverString finds them. None of the arguments may contain a double quote, since the first
// one found ends that part.
QString TdmKUV::odbcConnectionString(const QString &database, const QString &server, const QString &port)
{
    return QStringLiteral("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\""
                          "DRIVER=PostgreSQL Unicode;DATABASE=")
        + database + QStringLiteral(";SERVER=") + server + QStringLiteral(";PORT=") + port + QStringLiteral(";")
        + QStringLiteral("UID=kuv;password=") + QLatin1String(dbPassword)
        + QStringLiteral(";SSLmode=prefer;ReadOnly=0;Protocol=7.4-1;FakeOidIndex=0;ShowOidColumn=0;"
                         "RowVersioning=0;ShowSystemTables=0;ConnSettings=;")
        + QStringLiteral("Fetch=100;Socket=4096;UnknownSizes=1;MaxVarcharSize=255;MaxLongVarcharSize=254;Debug=0;"
                         "CommLog=0;Optimizer=1;")
        + QStringLiteral("Ksqo=1;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=0;"
                         "Parse=0;CancelAsFreeStmt=0;ExtraSysTablePrefixes=dd_;LFConversion=1;")
        + QStringLiteral("UpdatableCursors=1;DisallowPremature=0;TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=0;"
                         "UseServerSidePrepare=0;LowerCaseIdentifier=0;XaOpt=1\"");
}

QString TdmKUV::odbcDriverString(const QString &connectionString)
{
    static const QString key = QStringLiteral("Extended Properties=\"");
    const int start = int(connectionString.indexOf(key));
    // Text without the key is taken to be a driver string already and is returned unchanged.
    if (start < 0)
        return connectionString;
    const int from = start + int(key.size());
    const int end = int(connectionString.indexOf(QLatin1Char('"'), from));
    // For a;Extended Properties="DRIVER=x" the key starts at 2 and is 21 long, so from is 23, end
    // is 31 and the 8 characters DRIVER=x are returned. Without a closing quote, -1 takes the
    // rest.
    return connectionString.mid(from, end < 0 ? -1 : end - from);
}

int TdmKUV::portNumber(const QString &port)
{
    return platform::strToInt(port);
}

// The ODBC pair shares one settings object, and only the connect string changes between the two
// configure calls.
void TdmKUV::configureConnections(const QString &server, const QString &schema, const QString &port)
{
    ConnSettings odbc;
    odbc.kind = ConnSettings::Kind::Odbc;
    odbc.connectTimeoutSec = 120;
    odbc.commandTimeoutSec = 120;
    odbc.exactDecimals = true;
    odbc.odbcConnectString = odbcDriverString(odbcConnectionString(schema, server, port));
    m_db.configure(Conn::conKUV, odbc);
    odbc.odbcConnectString = odbcDriverString(odbcConnectionString(QStringLiteral("kuv_mgm"), server, port));
    m_db.configure(Conn::conKuv_mgm, odbc);

    // company picks the database, the given schema or kuv_mgm; exact becomes exactDecimals, which
    // is off only for pgConnGrid.
    const struct {
        Conn conn;
        bool company;
        bool exact;
    } natives[] = {{Conn::pgConnGrid, true, false},
                   {Conn::pgConn, true, true},
                   {Conn::pgConnMgm, false, true},
                   {Conn::pgConnMgmGrid, false, true}};
    for (const auto &n : natives) {
        // New settings count only from the next connect, so an open session to the previous server
        // has to be closed first.
        m_db.close(n.conn);
        ConnSettings s;
        s.host = server;
        // A port that is not a number throws here on the first pass, when the ODBC pair is already
        // configured and pgConnGrid already closed.
        s.port = portNumber(port);
        s.user = QLatin1String(dbUser);
        s.password = QLatin1String(dbPassword);
        s.database = n.company ? schema : QStringLiteral("kuv_mgm");
        s.sslMode = QStringLiteral("prefer");
        s.connectTimeoutSec = companyConnectTimeoutSec;
        s.exactDecimals = n.exact;
        m_db.configure(n.conn, s);
    }
}

// Connecting is given up after 3 seconds here, against 10 for the other native connections.
void TdmKUV::configureKuvGen(const QString &server, const QString &port)
{
    ConnSettings s;
    s.host = server;
    s.port = portNumber(port);
    s.user = QLatin1String(dbUser);
    s.password = QLatin1String(dbPassword);
    s.database = QStringLiteral("kuv_gen");
    s.connectTimeoutSec = 3;
    s.exactDecimals = true;
    m_db.configure(Conn::pgConKuvGen, s);
}

void TdmKUV::closeConnections()
{
    // The database thread keeps running, so a statement issued after this would connect again; the
    // destructor is what stops it.
    for (Conn c : {Conn::conKUV, Conn::conKuv_mgm, Conn::pgConn, Conn::pgConnGrid, Conn::pgConnMgm,
                   Conn::pgConnMgmGrid, Conn::pgConKuvGen})
        m_db.close(c);
}

} // namespace db
