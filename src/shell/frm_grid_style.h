#pragma once

#include "ui/close_guard.h"
#include "ui/editable_dataset.h"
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

// One row of table grid_style, as the store reads it.
struct GridStyleRecord {
    QString ctid;           // where the row was read; empty while the row is being added
    QString xmin;           // the version of the row that was read
    QString gridName;
    QVariant styleName;     // text or null
    QDate dataCreare;
    QString emitent;
    QVariant discontinued;  // bool or null
    QVariant lo;            // grid_style_lo, kept as read
    QVariant styleString;   // grid_style_string: text or null
    QVariant styleBytea;    // grid_style_bytea: bytes or null
};

// ds_style: the layouts of one grid key as the list shows them. The rows live in an editable
// dataset that finds them by where they were read and writes them only while they are the version
// read; this adds the filter on "discontinued", which hides rows but never the row being changed.
// The dataset's current row is the list's current row.
class GridStyleRows : public ui::GridSource {
    Q_OBJECT
public:
    using State = ui::EditableDataset::State;
    enum class Filter { Active, Inactive, All };

    explicit GridStyleRows(QObject *parent = nullptr);

    ui::EditableDataset &dataset() { return *m_ds; }
    const ui::EditableDataset &dataset() const { return *m_ds; }

    // Reads the rows of a key (ordered by style_name); close() forgets them.
    void open(const QString &gridName);
    void close();
    bool isOpen() const { return m_ds->isOpen(); }
    const QString &gridName() const { return m_gridName; }

    void setFilter(Filter filter);
    Filter filter() const { return m_filter; }

    // Rows as shown (filtered); record() gives the row's values.
    int rowCount() const override { return int(m_shown.size()); }
    int columnCount() const override { return m_ds->columnCount(); }
    QString columnName(int col) const override { return m_ds->columnName(col); }
    db::ColType columnType(int col) const override { return m_ds->columnType(col); }
    bool isNull(int row, int col) const override { return m_ds->isNull(recordOf(row), col); }
    QVariant value(int row, int col) const override { return m_ds->value(recordOf(row), col); }
    int64_t integer(int row, int col) const override { return m_ds->integer(recordOf(row), col); }
    double number(int row, int col) const override { return m_ds->number(recordOf(row), col); }
    QString text(int row, int col) const override { return m_ds->text(recordOf(row), col); }
    bool isEditable(int row, int col) const override;
    bool pinned(int row) const override { return row >= 0 && row == editRow(); }
    int currentRow() const override { return rowOfRecord(m_ds->current()); }
    bool setValue(int row, int col, const QVariant &value) override;

    GridStyleRecord record(int row) const;
    // Shown rows and the dataset's rows behind them.
    int recordOf(int row) const { return row < 0 || row >= rowCount() ? -1 : m_shown[size_t(row)]; }
    int rowOfRecord(int rec) const;

    State state() const { return m_ds->state(); }
    // The row being changed or added, -1 when none.
    int editRow() const { return m_ds->isEditing() ? rowOfRecord(m_ds->current()) : -1; }

    // Adds a row (its defaults come from the dataset's new-row hook); returns its row.
    int append();
    // Writes the row being changed or added; raises (the row stays in edit) when refused.
    void post() { m_ds->post(); }
    // Drops the change; a row being added disappears.
    void cancel() { m_ds->cancel(); }
    // Deletes a row from the table (a row being added is only dropped).
    void remove(int row);
    // What keeping a layout writes into a row: the layout, a blank legacy text, active again.
    void storeLayout(int row, const QByteArray &bytea);

    // The row being changed as it is at one moment, to put it back there.
    struct Snapshot {
        State state = State::Browse;
        int record = -1;
        QVector<QVariant> values;
    };
    Snapshot snapshot() const;
    void restore(const Snapshot &snapshot);

    // Turns a result row of grid_style into a record.
    static GridStyleRecord fromRow(const db::RowSet &rows, int row);

signals:
    // About to change the shown rows.
    void aboutToRefilter();

private:
    bool passes(int rec) const;
    std::vector<int> shownRecords() const;
    void refilter();
    void datasetRowChanged(int rec);

    ui::EditableDataset *m_ds = nullptr;
    QString m_gridName;
    Filter m_filter = Filter::All;
    std::vector<int> m_shown;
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
    // Puts the list's current row on the dataset's.
    void currentBack();
    void writeTemp(const QByteArray &bytes) const;
    QByteArray readTemp() const;
    bool storedLayoutReadable(int row) const;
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
