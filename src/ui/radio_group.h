#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

namespace ui {

// A group box of radio items with one chosen index (-1: none).
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString &caption, const QStringList &items = {}, QWidget *parent = nullptr);
    void setItems(const QStringList &items);
    int itemIndex() const { return m_group->checkedId(); }
    void setItemIndex(int index);
    QString itemText(int index) const;
    int count() const { return int(m_group->buttons().size()); }

signals:
    void itemIndexChanged(int index);

private:
    QButtonGroup *m_group;
    QVBoxLayout *m_layout;
};

} // namespace ui
