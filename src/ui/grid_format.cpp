/*
 * Turns numbers, dates and times into the text a cell shows. displayText picks a formatter by
 * column type and supplies a default format for date and time types. Decimal text is taken through
 * parsePattern, roundDecimalText and applyPattern, while formatScaled does the same work in
 * integer arithmetic on a scaled value and falls back to the text path outside its limits, so a
 * change of rule in one path has to be made in the other. The state kept between calls is per
 * thread: recently parsed formats, and the TZ value last handed to the C library.
 */
#include "ui/grid_format.h"

#include <QDateTime>
#include <QLocale>
#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace ui {
namespace {

// One section of a number format taken apart. For "#,##0.00 kg" it holds suffix " kg", minInt 1,
// minFrac 2, maxFrac 2 and grouping on.
struct Pattern {
    QString prefix, suffix;
    int minInt = 1;     // '0' digits before the point
    int minFrac = 0;    // '0' digits after the point
    int maxFrac = 0;    // '0' and '#' after the point
    bool grouping = false;
    // Set once a digit mark, point or comma is found. Without one the section is plain text, and
    // callers show that text in place of the number.
    bool valid = false;
};

// Reads leading text, then one unbroken run of digit marks, then trailing text. The trailing text
// ends at the next unquoted mark, and what follows it is dropped.
Pattern parsePattern(const QString &f)
{
    Pattern p;
    int i = 0;
    const int n = int(f.size());
    // Collects text up to the next unquoted mark and moves i past it. Quotes are removed, and
    // marks between them count as text.
    auto literal = [&](QString &into) {
        while (i < n) {
            const QChar ch = f[i];
            if (ch == QLatin1Char('0') || ch == QLatin1Char('#') || ch == QLatin1Char('.') || ch == QLatin1Char(','))
                return;
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
                const int end = int(f.indexOf(ch, i + 1));
                // An unclosed quote takes the rest of the format as text.
                into += f.mid(i + 1, (end < 0 ? n : end) - i - 1);
                i = end < 0 ? n : end + 1;
                continue;
            }
            into += ch;
            ++i;
        }
    };
    literal(p.prefix);
    int intZeros = 0;
    bool point = false;
    while (i < n) {
        const QChar ch = f[i];
        if (ch == QLatin1Char('0')) {
            if (point) {
                ++p.minFrac;
                ++p.maxFrac;
            } else
                ++intZeros;
        } else if (ch == QLatin1Char('#')) {
            if (point)
                ++p.maxFrac;
        } else if (ch == QLatin1Char(',')) {
            // The position of the comma does not matter: before the point it switches on grouping
            // by threes, after the point it is ignored.
            if (!point)
                p.grouping = true;
        } else if (ch == QLatin1Char('.')) {
            point = true;
        } else
            break;
        p.valid = true;
        ++i;
    }
    // Replaces the default of 1: "#,##0" gives 1, "#.##" gives 0, which lets 0.5 show without its
    // leading zero.
    p.minInt = intZeros;
    literal(p.suffix);
    return p;
}

// digits: the absolute value's digits with '.' (already rounded to maxFrac)
QString applyPattern(const Pattern &p, QString digits, bool negative)
{
    const QLocale loc;
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString frac = digits.section(QLatin1Char('.'), 1);
    // Places given by '#' lose their trailing zeros: with "0.0##", 1.500 becomes 1.5 and 2.000
    // becomes 2.0.
    while (frac.size() > p.minFrac && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (intPart.size() > 1 && intPart.startsWith(QLatin1Char('0')))
        intPart.remove(0, 1);
    // Has to come after the leading zeros are stripped, when a zero whole part is exactly one "0".
    if (intPart == QLatin1String("0") && p.minInt == 0)
        intPart.clear();
    while (intPart.size() < p.minInt)
        intPart.prepend(QLatin1Char('0'));
    if (p.grouping) {
        const QString sep = loc.groupSeparator();
        // Works from right to left, so an insertion does not shift the positions still to come:
        // 1234567 is split at 4, then at 1, giving 1, 234 and 567.
        for (int pos = int(intPart.size()) - 3; pos > 0; pos -= 3)
            intPart.insert(pos, sep);
    }
    QString out = intPart;
    if (!frac.isEmpty())
        out += loc.decimalPoint() + frac;
    // A zero under "#.##" has lost both its parts by now and would otherwise show nothing.
    if (out.isEmpty())
        out = QStringLiteral("0");
    // The minus goes before the prefix, so a prefix "$" gives "-$5".
    return (negative ? QStringLiteral("-") : QString()) + p.prefix + out + p.suffix;
}

// Chooses among "positive;negative;zero". An absent or empty section falls back to the first.
// negativeHandled tells the caller that the negative section expresses the sign itself: -5 under
// "0.00;(0.00)" shows as "(5.00)", without a minus.
QString sectionFor(const QString &format, bool negative, bool zero, bool *negativeHandled)
{
    const QStringList sections = format.split(QLatin1Char(';'));
    *negativeHandled = false;
    if (zero && sections.size() >= 3 && !sections[2].isEmpty())
        return sections[2];
    if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        *negativeHandled = true;
        return sections[1];
    }
    return sections[0];
}

