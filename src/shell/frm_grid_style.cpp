#include "shell/frm_grid_style.h"

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"
#include "ui/radio_group.h"
#include "ui/translation_hook.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace shell {
namespace {

using db::Conn;

// A row is found again by where it was read (its ctid) and only while it is the version that was
// read (its xmin): a row changed or deleted since is never written over.
// The list: the two layout columns are only flagged here and read when needed.
const char *const dsStyleSql =
    "select ctid::text as ctid, xmin::text as xmin, grid_name, style_name, data_creare, emitent, discontinued, grid_style_lo, "
    "grid_style_bytea is not null as are_bytea, grid_style_string is not null as are_string "
    "from grid_style where grid_name = :pGrid order by style_name";

const char *const layoutsSql =
    "select grid_style_string, grid_style_bytea from grid_style "
    "where ctid = cast(:ctid as tid) and xmin = cast(:xmin as xid)";

const char *const returnedColumns =
    " returning ctid::text as ctid, xmin::text as xmin, grid_name, style_name, data_creare, emitent, discontinued, grid_style_lo, "
    "grid_style_string, grid_style_bytea";

const char *const insertSql =
    "insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_string, discontinued, "
    "grid_style_bytea) values (:grid_name, :style_name, :data_creare, :emitent, :grid_style_string, "
    ":discontinued, :grid_style_bytea)";

const char *const updateSql =
    "update grid_style set style_name = :style_name, discontinued = :discontinued "
    "where ctid = cast(:ctid as tid) and xmin = cast(:xmin as xid)";

const char *const updateWithLayoutSql =
    "update grid_style set style_name = :style_name, discontinued = :discontinued, "
    "grid_style_string = :grid_style_string, grid_style_bytea = :grid_style_bytea "
    "where ctid = cast(:ctid as tid) and xmin = cast(:xmin as xid)";

const char *const deleteSql =
    "delete from grid_style where ctid = cast(:ctid as tid) and xmin = cast(:xmin as xid)";

// dsStyleUser: one row of the newest day of the operator's rows of a key.
const char *const dsStyleUserSql =
    "select ctid::text as ctid, xmin::text as xmin, * from grid_style where grid_name = :pGrid and emitent = :pUser "
    "and data_creare = (select max(data_creare) from grid_style where grid_name = :pGrid1 and emitent = :pUser1) "
    "limit 1";

const char *const formClass = "TfrmGridStyle";

QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant nullBytes() { return QVariant(QMetaType::fromType<QByteArray>()); }

QVariant column(const db::RowSet &rows, int row, const char *name)
{
    const int c = rows.indexOf(QLatin1String(name));
    return c < 0 ? QVariant() : rows.value(row, c);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GridStyleRows

GridStyleRecord GridStyleRows::fromRow(const db::RowSet &rows, int row)
{
    GridStyleRecord r;
    r.ctid = column(rows, row, "ctid").toString();
    r.xmin = column(rows, row, "xmin").toString();
    r.gridName = rows.text(row, QStringLiteral("grid_name"));
    r.styleName = rows.isNull(row, QStringLiteral("style_name")) ? nullText()
                                                                  : QVariant(rows.text(row, QStringLiteral("style_name")));
    r.dataCreare = rows.date(row, QStringLiteral("data_creare"));
    r.emitent = rows.text(row, QStringLiteral("emitent"));
    r.discontinued = rows.isNull(row, QStringLiteral("discontinued"))
        ? QVariant(QMetaType::fromType<bool>())
        : QVariant(rows.toBool(row, QStringLiteral("discontinued")));
    r.lo = column(rows, row, "grid_style_lo");
    if (rows.indexOf(QStringLiteral("grid_style_bytea")) >= 0) {
        r.layoutsRead = true;
        r.styleString = rows.isNull(row, QStringLiteral("grid_style_string"))
            ? nullText()
            : QVariant(rows.text(row, QStringLiteral("grid_style_string")));
        r.styleBytea = rows.isNull(row, QStringLiteral("grid_style_bytea"))
            ? nullBytes()
            : QVariant(rows.value(row, QStringLiteral("grid_style_bytea")).toByteArray());
        r.hasBytea = !r.styleBytea.isNull();
        r.hasString = !r.styleString.isNull();
    } else {
        r.hasBytea = rows.toBool(row, QStringLiteral("are_bytea"));
        r.hasString = rows.toBool(row, QStringLiteral("are_string"));
    }
    return r;
}

void GridStyleRows::open(const QString &gridName)
{
    const db::RowSet rs = db::dmKUV().query(Conn::pgConn, QString::fromUtf8(dsStyleSql), {{QStringLiteral("pGrid"), gridName}});
    std::vector<GridStyleRecord> records;
    records.reserve(size_t(rs.rowCount()));
    for (int r = 0; r < rs.rowCount(); ++r)
        records.push_back(fromRow(rs, r));
    m_records = std::move(records);
    m_gridName = gridName;
    m_open = true;
    m_state = State::Browse;
    m_editRecord = -1;
    m_layoutChanged = false;
    refilter();
}

void GridStyleRows::close()
{
    m_records.clear();
    m_open = false;
    m_state = State::Browse;
    m_editRecord = -1;
    m_layoutChanged = false;
    refilter();
}

void GridStyleRows::setFilter(Filter filter)
{
    m_filter = filter;
    refilter();
}

bool GridStyleRows::passes(const GridStyleRecord &r) const
{
    switch (m_filter) {
    case Filter::Active: return !r.discontinued.isNull() && !r.discontinued.toBool();
    case Filter::Inactive: return !r.discontinued.isNull() && r.discontinued.toBool();
    case Filter::All: return true;
    }
    return true;
}

void GridStyleRows::refilter()
{
    emit aboutToRefilter();
    m_shown.clear();
    for (int i = 0; i < int(m_records.size()); ++i)
        if (passes(m_records[size_t(i)]) || (m_state != State::Browse && i == m_editRecord))
            m_shown.push_back(i);
    emit reset();
}

int GridStyleRows::rowOfRecord(int rec) const
{
    for (int i = 0; i < int(m_shown.size()); ++i)
        if (m_shown[size_t(i)] == rec)
            return i;
    return -1;
}

QString GridStyleRows::columnName(int col) const
{
    static const char *const names[columnTotal] = {"ctid",        "grid_name", "style_name",
                                                   "data_creare",   "emitent",   "discontinued"};
    return col >= 0 && col < columnTotal ? QLatin1String(names[col]) : QString();
}

db::ColType GridStyleRows::columnType(int col) const
{
    switch (col) {
    case colDataCreare: return db::ColType::Date;
    case colDiscontinued: return db::ColType::Bool;
    default: return db::ColType::Text;
    }
}

bool GridStyleRows::isNull(int row, int col) const
{
    return value(row, col).isNull();
}

QVariant GridStyleRows::value(int row, int col) const
{
    const GridStyleRecord &r = record(row);
    switch (col) {
    case colCtid: return r.ctid;
    case colGridName: return r.gridName;
    case colStyleName: return r.styleName;
    case colDataCreare: return r.dataCreare.isValid() ? QVariant(r.dataCreare) : QVariant(QMetaType::fromType<QDate>());
    case colEmitent: return r.emitent;
    case colDiscontinued: return r.discontinued;
    default: return {};
    }
}

int64_t GridStyleRows::integer(int row, int col) const
{
    const QVariant v = value(row, col);
    switch (columnType(col)) {
    case db::ColType::Date: return v.toDate().toJulianDay();
    case db::ColType::Bool: return v.toBool() ? 1 : 0;
    default: return v.toLongLong();
    }
}

double GridStyleRows::number(int row, int col) const
{
    return double(integer(row, col));
}

QString GridStyleRows::text(int row, int col) const
{
    return value(row, col).toString();
}

bool GridStyleRows::isEditable(int row, int col) const
{
    Q_UNUSED(row);
    return col == colStyleName || col == colDiscontinued;
}

bool GridStyleRows::setValue(int row, int col, const QVariant &value)
{
    if (!isEditable(row, col) || row < 0 || row >= rowCount())
        return false;
    const int rec = recordOf(row);
    if (m_state != State::Browse && rec != m_editRecord) {
        // The list posts a row when it is left; a change arriving for another row waits for that.
        if (!platform::guarded([this] { post(); }))
            return false;
        row = rowOfRecord(rec);
        if (row < 0)
            return false;
    }
    edit(row);
    GridStyleRecord &r = record(row);
    if (col == colStyleName)
        r.styleName = value.isNull() ? nullText() : QVariant(value.toString());
    else
        r.discontinued = value.isNull() ? QVariant(QMetaType::fromType<bool>()) : QVariant(value.toBool());
    emit rowChanged(row);
    return true;
}

void GridStyleRows::edit(int row)
{
    if (m_state != State::Browse)
        return;
    m_editRecord = recordOf(row);
    m_before = m_records[size_t(m_editRecord)];
    m_layoutChanged = false;
    m_state = State::Edit;
}

int GridStyleRows::append(const QString &gridName, const QString &user, const QDate &today)
{
    GridStyleRecord r;
    r.gridName = gridName;
    r.styleName = nullText();
    r.dataCreare = today;
    r.emitent = user;
    r.discontinued = QVariant(false);
    r.layoutsRead = true;
    r.styleString = nullText();
    r.styleBytea = nullBytes();
    m_records.push_back(r);
    m_editRecord = int(m_records.size()) - 1;
    m_before = r;
    m_layoutChanged = false;
    m_state = State::Insert;
    refilter();
    return rowOfRecord(m_editRecord);
}

void GridStyleRows::post()
{
    if (m_state == State::Browse)
        return;
    GridStyleRecord &r = m_records[size_t(m_editRecord)];
    if (r.emitent != gl().glUser)
        throw platform::KuvError(QString::fromUtf8(TfrmGridStyle::modifyMessage));

    db::Params p{{QStringLiteral("style_name"), r.styleName}, {QStringLiteral("discontinued"), r.discontinued}};
    QString sql;
    if (m_state == State::Insert) {
        sql = QString::fromUtf8(insertSql);
        p.insert(QStringLiteral("grid_name"), r.gridName);
        p.insert(QStringLiteral("data_creare"), r.dataCreare);
        p.insert(QStringLiteral("emitent"), r.emitent);
        p.insert(QStringLiteral("grid_style_string"), r.styleString);
        p.insert(QStringLiteral("grid_style_bytea"), r.styleBytea);
    } else {
        sql = QString::fromUtf8(m_layoutChanged ? updateWithLayoutSql : updateSql);
        p.insert(QStringLiteral("ctid"), r.ctid);
        p.insert(QStringLiteral("xmin"), r.xmin);
        if (m_layoutChanged) {
            p.insert(QStringLiteral("grid_style_string"), r.styleString);
            p.insert(QStringLiteral("grid_style_bytea"), r.styleBytea);
        }
    }
    const db::RowSet rs = db::dmKUV().query(Conn::pgConn, sql + QString::fromUtf8(returnedColumns), p);
    if (rs.rowCount() != 1)
        throw platform::KuvError(QString::fromUtf8(TfrmGridStyle::changedMessage));
    m_records[size_t(m_editRecord)] = fromRow(rs, 0);
    m_state = State::Browse;
    m_layoutChanged = false;
    refilter();
}

void GridStyleRows::cancel()
{
    if (m_state == State::Browse)
        return;
    const State was = m_state;
    m_state = State::Browse;
    if (was == State::Insert)
        m_records.erase(m_records.begin() + m_editRecord);
    else
        m_records[size_t(m_editRecord)] = m_before;
    m_editRecord = -1;
    m_layoutChanged = false;
    refilter();
}

void GridStyleRows::remove(int row)
{
    const int rec = recordOf(row);
    if (rec < 0)
        return;
    if (m_state == State::Insert && rec == m_editRecord) {
        cancel();
        return;
    }
    const GridStyleRecord &r = m_records[size_t(rec)];
    if (r.emitent != gl().glUser)
        throw platform::KuvError(QString::fromUtf8(TfrmGridStyle::deleteMessage));
    const qint64 removed = db::dmKUV().exec(Conn::pgConn, QString::fromUtf8(deleteSql),
                                            {{QStringLiteral("ctid"), r.ctid}, {QStringLiteral("xmin"), r.xmin}});
    if (removed == 0) {
        // Changed or deleted since it was read: the list is read again (unless a row waits in edit).
        if (m_state == State::Browse)
            open(m_gridName);
        throw platform::KuvError(QString::fromUtf8(TfrmGridStyle::changedMessage));
    }
    if (m_state != State::Browse && rec != m_editRecord) {
        // The row being changed moves up by one.
        if (m_editRecord > rec)
            --m_editRecord;
    } else {
        m_state = State::Browse;
        m_editRecord = -1;
        m_layoutChanged = false;
    }
    m_records.erase(m_records.begin() + rec);
    refilter();
}

void GridStyleRows::readLayouts(int row)
{
    GridStyleRecord &r = record(row);
    if (r.layoutsRead)
        return;
    const db::RowSet rs = r.hasBytea || r.hasString
        ? db::dmKUV().query(Conn::pgConn, QString::fromUtf8(layoutsSql),
                            {{QStringLiteral("ctid"), r.ctid}, {QStringLiteral("xmin"), r.xmin}})
        : db::RowSet();
    if (rs.rowCount() == 1) {
        r.styleString = rs.isNull(0, 0) ? nullText() : QVariant(rs.text(0, 0));
        r.styleBytea = rs.isNull(0, 1) ? nullBytes() : QVariant(rs.value(0, 1).toByteArray());
    } else if (r.hasBytea || r.hasString) {
        // changed or deleted since the list was read
        throw platform::KuvError(QString::fromUtf8(TfrmGridStyle::changedMessage));
    } else {
        r.styleString = nullText();
        r.styleBytea = nullBytes();
    }
    r.layoutsRead = true;
    r.hasString = !r.styleString.isNull();
    r.hasBytea = !r.styleBytea.isNull();
    // A row being changed goes back to what was read, layouts included.
    if (m_state == State::Edit && recordOf(row) == m_editRecord && !m_before.layoutsRead) {
        m_before.layoutsRead = true;
        m_before.styleString = r.styleString;
        m_before.styleBytea = r.styleBytea;
        m_before.hasString = r.hasString;
        m_before.hasBytea = r.hasBytea;
    }
}

void GridStyleRows::storeLayout(int row, const QByteArray &bytea)
{
    edit(row);
    GridStyleRecord &r = record(row);
    r.styleString = QVariant(QStringLiteral(" "));
    r.styleBytea = QVariant(bytea);
    r.discontinued = QVariant(false);
    r.layoutsRead = true;
    r.hasString = true;
    r.hasBytea = true;
    m_layoutChanged = true;
    emit rowChanged(row);
}

GridStyleRows::Snapshot GridStyleRows::snapshot() const
{
    Snapshot s;
    s.state = m_state;
    s.record = m_editRecord;
    if (m_state != State::Browse) {
        s.values = m_records[size_t(m_editRecord)];
        s.before = m_before;
        s.layoutChanged = m_layoutChanged;
    }
    return s;
}

void GridStyleRows::restore(const Snapshot &s)
{
    if (s.state == State::Browse) {
        cancel();
        return;
    }
    // Only the row that was in edit then can be in edit now.
    if (m_state == State::Browse || m_editRecord != s.record)
        return;
    m_records[size_t(m_editRecord)] = s.values;
    m_before = s.before;
    m_layoutChanged = s.layoutChanged;
    m_state = s.state;
    refilter();
}

// ---------------------------------------------------------------------------------------------
// TfrmGridStyle

TfrmGridStyle::TfrmGridStyle(QWidget *parent) : QWidget(parent)
{
    setObjectName(QLatin1String(formClass));
    setWindowTitle(QStringLiteral("Grid"));
    resize(560, 420);

    m_rows = new GridStyleRows(this);

    m_lblGrid = new QLabel(this);
    m_lblGrid->setObjectName(QStringLiteral("lblGridName"));
    m_lblGrid->setProperty("kuvNoTranslate", true); // the key, not a caption

    m_btnAdd = new QToolButton(this);
    m_btnAdd->setText(QStringLiteral("+"));
    m_btnDelete = new QToolButton(this);
    m_btnDelete->setText(QStringLiteral("-"));

    m_list = new ui::DataGrid(this);
    m_list->setObjectName(QStringLiteral("cxGridStyle"));
    m_list->setSource(m_rows);
    ui::ColumnSpec name;
    name.field = QStringLiteral("style_name");
    name.width = 220;
    name.editable = true;
    ui::ColumnSpec created;
    created.field = QStringLiteral("data_creare");
    created.width = 90;
    ui::ColumnSpec owner;
    owner.field = QStringLiteral("emitent");
    owner.width = 100;
    ui::ColumnSpec inactive;
    inactive.field = QStringLiteral("discontinued");
    inactive.caption = QStringLiteral("inactiv");
    inactive.width = 60;
    inactive.editable = true;
    m_list->setColumns({name, created, owner, inactive});
    m_list->setFooterVisible(false);
    m_list->setGroupByBoxVisible(false);
    m_list->view()->installEventFilter(this);

    m_rgFiltru = new ui::RadioGroup(QStringLiteral(" Filtru "),
                                    {QStringLiteral("active"), QStringLiteral("inactive"), QStringLiteral("toate")}, this);
    m_rgFiltru->setItemIndex(m_filterIndex);

    m_btnSalveaza = new QPushButton(QStringLiteral("Salveaza"), this);
    m_btnRestaureaza = new QPushButton(QStringLiteral("Restaureaza"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(m_lblGrid, 1);
    top->addWidget(m_btnAdd);
    top->addWidget(m_btnDelete);
    auto *side = new QVBoxLayout;
    side->addWidget(m_rgFiltru);
    side->addStretch(1);
    side->addWidget(m_btnSalveaza);
    side->addWidget(m_btnRestaureaza);
    auto *body = new QHBoxLayout;
    body->addWidget(m_list, 1);
    body->addLayout(side);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(body, 1);

    connect(m_btnSalveaza, &QPushButton::clicked, this, [this] { platform::guarded([this] { Salveaza(); }); });
    connect(m_btnRestaureaza, &QPushButton::clicked, this, [this] { platform::guarded([this] { Restaureaza(); }); });
    connect(m_btnAdd, &QToolButton::clicked, this, [this] { platform::guarded([this] { addRow(); }); });
    connect(m_btnDelete, &QToolButton::clicked, this, [this] { platform::guarded([this] { deleteRow(); }); });
    connect(m_rgFiltru, &ui::RadioGroup::itemIndexChanged, this,
            [this](int index) { platform::guarded([this, index] { setFilterIndex(index); }); });

    // The list keeps its current row across every change of the shown rows; a row left while it
    // is being changed is posted.
    connect(m_rows, &GridStyleRows::aboutToRefilter, this, [this] {
        if (!m_syncing) {
            m_keepRow = currentRow();
            m_keepRecord = m_rows->recordOf(m_keepRow);
        }
        m_syncing = true;
    });
    connect(m_rows, &ui::GridSource::reset, this, &TfrmGridStyle::keepCurrent);
    connect(m_list, &ui::DataGrid::currentRowChanged, this, &TfrmGridStyle::listRowChanged);
}

TfrmGridStyle::~TfrmGridStyle()
{
    // The list goes before its rows: a grid outliving its source rebuilds itself. Its view is no
    // longer watched: the view's last events would reach a filter asking the half-destroyed list.
    m_list->view()->removeEventFilter(this);
    delete m_list;
    m_list = nullptr;
}

QString TfrmGridStyle::mytempfile() const
{
    return platform::documentsFolder() + QLatin1String(tempFileName);
}

int TfrmGridStyle::currentRow() const
{
    const int row = m_list->currentSourceRow();
    return row >= 0 && row < m_rows->rowCount() ? row : -1;
}

void TfrmGridStyle::setCurrentRow(int row)
{
    m_list->setCurrentSourceRow(row);
}

void TfrmGridStyle::keepCurrent()
{
    // When the current record went away (deleted, filtered out) the row at its place becomes current.
    int row = m_rows->editRow();
    if (row < 0)
        row = m_rows->rowOfRecord(m_keepRecord);
    if (row < 0 && m_rows->rowCount() > 0)
        row = std::clamp(m_keepRow, 0, m_rows->rowCount() - 1);
    if (row >= 0)
        m_list->setCurrentSourceRow(row);
    m_syncing = false;
}

void TfrmGridStyle::currentBack()
{
    const int row = m_rows->editRow();
    if (row < 0 || currentRow() == row)
        return;
    m_syncing = true;
    m_list->setCurrentSourceRow(row);
    m_syncing = false;
}

void TfrmGridStyle::listRowChanged(int row)
{
    if (m_syncing || m_rows->state() == GridStyleRows::State::Browse)
        return;
    const int editRow = m_rows->editRow();
    if (row == editRow)
        return;
    if (!platform::guarded([this] { postList(); }))
        QTimer::singleShot(0, this, &TfrmGridStyle::currentBack);
}

void TfrmGridStyle::postList()
{
    m_rows->post();
}

bool TfrmGridStyle::showFor(const QString &gridName, ui::DataGrid *grid)
{
    if (isVisible()) {
        if (!platform::guarded([this] { postList(); })) {
            raise();
            activateWindow();
            return false;
        }
        v_grid_name = gridName;
        v_grid = grid;
        openList();
    } else {
        v_grid_name = gridName;
        v_grid = grid;
        show();
    }
    raise();
    activateWindow();
    return true;
}

void TfrmGridStyle::FormShow()
{
    openList();
}

void TfrmGridStyle::openList()
{
    m_rows->close();
    m_rows->open(v_grid_name);
    m_lblGrid->setText(v_grid_name);
}

bool TfrmGridStyle::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ui::translateForm(this);
    return QWidget::event(event);
}

void TfrmGridStyle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); });
}

