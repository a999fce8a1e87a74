/*
 * Shows a source's rows in a tree view with sorting, filtering, grouping, summaries and open
 * detail blocks. A GridSource delivers values by source row; the engine turns its rows into
 * ordered positions and groups, and the display model turns those into tree lines. Changes of
 * sort, filter or grouping are stored in the engine and followed by rebuild, which resets the
 * model and restores the current row and the open details. Three numberings meet here and must not
 * be mixed: source rows, positions in the engine's order, and columns of the grid as against
 * columns of the source.
 */
#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"
#include "ui/data_grid_detail.h"

#include "platform/errors.h"
#include "ui/grid_format.h"
#include "ui/grid_scroll_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

using db::ColType;

// ---------------------------------------------------------------------------------------------
// The grid.

DataGrid::DataGrid(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_groupByBox = new QWidget(this);
    m_groupByBox->setObjectName(QStringLiteral("GroupByBox"));
    m_groupByBox->setAutoFillBackground(true);
    auto *gl = new QHBoxLayout(m_groupByBox);
    gl->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(m_groupByBox);

    m_model = new GridDisplayModel(this);
    m_view = new GridTreeView(this);
    m_view->setVerticalScrollBar(new GridScrollBar(Qt::Vertical));
    m_view->setHorizontalScrollBar(new GridScrollBar(Qt::Horizontal));
    // Setting the model also creates the view's selection model, which is connected further down.
    // Another setModel call would replace it and lose that connection.
    m_view->setModel(m_model);
    m_view->setUniformRowHeights(true);
    m_view->setAllColumnsShowFocus(true);
    m_view->setRootIsDecorated(false);
    m_view->setItemDelegate(new GridDelegate(this));
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->header()->setSectionsMovable(true);
    m_view->header()->setSortIndicatorShown(false);
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setStretchLastSection(false);
    m_view->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    m_view->header()->viewport()->installEventFilter(this);
    layout->addWidget(m_view, 1);
    // Remembers open detail blocks by source row, since positions change with each sort or filter.
    // Collapses during a rebuild are ignored: they come from the model reset, and the operator's
    // open blocks must survive it.
    const auto trackDetails = [this](const QModelIndex &idx, bool open) {
        const GridLine l = m_model->line(idx);
        if (!m_details || (m_rebuilding && !open) || l.kind != GridLine::Data || l.index < 0)
            return;
        const int row = m_engine.rows()[size_t(l.index)];
        if (open)
            m_details->expanded.insert(row);
        else
            m_details->expanded.remove(row);
    };
    connect(m_view, &QTreeView::expanded, this, [trackDetails](const QModelIndex &idx) { trackDetails(idx, true); });
    connect(m_view, &QTreeView::collapsed, this, [trackDetails](const QModelIndex &idx) { trackDetails(idx, false); });

    // The filter row is a child of the tree view and not an item of the layout, so updateFilterRow
    // has to follow whenever the header changes.
    m_filterRow = new QWidget(m_view);
    m_filterRow->setObjectName(QStringLiteral("FilterRow"));
    m_view->filterRow = m_filterRow;

    m_footer = new GridFooter(this);
    m_footer->setObjectName(QStringLiteral("Footer"));
    layout->addWidget(m_footer);

    m_filterPanel = new QWidget(this);
    m_filterPanel->setObjectName(QStringLiteral("FilterPanel"));
    m_filterPanel->setAutoFillBackground(true);
    auto *fl = new QHBoxLayout(m_filterPanel);
    fl->setContentsMargins(4, 2, 4, 2);
    auto *clear = new QToolButton(m_filterPanel);
    clear->setText(QStringLiteral("x"));
    clear->setToolTip(QStringLiteral("Anuleaza filtrul"));
    m_filterPanelCheck = new QCheckBox(m_filterPanel);
    m_filterPanelCheck->setChecked(true);
    m_filterPanelText = new QLabel(m_filterPanel);
    fl->addWidget(clear);
    fl->addWidget(m_filterPanelCheck);
    fl->addWidget(m_filterPanelText, 1);
    layout->addWidget(m_filterPanel);
    connect(clear, &QToolButton::clicked, this, [this] { setFilter({}); });
    connect(m_filterPanelCheck, &QCheckBox::toggled, this, [this](bool on) { setFilterActive(on); });

    m_rowMenu = new QMenu(this);

    QHeaderView *h = m_view->header();
    connect(h, &QHeaderView::sectionClicked, this, &DataGrid::sectionClicked);
    connect(h, &QHeaderView::customContextMenuRequested, this, &DataGrid::showHeaderMenu);
    connect(m_footer, &QWidget::customContextMenuRequested, this, &DataGrid::showFooterMenu);
    auto footerUpdate = [this] {
        m_footer->update();
        updateFilterRow();
    };
    connect(h, &QHeaderView::sectionResized, this, [this, footerUpdate](int logical, int, int size) {
        // Widths set by automatic fitting are not stored, so a column without a width of its own
        // stays automatic. Other changes of size are kept in the column.
        if (logical < m_columns.size() && !m_autoFitting)
            m_columns[logical].width = size;
        footerUpdate();
    });
    connect(h, &QHeaderView::sectionMoved, this, footerUpdate);
    connect(h, &QHeaderView::geometriesChanged, this, footerUpdate);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, footerUpdate);
    connect(m_view, &QTreeView::customContextMenuRequested, this, &DataGrid::showRowMenu);
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &idx) {
        const GridLine l = m_model->line(idx);
        if (idx.isValid() && l.kind == GridLine::Data)
            emit rowDoubleClicked(m_engine.rows()[size_t(l.index)]);
    });
    // A rebuild moves the current row several times; those steps are kept silent here, and rebuild
    // itself reports the final row.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_rebuilding)
            emit currentRowChanged(currentSourceRow());
    });

    // These calls use the group box, filter panel, footer and view, so they come after all of them
    // have been made.
    setStyleSheetName(m_styleName);
    setFilterRowVisible(false);
    updateGroupByBox();
    updateFilterPanel();
}