// Rounds decimal text (no sign) to `places` digits, half away from zero.
QString roundDecimalText(const QString &abs, int places)
{
    QString intPart = abs.section(QLatin1Char('.'), 0, 0);
    QString frac = abs.section(QLatin1Char('.'), 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    // Nothing to round, so zeros fill the missing places. The point is written even for 0 places
    // ("5."), and formatDecimal relies on there being exactly one.
    if (frac.size() <= places)
        return intPart + QLatin1Char('.') + frac.leftJustified(places, QLatin1Char('0'));
    const bool up = frac[places] >= QLatin1Char('5');
    // The point is left out while the carry runs, so it can pass from the fraction into the whole
    // part. For "9.995" at 2 places, 999 turns into 000.
    QString digits = intPart + frac.left(places);
    if (up) {
        int k = int(digits.size()) - 1;
        while (k >= 0) {
            if (digits[k] == QLatin1Char('9')) {
                digits[k] = QLatin1Char('0');
                --k;
            } else {
                digits[k] = QChar(digits[k].unicode() + 1);
                break;
            }
        }
        // The carry ran off the front: 000 becomes 1000, and putting the point back two digits
        // from the end gives "10.00".
        if (k < 0)
            digits.prepend(QLatin1Char('1'));
    }
    const int intLen = int(digits.size()) - places;
    return digits.left(intLen) + QLatin1Char('.') + digits.mid(intLen);
}

// Whether decimal text (no sign) rounded to `places` digits, half away from zero, is zero: what
// roundDecimalText() would give, without writing it.
bool zeroWhenRounded(const QString &abs, int places)
{
    const qsizetype point = abs.indexOf(QLatin1Char('.'));
    const qsizetype intEnd = point < 0 ? abs.size() : point;
    for (qsizetype i = 0; i < intEnd; ++i)
        if (abs[i] != QLatin1Char('0'))
            return false;
    if (point < 0)
        return true;
    const qsizetype fracLength = abs.size() - point - 1;
    for (qsizetype i = 0; i < std::min<qsizetype>(places, fracLength); ++i)
        if (abs[point + 1 + i] != QLatin1Char('0'))
            return false;
    // The kept places are all zero, so the first dropped digit decides: at 2 places "0.004" is
    // zero and "0.005" is not.
    return fracLength <= places || abs[point + 1 + places] < QLatin1Char('5');
}

// A format's sections parsed once, with the separators of the locale they were parsed under: the
// grid shows many values of a few formats.
struct ParsedFormat {
    QString format;
    QLocale locale;
    // In the order of the format: positive, negative, zero. The two flags below tell whether the
    // last two may be used.
    Pattern sections[3];
    bool zeroSection = false;     // a third section, not empty
    bool negativeSection = false; // a second section, not empty
    QString groupSeparator, decimalPoint;
};

// Looks the format up among the eight kept by this thread and parses it on a miss, overwriting the
// slots in turn. The reference points into that store, so it must not be held across further
// calls, which may reuse its slot.
const ParsedFormat &parsedFormat(const QString &format)
{
    thread_local std::array<ParsedFormat, 8> kept;
    thread_local size_t next = 0;
    const QLocale locale;
    // The locale is part of the key, so a changed default locale brings a fresh parse with its
    // separators. An unused slot has a null format, which compares equal to an empty one; the
    // isNull test keeps it from matching.
    for (const ParsedFormat &f : kept)
        if (f.format == format && f.locale == locale && !f.format.isNull())
            return f;
    ParsedFormat &f = kept[next++ % kept.size()];
    f.format = format;
    f.locale = locale;
    const QStringList sections = format.split(QLatin1Char(';'));
    for (int i = 0; i < 3; ++i)
        f.sections[i] = parsePattern(i < sections.size() ? sections[i] : QString());
    f.zeroSection = sections.size() >= 3 && !sections[2].isEmpty();
    f.negativeSection = sections.size() >= 2 && !sections[1].isEmpty();
    f.groupSeparator = locale.groupSeparator();
    f.decimalPoint = locale.decimalPoint();
    return f;
}

// How a date-and-time cell without a format of its own shows.
QString defaultDateTimeFormat()
{
    return QStringLiteral("dd.mm.yyyy hh:nn:ss");
}

} // namespace

