#include "ui/data_grid.h"

#include "platform/convert.h"
#include "platform/errors.h"
#include "ui/grid_format.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

using db::ColType;

namespace {

// internalId: kind in the top bits, index below.
constexpr quintptr kindShift = 56;
constexpr quintptr kGroup = 1, kData = 2, kFooter = 3;
quintptr makeId(quintptr kind, int index) { return (kind << kindShift) | quintptr(index); }
quintptr kindOf(quintptr id) { return id >> kindShift; }
int indexOf(quintptr id) { return int(id & ((quintptr(1) << kindShift) - 1)); }

bool numeric(ColType t)
{
    return t == ColType::Int || t == ColType::Double || t == ColType::Decimal;
}

QString opName(FilterOp op)
{
    static const char *names[] = {"=", "<>", "<", "<=", ">", ">=", "like", "not like", "null", "not null"};
    return QLatin1String(names[int(op)]);
}

FilterOp opFromName(const QString &n)
{
    for (int i = 0; i <= int(FilterOp::IsNotNull); ++i)
        if (opName(FilterOp(i)) == n)
            return FilterOp(i);
    throw platform::KuvError(QStringLiteral("Operator de filtrare necunoscut: %1").arg(n));
}

QJsonValue valueToJson(const QVariant &v)
{
    QJsonObject o;
    switch (v.metaType().id()) {
    case QMetaType::QDate: o[QStringLiteral("date")] = v.toDate().toString(Qt::ISODate); break;
    case QMetaType::QDateTime: o[QStringLiteral("datetime")] = v.toDateTime().toString(Qt::ISODateWithMs); break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double: o[QStringLiteral("number")] = v.toDouble(); break;
    case QMetaType::Bool: o[QStringLiteral("bool")] = v.toBool(); break;
    default:
        if (v.isValid() && !v.isNull())
            o[QStringLiteral("text")] = v.toString();
        break;
    }
    return o;
}

QVariant valueFromJson(const QJsonValue &j)
{
    const QJsonObject o = j.toObject();
    if (o.contains(QStringLiteral("date")))
        return QDate::fromString(o[QStringLiteral("date")].toString(), Qt::ISODate);
    if (o.contains(QStringLiteral("datetime")))
        return QDateTime::fromString(o[QStringLiteral("datetime")].toString(), Qt::ISODateWithMs);
    if (o.contains(QStringLiteral("number")))
        return o[QStringLiteral("number")].toDouble();
    if (o.contains(QStringLiteral("bool")))
        return o[QStringLiteral("bool")].toBool();
    if (o.contains(QStringLiteral("text")))
        return o[QStringLiteral("text")].toString();
    return {};
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tree view: room for the filter row under the header, incremental search in the current column.

class GridTreeView : public QTreeView {
public:
    explicit GridTreeView(DataGrid *grid) : QTreeView(grid), m_grid(grid) {}
    int filterRowHeight = 0;
    QWidget *filterRow = nullptr;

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
    void updateGeometries() override
    {
        QTreeView::updateGeometries();
        const int headerHeight = header()->isHidden() ? 0 : header()->sizeHint().height();
        setViewportMargins(0, headerHeight + filterRowHeight, 0, 0);
        if (filterRow) {
            filterRow->setGeometry(frameWidth(), frameWidth() + headerHeight, viewport()->width(), filterRowHeight);
            filterRow->setVisible(filterRowHeight > 0);
        }
    }
    void scrollContentsBy(int dx, int dy) override
    {
        QTreeView::scrollContentsBy(dx, dy);
        if (dx != 0 && filterRow)
            emit header()->geometriesChanged();
    }

private:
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
        QStyleOptionViewItem opt = option;
        const GridLine line = m_grid->model()->line(index);
        if (line.kind == GridLine::Data && !m_grid->m_previewField.isEmpty()) {
            const QRect preview(opt.rect.left(), opt.rect.bottom() - previewHeight() + 1, opt.rect.width(), previewHeight());
            opt.rect.setBottom(preview.top() - 1);
            paintPreview(p, preview, option.widget, line.index);
        }
        if (line.kind == GridLine::Data && index == m_grid->view()->currentIndex()) {
            const QString search = m_grid->incrementalSearchText();
            if (!search.isEmpty()) {
                paintSearch(p, opt, index, search);
                return;
            }
        }
        if (line.kind == GridLine::Data && index.column() < m_grid->columns().size()
            && m_grid->m_cellButtons.contains(m_grid->columns()[index.column()].field)) {
            const QRect button = buttonRect(opt.rect);
            opt.rect.setRight(button.left() - 1);
            QStyledItemDelegate::paint(p, opt, index);
            QStyleOptionButton b;
            b.rect = button;
            b.text = QStringLiteral("...");
            b.state = QStyle::State_Enabled | QStyle::State_Raised;
            QApplication::style()->drawControl(QStyle::CE_PushButton, &b, p);
            return;
        }
        QStyledItemDelegate::paint(p, opt, index);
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
                platform::guarded([&] { (*it)(sourceRow); });
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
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

// ---------------------------------------------------------------------------------------------
// The model.

GridDisplayModel::GridDisplayModel(DataGrid *grid) : QAbstractItemModel(grid), m_grid(grid) {}

void GridDisplayModel::resetAll()
{
    beginResetModel();
    m_leafGroups.clear();
    const auto &groups = m_grid->m_engine.groups();
    for (size_t g = 0; g < groups.size(); ++g)
        if (groups[g].children.empty())
            m_leafGroups.push_back(int(g));
    endResetModel();
}

void GridDisplayModel::refreshRow(int position)
{
    const QModelIndex first = indexOfPosition(position, 0);
    if (first.isValid())
        emit dataChanged(first, first.siblingAtColumn(columnCount() - 1));
}

int GridDisplayModel::leafGroupOf(int position) const
{
    const auto &groups = m_grid->m_engine.groups();
    auto it = std::upper_bound(m_leafGroups.begin(), m_leafGroups.end(), position,
                               [&](int pos, int g) { return pos < groups[size_t(g)].first; });
    return it == m_leafGroups.begin() ? -1 : *(it - 1);
}

int GridDisplayModel::groupChildCount(int group) const
{
    const GridGroup &g = m_grid->m_engine.groups()[size_t(group)];
    const int own = g.children.empty() ? g.last - g.first : int(g.children.size());
    return own + (m_grid->m_groupFootersVisible ? 1 : 0);
}

QModelIndex GridDisplayModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    const auto &engine = m_grid->m_engine;
    if (!parent.isValid()) {
        if (engine.groups().empty())
            return row < int(engine.rows().size()) ? createIndex(row, column, makeId(kData, row)) : QModelIndex();
        return row < int(engine.topGroups().size()) ? createIndex(row, column, makeId(kGroup, engine.topGroups()[size_t(row)]))
                                                    : QModelIndex();
    }
    if (kindOf(parent.internalId()) != kGroup)
        return {};
    const int group = indexOf(parent.internalId());
    const GridGroup &g = engine.groups()[size_t(group)];
    const int own = g.children.empty() ? g.last - g.first : int(g.children.size());
    if (row < own)
        return g.children.empty() ? createIndex(row, column, makeId(kData, g.first + row))
                                  : createIndex(row, column, makeId(kGroup, g.children[size_t(row)]));
    if (row == own && m_grid->m_groupFootersVisible)
        return createIndex(row, column, makeId(kFooter, group));
    return {};
}

QModelIndex GridDisplayModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    const auto &engine = m_grid->m_engine;
    const quintptr id = child.internalId();
    int parentGroup = -1;
    switch (kindOf(id)) {
    case kData:
        if (engine.groups().empty())
            return {};
        parentGroup = leafGroupOf(indexOf(id));
        break;
    case kGroup:
        parentGroup = engine.groups()[size_t(indexOf(id))].parent;
        break;
    case kFooter:
        parentGroup = indexOf(id);
        break;
    default:
        return {};
    }
    return parentGroup < 0 ? QModelIndex() : indexOfGroup(parentGroup);
}

QModelIndex GridDisplayModel::indexOfGroup(int group, int column) const
{
    const auto &engine = m_grid->m_engine;
    const GridGroup &g = engine.groups()[size_t(group)];
    int row;
    if (g.parent < 0) {
        row = int(std::find(engine.topGroups().begin(), engine.topGroups().end(), group) - engine.topGroups().begin());
    } else {
        const auto &siblings = engine.groups()[size_t(g.parent)].children;
        row = int(std::find(siblings.begin(), siblings.end(), group) - siblings.begin());
    }
    return createIndex(row, column, makeId(kGroup, group));
}

QModelIndex GridDisplayModel::indexOfPosition(int position, int column) const
{
    const auto &engine = m_grid->m_engine;
    if (position < 0 || position >= int(engine.rows().size()))
        return {};
    if (engine.groups().empty())
        return createIndex(position, column, makeId(kData, position));
    const int leaf = leafGroupOf(position);
    return createIndex(position - engine.groups()[size_t(leaf)].first, column, makeId(kData, position));
}

int GridDisplayModel::rowCount(const QModelIndex &parent) const
{
    const auto &engine = m_grid->m_engine;
    if (!parent.isValid())
        return engine.groups().empty() ? int(engine.rows().size()) : int(engine.topGroups().size());
    if (parent.column() > 0 || kindOf(parent.internalId()) != kGroup)
        return 0;
    return groupChildCount(indexOf(parent.internalId()));
}

int GridDisplayModel::columnCount(const QModelIndex &) const
{
    return int(m_grid->m_columns.size());
}

GridLine GridDisplayModel::line(const QModelIndex &index) const
{
    GridLine l;
    if (!index.isValid())
        return {GridLine::Data, -1, 0};
    const quintptr id = index.internalId();
    l.index = indexOf(id);
    switch (kindOf(id)) {
    case kGroup:
        l.kind = GridLine::Group;
        l.level = m_grid->m_engine.groups()[size_t(l.index)].level;
        break;
    case kFooter:
        l.kind = GridLine::GroupFooter;
        l.level = m_grid->m_engine.groups()[size_t(l.index)].level + 1;
        break;
    default:
        l.kind = GridLine::Data;
        l.level = int(m_grid->m_engine.groupBy().size());
        break;
    }
    return l;
}

QVariant GridDisplayModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const GridLine l = line(index);
    const int column = index.column();
    const GridStyleSheet &st = m_grid->styleSheet();
    auto colour = [](const QColor &c) { return c.isValid() ? QVariant(c) : QVariant(); };
    switch (l.kind) {
    case GridLine::Group:
        if (role == Qt::DisplayRole && column == 0)
            return m_grid->groupText(l.index);
        if (role == Qt::FontRole)
            return st.font(st.group, m_grid->font());
        if (role == Qt::BackgroundRole)
            return colour(st.group.background);
        if (role == Qt::ForegroundRole)
            return colour(st.group.text);
        return {};
    case GridLine::GroupFooter:
        if (role == Qt::DisplayRole)
            return m_grid->groupFooterText(l.index, column);
        if (role == Qt::FontRole)
            return st.font(st.groupSummary.bold ? st.groupSummary : st.footer, m_grid->font());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::BackgroundRole)
            return colour(st.footer.background);
        if (role == Qt::ForegroundRole)
            return colour(st.footer.text);
        return {};
    case GridLine::Data:
        if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
            const ElementStyle &e = index.row() % 2 == 0 ? st.evenRows : st.oddRows;
            const ElementStyle &base = e.background.isValid() ? e : st.content;
            return colour(role == Qt::BackgroundRole ? base.background : base.text);
        }
        break;
    }
    const GridSource *s = m_grid->m_source;
    const int col = m_grid->sourceColumn(index.column());
    if (col < 0)
        return {};
    const int row = m_grid->m_engine.rows()[size_t(l.index)];
    switch (role) {
    case Qt::DisplayRole:
        if (s->columnType(col) == ColType::Bool)
            return {};
        return m_grid->cellText(l.index, column);
    case Qt::EditRole:
        return s->value(row, col);
    case Qt::CheckStateRole:
        if (s->columnType(col) == ColType::Bool)
            return s->isNull(row, col) ? QVariant() : QVariant(s->integer(row, col) ? Qt::Checked : Qt::Unchecked);
        return {};
    case Qt::TextAlignmentRole:
        return int((numeric(s->columnType(col)) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::FontRole: {
        const ElementStyle &e = index.row() % 2 == 0 ? st.evenRows : st.oddRows;
        return st.font(e, m_grid->font());
    }
    default:
        return {};
    }
}

QVariant GridDisplayModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid->m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid->caption(section);
    if (role == Qt::FontRole) {
        const GridStyleSheet &st = m_grid->styleSheet();
        return st.font(st.header, m_grid->font());
    }
    return {};
}

