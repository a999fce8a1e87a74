#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QAction;
class QObject;

namespace ui {

class DataGrid;

// A control that opens another form by its class works only once that class is registered: until
// then it is shown disabled and does nothing, and it enables itself the moment the class is
// registered (and disables itself again if the class is removed). It names nothing but its own
// caption.

// Calls `apply` with whether the class is registered, now and at every change, while `context` lives.
void followRegistration(QObject *context, const QString &className, std::function<void(bool registered)> apply);

void enableWhenRegistered(QAbstractButton *button, const QString &className);
void enableWhenRegistered(QAction *action, const QString &className);
// The "..." buttons in the cells of a grid column.
void enableWhenRegistered(DataGrid *grid, const QString &field, const QString &className);

} // namespace ui
