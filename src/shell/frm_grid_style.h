#pragma once

#include "ui/close_guard.h"
#include "ui/grid_source.h"

#include <QByteArray>
#include <QDate>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace ui {
class DataGrid;
class RadioGroup;
} // namespace ui

namespace shell {

// One row of table grid_style. The two layout columns of a listed row are read when first needed.
struct GridStyleRecord {
    QString ctid;           // where the row was read; empty while the row is being added
    QString xmin;           // the version of the row that was read
    QString gridName;
    QVariant styleName;     // text or null
    QDate dataCreare;
    QString emitent;
    QVariant discontinued;  // bool or null
    QVariant lo;            // grid_style_lo, kept as read
    bool layoutsRead = false;
    bool hasBytea = false;  // grid_style_bytea is not null (known before the layouts are read)
    bool hasString = false; // grid_style_string is not null
    QVariant styleString;   // grid_style_string: text or null
    QVariant styleBytea;    // grid_style_bytea: bytes or null
};

// ds_style: the layouts of one grid key, editable one row at a time. A row being changed or added
// is written by post() (one statement on the row as it was read, owner rule first); cancel() drops
// the change. The
// filter on "discontinued" hides rows, never the row being changed.
class GridStyleRows : public ui::GridSource {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    enum class Filter { Active, Inactive, All };
    enum Column { colCtid, colGridName, colStyleName, colDataCreare, colEmitent, colDiscontinued, columnTotal };

    using ui::GridSource::GridSource;

    // Reads the rows of a key (ordered by style_name); close() forgets them.
    void open(const QString &gridName);
    void close();
    bool isOpen() const { return m_open; }
    const QString &gridName() const { return m_gridName; }

    void setFilter(Filter filter);
    Filter filter() const { return m_filter; }

    // Rows as shown (filtered); record() gives the row's values.
    int rowCount() const override { return int(m_shown.size()); }
    int columnCount() const override { return columnTotal; }
    QString columnName(int col) const override;
    db::ColType columnType(int col) const override;
    bool isNull(int row, int col) const override;
    QVariant value(int row, int col) const override;
    int64_t integer(int row, int col) const override;
    double number(int row, int col) const override;
    QString text(int row, int col) const override;
    bool isEditable(int row, int col) const override;
    bool pinned(int row) const override { return row >= 0 && row == editRow(); }
    bool setValue(int row, int col, const QVariant &value) override;

    const GridStyleRecord &record(int row) const { return m_records[size_t(m_shown[size_t(row)])]; }
    GridStyleRecord &record(int row) { return m_records[size_t(m_shown[size_t(row)])]; }
    // Shown rows and the records behind them (records keep their index until the list is reopened).
    int recordOf(int row) const { return row < 0 || row >= rowCount() ? -1 : m_shown[size_t(row)]; }
    int rowOfRecord(int rec) const;

    State state() const { return m_state; }
    // The row being changed or added, -1 in browse state.
    int editRow() const { return m_state == State::Browse ? -1 : rowOfRecord(m_editRecord); }

    // Starts changing a row (nothing happens to the row already being changed or added).
    void edit(int row);
    // Adds a row owned by the operator for the key; returns its row.
    int append(const QString &gridName, const QString &user, const QDate &today);
    // Writes the row being changed or added; raises (the row stays in edit) when refused.
    void post();
    // Drops the change; a row being added disappears.
    void cancel();
    // Deletes a row from the table (a row being added is only dropped).
    void remove(int row);
    // Reads the two layout columns of a row, once.
    void readLayouts(int row);
    // What keeping a layout writes into a row: the layout, a blank legacy text, active again.
    void storeLayout(int row, const QByteArray &bytea);

    // What post() and cancel() need to put the row being changed back to an earlier moment.
    struct Snapshot {
        State state = State::Browse;
        int record = -1;
        GridStyleRecord values;
        GridStyleRecord before;
        bool layoutChanged = false;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &snapshot);

    // Turns a result row of grid_style into a record (layout columns when selected).
    static GridStyleRecord fromRow(const db::RowSet &rows, int row);

signals:
    // About to change the shown rows: the current row's record should be kept by the view.
    void aboutToRefilter();

private:
    void refilter();
    bool passes(const GridStyleRecord &r) const;

