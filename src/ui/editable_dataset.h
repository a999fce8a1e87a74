#pragma once

#include "db/connections.h"
#include "db/database.h"
#include "ui/grid_source.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QStringList>
#include <QVector>
#include <functional>

namespace ui {

// A delete that found its row no more (changed or deleted since it was read).
inline constexpr const char *rowGoneMessage = "Inregistrarea a fost modificata sau stearsa intre timp. Datele au fost recitite.";

// The refusal of a change to a read-only dataset.
inline constexpr const char *readOnlyMessage = "Cannot modify a read-only dataset";

// Whether a field holds the same value as another: a null differs from every value (false, 0 and
// an empty text included).
bool sameFieldValue(const QVariant &a, const QVariant &b);

// How a dataset finds a row again when it writes or deletes it. By default by the table's key
// columns. A table without a key finds its rows by where they were read (`ctid`) and writes them
// only while they are still the version that was read (`xmin`): the select reads both as text
// columns of those names, and a row changed or deleted since is refused, never written over.
struct RowIdentity {
    bool byVersion = false;
    // The message of a write or delete refused because the row changed since; empty: the usual ones.
    QString changedMessage;
};

// Where a dataset reads its rows and where it writes them.
struct DatasetSpec {
    db::Conn conn = db::Conn::pgConn;
    QString selectSql;      // with :name parameters
    QString table;          // written table; empty: read-only
    QStringList keys;       // primary key columns of the table
    bool refreshAfterPost = true; // the whole row is read back after an insert or update
    bool readOnly = false;
    bool canInsert = true;
    bool canDelete = true;
    RowIdentity identity;
    // An update also requires each changed column to hold still the value that was read: a column
    // another user changed since is refused (the row stays in edit, nothing is written); changes to
    // other columns of the same row are kept on both sides. Every dataset that writes works so
    // unless it is told otherwise.
    bool optimistic = true;
    // Columns the query reads under another name (`data_expirare as data_tina`): each select name
    // with the table column it is written to and read back from.
    QMap<QString, QString> writtenAs;
    // Columns read and shown but never changed: not editable, never part of an insert or update.
    QStringList readOnlyColumns;
};

// The refusal of an optimistic write.
inline constexpr const char *changedSinceReadMessage = "Inregistrarea a fost modificata sau stearsa intre timp.";

// The rows of one query, edited one row at a time: a change puts the row in edit (or starts a new
// row on an empty dataset), "Commit" writes it at once by its key, "RollBack" drops the change.
// Leaving a row posts it. No transaction stays open between the operator's actions.
class EditableDataset : public GridSource {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit EditableDataset(const DatasetSpec &spec, QObject *parent = nullptr);

    const DatasetSpec &spec() const { return m_spec; }
    void setSelectSql(const QString &sql) { m_spec.selectSql = sql; }
    // Parameter names are matched without regard to case, as in the query text: setting
    // "ppartener" replaces "pPartener".
    void setParam(const QString &name, const QVariant &value);
    // Whether the rows may be changed, set for each opening (a dataset opened by a window whose
    // operator may only look): a read-only dataset refuses edits, new rows, posts and deletes
    // with its read-only message. A row in edit must be posted or dropped first.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_spec.readOnly || m_spec.table.isEmpty(); }
    QVariant param(const QString &name) const;

    bool isOpen() const { return m_state != State::Inactive; }
    void open();
    void close();
    // Reads the rows again, keeping the current row by its key (a row in edit is kept as it is).
    void refresh();

    State state() const { return m_state; }
    bool isEditing() const { return m_state == State::Edit || m_state == State::Insert; }
    // The row in edit has values that differ from what was read.
    bool modified() const;

    int current() const { return m_current; }
    // Moves to another row; a row in edit is posted first (raises when that fails, staying put).
    void setCurrent(int row);

    // The current row's field (with its pending change).
    QVariant field(const QString &name) const;
    // Changes a field of the current row: browse -> edit, an empty dataset starts a new row.
    void setField(const QString &name, const QVariant &value);
    bool hasField(const QString &name) const { return indexOf(name) >= 0; }

    void edit();
    void append();
    void post();
    void cancel();
    void remove();

    // Hooks of the form: new-row defaults, checks before writing, what follows a write.
    std::function<void(EditableDataset &)> onNewRecord;
    std::function<void(EditableDataset &)> beforePost;
    std::function<void(EditableDataset &)> afterPost;
    std::function<void(EditableDataset &)> beforeDelete;
    // Before every assignment of a field of the current row (typed, pasted or copied from a picker),
    // with the value as it will be stored. It may show a message and refuse the value by raising
    // (platform::SilentAbort after its own message, or an error shown by the caller): the field keeps
    // its old value and a row in browse is not put into edit.
    std::function<void(EditableDataset &, const QString &field, const QVariant &value)> beforeFieldChange;
    // After every change of a field of the current row (typed or assigned), with the field's name.
    std::function<void(EditableDataset &, const QString &field)> onFieldChange;

