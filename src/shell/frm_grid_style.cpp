/*
 * Keeps named layouts of data grids in the grid_style table and offers a window to save, restore,
 * rename, filter and delete them for one grid key. GridStyleRows puts a filter over an editable
 * dataset, so the window counts in shown rows and the dataset in records, and each call between
 * them translates the number. TfrmGridStyle keeps the list's current row and the dataset's in
 * step, with m_syncing stopping one from answering the other. A row in edit is posted before the
 * key or filter changes or the window closes, and a refusal keeps things as they were. The
 * functions at the end open the window or apply the operator's newest layout without it.
 */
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

// The list, layouts included. A row is found again by where it was read (its ctid) and written
// only while it is the version that was read (its xmin): a row changed or deleted since is never
// written over.
const char *const dsStyleSql =
    "select ctid::text as ctid, xmin::text as xmin, grid_name, style_name, data_creare, emitent, discontinued, "
    "grid_style_lo, grid_style_string, grid_style_bytea from grid_style where grid_name = :pGrid order by style_name";

// dsStyleUser: one row of the newest day of the operator's rows of a key.
const char *const dsStyleUserSql =
    "select ctid::text as ctid, xmin::text as xmin, * from grid_style where grid_name = :pGrid and emitent = :pUser "
    "and data_creare = (select max(data_creare) from grid_style where grid_name = :pGrid1 and emitent = :pUser1) "
    "limit 1";

// Both the window's object name and its key in the form registry.
const char *const formClass = "TfrmGridStyle";

// These nulls keep their column's type, so a field without a value still tells text, bytes and
// flags apart.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
QVariant nullBytes() { return QVariant(QMetaType::fromType<QByteArray>()); }
QVariant nullBool() { return QVariant(QMetaType::fromType<bool>()); }

bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

// A record from the values of a row, by column name.
template <typename Get>
GridStyleRecord makeRecord(Get get)
{
    GridStyleRecord r;
    r.ctid = get("ctid").toString();
    r.xmin = get("xmin").toString();
    r.gridName = get("grid_name").toString();
    const QVariant name = get("style_name");
    r.styleName = isNull(name) ? nullText() : QVariant(name.toString());
    r.dataCreare = get("data_creare").toDate();
    r.emitent = get("emitent").toString();
    // Null is kept apart from false, because the filter treats a row without this flag as neither
    // active nor inactive.
    const QVariant discontinued = get("discontinued");
    r.discontinued = isNull(discontinued) ? nullBool() : QVariant(discontinued.toBool());
    r.lo = get("grid_style_lo");
    // Null and empty must stay distinct here too: Restaureaza chooses between the layout column,
    // the legacy text and a message by what is null.
    const QVariant string = get("grid_style_string");
    r.styleString = isNull(string) ? nullText() : QVariant(string.toString());
    const QVariant bytea = get("grid_style_bytea");
    r.styleBytea = isNull(bytea) ? nullBytes() : QVariant(bytea.toByteArray());
    return r;
}

