/*
 * Shows the fixed columns in a second tree view laid over the left edge of the main one, and runs
 * the group-by box. Both views share model, delegate and selection model, while signals in both
 * directions keep scrolling and expansion equal. setFixedColumnCount creates or deletes the second
 * view, syncFrozen copies column and group state into it, and updateFrozenGeometry places it. For
 * grouping, eventFilter watches the main header for a drag released over the box, has
 * endHeaderDragInPlace end the header's own drag, then calls groupBy.
 */
#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>

namespace ui {

// ---------------------------------------------------------------------------------------------
// The fixed columns (a second view laid over the left edge) and the group-by box with the header
// dragged onto it.

void DataGrid::setFixedColumnCount(int count)
{
    m_fixedColumns = std::max(0, count);
    QHeaderView *h = m_view->header();
    // The fixed columns come first and the operator does not move them.
    for (int logical = 0; logical < m_columns.size() && logical < m_fixedColumns; ++logical) {
        // Going upward keeps the columns already placed where they are: from order 2, 0, 1 with
        // two fixed, moving 0 gives 0, 2, 1 and moving 1 gives 0, 1, 2.
        const int visual = h->visualIndex(logical);
        if (visual != logical)
            h->moveSection(visual, logical);
    }
    h->setFirstSectionMovable(m_fixedColumns == 0);

    if (m_fixedColumns == 0) {
        delete m_frozen;
        m_frozen = nullptr;
        return;
    }
    if (!m_frozen) {
        // A second view over the same rows, laid over the left edge: it shows the fixed columns
        // and does not scroll sideways.
        auto *frozen = new GridTreeView(this);
        frozen->setParent(m_view);
        frozen->filterRowHeight = m_view->filterRowHeight;
        m_frozen = frozen;
        m_frozen->setObjectName(QStringLiteral("FixedColumns"));
        m_frozen->setModel(m_model);
        // Comes after setModel, as a view accepts only a selection model built on its own model.
        m_frozen->setSelectionModel(m_view->selectionModel());
        m_frozen->setItemDelegate(m_view->itemDelegate());
        m_frozen->setFocusPolicy(Qt::NoFocus);
        // Scroll values are copied as plain numbers, so rows line up only while both views measure
        // row heights alike.
        m_frozen->setUniformRowHeights(m_view->uniformRowHeights());
        m_frozen->setAllColumnsShowFocus(true);
        m_frozen->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->header()->setSectionsMovable(false);
        m_frozen->header()->setStretchLastSection(false);
        m_frozen->setPalette(m_view->palette());
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->header()->setStyleSheet(m_view->header()->styleSheet());
        // The pairs do not loop: a scroll bar set to the value it has emits nothing, and expanding
        // an open branch does nothing.
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_view, &QTreeView::expanded, m_frozen, &QTreeView::expand);
        connect(m_view, &QTreeView::collapsed, m_frozen, &QTreeView::collapse);
        connect(m_frozen, &QTreeView::expanded, m_view, &QTreeView::expand);
        connect(m_frozen, &QTreeView::collapsed, m_view, &QTreeView::collapse);
        connect(m_frozen, &QTreeView::doubleClicked, m_view, &QTreeView::doubleClicked);
        // The connections from here on have the grid as receiver and outlive m_frozen, so what
        // they run checks the pointer first.
        connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (m_frozen && logical < m_fixedColumns)
                m_frozen->header()->resizeSection(logical, size);
            updateFrozenGeometry();
        });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { updateFrozenGeometry(); });
        // A reset makes a tree view forget its expanded and spanned rows, so they are copied
        // again.
        connect(m_model, &QAbstractItemModel::modelReset, this, [this] { syncFrozen(); });
    }
    syncFrozen();
}

void DataGrid::syncFrozen()
{
    if (!m_frozen)
        return;
    QHeaderView *h = m_view->header();
    for (int logical = 0; logical < m_columns.size(); ++logical) {
        // A column hidden in the main view is hidden here too, to match the width from
        // updateFrozenGeometry, which skips hidden columns.
        m_frozen->setColumnHidden(logical, logical >= m_fixedColumns || h->isSectionHidden(logical));
        if (logical < m_fixedColumns)
            m_frozen->header()->resizeSection(logical, h->sectionSize(logical));
    }
    m_frozen->setRootIsDecorated(m_view->rootIsDecorated());
    for (size_t g = 0; g < m_engine.groups().size(); ++g) {
        const QModelIndex idx = m_model->indexOfGroup(int(g));
        m_frozen->setFirstColumnSpanned(idx.row(), idx.parent(), true);
        if (m_view->isExpanded(idx))
            m_frozen->expand(idx);
    }
    updateFrozenGeometry();
}

