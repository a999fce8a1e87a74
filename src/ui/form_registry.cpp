#include "ui/form_registry.h"

namespace ui {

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
    if (!w)
        return nullptr;
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

void FormRegistry::destroyInstances()
{
    for (auto &w : m_instances)
        delete w.data();
    m_instances.clear();
}

} // namespace ui
