#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace db {

using Params = QVariantMap;

// Turns ":name" parameters into positional markers, skipping literals, quoted names, comments and
// "::" casts. With '?' markers, names lists every marker in order; with numbered markers ($1, $2, ...)
// a name used twice gets the same number and names lists each name once.
struct ParsedSql {
    QString sql;
    QStringList names;
};
enum class Markers { Question, Numbered };
ParsedSql parseNamedParameters(const QString &sql, Markers markers = Markers::Question);

// A statement's value for its parameter `name`: the name as written, else the same name in other
// letter case. Throws DbError "Parametrul 'name' nu are valoare" when params hold neither.
const QVariant &parameterValue(const Params &params, const QString &name);

} // namespace db
