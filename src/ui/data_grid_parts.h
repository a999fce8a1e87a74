#pragma once

// The pieces of DataGrid's view, shared by the grid's own source files only: the tree view with the
// filter row and the incremental search, the delegate that paints previews, search hits and cell
// buttons, and the footer line.

#include "ui/data_grid.h"
#include "ui/grid_cell_text.h"

#include "platform/errors.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>
#include <array>
#include <optional>

namespace ui {

using db::ColType;

// A summary's text as footers show it.
QString summaryText(const QVariant &v, const QString &format, ColType type, SummaryKind kind);

inline bool numeric(ColType t)
{
    return t == ColType::Int || t == ColType::Double || t == ColType::Decimal;
}

// The column shown first (logical index), where a group row's text and the tree's expanders stand
// however the columns are moved or hidden; 0 when none is shown.
inline int firstShownColumn(const QHeaderView *h)
{
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical >= 0 && !h->isSectionHidden(logical))
            return logical;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// The tree view: room for the filter row under the header, incremental search in the current column.

class GridTreeView : public QTreeView {
public:
    explicit GridTreeView(DataGrid *grid) : QTreeView(grid), m_grid(grid)
    {
        // The expanders follow the first column shown. A section being hidden is resized before it
        // counts as hidden, so the column is looked for once the change is complete.
        const auto follow = [this] {
            const int column = firstShownColumn(header());
            if (treePosition() != column)
                setTreePosition(column);
        };
        connect(header(), &QHeaderView::sectionResized, this, follow, Qt::QueuedConnection);
        connect(header(), &QHeaderView::sectionMoved, this, follow, Qt::QueuedConnection);
        connect(header(), &QHeaderView::sectionCountChanged, this, follow, Qt::QueuedConnection);
    }
    int filterRowHeight = 0;
    QWidget *filterRow = nullptr;

    // Lines that never have children (no grouping, no detail levels) are laid out without a record
    // per row: row i stands i row heights below the first, so a million rows cost nothing to lay
    // out. Grouped rows and rows with details go through the tree's own layout. Decided at each
    // layout (data_grid_flat.cpp).
    bool isFlat() const
    {
        const_cast<GridTreeView *>(this)->executeDelayedItemsLayout();
        return m_flat;
    }
    // Lays out the grid's views as a tree whatever their lines (for tests comparing both ways).
    void setTreeForced(bool forced);

    QModelIndex indexAt(const QPoint &point) const override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    void selectAll() override;
    void doItemsLayout() override;
    int sizeHintForColumn(int column) const override;
    QSize viewportSizeHint() const override;

