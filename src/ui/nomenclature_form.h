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
    Standard,    // a row in edit or insert: the guard message, "Apasati Commit sau RollBack.." unless declared
    SharedCheck, // the same test through VerificareDs, always "Tastati Commit sau RollBack.."
    Unposted,    // only a row with changes not yet posted; the guard message
    None,        // closes; a row in edit stays in edit in the hidden form
};

class NomenclatureForm;

// How a picker is opened for one call. The call's query text and parameters replace the picker's
// own while it is shown and are put back afterwards, whatever the answer (Ok, cancel, a failed read).
struct PickerCall {
    QString selectSql;  // a re-filtered picker: this call's query; empty: the picker's own
    db::Params params;  // a parameterised picker: this call's parameter values
    // Runs after the call's rows are read, right before the picker is shown.
    std::function<void(NomenclatureForm &)> beforeOpen;
    // Runs when the picker has closed, with its result, before its own query is put back.
    std::function<void(NomenclatureForm &, int result)> afterClose;
};

// A list whose "Ok" loads the chosen key into a card's hidden dataset; callers read the choice
// there. The card form is created when needed and is not shown.
struct HandOverSpec {
    QString cardClass; // registered form that is a HandOverCard; empty: no hand-over
    QString param;     // the card dataset's key parameter
    QString key;       // the list's field handed over (and the card's field that must hold it)
    // "Ok" with no row shown hands over an empty key: the card holds no row, and that is the answer.
    bool emptyWhenNoRow = false;
};

// A card form whose dataset receives the choice of a list.
class HandOverCard {
public:
    virtual ~HandOverCard() = default;
    virtual EditableDataset &handOverDataset() = 0;
};

// A column of a nomenclature form, and the picker its "..." button opens.
struct NomenclatureColumn {
    QString field;
    QString caption;
    bool editable = true;
    bool visible = true;
    int width = 0; // 0: fitted to the caption and the first page's values
    QString displayFormat;
    QString picker;            // form class of the picker
    QStringList pickerFields;  // fields of the picker's row copied ...
    QStringList targetFields;  // ... into these fields (default: the column's own field)
    // How the picker is opened for the caller's current row (re-filtered, parameterised, hooks);
    // empty: as it stands.
    std::function<PickerCall(NomenclatureForm &caller)> pickerCall;
    // Runs when the picker answered with a row, before anything is copied: it may show a message
    // and refuse by raising (platform::SilentAbort after its own message); the caller's row is
    // then left exactly as it was, not even put into edit.
    std::function<void(NomenclatureForm &caller, NomenclatureForm &picker)> beforeCopy;
    // The caller's row is posted right after the copy.
    bool postAfterCopy = false;
    // The fixed values the cell offers in a drop-down list; empty: typed freely.
    QStringList choices;
};

// What a show does with the form's rows.
enum class ShowRead {
    Refresh,  // re-read with the current parameters (opened on the first show)
    OpenOnly, // opened on the first show and never read again
    Reopen,   // closed and opened again; while a row is in edit nothing is re-read and the row stays
};

// A second grid under the first, holding the rows of the first grid's current row.
struct NomenclatureDetail {
    DatasetSpec data;            // its query takes the master's fields as parameters named like detailFields
    QList<NomenclatureColumn> columns;
    QStringList masterFields;    // fields of the master's row ...
    QStringList detailFields;    // ... held by the detail's rows (default: the same names)
    bool present() const { return !data.selectSql.isEmpty(); }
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
    QString guardMessage; // the close guard's text; empty: "Apasati Commit sau RollBack.."
    QString okCaption = QStringLiteral("Ok");
    bool filterRow = false;
    bool exportButtons = false; // "ExportGrid" and "Deschide" with the last exported file
    bool printButton = false;   // "Print"
    bool searchFocusOnShow = true;
    HandOverSpec handOver;
    QString searchCaption = QStringLiteral(" Filtru "); // the search box's caption
    QString titleLabel;       // a caption line above the grid; empty: none
    bool queryButton = false; // "Query": re-reads the rows (opens them when closed)
    bool cancelButton = false; // "Cancel": closes with the modal result cancel
    int okKey = 0;            // a key (Qt::Key_F2 ...) that clicks "Ok" wherever the focus is; 0: none
    bool filterRowFocusOnShow = false; // at show the focus goes to the filter row's first column
    ShowRead showRead = ShowRead::Refresh;
    // Runs at every show right before the rows are read (parameters taken from the login state ...).
    std::function<void(NomenclatureForm &)> beforeShowRead;
    NomenclatureDetail detail;
    // The form's own rules, installed once when it is created (dataset hooks, new-row defaults).
    std::function<void(NomenclatureForm &)> setup;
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
    QPushButton *queryButton() const { return m_query; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLabel *titleLabel() const { return m_title; }
    QGroupBox *searchBox() const { return m_searchBox; }
    // The second grid and its rows (NomenclatureSpec::detail); nullptr when the form has none.
    EditableDataset *detailDataset() const { return m_detail.get(); }
    DataGrid *detailGrid() const { return m_detailGrid; }

    // Shown modally: 1 when the operator chose a row with "Ok".
    int pick();

    // A column's picker: opens it and copies the chosen row's fields into the current row (a new
    // row on an empty dataset), without posting.
    void pickInto(const QString &field);

    // Shows the rows of the master's current row: the dataset follows the master (see
    // EditableDataset::setMaster), and the master leaves its row only when this form's close
    // guard lets it.
    void followMaster(EditableDataset &master, const QStringList &masterFields, const QStringList &detailFields = {});

    // The text of the form's close guard.
    QString guardMessage() const;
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
    // Reads the rows as a show does (ShowRead), then the detail's.
    void readOnShow();
    void applySearch();
    void searchColumnChanged();
    void syncCurrentFromGrid();
    void updateNavigator();
    // Makes the current row one the operator sees: the first shown row when `always` (a filter
    // or search change) or when the current row is hidden. A row in edit stays where it is.
    void currentToVisible(bool always);
    bool currentIsShown() const;
    // "Ok" of a list with a hand-over: the card dataset holds the chosen row (no row when `empty`);
    // false when it does not.
    bool handOver(bool empty = false);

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
    QPushButton *m_query = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_title = nullptr;
    std::unique_ptr<EditableDataset> m_detail;
    DataGrid *m_detailGrid = nullptr;
};

// Registers a form built from its declaration alone (no class of its own).
void registerNomenclature(const NomenclatureSpec &spec);

// Opens a picker form by class modally; the form when the operator chose a row, else nullptr.
// A call with its own query or parameters reads them before the picker shows (a failed read
// raises and the picker is not shown); the picker's own are put back in every case.
NomenclatureForm *openPicker(const QString &formClass, const PickerCall &call = {});

} // namespace ui
