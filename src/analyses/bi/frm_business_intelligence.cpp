/*
 * Prints reports defined by rows of raport_bi and lets those rows be edited. Showing the print
 * form reads the definitions; choosing one runs RaportChange, which opens or closes each filter by
 * the row's da_nu_ flags. PrintClick then gathers the open filters into a BiFilters, checks them,
 * and turns them into a title and an SQL condition for the report procedures. Both forms share
 * isPlainIdentifier, because a definition's view name enters the SQL unquoted: the editor tests it
 * before a row is posted, the print form before it builds the condition.
 */
#include "analyses/bi/frm_business_intelligence.h"

#include "analyses/base/analysis_form.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "services/report/frm_procedures.h"
#include "shell/login_state.h"
#include "ui/date_edit.h"
#include "ui/editable_dataset.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"
#include "ui/translation_hook.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

namespace analyses::bi {

using namespace Qt::StringLiterals;

namespace {

// A row whose discontinued is null is left out too, since NOT null is null in SQL; the editor
// therefore writes false into each new record.
const QString definitionsSql = u"select * from raport_bi where not discontinued order by raport_bi"_s;
// The coalesce drops null and empty keys alike, here and in the three lists below, so no blank
// entry is offered.
const QString grupaArticolSql =
    u"select grupa_articol from grupa_articol where coalesce(grupa_articol, '') <> '' order by grupa_articol"_s;
const QString articolSql = u"select articol from articol where coalesce(articol, '') <> '' order by articol"_s;
const QString grPartenerSql =
    u"select gr_partener from gr_partener where coalesce(gr_partener, '') <> '' order by gr_partener"_s;
const QString partenerSql = u"select partener from partener where coalesce(partener, '') <> '' order by partener"_s;

// Makes an SQL literal by doubling each apostrophe and adding one at both ends: O'Neil becomes
// 'O''Neil'. The dates and texts of biWhere pass through here; the view name does not.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(u'\'', u"''"_s);
    return u'\'' + t + u'\'';
}

// The box starts disabled, and typed() reads a disabled box as empty, so it filters nothing until
// RaportChange opens it. It is editable so that a text outside the list can be given; NoInsert
// keeps such a text from being added to the list.
QComboBox *lookup(QWidget *parent, const QString &name)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumContentsLength(30);
    c->setEnabled(false);
    return c;
}

// A filter the report does not ask for comes back empty whatever its box holds, and biWhere then
// writes True for it. The text is not trimmed: a single blank counts as filled.
QString typed(const QComboBox *box)
{
    return box->isEnabled() ? box->currentText() : QString();
}

// Throws and so does not return; the steps after it in the caller are skipped.
void refuseView(const QString &view)
{
    throw platform::KuvError(QString::fromUtf8(biViewInvalid).arg(view));
}

} // namespace

// An empty name fails because the first character is required, and a qualified name fails on its
// dot: v_sales passes, public.v_sales and 2sales do not. The pattern is static, so it is compiled
// once.
bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression plain(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    return plain.match(name).hasMatch();
}

// Each filter part brings its own leading comma, so the parts can follow one another in any
// combination. With 31.01.2024 as the end date alone the result is " IN PERIOADA  - 31.01.2024".
QString biTitle(const BiFilters &f)
{
    QString title;
    if (f.start.isValid() || f.end.isValid())
        title = u" IN PERIOADA "_s + (f.start.isValid() ? f.start.toString(u"dd.MM.yyyy"_s) : QString()) + u" - "_s
                + (f.end.isValid() ? f.end.toString(u"dd.MM.yyyy"_s) : QString());
    if (!f.grupaArticol.isEmpty())
        title += u", GRUPA ARTICOL = "_s + f.grupaArticol;
    if (!f.articol.isEmpty())
        title += u", ARTICOL = "_s + f.articol;
    if (!f.grupaPartener.isEmpty())
        title += u", GRUPA PARTENER = "_s + f.grupaPartener;
    if (!f.partener.isEmpty())
        title += u", PARTENER = "_s + f.partener;
    return title;
}