DataGrid::~DataGrid()
{
    // Children go away after this body: no signal of theirs may reach the half-destroyed grid. A
    // grid that is a window of its own is hidden now, while its columns still exist, since closing
    // it later lays out its header again.
    if (isWindow() && isVisible())
        hide();
    disconnect(m_view->header(), nullptr, this, nullptr);
    disconnect(m_view->horizontalScrollBar(), nullptr, this, nullptr);
    disconnect(m_view, nullptr, this, nullptr);
    disconnect(m_view->selectionModel(), nullptr, this, nullptr);
    m_filterEdits.clear();
    // The source is disconnected before the grid's own one is destroyed; otherwise its destroyed
    // signal would run the handler that rebuilds the engine and resets the model.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_ownSource.reset();
}

QTreeView *DataGrid::view() const { return m_view; }

// Either way the rows lead to one sourceReset: through setSource when the grid's own source was
// not in use, else through the reset signal.
void DataGrid::setRows(const db::RowSet &rows)
{
    if (!m_ownSource) {
        m_ownSource = std::make_unique<RowSetSource>();
    }
    if (m_source != m_ownSource.get()) {
        m_ownSource->setRows(rows); // nothing listens yet: the grid takes them as it takes the source
        setSource(m_ownSource.get());
        return;
    }
    m_ownSource->setRows(rows); // emits reset
}

// The grid does not take ownership of the source, and null is allowed: the cells are then empty,
// and columns that were derived from a source disappear.
void DataGrid::setSource(GridSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_engine.setSource(source);
    if (source) {
        connect(source, &GridSource::reset, this, &DataGrid::sourceReset);
        // A changed row is repainted where it stands and is not sorted or filtered again until the
        // next rebuild. The cached summaries are dropped because they may contain its old value. A
        // row without a position needs only the footer refreshed.
        connect(source, &GridSource::rowChanged, this, [this](int row) {
            const int pos = m_engine.positionOf(row);
            m_summaryCache.clear();
            if (pos >= 0)
                m_model->refreshRow(pos);
            m_footer->update();
        });
        connect(source, &QObject::destroyed, this, [this] {
            // The source may go away with the window around the grid: forget its rows without
            // touching any widget.
            m_source = nullptr;
            m_engine.setSource(nullptr);
            m_engine.rebuild();
            m_model->resetAll();
        });
    }
    sourceReset();
}

