/*
 * Turns a declared NomenclatureSpec into a working list window: search box, grid, navigator,
 * optional detail grid and buttons over editing datasets. The current row is kept both by the
 * dataset and by the grid; signals run each way, and each handler stops once the two agree.
 * Closing, "Ok", cancel, shutdown and the move of an outer master all pass the guard named in the
 * spec. For a pick, openPicker() runs another such form modally and returns it only on result 1,
 * after which pickInto() copies its fields into the current row.
 */
#include "ui/nomenclature_form.h"

#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/translation_hook.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace ui {

// Stops the caller by exception once the message is shown. Where a yes or no is needed, as in
// mayClose(), the SilentAbort is caught and turned into false.
void VerificareDs(const EditableDataset &dsD)
{
    if (dsD.isEditing()) {
        platform::showMessage(QString::fromUtf8(sharedCheckMessage));
        throw platform::SilentAbort{};
    }
}

namespace {

// A read-only dataset overrides the column's own editable flag. The picker settings are not
// carried over; the constructor gives them to the grid as cell buttons.
QList<ColumnSpec> columnSpecs(const QList<NomenclatureColumn> &columns, bool readOnly)
{
    QList<ColumnSpec> out;
    for (const NomenclatureColumn &c : columns) {
        ColumnSpec cs(c.field, c.caption);
        cs.visible = c.visible;
        cs.width = c.width;
        cs.displayFormat = c.displayFormat;
        cs.editable = c.editable && !readOnly;
        cs.choices = c.choices;
        out << cs;
    }
    return out;
}

// The grid shows the dataset's current row, and a row chosen in the grid becomes the dataset's
// (leaving a row posts it; when that fails the grid goes back to the row in edit).
void bindCurrentRow(QObject *context, DataGrid *grid, EditableDataset *ds)
{
    // The comparison ends the echo: when row 5 set here is reported back by the grid, the handler
    // below finds 5 already current in the dataset and returns.
    QObject::connect(ds, &EditableDataset::currentChanged, context, [grid](int row) {
        if (row >= 0 && grid->currentSourceRow() != row)
            grid->setCurrentSourceRow(row);
    });
    QObject::connect(grid, &DataGrid::currentRowChanged, context, [grid, ds] {
        const int row = grid->currentSourceRow();
        // A grid without a current row leaves the dataset where it is.
        if (row < 0 || row == ds->current())
            return;
        if (!platform::guarded([&] { ds->setCurrent(row); }))
            grid->setCurrentSourceRow(ds->current());
    });
}

} // namespace

