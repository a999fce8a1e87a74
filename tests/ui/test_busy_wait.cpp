#include "db/dm_kuv.h"
#include "test_support.h"
#include "ui/busy_bar.h"
#include "window_events.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using db::Conn;
using testing_support::pg;

// What the operator clicks or types while the program waits for the server, or while the busy bar
// runs, is thrown away: it never runs once the wait is over.
TEST(BusyWait, InputDuringAStatementIsDroppedNotReplayed)
{
    db::TdmKUV dm;
    dm.configureConnections(pg().host, QStringLiteral("kuv1"), pg().port);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *edit = new QLineEdit;
    auto *button = new QPushButton(QStringLiteral("Cauta"));
    auto *panel = new QFrame;
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setFixedSize(200, 20);
    layout->addWidget(edit);
    layout->addWidget(button);
    layout->addWidget(panel);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QWindow *w = window.windowHandle();
    auto operatorActs = [&] {
        testing_support::queueKey(w, Qt::Key_A, QStringLiteral("a"));
        testing_support::queueClick(w, button->mapTo(&window, button->rect().center()));
    };

    const struct {
        const char *what;
        std::function<void()> wait;
    } waits[] = {
        {"a statement", [&] {
             QTimer::singleShot(150, operatorActs);
             dm.query(Conn::pgConnGrid, QStringLiteral("select pg_sleep(0.6)"));
         }},
        {"the busy bar's work between statements", [&] {
             ui::withBusyBar(panel, [&] {
                 dm.query(Conn::pgConnGrid, QStringLiteral("select 1"));
                 operatorActs();
                 // work that keeps the window painted holds input back meanwhile
                 QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
             });
         }},
    };
    for (const auto &c : waits) {
        SCOPED_TRACE(c.what);
        clicks = 0;
        edit->clear();
        edit->setFocus();
        c.wait();
        QTest::qWait(100); // whatever is still queued reaches the program now
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(edit->text(), QString());

        // the same input outside a wait is taken
        edit->setFocus();
        operatorActs();
        QTest::qWait(100);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(edit->text(), QStringLiteral("a"));
    }
}
