/*
 * Parses integers and decimal numbers strictly, refusing the whole text when part of it does not
 * fit. strToInt reports a failure by throwing, readTypedNumber by returning nullopt. The decimal
 * reader builds a normalized text first and derives the double from it, so the two agree.
 */
#include "platform/convert.h"

#include "platform/errors.h"

#include <QLocale>

namespace platform {

int strToInt(const QString &text, int base)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, base);
    // The message quotes the text untrimmed, and in base 16 with a dollar sign in front: "xyz" is
    // reported as '$xyz'.
    if (!ok || text.trimmed().isEmpty())
        throw KuvError(QStringLiteral("'%1' is not a valid integer value").arg(base == 16 ? QLatin1Char('$') + text : text));
    return value;
}

QString decimalMarks()
{
    QString marks = QStringLiteral(".");
    for (const QString &mark : {QLocale::system().decimalPoint(), QLocale().decimalPoint()})
        if (mark.size() == 1 && !marks.contains(mark))
            marks += mark;
    return marks;
}

std::optional<TypedNumber> readTypedNumber(const QString &text, const QString &marks)
{
    const QString allowed = marks.isEmpty() ? decimalMarks() : marks;
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    QString whole, fraction;
    bool point = false;
    for (; i < t.size(); ++i) {
        const QChar ch = t[i];
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            (point ? fraction : whole) += ch;
        else if (!point && allowed.contains(ch))
            point = true;
        else
            return std::nullopt;
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Leading zeros go but one digit stays: with a comma allowed, "007,50" becomes 7.50 and ",5"
    // becomes 0.5.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    TypedNumber n;
    n.decimal = whole;
    if (!fraction.isEmpty())
        n.decimal += QLatin1Char('.') + fraction;
    // A missing fraction counts as all zeros, so both "-0" and "-0.00" lose their minus sign.
    const bool zero = whole == QLatin1String("0") && fraction.count(QLatin1Char('0')) == fraction.size();
    if (negative && !zero)
        n.decimal.prepend(QLatin1Char('-'));
    n.value = n.decimal.toDouble(); // QString::toDouble reads "." whatever the process locale
    return n;
}

} // namespace platform
