#pragma once

#include "platform/errors.h"

namespace db {

// An error of the database server or driver: its text, and the SQLSTATE when the server gave one.
class DbError : public platform::KuvError {
public:
    DbError(QString message, QString sqlState = {}) : KuvError(std::move(message)), m_sqlState(std::move(sqlState)) {}
    const QString &sqlState() const noexcept { return m_sqlState; }

private:
    QString m_sqlState;
};

} // namespace db