// The form keeps its own copy of the spec. Handlers that run later must read m_spec, since the
// caller's spec may be gone by then; spec itself is used only while the constructor runs.
NomenclatureForm::NomenclatureForm(const NomenclatureSpec &spec, QWidget *parent)
    : QDialog(parent), m_spec(spec), m_dataset(std::make_unique<EditableDataset>(spec.data))
{
    setObjectName(spec.className.mid(1)); // the instance is named without the T
    setWindowTitle(spec.caption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(760, 520);

    m_layout = new QVBoxLayout(this);

    if (!spec.searchColumns.isEmpty()) {
        m_searchBox = new QGroupBox(spec.searchCaption, this);
        auto *sl = new QHBoxLayout(m_searchBox);
        m_searchCombo = new QComboBox(m_searchBox);
        m_searchCombo->setObjectName(QStringLiteral("cxComboBox1"));
        m_searchCombo->addItems(spec.searchColumns);
        // With a single search column the combo box is hidden but still there, as applySearch()
        // takes the column's name from it.
        m_searchCombo->setVisible(spec.searchColumns.size() > 1);
        m_searchText = new QLineEdit(m_searchBox);
        m_searchText->setObjectName(QStringLiteral("cxTextEdit1"));
        sl->addWidget(m_searchCombo);
        sl->addWidget(m_searchText, 1);
        m_layout->addWidget(m_searchBox);
        connect(m_searchText, &QLineEdit::textChanged, this, [this] {
            // errors of the search text are swallowed: the grid keeps the filter it had
            try {
                applySearch();
            } catch (...) {
            }
        });
        connect(m_searchCombo, &QComboBox::currentTextChanged, this, [this] { platform::guarded([this] { searchColumnChanged(); }); });
    }

    if (!spec.titleLabel.isEmpty()) {
        m_title = new QLabel(spec.titleLabel, this);
        m_title->setObjectName(QStringLiteral("lblTitlu"));
        QFont f = m_title->font();
        f.setBold(true);
        m_title->setFont(f);
        m_layout->addWidget(m_title);
    }

    m_grid = new DataGrid(this);
    m_grid->setStyleSheetName(QStringLiteral("StandardKUV"));
    m_grid->setFilterRowVisible(spec.filterRow);
    for (const NomenclatureColumn &c : spec.columns) {
        if (!c.picker.isEmpty()) {
            const QString field = c.field;
            m_grid->setCellButton(field, [this, field](int row) {
                // The button may be clicked in a row that is not current, and pickInto() writes to
                // the dataset's current row, so the clicked row has to become current first.
                m_dataset->setCurrent(row);
                pickInto(field);
            });
            enableWhenRegistered(m_grid, field, c.picker);
        }
    }
    m_grid->setColumns(columnSpecs(spec.columns, spec.data.readOnly));
    m_grid->setSource(m_dataset.get());
    m_layout->addWidget(m_grid, 1);

    // The navigator: moving, appending, deleting, "Commit" and "RollBack", and where we are.
    auto *nav = new QHBoxLayout;
    // Every click runs inside guarded(), so an exception from a slot ends there and does not pass
    // out through Qt's signal code.
    auto button = [&](const QString &text, const QString &tip, auto slot) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setProperty("kuvNoTranslate", true);
        connect(b, &QToolButton::clicked, this, [this, slot] { platform::guarded([this, slot] { slot(); }); });
        nav->addWidget(b);
        return b;
    };
    // Positions count in the grid's list of rows, whose entries are source rows. With 10 rows, a
    // step to 10 is held at 9 and a step to -1 at 0.
    auto move = [this](int to) {
        const auto &rows = m_grid->engine().rows();
        if (rows.empty())
            return;
        const int pos = std::clamp(to, 0, int(rows.size()) - 1);
        m_grid->setCurrentSourceRow(rows[size_t(pos)]);
    };
    // Negative when the current row is not in the grid's list; both "<" and ">" then land on a row
    // near the start, thanks to the clamping in move.
    auto position = [this] { return m_grid->engine().positionOf(m_dataset->current()); };
    button(QStringLiteral("|<"), QStringLiteral("Prima"), [move] { move(0); });
    button(QStringLiteral("<"), QStringLiteral("Anterioara"), [move, position] { move(position() - 1); });
    button(QStringLiteral(">"), QStringLiteral("Urmatoarea"), [move, position] { move(position() + 1); });
    button(QStringLiteral(">|"), QStringLiteral("Ultima"), [this, move] { move(int(m_grid->engine().rows().size()) - 1); });
    if (!spec.data.readOnly && spec.data.canInsert)
        button(QStringLiteral("+"), QStringLiteral("Adauga"), [this] { m_dataset->append(); });
    if (!spec.data.readOnly && spec.data.canDelete)
        button(QStringLiteral("-"), QStringLiteral("Sterge"), [this] { Delete(); });
    if (!spec.data.readOnly) {
        m_commit = button(QStringLiteral("Commit"), QStringLiteral("Commit"), [this] { Commit(); });
        m_rollback = button(QStringLiteral("RollBack"), QStringLiteral("RollBack"), [this] { RollBack(); });
    }
    button(QStringLiteral("Refresh"), QStringLiteral("Reciteste"), [this] { m_dataset->refresh(); });
    m_info = new QLabel(this);
    m_info->setProperty("kuvNoTranslate", true);
    nav->addWidget(m_info, 1);
    m_layout->addLayout(nav);

    if (spec.detail.present()) {
        // The second grid: the rows of the first grid's current row, with their own navigator.
        m_detail = std::make_unique<EditableDataset>(spec.detail.data);
        // Only a detail row in edit holds the master where it is; a master row in edit is posted
        // as the master leaves it.
        m_detail->masterMayMove = [this](EditableDataset &d) {
            switch (m_spec.guard) {
            case CloseGuardKind::Standard:
            case CloseGuardKind::Unposted:
                // Standard asks isEditing(), Unposted asks modified(). A detail row in edit for
                // which modified() is false therefore stops the master under Standard, while under
                // Unposted it passes and detailsLetMasterMove() posts it.
                if (m_spec.guard == CloseGuardKind::Standard ? d.isEditing() : d.modified()) {
                    platform::showMessage(guardMessage());
                    return false;
                }
                return true;
            case CloseGuardKind::SharedCheck:
                try {
                    // The check reports by exception; it becomes a plain refusal here, and
                    // detailsLetMasterMove() then throws its own SilentAbort to stop the move.
                    VerificareDs(d);
                } catch (const platform::SilentAbort &) {
                    return false;
                }
                return true;
            case CloseGuardKind::None:
                return true;
            }
            return true;
        };
        // Pairs the fields and fills the detail's parameters from the master at once; readOnShow()
        // later reads the rows with them.
        m_detail->setMaster(m_dataset.get(), spec.detail.masterFields, spec.detail.detailFields);
        m_detailGrid = new DataGrid(this);
        m_detailGrid->setObjectName(QStringLiteral("detailGrid"));
        m_detailGrid->setStyleSheetName(QStringLiteral("StandardKUV"));
        m_detailGrid->setColumns(columnSpecs(spec.detail.columns, spec.detail.data.readOnly));
        m_detailGrid->setSource(m_detail.get());
        m_layout->addWidget(m_detailGrid, 1);
        bindCurrentRow(this, m_detailGrid, m_detail.get());
        auto *dnav = new QHBoxLayout;
        auto dbutton = [&](const QString &text, const QString &tip, auto slot) {
            auto *b = new QToolButton(this);
            b->setText(text);
            b->setToolTip(tip);
            b->setProperty("kuvNoTranslate", true);
            connect(b, &QToolButton::clicked, this, [slot] { platform::guarded([slot] { slot(); }); });
            dnav->addWidget(b);
        };
        EditableDataset *d = m_detail.get();
        if (!spec.detail.data.readOnly) {
            if (spec.detail.data.canInsert)
                dbutton(QStringLiteral("+"), QStringLiteral("Adauga"), [d] { d->append(); });
            if (spec.detail.data.canDelete)
                dbutton(QStringLiteral("-"), QStringLiteral("Sterge"), [d] {
                    // Without a current row there is nothing to delete, so the question is not
                    // asked either.
                    if (d->current() >= 0 && platform::askYesNo(QString::fromUtf8(deleteQuestion)))
                        d->remove();
                });
            dbutton(QStringLiteral("Commit"), QStringLiteral("Commit"), [d] { d->post(); });
            dbutton(QStringLiteral("RollBack"), QStringLiteral("RollBack"), [d] { d->cancel(); });
        }
        dbutton(QStringLiteral("Refresh"), QStringLiteral("Reciteste"), [d] { d->refresh(); });
        dnav->addStretch(1);
        m_layout->addLayout(dnav);
    }

    m_buttons = new QHBoxLayout;
    if (spec.exportButtons)
        m_buttons->addWidget(new ExportBar(this, m_grid));
    if (spec.printButton) {
        auto *print = new QPushButton(QStringLiteral("Print"), this);
        connect(print, &QPushButton::clicked, this, [this] {
            platform::guarded([this] {
                QPrinter printer(QPrinter::HighResolution);
                QPrintDialog dialog(&printer, this);
                m_grid->setPrintTitle(windowTitle());
                if (dialog.exec() == QDialog::Accepted)
                    m_grid->print(&printer);
            });
        });
        m_buttons->addWidget(print);
    }
    m_buttons->addStretch(1);
    if (spec.queryButton) {
        m_query = new QPushButton(QStringLiteral("Query"), this);
        connect(m_query, &QPushButton::clicked, this, [this] {
            platform::guarded([this] {
                // The first press opens the dataset and later ones reread it. The current row then
                // changes only if it is not among the rows shown.
                if (m_dataset->isOpen())
                    m_dataset->refresh();
                else
                    m_dataset->open();
                currentToVisible(false);
            });
        });
        m_buttons->addWidget(m_query);
    }
    m_ok = new QPushButton(spec.okCaption, this);
    m_ok->setDefault(true);
    // 1 is the value of QDialog::Accepted; done() and openPicker() both compare against it.
    connect(m_ok, &QPushButton::clicked, this, [this] { done(1); });
    m_buttons->addWidget(m_ok);
    if (spec.cancelButton) {
        m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
        connect(m_cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
        m_buttons->addWidget(m_cancel);
    }
    m_layout->addLayout(m_buttons);
    if (spec.okKey) {
        // the key clicks "Ok" wherever the focus is in the window
        auto *okKey = new QShortcut(QKeySequence(spec.okKey), this);
        okKey->setContext(Qt::WindowShortcut);
        connect(okKey, &QShortcut::activated, m_ok, &QPushButton::click);
    }

    // Connected only now because updateNavigator() writes to m_info, which has to exist before the
    // first signal arrives.
    connect(m_dataset.get(), &EditableDataset::stateChanged, this, [this] { updateNavigator(); });
    connect(m_dataset.get(), &EditableDataset::currentChanged, this, [this](int row) {
        if (row >= 0 && m_grid->currentSourceRow() != row)
            m_grid->setCurrentSourceRow(row);
        updateNavigator();
    });
    connect(m_grid, &DataGrid::currentRowChanged, this, [this] { syncCurrentFromGrid(); });
    connect(m_grid, &DataGrid::layoutChanged, this, [this] {
        // a new filter (inactive filter, search box, filter row, filter panel) starts on its first row
        const bool filterChanged = m_grid->engine().filter() != m_seenFilter || m_grid->engine().filterActive() != m_seenFilterActive;
        // Remembered before the row is moved: should that move bring layoutChanged round again,
        // the nested pass finds no new filter and does not jump to the first row once more.
        m_seenFilter = m_grid->engine().filter();
        m_seenFilterActive = m_grid->engine().filterActive();
        platform::guarded([&] { currentToVisible(filterChanged); });
        updateNavigator();
    });

    // The inactive filter: rows whose "discontinued" is true or null are hidden.
    if (spec.inactiveFilter)
        m_grid->setFilter({{QStringLiteral("discontinued"), FilterOp::Equal, false}});
    // This has to follow the inactive filter: the call above sets the whole list, while
    // applySearch() adds its condition to the list in force. The search starts on the first column
    // with the pattern "%".
    if (m_searchCombo)
        searchColumnChanged();
    // Runs last, so the form's own setup finds the widgets, connections and filters in place and
    // can change them.
    if (m_spec.setup)
        m_spec.setup(*this);
}

NomenclatureForm::~NomenclatureForm()
{
    // The datasets are members and are destroyed before the QDialog base deletes its child
    // widgets, so the grid has to let go of its source while that still exists.
    m_grid->setSource(nullptr);
}

void NomenclatureForm::syncCurrentFromGrid()
{
    const int row = m_grid->currentSourceRow();
    if (row < 0 || row == m_dataset->current())
        return;
    // leaving a row posts it; when that fails the grid goes back to the row in edit
    if (!platform::guarded([&] { m_dataset->setCurrent(row); }))
        m_grid->setCurrentSourceRow(m_dataset->current());
}

// False both without a current row and when the filter hides it.
bool NomenclatureForm::currentIsShown() const
{
    const int row = m_dataset->current();
    return row >= 0 && m_grid->engine().positionOf(row) >= 0;
}

// Moves to the first row shown, if always is set or the current row is hidden. With rows 4, 7, 2
// shown and 7 current, false stays on 7 and true goes to 4. A dataset in edit is left alone, since
// leaving its row would post it.
void NomenclatureForm::currentToVisible(bool always)
{
    if (!m_dataset->isOpen() || m_dataset->isEditing())
        return;
    const auto &rows = m_grid->engine().rows();
    if (rows.empty() || (!always && currentIsShown()))
        return;
    // Taken by value, because rows refers to the engine's own list, which may change when
    // setCurrent() posts a row.
    const int first = rows.front();
    if (m_dataset->current() != first)
        m_dataset->setCurrent(first);
    if (m_grid->currentSourceRow() != first)
        m_grid->setCurrentSourceRow(first);
}

void NomenclatureForm::updateNavigator()
{
    // Positions start at 0, so the third of 12 rows reads "Inregistrarea 3 din 12". The total
    // counts the rows left by the filter, not all rows of the dataset. Without a shown current row
    // the position is negative.
    const int pos = m_grid->engine().positionOf(m_dataset->current());
    m_info->setText(QStringLiteral("Inregistrarea %1 din %2").arg(pos + 1).arg(m_grid->engine().rows().size()));
    if (m_commit)
        m_commit->setEnabled(m_dataset->isEditing());
    if (m_rollback)
        m_rollback->setEnabled(m_dataset->isEditing());
}

// Exchanges only the search box's own condition and keeps the others, such as the inactive filter.
// The text "bu" on column judet becomes judet Like "bu%"; an empty text leaves the pattern "%".
void NomenclatureForm::applySearch()
{
    if (!m_searchCombo)
        return;
    QList<FilterCondition> filter = m_grid->engine().filter();
    // The old item is found by its value. If the filter was replaced elsewhere and no longer holds
    // it, nothing is removed and the new item is simply added.
    if (m_hasSearchItem)
        filter.removeOne(m_searchItem);
    m_searchItem = FilterCondition{m_searchCombo->currentText(), FilterOp::Like, m_searchText->text() + QLatin1Char('%')};
    m_hasSearchItem = true;
    filter << m_searchItem;
    m_grid->setFilter(filter);
}

void NomenclatureForm::searchColumnChanged()
{
    // the text empties (which filters the old column), then the item moves to the new column
    {
        // With the signal held back, clearing does not run applySearch() through textChanged; the
        // single call below sets the new column and the empty text together.
        const QSignalBlocker block(m_searchText);
        m_searchText->clear();
    }
    applySearch();
}

// exec() makes the window modal, and done() relies on isModal() to tell a pick from ordinary use.
int NomenclatureForm::pick()
{
    return exec();
}

// Lets the operator choose a row in the column's picker and copies its fields into the current
// row. The query and parameters of the call come from pickerCall, when given, which can look at
// this form first.
void NomenclatureForm::pickInto(const QString &field)
{
    const auto it = std::find_if(m_spec.columns.begin(), m_spec.columns.end(),
                                 [&](const NomenclatureColumn &c) { return c.field == field; });
    if (it == m_spec.columns.end() || it->picker.isEmpty())
        return;
    NomenclatureForm *picker = openPicker(it->picker, it->pickerCall ? it->pickerCall(*this) : PickerCall{});
    if (!picker)
        return; // cancelled: nothing changes
    if (it->beforeCopy)
        it->beforeCopy(*this, *picker); // a refusal leaves the row as it was
    // Each empty list stands for the column's own field alone. The lists are paired by position up
    // to the shorter one: two picker fields with one target copy only the first.
    const QStringList from = it->pickerFields.isEmpty() ? QStringList{field} : it->pickerFields;
    const QStringList to = it->targetFields.isEmpty() ? QStringList{field} : it->targetFields;
    for (int i = 0; i < from.size() && i < to.size(); ++i)
        m_dataset->setField(to[i], picker->dataset().field(from[i]));
    if (it->postAfterCopy)
        m_dataset->post();
}

QString NomenclatureForm::guardMessage() const
{
    return m_spec.guardMessage.isEmpty() ? QString::fromUtf8(commitOrRollbackMessage) : m_spec.guardMessage;
}

// Makes this form's dataset the detail of a dataset outside the form. The form's close guard then
// also decides whether that master may leave its row, with the same message on refusal.
void NomenclatureForm::followMaster(EditableDataset &master, const QStringList &masterFields, const QStringList &detailFields)
{
    m_dataset->masterMayMove = [this](EditableDataset &) { return mayClose(); };
    m_dataset->setMaster(&master, masterFields, detailFields);
}

// A refusal has already shown its message, so callers only have to stop. The detail counts as much
// as the main dataset, and None lets the window go even with unposted changes.
bool NomenclatureForm::mayClose()
{
    switch (m_spec.guard) {
    case CloseGuardKind::Standard:
        if (m_dataset->isEditing() || (m_detail && m_detail->isEditing())) {
            platform::showMessage(guardMessage());
            return false;
        }
        return true;
    case CloseGuardKind::SharedCheck:
        try {
            VerificareDs(*m_dataset);
            if (m_detail)
                VerificareDs(*m_detail);
        } catch (const platform::SilentAbort &) {
            return false;
        }
        return true;
    case CloseGuardKind::Unposted:
        if (m_dataset->modified() || (m_detail && m_detail->modified())) {
            platform::showMessage(guardMessage());
            return false;
        }
        return true;
    case CloseGuardKind::None:
        return true;
    }
    return true;
}

// Stricter than mayClose() for the guard None: such a form can be closed with changes still
// unposted, so they hold the shutdown here. Without changes, None and Unposted let it go on at
// once; the other cases are left to mayClose().
bool NomenclatureForm::mayShutDown()
{
    const bool modified = m_dataset->modified() || (m_detail && m_detail->modified());
    if (m_spec.guard == CloseGuardKind::None || (m_spec.guard == CloseGuardKind::Unposted && !modified)) {
        if (!modified)
            return true;
        // The form may be closed or behind others; it is brought up so that the operator sees
        // which window the message is about.
        show();
        raise();
        platform::showMessage(guardMessage());
        return false;
    }
    if (!mayClose()) {
        show();
        raise();
        return false;
    }
    return true;
}

void NomenclatureForm::Commit()
{
    m_dataset->post();
}

void NomenclatureForm::RollBack()
{
    m_dataset->cancel();
}

void NomenclatureForm::Delete()
{
    if (m_dataset->current() < 0)
        return;
    if (!platform::askYesNo(QString::fromUtf8(deleteQuestion)))
        return;
    m_dataset->remove();
}

void NomenclatureForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore from minimised is no new showing: the rows are not read again.
    if (event->spontaneous())
        return;
    // Reading comes first, since the row to show and the focus depend on its result. If a step
    // throws, the ones after it, FormShow() included, are skipped.
    platform::guarded([this] {
        readOnShow();
        if (m_dataset->current() >= 0)
            m_grid->setCurrentSourceRow(m_dataset->current());
        // the row chosen last time when it is still shown, else the first row shown
        currentToVisible(false);
        if (m_searchText && m_spec.searchFocusOnShow)
            m_searchText->setFocus();
        if (m_spec.filterRowFocusOnShow)
            m_grid->focusFilterRow(0);
        FormShow();
    });
}

