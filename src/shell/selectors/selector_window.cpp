/*
 * Modal check-lists in which the operator ticks rows of a temporary table. The shared window
 * builds its controls from a SelectorSpec, and the derived selectors differ only in the spec they
 * pass. prepare() has to run first, since it makes the table and the dataset that the grid and the
 * filter work on. The ticks live in the table and not in the window, so a pending edit is posted
 * before the rows are read again or the window is accepted. tickedList() then reads them back over
 * the same connection.
 */
#include "shell/selectors/selector_window.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "ui/data_grid.h"
#include "ui/translation_hook.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell::selectors {

using namespace Qt::StringLiterals;

SelectorWindow::SelectorWindow(SelectorSpec spec, QWidget *parent) : QDialog(parent), m_spec(std::move(spec))
{
    setObjectName(m_spec.objectName);
    setWindowTitle(m_spec.caption);
    setModal(true);
    resize(640, 560);

    auto *layout = new QVBoxLayout(this);
    // Without filter choices the box, the edit and the multiple-selection button are not made and
    // their pointers stay null, so code that uses them has to test m_filterEdit first.
    if (!m_spec.filterChoices.isEmpty()) {
        auto *row = new QHBoxLayout;
        // Each item carries its column name as data. applyFilter() and selectMultiple() take the
        // column from the current item, also when the box is hidden, so it has to exist even for a
        // single choice.
        m_filterChoice = new QComboBox(this);
        m_filterChoice->setObjectName(u"cmbFiltru"_s);
        for (const auto &[caption, column] : m_spec.filterChoices)
            m_filterChoice->addItem(caption, column);
        // a single choice needs no box
        m_filterChoice->setVisible(m_spec.filterChoices.size() > 1 || !m_spec.multipleSelection);
        m_filterEdit = new QLineEdit(this);
        m_filterEdit->setObjectName(u"edtFiltru"_s);
        row->addWidget(m_filterChoice);
        row->addWidget(m_filterEdit, 1);
        if (m_spec.multipleSelection) {
            m_multiple = new QPushButton(u"Selectie multipla"_s, this);
            m_multiple->setObjectName(u"btnSelectieMultipla"_s);
            row->addWidget(m_multiple);
            connect(m_multiple, &QPushButton::clicked, this, [this] { platform::guarded([this] { selectMultiple(); }); });
        }
        layout->addLayout(row);
        // Connected after the items were added, so filling the box starts no filtering. Signals
        // that come before prepare() end at the dataset test in applyFilter().
        connect(m_filterEdit, &QLineEdit::textChanged, this,
                [this] { platform::guarded([this] { applyFilter(false); }); });
        connect(m_filterChoice, &QComboBox::currentIndexChanged, this,
                [this] { platform::guarded([this] { applyFilter(false); }); });
    }
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(u"grdSelectie"_s);
    QList<ui::ColumnSpec> columns;
    for (const auto &[field, caption] : m_spec.columns) {
        ui::ColumnSpec c(field, caption);
        // The grid opens only the tick for editing; prepare() puts the same rule on the dataset,
        // for changes that reach it by another way.
        c.editable = field == QLatin1StringView(tickColumn);
        columns << c;
    }
    m_grid->setColumns(columns);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_accepta = new QPushButton(u"Accepta"_s, this);
    m_accepta->setObjectName(u"btnAccepta"_s);
    buttons->addWidget(m_accepta);
    layout->addLayout(buttons);
    connect(m_accepta, &QPushButton::clicked, this, [this] { platform::guarded([this] { accepta(); }); });
}

