#pragma once

// Another client program on the same database: a session of its own under a name of its own
// (its application name), beside the one the test's forms use.

#include "test_support.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace testing_support {

class OtherClient {
public:
    explicit OtherClient(const QString &database)
        : m_name(QStringLiteral("other-") + QUuid::createUuid().toString(QUuid::Id128).left(10))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_db.setHostName(pg().host);
        m_db.setPort(pg().port.toInt());
        m_db.setDatabaseName(database);
        m_db.setUserName(QStringLiteral("kuv"));
        m_db.setPassword(QStringLiteral("tizvab"));
        EXPECT_TRUE(m_db.open()) << m_db.lastError().text().toStdString();
        exec(QStringLiteral("set application_name = '%1'").arg(m_name));
    }
    ~OtherClient()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    OtherClient(const OtherClient &) = delete;
    OtherClient &operator=(const OtherClient &) = delete;

    // A statement of this client; a failure is the test's.
    QSqlQuery exec(const QString &statement)
    {
        QSqlQuery q(m_db);
        EXPECT_TRUE(q.exec(statement)) << statement.toStdString() << ": " << q.lastError().text().toStdString();
        return q;
    }
    const QString &name() const { return m_name; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace testing_support