void NomenclatureForm::readOnShow()
{
    // Called ahead of any reading, so it can still set the parameters or query that the reading
    // uses.
    if (m_spec.beforeShowRead)
        m_spec.beforeShowRead(*this);
    switch (m_spec.showRead) {
    case ShowRead::Refresh:
        m_dataset->refresh();
        break;
    case ShowRead::OpenOnly:
        // Rows read at an earlier showing are kept; only a closed dataset is read.
        if (!m_dataset->isOpen())
            m_dataset->open();
        break;
    case ShowRead::Reopen:
        // a row still in edit is not dropped by the new reading
        if (m_dataset->isEditing()) {
            m_dataset->refresh();
        } else {
            m_dataset->close();
            m_dataset->open();
        }
        break;
    }
    // Done last, when the master's row is settled. followMaster() rereads only an open detail, and
    // only on a move or a changed key, so a showing that finds the same master row still needs
    // this call.
    if (m_detail)
        m_detail->refresh();
}

void NomenclatureForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Qt sends this event when the window loses activation too; isActiveWindow() leaves only the
    // gain, so the form is translated each time it comes to the front.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_spec.translate)
        platform::guarded([this] { translateForm(this); });
}

void NomenclatureForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open. When the guard agrees, QDialog's own handling ends
    // in done(), which asks it again.
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Returning without QDialog::done() is what keeps the window open. The guard applies to every
// result; the checks of the row and the handover concern only "Ok" in a modal window.
void NomenclatureForm::done(int result)
{
    // "Ok" and cancel in a modal picker go through the close guard too.
    if (!mayClose())
        return;
    // A picker hands back only a row the operator sees.
    if (result == 1 && isModal() && !m_spec.handOver.cardClass.isEmpty() && m_spec.handOver.emptyWhenNoRow
        && m_grid->engine().rows().empty()) {
        // With no row in the list, an empty key goes to the card, in place of the check for a
        // chosen row below, which could not be passed.
        if (handOver(true))
            QDialog::done(result);
        return;
    }
    // A filter can hide the current row. The operator is told, the first shown row becomes
    // current, and the window stays open for another "Ok".
    if (result == 1 && isModal() && !currentIsShown()) {
        platform::showMessage(QString::fromUtf8(noRowChosenMessage));
        platform::guarded([this] { currentToVisible(false); });
        return;
    }
    // The pick counts only if the card really holds the chosen row; otherwise the list stays open.
    if (result == 1 && isModal() && !m_spec.handOver.cardClass.isEmpty() && !handOver())
        return;
    QDialog::done(result);
}