void DataGrid::sourceReset()
{
    if (m_details) {
        // After a reset the same row number may mean another record, so the open blocks are
        // forgotten.
        m_details->expanded.clear();
        m_details->link(*this, 0);
    }
    if (!m_columnsExplicit) {
        QList<ColumnSpec> cols;
        for (int c = 0; m_source && c < m_source->columnCount(); ++c) {
            ColumnSpec spec;
            spec.field = m_source->columnName(c);
            // keep what the operator arranged for columns of the same name
            const int old = columnIndex(spec.field);
            if (old >= 0)
                spec = m_columns[old];
            cols << spec;
        }
        // The view is rearranged only when the list of fields differs, so a plain reload keeps the
        // order the operator dragged the columns into. A kept column also keeps its old spelling,
        // so a field name that changes only in case does not count as different.
        if (cols.size() != m_columns.size() || [&] {
                for (int i = 0; i < cols.size(); ++i)
                    if (cols[i].field != m_columns[i].field)
                        return true;
                return false;
            }()) {
            m_columns = cols;
            applyColumnsToView();
        }
    }
    // Needed even with unchanged columns, because the rows and the places of the fields in the
    // source may be different now.
    rebuild();
    fitAutoColumns();
}

void DataGrid::setColumns(const QList<ColumnSpec> &columns)
{
    m_columns = columns;
    // From here on sourceReset leaves the columns alone and no longer derives them from the
    // source.
    m_columnsExplicit = true;
    applyColumnsToView();
    rebuild();
    fitAutoColumns();
}

void DataGrid::applyColumnsToView()
{
    // The model is reset first, as the loop below addresses the header's sections by the new
    // column numbers.
    m_model->resetAll();
    QHeaderView *h = m_view->header();
    // logical order = columns(); back to the natural visual order
    m_fitWidths = QList<int>(m_columns.size(), 0);
    // Working from the left, each move shifts only sections that have not been placed yet. From
    // the visual order 2, 0, 1 moving column 0 gives 0, 2, 1 and moving column 1 gives 0, 1, 2.
    for (int logical = 0; logical < m_columns.size(); ++logical) {
        const int visual = h->visualIndex(logical);
        if (visual != logical && visual >= 0)
            h->moveSection(visual, logical);
        if (m_columns[logical].width > 0)
            h->resizeSection(logical, m_columns[logical].width);
        // Either reason hides the column: the visibility setting or the operator's role.
        h->setSectionHidden(logical, !m_columns[logical].visible || m_columns[logical].roleHidden);
    }
    makeFilterEdits();
    updateFilterRow();
}

// Field names are compared without regard to case and the first match wins; -1 means that the grid
// has no such column.
int DataGrid::columnIndex(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The reference points into the column list and must not be kept across a change of that list.
// Changing the column through it does not update the view.
ColumnSpec &DataGrid::column(const QString &field)
{
    const int i = columnIndex(field);
    if (i < 0)
        throw platform::KuvError(QStringLiteral("Coloana '%1' nu exista").arg(field));
    return m_columns[i];
}

QString DataGrid::captionOf(const QString &field) const
{
    const int i = columnIndex(field);
    return i < 0 ? field : caption(i);
}

QString DataGrid::caption(int column) const
{
    const ColumnSpec &c = m_columns[column];
    return c.caption.isEmpty() ? c.field : c.caption;
}

void DataGrid::setCaption(int column, const QString &caption)
{
    m_columns[column].caption = caption;
    // Announces just this one header, so a new caption shows without a model reset that would lose
    // the open groups and the current row.
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
}

// Gives column numbers from left to right as they appear on screen: if column 2 was dragged to the
// front and column 1 is hidden, three columns give 2, 0.
QList<int> DataGrid::visibleColumnOrder() const
{
    QList<int> order;
    QHeaderView *h = m_view->header();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical >= 0 && logical < m_columns.size() && !h->isSectionHidden(logical) && !m_columns[logical].roleHidden)
            order << logical;
    }
    return order;
}