// With 5 January 2024 as the start date alone, the result begins " data_incep_list = '05.01.24'
// and True" and goes on with four more True. The view is joined in without quotes, so the caller
// must pass it through isPlainIdentifier first when either article filter is filled. ilike ignores
// case, and a % or _ in a typed text works as a wildcard.
QString biWhere(const BiFilters &f)
{
    const QString yes = u"True"_s;
    const QStringList conditions{
        f.start.isValid() ? u"data_incep_list = "_s + quoted(f.start.toString(u"dd.MM.yy"_s)) : yes,
        f.end.isValid() ? u"data_sf_list = "_s + quoted(f.end.toString(u"dd.MM.yy"_s)) : yes,
        f.grupaArticol.isEmpty() ? yes : f.view + u".grupa_articol ilike "_s + quoted(f.grupaArticol),
        f.articol.isEmpty() ? yes : f.view + u".articol ilike "_s + quoted(f.articol),
        f.grupaPartener.isEmpty() ? yes : u"gr_partener ilike "_s + quoted(f.grupaPartener),
        f.partener.isEmpty() ? yes : u"partener ilike "_s + quoted(f.partener),
    };
    return u' ' + conditions.join(u" and "_s) + u' ';
}

TfrmBusinessIntelligence::TfrmBusinessIntelligence()
{
    setObjectName(u"frmBusinessIntelligence"_s);
    setWindowTitle(u"Raportari BI"_s);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    m_raport = new QComboBox(this);
    m_raport->setObjectName(u"cbRaport"_s);
    m_raport->setMinimumContentsLength(30);
    m_start = new ui::DateEdit(this);
    m_start->setObjectName(u"DataInceput"_s);
    m_start->setEnabled(false);
    m_end = new ui::DateEdit(this);
    m_end->setObjectName(u"DataSfarsit"_s);
    m_end->setEnabled(false);
    m_grupaArticol = lookup(this, u"GrupaArticol"_s);
    m_articol = lookup(this, u"Articol"_s);
    m_grupaPartener = lookup(this, u"GrupaPartener"_s);
    m_partener = lookup(this, u"Partener"_s);
    const std::pair<const char *, QWidget *> rows[] = {
        {"Alegeti un raport", m_raport}, {"DataInceput", m_start},   {"DataSfarsit", m_end},
        {"GrupaArticol", m_grupaArticol}, {"Articol", m_articol}, {"GrupaPartener", m_grupaPartener},
        {"Partener", m_partener},
    };
    int r = 0;
    for (const auto &[caption, widget] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        grid->addWidget(widget, r, 1);
        ++r;
    }
    layout->addLayout(grid);
    m_print = new QPushButton(u" PRINT "_s, this);
    m_print->setObjectName(u"btnPrint"_s);
    layout->addWidget(m_print);
    layout->addStretch(1);

    // Qt emits activated for the operator's choice and not for setCurrentIndex, so the refill in
    // showEvent does not run RaportChange and leaves the filters alone.
    connect(m_raport, &QComboBox::activated, this, [this] { platform::guarded([this] { RaportChange(); }); });
    connect(m_print, &QPushButton::clicked, this, [this] { PrintClick(); });
}

void TfrmBusinessIntelligence::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from minimised was never hidden: nothing is read or reset again.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        // The definitions are read again; the chosen report and the typed filters stay.
        const QString chosen = m_raport->currentText();
        // Queried before the box is cleared: if this throws, the old list and the choice are still
        // in place.
        m_definitions = db::dmKUV().query(db::Conn::pgConn, definitionsSql);
        QStringList names;
        for (int i = 0; i < m_definitions.rowCount(); ++i)
            names << m_definitions.text(i, u"raport_bi"_s);
        m_raport->clear();
        m_raport->addItems(names);
        // Filling an empty box makes Qt select its first item; this puts the former choice back. A
        // report that is no longer listed gives -1, which leaves nothing chosen.
        m_raport->setCurrentIndex(int(names.indexOf(chosen)));
    });
}

// The same event comes when the window loses activation; isActiveWindow() leaves that case out, so
// the form is translated only on becoming active.
void TfrmBusinessIntelligence::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        platform::guarded([this] { ui::translateForm(this); });
}

