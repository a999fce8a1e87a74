#include "db/dm_kuv.h"
#include "test_support.h"
#include "window_events.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using db::Conn;
using testing_support::pg;

// What the operator clicks or types while the program waits for the server is thrown away: it
// never runs once the wait is over.
TEST(BusyWait, InputDuringAStatementIsDroppedNotReplayed)
{
    db::TdmKUV dm;
    dm.configureConnections(pg().host, QStringLiteral("kuv1"), pg().port);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *edit = new QLineEdit;
    auto *button = new QPushButton(QStringLiteral("Cauta"));
    layout->addWidget(edit);
    layout->addWidget(button);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit->setFocus();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QWindow *w = window.windowHandle();
    const QPointF onButton = button->mapTo(&window, button->rect().center());
    auto operatorActs = [&] {
        testing_support::queueKey(w, Qt::Key_A, QStringLiteral("a"));
        testing_support::queueClick(w, onButton);
    };

    QTimer::singleShot(150, operatorActs);
    dm.query(Conn::pgConnGrid, QStringLiteral("select pg_sleep(0.6)"));
    QTest::qWait(100); // whatever is still queued reaches the program now
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->text(), QString());

    // the same input outside a wait is taken
    operatorActs();
    QTest::qWait(100);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}