// Can be called again on the same window: the table and the dataset are replaced, and the typed
// filter is cleared.
void SelectorWindow::prepare(db::Conn conn, const QString &createSelect, const db::Params &params)
{
    m_conn = conn;
    // Temporary: the table belongs to this session, so another client's choices never mix with ours.
    db::dmKUV().exec(conn, u"drop table if exists pg_temp."_s + m_spec.table);
    // The select fixes the columns of the table, so it has to yield da_nu_listare as a boolean,
    // the key, and the columns named in the spec; the statements below use them by name.
    db::dmKUV().exec(conn, u"create temporary table "_s + m_spec.table + u" as "_s + createSelect, params);

    delete m_dataset;
    m_dataset = new ui::EditableDataset({.conn = conn,
                                         .table = m_spec.table,
                                         .keys = {m_spec.key},
                                         .refreshAfterPost = false,
                                         .canInsert = false,
                                         .canDelete = false},
                                        this);
    // Throwing here refuses a change to a field other than the tick before it is made.
    m_dataset->beforeFieldChange = [](ui::EditableDataset &, const QString &field, const QVariant &) {
        if (field != QLatin1StringView(tickColumn))
            throw platform::SilentAbort{};
    };
    m_grid->setSource(m_dataset);
    if (m_filterEdit) {
        // Clearing a non-empty edit would emit textChanged and run applyFilter() once more than
        // needed; the one call below is enough.
        const QSignalBlocker block(m_filterEdit);
        m_filterEdit->clear();
    }
    // This is also the first open: the new dataset has no select until applyFilter() sets one.
    applyFilter(false);
}

void SelectorWindow::dropTable()
{
    if (m_dataset)
        m_dataset->close();
    // The pg_temp prefix keeps the drop away from a permanent table of the same name, and "if
    // exists" lets the call pass when the table is already gone.
    db::dmKUV().exec(m_conn, u"drop table if exists pg_temp."_s + m_spec.table);
}

void SelectorWindow::postPending()
{
    if (m_dataset && m_dataset->isEditing())
        m_dataset->post();
}

// Builds the select anew and reopens the dataset. With tickedOnly the typed text is ignored;
// otherwise an empty text shows all rows. For "ab" on the column partener the condition is
// partener like 'ab%', so the match is on the start of the value.
void SelectorWindow::applyFilter(bool tickedOnly)
{
    if (!m_dataset)
        return;
    // Posted first, so that the select below reads the tick the operator has just made.
    postPending();
    const QString order = u" order by "_s + m_spec.key;
    QString sql = u"select * from "_s + m_spec.table;
    // Drops pFiltru left by an earlier filter, as the select without a typed filter has no such
    // parameter.
    m_dataset->setParams({});
    if (tickedOnly) {
        sql += u" where "_s + QLatin1StringView(tickColumn);
    } else if (m_filterEdit && !m_filterEdit->text().isEmpty()) {
        // the column is one of the declared choices, never the operator's text
        sql += u" where "_s + m_filterChoice->currentData().toString() + u" like :pFiltru"_s;
        m_dataset->setParam(u"pFiltru"_s, m_filterEdit->text() + u'%');
    }
    m_dataset->setSelectSql(sql + order);
    m_dataset->close();
    m_dataset->open();
}

// Ticks on the server the rows whose column starts with the typed text, in either letter case:
// "ab" also ticks "Abc". Ticks made before stay, so several patterns can be gathered one after
// another. An empty text gives the pattern '%', which ticks each row where the column is not null.
void SelectorWindow::selectMultiple()
{
    if (!m_dataset || !m_filterEdit)
        return;
    postPending();
    // the pattern is bound; no escape character, so '\' is an ordinary character of it
    db::dmKUV().exec(m_conn,
                     u"update "_s + m_spec.table + u" set "_s + QLatin1StringView(tickColumn) + u" = true where "_s
                         + m_filterChoice->currentData().toString() + u" ilike :pFiltru escape ''"_s,
                     {{u"pFiltru"_s, m_filterEdit->text() + u'%'}});
    // Shows the whole selection so far; the next change of the filter text or column goes back to
    // the filtered rows.
    applyFilter(true);
}

void SelectorWindow::accepta()
{
    // If the post throws, accept() is not reached and the window stays open with the edit.
    postPending();
    accept();
}

// Reads the table and not the grid, so ticks hidden by the filter count too, while an unposted one
// does not. The column name goes into the SQL as it stands and must be a column of the table.
// Ticked values A and O'B give 'A','O''B'. With no tick string_agg yields null, which coalesce
// turns into an empty text.
QString SelectorWindow::tickedList(const QString &column) const
{
    const db::RowSet rs = db::dmKUV().query(
        m_conn, u"select coalesce(string_agg(quote_literal("_s + column + u"), ',' order by "_s + m_spec.key
                    + u"), '') as lista from "_s + m_spec.table + u" where "_s + QLatin1StringView(tickColumn));
    return rs.isEmpty() ? QString() : rs.text(0, 0);
}

