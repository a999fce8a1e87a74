#include "platform/application.h"
#include "platform/messages.h"
#include "platform/process.h"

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
