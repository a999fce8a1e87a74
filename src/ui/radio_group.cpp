#include "ui/radio_group.h"

namespace ui {

RadioGroup::RadioGroup(const QString &caption, const QStringList &items, QWidget *parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)), m_layout(new QVBoxLayout(this))
{
    connect(m_group, &QButtonGroup::idClicked, this, &RadioGroup::itemIndexChanged);
    setItems(items);
}

void RadioGroup::setItems(const QStringList &items)
{
    const auto old = m_group->buttons();
    for (QAbstractButton *b : old) {
        m_group->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        m_layout->addWidget(b);
    }
}

void RadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *b = m_group->button(index))
        b->setChecked(true);
}

QString RadioGroup::itemText(int index) const
{
    QAbstractButton *b = m_group->button(index);
    return b ? b->text() : QString();
}

} // namespace ui
