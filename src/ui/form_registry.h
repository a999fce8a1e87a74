#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace ui {

// Tells when a form class is registered or removed.
class FormRegistrations : public QObject {
    Q_OBJECT
signals:
    void changed(const QString &className, bool registered);
};

// The forms of the system by class name: each is created once, on first use, with no parent
// (owned by the application), and kept until the process ends; closing a form only hides it.
class FormRegistry {
public:
    using Factory = std::function<QWidget *()>;

    static FormRegistry &instance();

    void add(const QString &className, Factory factory);
    void remove(const QString &className);
    bool has(const QString &className) const;
    QStringList classNames() const;
    // Where registrations and removals are told.
    FormRegistrations &registrations() { return m_registrations; }

    // The one instance, or nullptr while it has not been created.
    QWidget *instanceOf(const QString &className) const;
    // Creates the instance if needed (a failed creation leaves none, so the next call tries again).
    QWidget *get(const QString &className);
    // Creates if needed, shows it (showWindow) and brings it forward.
    QWidget *show(const QString &className);

    // Tests: forget every instance (deleting them).
    void destroyInstances();

    template <typename Form>
    Form *get(const QString &className)
    {
        return qobject_cast<Form *>(get(className));
    }

private:
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_instances;
    FormRegistrations m_registrations;
};

// Shows a window and brings it forward. Opened while a modal window is open (a picker, a dialog),
// it is shown as a modeless child of that window: it stays above it and takes input, and the modal
// window stays usable beside it. Once hidden it is an ordinary window again. Every window of the
// system is opened through here.
void showWindow(QWidget *window);

// Registers a form class whose default constructor builds it.
template <typename Form>
void registerForm(const QString &className)
{
    FormRegistry::instance().add(className, [] { return new Form(); });
}

} // namespace ui