// Formats scaled / 10^scale without going through text: 12345 at scale 3 is 12.345. The result
// should match formatDecimal given the same value as text.
QString formatScaled(int64_t scaled, int scale, const QString &format)
{
    // Powers of ten up to 10^18 fit the 64-bit arithmetic below; other scales, and an empty
    // format, take the text path.
    if (format.isEmpty() || scale < 0 || scale > 18)
        return formatDecimal(db::RowSet::decimalText(scaled, scale), format);
    const ParsedFormat &f = parsedFormat(format);
    const bool negative = scaled < 0;
    const bool zero = scaled == 0;
    const bool negativeHandled = !(zero && f.zeroSection) && negative && f.negativeSection;
    const Pattern &p = f.sections[zero && f.zeroSection ? 2 : negativeHandled ? 1 : 0];
    // A section without digit marks shows its text alone, so a zero section of "-" prints a dash.
    if (!p.valid)
        return p.prefix + p.suffix;
    // These limits bound the buffer: 18 decimals, a point of 2, 24 whole digits and 7 separators
    // of 2 come to 58 of its 96 characters. They also keep the power-of-ten index within 18.
    if (p.minFrac > 18 || p.minInt > 24 || f.groupSeparator.size() > 2 || f.decimalPoint.size() > 2)
        return formatDecimal(db::RowSet::decimalText(scaled, scale), format);
    // rounded to the format's places, half away from zero
    const uint64_t magnitude = negative ? 0 - uint64_t(scaled) : uint64_t(scaled);
    // The magnitude was negated as unsigned, because the lowest int64_t has no positive
    // counterpart.
    uint64_t digits = magnitude;
    int places = scale;
    if (p.maxFrac < scale) {
        // With 12345 at scale 3 and two places shown, unit is 10: the quotient 1234 and the
        // remainder 5 give 1235, that is 12.35.
        const uint64_t unit = db::powersOfTen[scale - p.maxFrac];
        digits = magnitude / unit + (magnitude % unit >= unit / 2 ? 1 : 0);
        places = p.maxFrac;
    }
    uint64_t whole = digits / db::powersOfTen[places];
    uint64_t fraction = digits % db::powersOfTen[places];
    // as many places as the format shows at least, and no more ending in zero
    if (places < p.minFrac) {
        // Cannot overflow: the fraction is below 10^places, so the product stays below 10^minFrac,
        // at most 10^18.
        fraction *= db::powersOfTen[p.minFrac - places];
        places = p.minFrac;
    }
    while (places > p.minFrac && fraction % 10 == 0) {
        fraction /= 10;
        --places;
    }
    char16_t buffer[96];
    char16_t *const end = buffer + std::size(buffer);
    // The text is built from its end backwards, since division yields the lowest digit first:
    // decimals, point, then whole digits. Separators are written back to front for the same
    // reason.
    char16_t *at = end;
    if (places > 0) {
        for (int i = 0; i < places; ++i) {
            *--at = char16_t(u'0' + fraction % 10);
            fraction /= 10;
        }
        for (qsizetype i = f.decimalPoint.size(); i-- > 0;)
            *--at = f.decimalPoint.at(i).unicode();
    }
    int intDigits = 0;
    // A zero whole part is skipped when the format asks for no whole digit, so "#.##" shows 0.5
    // with nothing before the point.
    if (whole != 0 || p.minInt > 0) {
        const qsizetype separator = p.grouping ? f.groupSeparator.size() : 0;
        do {
            if (separator && intDigits > 0 && intDigits % 3 == 0)
                for (qsizetype i = separator; i-- > 0;)
                    *--at = f.groupSeparator.at(i).unicode();
            *--at = char16_t(u'0' + whole % 10);
            whole /= 10;
            ++intDigits;
        } while (whole != 0 || intDigits < p.minInt);
    }
    if (at == end)
        *--at = u'0';
    QString out;
    out.reserve(1 + p.prefix.size() + (end - at) + p.suffix.size());
    // Tests the rounded digits, not the value: -0.004 under "0.00" shows as "0.00", without a
    // minus.
    if (negative && !negativeHandled && digits != 0)
        out += QLatin1Char('-');
    out += p.prefix;
    out.append(reinterpret_cast<const QChar *>(at), end - at);
    out += p.suffix;
    return out;
}