Qt::ItemFlags GridDisplayModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridLine l = line(index);
    if (l.kind != GridLine::Data)
        return f;
    const GridSource *s = m_grid->m_source;
    const ColumnSpec &spec = m_grid->m_columns[index.column()];
    const int col = m_grid->sourceColumn(index.column());
    const int row = m_grid->m_engine.rows()[size_t(l.index)];
    if (col >= 0 && spec.editable && s->isEditable(row, col)) {
        f |= Qt::ItemIsEditable;
        if (s->columnType(col) == ColType::Bool)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

bool GridDisplayModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const GridLine l = line(index);
    if (l.kind != GridLine::Data)
        return false;
    GridSource *s = m_grid->m_source;
    const int col = m_grid->sourceColumn(index.column());
    if (col < 0)
        return false;
    const int row = m_grid->m_engine.rows()[size_t(l.index)];
    QVariant v = value;
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    bool ok = false;
    platform::guarded([&] { ok = s->setValue(row, col, v); });
    if (ok)
        emit dataChanged(index, index);
    return ok;
}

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
        if (logical < m_columns.size())
            m_columns[logical].width = size;
        footerUpdate();
    });
    connect(h, &QHeaderView::sectionMoved, this, footerUpdate);
    connect(h, &QHeaderView::geometriesChanged, this, footerUpdate);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, footerUpdate);
    connect(m_view, &QTreeView::customContextMenuRequested, this, [this](const QPoint &pos) {
        const QModelIndex idx = m_view->indexAt(pos);
        if (idx.isValid() && m_model->line(idx).kind == GridLine::GroupFooter) {
            // a group footer offers its column's summaries, as the footer does
            QMenu menu(this);
            fillSummaryMenu(&menu, idx.column(), true);
            menu.exec(m_view->viewport()->mapToGlobal(pos));
            return;
        }
        if (idx.isValid())
            m_view->setCurrentIndex(idx);
        if (!m_rowMenu->isEmpty())
            m_rowMenu->popup(m_view->viewport()->mapToGlobal(pos));
    });
    connect(m_view, &QTreeView::doubleClicked, this, [this](const QModelIndex &idx) {
        const GridLine l = m_model->line(idx);
        if (l.kind == GridLine::Data)
            emit rowDoubleClicked(m_engine.rows()[size_t(l.index)]);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!m_rebuilding)
            emit currentRowChanged(currentSourceRow());
    });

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
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_ownSource.reset();
}

