#include "ui/record_binding.h"

#include "platform/convert.h"
#include "platform/errors.h"
#include "ui/box_text.h"
#include "ui/date_edit.h"
#include "ui/form_availability.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ui {

RecordBinding::RecordBinding(EditableDataset &dataset, const QList<RecordField> &fields, QWidget *parent,
                             const RecordLayout &layout)
    : QObject(parent), m_ds(dataset)
{
    m_widget = new QWidget(parent);
    auto *outer = new QVBoxLayout(m_widget);
    outer->setContentsMargins(0, 0, 0, 0);

    // The area above the groups: its boxes filled column by column, then its groups.
    auto *topRow = new QHBoxLayout;
    outer->addLayout(topRow);
    QList<QFormLayout *> topForms;
    for (int c = 0; c < std::max(1, layout.topColumns); ++c) {
        auto *fl = new QFormLayout;
        topRow->addLayout(fl, 1);
        topForms << fl;
    }
    const auto topCount = std::count_if(fields.begin(), fields.end(), [](const RecordField &f) { return f.group.isEmpty(); });
    const int perTopColumn = std::max(1, int((topCount + topForms.size() - 1) / topForms.size()));
    auto *topGroups = new QVBoxLayout;
    outer->addLayout(topGroups);

    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    QList<QVBoxLayout *> cols;
    for (int c = 0; c < std::max(1, layout.columns); ++c) {
        auto *v = new QVBoxLayout;
        grid->addLayout(v, 0, c);
        cols << v;
    }
    QHash<QString, QFormLayout *> forms;
    QHash<QString, QGridLayout *> checkGrids;
    QHash<QString, int> checkCounts;
    int groupsBelow = 0;
    int topIndex = 0;

    // A group box: a group of its own, or one inside another.
    auto groupBox = [&](const QString &caption, QWidget *owner, QFormLayout *ownerForm) {
        if (!m_groups.contains(caption)) {
            auto *box = new QGroupBox(caption, owner);
            auto *fl = new QFormLayout(box);
            m_groups.insert(caption, box);
            forms.insert(caption, fl);
            if (ownerForm)
                ownerForm->addRow(box);
            else if (layout.topGroups.contains(caption))
                topGroups->addWidget(box);
            else
                cols[groupsBelow++ % cols.size()]->addWidget(box);
        }
        return caption;
    };

    for (const RecordField &f : fields) {
        QFormLayout *form = topForms[std::min<int>(topIndex / perTopColumn, int(topForms.size()) - 1)];
        QWidget *owner = m_widget;
        QString place;
        if (f.group.isEmpty()) {
            ++topIndex;
        } else {
            place = groupBox(f.group, m_widget, nullptr);
            if (!f.subgroup.isEmpty())
                place = groupBox(f.subgroup, m_groups.value(f.group), forms.value(f.group));
            form = forms.value(place);
            owner = m_groups.value(place);
        }
        Entry entry{f};
        QWidget *ed = makeEditor(entry, owner);
        entry.editor = ed;
        QWidget *cell = ed;
        if (!f.picker.isEmpty()) {
            auto *row = new QWidget(owner);
            auto *hl = new QHBoxLayout(row);
            hl->setContentsMargins(0, 0, 0, 0);
            ed->setParent(row);
            hl->addWidget(ed, 1);
            entry.button = new QToolButton(row);
            entry.button->setText(QStringLiteral("..."));
            entry.button->setObjectName(QStringLiteral("btn_") + f.field);
            entry.button->setProperty("kuvNoTranslate", true);
            hl->addWidget(entry.button);
            const QString field = f.field;
            connect(entry.button, &QToolButton::clicked, this, [this, field] { platform::guarded([&] { pickInto(field); }); });
            enableWhenRegistered(entry.button, f.picker);
            cell = row;
        }
        if (f.kind == FieldKind::Check && !place.isEmpty() && layout.checkColumns > 1) {
            // the check boxes of a group side by side, row after row
            QGridLayout *checks = checkGrids.value(place);
            if (!checks) {
                auto *holder = new QWidget(owner);
                checks = new QGridLayout(holder);
                checks->setContentsMargins(0, 0, 0, 0);
                form->addRow(holder);
                checkGrids.insert(place, checks);
            }
            const int i = checkCounts[place]++;
            cell->setParent(checks->parentWidget());
            checks->addWidget(cell, i / layout.checkColumns, i % layout.checkColumns);
        } else if (f.kind == FieldKind::Check) {
            form->addRow(cell);
        } else {
            form->addRow(f.caption, cell);
        }
        m_order << f.field;
        m_entries.insert(f.field, entry);
    }
    for (QVBoxLayout *v : cols)
        v->addStretch(1);

    connect(&m_ds, &GridSource::reset, this, [this] { load(); });
    connect(&m_ds, &EditableDataset::currentChanged, this, [this] { load(); });
    connect(&m_ds, &EditableDataset::stateChanged, this, [this] { load(); });
    connect(&m_ds, &GridSource::rowChanged, this, [this](int row) {
        if (row == m_ds.current())
            load();
    });
    load();
}