// Identification by version rests on the ctid and xmin columns, so dsStyleSql has to go on
// selecting them.
ui::DatasetSpec dsStyleSpec()
{
    ui::DatasetSpec spec;
    spec.conn = Conn::pgConn;
    spec.selectSql = QString::fromUtf8(dsStyleSql);
    spec.table = QStringLiteral("grid_style");
    spec.identity.byVersion = true;
    spec.identity.changedMessage = QString::fromUtf8(TfrmGridStyle::changedMessage);
    return spec;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// GridStyleRows

GridStyleRows::GridStyleRows(QObject *parent) : ui::GridSource(parent), m_ds(new ui::EditableDataset(dsStyleSpec(), this))
{
    // The dataset's signals are not passed straight on, since they speak of records while this
    // source's listeners expect shown rows.
    connect(m_ds, &ui::GridSource::reset, this, &GridStyleRows::refilter);
    connect(m_ds, &ui::GridSource::rowChanged, this, &GridStyleRows::datasetRowChanged);
}

// Serves rows read by a query of their own, outside the list; a column the query lacks comes out
// as null or empty instead of failing.
GridStyleRecord GridStyleRows::fromRow(const db::RowSet &rows, int row)
{
    return makeRecord([&](const char *name) {
        const int c = rows.indexOf(QLatin1String(name));
        return c < 0 ? QVariant() : rows.value(row, c);
    });
}

// A row that maps to no record gives a record of null and empty fields, so callers check the row
// number first if they need to tell the difference.
GridStyleRecord GridStyleRows::record(int row) const
{
    const int rec = recordOf(row);
    return makeRecord([&](const char *name) {
        const int c = m_ds->indexOf(QLatin1String(name));
        return c < 0 || rec < 0 ? QVariant() : m_ds->value(rec, c);
    });
}

void GridStyleRows::open(const QString &gridName)
{
    m_gridName = gridName;
    m_ds->setParam(QStringLiteral("pGrid"), gridName);
    m_ds->open();
}

void GridStyleRows::close()
{
    m_ds->close();
}

void GridStyleRows::setFilter(Filter filter)
{
    m_filter = filter;
    refilter();
}

bool GridStyleRows::passes(int rec) const
{
    // The row in edit passes whatever the filter says. Otherwise ticking its discontinued flag
    // would make it vanish from under the operator before it is posted.
    if (m_ds->isEditing() && rec == m_ds->current())
        return true;
    const int c = m_ds->indexOf(QStringLiteral("discontinued"));
    // A null flag fails both the active and the inactive test, so outside an edit such a row
    // appears only under All.
    const bool null = c < 0 || m_ds->isNull(rec, c);
    switch (m_filter) {
    case Filter::Active: return !null && !m_ds->value(rec, c).toBool();
    case Filter::Inactive: return !null && m_ds->value(rec, c).toBool();
    case Filter::All: return true;
    }
    return true;
}

// Works out the list afresh without touching m_shown, which lets datasetRowChanged compare the
// two. Record numbers come out ascending, so the dataset's order is kept.
std::vector<int> GridStyleRows::shownRecords() const
{
    std::vector<int> shown;
    for (int rec = 0; rec < m_ds->rowCount(); ++rec)
        if (passes(rec))
            shown.push_back(rec);
    return shown;
}

// Emits aboutToRefilter first and reset last; in between, the window ignores row changes, because
// old row numbers and new records do not match.
void GridStyleRows::refilter()
{
    emit aboutToRefilter();
    // The old position has to be taken before m_shown is replaced. With records 0, 2, 5 shown and
    // 2 current it is 1; if 2 is then filtered out, the list is 0, 5 and record 5, now at row 1,
    // becomes current. A position past the end is clamped to the last row.
    const int was = rowOfRecord(m_ds->current());
    m_shown = shownRecords();
    // When the current row went out of sight (filtered out, deleted) the row at its place becomes current.
    if (m_ds->current() >= 0 && rowOfRecord(m_ds->current()) < 0 && !m_shown.empty())
        m_ds->setCurrent(m_shown[size_t(std::clamp(was, 0, rowCount() - 1))]);
    emit reset();
}

// A changed value can move a record into or out of the filter, and then the whole list is rebuilt.
// Otherwise only the one row is announced, and nothing at all when the record is not shown.
void GridStyleRows::datasetRowChanged(int rec)
{
    if (shownRecords() != m_shown) {
        refilter();
        return;
    }
    const int row = rowOfRecord(rec);
    if (row >= 0)
        emit rowChanged(row);
}

// Translates a record number into its place in m_shown; -1 means there is no such record or the
// filter hides it.
int GridStyleRows::rowOfRecord(int rec) const
{
    if (rec < 0)
        return -1;
    const auto it = std::find(m_shown.begin(), m_shown.end(), rec);
    return it == m_shown.end() ? -1 : int(it - m_shown.begin());
}

// Limits what can be typed through setValue. The other columns are filled by code through the
// dataset's setField, which does not pass this check.
bool GridStyleRows::isEditable(int row, int col) const
{
    Q_UNUSED(row);
    const QString name = columnName(col);
    return name == QLatin1String("style_name") || name == QLatin1String("discontinued");
}

bool GridStyleRows::setValue(int row, int col, const QVariant &value)
{
    const int rec = recordOf(row);
    if (rec < 0 || !isEditable(row, col))
        return false;
    // Another row in edit is written first; a refusal raises and nothing is typed.
    return m_ds->setValue(rec, col, value);
}

int GridStyleRows::append()
{
    m_ds->append();
    return rowOfRecord(m_ds->current());
}

void GridStyleRows::remove(int row)
{
    // The dataset deletes its current record, so the row is made current first. The owner rule may
    // throw from here, and the caller has to let that through or report it.
    const int rec = recordOf(row);
    if (rec < 0)
        return;
    m_ds->setCurrent(rec);
    m_ds->remove();
}

// Changes the fields only; the caller posts. The legacy text becomes a single blank, which
// storedLayoutReadable takes as nothing stored, and the bytes win over it on restore. Clearing
// discontinued makes the row active again, so under the inactive filter it leaves the list once it
// is no longer in edit.
void GridStyleRows::storeLayout(int row, const QByteArray &bytea)
{
    m_ds->setCurrent(recordOf(row));
    m_ds->setField(QStringLiteral("grid_style_string"), QStringLiteral(" "));
    m_ds->setField(QStringLiteral("grid_style_bytea"), bytea);
    m_ds->setField(QStringLiteral("discontinued"), false);
}

// Field values are copied only for a row in edit; in other states restore needs nothing but the
// state, because it simply cancels.
GridStyleRows::Snapshot GridStyleRows::snapshot() const
{
    Snapshot s;
    s.state = m_ds->state();
    s.record = m_ds->current();
    if (m_ds->isEditing())
        for (int c = 0; c < m_ds->columnCount(); ++c)
            s.values << m_ds->value(s.record, c);
    return s;
}

// Undoes a failed change in one of two ways. If no row was in edit at the snapshot, whatever was
// begun since is cancelled. If one was, cancelling would also lose what the operator had typed, so
// its fields are put back one at a time and the row stays in edit.
void GridStyleRows::restore(const Snapshot &s)
{
    if (s.state != State::Edit && s.state != State::Insert) {
        m_ds->cancel();
        return;
    }
    // Only the row that was in edit then can be in edit now.
    if (!m_ds->isEditing() || m_ds->current() != s.record)
        return;
    // Only fields that differ are written: after a failed save over a half-typed name, the layout
    // fields go back and the name is not touched.
    for (int c = 0; c < m_ds->columnCount() && c < s.values.size(); ++c)
        if (!ui::sameFieldValue(m_ds->value(s.record, c), s.values[c]))
            m_ds->setField(m_ds->columnName(c), s.values[c]);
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
    // Lets eventFilter see the Escape key before the view handles it.
    m_list->view()->installEventFilter(this);

    m_rgFiltru = new ui::RadioGroup(QStringLiteral(" Filtru "),
                                    {QStringLiteral("active"), QStringLiteral("inactive"), QStringLiteral("toate")}, this);
    // Set before the signal is connected further down, so building the window does not run
    // setFilterIndex.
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

    // The methods behind the buttons report refusals by throwing, and an exception must not escape
    // from a slot into Qt's event loop, hence the guarded wrapper around each.
    connect(m_btnSalveaza, &QPushButton::clicked, this, [this] { platform::guarded([this] { Salveaza(); }); });
    connect(m_btnRestaureaza, &QPushButton::clicked, this, [this] { platform::guarded([this] { Restaureaza(); }); });
    connect(m_btnAdd, &QToolButton::clicked, this, [this] { platform::guarded([this] { addRow(); }); });
    connect(m_btnDelete, &QToolButton::clicked, this, [this] { platform::guarded([this] { deleteRow(); }); });
    connect(m_rgFiltru, &ui::RadioGroup::itemIndexChanged, this,
            [this](int index) { platform::guarded([this, index] { setFilterIndex(index); }); });

    // The owner rules: anyone restores a layout, only its creator changes or deletes it.
    ui::EditableDataset &ds = m_rows->dataset();
    // Runs for typed changes and stored layouts alike, as both are posted through this dataset. A
    // new row passes because onNewRecord has already made the operator its creator.
    ds.beforePost = [](ui::EditableDataset &d) {
        if (d.field(QStringLiteral("emitent")).toString() != gl().glUser)
            throw platform::KuvError(QString::fromUtf8(modifyMessage));
    };
    ds.beforeDelete = [](ui::EditableDataset &d) {
        if (d.field(QStringLiteral("emitent")).toString() != gl().glUser)
            throw platform::KuvError(QString::fromUtf8(deleteMessage));
    };
    // A new row belongs to the operator, for the key of the grid that asked, dated today.
    ds.onNewRecord = [this](ui::EditableDataset &d) {
        // The key is read when the row is added, not when the window is built, so the one handler
        // follows the window from grid to grid.
        d.setField(QStringLiteral("grid_name"), v_grid_name);
        d.setField(QStringLiteral("data_creare"), platform::today());
        d.setField(QStringLiteral("emitent"), gl().glUser);
        d.setField(QStringLiteral("discontinued"), false);
    };

    // The list's current row is the dataset's: a row left while it is being changed is posted,
    // and when that is refused the list goes back to it.
    connect(m_rows, &GridStyleRows::aboutToRefilter, this, [this] { m_syncing = true; });
    // With the new rows in place the list is moved to the dataset's current row, whichever row it
    // stood on before.
    connect(m_rows, &ui::GridSource::reset, this, [this] {
        m_syncing = false;
        currentBack();
    });
    connect(&ds, &ui::EditableDataset::currentChanged, this, [this] {
        // While refiltering, the dataset's current record can change before reset is emitted;
        // moving the list then would apply a new row number to old rows.
        if (!m_syncing)
            currentBack();
    });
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

// The parts are joined without a separator, so one of them has to bring it.
QString TfrmGridStyle::mytempfile() const
{
    return platform::documentsFolder() + QLatin1String(tempFileName);
}

// Gives -1 both when the list has no current row and when its number lies outside the shown rows,
// so callers need only test for a negative value.
int TfrmGridStyle::currentRow() const
{
    const int row = m_list->currentSourceRow();
    return row >= 0 && row < m_rows->rowCount() ? row : -1;
}

void TfrmGridStyle::setCurrentRow(int row)
{
    m_list->setCurrentSourceRow(row);
}

// Carries the dataset's current row to the list. The flag keeps listRowChanged from sending the
// same move back to the dataset, and nothing happens when the current record is not shown.
void TfrmGridStyle::currentBack()
{
    const int row = m_rows->currentRow();
    if (row < 0 || currentRow() == row)
        return;
    m_syncing = true;
    m_list->setCurrentSourceRow(row);
    m_syncing = false;
}

// Carries the operator's move in the list to the dataset. Moves made by the program are skipped
// through m_syncing, and a move to the record that is already current needs no work.
void TfrmGridStyle::listRowChanged(int row)
{
    if (m_syncing)
        return;
    const int rec = m_rows->recordOf(row);
    if (rec < 0 || rec == m_rows->dataset().current())
        return;
    // The way back is queued rather than done at once, because the list is still in the middle of
    // announcing its own row change.
    if (!platform::guarded([this, rec] { m_rows->dataset().setCurrent(rec); }))
        QTimer::singleShot(0, this, &TfrmGridStyle::currentBack);
}

void TfrmGridStyle::postList()
{
    m_rows->post();
}

// Points the window at another grid. If it is already open, the row in edit belongs to the old key
// and must be posted before the key changes; a refusal leaves key, grid and list as they are,
// brings the window forward and returns false.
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
        // Nothing is loaded here: showing the window triggers showEvent, which opens the list for
        // this key.
        v_grid_name = gridName;
        v_grid = grid;
    }
    // Over a modal window that opened it, it is modal itself (and usable at once).
    ui::showWindow(this);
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

// The captions are translated at each activation, not just once; the label with the grid key is
// exempt through its property.
bool TfrmGridStyle::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        ui::translateForm(this);
    return QWidget::event(event);
}

