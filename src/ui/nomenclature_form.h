#pragma once

#include "ui/close_guard.h"
#include "ui/data_grid.h"
#include "ui/editable_dataset.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ui {

enum class CloseGuardKind {
    Standard,    // a row in edit or insert: "Apasati Commit sau RollBack.."
    SharedCheck, // the same test through VerificareDs: "Tastati Commit sau RollBack.."
    Unposted,    // only a row with changes not yet posted; the form's own message
    None,        // closes; a row in edit stays in edit in the hidden form
};

// A column of a nomenclature form, and the picker its "..." button opens.
struct NomenclatureColumn {
    NomenclatureColumn(const QString &f = {}, const QString &c = {}, bool e = true, bool v = true, int w = 100)
        : field(f), caption(c), editable(e), visible(v), width(w) {}

    QString field;
    QString caption;
    bool editable = true;
    bool visible = true;
    int width = 100;
    QString displayFormat;
    QString picker;            // form class of the picker
    QStringList pickerFields;  // fields of the picker's row copied ...
    QStringList targetFields;  // ... into these fields (default: the column's own field)
};

// The declaration of a nomenclature form: its table, columns, search box and close guard.
struct NomenclatureSpec {
    QString className;
    QString caption;
    DatasetSpec data;
    QList<NomenclatureColumn> columns;
    QStringList searchColumns; // the first is chosen at start; one column: no combo; none: no search box
    bool inactiveFilter = true;
    bool translate = true;
    CloseGuardKind guard = CloseGuardKind::Standard;
    QString unpostedMessage;
    QString okCaption = QStringLiteral("Ok");
    bool filterRow = false;
    bool exportButtons = true;
    bool printButton = true;
    bool searchFocusOnShow = true;
};

// Guard messages.
inline constexpr const char *commitOrRollbackMessage = "Apasati Commit sau RollBack..";
inline constexpr const char *sharedCheckMessage = "Tastati Commit sau RollBack..";
// "Ok" in a picker whose current row is not on screen (nothing shown, or hidden by the filter).
inline constexpr const char *noRowChosenMessage = "Nu este selectata nici o inregistrare !";
// The question before a row is deleted from the grid.
inline constexpr const char *deleteQuestion = "Stergeti inregistrarea?";

// The dataset close check: a dataset in edit or insert shows "Tastati Commit sau RollBack.." and
// stops the caller silently.
void VerificareDs(const EditableDataset &dsD);

// One table in an editable grid; shown modally it is a picker whose answer is its current row.
class NomenclatureForm : public QDialog, public CloseGuard {
    Q_OBJECT
public:
    explicit NomenclatureForm(const NomenclatureSpec &spec, QWidget *parent = nullptr);
    ~NomenclatureForm() override;

    const NomenclatureSpec &spec() const { return m_spec; }
    EditableDataset &dataset() { return *m_dataset; }
    DataGrid *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }
    QComboBox *searchCombo() const { return m_searchCombo; }
    QLineEdit *searchText() const { return m_searchText; }
    QHBoxLayout *buttonRow() const { return m_buttons; }
    QVBoxLayout *mainLayout() const { return m_layout; }

    // Shown modally: 1 when the operator chose a row with "Ok".
    int pick();

    // A column's picker: opens it and copies the chosen row's fields into the current row (a new
    // row on an empty dataset), without posting.
    void pickInto(const QString &field);

    // The close guard of the form's variant; true when it may close.
    bool mayClose() override;
    // At shutdown a pending row is asked about whatever the variant.
    bool mayShutDown() override;

    // The navigator's post and cancel.
    void Commit();
    void RollBack();
    // The navigator's delete: asks first, then deletes the current row.
    void Delete();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void done(int result) override;
    // What a form adds on show, after the rows are read.
    virtual void FormShow() {}

private:
    void applySearch();
    void searchColumnChanged();
    void syncCurrentFromGrid();
    void updateNavigator();
    // Makes the current row one the operator sees: the first shown row when `always` (a filter
    // or search change) or when the current row is hidden. A row in edit stays where it is.
    void currentToVisible(bool always);
    bool currentIsShown() const;

    NomenclatureSpec m_spec;
    std::unique_ptr<EditableDataset> m_dataset;
    DataGrid *m_grid = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    QGroupBox *m_searchBox = nullptr;
    QComboBox *m_searchCombo = nullptr;
    QLineEdit *m_searchText = nullptr;
    FilterCondition m_searchItem;
    bool m_hasSearchItem = false;
    QList<FilterCondition> m_seenFilter; // the grid's filter as last seen, to tell its changes
    bool m_seenFilterActive = true;
    QLabel *m_info = nullptr;
    QToolButton *m_commit = nullptr;
    QToolButton *m_rollback = nullptr;
    QPushButton *m_ok = nullptr;
};

// Opens a picker form by class modally; the form when the operator chose a row, else nullptr.
NomenclatureForm *openPicker(const QString &formClass);

} // namespace ui
