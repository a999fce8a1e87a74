/*
 * Animates a bar while the window's thread waits for work, and makes that wait stoppable.
 * withBusyBar shows the panel, starts a TAnimationThread in it and runs the work under a
 * db::StoppableSearch, with a clean-up that also runs on an exception. Frames come from the bar's
 * timer through tick, or from paintRunningBars while work holds the thread; both advance the same
 * BusyBarFrames. A bar stays in the shared list from construction until Terminate or destruction.
 */
#include "ui/busy_bar.h"

#include "db/database.h"
#include "db/input_gate.h"
#include "platform/wait_cursor.h"

#include <QCoreApplication>
#include <QFrame>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace ui {

namespace {
// the bars running on the window's thread
std::vector<TAnimationThread *> &runningBars()
{
    static std::vector<TAnimationThread *> bars;
    return bars;
}
} // namespace

// With a width of 320 the step is 6. Phase 0 grows right until 324 is clamped to 320, phase 1
// moves left up to it, phase 2 brings left back to 0 and phase 3 shrinks right to 0, where the
// cycle restarts.
void BusyBarFrames::advance()
{
    switch (phase) {
    case 0:
        right += step;
        if (right > width) {
            right = width;
            phase = 1;
        }
        break;
    case 1:
        left += step;
        if (left >= right) {
            left = right;
            phase = 2;
        }
        break;
    case 2:
        left -= step;
        if (left < 1) {
            left = 0;
            phase = 3;
        }
        break;
    default:
        right -= step;
        if (right < 1) {
            right = 0;
            phase = 0;
        }
        break;
    }
}

TAnimationThread::TAnimationThread(QWidget *paintsurface, const QRect &paintrect, const QColor &bkColor,
                                   const QColor &barcolor, int interval)
    : QWidget(paintsurface), m_surface(paintsurface), m_bk(bkColor), m_fg(barcolor), m_frames(paintrect.width())
{
    setObjectName(QStringLiteral("TAnimationThread"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(paintrect);
    show();
    raise();
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &TAnimationThread::tick);
    m_timer.start();
    runningBars().push_back(this);
    tick();
}

TAnimationThread::~TAnimationThread()
{
    // Covers a bar deleted without Terminate, for instance together with its panel. After
    // Terminate the entry is already gone and the erase finds nothing.
    std::erase(runningBars(), this);
}

void TAnimationThread::paintRunningBars()
{
    for (TAnimationThread *bar : runningBars()) {
        if (!bar->m_timer.isActive() || !bar->isVisible())
            continue;
        bar->m_frames.advance();
        // repaint draws at once; the update that tick uses waits for the event loop, which work
        // holding the thread does not reach.
        bar->repaint();
        bar->m_timer.start();
    }
}

void TAnimationThread::tick()
{
    m_frames.advance();
    update();
}

void TAnimationThread::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_bk);
    if (m_frames.right > m_frames.left)
        p.fillRect(QRect(m_frames.left, 0, m_frames.right - m_frames.left, height()), m_fg);
    ++m_painted;
    emit framePainted(m_frames.left, m_frames.right);
}

void TAnimationThread::Terminate()
{
    m_timer.stop();
    // deleteLater leaves the object alive until the event loop runs, so the bar leaves the list
    // now and paintRunningBars no longer visits it.
    std::erase(runningBars(), this);
    hide();
    if (m_surface)
        m_surface->update();
    deleteLater();
}

void withBusyBar(QFrame *panel, const std::function<void()> &work)
{
    platform::WaitCursor hourglass;
    const int bevel = panel->frameWidth();
    panel->setVisible(true);
    // Keeps the bar off the frame: a 320x20 panel with a frame width of 2 gives a 316x16 rectangle
    // at (2, 2).
    const QRect r = panel->contentsRect().isValid()
        ? panel->rect().adjusted(bevel, bevel, -bevel, -bevel)
        : QRect();
    auto *bar = new TAnimationThread(panel, r, panel->palette().color(QPalette::Window), busyBarColor(), 25);
    // what the operator did before the bar appeared, or does while it runs, is thrown away: each
    // wait for the server drops it, and the events processed here and at the end drop what the
    // hand-over's waits held back
    db::dropPendingInput();
    // Declared before the search and therefore destroyed after it: the search ends first, then the
    // panel is hidden and the bar stopped, and the wait cursor goes last.
    struct Finally {
        QFrame *panel;
        TAnimationThread *bar;
        ~Finally()
        {
            panel->setVisible(false);
            bar->Terminate();
            db::dropPendingInput();
        }
    } finally{panel, bar};
    // the operator may stop what the bar waits for, until the work ends
    db::StoppableSearch search;
    work();
}

void asStoppableSearch(const std::function<void()> &work)
{
    struct Finally {
        ~Finally() { db::dropPendingInput(); }
    } finally;
    db::StoppableSearch search;
    work();
}

} // namespace ui