QTreeView *DataGrid::view() const { return m_view; }

void DataGrid::setRows(const db::RowSet &rows)
{
    if (!m_ownSource) {
        m_ownSource = std::make_unique<RowSetSource>();
    }
    if (m_source != m_ownSource.get())
        setSource(m_ownSource.get());
    m_ownSource->setRows(rows); // emits reset
}

void DataGrid::setSource(GridSource *source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    m_engine.setSource(source);
    if (source) {
        connect(source, &GridSource::reset, this, &DataGrid::sourceReset);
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
    rebuild();
}

void DataGrid::setColumns(const QList<ColumnSpec> &columns)
{
    m_columns = columns;
    m_columnsExplicit = true;
    applyColumnsToView();
    rebuild();
}

void DataGrid::applyColumnsToView()
{
    m_model->resetAll();
    QHeaderView *h = m_view->header();
    // logical order = columns(); back to the natural visual order
    for (int logical = 0; logical < m_columns.size(); ++logical) {
        const int visual = h->visualIndex(logical);
        if (visual != logical && visual >= 0)
            h->moveSection(visual, logical);
        h->resizeSection(logical, m_columns[logical].width > 0 ? m_columns[logical].width : 100);
        h->setSectionHidden(logical, !m_columns[logical].visible);
    }
    // the filter row's boxes
    qDeleteAll(m_filterEdits);
    m_filterEdits.clear();
    for (int logical = 0; logical < m_columns.size(); ++logical) {
        auto *edit = new QLineEdit(m_filterRow);
        edit->setFrame(false);
        edit->setProperty("kuvNoTranslate", true);
        connect(edit, &QLineEdit::editingFinished, this, [this, logical, edit] {
            // A box left because its window is being hidden or destroyed is taken once the window
            // has gone: the grid is not rebuilt inside a window that is being torn down, and the
            // text is dropped with the grid when the grid goes too.
            if (window()->isHidden()) {
                QMetaObject::invokeMethod(
                    this,
                    [this, logical, box = QPointer<QLineEdit>(edit), text = edit->text()] {
                        if (box)
                            filterRowEdited(logical, text);
                    },
                    Qt::QueuedConnection);
                return;
            }
            filterRowEdited(logical, edit->text());
        });
        m_filterEdits << edit;
    }
    updateFilterRow();
}

int DataGrid::columnIndex(const QString &field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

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
    emit m_model->headerDataChanged(Qt::Horizontal, column, column);
}

QList<int> DataGrid::visibleColumnOrder() const
{
    QList<int> order;
    QHeaderView *h = m_view->header();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical >= 0 && logical < m_columns.size() && !h->isSectionHidden(logical))
            order << logical;
    }
    return order;
}

