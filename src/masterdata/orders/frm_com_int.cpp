/*
 * Provides the internal order list and the smaller picker for a parent order, both driven by the
 * same OrderSearch panel. A search checks the chosen column, writes any row in edit, then replaces
 * the dataset's SQL and parameters and opens it again. Both windows bypass the base class's show
 * handling, so showing them only moves the focus. The order list adds defaults for new rows, a
 * partner button in the grid, and buttons that open related windows.
 */
#include "masterdata/orders/frm_com_int.h"

#include "db/dm_kuv.h"
#include "masterdata/list_search.h"
#include "masterdata/orders/frm_orders_side.h"
#include "masterdata/partner/frm_partener_list.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/frm_grid_style.h"
#include "shell/login_state.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/nomenclature_decl.h"
#include "ui/radio_group.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::column;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;
using ui::pickerColumn;

namespace {

// The searched column comes from the combo's items only; the pattern is a bound value matched
// without an escape character ("%" and "_" are wildcards, a backslash is plain); the accounting
// date is bound as a date.
QString orderSearchSql(const QString &columns, const QString &searched, bool openOnly)
{
    // The three-argument arg() fills all markers in one pass. For den_comanda and openOnly the
    // condition becomes lower(com_int.den_comanda) ilike :pattern, followed by the test on
    // data_sf. An order with no end date counts as open, and so does one ending exactly on
    // pDataCo. The column list and column name become SQL text, so they must come from the code's
    // own lists.
    return u"select %1 from com_int where lower(com_int.%2) ilike :pattern escape ''%3 order by com_int"_s.arg(
        columns, searched,
        openOnly ? u" and ((data_sf is null) or (data_sf >= :pDataCo))"_s : QString());
}

// Adds the visible flag to column(), so that a hidden field can be declared in the same chain as
// the others.
NomenclatureColumn col(const QString &field, const QString &caption, bool visible = true)
{
    NomenclatureColumn c = column(field, caption);
    c.visible = visible;
    return c;
}

// Describes the main order list. The query here serves as the starting statement;
// OrderSearch::run() replaces it on each search with one that has the same columns and order.
NomenclatureSpec comIntSpec()
{
    QList<NomenclatureColumn> columns;
    // conts_gest and conta_gest open the same picker with the same two field lists, so a choice
    // made from either column concerns the pair, not one half. Some captions differ from their
    // fields: proc_regie_controlat is shown as "Coef2" and da_nu_returnare_piese_inlocuite as
    // "Turism". The columns ending in false are hidden but still described to the grid.
    columns << col(u"com_int"_s, u"ComInt"_s) << col(u"den_comanda"_s, u"DenumireComanda"_s)
            << col(u"data_incep"_s, u"DataInceput"_s) << col(u"data_sf"_s, u"DataSfarsit"_s)
            << pickerColumn(u"com_int_sup"_s, u"ComIntSup"_s, u"TfrmCom_int_sup"_s, {u"com_int"_s})
            << pickerColumn(u"gr_com_int"_s, u"GrComInt"_s, u"TfrmGr_com_int"_s)
            << col(u"tip_com_int"_s, u"TipComInt"_s)
            << col(u"data_confirmare_decont"_s, u"DataConfirmareDecont"_s)
            << col(u"partener"_s, u"Partener"_s) // its button is the partner list's (setup)
            << col(u"da_nu_voucher"_s, u"Vou"_s)
            << pickerColumn(u"conts_gest"_s, u"ContsGest"_s, u"TfrmConta"_s, {u"conts"_s, u"conta"_s},
                            {u"conts_gest"_s, u"conta_gest"_s})
            << pickerColumn(u"conta_gest"_s, u"ContaGest"_s, u"TfrmConta"_s, {u"conts"_s, u"conta"_s},
                            {u"conts_gest"_s, u"conta_gest"_s})
            << col(u"tara_destinatie"_s, u"TaraDestinatie"_s) << col(u"oras_destinatie"_s, u"OrasDestinatie"_s)
            << col(u"to_do_list_mod_transport"_s, u"ToDoListModTransport"_s)
            << col(u"aeroport_destinatie"_s, u"AeroportDestinatie"_s) << col(u"ora_plecare"_s, u"OraPlecare"_s)
            << col(u"ora_sosire"_s, u"OraSosire"_s) << col(u"zi_din_saptamana"_s, u"ZiDinSaptamana"_s)
            << pickerColumn(u"loc"_s, u"Loc"_s, u"TfrmLoc"_s) << col(u"tip_centru_cost"_s, u"TipCentruCost"_s)
            << col(u"da_nu_regie"_s, u"Regie"_s) << pickerColumn(u"moneda"_s, u"Moneda"_s, u"TfrmMoneda"_s)
            << pickerColumn(u"eu_punct_lucru"_s, u"EuPunctLucru"_s, u"TfrmEu_punct_lucru"_s)
            << col(u"tara_plecare"_s, u"TaraPlecare"_s) << col(u"oras_plecare"_s, u"OrasPlecare"_s)
            << col(u"aeroport_plecare"_s, u"AeroportPlecare"_s) << col(u"nume_hotel"_s, u"NumeHotel"_s)
            << col(u"val_comanda"_s, u"ValComanda"_s) << col(u"proc_regie_controlat"_s, u"Coef2"_s)
            << col(u"nr_ore_manopera"_s, u"NrOreManopera"_s) << col(u"obs_aproviz"_s, u"Observatii"_s)
            << col(u"cant_lans"_s, u"Cant"_s) << col(u"da_nu_in_postcalcul"_s, u"Postcalcul"_s)
            << col(u"da_nu_returnare_piese_inlocuite"_s, u"Turism"_s)
            << col(u"data_sf_estimata"_s, u"DataSfarsitEstimata"_s)
            << col(u"data_sf_initiala"_s, u"DataSfarsitInitiala"_s) << col(u"data_emitere"_s, u"DataEmitere"_s)
            << col(u"emitent_com_int"_s, u"Responsabil"_s) << col(u"discontinued"_s, u"Discontinued"_s)
            << col(u"coef_pret"_s, u"coef1"_s, false) << col(u"fire_order"_s, u"coef3"_s, false)
            << col(u"stare_aproviz"_s, u"stare_aproviz"_s, false) << col(u"data_export"_s, u"data_export"_s, false)
            << col(u"data_import"_s, u"data_import"_s, false) << col(u"id_auto"_s, u"id_auto"_s, false)
            << col(u"km_bord"_s, u"km_bord"_s, false);
    return {
        .className = u"TfrmCom_int"_s,
        .caption = u"frmComInt"_s,
        .data = ui::table(u"com_int"_s, orderSearchSql(u"*"_s, u"com_int"_s, false)),
        .columns = columns,
        .searchColumns = {u"com_int"_s, u"den_comanda"_s, u"eu_punct_lucru"_s},
        .exportButtons = true,
        .searchFocusOnShow = false,
        .setup =
            [](NomenclatureForm &f) {
                // Runs for each new row, so the work point and user are those of the login state
                // at that moment, not at the time the window was built.
                f.dataset().onNewRecord = [](ui::EditableDataset &ds) {
                    const QString workPoint = shell::gl().glPunctLucru.toString();
                    // An empty work point is stored as null rather than as an empty string.
                    ds.setField(u"eu_punct_lucru"_s, workPoint.isEmpty() ? QVariant() : QVariant(workPoint));
                    ds.setField(u"emitent_com_int"_s, shell::gl().glUser);
                };
                // the partner list, told it works for a client, hands its choice over to the card
                const QString field = u"partener"_s;
                // The lambda keeps a reference to the form, which is acceptable because the button
                // belongs to that form's own grid. The field name is captured by value, as the
                // local variable is gone by the time of a click.
                f.grid()->setCellButton(field, [&f, field](int row) {
                    // The clicked row is made current first, because setField() below writes to
                    // the current row. A negative row leaves the current one unchanged.
                    if (row >= 0)
                        f.dataset().setCurrent(row);
                    // The label must be set before pickPartener() opens the list, since it tells
                    // the list whom it is working for.
                    if (auto *list = ui::FormRegistry::instance().get<TfrmPartener>(u"TfrmPartener"_s))
                        list->lblSourceForm()->setText(u"client"_s);
                    // With no choice the optional is empty and the order keeps its partner.
                    if (const std::optional<QVariantMap> chosen = pickPartener(&f))
                        f.dataset().setField(field, chosen->value(u"partener"_s));
                });
                // Ties the cell button to the registration of the partner list it opens.
                ui::enableWhenRegistered(f.grid(), field, u"TfrmPartener"_s);
            },
    };
}

// The parent-order picker lists only key and name.
const QString supColumns = u"com_int, den_comanda"_s;

// The picker reads through readOnlyQuery() and shows just the two fields in supColumns. Its
// constructor passes the same column list to OrderSearch, so the columns still fit the grid after
// a search replaces the SQL.
NomenclatureSpec comIntSupSpec()
{
    ui::DatasetSpec data = ui::readOnlyQuery(orderSearchSql(supColumns, u"com_int"_s, false));
    return {
        .className = u"TfrmCom_int_sup"_s,
        .caption = u"frmCom_int_sup"_s,
        .data = data,
        .columns = {{.field = u"com_int"_s, .caption = u"ComInt"_s, .editable = false},
                    {.field = u"den_comanda"_s, .caption = u"DenumireComanda"_s, .editable = false}},
        .inactiveFilter = false,
        .searchFocusOnShow = false,
    };
}

// Inserts each button directly before the OK button, so buttons appear in the order of the calls:
// adding A and then B gives A, B, OK.
QPushButton *addButton(NomenclatureForm &f, const QString &caption, std::function<void()> handler)
{
    auto *b = new QPushButton(caption, &f);
    // The connection holds its own copy of the handler, because the parameter is gone when the
    // button is clicked. The form is the context object, so the connection ends with it.
    QObject::connect(b, &QPushButton::clicked, &f, [handler] { platform::guarded([&] { handler(); }); });
    f.buttonRow()->insertWidget(f.buttonRow()->indexOf(f.okButton()), b);
    return b;
}

} // namespace