QWidget *RecordBinding::makeEditor(Entry &entry, QWidget *parent)
{
    const RecordField &f = entry.decl;
    const QString field = f.field;
    QWidget *ed = nullptr;
    switch (f.kind) {
    case FieldKind::Check: {
        auto *cb = new QCheckBox(f.caption, parent);
        cb->setEnabled(!f.readOnly);
        connect(cb, &QCheckBox::clicked, this, [this, field](bool on) { write(field, on); });
        ed = cb;
        break;
    }
    case FieldKind::List: {
        auto *cb = new QComboBox(parent);
        cb->addItems(f.items);
        cb->setCurrentIndex(-1);
        cb->setEnabled(!f.readOnly);
        connect(cb, &QComboBox::activated, this, [this, field, cb](int index) {
            write(field, index < 0 ? QVariant() : QVariant(cb->itemText(index)));
        });
        ed = cb;
        break;
    }
    case FieldKind::Memo: {
        auto *te = new QPlainTextEdit(parent);
        te->setReadOnly(f.readOnly);
        te->setTabChangesFocus(true);
        te->setMaximumHeight(70);
        connect(te, &QPlainTextEdit::textChanged, this, [this, field, te] {
            if (!m_loading)
                write(field, te->toPlainText());
        });
        ed = te;
        break;
    }
    default: {
        QLineEdit *le = f.kind == FieldKind::Date ? new DateEdit(parent) : new QLineEdit(parent);
        le->setReadOnly(f.readOnly);
        if (f.length > 0)
            le->setMaxLength(f.length);
        if (f.kind == FieldKind::Integer)
            le->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*")), le));
        connect(le, &QLineEdit::textEdited, this, [this, field, le](const QString &text) {
            const Entry &e = m_entries[field];
            if (e.decl.kind == FieldKind::Text)
                write(field, text);
            else if (text.trimmed().isEmpty())
                write(field, QVariant());
            else if (complete(e, text))
                write(field, text);
            (void)le;
        });
        connect(le, &QLineEdit::editingFinished, this, [this, field, le] {
            // a text still incomplete when the box is left is written now, and refused when it is no value
            const Entry &e = m_entries[field];
            if (e.decl.kind == FieldKind::Text || le->isReadOnly() || le->text().trimmed().isEmpty() || complete(e, le->text()))
                return;
            if (e.decl.kind == FieldKind::Date)
                return; // the date box says itself that the text is no date
            write(field, le->text());
        });
        ed = le;
        break;
    }
    }
    ed->setObjectName(f.field);
    ed->installEventFilter(this);
    return ed;
}

bool RecordBinding::complete(const Entry &entry, const QString &text) const
{
    const QString t = text.trimmed();
    switch (entry.decl.kind) {
    case FieldKind::Integer: {
        bool ok = false;
        t.toLongLong(&ok);
        return ok;
    }
    case FieldKind::Number:
        return platform::readTypedNumber(t).has_value();
    case FieldKind::Date:
        return QDate::fromString(t, QStringLiteral("dd.MM.yyyy")).isValid();
    default:
        return true;
    }
}