bool TfrmGridStyle::mayClose()
{
    if (m_rows->state() == GridStyleRows::State::Browse)
        return true;
    // A row in edit is written before the list closes; a refused change stays in edit with its message.
    if (platform::guarded([this] { postList(); }))
        return true;
    currentBack();
    return false;
}

bool TfrmGridStyle::mayShutDown()
{
    if (mayClose())
        return true;
    raise();
    activateWindow();
    return false;
}

void TfrmGridStyle::closeEvent(QCloseEvent *event)
{
    if (!mayClose()) {
        event->ignore();
        return;
    }
    m_rows->close();
    QWidget::closeEvent(event);
}

bool TfrmGridStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && m_rows->state() != GridStyleRows::State::Browse) {
        cancelEdit();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmGridStyle::cancelEdit()
{
    m_rows->cancel();
}

void TfrmGridStyle::setFilterIndex(int index)
{
    if (index < 0 || index > 2)
        return;
    if (m_rows->state() != GridStyleRows::State::Browse) {
        try {
            postList();
        } catch (...) {
            m_rgFiltru->setItemIndex(m_filterIndex);
            throw;
        }
    }
    m_filterIndex = index;
    if (m_rgFiltru->itemIndex() != index)
        m_rgFiltru->setItemIndex(index);
    static const GridStyleRows::Filter filters[] = {GridStyleRows::Filter::Active, GridStyleRows::Filter::Inactive,
                                                    GridStyleRows::Filter::All};
    m_rows->setFilter(filters[index]);
}

void TfrmGridStyle::addRow()
{
    postList();
    const int row = m_rows->append(v_grid_name, gl().glUser, platform::today());
    m_list->setCurrentSourceRow(row);
}

void TfrmGridStyle::deleteRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_rows->remove(row);
}