// Builds the panel inside a form that already exists: the windows hold it as a member, so their
// base class is complete and mainLayout() can be used. The form is kept by reference and must
// outlive the panel.
OrderSearch::OrderSearch(NomenclatureForm &form, const QString &listColumns, const QStringList &columns)
    : m_form(form), m_listColumns(listColumns), m_columns(columns)
{
    m_box = new QGroupBox(u" Comanda "_s, &form);
    m_box->setObjectName(u"gbComanda"_s);
    auto *row = new QHBoxLayout(m_box);
    m_column = new QComboBox(m_box);
    m_column->setObjectName(u"cbColoana"_s);
    // The box accepts typed text as well as its items, which is why run() checks the column
    // against m_columns.
    m_column->setEditable(true);
    m_column->addItems(columns);
    m_match = new QComboBox(m_box);
    m_match->setObjectName(u"cbCauta"_s);
    // The order of these items is a contract with searchPattern(), which receives the index: 0
    // start, 1 middle, 2 end.
    m_match->addItems({u"Inceput"_s, u"Mijloc"_s, u"Sfarsit"_s});
    m_text = new QLineEdit(m_box);
    m_text->setObjectName(u"edCauta"_s);
    m_search = new QPushButton(u"Cauta"_s, m_box);
    row->addWidget(m_column);
    row->addWidget(m_match);
    row->addWidget(m_text, 1);
    row->addWidget(m_search);
    m_status = new ui::RadioGroup(QString(), {u"Toate comenzile"_s, u"Comenzile deschise"_s}, &form);
    m_status->setObjectName(u"rgStare"_s);
    // Starts on open orders. The windows connect to itemIndexChanged only after this constructor
    // has finished, so this call does not start a search.
    m_status->setItemIndex(1);
    auto *top = new QHBoxLayout;
    top->addWidget(m_box, 1);
    top->addWidget(m_status);
    // Index 0 places the panel above everything the form has already laid out.
    form.mainLayout()->insertLayout(0, top);
}