void DataGrid::setStyleSheetName(const QString &name)
{
    m_styleName = name;
    const GridStyleSheet &st = styleSheet();
    QPalette pal = m_view->palette();
    const QPalette app = QApplication::palette();
    pal.setColor(QPalette::Base, st.background.background.isValid() ? st.background.background : app.color(QPalette::Base));
    pal.setColor(QPalette::Active, QPalette::Highlight, st.selection.background.isValid() ? st.selection.background : app.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Active, QPalette::HighlightedText, st.selection.text.isValid() ? st.selection.text : app.color(QPalette::Active, QPalette::HighlightedText));
    pal.setColor(QPalette::Inactive, QPalette::Highlight, st.inactiveSelection.background.isValid() ? st.inactiveSelection.background : app.color(QPalette::Inactive, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, st.selection.text.isValid() ? st.selection.text : app.color(QPalette::Inactive, QPalette::HighlightedText));
    m_view->setPalette(pal);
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
    return gridStyleSheet(m_styleName);
}

int DataGrid::sourceColumn(int column) const
{
    if (!m_source || column < 0 || column >= m_sourceColumns.size())
        return -1;
    return m_sourceColumns[column];
}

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
    const int current = m_source && m_source->currentRow() >= 0 ? m_source->currentRow() : currentSourceRow();
    m_rebuilding = true;
    m_engine.rebuild();
    m_model->resetAll();
    QHeaderView *h = m_view->header();
    h->setSortIndicatorShown(!m_engine.sort().isEmpty());
    if (!m_engine.sort().isEmpty()) {
        const int logical = columnIndex(m_engine.sort().first().field);
        if (logical >= 0)
            h->setSortIndicator(logical, m_engine.sort().first().order);
    }
    m_view->setRootIsDecorated(!m_engine.groups().empty());
    syncFrozen();
    for (size_t g = 0; g < m_engine.groups().size(); ++g)
        m_view->setFirstColumnSpanned(m_model->indexOfGroup(int(g)).row(), m_model->indexOfGroup(int(g)).parent(), true);
    if (current >= 0)
        setCurrentSourceRow(current);
    m_rebuilding = false;
    if (currentSourceRow() != current)
        emit currentRowChanged(currentSourceRow());
    updateGroupByBox();
    updateFilterPanel();
    m_footer->update();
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
    rebuild();
}

void DataGrid::setGroupByBoxVisible(bool visible)
{
    m_groupByBox->setVisible(visible);
}

void DataGrid::setFilterRowVisible(bool visible)
{
    m_view->filterRowHeight = visible ? m_view->fontMetrics().height() + 8 : 0;
    if (m_frozen) {
        static_cast<GridTreeView *>(m_frozen)->filterRowHeight = m_view->filterRowHeight;
        m_frozen->doItemsLayout();
    }
    m_filterRow->setVisible(visible);
    m_view->doItemsLayout();
    QMetaObject::invokeMethod(m_view, "updateGeometries");
    updateFilterRow();
}