// Searches by name, not by the box's index, and takes the first row if a name occurs twice. It
// also gives -1 before the first load, when m_definitions has no raport_bi column yet.
int TfrmBusinessIntelligence::definitionRow() const
{
    const QString name = m_raport->currentText();
    if (name.isEmpty() || m_definitions.indexOf(u"raport_bi"_s) < 0)
        return -1;
    for (int i = 0; i < m_definitions.rowCount(); ++i)
        if (m_definitions.text(i, u"raport_bi"_s) == name)
            return i;
    return -1;
}

// Opens or closes one filter box. Closing drops both the list and the typed text; opening reads
// the list again and keeps the text, so a filter shared by two reports survives the change between
// them.
void TfrmBusinessIntelligence::setList(QComboBox *box, bool on, const QString &sql)
{
    if (!on) {
        box->setEnabled(false);
        box->clear();
        box->setEditText(QString());
        return;
    }
    const QString text = box->currentText();
    // The query comes before any change to the box: if it fails, the items, text and enabled state
    // stay as they were.
    const db::RowSet keys = db::dmKUV().query(db::Conn::pgConn, sql);
    QStringList items;
    for (int i = 0; i < keys.rowCount(); ++i)
        items << keys.text(i, 0);
    box->clear();
    box->addItems(items);
    // Must follow clear() and addItems(): the first empties the edit field and the second selects
    // the first item, which would otherwise become an unasked filter.
    box->setEditText(text);
    box->setEnabled(true);
}

// Without a matching definition the filters stay as they are. Otherwise each flag of the row
// decides about one filter, and the lists that are on are read from the database at every choice.
void TfrmBusinessIntelligence::RaportChange()
{
    const int row = definitionRow();
    if (row < 0)
        return;
    const auto flag = [&](const char *name) { return m_definitions.toBool(row, QLatin1String(name)); };
    for (auto [box, name] : {std::pair{m_start, "da_nu_data_incep"}, std::pair{m_end, "da_nu_data_sf"}}) {
        const bool on = flag(name);
        box->setEnabled(on);
        // A date the new report does not take is emptied, so it does not reappear when a later
        // report opens the box again. A date that stays in use is kept.
        if (!on)
            box->clear();
    }
    setList(m_grupaArticol, flag("da_nu_grupa_articol"), grupaArticolSql);
    setList(m_articol, flag("da_nu_articol"), articolSql);
    setList(m_grupaPartener, flag("da_nu_grupa_partener"), grPartenerSql);
    setList(m_partener, flag("da_nu_partener"), partenerSql);
}

void TfrmBusinessIntelligence::PrintClick()
{
    // The checks come first and each leaves the lambda on failure, so a refused print neither
    // writes the period row nor calls the report procedures.
    platform::guarded([this] {
        platform::WaitCursor wait;
        report::frmProcedures();
        const int row = definitionRow();
        BiFilters f;
        f.view = row < 0 ? QString() : m_definitions.text(row, u"view"_s);
        f.start = m_start->isEnabled() ? m_start->date() : QDate();
        f.end = m_end->isEnabled() ? m_end->date() : QDate();
        f.grupaArticol = typed(m_grupaArticol);
        f.articol = typed(m_articol);
        f.grupaPartener = typed(m_grupaPartener);
        f.partener = typed(m_partener);
        // A date is required just when its box is enabled, that is, when the definition asks for
        // it. A disabled box gave an invalid QDate above and passes.
        if (m_start->isEnabled() && !f.start.isValid()) {
            platform::showMessage(QString::fromUtf8(biStartMissing));
            return;
        }
        if (m_end->isEnabled() && !f.end.isValid()) {
            platform::showMessage(QString::fromUtf8(biEndMissing));
            return;
        }
        // Compared only when both are filled: a report that takes one date prints.
        if (f.start.isValid() && f.end.isValid() && f.end < f.start) {
            platform::showMessage(QString::fromUtf8(biOrderWrong));
            return;
        }
        // Only the two article conditions carry the view as a prefix, so a definition with an
        // empty view still prints while both of these filters are empty.
        if ((!f.grupaArticol.isEmpty() || !f.articol.isEmpty()) && !isPlainIdentifier(f.view))
            refuseView(f.view);
        // The period row needs both dates; with one date it is not written and the date goes only
        // into the title and the condition. It is written before the report is requested.
        if (f.start.isValid() && f.end.isValid())
            writeDataListRow(db::Conn::pgConn, {{u"data_incep"_s, f.start}, {u"data_sf"_s, f.end}});
        const QString name = m_raport->currentText();
        const QString refused =
            report::frmProcedures().printRaportDoiParam(biTitle(f), biWhere(f), name, name, u"Open"_s, 1);
        // An empty answer means there is nothing to tell; any other text is shown to the operator
        // as it is.
        if (!refused.isEmpty())
            platform::showMessage(refused);
    });
}

