#include "db/rowset.h"

#include "platform/errors.h"

#include <QTimeZone>

namespace db {

RowSet::RowSet() : m_cols(std::make_shared<const std::vector<Column>>()) {}

int RowSet::rowCount() const { return m_rows; }
int RowSet::columnCount() const { return int(m_cols->size()); }
QString RowSet::columnName(int c) const { return col(c).name; }
ColType RowSet::columnType(int c) const { return col(c).type; }

QStringList RowSet::columnNames() const
{
    QStringList names;
    for (const Column &c : *m_cols)
        names << c.name;
    return names;
}

int RowSet::indexOf(const QString &name) const
{
    for (int i = 0; i < columnCount(); ++i)
        if (col(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int RowSet::require(const QString &name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw platform::KuvError(QStringLiteral("Field '%1' not found").arg(name));
    return i;
}

bool RowSet::isNull(int row, int c) const { return col(c).nulls[size_t(row)]; }

QVariant RowSet::value(int row, int c) const
{
    const Column &k = col(c);
    const size_t r = size_t(row);
    switch (k.type) {
    case ColType::Bool:
        return k.nulls[r] ? QVariant(QMetaType::fromType<bool>()) : QVariant(k.ints[r] != 0);
    case ColType::Int:
        return k.nulls[r] ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(qlonglong(k.ints[r]));
    case ColType::Double:
        return k.nulls[r] ? QVariant(QMetaType::fromType<double>()) : QVariant(k.doubles[r]);
    case ColType::Decimal:
    case ColType::Text:
        return k.nulls[r] ? QVariant(QMetaType::fromType<QString>()) : QVariant(k.texts[r]);
    case ColType::Date:
        return k.nulls[r] ? QVariant(QMetaType::fromType<QDate>()) : QVariant(QDate::fromJulianDay(k.ints[r]));
    case ColType::DateTime:
        return k.nulls[r] ? QVariant(QMetaType::fromType<QDateTime>())
                          : QVariant(QDateTime::fromMSecsSinceEpoch(k.ints[r]));
    case ColType::Time:
        return k.nulls[r] ? QVariant(QMetaType::fromType<QTime>())
                          : QVariant(QTime::fromMSecsSinceStartOfDay(int(k.ints[r])));
    case ColType::Bytes:
        return k.nulls[r] ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(k.bytes[r]);
    }
    return {};
}

QString RowSet::text(int row, int c) const
{
    const Column &k = col(c);
    if (k.nulls[size_t(row)])
        return {};
    if (k.type == ColType::Text || k.type == ColType::Decimal)
        return k.texts[size_t(row)];
    return value(row, c).toString();
}

qint64 RowSet::toInt(int row, int c) const
{
    const Column &k = col(c);
    if (k.nulls[size_t(row)])
        return 0;
    if (k.type == ColType::Int || k.type == ColType::Bool)
        return k.ints[size_t(row)];
    return value(row, c).toLongLong();
}

double RowSet::toDouble(int row, int c) const
{
    const Column &k = col(c);
    if (k.nulls[size_t(row)])
        return 0;
    if (k.type == ColType::Double)
        return k.doubles[size_t(row)];
    return value(row, c).toDouble();
}

bool RowSet::toBool(int row, int c) const
{
    const Column &k = col(c);
    if (k.nulls[size_t(row)])
        return false;
    if (k.type == ColType::Bool || k.type == ColType::Int)
        return k.ints[size_t(row)] != 0;
    return value(row, c).toBool();
}

QDate RowSet::date(int row, int c) const
{
    const Column &k = col(c);
    if (k.nulls[size_t(row)])
        return {};
    if (k.type == ColType::Date)
        return QDate::fromJulianDay(k.ints[size_t(row)]);
    return value(row, c).toDateTime().date();
}

QDateTime RowSet::dateTime(int row, int c) const
{
    const Column &k = col(c);
    if (k.nulls[size_t(row)])
        return {};
    if (k.type == ColType::Date)
        return QDateTime(QDate::fromJulianDay(k.ints[size_t(row)]), QTime(0, 0));
    return value(row, c).toDateTime();
}

void RowSet::Builder::addColumn(const QString &name, ColType type)
{
    Column c;
    c.name = name;
    c.type = type;
    m_cols->push_back(std::move(c));
}

void RowSet::Builder::set(int c, const QVariant &v)
{
    Column &k = (*m_cols)[size_t(c)];
    const bool null = !v.isValid() || v.isNull();
    k.nulls.push_back(null);
    switch (k.type) {
    case ColType::Bool:
        k.ints.push_back(null ? 0 : (v.toBool() ? 1 : 0));
        break;
    case ColType::Int:
        k.ints.push_back(null ? 0 : v.toLongLong());
        break;
    case ColType::Double:
        k.doubles.push_back(null ? 0.0 : v.toDouble());
        break;
    case ColType::Decimal:
    case ColType::Text:
        k.texts.push_back(null ? QString() : v.toString());
        break;
    case ColType::Date:
        k.ints.push_back(null ? 0 : v.toDate().toJulianDay());
        break;
    case ColType::DateTime:
        k.ints.push_back(null ? 0 : v.toDateTime().toMSecsSinceEpoch());
        break;
    case ColType::Time:
        k.ints.push_back(null ? 0 : v.toTime().msecsSinceStartOfDay());
        break;
    case ColType::Bytes:
        k.bytes.push_back(null ? QByteArray() : v.toByteArray());
        break;
    }
}

void RowSet::Builder::endRow() { ++m_rows; }

RowSet RowSet::Builder::finish()
{
    RowSet rs;
    rs.m_cols = m_cols;
    rs.m_rows = m_rows;
    m_cols = std::make_shared<std::vector<Column>>();
    m_rows = 0;
    return rs;
}

} // namespace db