bool OrderSearch::run()
{
    // From here on the name is the spelling in m_columns, not the operator's text, so it can go
    // into the SQL.
    const QString searched = searchColumn(m_column->currentText(), m_columns);
    if (searched.isEmpty()) {
        platform::showMessage(QString::fromUtf8(orderSearchColumnMessage));
        return false;
    }
    // pending events run when the search ends, also after a failure
    struct Settle {
        // Declared before the wait cursor and therefore destroyed after it: the cursor is restored
        // first, then events are processed. User input is excluded, so a click made meanwhile
        // cannot start another search from here.
        ~Settle() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    } settle;
    platform::WaitCursor hourglass;
    ui::EditableDataset &ds = m_form.dataset();
    // If the write throws, the function ends here and the rows on screen are not closed.
    if (ds.isEditing())
        ds.post(); // a changed row is written before the list is read again
    const bool openOnly = m_status->itemIndex() == 1;
    // The dataset is closed before its statement and parameters change, and opened again only when
    // both are complete.
    ds.close();
    ds.setSelectSql(orderSearchSql(m_listColumns, searched, openOnly));
    // Clears the parameters of the previous search. Otherwise pDataCo from a search of open orders
    // would remain when all orders are asked for and the SQL no longer names it.
    ds.setParams({});
    // Lowered to match the lower() around the column: "Ab" with "Mijloc" becomes "%ab%". An empty
    // text with "Inceput" gives "%", which matches every non-null value.
    ds.setParam(u"pattern"_s, searchPattern(m_text->text(), m_match->currentIndex()).toLower());
    if (openOnly)
        ds.setParam(u"pDataCo"_s, shell::gl().glData_co.date());
    ds.open();
    return true;
}

