/*
 * Keeps buttons, actions and grid cell buttons enabled only while the form class they open is
 * registered. The enableWhenRegistered overloads differ just in what they switch;
 * followRegistration reads the present state from FormRegistry and then listens to its changes.
 */
#include "ui/form_availability.h"

#include "ui/data_grid.h"
#include "ui/form_registry.h"

#include <QAbstractButton>
#include <QAction>

namespace ui {

void followRegistration(QObject *context, const QString &className, std::function<void(bool)> apply)
{
    FormRegistry &registry = FormRegistry::instance();
    apply(registry.has(className));
    // With context as the receiver, Qt drops the connection when it is destroyed, so the control
    // captured by apply is not touched after its end.
    QObject::connect(&registry.registrations(), &FormRegistrations::changed, context,
                     [className, apply](const QString &changed, bool registered) {
                         if (changed == className)
                             apply(registered);
                     });
}

void enableWhenRegistered(QAbstractButton *button, const QString &className)
{
    followRegistration(button, className, [button](bool registered) { button->setEnabled(registered); });
}

void enableWhenRegistered(QAction *action, const QString &className)
{
    followRegistration(action, className, [action](bool registered) { action->setEnabled(registered); });
}

void enableWhenRegistered(DataGrid *grid, const QString &field, const QString &className)
{
    followRegistration(grid, className,
                       [grid, field](bool registered) { grid->setCellButtonEnabled(field, registered); });
}

} // namespace ui
