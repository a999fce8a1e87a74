#include "db/pg_reader.h"

#include "db/db_error.h"

#include <QTimeZone>
#include <charconv>
#include <cstring>
#include <libpq-fe.h>
#include <optional>

namespace db {
namespace {

// Type oids of the server.
enum : Oid {
    BOOLOID = 16, BYTEAOID = 17, INT8OID = 20, INT2OID = 21, INT4OID = 23, OIDOID = 26,
    FLOAT4OID = 700, FLOAT8OID = 701, DATEOID = 1082, TIMEOID = 1083, TIMESTAMPOID = 1114,
    TIMESTAMPTZOID = 1184, NUMERICOID = 1700
};

constexpr int64_t unixEpochJulian = 2440588;

struct Parsed {
    ColType type;
    int scale;
};

Parsed columnKind(Oid oid, int typmod, bool exact)
{
    switch (oid) {
    case BOOLOID: return {ColType::Bool, -1};
    case INT2OID: case INT4OID: case INT8OID: case OIDOID: return {ColType::Int, -1};
    case FLOAT4OID: case FLOAT8OID: return {ColType::Double, -1};
    case NUMERICOID: {
        if (!exact)
            return {ColType::Double, -1};
        if (typmod >= 4) {
            const int precision = ((typmod - 4) >> 16) & 0xffff;
            const int scale = (typmod - 4) & 0xffff;
            if (precision <= 18)
                return {ColType::Decimal, scale};
        }
        return {ColType::Decimal, -1};
    }
    case DATEOID: return {ColType::Date, -1};
    case TIMESTAMPOID: case TIMESTAMPTZOID: return {ColType::DateTime, -1};
    case TIMEOID: return {ColType::Time, -1};
    case BYTEAOID: return {ColType::Bytes, -1};
    default: return {ColType::Text, -1};
    }
}

bool digits(const char *p, int n, int *out)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
    }
    *out = v;
    return true;
}

// "YYYY-MM-DD" -> Julian day.
bool parseDate(const char *p, size_t n, int64_t *julian)
{
    int y, m, d;
    if (n < 10 || p[4] != '-' || p[7] != '-' || !digits(p, 4, &y) || !digits(p + 5, 2, &m) || !digits(p + 8, 2, &d))
        return false;
    if (n > 10 && std::strstr(p + 10, "BC"))
        return false;
    // Julian day number of a Gregorian date.
    const int a = (14 - m) / 12;
    const int64_t yy = int64_t(y) + 4800 - a;
    const int mm = m + 12 * a - 3;
    *julian = d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
    return true;
}

// "HH:MM:SS[.ffffff]" -> milliseconds of the day; *used = characters read.
bool parseTime(const char *p, size_t n, int64_t *ms, size_t *used)
{
    int h, mi, s;
    if (n < 8 || p[2] != ':' || p[5] != ':' || !digits(p, 2, &h) || !digits(p + 3, 2, &mi) || !digits(p + 6, 2, &s))
        return false;
    size_t i = 8;
    int millis = 0;
    if (i < n && p[i] == '.') {
        ++i;
        int scale = 100;
        while (i < n && p[i] >= '0' && p[i] <= '9') {
            millis += (p[i] - '0') * scale;
            scale /= 10;
            ++i;
        }
    }
    *ms = ((int64_t(h) * 60 + mi) * 60 + s) * 1000 + millis;
    *used = i;
    return true;
}

QByteArray decodeByteaHex(const char *p, size_t n)
{
    if (n >= 2 && p[0] == '\\' && p[1] == 'x') {
        QByteArray out;
        out.reserve(qsizetype((n - 2) / 2));
        auto nib = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
        for (size_t i = 2; i + 1 < n; i += 2)
            out.append(char(nib(p[i]) << 4 | nib(p[i + 1])));
        return out;
    }
    size_t len = 0;
    unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &len);
    QByteArray out(reinterpret_cast<const char *>(raw), qsizetype(len));
    PQfreemem(raw);
    return out;
}

class Reader {
public:
    Reader(bool exact) : m_exact(exact) {}

