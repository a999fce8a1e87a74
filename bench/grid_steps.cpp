#include "grid_steps.h"

#include "bench_common.h"
#include "ui/data_grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTreeView>
#include <QWheelEvent>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

namespace {

// Counts the paints of one widget.
struct PaintCount : QObject {
    explicit PaintCount(QWidget *w) : widget(w) { w->installEventFilter(this); }
    ~PaintCount() override { widget->removeEventFilter(this); }
    QWidget *widget;
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// What is queued for the window runs (the paint a step asked for among it); a step that asked for
// none is drawn by force, so that every step ends with its rows on screen.
void paintNow(QWidget *viewport, const PaintCount &paints, int before)
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    if (paints.count == before)
        viewport->repaint();
}

double threadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The step's wall time in ms; its CPU time on this thread goes to *cpu.
double timedStep(QWidget *viewport, const std::function<void()> &step, double *cpu = nullptr)
{
    PaintCount paints(viewport);
    QElapsedTimer t;
    const double cpu0 = threadCpuMs();
    t.start();
    step();
    paintNow(viewport, paints, 0);
    const double wall = t.nsecsElapsed() / 1e6;
    if (cpu)
        *cpu = threadCpuMs() - cpu0;
    return wall;
}

void settleGrid(ui::DataGrid &grid)
{
    QCoreApplication::processEvents();
    grid.view()->viewport()->repaint();
    QCoreApplication::processEvents();
}

void toTop(ui::DataGrid &grid)
{
    QTreeView *view = grid.view();
    view->setCurrentIndex(view->model()->index(0, std::max(0, grid.visibleColumnOrder().value(0))));
    view->verticalScrollBar()->setValue(0);
    view->horizontalScrollBar()->setValue(0);
    settleGrid(grid);
}

// The figures of one kind of step; the median of their CPU time (this thread's) beside them.
void reportFigures(const QByteArray &prefix, const char *kind, std::vector<double> ms, std::vector<double> cpu)
{
    if (!cpu.empty()) {
        std::sort(cpu.begin(), cpu.end());
        report((prefix + "grid_" + kind + "_cpu_median_ms").constData(), cpu[cpu.size() / 2]);
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    const auto at = [&](double q) { return ms[std::min(ms.size() - 1, size_t(q * double(ms.size() - 1) + 0.5))]; };
    const QByteArray base = prefix + "grid_" + kind;
    report((base + "_median_ms").constData(), at(0.5));
    report((base + "_p90_ms").constData(), at(0.9));
    report((base + "_worst_ms").constData(), ms.back());
}

void sendKey(QTreeView *view, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

} // namespace

double gridFirstPaintMs(ui::DataGrid &grid)
{
    return timedStep(grid.view()->viewport(), [] {});
}

void reportGridSteps(ui::DataGrid &grid, const QByteArray &prefix, int steps)
{
    QTreeView *view = grid.view();
    QWidget *viewport = view->viewport();
    QScrollBar *bar = view->verticalScrollBar();

    toTop(grid);
    std::vector<double> ms, cpu;
    double c = 0;
    for (int i = 0; i < steps; ++i) {
        ms.push_back(timedStep(viewport, [&] { sendKey(view, Qt::Key_PageDown); }, &c));
        cpu.push_back(c);
    }
    reportFigures(prefix, "pagedown", ms, cpu);

    // jumps spread over the whole range in an order that is the same on every run
    toTop(grid);
    ms.clear();
    cpu.clear();
    quint32 seed = 12345;
    for (int i = 0; i < steps; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int to = int(qint64(bar->maximum()) * (seed >> 8) / (1 << 24));
        ms.push_back(timedStep(viewport, [&] { bar->setValue(to); }, &c));
        cpu.push_back(c);
    }
    reportFigures(prefix, "jump", ms, cpu);

    toTop(grid);
    ms.clear();
    cpu.clear();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    for (int i = 0; i < steps; ++i) {
        ms.push_back(timedStep(viewport, [&] {
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        }, &c));
        cpu.push_back(c);
    }
    reportFigures(prefix, "wheel", ms, cpu);

    toTop(grid);
    ms.clear();
    cpu.clear();
    for (int i = 0; i < steps; ++i) {
        ms.push_back(timedStep(viewport, [&] { sendKey(view, Qt::Key_Down); }, &c));
        cpu.push_back(c);
    }
    reportFigures(prefix, "arrow", ms, cpu);
    toTop(grid);
}

} // namespace bench
