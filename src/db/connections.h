#pragma once

#include <QString>
#include <array>

namespace db {

// The seven connections of the data module.
enum class Conn { conKUV, conKuv_mgm, pgConn, pgConnGrid, pgConnMgm, pgConnMgmGrid, pgConKuvGen };

inline constexpr std::array<Conn, 7> allConnections{Conn::conKUV,    Conn::conKuv_mgm,    Conn::pgConn,
                                                    Conn::pgConnGrid, Conn::pgConnMgm,     Conn::pgConnMgmGrid,
                                                    Conn::pgConKuvGen};

QString connName(Conn c);

struct ConnSettings {
    enum class Kind { Native, Odbc };
    Kind kind = Kind::Native;
    // Native connections.
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString password;
    QString sslMode;          // empty: libpq's default
    int connectTimeoutSec = 0; // 0: none
    // ODBC connections: the driver's connection string.
    QString odbcConnectString;
    int commandTimeoutSec = 0;
    // Numerics as exact decimal text (true) or as doubles (false).
    bool exactDecimals = true;
};

} // namespace db
