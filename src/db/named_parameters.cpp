/*
 * Rewrites SQL with :name parameters into the positional form a driver takes, and looks up the
 * value for each name. parseNamedParameters gives the new text and the names in marker order;
 * going through that list with parameterValue yields the values in the order they must be bound.
 */
#include "db/named_parameters.h"

#include "db/db_error.h"

namespace db {

// The result refers into params, so params must outlive it and stay unchanged while it is used.
const QVariant &parameterValue(const Params &params, const QString &name)
{
    auto it = params.constFind(name);
    // The scan does not stop at a match, so the last key in map order wins: with keys ID and Id,
    // the name id gets the value of Id.
    if (it == params.constEnd())
        for (auto p = params.constBegin(); p != params.constEnd(); ++p)
            if (p.key().compare(name, Qt::CaseInsensitive) == 0)
                it = p;
    // Only a missing key is an error; a null value stored under the name is returned as it is.
    if (it == params.constEnd())
        throw DbError(QStringLiteral("Parametrul '%1' nu are valoare").arg(name));
    return *it;
}

// For ":x, :y, :x" the question form gives "?, ?, ?" with names x, y, x, and the numbered form
// "$1, $2, $1" with names x, y.
ParsedSql parseNamedParameters(const QString &sql, Markers markers)
{
    ParsedSql out;
    out.sql.reserve(sql.size());
    const int n = int(sql.size());
    int i = 0;
    // Starts on the opening quote and leaves i after the closing one, or at the end of the text
    // when the quote is never closed.
    auto copyUntil = [&](QChar close) {
        out.sql += sql.at(i++);
        while (i < n) {
            const QChar ch = sql.at(i);
            out.sql += ch;
            ++i;
            if (ch == close) {
                if (i < n && sql.at(i) == close) { // doubled quote inside
                    out.sql += sql.at(i++);
                    continue;
                }
                break;
            }
        }
    };
    while (i < n) {
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            copyUntil(ch);
        } else if (ch == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                out.sql += sql.at(i++);
        } else if (ch == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            out.sql += sql.mid(i, stop - i);
            i = stop;
        } else if (ch == QLatin1Char('$')) {
            // Dollar quoting: $tag$ ... $tag$
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            // A tag may be empty, as in $$, but may not start with a digit, so a marker such as $1
            // is copied as plain text.
            if (j < n && sql.at(j) == QLatin1Char('$') && !(j > i + 1 && sql.at(i + 1).isDigit())) {
                const QString tag = sql.mid(i, j - i + 1);
                const int end = sql.indexOf(tag, j + 1);
                const int stop = end < 0 ? n : end + int(tag.size());
                out.sql += sql.mid(i, stop - i);
                i = stop;
            } else {
                out.sql += ch;
                ++i;
            }
        } else if (ch == QLatin1Char(':')) {
            // Both colons are taken together; otherwise the second one in x::date would start a
            // parameter named date.
            if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
                out.sql += QStringLiteral("::");
                i += 2;
            } else if (i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
                int j = i + 1;
                while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                    ++j;
                const QString name = sql.mid(i + 1, j - i - 1);
                if (markers == Markers::Question) {
                    out.names << name;
                    out.sql += QLatin1Char('?');
                } else {
                    // This n is the name's index and hides the text length outside. The search is
                    // case-sensitive, so :Id and :id get separate numbers.
                    int n = int(out.names.indexOf(name));
                    if (n < 0) {
                        out.names << name;
                        n = int(out.names.size()) - 1;
                    }
                    out.sql += QLatin1Char('$') + QString::number(n + 1);
                }
                i = j;
            } else {
                // A colon with no name after it, as in the slice [1:2], stays in the text.
                out.sql += ch;
                ++i;
            }
        } else {
            out.sql += ch;
            ++i;
        }
    }
    return out;
}

} // namespace db
