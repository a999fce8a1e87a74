#pragma once

#include "db/rowset.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <utility>

namespace ui {

// Numbers by a display format such as "#,##0.00" or "0.000" ('0' a digit always shown, '#' one
// shown when needed, ',' thousands grouping, '.' the decimal point, anything else or quoted text
// literally, ";" separating the formats of positive, negative and zero values), with the locale's
// separators. An empty format shows the number as it is.
QString formatNumber(double value, const QString &format);
// The same for an exact decimal given as text; rounding happens on the decimal digits.
QString formatDecimal(const QString &decimal, const QString &format);
// The same for an exact decimal kept as an integer scaled by 10^scale, without writing it as text.
QString formatScaled(int64_t scaled, int scale, const QString &format);

// Dates and times by a format written with d, m, yy/yyyy, h, n (minutes), s ("dd.mm.yyyy hh:nn").
QString formatDateTime(const QDateTime &value, const QString &format);
QString formatDateTime(const QDate &date, const QTime &time, const QString &format);

// A cell's text as the grid shows it.
QString displayText(const QVariant &value, db::ColType type, const QString &format);
// The same for a date-and-time kept as milliseconds since 1970 UTC: shown in local time, as
// QDateTime::fromMSecsSinceEpoch gives it.
QString displayEpochMSecs(int64_t msecs, const QString &format);

// The local date and time of an instant, the same as QDateTime::fromMSecsSinceEpoch(msecs) gives,
// without the toolkit's bookkeeping around the zone at every value.
std::pair<QDate, QTime> localDateTime(int64_t msecs);

} // namespace ui
