#include "ui/close_guard.h"

#include <QApplication>

namespace ui {

bool openWindowsMayClose(const QWidget *except)
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w == except || !w->isVisible())
            continue;
        if (auto *guard = dynamic_cast<CloseGuard *>(w); guard && !guard->mayClose())
            return false;
    }
    return true;
}

} // namespace ui