    // Rows written with the next insert, in the same statement (both or neither): a statement
    // `insert ... select ... from new_row`, where `new_row` is the row just inserted, with its
    // parameters. Used once: cleared when the insert succeeds or the new row is dropped.
    void setInsertCompanion(const QString &sql, const db::Params &params);
    bool hasInsertCompanion() const { return !m_companionSql.isEmpty(); }

    // Master-detail. Bound to a master, the dataset holds the rows of the master's current row:
    // its parameters named like `detailFields` (default: the master's field names) take the
    // master's `masterFields` (null while the master has no row or a new one not yet posted), and
    // an open dataset is read again whenever the master moves to another row or its key changes.
    // A new row takes the master's values into `detailFields`, after a pending master row is
    // posted. Before the master leaves its row it asks `masterMayMove` (the detail's guard) and
    // posts a detail row still in edit; a refusal or a failed post keeps the master where it is.
    // A null master unbinds.
    void setMaster(EditableDataset *master, const QStringList &masterFields, const QStringList &detailFields = {});
    EditableDataset *master() const { return m_master; }
    std::function<bool(EditableDataset &detail)> masterMayMove;

    // All parameters at once, for a caller that puts them back later.
    const db::Params &params() const { return m_params; }
    void setParams(const db::Params &params) { m_params = params; }

    // GridSource
    int rowCount() const override { return int(m_map.size()); }
    int columnCount() const override { return int(m_columns.size()); }
    QString columnName(int col) const override { return m_columns[col]; }
    db::ColType columnType(int col) const override { return m_types[col]; }
    bool isNull(int row, int col) const override;
    QVariant value(int row, int col) const override;
    int64_t integer(int row, int col) const override;
    double number(int row, int col) const override;
    QString text(int row, int col) const override;
    bool isEditable(int row, int col) const override;
    bool setValue(int row, int col, const QVariant &value) override;
    bool pinned(int row) const override { return m_state == State::Insert && row == m_current; }
    int currentRow() const override { return m_current; }

signals:
    void stateChanged(ui::EditableDataset::State state);
    void currentChanged(int row);

private:
    void load(const db::RowSet &rows);
    void setState(State s);
    QVariant converted(int col, const QVariant &value) const;
    QVector<QVariant> rowFromResult(const db::RowSet &rs, int r) const;
    // The row just written as the query shows it: what the table returned, and the query's other
    // columns (a description joined from another table) read again through the query itself.
    QVector<QVariant> writtenRow(const db::RowSet &back) const;
    // A row's values: as read (from the result) or as changed since.
    QVariant cell(int row, int col) const;
    QVector<QVariant> rowValues(int row) const;
    // The row's own copy of its values, made on its first change.
    QVector<QVariant> &changedRow(int row);
    // The result row a shown row still reads from, or -1 once it has its own copy.
    int baseRow(int row) const { return m_map[size_t(row)]; }
    QVariantMap keyOf(const QVector<QVariant> &row) const;
    int findKey(const QVariantMap &key) const;
    static QString quoted(const QString &identifier);
    // Row identity by version: the condition finding a row as it was read, and what writes read back.
    bool isVersionColumn(int col) const;
    // Whether a column reaches an insert or update, and the table column it is written to.
    bool isWritten(int col) const;
    QString tableColumn(int col) const;
    QString versionCondition(const QVector<QVariant> &row, db::Params &params) const;
    QString returnedColumns() const;

    DatasetSpec m_spec;
    db::Params m_params;
    QStringList m_columns;
    QVector<db::ColType> m_types;
    // The rows as read stay in the result, column by column; a row edited, added or read back
    // after a write gets its own copy of values. m_map gives, for each shown row, its row in
    // m_base (>= 0) or ~ its index in m_changed.
    db::RowSet m_base;
    std::vector<int> m_map;
    QVector<QVector<QVariant>> m_changed;
    State m_state = State::Inactive;
    int m_current = -1;
    QVector<QVariant> m_original; // the row as read, while it is in edit
    QString m_companionSql;
    db::Params m_companionParams;

    // master-detail
    void followMaster(bool moved);
    void detailsLetMasterMove();
    void postPendingMaster();
    void takeMasterKey();
    QPointer<EditableDataset> m_master;
    QStringList m_masterFields;
    QStringList m_detailFields;
    QList<QMetaObject::Connection> m_masterConnections;
    QList<QPointer<EditableDataset>> m_details;
};

} // namespace ui