// Opens the chosen record in the card form's dataset and tells whether it is there. The dataset is
// closed before its parameter changes and opened after, so the row checked below comes from this
// key.
bool NomenclatureForm::handOver(bool empty)
{
    const HandOverSpec &h = m_spec.handOver;
    platform::WaitCursor hourglass;
    // Lets pending repaints through before the reading starts, while clicks and keys wait, so the
    // operator cannot start a second handover meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool held = false;
    const bool read = platform::guarded([&] {
        // The cast gives null both for a missing form and for one that is no HandOverCard, and
        // both end in the same error.
        auto *card = dynamic_cast<HandOverCard *>(FormRegistry::instance().get(h.cardClass));
        if (!card)
            throw platform::KuvError(QStringLiteral("Fereastra %1 nu exista").arg(h.cardClass));
        EditableDataset &ds = card->handOverDataset();
        const QVariant chosen = empty ? QVariant(QString()) : m_dataset->field(h.key);
        ds.close();
        ds.setParam(h.param, chosen);
        ds.open();
        // For key 12 the card must have a current row and, if it has the key's column, 12 in it.
        // An empty handover is the reverse: it succeeds when the card has no current row.
        held = empty ? ds.current() < 0 : ds.current() >= 0 && (!ds.hasField(h.key) || ds.field(h.key) == chosen);
    });
    // After an error read is false, and the message about a vanished row would be wrong; the list
    // just stays open.
    if (read && !held) {
        // gone since the list was read: said so, and the list shows the table as it is now
        platform::showMessage(QString::fromUtf8(rowGoneMessage));
        platform::guarded([this] {
            m_dataset->refresh();
            currentToVisible(false);
        });
    }
    return held;
}

