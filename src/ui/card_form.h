#pragma once

// A card: one row of a table opened by its key, edited box by box, with the parts every card
// shares. A card is declared and keeps only its own algorithms:
//
//     TfrmPartenerForma::TfrmPartenerForma()
//         : CardForm({
//               .objectName = u"frmPartenerForma"_s,
//               .data = {.selectSql = u"select * from partener where partener = :pPartener"_s,
//                        .table = u"partener"_s, .keys = {u"partener"_s}},
//               .keyParam = u"pPartener"_s,
//               .fields = cardFields(),
//               .sideWindows = {{.caption = u"Delegati"_s, .className = u"TfrmPartener_delegat_Partener"_s,
//                                .handOver = SideHandOver::Master, .modal = true}, ...},
//               .closedWithCard = {u"TfrmPartenerRaportare"_s},
//           })
//
// The base gives:
// - the row: `dataset()`, opened by `openKey()`; every post is optimistic (a row another operator
//   changed since it was read is refused and stays in edit); after a post the card reads its row
//   again under the key it now has;
// - the close guard: a card in edit refuses to close with "Apasati Commit sau RollBack..";
// - the hand-over: a list's "Ok" loads the chosen key into the card's dataset, shown or not;
// - the boxes and their pickers (`binding()`, see record_binding.h);
// - the side windows: a button for each, bound to the card's row as declared;
// - the navigator's "Commit", "RollBack", "+" and the others, and the right: `requireChangeRight()`
//   refuses with the read-only message on a card the operator may only look at;
// - caption translation when the card is activated.

#include "ui/close_guard.h"
#include "ui/editable_dataset.h"
#include "ui/nomenclature_form.h"
#include "ui/record_binding.h"

#include <QDialog>
#include <functional>
#include <memory>

class QGridLayout;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace ui {

// How a side window learns the card's row.
enum class SideHandOver {
    Master,   // its rows follow the card's row (a window that is no list: its property named like the key)
    Query,    // its query is replaced by `text`, whose parameter is named like the key
    Param,    // its parameter named like the key (a window that is no list: its property)
    Property, // its property named `text`
    Frm,      // its property `frm` := the card's object name; it reads the row from the card
    Nothing,  // it edits the card's own row, or needs nothing of it
};

struct SideWindow {
    QString caption;   // its button's caption
    QString className; // the window; its button stays disabled until the class is registered
    SideHandOver handOver = SideHandOver::Nothing;
    QString text;      // the query of `Query`, the property of `Property`
    bool modal = false;
};

struct CardSpec {
    QString objectName;         // also the window's title
    DatasetSpec data;           // the row; `keys` holds the key field
    QString keyParam;           // the select's key parameter
    QList<RecordField> fields;
    RecordLayout layout;
    QList<SideWindow> sideWindows;
    // A side window reads the stored row: a pending edit is posted first, and a failed post opens nothing.
    bool postBeforeSideWindow = false;
    // Windows closed whenever the card is asked to close, also when it refuses.
    QStringList closedWithCard;
    // Windows hidden once the card closes.
    QStringList hiddenOnClose;
};

class CardForm : public QDialog, public CloseGuard, public HandOverCard {
    Q_OBJECT
public:
    explicit CardForm(CardSpec spec, QWidget *parent = nullptr);
    ~CardForm() override;

    const CardSpec &cardSpec() const { return m_spec; }
    EditableDataset &dataset() { return *m_ds; }
    EditableDataset &handOverDataset() override { return *m_ds; }
    RecordBinding &binding() { return *m_binding; }
    // The key field (the first of the dataset's keys).
    QString keyField() const;
    // The current row's key; null without a row.
    QVariant currentKey() const;

    // Opens the row of `key` (null or empty: no row; typing starts a new one), read only or not.
    void openKey(const QVariant &key, bool readOnly);

    // The navigator.
    void Commit();
    void RollBack();
    void Adauga();
    void Editare();
    void Sterge();

    // A button of the card by its caption.
    QPushButton *button(const QString &caption) const;
    // Opens a side window by its button's caption, bound to the card's row.
    void openSideWindow(const QString &caption);

    // Raises the read-only message on a card the operator may not change.
    void requireChangeRight() const;
    // Shows "Apasati Commit sau RollBack.." and returns false while the row is in edit.
    bool notEditing() const;

    bool mayClose() override;

protected:
    QVBoxLayout *mainLayout() const { return m_layout; }
    // A button running `slot` under the platform's error handling; its object name is its caption.
    QPushButton *addButton(const QString &caption, QWidget *parent, std::function<void()> slot);
    // A widget placed beside a field's box, in its row.
    void placeBeside(const QString &field, QWidget *extra);
    // The side windows' buttons, `perRow` to a row, added to the main layout.
    QGridLayout *addSideWindowButtons(int perRow);
    struct NavButton {
        QString text;
        QString tip; // also the object name, after "nav_"
        std::function<void()> slot;
    };
    // The navigator's row, added to the main layout; "Commit" and "RollBack" are enabled while the row is in edit.
    QHBoxLayout *addNavigator(const QList<NavButton> &buttons);
    // After each post, once the card follows the row's key.
    virtual void rowPosted() {}
    // Once the card may close, after its side windows are hidden.
    virtual void cardClosed() {}

    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    void changeEvent(QEvent *event) override;

private:
    void closeWindows(const QStringList &classes, bool hideOnly);

    CardSpec m_spec;
    std::unique_ptr<EditableDataset> m_ds;
    RecordBinding *m_binding = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace ui