    QString m_gridName;
    bool m_open = false;
    Filter m_filter = Filter::All;
    std::vector<GridStyleRecord> m_records;
    std::vector<int> m_shown;
    State m_state = State::Browse;
    int m_editRecord = -1;
    GridStyleRecord m_before;      // the row as it was before the change
    bool m_layoutChanged = false;  // the change includes the layout columns
};

// The grid-layout store: the named layouts of one grid key. "Salveaza" keeps the layout of the
// asking grid in the current row, "Restaureaza" puts the current row's layout back on it. Anyone
// restores any layout; only the row's creator changes or deletes it. One window for the process,
// always working for the grid that asked last.
class TfrmGridStyle : public QWidget, public ui::CloseGuard {
    Q_OBJECT
public:
    static constexpr const char *modifyMessage = "Nu puteti modifica o inregistare creata de alt emitent!";
    static constexpr const char *deleteMessage = "Nu puteti sterge o inregistare creata de alt emitent!";
    static constexpr const char *invalidMessage = "Style invalid!";
    static constexpr const char *changedMessage = "Inregistrarea a fost modificata sau stearsa intre timp.";
    static constexpr const char *tempFileName = "temp.ini";

    explicit TfrmGridStyle(QWidget *parent = nullptr);
    ~TfrmGridStyle() override;

    // Set by the caller: the grid key and the grid whose layout is saved or restored.
    QString v_grid_name;
    QPointer<ui::DataGrid> v_grid;

    // The caller's request: shows the window for a grid. When it is already visible for another
    // grid, the row in edit is posted first; if that is refused the window stays with the earlier
    // grid and false is returned.
    bool showFor(const QString &gridName, ui::DataGrid *grid);

    // The working file: "temp.ini" in the operator's Documents folder.
    QString mytempfile() const;

    // The handlers (raising; the buttons show what they raise).
    void Salveaza();
    void Restaureaza();
    void addRow();
    void deleteRow();
    void setFilterIndex(int index);
    // Drops the change of the row in edit (Esc in the list).
    void cancelEdit();

    // Closing writes the row in edit; when that is refused the window stays with the row in edit.
    bool mayClose() override;
    // At shutdown as at closing; a refusal shows the window.
    bool mayShutDown() override;

    // dsStyleUser: the operator's newest layout of a key (a row of the newest data_creare), inactive
    // ones included.
    static std::optional<GridStyleRecord> newestLayout(const QString &gridName, const QString &user);
    // Whether a layout text can be restored onto a grid (tried on a copy of its columns).
    static bool layoutReadable(const QByteArray &layout, const ui::DataGrid &grid);
    // Restores a layout onto a grid with group footers always visible; "Style invalid!" and no
    // change when the grid cannot read it. Returns whether it was applied.
    static bool applyLayout(ui::DataGrid &grid, const QByteArray &layout);

    GridStyleRows *rows() const { return m_rows; }
    ui::DataGrid *list() const { return m_list; }
    QLabel *gridLabel() const { return m_lblGrid; }
    ui::RadioGroup *filterGroup() const { return m_rgFiltru; }
    QPushButton *saveButton() const { return m_btnSalveaza; }
    QPushButton *restoreButton() const { return m_btnRestaureaza; }
    QToolButton *addButton() const { return m_btnAdd; }
    QToolButton *deleteButton() const { return m_btnDelete; }
    // The current row of the list (-1 when empty).
    int currentRow() const;
    void setCurrentRow(int row);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void openList();
    void postList();
    void listRowChanged(int row);
    void keepCurrent();
    void currentBack();
    void writeTemp(const QByteArray &bytes) const;
    QByteArray readTemp() const;
    bool storedLayoutReadable(int row);
    // Runs a change of the store's own on a row: when it is refused the row goes back as it was.
    template <typename Fn>
    void ownChange(Fn &&fn);

    GridStyleRows *m_rows = nullptr;
    ui::DataGrid *m_list = nullptr;
    QLabel *m_lblGrid = nullptr;
    ui::RadioGroup *m_rgFiltru = nullptr;
    QPushButton *m_btnSalveaza = nullptr;
    QPushButton *m_btnRestaureaza = nullptr;
    QToolButton *m_btnAdd = nullptr;
    QToolButton *m_btnDelete = nullptr;
    int m_filterIndex = 2;
    int m_keepRow = -1;
    int m_keepRecord = -1;
    bool m_syncing = false;
};

// The one window, created on first use.
TfrmGridStyle &frmGridStyle();
// The "Salvare/Restaurare Mod Prezentare Grid" button of a form.
bool showGridStyle(const QString &gridName, ui::DataGrid *grid);
// The operator's newest layout of a key (dsStyleUser).
std::optional<GridStyleRecord> newestLayout(const QString &gridName, const QString &user);
// What the article forms do when shown: restore the logged-in operator's newest layout of their
// key, if any. Returns whether a layout was applied.
bool restoreNewestLayout(ui::DataGrid *grid, const QString &gridName);

} // namespace shell