// The spec is captured by value because the registry may build the form long after the caller's
// own spec is gone.
void registerNomenclature(const NomenclatureSpec &spec)
{
    FormRegistry::instance().add(spec.className, [spec] { return new NomenclatureForm(spec); });
}

// Runs a registered form as a picker and returns it with the chosen row current, or null when it
// was not closed by "Ok". A class that is not registered as a NomenclatureForm throws.
NomenclatureForm *openPicker(const QString &formClass, const PickerCall &call)
{
    auto *form = qobject_cast<NomenclatureForm *>(FormRegistry::instance().get(formClass));
    if (!form)
        throw platform::KuvError(QStringLiteral("Fereastra %1 nu exista").arg(formClass));
    EditableDataset &ds = form->dataset();
    // A call with neither query nor parameters leaves the picker's own in place, and Restore then
    // does nothing.
    const bool ownQuery = !call.selectSql.isEmpty() || !call.params.isEmpty();
    // The picker's own query and parameters come back whatever happens below.
    struct Restore {
        EditableDataset &ds;
        bool active;
        QString sql;
        db::Params params;
        // Runs on the normal return as well as on a throw from the reading, the callbacks or the
        // pick. It asks for no new reading, as the caller still takes fields from the chosen row
        // afterwards.
        ~Restore()
        {
            if (!active)
                return;
            ds.setSelectSql(sql);
            ds.setParams(params);
        }
    } restore{ds, ownQuery, ds.spec().selectSql, ds.params()};
    if (ownQuery) {
        if (ds.isEditing()) {
            // a row typed into the picker elsewhere is neither dropped nor offered in another list
            platform::showMessage(form->guardMessage());
            throw platform::SilentAbort{};
        }
        if (!call.selectSql.isEmpty())
            ds.setSelectSql(call.selectSql);
        // The call's parameters are laid over the picker's own; those it does not name keep their
        // values.
        for (auto it = call.params.begin(); it != call.params.end(); ++it)
            ds.setParam(it.key(), it.value());
        // nothing of another call's list is offered, not even when this call's read fails
        ds.close();
        ds.open();
    }
    // Any query of the call is in force and read by now, but the window is not yet shown; showing
    // it reads again as its spec says.
    if (call.beforeOpen)
        call.beforeOpen(*form);
    const int result = form->pick();
    // Called after a cancel too, with the result to tell the cases apart, and before the picker's
    // own query comes back.
    if (call.afterClose)
        call.afterClose(*form, result);
    return result == 1 ? form : nullptr;
}

} // namespace ui
