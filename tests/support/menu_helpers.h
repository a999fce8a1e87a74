#pragma once

// Finding and clicking an item of the main menu's tree by its id, as the operator clicks it.

#include "shell/frm_menu_analiza.h"

#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace testing_support {

// The menu item of an id; nullptr when the tree has none.
inline QTreeWidgetItem *findById(QTreeWidget *tree, const QString &id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (shell::TfrmMenuAnaliza::nodeId(*it) == id)
            return *it;
    return nullptr;
}

// Opens the item's branch, scrolls to it and clicks it.
inline void clickMenuItem(QTreeWidget *tree, QTreeWidgetItem *item)
{
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

} // namespace testing_support