void TfrmGridStyle::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window
    // returns. Reloading the list on those would drop a row in edit.
    if (!event->spontaneous())
        platform::guarded([this] { FormShow(); });
}

// True means nothing is left in edit. After a refused post the list is put back on the refused row
// and the caller must keep the window open.
bool TfrmGridStyle::mayClose()
{
    if (!m_rows->dataset().isEditing())
        return true;
    // A row in edit is written before the list closes; a refused change stays in edit with its message.
    if (platform::guarded([this] { postList(); }))
        return true;
    currentBack();
    return false;
}

// Asks the same as mayClose, but on refusal also brings the window forward so the row that blocks
// it can be seen.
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
    // The rows are closed only after mayClose agreed, so no change in edit is thrown away here.
    m_rows->close();
    QWidget::closeEvent(event);
}

// Escape is consumed only while a row is in edit, where it cancels the edit; at other times it
// goes on to the view as usual.
bool TfrmGridStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape
        && m_rows->dataset().isEditing()) {
        cancelEdit();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmGridStyle::cancelEdit()
{
    m_rows->cancel();
}

// Posts a row in edit before the filter changes; if that is refused, the exception goes on to the
// caller and the old filter stays in force.
void TfrmGridStyle::setFilterIndex(int index)
{
    if (index < 0 || index > 2)
        return;
    if (m_rows->dataset().isEditing()) {
        try {
            postList();
        } catch (...) {
            // m_filterIndex still holds the old choice, since it is assigned only after a
            // successful post, so the buttons return to the filter in use.
            m_rgFiltru->setItemIndex(m_filterIndex);
            throw;
        }
    }
    m_filterIndex = index;
    if (m_rgFiltru->itemIndex() != index)
        m_rgFiltru->setItemIndex(index);
    // The order must match the captions given to the radio group: 0 active, 1 inactive, 2 all. A
    // new choice needs an entry in both places and a wider range check above.
    static const GridStyleRows::Filter filters[] = {GridStyleRows::Filter::Active, GridStyleRows::Filter::Inactive,
                                                    GridStyleRows::Filter::All};
    m_rows->setFilter(filters[index]);
}

void TfrmGridStyle::addRow()
{
    // a row in edit is written first
    const int row = m_rows->append();
    m_list->setCurrentSourceRow(row);
}

void TfrmGridStyle::deleteRow()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_rows->remove(row);
}