    // Typing looks for a cell of the current column that starts with what was typed so far; a
    // character that would find nothing is not taken. Moving to another cell ends the search.
    void keyboardSearch(const QString &typed) override
    {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        if (column < 0 || column >= m_grid->columns().size() || typed.isEmpty())
            return;
        const auto &rows = m_grid->engine().rows();
        const int n = int(rows.size());
        if (n == 0)
            return;
        const QString search = searchText() + typed;
        const GridLine here = m_grid->model()->line(currentIndex());
        const int start = here.kind == GridLine::Data && here.index >= 0 ? here.index : 0;
        for (int k = 0; k < n; ++k) {
            const int pos = (start + k) % n;
            if (m_grid->cellText(pos, column).startsWith(search, Qt::CaseInsensitive)) {
                const QModelIndex idx = m_grid->model()->indexOfPosition(pos, column);
                for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
                    expand(p);
                setCurrentIndex(idx);
                scrollTo(idx);
                m_search = search;
                m_searchAt = idx;
                viewport()->update();
                return;
            }
        }
    }
    // The search typed so far, while the current cell is the one it found.
    QString searchText() const
    {
        return m_searchAt.isValid() && QModelIndex(m_searchAt) == currentIndex() ? m_search : QString();
    }
    void clearSearch()
    {
        m_search.clear();
        m_searchAt = QPersistentModelIndex();
        viewport()->update();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!searchText().isEmpty() && (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Backspace)) {
            if (event->key() == Qt::Key_Escape || m_search.size() == 1)
                clearSearch();
            else {
                m_search.chop(1);
                viewport()->update();
            }
            return;
        }
        QTreeView::keyPressEvent(event);
    }
    // Qt draws a row spanning the columns from logical column 0 onwards: hidden, that column leaves
    // the row blank, and moved it leaves the columns before it empty. A group row is drawn here
    // from the first column shown instead: its expander, then its text across every column shown.
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int first = firstShownColumn(header());
        if (first == 0 || !isFirstColumnSpanned(index.row(), index.parent())) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        const int left = columnViewportPosition(first);
        const int right = header()->length() - header()->offset();
        const int indent = indentOf(index);
        drawBranches(painter, QRect(left, option.rect.top(), indent, option.rect.height()), index);
        const QModelIndex cell = index.sibling(index.row(), first);
        QStyleOptionViewItem opt = option;
        opt.rect = QRect(left + indent, option.rect.top(), std::max(0, right - left - indent), option.rect.height());
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        if (selectionModel() && selectionModel()->isSelected(cell))
            opt.state |= QStyle::State_Selected;
        if (hasFocus() && currentIndex().row() == cell.row() && currentIndex().parent() == cell.parent())
            opt.state |= QStyle::State_HasFocus;
        itemDelegateForIndex(cell)->paint(painter, opt, cell);
    }
    // A click on the expander of a group row drawn by drawRow() opens or closes it (Qt looks for the
    // expanders of spanned rows in logical column 0 only).
    void mousePressEvent(QMouseEvent *event) override
    {
        const int first = firstShownColumn(header());
        const QPoint at = event->position().toPoint();
        const QModelIndex index = indexAt(at);
        if (first != 0 && event->button() == Qt::LeftButton && index.isValid()
            && isFirstColumnSpanned(index.row(), index.parent()) && model()->hasChildren(index)) {
            const int expanderRight = columnViewportPosition(first) + indentOf(index);
            if (at.x() >= expanderRight - indentation() && at.x() < expanderRight) {
                setExpanded(index, !isExpanded(index));
                return;
            }
        }
        QTreeView::mousePressEvent(event);
    }
    // The header on top, the filter row under it, the rows under both. The tree view lays out its
    // header from the viewport's top as it finds it, which is already below the filter row, so both
    // strips are placed here from the final viewport.
    void updateGeometries() override
    {
        if (m_flat)
            updateFlatGeometries();
        else
            QTreeView::updateGeometries();
        const int headerHeight = header()->isHidden()
            ? 0
            : std::min(std::max(header()->minimumHeight(), header()->sizeHint().height()), header()->maximumHeight());
        setViewportMargins(0, headerHeight + filterRowHeight, 0, 0);
        const QRect rows = viewport()->geometry();
        if (!header()->isHidden())
            header()->setGeometry(rows.left(), rows.top() - filterRowHeight - headerHeight, rows.width(), headerHeight);
        if (filterRow) {
            filterRow->setGeometry(rows.left(), rows.top() - filterRowHeight, rows.width(), filterRowHeight);
            filterRow->setVisible(filterRowHeight > 0);
        }
    }
    void scrollContentsBy(int dx, int dy) override
    {
        if (m_flat)
            scrollFlatBy(dx, dy);
        else
            QTreeView::scrollContentsBy(dx, dy);
        if (dx != 0 && filterRow)
            emit header()->geometriesChanged();
    }

    // Flat layout (data_grid_flat.cpp): what the tree's own versions work out from their record
    // of every row, worked out from the row height instead.
    void paintEvent(QPaintEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    int verticalOffset() const override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles) override;
    void verticalScrollbarValueChanged(int value) override;

private:
    bool wantsFlat() const;
    int flatRows() const;
    int flatRow(const QModelIndex &index) const;    // the row of a line at the root, -1 when none
    int flatRowAt(int y) const;                     // the row at a viewport's y, -1 when none
    int flatRowTop(int row) const { return m_rowHeight * (row - verticalScrollBar()->value()); }
    int flatIndentation() const { return rootIsDecorated() ? indentation() : 0; }
    bool isTreeColumn(int logical) const;
    QRect flatRect(const QModelIndex &index, bool singleSection) const;
    void updateFlatGeometries();
    void updateFlatScrollBars();
    void scrollFlatBy(int dx, int dy);
    void paintFlat(QPainter *painter, const QRegion &region) const;
    void paintFlatRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index, int row,
                      QPair<int, int> leftAndRight) const;
    void paintFlatBranch(QPainter *painter, const QRect &rect, const QModelIndex &index, int row) const;
    void paintEmptyRows(QPainter *painter, QStyleOptionViewItem *option, int y, int bottom, int row) const;
    // Draws a cell's row panel unless the style draws nothing for a panel of its kind (tried once).
    void paintRowPanel(QPainter *painter, const QStyleOptionViewItem &option) const;
    QPair<int, int> startAndEndColumns(const QRect &rect) const;
    void logicalColumns(QList<int> *logical, QList<QStyleOptionViewItem::ViewItemPosition> *positions, int left,
                        int right) const;
    QList<QPair<int, int>> columnRanges(const QModelIndex &top, const QModelIndex &bottom) const;
    void selectFlat(const QModelIndex &top, const QModelIndex &bottom, QItemSelectionModel::SelectionFlags command);

    bool m_flat = false;
    bool m_treeForced = false;
    bool m_geometryBusy = false;
    int m_rowHeight = 0;
    QPersistentModelIndex m_hover;
    // Kinds of row panel and whether the style draws anything for them.
    struct PanelKind {
        const QStyle *style;
        qint64 palette;
        QPalette::ColorGroup group;
        QStyle::State state;
        QStyleOptionViewItem::ViewItemFeatures features;
        QStyleOptionViewItem::ViewItemPosition position;
        bool decorationSelected;
        bool drawn;
    };
    mutable std::vector<PanelKind> m_panelKinds;

    // The room of a row's expander and of the levels above it.
    int indentOf(const QModelIndex &index) const
    {
        int depth = rootIsDecorated() ? 1 : 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        return depth * indentation();
    }
    DataGrid *m_grid;
    QString m_search;
    QPersistentModelIndex m_searchAt;
};