    void columns(const PGresult *r)
    {
        m_started = true;
        m_builder = RowSet::Builder();
        const int n = PQnfields(r);
        m_oids.resize(size_t(n));
        for (int c = 0; c < n; ++c) {
            m_oids[size_t(c)] = PQftype(r, c);
            const Parsed k = columnKind(PQftype(r, c), PQfmod(r, c), m_exact);
            m_builder.addColumn(QString::fromUtf8(PQfname(r, c)), k.type, k.scale);
        }
    }

    void row(const PGresult *r, int tuple)
    {
        const int n = m_builder.columnCount();
        for (int c = 0; c < n; ++c) {
            if (PQgetisnull(r, tuple, c)) {
                m_builder.setNull(c);
                continue;
            }
            const char *v = PQgetvalue(r, tuple, c);
            const size_t len = size_t(PQgetlength(r, tuple, c));
            cell(c, v, len);
        }
        m_builder.endRow();
    }

    bool started() const { return m_started; }
    RowSet finish() { return m_builder.finish(); }

private:
    void cell(int c, const char *v, size_t len)
    {
        switch (m_builder.type(c)) {
        case ColType::Bool:
            m_builder.setInt(c, v[0] == 't' ? 1 : 0);
            return;
        case ColType::Int: {
            int64_t x = 0;
            std::from_chars(v, v + len, x);
            m_builder.setInt(c, x);
            return;
        }
        case ColType::Double: {
            double x = 0;
            const auto res = std::from_chars(v, v + len, x);
            if (res.ec != std::errc())
                x = QByteArray(v, qsizetype(len)).toDouble();
            m_builder.setDouble(c, x);
            return;
        }
        case ColType::Decimal: {
            if (m_builder.scale(c) < 0) {
                m_builder.setBuffer(c, std::string_view(v, len));
                return;
            }
            int64_t scaled = 0;
            if (!RowSet::parseDecimal(std::string_view(v, len), m_builder.scale(c), &scaled))
                throw DbError(QStringLiteral("Valoare numerica nereprezentabila: %1").arg(QString::fromLatin1(v, qsizetype(len))));
            m_builder.setInt(c, scaled);
            return;
        }
        case ColType::Date: {
            int64_t julian = 0;
            if (const int sign = infinitySign(std::string_view(v, len)))
                m_builder.setInt(c, sign > 0 ? infinityStored : minusInfinityStored);
            else if (parseDate(v, len, &julian))
                m_builder.setInt(c, julian);
            else
                m_builder.setNull(c); // dates before Christ have no place on the screen
            return;
        }
        case ColType::DateTime: {
            if (const int sign = infinitySign(std::string_view(v, len))) {
                m_builder.setInt(c, sign > 0 ? infinityStored : minusInfinityStored);
                return;
            }
            int64_t julian = 0, ms = 0;
            size_t used = 0;
            if (len < 19 || !parseDate(v, len, &julian) || !parseTime(v + 11, len - 11, &ms, &used)) {
                m_builder.setNull(c);
                return;
            }
            const char *zone = v + 11 + used;
            const size_t zoneLen = len - 11 - used;
            if (m_oids[size_t(c)] == TIMESTAMPTZOID && zoneLen >= 3 && (zone[0] == '+' || zone[0] == '-')) {
                int hh = 0, mm = 0, ss = 0;
                digits(zone + 1, 2, &hh);
                if (zoneLen >= 6 && zone[3] == ':')
                    digits(zone + 4, 2, &mm);
                if (zoneLen >= 9 && zone[6] == ':')
                    digits(zone + 7, 2, &ss);
                const int64_t offset = ((int64_t(hh) * 60 + mm) * 60 + ss) * 1000 * (zone[0] == '-' ? -1 : 1);
                m_builder.setInt(c, (julian - unixEpochJulian) * 86400000 + ms - offset);
            } else {
                // A wall-clock value of the client's zone.
                const QDateTime local(QDate::fromJulianDay(julian), QTime::fromMSecsSinceStartOfDay(int(ms)));
                m_builder.setInt(c, local.toMSecsSinceEpoch());
            }
            return;
        }
        case ColType::Time: {
            int64_t ms = 0;
            size_t used = 0;
            if (parseTime(v, len, &ms, &used))
                m_builder.setInt(c, ms);
            else
                m_builder.setNull(c);
            return;
        }
        case ColType::Bytes: {
            const QByteArray b = decodeByteaHex(v, len);
            m_builder.setBuffer(c, std::string_view(b.constData(), size_t(b.size())));
            return;
        }
        case ColType::Text:
            m_builder.setBuffer(c, std::string_view(v, len));
            return;
        }
    }

