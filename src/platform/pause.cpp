/*
 * Runs a nested event loop until a single-shot timer quits it; zero or negative waits return at
 * once.
 */
#include "platform/pause.h"

#include <QEventLoop>
#include <QTimer>

namespace platform {

void pause(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace platform
