#include "ui/form_registry.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWindow>

namespace ui {
namespace {

// Marks a window that showWindow made a child of a modal window.
constexpr const char *childOfModalProperty = "kuvChildOfModal";

// Gives a window shown as the child of a modal window its own place again once it is hidden, so
// that it opens on its own when it is next opened from an ordinary window.
class ModalChildWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide && watched->isWidgetType() && watched->property(childOfModalProperty).toBool()) {
            auto *w = static_cast<QWidget *>(watched);
            if (!w->isVisible()) {
                w->setProperty(childOfModalProperty, QVariant());
                if (QWindow *handle = w->windowHandle())
                    handle->setTransientParent(nullptr);
            }
        }
        return false;
    }
};

QObject *modalChildWatcher()
{
    static QPointer<ModalChildWatcher> watcher;
    if (!watcher)
        watcher = new ModalChildWatcher(qApp);
    return watcher;
}

// True when `window` is `of` or one of its transient parents, however far up.
bool isTransientAncestorOrSelf(const QWindow *window, const QWindow *of)
{
    int depth = 0;
    for (const QWindow *w = of; w && depth < 64; w = w->transientParent(), ++depth)
        if (w == window)
            return true;
    return false;
}

} // namespace

void showWindow(QWidget *w)
{
    if (!w)
        return;
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && w->isWindow() && !w->parentWidget() && w->windowModality() == Qt::NonModal && modal->window() != w) {
        // A modeless child of the modal window: it stays above it and takes input, and the modal
        // window takes input too. Nothing is hidden, so a window already shown keeps its rows.
        w->createWinId();
        QWindow *handle = w->windowHandle();
        QWindow *over = modal->window()->windowHandle();
        if (handle && over && !isTransientAncestorOrSelf(handle, over)) {
            handle->setTransientParent(over);
            w->setProperty(childOfModalProperty, true);
            w->installEventFilter(modalChildWatcher());
        }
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