void DataGrid::updateFrozenGeometry()
{
    if (!m_frozen)
        return;
    QHeaderView *h = m_view->header();
    int width = 0;
    for (int logical = 0; logical < m_fixedColumns && logical < h->count(); ++logical)
        if (!h->isSectionHidden(logical))
            width += h->sectionSize(logical);
    const int top = m_view->frameWidth();
    // The height ends with the main viewport, leaving a horizontal scroll bar below it uncovered.
    m_frozen->setGeometry(m_view->frameWidth(), top, width, m_view->viewport()->height() + h->height() + m_view->filterRowHeight);
    // Set after the resize, because the scroll range, which limits the value, depends on the
    // height.
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
    m_filterRow->raise(); // the fixed columns' filter boxes stay in sight
}

void DataGrid::updateGroupByBox()
{
    QLayout *l = m_groupByBox->layout();
    while (QLayoutItem *item = l->takeAt(0)) {
        // takeAt hands over the item, so both it and its widget are deleted here; for the trailing
        // stretch the widget is null.
        delete item->widget();
        delete item;
    }
    if (m_engine.groupBy().isEmpty()) {
        auto *hint = new QLabel(QStringLiteral("Trageti aici antetul unei coloane pentru a grupa dupa ea"), m_groupByBox);
        hint->setProperty("kuvNoTranslate", true);
        l->addWidget(hint);
    } else {
        for (const QString &field : m_engine.groupBy()) {
            auto *b = new QToolButton(m_groupByBox);
            b->setText(captionOf(field));
            b->setToolTip(QStringLiteral("Clic pentru a anula gruparea"));
            b->setProperty("kuvNoTranslate", true);
            connect(b, &QToolButton::clicked, this, [this, field] { ungroup(field); });
            l->addWidget(b);
        }
    }
    static_cast<QHBoxLayout *>(l)->addStretch(1);
}

bool DataGrid::eventFilter(QObject *watched, QEvent *event)
{
    // A header dragged onto the group-by box groups by its column.
    QWidget *headerViewport = m_view->header()->viewport();
    if (watched == headerViewport && !m_finishingHeaderDrag) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_headerPressAt = static_cast<QMouseEvent *>(event)->position().toPoint();
            // Outside the sections this is -1, and the release is then ignored.
            m_headerPressed = m_view->header()->logicalIndexAt(m_headerPressAt);
        } else if (event->type() == QEvent::MouseButtonRelease && m_headerPressed >= 0) {
            // The release comes in the header's coordinates, so the box is tested through global
            // ones.
            const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            const int section = m_headerPressed;
            m_headerPressed = -1;
            if (m_groupByBox->isVisible() && m_groupByBox->rect().contains(m_groupByBox->mapFromGlobal(global))) {
                endHeaderDragInPlace();
                if (section < m_columns.size())
                    groupBy(m_columns[section].field);
                // The header has already had its release from endHeaderDragInPlace, so the real
                // one is kept from it.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::endHeaderDragInPlace()
{
    // The header ends its own drag, as if the section were dropped where it was picked up: the
    // dragged image goes away, no section moves and no click sorts.
    QHeaderView *h = m_view->header();
    QWidget *viewport = h->viewport();
    const QPointF at(m_headerPressAt);
    const QPointF global(viewport->mapToGlobal(m_headerPressAt));
    const bool clickable = h->sectionsClickable();
    m_finishingHeaderDrag = true;
    // A release where the press was counts as a click, so clicks are off until it has been
    // handled; sendEvent returns only then.
    h->setSectionsClickable(false);
    // Moving back to the press point first makes the drop place the section's own, so the release
    // moves nothing.
    QMouseEvent back(QEvent::MouseMove, at, global, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &back);
    QMouseEvent drop(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    h->setSectionsClickable(clickable);
    m_finishingHeaderDrag = false;
}

} // namespace ui
