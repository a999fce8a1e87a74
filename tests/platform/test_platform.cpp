#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/process.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

using testing_support::Harness;

namespace {

// An object whose event handler raises what it is told to.
class Thrower : public QObject {
public:
    std::function<void()> raise;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            raise();
        return QObject::event(e);
    }
};

struct EnvGuard {
    QByteArray name, old;
    bool had;
    EnvGuard(const char *n, const QByteArray &value) : name(n), old(qgetenv(n)), had(qEnvironmentVariableIsSet(n))
    {
        if (value.isNull())
            qunsetenv(n);
        else
            qputenv(n, value);
    }
    ~EnvGuard()
    {
        if (had)
            qputenv(name.constData(), old);
        else
            qunsetenv(name.constData());
    }
};

} // namespace

TEST(Errors, HandlerExceptionIsShownAndTheProgramGoesOn)
{
    Harness h;
    Thrower t;
    struct Case {
        std::function<void()> raise;
        QStringList expected;
    } cases[] = {
        {[] { throw platform::KuvError(QStringLiteral("Fisier Inexistent!")); }, {QStringLiteral("Fisier Inexistent!")}},
        {[] { throw std::runtime_error("eroare în ţară"); }, {QStringLiteral("eroare în ţară")}},
        {[] { throw platform::SilentAbort{}; }, {}},
    };
    for (const Case &c : cases) {
        h.sink->shown.clear();
        t.raise = c.raise;
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&t, &e); // must not propagate
        EXPECT_EQ(h.sink->texts(), c.expected);
    }
    // The application still delivers events afterwards.
    t.raise = [] {};
    QEvent e(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&t, &e));
}

TEST(Errors, GuardedReportsAndReturnsFalse)
{
    Harness h;
    EXPECT_TRUE(platform::guarded([] {}));
    EXPECT_FALSE(platform::guarded([] { throw platform::KuvError(QStringLiteral("x")); }));
    EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral("x")});
}

TEST(Folders, TempFolderFollowsTempThenTEMPThenSystem)
{
    {
        EnvGuard a("Temp", "/tmp/a"), b("TEMP", "/tmp/b");
        EXPECT_EQ(platform::tempFolder(), QStringLiteral("/tmp/a/"));
    }
    {
        EnvGuard a("Temp", QByteArray()), b("TEMP", "/tmp/b/");
        EXPECT_EQ(platform::tempFolder(), QStringLiteral("/tmp/b/"));
    }
    {
        EnvGuard a("Temp", QByteArray()), b("TEMP", QByteArray());
        EXPECT_TRUE(platform::tempFolder().endsWith(QLatin1Char('/')));
    }
}

TEST(Folders, FixedWindowsPathsMapIntoTheExportFolder)
{
    EnvGuard e("KUV_EXPORT_DIR", "/srv/export");
    const struct {
        const char *in, *out;
    } cases[] = {
        {"c:\\temp\\vanzari.xls", "/srv/export/vanzari.xls"},
        {"C:\\ExpFacturi\\F123.pdf", "/srv/export/F123.pdf"},
        {"c:\\temp\\sub\\a.html", "/srv/export/sub/a.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::mapFixedPath(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

TEST(Process, ExitGoesThroughTheHook)
{
    Harness h;
    platform::exitProcess(3);
    EXPECT_EQ(h.exits, std::vector<int>{3});
}
