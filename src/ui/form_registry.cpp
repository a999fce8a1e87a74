#include "ui/form_registry.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace ui {
namespace {

// Marks a window shown modal over another modal window by showWindow.
constexpr const char *modalOverProperty = "kuvModalOver";

// Makes a window shown modal over a modal one modeless again once it is hidden.
class ModalOverWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && watched->property(modalOverProperty).toBool()) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->isVisible()) {
                w->setProperty(modalOverProperty, QVariant());
                w->setWindowModality(Qt::NonModal);
                if (QWindow *handle = w->windowHandle())
                    handle->setTransientParent(nullptr);
            }
        }
        return false;
    }
};

QObject *modalOverWatcher()
{
    static QPointer<ModalOverWatcher> watcher;
    if (!watcher)
        watcher = new ModalOverWatcher(qApp);
    return watcher;
}

} // namespace

void showWindow(QWidget *w)
{
    if (!w)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal != w && w->windowModality() == Qt::NonModal) {
        // Hidden first: the modality of a window takes effect when it is shown.
        if (w->isVisible())
            w->hide();
        w->setWindowModality(Qt::ApplicationModal);
        w->setProperty(modalOverProperty, true);
        w->installEventFilter(modalOverWatcher());
        w->createWinId();
        if (QWindow *handle = w->windowHandle())
            if (QWindow *over = modal->window()->windowHandle())
                handle->setTransientParent(over);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

FormRegistry &FormRegistry::instance()
{
    static FormRegistry registry;
    return registry;
}

void FormRegistry::add(const QString &className, Factory factory)
{
    m_factories.insert(className, std::move(factory));
    emit m_registrations.changed(className, true);
}

void FormRegistry::remove(const QString &className)
{
    const bool had = m_factories.remove(className) > 0;
    if (QWidget *w = m_instances.take(className))
        delete w;
    if (had)
        emit m_registrations.changed(className, false);
}

bool FormRegistry::has(const QString &className) const
{
    return m_factories.contains(className);
}

QStringList FormRegistry::classNames() const
{
    QStringList names = m_factories.keys();
    names.sort();
    return names;
}

QWidget *FormRegistry::instanceOf(const QString &className) const
{
    return m_instances.value(className);
}

QWidget *FormRegistry::get(const QString &className)
{
    if (QWidget *w = m_instances.value(className))
        return w;
    auto it = m_factories.constFind(className);
    if (it == m_factories.constEnd())
        return nullptr;
    QWidget *w = (*it)();
    m_instances.insert(className, w);
    return w;
}

QWidget *FormRegistry::show(const QString &className)
{
    QWidget *w = get(className);
    showWindow(w);
    return w;
}

void FormRegistry::destroyInstances()
{
    for (auto &w : m_instances)
        delete w.data();
    m_instances.clear();
}

} // namespace ui
