#pragma once

#include "db/connections.h"
#include "db/database.h"
#include "ui/editable_dataset.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui {
class DataGrid;
}

namespace shell::selectors {

// What a check-list selector shows: its scratch table (made on the connection of the listing
// that reads the ticks), the table's key, the shown columns with their captions and the quick
// filter's choices (caption, column; none: no quick filter).
struct SelectorSpec {
    QString objectName;
    QString caption;
    QString table;
    QString key;
    QList<std::pair<QString, QString>> columns; // column, caption
    QList<std::pair<QString, QString>> filterChoices;
    bool multipleSelection = false; // "Selectie multipla"
};

// The tick column of every scratch table.
inline constexpr const char *tickColumn = "da_nu_listare";

// A modal check-list over a scratch table: only the tick is editable, no row is added or deleted,
// "Accepta" posts a pending tick and closes with OK. The scratch table is a temporary table of the
// connection given to prepare(): the listing that reads the ticks must use the same connection.
class SelectorWindow : public QDialog {
    Q_OBJECT
public:
    explicit SelectorWindow(SelectorSpec spec, QWidget *parent = nullptr);

    // Makes the scratch table anew from `createSelect` (a select of the table's columns, with
    // `params`) on `conn` and opens it.
    void prepare(db::Conn conn, const QString &createSelect, const db::Params &params = {});
    // Drops the scratch table (a selector closed without OK).
    void dropTable();

    const SelectorSpec &spec() const { return m_spec; }
    db::Conn connection() const { return m_conn; }
    ui::EditableDataset &dataset() { return *m_dataset; }
    ui::DataGrid *grid() const { return m_grid; }
    QLineEdit *filterEdit() const { return m_filterEdit; }
    QComboBox *filterChoice() const { return m_filterChoice; }
    QPushButton *btnAccepta() const { return m_accepta; }
    QPushButton *btnSelectieMultipla() const { return m_multiple; }

    // The ticked keys, quoted by the server and separated by commas, in key order (empty: none).
    QString tickedList(const QString &column) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyFilter(bool tickedOnly);
    void selectMultiple();
    void accepta();
    void postPending();

    SelectorSpec m_spec;
    db::Conn m_conn = db::Conn::conKUV;
    ui::EditableDataset *m_dataset = nullptr;
    ui::DataGrid *m_grid = nullptr;
    QLineEdit *m_filterEdit = nullptr;
    QComboBox *m_filterChoice = nullptr;
    QPushButton *m_accepta = nullptr;
    QPushButton *m_multiple = nullptr;
};

// The six selectors.
class TfrmPartener_select : public SelectorWindow {
    Q_OBJECT
public:
    explicit TfrmPartener_select(QWidget *parent = nullptr);
    QString vPartener; // the ticked partners, after OK
};

class TfrmGrupe_partener_select : public SelectorWindow {
    Q_OBJECT
public:
    explicit TfrmGrupe_partener_select(QWidget *parent = nullptr);
    QString vGrPartener;    // the ticked groups, after OK
    QString vGrupaPartener; // their names
};

class TfrmArticol_Select : public SelectorWindow {
    Q_OBJECT
public:
    explicit TfrmArticol_Select(QWidget *parent = nullptr);
};

class TfrmGrupe_articol_select : public SelectorWindow {
    Q_OBJECT
public:
    explicit TfrmGrupe_articol_select(QWidget *parent = nullptr);
};

class TfrmComisionar_Select : public SelectorWindow {
    Q_OBJECT
public:
    explicit TfrmComisionar_Select(QWidget *parent = nullptr);
};

class TfrmLoc_select : public SelectorWindow {
    Q_OBJECT
public:
    explicit TfrmLoc_select(QWidget *parent = nullptr);
};

} // namespace shell::selectors