namespace {

// The da_nu_ columns edited here are the flags RaportChange reads. Firma and emitent are not
// editable in the grid because the new-record handler fills them.
ui::NomenclatureSpec administrareSpec()
{
    return {
        .className = u"TfrmAdministrareBusinessIntelligence"_s,
        .caption = u"Administrare rapoarte BI"_s,
        .data = ui::table(u"raport_bi"_s, u"select * from raport_bi order by raport_bi"_s),
        .columns = {{.field = u"raport_bi"_s, .caption = u"RaportBusinessIntelligence"_s, .width = 220},
                    {.field = u"view"_s, .caption = u"View"_s},
                    {.field = u"data_raport"_s, .caption = u"DataRaport"_s},
                    {.field = u"firma"_s, .caption = u"Firma"_s, .editable = false, .width = 180},
                    {.field = u"emitent"_s, .caption = u"Emitent"_s, .editable = false},
                    {.field = u"da_nu_data_incep"_s, .caption = u"DataInceput"_s},
                    {.field = u"da_nu_data_sf"_s, .caption = u"DataSfarsit"_s},
                    {.field = u"da_nu_grupa_articol"_s, .caption = u"GrupaArticol"_s},
                    {.field = u"da_nu_articol"_s, .caption = u"Articol"_s},
                    {.field = u"da_nu_grupa_partener"_s, .caption = u"GrupaPartener"_s},
                    {.field = u"da_nu_partener"_s, .caption = u"Partener"_s},
                    ui::inactiv()},
        .exportButtons = true,
        .printButton = true,
    };
}

// Gives the company name for a new definition, or an empty text when there is no data module or no
// company row. The rows already in memory are preferred to a new read.
QString ownCompany()
{
    if (!db::hasDataModule())
        return {};
    const db::RowSet &eu = db::dmKUV().dsEuRows;
    if (!eu.isEmpty() && eu.indexOf(u"eu"_s) >= 0)
        return eu.text(0, u"eu"_s);
    // The company record is read at start-up; a form opened without it reads it now.
    const db::RowSet rows = db::dmKUV().open(db::TdmKUV::dsEuPg);
    return rows.isEmpty() ? QString() : rows.text(0, u"eu"_s);
}

} // namespace

TfrmAdministrareBusinessIntelligence::TfrmAdministrareBusinessIntelligence() : NomenclatureForm(administrareSpec())
{
    setObjectName(u"frmAdministrareBusinessIntelligence"_s);
    // Runs for each new record. The flags get an explicit false, so a fresh definition asks for no
    // filter until it is edited and, not being discontinued, is offered by the print form.
    dataset().onNewRecord = [](ui::EditableDataset &ds) {
        ds.setField(u"data_raport"_s, platform::now());
        ds.setField(u"firma"_s, ownCompany());
        ds.setField(u"emitent"_s, shell::gl().glUser);
        for (const char *flag : {"da_nu_data_incep", "da_nu_data_sf", "da_nu_grupa_articol", "da_nu_articol",
                                 "da_nu_grupa_partener", "da_nu_partener", "discontinued"})
            ds.setField(QLatin1String(flag), false);
    };
    // A null or empty view may be saved, since a report without article filters does not need one.
    // Any other value must meet the same rule PrintClick applies.
    dataset().beforePost = [](ui::EditableDataset &ds) {
        const QVariant view = ds.field(u"view"_s);
        if (!view.isNull() && !view.toString().isEmpty() && !isPlainIdentifier(view.toString()))
            refuseView(view.toString());
    };
}

void registerBusinessIntelligenceForms()
{
    ui::registerForm<TfrmBusinessIntelligence>(u"TfrmBusinessIntelligence"_s);
    ui::registerForm<TfrmAdministrareBusinessIntelligence>(u"TfrmAdministrareBusinessIntelligence"_s);
}

} // namespace analyses::bi
