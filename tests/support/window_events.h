#pragma once

// Input put in the platform's own queue, as a real keyboard, mouse or a window's close button puts
// it there: it reaches the program only when its event loop takes window-system events, which a
// wait that excludes user input does not (QTest's helpers deliver at once instead).
//
// Qt's platform interface is private API: its header comes with Qt's private development files.

#include <QEvent>
#include <QPointF>
#include <QString>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace testing_support {

using Queued = QWindowSystemInterface::AsynchronousDelivery;

inline void queueKey(QWindow *w, int key, const QString &text = {})
{
    QWindowSystemInterface::handleKeyEvent<Queued>(w, QEvent::KeyPress, key, Qt::NoModifier, text);
    QWindowSystemInterface::handleKeyEvent<Queued>(w, QEvent::KeyRelease, key, Qt::NoModifier, text);
}

inline void queueClick(QWindow *w, const QPointF &at)
{
    const QPointF global = w->mapToGlobal(at.toPoint());
    QWindowSystemInterface::handleMouseEvent<Queued>(w, at, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<Queued>(w, at, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

inline void queueCloseRequest(QWindow *w)
{
    QWindowSystemInterface::handleCloseEvent<Queued>(w);
}

} // namespace testing_support