bool RecordBinding::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut)
        if (auto *w = qobject_cast<QWidget *>(watched); w && m_entries.contains(w->objectName()))
            emit editorLeft(w->objectName());
    return QObject::eventFilter(watched, event);
}

QWidget *RecordBinding::editor(const QString &field) const
{
    return m_entries.value(field).editor;
}

QToolButton *RecordBinding::pickerButton(const QString &field) const
{
    return m_entries.value(field).button;
}

QGroupBox *RecordBinding::group(const QString &caption) const
{
    return m_groups.value(caption);
}

const RecordField *RecordBinding::declaration(const QString &field) const
{
    const auto it = m_entries.constFind(field);
    return it == m_entries.constEnd() ? nullptr : &it->decl;
}

void RecordBinding::write(const QString &field, const QVariant &value)
{
    if (m_loading)
        return;
    m_writing = field;
    const bool ok = platform::guarded([&] { m_ds.setField(field, value); });
    m_writing.clear();
    // A read-only row shows its stored value again; a value refused as no value stays in the box as
    // typed, so the operator can mend it.
    if (!ok && m_ds.isReadOnly())
        loadEntry(m_entries.value(field));
}

void RecordBinding::load()
{
    for (const QString &field : std::as_const(m_order))
        if (field != m_writing)
            loadEntry(m_entries.value(field));
}

void RecordBinding::loadEntry(const Entry &entry)
{
    if (!entry.editor)
        return;
    const bool was = m_loading;
    m_loading = true;
    QVariant v;
    if (m_ds.isOpen() && m_ds.current() >= 0 && m_ds.hasField(entry.decl.field))
        v = m_ds.field(entry.decl.field);
    const bool isNull = !v.isValid() || v.isNull();
    switch (entry.decl.kind) {
    case FieldKind::Check:
        static_cast<QCheckBox *>(entry.editor)->setChecked(!isNull && v.toBool());
        break;
    case FieldKind::List: {
        auto *cb = static_cast<QComboBox *>(entry.editor);
        cb->setCurrentIndex(isNull ? -1 : int(cb->findText(v.toString().trimmed())));
        break;
    }
    case FieldKind::Memo: {
        auto *te = static_cast<QPlainTextEdit *>(entry.editor);
        const QString text = isNull ? QString() : v.toString();
        if (te->toPlainText() != text)
            te->setPlainText(text);
        break;
    }
    case FieldKind::Date: {
        auto *de = static_cast<DateEdit *>(entry.editor);
        if (isNull)
            de->clear();
        else
            de->setDate(v.toDate());
        break;
    }
    default: {
        auto *le = static_cast<QLineEdit *>(entry.editor);
        const int col = m_ds.isOpen() ? m_ds.indexOf(entry.decl.field) : -1;
        const QString text = isNull ? QString() : boxText(v, col >= 0 ? m_ds.columnType(col) : db::ColType::Text);
        if (le->text() != text)
            le->setText(text);
        break;
    }
    }
    m_loading = was;
}

void RecordBinding::pickInto(const QString &field)
{
    const auto it = m_entries.constFind(field);
    if (it == m_entries.constEnd() || it->decl.picker.isEmpty())
        return;
    const RecordField &d = it->decl;
    NomenclatureForm *picker = openPicker(d.picker, d.pickerCall ? d.pickerCall() : PickerCall{});
    if (!picker)
        return; // cancelled: the row stays as it was
    const QStringList from = d.pickerFields.isEmpty() ? QStringList{field} : d.pickerFields;
    const QStringList to = d.targetFields.isEmpty() ? QStringList{field} : d.targetFields;
    QList<QVariant> values;
    if (d.pickerValues)
        values = d.pickerValues(*picker);
    else
        for (const QString &f : from)
            values << picker->dataset().field(f);
    m_ds.edit();
    for (int i = 0; i < values.size() && i < to.size(); ++i)
        m_ds.setField(to[i], values[i]);
}

} // namespace ui