void DataGrid::setColumnHiddenByRole(const QString &field, bool hidden)
{
    ColumnSpec &c = column(field);
    // Lifting a restriction that was never set must not show a column that was hidden for another
    // reason. Where it was set, lifting it makes the column visible.
    if (!hidden && !c.roleHidden)
        return;
    c.roleHidden = hidden;
    c.visible = !hidden;
    m_view->header()->setSectionHidden(columnIndex(field), hidden);
    syncFrozen();
    updateFilterRow();
    m_footer->update();
}

void DataGrid::setStyleSheetName(const QString &name)
{
    m_styleName = name;
    m_styleSheet = &gridStyleSheet(m_styleName);
    const GridStyleSheet &st = styleSheet();
    QPalette pal = m_view->palette();
    const QPalette app = QApplication::palette();
    // Colours the style leaves open are taken from the application's palette and not from the
    // view's present one, so nothing of the previous style remains after a switch.
    pal.setColor(QPalette::Base, st.background.background.isValid() ? st.background.background : app.color(QPalette::Base));
    pal.setColor(QPalette::Active, QPalette::Highlight, st.selection.background.isValid() ? st.selection.background : app.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, st.selection.text.isValid() ? st.selection.text : app.color(QPalette::Active, QPalette::HighlightedText));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, st.inactiveSelection.background.isValid() ? st.inactiveSelection.background : app.color(QPalette::Inactive, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, st.selection.text.isValid() ? st.selection.text : app.color(QPalette::Inactive, QPalette::HighlightedText));
    m_view->setPalette(pal);
    // The text stays empty when the style gives the header no colours; setting it then removes an
    // earlier rule and brings back the normal header.
    QString header;
    if (st.header.background.isValid() || st.header.text.isValid()) {
        header = QStringLiteral("QHeaderView::section { %1 %2 border: 1px solid #A0A0A0; padding: 2px; }")
                     .arg(st.header.background.isValid() ? QStringLiteral("background-color: %1;").arg(st.header.background.name()) : QString(),
                          st.header.text.isValid() ? QStringLiteral("color: %1;").arg(st.header.text.name()) : QString());
    }
    m_view->header()->setStyleSheet(header);
    auto paint = [](QWidget *w, const ElementStyle &e) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, e.background.isValid() ? e.background : QApplication::palette().color(QPalette::Window));
        p.setColor(QPalette::WindowText, e.text.isValid() ? e.text : QApplication::palette().color(QPalette::WindowText));
        w->setPalette(p);
    };
    paint(m_groupByBox, st.groupByBox);
    m_groupByBox->setFont(st.font(st.groupByBox, font()));
    paint(m_filterPanel, st.filterBox);
    m_view->viewport()->update();
    m_footer->update();
}

const GridStyleSheet &DataGrid::styleSheet() const
{
    return m_styleSheet ? *m_styleSheet : gridStyleSheet(m_styleName);
}

// Gives -1 without a source, for a column out of range and for a field the source does not have;
// the cell methods answer all three with an empty result.
int DataGrid::sourceColumn(int column) const
{
    if (!m_source || column < 0 || column >= m_sourceColumns.size())
        return -1;
    return m_sourceColumns[column];
}

// Looks the names up once per rebuild, so that reading a cell takes an index and not a search by
// name.
void DataGrid::mapSourceColumns()
{
    m_sourceColumns.clear();
    for (const ColumnSpec &c : m_columns)
        m_sourceColumns << (m_source ? m_source->indexOf(c.field) : -1);
}

