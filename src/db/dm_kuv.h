#pragma once

#include "db/database.h"

namespace db {

// A shared dataset, stored procedure or SQL command of the data module: its connection and SQL.
struct Statement {
    const char *name;
    Conn conn;
    const char *sql;
};

// The data module: owns the database thread with the seven connections, the shared datasets and
// commands that more than one form needs, and the dataset that stays open for the whole run.
class TdmKUV {
public:
    // The fixed database login.
    static constexpr const char *dbUser = "kuv";
    static constexpr const char *dbPassword = "tizvab";

    // The shared datasets and commands.
    static const Statement dsConfig_kuv;
    static const Statement dsEu;
    static const Statement dsEuPg;
    static const Statement dsEmitent;
    static const Statement dsEmitentLang;
    static const Statement dsAplicatie;
    static const Statement dsTraducerePg;
    static const Statement dsRolForma;
    static const Statement dsData_ListPg;
    static const Statement dsdata_list;
    static const Statement dsDataPostgreSQL;
    static const Statement dsServiciiWebAnaf;
    static const Statement dsFirmaServiciiWeb;
    static const Statement dsFirmaServiciiWebExternalizare;
    static const Statement o_anaf_json_orm;
    static const Statement dsTempAnafCui;
    static const Statement PgSQL_PreluareCursBNR;
    static const Statement PgSQL_SuperLoginLogApl;
    static const Statement oSuperLoginLogApl;

    TdmKUV();
    ~TdmKUV();
    TdmKUV(const TdmKUV &) = delete;
    TdmKUV &operator=(const TdmKUV &) = delete;

    Database &db() { return m_db; }

    RowSet open(const Statement &s, const Params &params = {}) { return m_db.query(s.conn, QString::fromUtf8(s.sql), params); }
    qint64 execute(const Statement &s, const Params &params = {}) { return m_db.exec(s.conn, QString::fromUtf8(s.sql), params); }
    RowSet query(Conn c, const QString &sql, const Params &params = {}) { return m_db.query(c, sql, params); }
    std::pair<RowSet, RowSet> queryBoth(Conn c, const QString &first, const QString &second, const Params &params)
    {
        return m_db.queryBoth(c, first, second, params);
    }
    qint64 exec(Conn c, const QString &sql, const Params &params = {}) { return m_db.exec(c, sql, params); }

    // The ODBC connection string of the company database (database = its name) or of kuv_mgm.
    static QString odbcConnectionString(const QString &database, const QString &server, const QString &port);
    // The driver's part of such a string: the text between the quotes of "Extended Properties".
    static QString odbcDriverString(const QString &connectionString);
    // A port given as text, as an integer; raises the conversion error for anything else.
    static int portNumber(const QString &port);

    // Start-up: the two ODBC connections and the four native ones (nothing connects here).
    void configureConnections(const QString &server, const QString &schema, const QString &port);
    // Start-up: the reference database's connection from config_kuv's row.
    void configureKuvGen(const QString &server, const QString &port);

    // Shutdown: closes the seven connections in their fixed order.
    void closeConnections();

    // The company record, opened at start-up and kept for the whole run.
    RowSet dsEuRows;

private:
    Database m_db;
};

// The one data module of the process; set while one exists.
TdmKUV &dmKUV();
bool hasDataModule();

} // namespace db
