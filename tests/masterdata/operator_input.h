#pragma once

// The operator's mouse and keys, delivered through the window the way the platform delivers them:
// a window that a modal window blocks takes none of it, as on screen.

#include "ui/data_grid.h"
#include "ui/grid_display_model.h"

#include <QApplication>
#include <QTest>
#include <QTreeView>
#include <QWidget>
#include <QWindow>

namespace testing_support {

// A left click on a widget (its centre unless told), through its window.
inline void operatorClick(QWidget *w, QPoint pos = {})
{
    if (pos.isNull())
        pos = w->rect().center();
    QWidget *top = w->window();
    QWindow *window = top->windowHandle();
    if (!window)
        return;
    QTest::mouseClick(window, Qt::LeftButton, {}, w->mapTo(top, pos));
    QApplication::processEvents();
}

// A key pressed in the window that holds the widget; the key goes to the window's focus.
inline void operatorKey(QWidget *w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (QWindow *window = w->window()->windowHandle())
        QTest::keyClick(window, key, modifiers);
    QApplication::processEvents();
}

// Types the text (ASCII) into the window that holds the widget, wherever its focus is.
inline void operatorKeys(QWidget *w, const QString &text)
{
    QWindow *window = w->window()->windowHandle();
    if (!window)
        return;
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
    QApplication::processEvents();
}

// Clicks into a text box and types the text (ASCII) there.
inline void operatorType(QWidget *w, const QString &text)
{
    operatorClick(w);
    operatorKeys(w, text);
}

// A click on a grid's data row, by its position on screen.
inline void operatorClickRow(ui::DataGrid *grid, int position, int column = 0)
{
    QTreeView *view = grid->view();
    const QModelIndex index = grid->model()->indexOfPosition(position, column);
    view->scrollTo(index);
    operatorClick(view->viewport(), view->visualRect(index).center());
}

} // namespace testing_support
