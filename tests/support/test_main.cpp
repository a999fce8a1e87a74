#include "platform/application.h"
#include "platform/messages.h"
#include "platform/process.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstring>

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strncmp(argv[i], "--gtest_list_tests", 18) == 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    // Every test process has a home of its own: the layout store's working file lives in the
    // Documents folder, and the same case runs at once in several zones and locales.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/kuv-test-home-XXXXXX"));
    if (home.isValid()) {
        qputenv("HOME", QFile::encodeName(home.path()));
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DOCUMENTS_DIR");
    }

    // The tests' own sessions (fixture rows, checks of what was written) count days in the client's
    // zone, as the client's sessions do: otherwise "today" differs between the two for the hours
    // when the zone's date is not UTC's.
    if (qEnvironmentVariableIsEmpty("PGTZ"))
        qputenv("PGTZ", QTimeZone::systemTimeZoneId());

    platform::prepareEnvironment();
    platform::Application app(argc, argv);
    // No test may end the process or wait on a box: both fail the test instead.
    platform::setExitHook([](int status) { ADD_FAILURE() << "unexpected process exit with status " << status; });
    struct FailingSink : platform::MessageSink {
        void show(const QString &text, platform::MessageKind) override
        {
            ADD_FAILURE() << "unexpected message: " << text.toStdString();
        }
        bool ask(const QString &text) override
        {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
    };
    platform::setMessageSink(std::make_shared<FailingSink>());
    return RUN_ALL_TESTS();
}
