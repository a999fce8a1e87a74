/*
 * Walks the application's top-level widgets, skips the excepted one and lets the first guard that
 * refuses stop the shutdown.
 */
#include "ui/close_guard.h"

#include <QApplication>

namespace ui {

bool openWindowsMayClose(const QWidget *except)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w == except)
            continue;
        if (auto *guard = dynamic_cast<CloseGuard *>(w); guard && !guard->mayShutDown())
            return false;
    }
    return true;
}

} // namespace ui