void DataGrid::rebuild()
{
    mapSourceColumns();
    QHash<QString, QString> formats;
    for (const ColumnSpec &c : m_columns)
        formats.insert(c.field, c.displayFormat);
    m_engine.setDisplayFormats(formats);
    m_summaryCache.clear();
    // Taken before the model reset, which clears the view's current index, and held as a source
    // row because positions are about to change. The source's own current row goes first if it has
    // one.
    const int current = m_source && m_source->currentRow() >= 0 ? m_source->currentRow() : currentSourceRow();
    m_rebuilding = true;
    m_engine.rebuild();
    m_model->resetAll();
    QHeaderView *h = m_view->header();
    h->setSortIndicatorShown(!m_engine.sort().isEmpty());
    if (!m_engine.sort().isEmpty()) {
        // The header can show a single arrow, so only the first sort key gets one.
        const int logical = columnIndex(m_engine.sort().first().field);
        if (logical >= 0)
            h->setSortIndicator(logical, m_engine.sort().first().order);
    }
    m_view->setRootIsDecorated(!m_engine.groups().empty() || m_details);
    syncFrozen();
    if (m_details) // open blocks stay open under their rows, wherever sorting and grouping put them
        for (int row : QSet<int>(m_details->expanded))
            m_view->expand(m_model->indexOfPosition(m_engine.positionOf(row)));
    // A group's line stretches over all columns. The tree forgets this with each model reset, so
    // it is set again every time.
    for (size_t g = 0; g < m_engine.groups().size(); ++g)
        m_view->setFirstColumnSpanned(m_model->indexOfGroup(int(g)).row(), m_model->indexOfGroup(int(g)).parent(), true);
    // Does nothing when the row has been filtered out; the view then stays on whatever it has.
    if (current >= 0)
        setCurrentSourceRow(current);
    reapplySelection();
    m_rebuilding = false;
    // Reports the outcome once, and only if the row could not be kept: when a new filter drops
    // current row 7, listeners hear of its replacement, or of -1 if there is none.
    if (currentSourceRow() != current)
        emit currentRowChanged(currentSourceRow());
    applyAutoWidths();
    updateGroupByBox();
    updateFilterPanel();
    m_footer->update();
    // Comes last, so that listeners find rows, widths, panels and footer already up to date.
    emit layoutChanged();
}

void DataGrid::setSort(const QList<SortKey> &sort)
{
    m_engine.setSort(sort);
    rebuild();
}

void DataGrid::setFilter(const QList<FilterCondition> &filter)
{
    m_engine.setFilter(filter);
    rebuild();
}

// The conditions stay in the engine while they are switched off, so the panel's check box can
// bring them back.
void DataGrid::setFilterActive(bool active)
{
    m_engine.setFilterActive(active);
    rebuild();
}

void DataGrid::setGroupBy(const QStringList &fields)
{
    m_engine.setGroupBy(fields);
    rebuild();
}

void DataGrid::groupBy(const QString &field)
{
    QStringList g = m_engine.groupBy();
    // A field already grouped by keeps its level; a new one goes after the others, as the
    // innermost.
    if (!g.contains(field, Qt::CaseInsensitive))
        g << field;
    setGroupBy(g);
}

void DataGrid::ungroup(const QString &field)
{
    QStringList g = m_engine.groupBy();
    g.removeIf([&](const QString &f) { return f.compare(field, Qt::CaseInsensitive) == 0; });
    setGroupBy(g);
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footerVisible = visible;
    m_footer->setVisible(visible);
}

void DataGrid::setGroupFootersVisible(bool visible)
{
    if (m_groupFootersVisible == visible)
        return;
    m_groupFootersVisible = visible;
    // Group footers are lines of their own among the rows, so the lines have to be built anew; the
    // grid's footer is a separate widget and is simply shown or hidden.
    rebuild();
}

void DataGrid::setGroupByBoxVisible(bool visible)
{
    m_groupByBox->setVisible(visible);
}

