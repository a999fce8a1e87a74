/*
 * Turns values into edit-box text, choosing the route by column type. Exact decimals stay text and
 * only have their point swapped for the locale's mark; binary numbers are first written in plain
 * digits and then take the same last step through decimalBoxText. Dates and times go to
 * displayText, the rest to the variant's own string.
 */
#include "ui/box_text.h"

#include "ui/grid_format.h"

#include <QLocale>
#include <cmath>

namespace ui {

QString decimalBoxText(const QString &decimal)
{
    QString t = decimal.trimmed();
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point >= 0)
        t.replace(point, 1, QLocale().decimalPoint());
    return t;
}

namespace {

// A binary floating value with as many digits as it holds, never in exponent form.
QString doubleText(double v)
{
    if (std::isnan(v) || std::isinf(v))
        return QLocale().toString(v);
    // 15 significant digits are what a double holds reliably: 0.1 gives "0.1", without the binary
    // tail that more digits would show.
    QString t = QString::number(v, 'g', 15);
    if (t.contains(QLatin1Char('e'))) {
        // 0.00001 arrives as "1e-05", becomes "0.00001000000000000000" here and is stripped to
        // "0.00001". For 1e20 the point stops the stripping, so the integer zeros stay, and the
        // bare point is then dropped.
        t = QString::number(v, 'f', 20);
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return decimalBoxText(t);
}

} // namespace

QString boxText(const QVariant &value, db::ColType type)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case db::ColType::Decimal:
        // a value typed but not yet stored may still be a binary number
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
            return doubleText(value.toDouble());
        return decimalBoxText(value.toString());
    case db::ColType::Double:
        if (value.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = value.toString().toDouble(&ok);
            // Text that does not parse is shown as it stands instead of becoming 0.
            return ok ? doubleText(d) : value.toString();
        }
        return doubleText(value.toDouble());
    case db::ColType::Date:
    case db::ColType::DateTime:
    case db::ColType::Time:
        return displayText(value, type, QString());
    case db::ColType::Bool:
    case db::ColType::Int:
    case db::ColType::Text:
    case db::ColType::Bytes:
        break;
    }
    return value.toString();
}

} // namespace ui