// Takes decimal text with '.' as the point and an optional sign, and rounds it as text, so digits
// beyond the precision of a double are kept when a format is given.
QString formatDecimal(const QString &decimal, const QString &format)
{
    QString t = decimal.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    // Without a format the value keeps as many decimals as its text has: "12.50" shows two, with
    // the locale's separators.
    if (format.isEmpty())
        return QLocale().toString(decimal.toDouble(), 'f', int(t.section(QLatin1Char('.'), 1).size()));
    // The zero section is chosen by the value itself, not by its rounded form: 0.001 under a
    // two-place format still uses the first section.
    const bool zero = zeroWhenRounded(t, 30);
    bool negativeHandled = false;
    const Pattern p = parsePattern(sectionFor(format, negative, zero, &negativeHandled));
    if (!p.valid)
        return p.prefix + p.suffix;
    const QString rounded = roundDecimalText(t, p.maxFrac);
    // True when everything but the single point is '0', as in "0.00": three zeros and one point
    // make four characters. It drops the minus from a negative value that rounds away.
    const bool roundsToZero = rounded.count(QLatin1Char('0')) + 1 == rounded.size();
    return applyPattern(p, rounded, negative && !negativeHandled && !roundsToZero);
}

QString formatNumber(double value, const QString &format)
{
    if (std::isnan(value) || std::isinf(value))
        return QLocale().toString(value);
    if (format.isEmpty())
        return QLocale().toString(value, 'g', 15);
    // Writing 15 decimals first removes binary noise before the real rounding: 1.005 is stored
    // slightly lower, becomes "1.005000000000000" here, and so gives 1.01 under "0.00" instead of
    // 1.00.
    return formatDecimal(QString::number(value, 'f', 15), format);
}

QString formatDateTime(const QDateTime &value, const QString &format)
{
    if (!value.isValid())
        return {};
    return formatDateTime(value.date(), value.time(), format);
}

