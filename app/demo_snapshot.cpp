/*
 * Drives the running client through one scripted round and leaves a PNG of the screen behind. Two
 * single-shot timers carry it: the first starts the tour once the event loop runs, the second
 * takes the picture after pending paints. Both the normal path and the missing-menu-entry path end
 * by closing the menu.
 */
#include "demo_snapshot.h"

#include "analyses/base/analysis_form.h"
#include "shell/frm_menu_analiza.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <cstdio>

namespace {

void say(const char *what)
{
    std::printf("demo: %s\n", what);
    std::fflush(stdout);
}

QTreeWidgetItem *itemWithId(QTreeWidget *tree, const QString &id)
{
    // Visits nested items too, parents before children, so the first match from the top wins.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (shell::TfrmMenuAnaliza::nodeId(*it) == id)
            return *it;
    return nullptr;
}

void savePictureAndClose(shell::TfrmMenuAnaliza &menu, const QString &path)
{
    // Window id 0 grabs the whole screen, so the analysis beside the menu is included.
    const QPixmap picture = menu.screen()->grabWindow(0);
    // A failed save is only reported; the windows still close.
    if (!picture.save(path, "PNG"))
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    if (QWidget *form = ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmAnaliza_Vanzari")))
        form->close();
    say("closing the client (the logout is written)");
    menu.close();
}

void tour(shell::TfrmMenuAnaliza &menu, const QString &path)
{
    const QRect screen = menu.screen()->availableGeometry();
    menu.setGeometry(screen.x() + 8, screen.y() + 8, 340, screen.height() - 16);

    // The sales branch of the menu, open down to the analysis.
    say("opening \"Analiza Vanzari\" from the menu");
    QTreeWidget *tree = menu.tree();
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        tree->topLevelItem(i)->setExpanded(true);
    QTreeWidgetItem *item = itemWithId(tree, QStringLiteral("Analiza Vanzari"));
    if (!item) {
        std::fprintf(stderr, "demo: the menu has no \"Analiza Vanzari\"\n");
        savePictureAndClose(menu, path);
        return;
    }
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->setCurrentItem(item);
    // Scrolling to an item moves no further than needed, so starting from the top makes the final
    // position repeatable.
    tree->scrollToTop();
    tree->scrollToItem(item);
    menu.TreeView1Click();

    auto *form = qobject_cast<analyses::AnalysisForm *>(
        ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmAnaliza_Vanzari")));
    if (form) {
        // On a screen 1024 wide at x 0, the menu spans 8 to 347, so the form starts at 359 and is
        // 656 wide.
        form->setGeometry(menu.geometry().right() + 12, screen.y() + 8,
                          screen.right() - menu.geometry().right() - 20, screen.height() - 16);
        form->raise();
        form->activateWindow();
        say("searching the demo month, grouped by partner");
        form->Cauta();
        ui::DataGrid *grid = form->grid();
        grid->setGroupBy({QStringLiteral("partener")});
        for (int g = 0; g < 2; ++g)
            grid->view()->expand(grid->model()->indexOfGroup(g));
    }
    // Painted before the picture is taken.
    QTimer::singleShot(1500, &menu, [&menu, path] {
        say("saving the picture of the screen");
        savePictureAndClose(menu, path);
    });
}

} // namespace

void scheduleDemoSnapshot(shell::TfrmMenuAnaliza &menu, const QString &path)
{
    QTimer::singleShot(1000, &menu, [&menu, path] { tour(menu, path); });
}