void DataGrid::setFixedColumnCount(int count)
{
    m_fixedColumns = std::max(0, count);
    QHeaderView *h = m_view->header();
    // The fixed columns come first and the operator does not move them.
    for (int logical = 0; logical < m_columns.size() && logical < m_fixedColumns; ++logical) {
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
        m_frozen->setSelectionModel(m_view->selectionModel());
        m_frozen->setItemDelegate(m_view->itemDelegate());
        m_frozen->setFocusPolicy(Qt::NoFocus);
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
        connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, m_view->verticalScrollBar(), &QScrollBar::setValue);
        connect(m_view, &QTreeView::expanded, m_frozen, &QTreeView::expand);
        connect(m_view, &QTreeView::collapsed, m_frozen, &QTreeView::collapse);
        connect(m_frozen, &QTreeView::expanded, m_view, &QTreeView::expand);
        connect(m_frozen, &QTreeView::collapsed, m_view, &QTreeView::collapse);
        connect(m_frozen, &QTreeView::doubleClicked, m_view, &QTreeView::doubleClicked);
        connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (m_frozen && logical < m_fixedColumns)
                m_frozen->header()->resizeSection(logical, size);
            updateFrozenGeometry();
        });
        connect(h, &QHeaderView::geometriesChanged, this, [this] { updateFrozenGeometry(); });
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
    m_frozen->setGeometry(m_view->frameWidth(), top, width, m_view->viewport()->height() + h->height() + m_view->filterRowHeight);
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
    m_frozen->show();
    m_frozen->raise();
}

void DataGrid::expandAll() { m_view->expandAll(); }
void DataGrid::collapseAll() { m_view->collapseAll(); }

bool DataGrid::isGroupExpanded(int group) const
{
    return m_view->isExpanded(m_model->indexOfGroup(group));
}

std::vector<GridLine> DataGrid::lines(bool expandAll) const
{
    std::vector<GridLine> out;
    const auto &groups = m_engine.groups();
    if (groups.empty()) {
        out.reserve(m_engine.rows().size());
        for (size_t i = 0; i < m_engine.rows().size(); ++i)
            out.push_back({GridLine::Data, int(i), 0});
        return out;
    }
    std::function<void(int)> walk = [&](int g) {
        const GridGroup &grp = groups[size_t(g)];
        out.push_back({GridLine::Group, g, grp.level});
        if (!expandAll && !isGroupExpanded(g))
            return;
        if (grp.children.empty()) {
            for (int p = grp.first; p < grp.last; ++p)
                out.push_back({GridLine::Data, p, grp.level + 1});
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
    return displayText(m_source->value(row, col), t, m_columns[column].displayFormat);
}

QString DataGrid::groupText(int group) const
{
    const GridGroup &g = m_engine.groups()[size_t(group)];
    const QString field = m_source ? m_source->columnName(g.column) : QString();
    const int column = columnIndex(field);
    const QString format = column >= 0 ? m_columns[column].displayFormat : QString();
    const QString value = displayText(g.value, m_source ? m_source->columnType(g.column) : ColType::Text, format);
    return captionOf(field) + QStringLiteral(" : ") + value;
}

QVariant DataGrid::cachedSummary(int group, int column, SummaryKind kind) const
{
    // Summaries are read at every paint; they change only with the rows.
    const quint64 key = (quint64(quint32(group + 1)) << 32) | (quint64(quint32(column)) << 4) | quint64(kind);
    auto it = m_summaryCache.constFind(key);
    if (it != m_summaryCache.constEnd())
        return *it;
    int first = 0, last = int(m_engine.rows().size());
    if (group >= 0) {
        first = m_engine.groups()[size_t(group)].first;
        last = m_engine.groups()[size_t(group)].last;
    }
    QVariant v;
    if (kind == SummaryKind::Ratio) {
        const ColumnSpec &c = m_columns[column];
        const int numerator = c.ratioNumerator.isEmpty() ? -1 : m_source->indexOf(c.ratioNumerator);
        const int denominator = c.ratioDenominator.isEmpty() ? -1 : m_source->indexOf(c.ratioDenominator);
        if (numerator >= 0 && denominator >= 0)
            v = m_engine.ratio(numerator, denominator, c.ratioFactor, first, last);
    } else {
        v = m_engine.summary(sourceColumn(column), kind, first, last);
    }
    m_summaryCache.insert(key, v);
    return v;
}

QVariant DataGrid::footerValue(int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size())
        return {};
    return cachedSummary(-1, column, m_columns[column].footer);
}

QVariant DataGrid::groupFooterValue(int group, int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size())
        return {};
    return cachedSummary(group, column, m_columns[column].groupFooter);
}

namespace {
QString summaryText(const QVariant &v, const QString &format, ColType type, SummaryKind kind)
{
    if (!v.isValid())
        return kind == SummaryKind::None ? QString() : QString();
    if (kind == SummaryKind::Count)
        return format.isEmpty() ? QString::number(v.toLongLong()) : formatDecimal(v.toString(), format);
    if (type == ColType::Date || type == ColType::DateTime) // a day, or the server's endless date
        return displayText(v, type, format);
    if (v.metaType().id() == QMetaType::QString)
        return formatDecimal(v.toString(), format);
    if (v.metaType().id() == QMetaType::Double)
        return formatNumber(v.toDouble(), format);
    if (v.metaType().id() == QMetaType::LongLong)
        return format.isEmpty() ? QString::number(v.toLongLong()) : formatDecimal(v.toString(), format);
    return displayText(v, type, format);
}
} // namespace

QString DataGrid::footerText(int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size() || m_columns[column].footer == SummaryKind::None)
        return {};
    const int col = sourceColumn(column);
    return summaryText(footerValue(column), m_columns[column].footerFormat,
                       col < 0 ? ColType::Text : m_source->columnType(col), m_columns[column].footer);
}

