#pragma once

#include "platform/errors.h"

#include <QStringList>

namespace db {

// An error of the database server or driver: its text, and the SQLSTATE when the server gave one.
// A driver's message as it is shown: its lines without their indents (libpq starts a hint line
// with a tab) and without empty lines.
inline QString plainErrorLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines.join(QLatin1Char('\n'));
}

class DbError : public platform::KuvError {
public:
    DbError(QString message, QString sqlState = {}) : KuvError(std::move(message)), m_sqlState(std::move(sqlState)) {}
    const QString &sqlState() const noexcept { return m_sqlState; }

private:
    QString m_sqlState;
};

} // namespace db