// ---------------------------------------------------------------------------------------------
// Painting of the style sheet's element styles, and "..." buttons in cells.

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Colours and fonts come from the model's roles; here the preview under data rows, the
        // text found by the incremental search, and the cells' "..." buttons.
        const GridLine line = m_grid->model()->line(index);
        if (line.kind == GridLine::Data && !m_grid->m_previewField.isEmpty()) {
            QStyleOptionViewItem opt = option;
            const QRect preview(opt.rect.left(), opt.rect.bottom() - previewHeight() + 1, opt.rect.width(), previewHeight());
            opt.rect.setBottom(preview.top() - 1);
            paintPreview(p, preview, option.widget, line.index);
            paintAbovePreview(p, opt, index, line);
            return;
        }
        paintAbovePreview(p, option, index, line);
    }

    // A cell above its row's preview, or the whole cell of a grid without one.
    void paintAbovePreview(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index, const GridLine &line) const
    {
        if (line.kind == GridLine::Data && index == m_grid->view()->currentIndex()) {
            const QString search = m_grid->incrementalSearchText();
            if (!search.isEmpty()) {
                paintSearch(p, option, index, search);
                return;
            }
        }
        if (line.kind == GridLine::Data && !m_grid->m_cellButtons.isEmpty() && index.column() < m_grid->columns().size()
            && m_grid->m_cellButtons.contains(m_grid->columns()[index.column()].field)) {
            QStyleOptionViewItem opt = option;
            const QRect button = buttonRect(opt.rect);
            opt.rect.setRight(button.left() - 1);
            paintCell(p, opt, index);
            QStyleOptionButton b;
            b.rect = button;
            b.text = QStringLiteral("...");
            b.state = m_grid->cellButtonEnabled(m_grid->columns()[index.column()].field)
                ? QStyle::State_Enabled | QStyle::State_Raised
                : QStyle::State_Raised;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
            return;
        }
        paintCell(p, option, index);
    }

    // A cell as the style draws it. A one-line text that fits is drawn from the grid's laid out
    // texts over the cell's background, and a cell without text is only its background; the style
    // draws the chosen row's background and every other cell whole (cut texts, check boxes, the
    // focus).
    void paintCell(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        if (paintPlain(p, option, index))
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        QPointF at;
        const bool blank = opt.text.isEmpty() && CellTextCache::plainCell(opt);
        const CellTextCache::Text *text = blank ? nullptr : m_texts.fitting(opt, style, &at);
        if (text || blank) {
            if (opt.state & QStyle::State_Selected) {
                QStyleOptionViewItem bare = opt;
                bare.text.clear();
                style->drawControl(QStyle::CE_ItemViewItem, &bare, p, widget);
            } else if (opt.backgroundBrush.style() != Qt::NoBrush) {
                // what the style paints under an item's text when it is not chosen: its background
                const QPointF origin = p->brushOrigin();
                p->setBrushOrigin(opt.rect.topLeft());
                p->fillRect(opt.rect, opt.backgroundBrush);
                p->setBrushOrigin(origin);
            }
            if (text)
                CellTextCache::draw(p, opt, *text, at);
            return;
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, widget);
    }

    // A cell of one line of text and nothing else, drawn from the few roles it has: its text,
    // font, alignment and colours are read from the model as they are, without the style's whole
    // option (its own palette and font metrics for every cell). A chosen cell gets the style's
    // panel under its text. False for a cell this does not cover (a cut text, several lines, a
    // check box, an icon), which the style draws.
    bool paintPlain(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
    {
        if (!CellTextCache::plainCell(option))
            return false;
        std::array<QModelRoleData, 7> roles{{QModelRoleData(Qt::DisplayRole), QModelRoleData(Qt::FontRole),
                                             QModelRoleData(Qt::TextAlignmentRole), QModelRoleData(Qt::ForegroundRole),
                                             QModelRoleData(Qt::BackgroundRole), QModelRoleData(Qt::CheckStateRole),
                                             QModelRoleData(Qt::DecorationRole)}};
        index.multiData(roles);
        const QVariant &display = roles[0].data();
        if (roles[5].data().isValid() || roles[6].data().isValid()
            || (display.isValid() && display.typeId() != QMetaType::QString))
            return false;
        const QString text = display.toString();
        if (text.contains(QLatin1Char('\n')))
            return false;
        const QWidget *widget = option.widget;
        const QStyle *style = widget ? widget->style() : QApplication::style();
        const QVariant &fontRole = roles[1].data();
        const QFont font = fontRole.isValid() ? resolvedFont(qvariant_cast<QFont>(fontRole), option.font) : option.font;
        const QVariant &alignRole = roles[2].data();
        const Qt::Alignment alignment = alignRole.isValid() ? Qt::Alignment(alignRole.toInt()) : option.displayAlignment;
        QPointF at;
        const CellTextCache::Text *laid = m_texts.fitting(text, font, option.rect, alignment, style, widget, &at);
        if (!laid && !text.isEmpty())
            return false;
        // the model gives its colours as colours: no brush is made for them
        const QVariant &backgroundRole = roles[4].data();
        const bool plainBackground = backgroundRole.typeId() == QMetaType::QColor;
        const QBrush background = plainBackground || !backgroundRole.isValid() ? QBrush() : qvariant_cast<QBrush>(backgroundRole);
        const QPalette::ColorGroup group = CellTextCache::colourGroup(option.state);
        QColor colour;
        if (option.state & QStyle::State_Selected) {
            // the style's panel of a chosen item, which does not depend on its text
            QStyleOptionViewItem panel = option;
            panel.backgroundBrush = plainBackground ? QBrush(backgroundRole.value<QColor>()) : background;
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &panel, p, widget);
            colour = option.palette.color(group, QPalette::HighlightedText);
        } else {
            if (plainBackground) {
                p->fillRect(option.rect, backgroundRole.value<QColor>());
            } else if (background.style() != Qt::NoBrush) {
                // what the style paints under an item's text when it is not chosen: its background
                const QPointF origin = p->brushOrigin();
                p->setBrushOrigin(option.rect.topLeft());
                p->fillRect(option.rect, background);
                p->setBrushOrigin(origin);
            }
            const QVariant &foreground = roles[3].data();
            colour = foreground.typeId() == QMetaType::QColor ? foreground.value<QColor>()
                : foreground.isValid()                       ? qvariant_cast<QBrush>(foreground).color()
                                                             : option.palette.color(group, QPalette::Text);
        }
        if (laid)
            CellTextCache::draw(p, option.rect, colour, *laid, at);
        return true;
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        if (event->type() == QEvent::MouseButtonRelease && index.column() < m_grid->columns().size()) {
            const auto it = m_grid->m_cellButtons.constFind(m_grid->columns()[index.column()].field);
            const GridLine line = m_grid->model()->line(index);
            if (it != m_grid->m_cellButtons.constEnd() && line.kind == GridLine::Data
                && buttonRect(option.rect).contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
                const int sourceRow = m_grid->engine().rows()[size_t(line.index)];
                if (m_grid->cellButtonEnabled(it.key()))
                    platform::guarded([&] { (*it)(sourceRow); });
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    // A column with fixed choices is edited in a drop-down list of them.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (const QStringList *choices = choicesOf(index)) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("choices"));
            combo->addItems(*choices);
            return combo;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && choicesOf(index)) {
            combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && choicesOf(index)) {
            if (combo->currentIndex() >= 0 && combo->currentText() != index.data(Qt::EditRole).toString())
                model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!m_grid->m_previewField.isEmpty() && m_grid->model()->line(index).kind == GridLine::Data)
            size.setHeight(size.height() + previewHeight());
        return size;
    }

    static QRect buttonRect(const QRect &cell)
    {
        const int w = std::min(20, cell.width() / 2);
        return QRect(cell.right() - w + 1, cell.top(), w, cell.height());
    }

private:
    // A cell's font over the view's, as the style resolves it; the last one is kept, as the cells
    // of a row share their font.
    const QFont &resolvedFont(const QFont &font, const QFont &base) const
    {
        if (!m_resolved || !(m_resolved->font == font) || !(m_resolved->base == base))
            m_resolved = Resolved{font, base, font.resolve(base)};
        return m_resolved->resolved;
    }
    struct Resolved {
        QFont font, base, resolved;
    };
    mutable std::optional<Resolved> m_resolved;
    CellTextCache m_texts;
    const QStringList *choicesOf(const QModelIndex &index) const
    {
        if (index.column() >= m_grid->columns().size() || m_grid->model()->line(index).kind != GridLine::Data)
            return nullptr;
        const QStringList &c = m_grid->columns()[index.column()].choices;
        return c.isEmpty() ? nullptr : &c;
    }

    int previewHeight() const
    {
        const GridStyleSheet &st = m_grid->styleSheet();
        return QFontMetrics(st.font(st.preview, m_grid->font())).height() + 4;
    }

    // The preview: one text across the whole row, each cell drawing its part of it.
    void paintPreview(QPainter *p, const QRect &strip, const QWidget *widget, int position) const
    {
        const GridStyleSheet &st = m_grid->styleSheet();
        const auto *tree = qobject_cast<const QTreeView *>(widget);
        const int rowLeft = tree ? -tree->header()->offset() : strip.left();
        p->save();
        p->setClipRect(strip);
        p->fillRect(strip, st.preview.background.isValid() ? st.preview.background : m_grid->palette().color(QPalette::Base));
        p->setPen(st.preview.text.isValid() ? st.preview.text : m_grid->palette().color(QPalette::Text));
        p->setFont(st.font(st.preview, m_grid->font()));
        const QRect text(rowLeft + 16, strip.top(), std::max(strip.right() - rowLeft, 1 << 14), strip.height());
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_grid->previewText(position));
        p->restore();
    }

    // A cell of the incremental search: its text, the part typed so far on the search's colours.
    void paintSearch(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index, const QString &search) const
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, widget);
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(margin, 0, -margin, 0);
        const QFontMetrics fm(opt.font);
        const QString shown = fm.elidedText(text, opt.textElideMode, area.width());
        const QRect textRect = QStyle::alignedRect(opt.direction, opt.displayAlignment,
                                                   QSize(fm.horizontalAdvance(shown), fm.height()), area);
        const QString found = shown.left(std::min(search.size(), shown.size()));
        const QRect foundRect(textRect.left(), textRect.top(), fm.horizontalAdvance(found), textRect.height());
        const GridStyleSheet &st = m_grid->styleSheet();
        const bool selected = opt.state & QStyle::State_Selected;
        const QColor plain = opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        p->save();
        p->setClipRect(opt.rect);
        p->setFont(opt.font);
        p->fillRect(foundRect, st.incSearch.background.isValid() ? st.incSearch.background : opt.palette.color(QPalette::Highlight));
        p->setPen(plain);
        p->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        p->setPen(st.incSearch.text.isValid() ? st.incSearch.text : opt.palette.color(QPalette::Text));
        p->drawText(foundRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, found);
        p->restore();
    }

    DataGrid *m_grid;
};