QString DataGrid::groupFooterText(int group, int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size() || m_columns[column].groupFooter == SummaryKind::None)
        return {};
    const int col = sourceColumn(column);
    const QString format = m_columns[column].groupFooterFormat.isEmpty() ? m_columns[column].footerFormat
                                                                         : m_columns[column].groupFooterFormat;
    return summaryText(groupFooterValue(group, column), format, col < 0 ? ColType::Text : m_source->columnType(col),
                       m_columns[column].groupFooter);
}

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
    const QModelIndex idx = m_model->indexOfPosition(pos, std::max(0, m_view->currentIndex().column()));
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        m_view->expand(p);
    m_view->setCurrentIndex(idx);
    m_view->scrollTo(idx);
}

void DataGrid::sectionClicked(int logical)
{
    if (logical < 0 || logical >= m_columns.size())
        return;
    const QString field = m_columns[logical].field;
    QList<SortKey> sort = m_engine.sort();
    const bool add = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    auto it = std::find_if(sort.begin(), sort.end(), [&](const SortKey &k) { return k.field == field; });
    Qt::SortOrder order = Qt::AscendingOrder;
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

void DataGrid::filterRowEdited(int column, const QString &text)
{
    if (column < 0 || column >= m_columns.size() || !m_source)
        return;
    const QString field = m_columns[column].field;
    QList<FilterCondition> filter = m_engine.filter();
    filter.removeIf([&](const FilterCondition &c) { return c.field.compare(field, Qt::CaseInsensitive) == 0; });
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        const int col = m_source->indexOf(field);
        const ColType type = col < 0 ? ColType::Text : m_source->columnType(col);
        // A number (read as every typed number is) or a whole date is looked for as such; any
        // other text is looked for in what the column shows.
        FilterCondition c{field, FilterOp::Like, QString(QLatin1Char('%') + t + QLatin1Char('%'))};
        if (numeric(type)) {
            const std::optional<platform::TypedNumber> n = platform::readTypedNumber(t);
            if (n && type != ColType::Int)
                c = FilterCondition{field, FilterOp::Equal, n->value};
            else if (n && !n->decimal.contains(QLatin1Char('.')))
                c = FilterCondition{field, FilterOp::Equal, n->decimal.toLongLong()};
        } else if (type == ColType::Date || type == ColType::DateTime) {
            const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
            if (d.isValid())
                c = FilterCondition{field, FilterOp::Equal, d};
        }
        filter << c;
    }
    if (filter != m_engine.filter())
        setFilter(filter);
}

void DataGrid::updateFilterRow()
{
    QHeaderView *h = m_view->header();
    for (int logical = 0; logical < m_filterEdits.size(); ++logical) {
        QLineEdit *edit = m_filterEdits[logical];
        if (h->isSectionHidden(logical) || logical >= h->count()) {
            edit->hide();
            continue;
        }
        edit->setGeometry(h->sectionViewportPosition(logical), 0, h->sectionSize(logical) - 1, m_view->filterRowHeight);
        edit->show();
        // what the filter holds for the column, as typed
        QString text;
        for (const FilterCondition &c : m_engine.filter())
            if (c.field.compare(m_columns[logical].field, Qt::CaseInsensitive) == 0) {
                text = c.value.toString();
                if (c.op == FilterOp::Like && text.startsWith(QLatin1Char('%')) && text.endsWith(QLatin1Char('%')) && text.size() >= 2)
                    text = text.mid(1, text.size() - 2);
                else if (c.value.metaType().id() == QMetaType::QDate)
                    text = c.value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
                else if (c.value.metaType().id() == QMetaType::Double)
                    text = QLocale().toString(c.value.toDouble(), 'g', 15);
            }
        if (!edit->hasFocus() && edit->text() != text)
            edit->setText(text);
    }
}

void DataGrid::updateFilterPanel()
{
    const bool any = !m_engine.filter().isEmpty();
    m_filterPanel->setVisible(any);
    m_filterPanelText->setText(describeFilter(m_engine.filter(), [this](const QString &f) { return captionOf(f); }));
    const QSignalBlocker block(m_filterPanelCheck);
    m_filterPanelCheck->setChecked(m_engine.filterActive());
    updateFilterRow();
}

