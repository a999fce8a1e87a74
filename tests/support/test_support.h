#pragma once

#include "db/dm_kuv.h"
#include "db/rowset.h"
#include "platform/messages.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (const QString &s : l)
        *os << " \"" << s.toStdString() << '"';
    *os << " }";
}

namespace testing_support {

// The local cluster started by scripts/pg for this test run.
struct PgEnv {
    QString host;
    QString port;
};
const PgEnv &pg();

// Runs SQL as role kuv on a database of the local cluster, from the test's own thread.
db::RowSet sql(const QString &database, const QString &statement, const QVariantMap &params = {});
QVariant scalar(const QString &database, const QString &statement, const QVariantMap &params = {});

// A company database of the test's own, cloned from the demo data; dropped at the end.
class TestDb {
public:
    explicit TestDb(const QString &tag = QStringLiteral("t"));
    ~TestDb();
    const QString &name() const { return m_name; }
    // The five command-line parameters for this database and an operator.
    QStringList parameters(const QString &user = QStringLiteral("KUV")) const;

private:
    QString m_name;
};

// Creates an empty database (for tests that need one of their own); dropped at the end.
class ScratchDb {
public:
    explicit ScratchDb(const QString &tag);
    ~ScratchDb();
    const QString &name() const { return m_name; }

private:
    QString m_name;
};

// Records every message instead of showing a box; answers questions from a queue (default "no").
class RecordingSink : public platform::MessageSink {
public:
    struct Message {
        QString text;
        platform::MessageKind kind;
    };
    std::vector<Message> shown;
    QStringList questions;
    std::deque<bool> answers;

    void show(const QString &text, platform::MessageKind kind) override { shown.push_back({text, kind}); }
    bool ask(const QString &text) override
    {
        questions << text;
        if (answers.empty())
            return false;
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    QStringList texts() const
    {
        QStringList t;
        for (const auto &m : shown)
            t << m.text;
        return t;
    }
};

// Installs a recording sink and an exit hook that records the status, for one test's lifetime.
class Harness {
public:
    Harness();
    ~Harness();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    std::vector<int> exits;

private:
    std::shared_ptr<platform::MessageSink> m_previousSink;
};

// A data module connected to a company database of the test's own (and the reference database),
// operator KUV, every form of the system registered; the forms made are destroyed at the end.
class ConnectedTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    Harness h;
    TestDb db;
    std::unique_ptr<db::TdmKUV> dm;
};

// Sessions of this process on the local cluster, per database name (role kuv only).
QMap<QString, int> ownSessions();

} // namespace testing_support