// ---------------------------------------------------------------------------------------------
// The footer: one line of summaries under the columns.

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

    int columnAt(int x) const
    {
        QHeaderView *h = m_grid->view()->header();
        return h->logicalIndexAt(x - offset());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const GridStyleSheet &st = m_grid->styleSheet();
        p.fillRect(rect(), st.footer.background.isValid() ? st.footer.background : palette().color(QPalette::Button));
        p.setPen(st.footer.text.isValid() ? st.footer.text : palette().color(QPalette::ButtonText));
        p.setFont(st.font(st.footer, font()));
        QHeaderView *h = m_grid->view()->header();
        for (int logical = 0; logical < h->count(); ++logical) {
            if (h->isSectionHidden(logical))
                continue;
            const int x = h->sectionViewportPosition(logical) + offset();
            const QRect cell(x, 0, h->sectionSize(logical), height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(cell.adjusted(0, 0, -1, -1));
            p.setPen(st.footer.text.isValid() ? st.footer.text : palette().color(QPalette::ButtonText));
            const QString text = m_grid->footerText(logical);
            if (!text.isEmpty()) {
                const int col = m_grid->sourceColumn(logical);
                const ColType t = col >= 0 ? m_grid->source()->columnType(col) : ColType::Text;
                p.drawText(cell.adjusted(4, 0, -4, 0), Qt::AlignVCenter | (numeric(t) ? Qt::AlignRight : Qt::AlignLeft), text);
            }
        }
    }

private:
    int offset() const { return m_grid->view()->frameWidth(); }
    DataGrid *m_grid;
};

} // namespace ui
