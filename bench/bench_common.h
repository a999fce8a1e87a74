#pragma once

// What the benchmark programs share: their output lines, the process's memory and the wait for a
// window to be drawn.

#include "ui/data_grid.h"

#include "platform/application.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QFile>
#include <QTreeView>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace bench {

// A benchmark program's frame: an offscreen application, then run with its arguments; a failure
// is reported under the program's name with status 1.
template <typename Run>
int benchMain(int argc, char **argv, const char *name, Run run)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::prepareEnvironment();
    platform::Application app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}

// The messages a form would show: any of them fails the run (a search that failed measures nothing).
struct RecordingSink : platform::MessageSink {
    QStringList texts;
    void show(const QString &text, platform::MessageKind) override { texts << text; }
    bool ask(const QString &text) override
    {
        texts << text;
        return false;
    }
    void check()
    {
        if (!texts.isEmpty())
            throw std::runtime_error(texts.join(QLatin1Char('\n')).toStdString());
    }
};

// One "name value" line of the output.
inline void report(const char *name, double value)
{
    std::printf("%s %.6f\n", name, value);
    std::fflush(stdout);
}

// Resident memory of this process in bytes.
inline double residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().simplified().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) : 0;
}

// A field of /proc/self/status given in kB ("VmRSS", "VmHWM"), in bytes: VmHWM is the peak
// resident memory of the process so far, VmRSS what it holds now.
inline double statusBytes(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).simplified().split(' ').value(0).toDouble() * 1024;
    return 0;
}

// CPU seconds (user + system) of this process and all its threads so far.
inline double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The memory and CPU a first search took, from the moment of `SearchCost` (the memory at rest) to
// `reportAfter` (peak and CPU since): prefix_rss_rest_bytes, prefix_peak_bytes (VmHWM),
// prefix_peak_added_bytes (peak less the memory at rest) and prefix_cpu_s.
struct SearchCost {
    double rest = statusBytes("VmRSS");
    double cpu = cpuSeconds();
    void reportAfter(const QByteArray &prefix) const
    {
        const double peak = statusBytes("VmHWM");
        report((prefix + "_rss_rest_bytes").constData(), rest);
        report((prefix + "_peak_bytes").constData(), peak);
        report((prefix + "_peak_added_bytes").constData(), peak - rest);
        report((prefix + "_cpu_s").constData(), cpuSeconds() - cpu);
    }
};

// The end of a program timed from outside as a whole process: once its figures are out it ends
// at once, without taking its windows and rows apart (what the operator waits for ends with the
// grid drawn).
[[noreturn]] inline void endProcess()
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

// Counts the paints of a grid's rows area from the moment it is made (or reset).
struct GridPaints : QObject {
    explicit GridPaints(ui::DataGrid &grid) { grid.view()->viewport()->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// Everything queued for the window is done and it has been drawn once: what the operator would see.
inline void settle(QWidget &window, ui::DataGrid &grid)
{
    QCoreApplication::processEvents();
    grid.view()->viewport()->repaint();
    window.repaint();
    QCoreApplication::processEvents();
}

// The end of a search: what is queued for the window is done, and the grid's rows area has painted
// since `paints` began counting; where it has not, the window is drawn by force.
inline void drawn(QWidget &window, ui::DataGrid &grid, const GridPaints &paints)
{
    QCoreApplication::processEvents();
    if (paints.count == 0)
        settle(window, grid);
}

} // namespace bench
