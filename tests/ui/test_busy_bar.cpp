/*
 * Checks the moving bar shown during a query: first the arithmetic of its frames alone, then the
 * widget inside a real form. The frame test steps one BusyBarFrames by hand and compares both
 * edges and the phase at chosen frames. The widget tests hand work to withBusyBar, which shows the
 * panel for as long as the work runs, and look at what is left afterwards, also when the work
 * throws. The test with a query needs the database server.
 */
#include "db/dm_kuv.h"
#include "test_support.h"
#include "ui/busy_bar.h"

#include <QApplication>
#include <QChildEvent>
#include <QFrame>
#include <QSet>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testing_support::pg;
using ui::BusyBarFrames;

TEST(BusyBarFrames, SweepsOutFollowsAndComesBack)
{
    struct Step {
        int frame, left, right, phase;
    };
    // In phase 0 the right edge runs out, in 1 the left edge follows, in 2 the left edge comes
    // back, in 3 the right edge does. At width 100 the left edge reaches 100 at frame 101 and is
    // back at 0 at frame 151.
    const struct {
        int width;
        std::vector<Step> steps;
    } cases[] = {
        // width 100: 2 pixels a frame; one cycle is 201 frames (the right edge stops one frame at the end)
        {100, {{1, 0, 2, 0}, {50, 0, 100, 0}, {51, 0, 100, 1}, {52, 2, 100, 1}, {101, 100, 100, 2},
               {102, 98, 100, 2}, {151, 0, 100, 3}, {152, 0, 98, 3}, {201, 0, 0, 0}, {202, 0, 2, 0}}},
        {50, {{1, 0, 1, 0}, {50, 0, 50, 0}, {51, 0, 50, 1}, {101, 50, 50, 2}, {151, 0, 50, 3}, {201, 0, 0, 0}}},
        // narrower than 50: the step is 0 and the bar never moves
        {49, {{1, 0, 0, 0}, {300, 0, 0, 0}}},
    };
    for (const auto &c : cases) {
        BusyBarFrames f(c.width);
        int frame = 0;
        for (const Step &s : c.steps) {
            // One object is stepped on from check to check, so the frames of a case must ascend.
            while (frame < s.frame) {
                f.advance();
                ++frame;
            }
            EXPECT_EQ((std::array{f.left, f.right, f.phase}), (std::array{s.left, s.right, s.phase}))
                << "width " << c.width << " frame " << s.frame;
        }
    }
}

TEST(BusyBar, MovesWhileAQueryRunsAndIsGoneAfterwards)
{
    db::TdmKUV dm;
    dm.configureConnections(pg().host, QStringLiteral("kuv1"), pg().port);
    dm.query(db::Conn::pgConnGrid, QStringLiteral("select 1")); // connected beforehand

    // A small waiting form: a bevelled panel of 300 x 24 under its grid area.
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *panel = new QFrame(&form);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(2);
    panel->setFixedSize(300, 24);
    panel->setVisible(false);
    layout->addWidget(panel);
    form.show();

    QSet<QPair<int, int>> frames;
    bool colourChecked = false;
    struct Watch : QObject {
        std::function<void(ui::TAnimationThread *)> onBar;
        bool eventFilter(QObject *, QEvent *e) override
        {
            // ChildPolished comes once the child is fully constructed; at ChildAdded the cast to
            // the bar's own class could still fail.
            if (e->type() == QEvent::ChildPolished)
                if (auto *bar = qobject_cast<ui::TAnimationThread *>(static_cast<QChildEvent *>(e)->child()))
                    onBar(bar);
            return false;
        }
    } watch;
    ui::TAnimationThread *seen = nullptr;
    watch.onBar = [&](ui::TAnimationThread *bar) {
        seen = bar;
        QObject::connect(bar, &ui::TAnimationThread::framePainted, [&, bar](int left, int right) {
            frames.insert({left, right});
            if (!colourChecked && right - left > 20) {
                // Set before grab(), which paints the bar again and could bring the slot back
                // here.
                colourChecked = true;
                const QImage img = bar->grab().toImage();
                EXPECT_EQ(img.pixelColor((left + right) / 2, img.height() / 2), QColor(0xFF, 0x80, 0x40));
                EXPECT_EQ(img.pixelColor(right + 2, img.height() / 2), panel->palette().color(QPalette::Window));
            }
        });
    };
    // The bar's widget is created inside the panel's bevel.
    panel->installEventFilter(&watch);

    bool cursorDuring = false;
    ui::withBusyBar(panel, [&] {
        EXPECT_TRUE(panel->isVisible());
        cursorDuring = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        dm.query(db::Conn::pgConnGrid, QStringLiteral("select pg_sleep(1)"));
    });
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(cursorDuring);
    // The set drops repeated positions, so twenty entries mean twenty different places of the bar,
    // not twenty repaints of one.
    EXPECT_GE(frames.size(), 20);
    EXPECT_TRUE(colourChecked);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Deferred deletions wait for an event loop; they are delivered by hand here, so that a bar
    // released with deleteLater() is gone before the children are listed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel->findChildren<ui::TAnimationThread *>().isEmpty());
}

TEST(BusyBar, EndsWithTheWorkEvenWhenTheWorkFails)
{
    QWidget form;
    auto *panel = new QFrame(&form);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->resize(200, 20);
    form.show();
    // The exception has to come through withBusyBar unchanged, with the panel hidden and the
    // cursor restored on the way out.
    EXPECT_THROW(ui::withBusyBar(panel, [] { throw std::runtime_error("eroare"); }), std::runtime_error);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