// Runs a change that must either go through or leave the dataset as it was. Any exception type
// triggers the restore and is then thrown on, so the caller's guarded still reports it.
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

// QSaveFile writes beside the target and replaces it only on commit. If opening, writing in full
// or committing fails, an earlier file stays whole and the error is thrown.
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

// Tries the layout on a throwaway grid, so one that cannot be read fails there and never leaves
// the real grid half restored.
bool TfrmGridStyle::layoutReadable(const QByteArray &layout, const ui::DataGrid &grid)
{
    // A grid with the same columns over no rows: what it accepts, the real one accepts.
    ui::DataGrid probe;
    if (const ui::GridSource *s = grid.source()) {
        // The builder gets names, types and scales but no rows, which gives the probe the real
        // grid's structure without copying its data.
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

// Returns false, after a message, when the layout does not fit the grid; the grid is then
// unchanged.
bool TfrmGridStyle::applyLayout(ui::DataGrid &grid, const QByteArray &layout)
{
    if (!layoutReadable(layout, grid)) {
        platform::showMessage(QString::fromUtf8(invalidMessage));
        return false;
    }
    grid.restoreLayout(layout);
    // Done after the restore, so group footers are on whatever the layout said about them.
    grid.setGroupFootersVisible(true);
    return true;
}

// Looks at the bytes first and at the legacy text only when they are null, the same preference as
// on restore. Needs v_grid to be set, which the caller checks.
bool TfrmGridStyle::storedLayoutReadable(int row) const
{
    const GridStyleRecord r = m_rows->record(row);
    if (!r.styleBytea.isNull())
        return layoutReadable(r.styleBytea.toByteArray(), *v_grid);
    // Neither layout nor legacy text (or only the blank of a migrated row): nothing to lose.
    if (r.styleString.isNull() || r.styleString.toString().trimmed().isEmpty())
        return true;
    return layoutReadable(r.styleString.toString().toUtf8(), *v_grid);
}

// Stores the grid's present layout in a row of the list, or in a new row when the list is empty.
void TfrmGridStyle::Salveaza()
{
    if (!v_grid)
        return;
    platform::WaitCursor wait;
    // What is stored is what was read back from the file, so a file error stops the save before
    // the dataset is touched.
    writeTemp(v_grid->saveLayout());
    const QByteArray bytes = readTemp();

    // The target is the row in edit, else the list's current row, else the first row. Only when no
    // row is shown does it stay -1, which asks for a new one.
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
        // A row still being inserted never gets here, as it has no stored layout to lose.
        platform::showMessage(QString::fromUtf8(invalidMessage));
        return;
    }
    // The append belongs inside the guarded change: if the post fails, the restore cancels the new
    // row too and no empty entry is left behind.
    ownChange([&] {
        if (row < 0) {
            row = m_rows->append();
            m_list->setCurrentSourceRow(row);
        }
        m_rows->storeLayout(row, bytes);
        postList();
    });
}

void TfrmGridStyle::Restaureaza()
{
    // The destructor removes the temporary file on every way out, early returns and exceptions
    // included.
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
    const GridStyleRecord r = m_rows->record(row);
    // The layout column wins over the legacy text, so a row that was converted earlier is restored
    // from its bytes and the blank text is ignored.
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
            // The grid already has the layout at this point. If the post is refused, as for
            // another operator's row, the row's fields are put back but the grid keeps what was
            // restored.
            ownChange([&] {
                m_rows->storeLayout(row, bytes);
                postList();
            });
        }
    } else {
        platform::showMessage(QString::fromUtf8(invalidMessage));
    }
}

// Reads straight from the database, independent of the window and its filter; discontinued plays
// no part in the choice. Key and user are each bound twice because the subquery has parameter
// names of its own.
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
    // The class is registered on first use, so callers need no set-up before asking for the
    // window.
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

// Returns true only when a layout was applied. A missing grid, no row of this operator or a row
// with legacy text alone gives false without a message; an unreadable layout gives false after
// applyLayout has shown one.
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
