#pragma once

#include <QWidget>

namespace ui {

// A window that may refuse to close (unsaved edits); it tells the operator why when it refuses.
class CloseGuard {
public:
    virtual ~CloseGuard() = default;
    virtual bool mayClose() = 0;
};

// Asks every visible window that has a close guard whether it may close, stopping at the first
// refusal. Returns true when all agree.
bool openWindowsMayClose(const QWidget *except = nullptr);

} // namespace ui