void DataGrid::updateGroupByBox()
{
    QLayout *l = m_groupByBox->layout();
    while (QLayoutItem *item = l->takeAt(0)) {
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
    static int pressed = -1;
    if (watched == m_view->header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            pressed = m_view->header()->logicalIndexAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonRelease && pressed >= 0) {
            const QPoint global = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
            const int section = pressed;
            pressed = -1;
            if (m_groupByBox->isVisible() && m_groupByBox->rect().contains(m_groupByBox->mapFromGlobal(global))
                && section < m_columns.size()) {
                groupBy(m_columns[section].field);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DataGrid::showHeaderMenu(const QPoint &pos)
{
    const int logical = m_view->header()->logicalIndexAt(pos);
    QMenu menu(this);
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
            updateFilterRow();
            m_footer->update();
        });
        menu.addAction(QStringLiteral("Latime optima"), this, [this, logical] { m_view->resizeColumnToContents(logical); });
        menu.addSeparator();
    }
    QMenu *chooser = menu.addMenu(QStringLiteral("Alegere coloane"));
    for (int i = 0; i < m_columns.size(); ++i) {
        QAction *a = chooser->addAction(caption(i));
        a->setCheckable(true);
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
        connect(a, &QAction::triggered, this, [this, column, kind, groupFooter] {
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

void DataGrid::refreshSummaries()
{
    m_summaryCache.clear();
    m_footer->update();
    if (m_groupFootersVisible)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(std::max(0, m_model->rowCount() - 1), std::max(0, m_model->columnCount() - 1)));
    m_view->viewport()->update();
}

void DataGrid::setPreviewField(const QString &field)
{
    m_previewField = field;
    // data rows are taller than group rows with a preview
    m_view->setUniformRowHeights(field.isEmpty());
    m_view->doItemsLayout();
    m_view->viewport()->update();
    if (m_frozen) {
        m_frozen->setUniformRowHeights(field.isEmpty());
        m_frozen->doItemsLayout();
    }
}

QString DataGrid::previewText(int position) const
{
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

void DataGrid::setCellButton(const QString &field, std::function<void(int)> handler)
{
    if (handler)
        m_cellButtons.insert(field, std::move(handler));
    else
        m_cellButtons.remove(field);
    m_view->viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Layout text.

QByteArray DataGrid::saveLayout() const
{
    QJsonObject root;
    root[QStringLiteral("kuvGridLayout")] = 1;
    QJsonArray cols;
    QHeaderView *h = m_view->header();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (logical < 0 || logical >= m_columns.size())
            continue;
        const ColumnSpec &c = m_columns[logical];
        QJsonObject o;
        o[QStringLiteral("field")] = c.field;
        o[QStringLiteral("visible")] = !h->isSectionHidden(logical);
        o[QStringLiteral("width")] = h->sectionSize(logical) > 0 ? h->sectionSize(logical) : c.width;
        o[QStringLiteral("footer")] = summaryKindName(c.footer);
        o[QStringLiteral("footerFormat")] = c.footerFormat;
        o[QStringLiteral("groupFooter")] = summaryKindName(c.groupFooter);
        o[QStringLiteral("groupFooterFormat")] = c.groupFooterFormat;
        if (!c.ratioNumerator.isEmpty() || !c.ratioDenominator.isEmpty()) {
            o[QStringLiteral("ratioNumerator")] = c.ratioNumerator;
            o[QStringLiteral("ratioDenominator")] = c.ratioDenominator;
            o[QStringLiteral("ratioFactor")] = c.ratioFactor;
        }
        cols.append(o);
    }
    root[QStringLiteral("columns")] = cols;
    root[QStringLiteral("groupBy")] = QJsonArray::fromStringList(m_engine.groupBy());
    QJsonArray sort;
    for (const SortKey &k : m_engine.sort())
        sort.append(QJsonObject{{QStringLiteral("field"), k.field},
                                {QStringLiteral("order"), k.order == Qt::AscendingOrder ? QStringLiteral("asc") : QStringLiteral("desc")}});
    root[QStringLiteral("sort")] = sort;
    QJsonArray filter;
    for (const FilterCondition &c : m_engine.filter())
        filter.append(QJsonObject{{QStringLiteral("field"), c.field},
                                  {QStringLiteral("op"), opName(c.op)},
                                  {QStringLiteral("value"), valueToJson(c.value)}});
    root[QStringLiteral("filter")] = filter;
    root[QStringLiteral("filterActive")] = m_engine.filterActive();
    root[QStringLiteral("footerVisible")] = m_footerVisible;
    root[QStringLiteral("groupFootersVisible")] = m_groupFootersVisible;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void DataGrid::restoreLayout(const QByteArray &layout)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(layout, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject() || doc.object().value(QStringLiteral("kuvGridLayout")).toInt() != 1)
        throw platform::KuvError(QStringLiteral("Textul nu este un mod de prezentare al acestui grid"));
    const QJsonObject root = doc.object();

    // columns: those named, in their order, then the others where they were
    QList<ColumnSpec> columns = m_columns;
    QList<int> order;
    for (const QJsonValue &v : root.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject o = v.toObject();
        const int i = columnIndex(o.value(QStringLiteral("field")).toString());
        if (i < 0 || order.contains(i))
            continue; // a column this grid no longer has
        ColumnSpec &c = columns[i];
        c.visible = o.value(QStringLiteral("visible")).toBool(true);
        c.width = o.value(QStringLiteral("width")).toInt(c.width);
        c.footer = summaryKindFromName(o.value(QStringLiteral("footer")).toString());
        c.footerFormat = o.value(QStringLiteral("footerFormat")).toString();
        c.groupFooter = summaryKindFromName(o.value(QStringLiteral("groupFooter")).toString());
        c.groupFooterFormat = o.value(QStringLiteral("groupFooterFormat")).toString();
        if (o.contains(QStringLiteral("ratioNumerator"))) {
            c.ratioNumerator = o.value(QStringLiteral("ratioNumerator")).toString();
            c.ratioDenominator = o.value(QStringLiteral("ratioDenominator")).toString();
            c.ratioFactor = o.value(QStringLiteral("ratioFactor")).toInt(1);
        }
        order << i;
    }
    QList<SortKey> sort;
    for (const QJsonValue &v : root.value(QStringLiteral("sort")).toArray()) {
        const QJsonObject o = v.toObject();
        sort << SortKey{o.value(QStringLiteral("field")).toString(),
                        o.value(QStringLiteral("order")).toString() == QLatin1String("desc") ? Qt::DescendingOrder : Qt::AscendingOrder};
    }
    QList<FilterCondition> filter;
    for (const QJsonValue &v : root.value(QStringLiteral("filter")).toArray()) {
        const QJsonObject o = v.toObject();
        filter << FilterCondition{o.value(QStringLiteral("field")).toString(), opFromName(o.value(QStringLiteral("op")).toString()),
                                  valueFromJson(o.value(QStringLiteral("value")))};
    }
    QStringList groupBy;
    for (const QJsonValue &v : root.value(QStringLiteral("groupBy")).toArray())
        if (columnIndex(v.toString()) >= 0 || (m_source && m_source->indexOf(v.toString()) >= 0))
            groupBy << v.toString();

    // everything read: now apply
    m_columns = columns;
    QHeaderView *h = m_view->header();
    int visual = 0;
    for (int logical : order) {
        const int from = h->visualIndex(logical);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
    }
    for (int logical = 0; logical < m_columns.size(); ++logical) {
        h->setSectionHidden(logical, !m_columns[logical].visible);
        if (m_columns[logical].width > 0)
            h->resizeSection(logical, m_columns[logical].width);
    }
    m_engine.setSort(sort);
    m_engine.setFilter(filter);
    m_engine.setFilterActive(root.value(QStringLiteral("filterActive")).toBool(true));
    m_engine.setGroupBy(groupBy);
    m_groupFootersVisible = root.value(QStringLiteral("groupFootersVisible")).toBool(false);
    setFooterVisible(root.value(QStringLiteral("footerVisible")).toBool(true));
    rebuild();
}

// ---------------------------------------------------------------------------------------------
// Printing.

void DataGrid::print(QPrinter *printer, bool expandAll) const
{
    QPainter p(printer);
    const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRect area(0, 0, page.width(), page.height());
    const QList<int> cols = visibleColumnOrder();
    if (cols.isEmpty())
        return;
    int total = 0;
    for (int c : cols)
        total += std::max(20, m_view->header()->sectionSize(c));
    const double scale = total > area.width() ? double(area.width()) / total : 1.0;
    QFont f = font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() * std::min(1.0, scale * 1.2)));
    p.setFont(f);
    const int rowH = QFontMetrics(f, printer).height() + 6;
    std::vector<int> x(size_t(cols.size()) + 1, 0);
    for (int i = 0; i < cols.size(); ++i)
        x[size_t(i) + 1] = x[size_t(i)] + int(std::max(20, m_view->header()->sectionSize(cols[i])) * scale);
    const GridStyleSheet &st = styleSheet();
    int y = 0;
    auto header = [&] {
        QFont hf = f;
        hf.setBold(true);
        p.setFont(hf);
        for (int i = 0; i < cols.size(); ++i) {
            const QRect cell(x[size_t(i)], y, x[size_t(i) + 1] - x[size_t(i)], rowH);
            p.fillRect(cell, st.header.background.isValid() ? st.header.background : QColor(Qt::lightGray));
            p.drawRect(cell);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, caption(cols[i]));
        }
        p.setFont(f);
        y += rowH;
    };
    auto ensure = [&] {
        if (y + rowH > area.height()) {
            printer->newPage();
            y = 0;
            header();
        }
    };
    if (!m_printTitle.isEmpty()) {
        QFont tf = f;
        tf.setBold(true);
        tf.setPointSizeF(f.pointSizeF() * 1.3);
        p.setFont(tf);
        const int h = QFontMetrics(tf, printer).height() + 8;
        p.drawText(QRect(0, 0, area.width(), h), Qt::AlignLeft | Qt::AlignVCenter, m_printTitle);
        p.setFont(f);
        y += h;
    }
    header();
    const int indent = 12;
    for (const GridLine &l : lines(expandAll)) {
        ensure();
        if (l.kind == GridLine::Group) {
            const QRect row(l.level * indent, y, x.back() - l.level * indent, rowH);
            p.fillRect(row, st.group.background.isValid() ? st.group.background : QColor(0xD7, 0xD6, 0xB3));
            QFont gf = f;
            gf.setBold(true);
            p.setFont(gf);
            p.drawText(row.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, groupText(l.index));
            p.setFont(f);
        } else {
            const bool footer = l.kind == GridLine::GroupFooter;
            if (footer) {
                QFont gf = f;
                gf.setBold(true);
                p.setFont(gf);
            }
            for (int i = 0; i < cols.size(); ++i) {
                const QRect cell(x[size_t(i)], y, x[size_t(i) + 1] - x[size_t(i)], rowH);
                const QString text = footer ? groupFooterText(l.index, cols[i]) : cellText(l.index, cols[i]);
                const int col = sourceColumn(cols[i]);
                const bool right = col >= 0 && numeric(m_source->columnType(col));
                p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft), text);
            }
            p.setFont(f);
        }
        y += rowH;
    }
    if (m_footerVisible) {
        ensure();
        QFont ff = f;
        ff.setBold(true);
        p.setFont(ff);
        for (int i = 0; i < cols.size(); ++i) {
            const QRect cell(x[size_t(i)], y, x[size_t(i) + 1] - x[size_t(i)], rowH);
            p.fillRect(cell, st.footer.background.isValid() ? st.footer.background : QColor(Qt::lightGray));
            p.drawRect(cell);
            p.drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignRight, footerText(cols[i]));
        }
    }
}

void DataGrid::printPreview()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *pr) { print(pr); });
    dialog.exec();
}

} // namespace ui