void DataGrid::expandAll()
{
    // lines without children have nothing to open (and the tree would record every one of them)
    if (!m_view->isFlat())
        m_view->expandAll();
}
void DataGrid::collapseAll()
{
    if (m_details)
        m_details->expanded.clear();
    m_view->collapseAll();
}

bool DataGrid::isGroupExpanded(int group) const
{
    return m_view->isExpanded(m_model->indexOfGroup(group));
}

// Lists the lines from top to bottom as the tree shows them, or as if everything were open with
// expandAll. An open top group with positions 0 and 1 and footers switched on gives its group line
// at level 0, then two data lines and the footer at level 1.
std::vector<GridLine> DataGrid::lines(bool expandAll) const
{
    std::vector<GridLine> out;
    const auto &groups = m_engine.groups();
    if (groups.empty()) {
        out.reserve(m_engine.rows().size());
        for (size_t i = 0; i < m_engine.rows().size(); ++i) {
            out.push_back({GridLine::Data, int(i), 0});
            if (m_details)
                appendDetailLines(out, int(i), 0, expandAll);
        }
        return out;
    }
    std::function<void(int)> walk = [&](int g) {
        const GridGroup &grp = groups[size_t(g)];
        out.push_back({GridLine::Group, g, grp.level});
        // A closed group contributes its own line only, without rows or footer.
        if (!expandAll && !isGroupExpanded(g))
            return;
        if (grp.children.empty()) {
            // The range is half open: last is the position after the group's final row. Only
            // groups without subgroups list rows, so no row appears twice.
            for (int p = grp.first; p < grp.last; ++p) {
                out.push_back({GridLine::Data, p, grp.level + 1});
                if (m_details)
                    appendDetailLines(out, p, grp.level + 1, expandAll);
            }
        } else {
            for (int c : grp.children)
                walk(c);
        }
        if (m_groupFootersVisible)
            out.push_back({GridLine::GroupFooter, g, grp.level + 1});
    };
    for (int g : m_engine.topGroups())
        walk(g);
    return out;
}

QVariant DataGrid::cellValue(int position, int column) const
{
    if (!m_source || position < 0 || position >= int(m_engine.rows().size()))
        return {};
    const int col = sourceColumn(column);
    return col < 0 ? QVariant() : m_source->value(m_engine.rows()[size_t(position)], col);
}

// Every case without a value gives an empty text: no source, a position out of range, an unmapped
// column or a null.
QString DataGrid::cellText(int position, int column) const
{
    if (!m_source || position < 0 || position >= int(m_engine.rows().size()))
        return {};
    const int col = sourceColumn(column);
    if (col < 0)
        return {};
    const int row = m_engine.rows()[size_t(position)];
    if (m_source->isNull(row, col))
        return {};
    const ColType t = m_source->columnType(col);
    if (t == ColType::Text)
        return m_source->text(row, col);
    const QString &format = m_columns[column].displayFormat;
    // Where the source holds the value as an integer, the text is made from it directly and no
    // QVariant is needed. A plain integer without a format takes the shortest way: 1234 becomes
    // "1234", without separators.
    if (const std::optional<int64_t> kept = m_source->storedInteger(row, col)) {
        if (t == ColType::DateTime)
            return displayEpochMSecs(*kept, format);
        if (t == ColType::Int && format.isEmpty())
            return QString::number(*kept);
        return formatScaled(*kept, t == ColType::Int ? 0 : m_source->columnScale(col), format);
    }
    return displayText(m_source->value(row, col), t, format);
}

QString DataGrid::groupText(int group) const
{
    if (group < 0 || group >= int(m_engine.groups().size()))
        return {};
    const GridGroup &g = m_engine.groups()[size_t(group)];
    const QString field = m_source ? m_source->columnName(g.column) : QString();
    // The group knows its column by the source's number, so the grid's column is found through the
    // field name. With the caption City and the value Arad the text is "City : Arad"; a field
    // without a grid column shows its name and gets no format.
    const int column = columnIndex(field);
    const QString format = column >= 0 ? m_columns[column].displayFormat : QString();
    const QString value = displayText(g.value, m_source ? m_source->columnType(g.column) : ColType::Text, format);
    return captionOf(field) + QStringLiteral(" : ") + value;
}

