#pragma once

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <functional>

class QFrame;

namespace ui {

// The bar's geometry from frame to frame: the right edge sweeps out, the left edge follows, then
// both come back, by width/50 pixels a frame.
struct BusyBarFrames {
    int width = 0;
    int step = 0;
    int left = 0;
    int right = 0;
    int phase = 0;

    explicit BusyBarFrames(int w) : width(w), step(w / 50) {}
    void advance();
};

// The bar colour, written $BBGGRR: $4080FF.
inline QColor busyBarColor() { return QColor(0xFF, 0x80, 0x40); }

// A bar sweeping back and forth in a rectangle of a panel, one frame every interval, until stopped.
// The statement it waits for runs on the database thread, so the bar is painted by the user-interface
// thread between the database thread's answers.
class TAnimationThread : public QWidget {
    Q_OBJECT
public:
    TAnimationThread(QWidget *paintsurface, const QRect &paintrect, const QColor &bkColor, const QColor &barcolor,
                     int interval);
    ~TAnimationThread() override;

    // Stops the animation; the surface repaints itself and the object deletes itself.
    void Terminate();

    const BusyBarFrames &frames() const { return m_frames; }

    // Paints the next frame of every running bar now, out of its timer's turn, and starts the
    // timer's interval again. Work that must hold the window for a while calls it before and after
    // each block, so that the bar's frames are no further apart than one block.
    static void paintRunningBars();
    int framesPainted() const { return m_painted; }

signals:
    // After each painted frame: the bar's edges.
    void framePainted(int left, int right);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void tick();

    QPointer<QWidget> m_surface;
    QColor m_bk;
    QColor m_fg;
    QTimer m_timer;
    BusyBarFrames m_frames;
    int m_painted = 0;
};

// The waiting pattern of the forms: hourglass, the panel made visible with the bar running inside
// its bevel, the work, and then (however the work ends) the panel hidden, the bar stopped, pending
// paints processed and the cursor restored. The work is a search the operator may stop
// (db::StoppableSearch): a stopped one ends with db::SearchStopped.
void withBusyBar(QFrame *panel, const std::function<void()> &work);

// A search without the bar (under the hourglass): the operator may stop it as under the bar, and
// what was clicked or typed meanwhile is thrown away.
void asStoppableSearch(const std::function<void()> &work);

} // namespace ui