void SelectorWindow::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // The event comes both when the window gains and when it loses activation; the second test
    // keeps the translation to the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        platform::guarded([this] { ui::translateForm(this); });
}

namespace {
// Shared first column of the selectors; its field name is what the window's constructor compares
// to make the column editable.
const QPair<QString, QString> tick{QString::fromLatin1(tickColumn), u"Selectie"_s};
}

// One choice together with multiple selection: the column box is hidden and the filter works on
// partener.
TfrmPartener_select::TfrmPartener_select(QWidget *parent)
    : SelectorWindow({.objectName = u"frmPartener_select"_s,
                      .caption = u"Selectie Parteneri"_s,
                      .table = u"temp_partener_listare"_s,
                      .key = u"partener"_s,
                      .columns = {tick, {u"partener"_s, u"Partener"_s}, {u"gr_partener"_s, u"GrupaPartener"_s},
                                  {u"cod_cci"_s, u"CodFiscal"_s}, {u"localit"_s, u"Localitate"_s}},
                      .filterChoices = {{u"Partener"_s, u"partener"_s}},
                      .multipleSelection = true},
                     parent)
{
}

// No filter choices, so the window has just the grid and the button, and applyFilter() lists all
// groups by key.
TfrmGrupe_partener_select::TfrmGrupe_partener_select(QWidget *parent)
    : SelectorWindow({.objectName = u"frmGrupe_partener_select"_s,
                      .caption = u"Selectie Grupe Parteneri"_s,
                      .table = u"temp_grupe_partener_listare"_s,
                      .key = u"gr_partener"_s,
                      .columns = {tick, {u"gr_partener"_s, u"GrupaPartener"_s},
                                  {u"grupa_partener"_s, u"Denumire"_s}}},
                     parent)
{
}

// Two choices keep the column box visible; picking CodArticol moves the filter to cod_art at once,
// with the typed text unchanged.
TfrmArticol_Select::TfrmArticol_Select(QWidget *parent)
    : SelectorWindow({.objectName = u"frmArticol_Select"_s,
                      .caption = u"Selectie Articole"_s,
                      .table = u"temp_articol_listare"_s,
                      .key = u"articol"_s,
                      .columns = {tick, {u"articol"_s, u"Articol"_s}, {u"grupa_articol"_s, u"GrupaArticol"_s},
                                  {u"cod_art"_s, u"CodArticol"_s}},
                      .filterChoices = {{u"Articol"_s, u"articol"_s}, {u"CodArticol"_s, u"cod_art"_s}}},
                     parent)
{
}

TfrmGrupe_articol_select::TfrmGrupe_articol_select(QWidget *parent)
    : SelectorWindow({.objectName = u"frmGrupe_articol_select"_s,
                      .caption = u"Selectie Grupe Articole"_s,
                      .table = u"temp_grupe_articol_listare"_s,
                      .key = u"grupa_articol"_s,
                      .columns = {tick, {u"grupa_articol"_s, u"GrupaArticol"_s},
                                  {u"grupa_articol_sup"_s, u"GrupaSuperioara"_s}}},
                     parent)
{
}

// A single choice without multiple selection, so the column box stays visible with its one entry.
TfrmComisionar_Select::TfrmComisionar_Select(QWidget *parent)
    : SelectorWindow({.objectName = u"frmComisionar_Select"_s,
                      .caption = u"Selectie Comisionari"_s,
                      .table = u"temp_comisionar_listare"_s,
                      .key = u"comisionar"_s,
                      .columns = {tick, {u"comisionar"_s, u"Comisionar"_s}},
                      .filterChoices = {{u"Comisionar"_s, u"comisionar"_s}}},
                     parent)
{
}

TfrmLoc_select::TfrmLoc_select(QWidget *parent)
    : SelectorWindow({.objectName = u"frmLoc_select"_s,
                      .caption = u"Selectie Locuri"_s,
                      .table = u"temp_loc_listare"_s,
                      .key = u"loc"_s,
                      .columns = {tick, {u"loc"_s, u"Loc"_s}}},
                     parent)
{
}

} // namespace shell::selectors