// The panel offers com_int as its one search column, while the list reads all columns with "*".
TfrmCom_int::TfrmCom_int()
    : NomenclatureForm(comIntSpec()), m_search(*this, u"*"_s, {u"com_int"_s})
{
    // The button, the Return key and a change of order status all lead to the same search.
    // guarded() is needed because run() can throw while writing or reading.
    connect(m_search.searchButton(), &QPushButton::clicked, this, [this] { platform::guarded([this] { cauta_com_int(); }); });
    connect(m_search.text(), &QLineEdit::returnPressed, this, [this] { platform::guarded([this] { cauta_com_int(); }); });
    connect(m_search.status(), &ui::RadioGroup::itemIndexChanged, this,
            [this] { platform::guarded([this] { cauta_com_int(); }); });

    // The bar is looked up among the child widgets, and the captions are set only when one is
    // found.
    if (auto *bar = findChild<ui::ExportBar *>()) {
        bar->btnExportGrid()->setText(u"ExportGrid"_s);
        bar->btnDeschide()->setText(u"Deschide"_s);
    }
    addButton(*this, u"Corectii Destinatii"_s, [this] { CorectiiDestinatii(); });
    // This window and the flight import below are opened by name, so this file does not depend on
    // their types. Each button is tied to the registration of its window.
    QPushButton *toDo = addButton(*this, u"ToDoList AgTurismRezervare"_s,
                                  [] { ui::FormRegistry::instance().show(u"TfrmToDoListAgTurismRezervare"_s); });
    ui::enableWhenRegistered(toDo, u"TfrmToDoListAgTurismRezervare"_s);
    QPushButton *flights = addButton(*this, u"ImportCurseAvioane"_s,
                                     [] { ui::FormRegistry::instance().show(u"TfrmImportCurseAvioaneExcel"_s); });
    ui::enableWhenRegistered(flights, u"TfrmImportCurseAvioaneExcel"_s);
    addButton(*this, u"Salvare/Restaurare Mod Prezentare Grid"_s, [this] { shell::showGridStyle(u"ComInt"_s, grid()); });
}

void TfrmCom_int::showEvent(QShowEvent *event)
{
    // Nothing is read on show: the list keeps the rows of its last search.
    QDialog::showEvent(event);
    // A spontaneous show, such as a return from the minimised state, leaves the focus where the
    // operator had it.
    if (event->spontaneous())
        return;
    m_search.text()->setFocus();
}

// The transport modes are read only after a search that ran, so a refused column name costs no
// query.
void TfrmCom_int::cauta_com_int()
{
    if (m_search.run())
        readTransportModes();
}

void TfrmCom_int::readTransportModes()
{
    // Uses the dataset's own connection, so the choices come from the same database as the orders.
    grid()->column(u"to_do_list_mod_transport"_s).choices = activeTransportModes(dataset().spec().conn);
}

void TfrmCom_int::CorectiiDestinatii()
{
    showDestinationCorrection();
}

// The two search columns are the two that the picker lists, and supColumns keeps the reading
// limited to them.
TfrmCom_int_sup::TfrmCom_int_sup()
    : NomenclatureForm(comIntSupSpec()), m_search(*this, supColumns, {u"com_int"_s, u"den_comanda"_s})
{
    connect(m_search.searchButton(), &QPushButton::clicked, this, [this] { platform::guarded([this] { cauta_com_int(); }); });
    connect(m_search.text(), &QLineEdit::returnPressed, this, [this] { platform::guarded([this] { cauta_com_int(); }); });
    connect(m_search.status(), &ui::RadioGroup::itemIndexChanged, this,
            [this] { platform::guarded([this] { cauta_com_int(); }); });
}

void TfrmCom_int_sup::showEvent(QShowEvent *event)
{
    // Calls QDialog directly, as the order list does, so NomenclatureForm's own show handling is
    // skipped here too.
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_search.text()->setFocus();
}

void TfrmCom_int_sup::cauta_com_int()
{
    // the grid's own filter is off before the orders are read again
    grid()->setFilterActive(false);
    // The result can be ignored: run() has already told the operator when the column was refused,
    // and nothing else here depends on new rows.
    m_search.run();
}

// Also registers the side windows, so one call makes available the destination correction and
// to-do list that the buttons above open.
void registerInternalOrders()
{
    ui::registerForm<TfrmCom_int>(u"TfrmCom_int"_s);
    ui::registerForm<TfrmCom_int_sup>(u"TfrmCom_int_sup"_s);
    registerInternalOrderSideForms();
}

} // namespace masterdata
