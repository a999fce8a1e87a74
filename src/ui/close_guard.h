#pragma once

#include <QWidget>

namespace ui {

// A window that may refuse to close (unsaved edits); it tells the operator why when it refuses.
class CloseGuard {
public:
    virtual ~CloseGuard() = default;
    virtual bool mayClose() = 0;
    // Asked when the whole program closes, hidden windows included.
    virtual bool mayShutDown() { return mayClose(); }
};

// Asks every window that has a close guard (shown or hidden) whether the program may close,
// stopping at the first refusal. Returns true when all agree.
bool openWindowsMayClose(const QWidget *except = nullptr);

} // namespace ui