// Gives -1 when the current line is not a data row, such as a group line, or when there is no
// current line.
int DataGrid::currentSourceRow() const
{
    const GridLine l = m_model->line(m_view->currentIndex());
    if (l.kind != GridLine::Data || l.index < 0 || l.index >= int(m_engine.rows().size()))
        return -1;
    return m_engine.rows()[size_t(l.index)];
}

void DataGrid::setCurrentSourceRow(int row)
{
    const int pos = m_engine.positionOf(row);
    if (pos < 0)
        return;
    // Stays in the same cell column when moving to another row; without a current cell the view
    // reports -1, which becomes the first column.
    const QModelIndex idx = m_model->indexOfPosition(pos, std::max(0, m_view->currentIndex().column()));
    // The groups around the row are opened first, since a line inside a closed group cannot be
    // scrolled to.
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        m_view->expand(p);
    m_view->setCurrentIndex(idx);
    m_view->scrollTo(idx);
}

// A plain click sorts by this column alone, and Shift adds it to the keys or turns it round in
// place. From A ascending, a click on A gives A descending; Shift and B then give A descending, B
// ascending.
void DataGrid::sectionClicked(int logical)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    const QString field = m_columns[logical].field;
    QList<SortKey> sort = m_engine.sort();
    const bool add = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    auto it = std::find_if(sort.begin(), sort.end(), [&](const SortKey &k) { return k.field == field; });
    Qt::SortOrder order = Qt::AscendingOrder;
    // The direction is worked out before the list is replaced below, so a plain click also turns
    // round a column that was one of several keys.
    if (it != sort.end())
        order = it->order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    if (add) {
        if (it != sort.end())
            it->order = order;
        else
            sort << SortKey{field, order};
    } else {
        sort = {SortKey{field, order}};
    }
    setSort(sort);
}

void DataGrid::setPreviewField(const QString &field)
{
    m_previewField = field;
    // data rows are taller than group rows with a preview
    m_view->setUniformRowHeights(field.isEmpty());
    // The row heights have changed, so the lines are laid out again. The frozen view gets the same
    // treatment, or its rows would no longer line up with the main ones.
    m_view->doItemsLayout();
    m_view->viewport()->update();
    if (m_frozen) {
        m_frozen->setUniformRowHeights(field.isEmpty());
        m_frozen->doItemsLayout();
    }
}

QString DataGrid::previewText(int position) const
{
    // The field is looked up in the source and not among the grid's columns, so a preview may come
    // from a field that has no column; it is then shown without a display format.
    const int col = m_source && !m_previewField.isEmpty() ? m_source->indexOf(m_previewField) : -1;
    if (col < 0 || position < 0 || position >= int(m_engine.rows().size()))
        return {};
    const int row = m_engine.rows()[size_t(position)];
    if (m_source->isNull(row, col))
        return {};
    const ColType t = m_source->columnType(col);
    if (t == ColType::Text)
        return m_source->text(row, col);
    const int column = columnIndex(m_previewField);
    return displayText(m_source->value(row, col), t, column >= 0 ? m_columns[column].displayFormat : QString());
}

QString DataGrid::incrementalSearchText() const
{
    return m_view->searchText();
}

// An empty handler removes the button from the field.
void DataGrid::setCellButton(const QString &field, std::function<void(int)> handler)
{
    if (handler)
        m_cellButtons.insert(field, std::move(handler));
    else
        m_cellButtons.remove(field);
    m_view->viewport()->update();
}

// The disabled fields are kept apart from the handlers, so a field can be disabled before it has a
// button and stays disabled when its handler is replaced.
void DataGrid::setCellButtonEnabled(const QString &field, bool enabled)
{
    if (enabled)
        m_disabledCellButtons.remove(field);
    else
        m_disabledCellButtons.insert(field);
    m_view->viewport()->update();
}

} // namespace ui
