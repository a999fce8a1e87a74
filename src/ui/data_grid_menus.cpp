/*
 * Builds the grid's context menus from its present state and applies what the user picks. The row,
 * header and footer handlers each turn a click position into a line or column, and one shared
 * function fills the summary menus of the footer and the group footers. Those menus are built on
 * the stack and run modally, so their actions live until the handler returns, while the data rows'
 * menu is a lasting member. Visibility and summary choices are stored in m_columns, and the parts
 * that depend on them are then refreshed.
 */
#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include <QHeaderView>
#include <QMenu>

namespace ui {

// ---------------------------------------------------------------------------------------------
// Popup menus: the header's, the footer's and the group footers' summaries, the data rows'.

void DataGrid::showRowMenu(const QPoint &pos)
{
    const QModelIndex idx = m_view->indexAt(pos);
    if (idx.isValid() && m_model->line(idx).kind == GridLine::GroupFooter) {
        // a group footer offers its column's summaries, as the footer does
        QMenu menu(this);
        fillSummaryMenu(&menu, idx.column(), true);
        menu.exec(m_view->viewport()->mapToGlobal(pos));
        return;
    }
    // The clicked line becomes the current one before the menu opens. A click on empty space
    // leaves the current line as it was, and the menu still opens.
    if (idx.isValid())
        m_view->setCurrentIndex(idx);
    // popup() returns at once, which suits a menu that outlives this call; the local menus need
    // the blocking exec().
    if (!m_rowMenu->isEmpty())
        m_rowMenu->popup(m_view->viewport()->mapToGlobal(pos));
}

void DataGrid::showHeaderMenu(const QPoint &pos)
{
    const int logical = m_view->header()->logicalIndexAt(pos);
    QMenu menu(this);
    // logicalIndexAt() gives -1 past the last section; the menu then starts at the column chooser,
    // without the entries for a single column.
    if (logical >= 0 && logical < m_columns.size()) {
        const QString field = m_columns[logical].field;
        menu.addAction(QStringLiteral("Sortare crescatoare"), this, [this, field] { setSort({{field, Qt::AscendingOrder}}); });
        menu.addAction(QStringLiteral("Sortare descrescatoare"), this, [this, field] { setSort({{field, Qt::DescendingOrder}}); });
        menu.addAction(QStringLiteral("Fara sortare"), this, [this] { setSort({}); });
        menu.addSeparator();
        if (m_engine.groupBy().contains(field, Qt::CaseInsensitive))
            menu.addAction(QStringLiteral("Anuleaza gruparea dupa aceasta coloana"), this, [this, field] { ungroup(field); });
        else
            menu.addAction(QStringLiteral("Grupeaza dupa aceasta coloana"), this, [this, field] { groupBy(field); });
        menu.addAction(QStringLiteral("Ascunde coloana"), this, [this, logical] {
            m_columns[logical].visible = false;
            m_view->header()->setSectionHidden(logical, true);
            // The footer paints only sections the header shows, so it has to be redrawn once one
            // is hidden.
            updateFilterRow();
            m_footer->update();
        });
        menu.addAction(QStringLiteral("Latime optima"), this, [this, logical] { m_view->resizeColumnToContents(logical); });
        menu.addSeparator();
    }
    QMenu *chooser = menu.addMenu(QStringLiteral("Alegere coloane"));
    // The index is the column's logical one, whatever is skipped: with column 1 of three hidden by
    // role, the two entries act on columns 0 and 2.
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].roleHidden)
            continue; // not the operator's to see
        QAction *a = chooser->addAction(caption(i));
        a->setCheckable(true);
        // Set before connecting, because setChecked() emits toggled on a change and would
        // otherwise run the handler while the menu is being built. The switches below keep the
        // same order.
        a->setChecked(!m_view->header()->isSectionHidden(i));
        connect(a, &QAction::toggled, this, [this, i](bool on) {
            m_columns[i].visible = on;
            m_view->header()->setSectionHidden(i, !on);
            updateFilterRow();
            m_footer->update();
        });
    }
    QAction *box = menu.addAction(QStringLiteral("Zona de grupare"));
    box->setCheckable(true);
    box->setChecked(m_groupByBox->isVisible());
    connect(box, &QAction::toggled, this, &DataGrid::setGroupByBoxVisible);
    QAction *filterRow = menu.addAction(QStringLiteral("Rand de filtrare"));
    filterRow->setCheckable(true);
    // A height of 0 means the filter row is off.
    filterRow->setChecked(m_view->filterRowHeight > 0);
    connect(filterRow, &QAction::toggled, this, &DataGrid::setFilterRowVisible);
    QAction *footer = menu.addAction(QStringLiteral("Subsol"));
    footer->setCheckable(true);
    footer->setChecked(m_footerVisible);
    connect(footer, &QAction::toggled, this, &DataGrid::setFooterVisible);
    QAction *groupFooters = menu.addAction(QStringLiteral("Subsol de grup"));
    groupFooters->setCheckable(true);
    groupFooters->setChecked(m_groupFootersVisible);
    connect(groupFooters, &QAction::toggled, this, &DataGrid::setGroupFootersVisible);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Extinde tot"), this, &DataGrid::expandAll);
    menu.addAction(QStringLiteral("Restrange tot"), this, &DataGrid::collapseAll);
    menu.addAction(QStringLiteral("Tipareste..."), this, &DataGrid::printPreview);
    menu.exec(m_view->header()->mapToGlobal(pos));
}

void DataGrid::showFooterMenu(const QPoint &pos)
{
    // columnAt() takes off the view's frame width: with a frame of 1, x = 50 in the footer is 49
    // in the header.
    const int logical = m_footer->columnAt(pos.x());
    if (logical < 0 || logical >= m_columns.size())
        return;
    QMenu menu(this);
    fillSummaryMenu(&menu, logical, false);
    menu.exec(m_footer->mapToGlobal(pos));
}

void DataGrid::fillSummaryMenu(QMenu *menu, int column, bool groupFooter)
{
    const struct {
        const char *caption;
        SummaryKind kind;
    } items[] = {{"Suma", SummaryKind::Sum},    {"Minim", SummaryKind::Min},     {"Maxim", SummaryKind::Max},
                 {"Numar", SummaryKind::Count}, {"Medie", SummaryKind::Average}, {"Raport", SummaryKind::Ratio},
                 {"Fara", SummaryKind::None}};
    // The column must be in range: showFooterMenu() checks it, and showRowMenu() passes that of a
    // valid index.
    const ColumnSpec &spec = m_columns[column];
    const SummaryKind current = groupFooter ? spec.groupFooter : spec.footer;
    for (const auto &item : items) {
        // the ratio only where the column names what it divides
        if (item.kind == SummaryKind::Ratio && (spec.ratioNumerator.isEmpty() || spec.ratioDenominator.isEmpty()))
            continue;
        QAction *a = menu->addAction(QLatin1String(item.caption));
        a->setCheckable(true);
        a->setChecked(current == item.kind);
        const SummaryKind kind = item.kind;
        // Picking the kind already ticked stores it again; only "Fara" removes a summary.
        connect(a, &QAction::triggered, this, [this, column, kind, groupFooter] {
            // Events still run while the menu is open, so the column is checked again at the
            // click.
            if (column >= m_columns.size())
                return;
            if (groupFooter)
                m_columns[column].groupFooter = kind;
            else
                m_columns[column].footer = kind;
            refreshSummaries();
            emit layoutChanged();
        });
    }
}

} // namespace ui