// Walks the format in runs of one letter, ignoring case, and the length of a run chooses the
// padding. Characters that are not date or time letters are copied as written.
QString formatDateTime(const QDate &d, const QTime &t, const QString &format)
{
    if (!d.isValid())
        return {};
    // d, m, y, h, n, s as the operators write them; m after h means minutes.
    QString out;
    const int n = int(format.size());
    // Set by an h run and cleared by the next m run, so in "dd.mm.yyyy hh:mm" the first mm is the
    // month and the second the minutes.
    bool afterHour = false;
    for (int i = 0; i < n;) {
        const QChar ch = format[i].toLower();
        int run = 1;
        while (i + run < n && format[i + run].toLower() == ch)
            ++run;
        auto num = [](int v, int width) { return QString::number(v).rightJustified(width, QLatin1Char('0')); };
        if (ch == QLatin1Char('d')) {
            out += run >= 2 ? num(d.day(), 2) : QString::number(d.day());
        } else if (ch == QLatin1Char('m')) {
            if (afterHour)
                out += run >= 2 ? num(t.minute(), 2) : QString::number(t.minute());
            else
                out += run >= 2 ? num(d.month(), 2) : QString::number(d.month());
            afterHour = false;
        } else if (ch == QLatin1Char('y')) {
            // Three or more letters give the full year, fewer give its last two digits: 2005 shows
            // as "05".
            out += run >= 3 ? num(d.year(), 4) : num(d.year() % 100, 2);
        } else if (ch == QLatin1Char('h')) {
            out += run >= 2 ? num(t.hour(), 2) : QString::number(t.hour());
            afterHour = true;
        } else if (ch == QLatin1Char('z')) {
            // milliseconds: "zzz" three digits, "z" as few as needed
            out += run >= 3 ? num(t.msec(), 3) : QString::number(t.msec());
        } else if (ch == QLatin1Char('n')) {
            out += run >= 2 ? num(t.minute(), 2) : QString::number(t.minute());
        } else if (ch == QLatin1Char('s')) {
            out += run >= 2 ? num(t.second(), 2) : QString::number(t.second());
        } else {
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

std::pair<QDate, QTime> localDateTime(int64_t msecs)
{
    // From 1970 on the toolkit's local time is the C library's: the zone TZ names, read again
    // (tzset) whenever TZ changes. The library is asked directly, without the toolkit's own
    // bookkeeping around it at every value. Earlier instants keep the toolkit's rule for them.
    if (msecs >= 0 && msecs / 1000 <= std::numeric_limits<time_t>::max()) {
        thread_local bool asked = false;
        thread_local bool askedUnset = false;
        thread_local std::string askedFor;
        const char *zone = std::getenv("TZ");
        // localtime_r need not read TZ again by itself, so tzset has to come first after a change.
        // An unset TZ is tracked apart from an empty one, as the two can mean different zones.
        if (!asked || askedUnset != !zone || (zone && askedFor != zone)) {
            tzset();
            asked = true;
            askedUnset = !zone;
            // Copied, because the text returned by getenv may change or vanish when the
            // environment does.
            askedFor = zone ? zone : "";
        }
        const time_t seconds = time_t(msecs / 1000);
        tm local{};
        // tm counts years from 1900 and months from 0. If the call fails, control falls through to
        // the toolkit's conversion below.
        if (localtime_r(&seconds, &local))
            return {QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday),
                    QTime(local.tm_hour, local.tm_min, local.tm_sec, int(msecs % 1000))};
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(msecs);
    return {local.date(), local.time()};
}

QString displayEpochMSecs(int64_t msecs, const QString &format)
{
    // Uses the same default format as displayText does for DateTime, so an instant looks alike
    // whichever way it is shown.
    const auto [date, time] = localDateTime(msecs);
    return formatDateTime(date, time, format.isEmpty() ? defaultDateTimeFormat() : format);
}

// Null and invalid values give empty text. The type decides how the variant is read, and an empty
// format selects that type's default.
QString displayText(const QVariant &value, db::ColType type, const QString &format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (type) {
    case db::ColType::Double:
        return formatNumber(value.toDouble(), format);
    case db::ColType::Decimal:
        return formatDecimal(value.toString(), format);
    case db::ColType::Int:
        // Without a format an integer shows as bare digits, with no group separators, unlike a
        // Decimal, which follows the locale.
        return format.isEmpty() ? QString::number(value.toLongLong()) : formatDecimal(value.toString(), format);
    case db::ColType::Date:
    case db::ColType::DateTime:
        // The server's endless dates have no calendar day: they show as the server writes them.
        if (const int sign = db::infinitySign(value))
            return sign > 0 ? QStringLiteral("infinity") : QStringLiteral("-infinity");
        if (type == db::ColType::DateTime)
            return formatDateTime(value.toDateTime(), format.isEmpty() ? defaultDateTimeFormat() : format);
        // A date carries no time, so midnight stands in and hour or minute letters in the format
        // print zeros.
        return formatDateTime(value.toDate(), QTime(0, 0), format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : format);
    case db::ColType::Time:
        // The date is a placeholder: formatDateTime returns empty text for an invalid one. It
        // would show if the format held day, month or year letters.
        return formatDateTime(QDate(2000, 1, 1), value.toTime(), format.isEmpty() ? QStringLiteral("hh:nn:ss") : format);
    case db::ColType::Bool:
        return value.toBool() ? QStringLiteral("Da") : QStringLiteral("Nu");
    case db::ColType::Bytes:
        return QStringLiteral("(BLOB)");
    case db::ColType::Text:
        return value.toString();
    }
    // Reached for a type value outside the cases above.
    return value.toString();
}

} // namespace ui