template <typename Fn>
void TfrmGridStyle::ownChange(Fn &&fn)
{
    const GridStyleRows::Snapshot before = m_rows->snapshot();
    try {
        fn();
    } catch (...) {
        m_rows->restore(before);
        throw;
    }
}

void TfrmGridStyle::writeTemp(const QByteArray &bytes) const
{
    const QString path = mytempfile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw platform::KuvError(QStringLiteral("Nu se poate scrie fisierul %1: %2")
                                     .arg(QDir::toNativeSeparators(path), f.errorString()));
}

QByteArray TfrmGridStyle::readTemp() const
{
    QFile f(mytempfile());
    if (!f.open(QIODevice::ReadOnly))
        throw platform::KuvError(QStringLiteral("Nu se poate citi fisierul %1: %2")
                                     .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
    return f.readAll();
}

bool TfrmGridStyle::layoutReadable(const QByteArray &layout, const ui::DataGrid &grid)
{
    // A grid with the same columns over no rows: what it accepts, the real one accepts.
    ui::DataGrid probe;
    if (const ui::GridSource *s = grid.source()) {
        db::RowSet::Builder b;
        for (int c = 0; c < s->columnCount(); ++c)
            b.addColumn(s->columnName(c), s->columnType(c), s->columnScale(c));
        probe.setRows(b.finish());
    }
    probe.setColumns(grid.columns());
    try {
        probe.restoreLayout(layout);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TfrmGridStyle::applyLayout(ui::DataGrid &grid, const QByteArray &layout)
{
    if (!layoutReadable(layout, grid)) {
        platform::showMessage(QString::fromUtf8(invalidMessage));
        return false;
    }
    grid.restoreLayout(layout);
    grid.setGroupFootersVisible(true);
    return true;
}

bool TfrmGridStyle::storedLayoutReadable(int row)
{
    m_rows->readLayouts(row);
    const GridStyleRecord &r = m_rows->record(row);
    if (!r.styleBytea.isNull())
        return layoutReadable(r.styleBytea.toByteArray(), *v_grid);
    // Neither layout nor legacy text (or only the blank of a migrated row): nothing to lose.
    if (r.styleString.isNull() || r.styleString.toString().trimmed().isEmpty())
        return true;
    return layoutReadable(r.styleString.toString().toUtf8(), *v_grid);
}

void TfrmGridStyle::Salveaza()
{
    if (!v_grid)
        return;
    platform::WaitCursor wait;
    writeTemp(v_grid->saveLayout());
    const QByteArray bytes = readTemp();

    int row = m_rows->editRow();
    if (row < 0) {
        row = currentRow();
        if (row < 0 && m_rows->rowCount() > 0)
            row = 0;
    }
    // A layout this grid cannot read was written by another program: the creator's row keeps it as it
    // is (another operator's row is refused by the owner rule first).
    if (row >= 0 && m_rows->state() != GridStyleRows::State::Insert && m_rows->record(row).emitent == gl().glUser
        && !storedLayoutReadable(row)) {
        platform::showMessage(QString::fromUtf8(invalidMessage));
        return;
    }
    ownChange([&] {
        if (row < 0) {
            row = m_rows->append(v_grid_name, gl().glUser, platform::today());
            m_list->setCurrentSourceRow(row);
        }
        m_rows->storeLayout(row, bytes);
        postList();
    });
}

void TfrmGridStyle::Restaureaza()
{
    struct RemoveTemp {
        QString path;
        ~RemoveTemp() { QFile::remove(path); }
    } removeTemp{mytempfile()};

    if (!v_grid)
        return;
    const int row = currentRow();
    if (row < 0) {
        platform::showMessage(QString::fromUtf8(invalidMessage));
        return;
    }
    m_rows->readLayouts(row);
    const GridStyleRecord r = m_rows->record(row);
    if (!r.styleBytea.isNull()) {
        writeTemp(r.styleBytea.toByteArray());
        applyLayout(*v_grid, readTemp());
    } else if (!r.styleString.isNull()) {
        QByteArray bytes;
        bool applied = false;
        {
            platform::WaitCursor wait;
            writeTemp(r.styleString.toString().toUtf8());
            bytes = readTemp();
            applied = applyLayout(*v_grid, bytes);
        }
        // The legacy text moves into the layout column: only the creator's rows, only when readable.
        if (applied) {
            ownChange([&] {
                m_rows->storeLayout(row, bytes);
                postList();
            });
        }
    } else {
        platform::showMessage(QString::fromUtf8(invalidMessage));
    }
}

std::optional<GridStyleRecord> TfrmGridStyle::newestLayout(const QString &gridName, const QString &user)
{
    const db::RowSet rs = db::dmKUV().query(Conn::pgConn, QString::fromUtf8(dsStyleUserSql),
                                            {{QStringLiteral("pGrid"), gridName},
                                             {QStringLiteral("pUser"), user},
                                             {QStringLiteral("pGrid1"), gridName},
                                             {QStringLiteral("pUser1"), user}});
    if (rs.isEmpty())
        return std::nullopt;
    return GridStyleRows::fromRow(rs, 0);
}

// ---------------------------------------------------------------------------------------------

TfrmGridStyle &frmGridStyle()
{
    ui::FormRegistry &registry = ui::FormRegistry::instance();
    const QString cls = QLatin1String(formClass);
    if (!registry.has(cls))
        ui::registerForm<TfrmGridStyle>(cls);
    return *registry.get<TfrmGridStyle>(cls);
}

bool showGridStyle(const QString &gridName, ui::DataGrid *grid)
{
    return frmGridStyle().showFor(gridName, grid);
}

std::optional<GridStyleRecord> newestLayout(const QString &gridName, const QString &user)
{
    return TfrmGridStyle::newestLayout(gridName, user);
}

bool restoreNewestLayout(ui::DataGrid *grid, const QString &gridName)
{
    if (!grid)
        return false;
    const std::optional<GridStyleRecord> newest = newestLayout(gridName, gl().glUser);
    if (!newest || newest->styleBytea.isNull())
        return false;
    return TfrmGridStyle::applyLayout(*grid, newest->styleBytea.toByteArray());
}

} // namespace shell