    bool m_exact;
    bool m_started = false;
    RowSet::Builder m_builder;
    std::vector<Oid> m_oids;
};

QString connectionError(PGconn *conn)
{
    return plainErrorLines(QString::fromUtf8(PQerrorMessage(conn)));
}

} // namespace

std::optional<QByteArray> pgParameterText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::Bool:
        return QByteArray(v.toBool() ? "t" : "f");
    case QMetaType::Double:
    case QMetaType::Float:
        return QByteArray::number(v.toDouble(), 'g', 17);
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime: {
        // The session speaks the client's zone: the local wall clock says it all.
        const QDateTime local = v.toDateTime().toLocalTime();
        return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
    }
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
    case QMetaType::QByteArray:
        return QByteArray("\\x") + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

PgStatementResult pgExecute(PGconn *conn, const QString &sql, const Params &params, bool exactDecimals)
{
    PgStatementResult out;
    int sent = 0;
    if (params.isEmpty() && !sql.contains(QLatin1Char(':'))) {
        sent = PQsendQuery(conn, sql.toUtf8().constData());
    } else {
        const ParsedSql parsed = parseNamedParameters(sql, Markers::Numbered);
        std::vector<std::optional<QByteArray>> values;
        for (const QString &name : parsed.names) {
            auto it = params.constFind(name);
            if (it == params.constEnd())
                for (auto p = params.constBegin(); p != params.constEnd(); ++p)
                    if (p.key().compare(name, Qt::CaseInsensitive) == 0)
                        it = p;
            if (it == params.constEnd())
                throw DbError(QStringLiteral("Parametrul '%1' nu are valoare").arg(name));
            values.push_back(pgParameterText(*it));
        }
        std::vector<const char *> pointers;
        for (const auto &v : values)
            pointers.push_back(v ? v->constData() : nullptr);
        const QByteArray text = parsed.sql.toUtf8();
        sent = parsed.names.isEmpty()
            ? PQsendQuery(conn, text.constData())
            : PQsendQueryParams(conn, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr,
                                nullptr, 0);
    }
    if (!sent)
        throw DbError(connectionError(conn));
    PQsetSingleRowMode(conn);

    Reader reader(exactDecimals);
    bool rowsEnded = false; // the last result set ended: a later one starts afresh
    QString error, sqlState;
    while (PGresult *r = PQgetResult(conn)) {
        switch (PQresultStatus(r)) {
        case PGRES_SINGLE_TUPLE:
        case PGRES_TUPLES_OK:
            // A value that cannot be kept ends the reading; the rest of the answer is still drained.
            if (error.isEmpty()) {
                try {
                    if (!reader.started() || rowsEnded)
                        reader.columns(r);
                    for (int t = 0; t < PQntuples(r); ++t)
                        reader.row(r, t);
                } catch (const DbError &e) {
                    error = e.message();
                }
            }
            rowsEnded = PQresultStatus(r) == PGRES_TUPLES_OK;
            out.affected = -1;
            break;
        case PGRES_COMMAND_OK:
            out.affected = *PQcmdTuples(r) ? std::atoll(PQcmdTuples(r)) : -1;
            break;
        case PGRES_EMPTY_QUERY:
            break;
        default:
            if (error.isEmpty()) {
                error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
                sqlState = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
                if (error.isEmpty())
                    error = connectionError(conn);
            }
            break;
        }
        PQclear(r);
    }
    if (!error.isEmpty())
        throw DbError(error, sqlState);
    out.rows = reader.finish();
    return out;
}

} // namespace db
