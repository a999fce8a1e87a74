#pragma once

// The boxes of a card over one row of an editing dataset, declared rather than written one by one:
//
//     RecordBinding binding(ds, {
//         {.field = u"partener"_s, .caption = u"Partener"_s, .length = 100},
//         {.field = u"discontinued"_s, .caption = u"*Discontinued"_s, .kind = FieldKind::Check},
//         {.field = u"tara"_s, .caption = u"Tara"_s, .group = u" Adresa noua"_s, .length = 3,
//          .picker = u"TfrmTara"_s},
//     }, parent);
//
// Each box shows the dataset's current row and writes what the operator types into it at once
// (the row goes into edit, or a new row starts on an empty dataset); a change the dataset refuses
// (read only, not a value of the column) is said and the box shows the row again. Stored values
// are shown in the operator's format (see box_text.h).

#include "ui/editable_dataset.h"
#include "ui/nomenclature_form.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class QGroupBox;
class QToolButton;
class QWidget;

namespace ui {

enum class FieldKind {
    Text,    // one line, at most `length` characters
    Memo,    // several lines
    Integer, // digits only
    Number,  // a typed number (sign, digits, one decimal mark)
    Date,    // dd.mm.yyyy or empty
    Check,   // yes/no
    List,    // one of `items`, or empty
};

struct RecordField {
    QString field;
    QString caption;  // the label; a check box's own text
    QString group;    // the group box it sits in; empty: the area above the groups
    QString subgroup; // a group box inside `group`
    FieldKind kind = FieldKind::Text;
    int length = 0;   // at most this many characters; 0: as many as the column takes
    bool readOnly = false;
    QStringList items;         // the values of a list
    QString picker;            // form class opened by the "..." next to the box
    QStringList pickerFields;  // the picker row's fields copied ...
    QStringList targetFields;  // ... into these fields of the row (default: this field)
    // How the picker is opened (a re-filtered picker, parameters); empty: as it stands.
    std::function<PickerCall()> pickerCall;
    // The values copied into `targetFields` when they are read elsewhere than from the picker's
    // current row (a list that hands its choice over to a card); empty: `pickerFields`.
    std::function<QList<QVariant>(NomenclatureForm &picker)> pickerValues;
};

// Where the boxes sit: the area above the groups in `topColumns` columns of boxes, followed by
// the `topGroups` (check boxes in `checkColumns` columns); under them the other groups, side by
// side in `columns` columns.
struct RecordLayout {
    int columns = 3;
    int topColumns = 1;
    QStringList topGroups;
    int checkColumns = 1;
};

class RecordBinding : public QObject {
    Q_OBJECT
public:
    // Builds the boxes of `fields` into a widget laid out as `layout` says.
    RecordBinding(EditableDataset &dataset, const QList<RecordField> &fields, QWidget *parent, const RecordLayout &layout = {});

    // The boxes, laid out; the caller places it.
    QWidget *widget() const { return m_widget; }
    // The box of a field (a QLineEdit, QPlainTextEdit, QCheckBox or QComboBox), its "..." button, a
    // group box (or a group inside a group) by its caption.
    QWidget *editor(const QString &field) const;
    QToolButton *pickerButton(const QString &field) const;
    QGroupBox *group(const QString &caption) const;
    const RecordField *declaration(const QString &field) const;

    // Opens the field's picker; on "Ok" the row goes into edit and the chosen row's fields are
    // copied into it, not posted. Cancel changes nothing.
    void pickInto(const QString &field);

    // Shows the dataset's current row in every box.
    void load();

signals:
    // The focus left a field's box.
    void editorLeft(const QString &field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        RecordField decl;
        QWidget *editor = nullptr;
        QToolButton *button = nullptr;
    };
    QWidget *makeEditor(Entry &entry, QWidget *parent);
    void loadEntry(const Entry &entry);
    // Writes a box's value into the row; a refusal is shown and the box shows the row again.
    void write(const QString &field, const QVariant &value);
    // Whether a typed text is complete enough to be written while the operator types.
    bool complete(const Entry &entry, const QString &text) const;

    EditableDataset &m_ds;
    QWidget *m_widget = nullptr;
    QList<QString> m_order;
    QHash<QString, Entry> m_entries;
    QHash<QString, QGroupBox *> m_groups;
    bool m_loading = false;
    QString m_writing;
};

} // namespace ui
