/*
 * Supplies the windows around the internal orders: order groups, bulk correction of destinations,
 * and the to-do list of an order with its operation types. The correction copies the distinct
 * destinations into a temporary table, lets the operator fill in new values there, and applies
 * them to com_int in one update. The temporary table exists only in its database session, so
 * creating, editing and applying must use the same connection. The to-do list takes its order from
 * the current row of the order list each time it is shown.
 */
#include "masterdata/orders/frm_orders_side.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::column;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;

namespace {

// The work table belongs to the session: each operator corrects from his own rows.
const char *const dropCordestSql = "drop table if exists pg_temp.temp_cordest";
// The corrected columns are not filled by the insert below, so they start null, and null means
// that no correction has been given. scv gives each row the single key that the editable dataset
// needs.
const char *const createCordestSql =
    "create temporary table temp_cordest (scv integer constraint temp_cordest_pkey primary key, "
    "gr_com_int varchar(20), tara_destinatie text, oras_destinatie text, gr_com_int_corectat varchar(20), "
    "tara_destinatie_corectat text, oras_destinatie_corectat text)";
// Destinations where country and city are not both null and not both empty.
const char *const fillCordestSql =
    "insert into pg_temp.temp_cordest (scv, gr_com_int, tara_destinatie, oras_destinatie) "
    "select row_number() over (order by tara_destinatie, oras_destinatie, gr_com_int), gr_com_int, tara_destinatie, "
    "oras_destinatie "
    "from (select distinct gr_com_int, tara_destinatie, oras_destinatie from com_int "
    "where not (tara_destinatie is null and oras_destinatie is null) "
    "and not coalesce(tara_destinatie = '' and oras_destinatie = '', false)) d";
// The comparison with is not distinct from also matches null to null, so an order without a city
// is still found. A row counts only when all three corrected values are present. Because it is one
// statement, corrections do not chain: with A to B and B to C, an order at A ends at B.
const char *const applyCordestSql =
    "update com_int c set gr_com_int = t.gr_com_int_corectat, tara_destinatie = t.tara_destinatie_corectat, "
    "oras_destinatie = t.oras_destinatie_corectat "
    "from pg_temp.temp_cordest t "
    "where c.gr_com_int is not distinct from t.gr_com_int and c.tara_destinatie is not distinct from t.tara_destinatie "
    "and c.oras_destinatie is not distinct from t.oras_destinatie and t.gr_com_int_corectat is not null "
    "and t.tara_destinatie_corectat is not null and t.oras_destinatie_corectat is not null";

// The operation types are joined only for their sort number. Being a left join, it keeps a task
// whose operation is not among the types; PostgreSQL sorts its null number last. A null :com_int
// equals nothing, so the list is then empty.
const char *const toDoSql =
    "select r.scv, r.com_int, r.operatie, r.data_limita_rezolvare, r.data_rezolvare, r.agent_rezolvat, r.obs, "
    "c.den_comanda, c.data_incep, c.data_sf "
    "from to_do_list_ag_turism_rezervare r "
    "left join to_do_list_tip_op_rezervare t on t.operatie = r.operatie "
    "join com_int c on c.com_int = r.com_int "
    "where r.com_int = :com_int order by r.com_int, t.scv";

// The table and its column share one name. Retired modes are left out.
const char *const transportModesSql =
    "select to_do_list_mod_transport from to_do_list_mod_transport where not discontinued "
    "order by to_do_list_mod_transport";

const char *const helpAddressSql = "select url_help_to_do_list from config_kuv limit 1";

// Declared ahead because the correction spec's lambda calls it, while the definition comes later.
void fillWorkTable(NomenclatureForm &f);

// For columns the operator sees but cannot edit, such as those the to-do query takes from com_int.
NomenclatureColumn fixed(const QString &field, const QString &caption)
{
    NomenclatureColumn c = column(field, caption);
    c.editable = false;
    return c;
}

NomenclatureSpec grComIntSpec()
{
    return {
        .className = u"TfrmGr_com_int"_s,
        .caption = u"frmGr_com_int"_s,
        .data = ui::table(u"gr_com_int"_s, u"select * from gr_com_int order by gr_com_int"_s),
        .columns = {column(u"gr_com_int"_s, u"GrComInt"_s), ui::inactiv()},
        .translate = false,
        // a change not yet written keeps the window open
        .guard = ui::CloseGuardKind::Standard,
    };
}

// Rows can be changed but neither added nor deleted, because each one stands for a destination
// found in the orders. The select names pg_temp, so an ordinary table of the same name cannot be
// read by mistake.
NomenclatureSpec corectieSpec()
{
    return {
        .className = u"TfrmCorectieDestinatie"_s,
        .caption = u"frmCorectieDestinatie"_s,
        .data = {.selectSql = u"select * from pg_temp.temp_cordest order by scv"_s,
                 .table = u"temp_cordest"_s,
                 .keys = {u"scv"_s},
                 .canInsert = false,
                 .canDelete = false},
        .columns = {column(u"gr_com_int"_s, u"Destinatie"_s), column(u"tara_destinatie"_s, u"Tara"_s),
                    column(u"oras_destinatie"_s, u"Oras"_s), column(u"gr_com_int_corectat"_s, u"DestinatieCorectata"_s),
                    column(u"tara_destinatie_corectat"_s, u"TaraCorectata"_s),
                    column(u"oras_destinatie_corectat"_s, u"OrasCorectat"_s)},
        .inactiveFilter = false,
        .showRead = ui::ShowRead::OpenOnly,
        // every showing starts from the orders' destinations as they are now
        .beforeShowRead = [](NomenclatureForm &f) { fillWorkTable(f); },
        .setup =
            [](NomenclatureForm &f) {
                // Refuses to write a row until all three corrected fields have a value, in line
                // with the update, which skips incomplete rows. A destination that changes only
                // its city therefore needs the group and country filled in too.
                f.dataset().beforePost = [](ui::EditableDataset &ds) {
                    for (const char *field : {"gr_com_int_corectat", "tara_destinatie_corectat", "oras_destinatie_corectat"})
                        if (ds.field(QLatin1String(field)).isNull()) {
                            // The message comes first because the exception carries no text; it
                            // serves only to stop the write.
                            platform::showMessage(QString::fromUtf8(incompleteCorrectionMessage));
                            throw platform::SilentAbort{};
                        }
                };
            },
    };
}

// The work table made afresh from the orders, then read.
void fillWorkTable(NomenclatureForm &f)
{
    platform::WaitCursor hourglass;
    ui::EditableDataset &ds = f.dataset();
    // One connection is used for all three statements and for the dataset, as a temporary table is
    // invisible to other sessions.
    const db::Conn conn = ds.spec().conn;
    // Closed first, so that the dataset does not hold rows of the table about to be dropped.
    ds.close();
    try {
        db::dmKUV().exec(conn, QString::fromUtf8(dropCordestSql));
    } catch (const platform::KuvError &) {
        // a table that cannot be dropped fails the create below, with the server's reason
    }
    // Runs only after the drop. An existing temp_cordest would make this statement fail, and the
    // insert needs the new table with its corrected columns empty.
    db::dmKUV().exec(conn, QString::fromUtf8(createCordestSql));
    db::dmKUV().exec(conn, QString::fromUtf8(fillCordestSql));
    ds.open();
}

// Gives the key of the order list's current row, or a null string when the list is missing, not
// open or has no current row. The null keeps its string type when it is bound as :com_int.
QVariant currentOrder()
{
    auto *orders = ui::FormRegistry::instance().get<NomenclatureForm>(u"TfrmCom_int"_s);
    if (!orders || !orders->dataset().isOpen() || orders->dataset().current() < 0)
        return QVariant(QMetaType::fromType<QString>());
    return orders->dataset().field(u"com_int"_s);
}

NomenclatureSpec toDoSpec()
{
    // Built as named variables because com_int needs a further setting: it is hidden, yet remains
    // a column of the list.
    NomenclatureColumn operatie = ui::pickerColumn(u"operatie"_s, u"de rezolvat"_s, u"TfrmToDoListTipOpRezervare"_s);
    NomenclatureColumn comInt = fixed(u"com_int"_s, u"com_int"_s);
    comInt.visible = false;
    return {
        .className = u"TfrmToDoListAgTurismRezervare"_s,
        .caption = u"frmToDoListAgTurismRezervare"_s,
        .data = ui::keyedTable(u"to_do_list_ag_turism_rezervare"_s, {u"scv"_s}, QString::fromUtf8(toDoSql)),
        .columns = {fixed(u"scv"_s, u"scv"_s), operatie,
                    column(u"data_limita_rezolvare"_s, u"data limita rezolvare"_s),
                    column(u"data_rezolvare"_s, u"rezolvat"_s), column(u"agent_rezolvat"_s, u"cine a rezolvat"_s),
                    column(u"obs"_s, u"observatii"_s), fixed(u"den_comanda"_s, u"rezervare"_s),
                    fixed(u"data_incep"_s, u"plecare"_s), fixed(u"data_sf"_s, u"sosire"_s), comInt},
        .inactiveFilter = false,
        .titleLabel = u"Agent "_s,
        .showRead = ui::ShowRead::Reopen,
        .beforeShowRead =
            [](NomenclatureForm &f) {
                // A row still in edit is not closed, so hiding and showing the window does not
                // discard it.
                if (!f.dataset().isEditing())
                    f.dataset().close();
                // Set on every showing, so the list follows the order list to whichever row is
                // current by then.
                f.dataset().setParam(u"com_int"_s, currentOrder());
                f.titleLabel()->setText(u"Agent "_s + shell::gl().glUser);
            },
        .setup =
            [](NomenclatureForm &f) {
                // a new row belongs to the order the list was read for
                f.dataset().onNewRecord = [](ui::EditableDataset &ds) {
                    // Taken from the query parameter and not from currentOrder(), because the
                    // order list may have moved on while this window stayed open.
                    ds.setField(u"com_int"_s, ds.param(u"com_int"_s));
                };
            },
    };
}

// The operation types, shown in the order of scv but keyed by operatie, the field that tasks refer
// to.
NomenclatureSpec tipOpSpec()
{
    return {
        .className = u"TfrmToDoListTipOpRezervare"_s,
        .caption = u"frmToDoListTipOpRezervare"_s,
        .data = ui::keyedTable(u"to_do_list_tip_op_rezervare"_s, {u"operatie"_s},
                               u"select * from to_do_list_tip_op_rezervare order by scv"_s),
        .columns = {column(u"scv"_s), column(u"operatie"_s), column(u"da_nu_operatie_principala"_s),
                    column(u"nr_zile_fata_de_referinta"_s), column(u"da_nu_referinta_data_incep"_s),
                    column(u"to_do_list_mod_transport"_s)},
        .inactiveFilter = false,
        .beforeShowRead =
            [](NomenclatureForm &f) {
                // the types change only for an operator with the right; a row in edit is kept as it is
                if (!f.dataset().isEditing())
                    f.dataset().setReadOnly(!shell::gl().glda_nu_schimbare_pl);
                // Read again on each showing, so modes added or retired since then are reflected
                // in the choices.
                f.grid()->column(u"to_do_list_mod_transport"_s).choices = activeTransportModes(f.dataset().spec().conn);
            },
    };
}

} // namespace

// The correction button takes the place of OK, since this window applies changes instead of
// handing over a row.
TfrmCorectieDestinatie::TfrmCorectieDestinatie() : NomenclatureForm(corectieSpec())
{
    okButton()->hide();
    m_corecteaza = new QPushButton(u"Corecteaza"_s, this);
    // The hidden OK button is still in the layout, so its index remains valid as the insertion
    // point.
    buttonRow()->insertWidget(buttonRow()->indexOf(okButton()), m_corecteaza);
    connect(m_corecteaza, &QPushButton::clicked, this, [this] { platform::guarded([this] { Corecteaza(); }); });
}

// Lets showDestinationCorrection() reach the fill routine, which is private to this source file,
// for a window already on screen.
void TfrmCorectieDestinatie::refill()
{
    fillWorkTable(*this);
}

void TfrmCorectieDestinatie::Corecteaza()
{
    {
        // The inner block ends the wait cursor before the window closes. If the update throws,
        // close() is not reached and the corrections stay on screen.
        platform::WaitCursor hourglass;
        db::dmKUV().exec(dataset().spec().conn, QString::fromUtf8(applyCordestSql));
    }
    close();
}

TfrmToDoListTipOpRezervare::TfrmToDoListTipOpRezervare() : NomenclatureForm(tipOpSpec())
{
    // The href is only a marker that makes the text clickable. The real address is read from the
    // database at each click, so a changed setting takes effect without reopening the window.
    m_help = new QLabel(u"<a href=\"help\">help</a>"_s, this);
    m_help->setObjectName(u"lblHelp"_s);
    buttonRow()->insertWidget(0, m_help);
    connect(m_help, &QLabel::linkActivated, this, [this] {
        platform::guarded([this] {
            const QUrl url = helpAddress();
            if (url.isEmpty()) {
                platform::showMessage(QString::fromUtf8(noHelpAddressMessage));
                return;
            }
            platform::shell().execute(this, u"open"_s, url.toString());
        });
    });
}

// Returns an empty URL when there is no configuration row, the value is null or it holds only
// blanks. The caller reports all three with the same message.
QUrl TfrmToDoListTipOpRezervare::helpAddress() const
{
    const db::RowSet rows = db::dmKUV().query(db::Conn::pgConn, QString::fromUtf8(helpAddressSql));
    if (rows.isEmpty() || rows.value(0, 0).isNull())
        return {};
    return QUrl(rows.value(0, 0).toString().trimmed());
}

// The caller passes the connection, so the order list and the operation types each read through
// their own dataset's connection. With no active modes the list is empty.
QStringList activeTransportModes(db::Conn conn)
{
    const db::RowSet modes = db::dmKUV().query(conn, QString::fromUtf8(transportModesSql));
    QStringList choices;
    for (int r = 0; r < modes.rowCount(); ++r)
        choices << modes.value(r, 0).toString();
    return choices;
}

void showDestinationCorrection()
{
    auto *w = ui::FormRegistry::instance().get<TfrmCorectieDestinatie>(u"TfrmCorectieDestinatie"_s);
    if (!w)
        throw platform::KuvError(u"Fereastra TfrmCorectieDestinatie nu exista"_s);
    // A hidden window needs no refill here, because its spec fills the work table before the read
    // on showing.
    if (w->isVisible())
        w->refill(); // a window already shown is filled again too
    ui::showWindow(w);
}

// Windows fully described by a spec go through registerNomenclature(); the two with a class of
// their own, for extra widgets and actions, use registerForm(). The names must match those used by
// the picker columns and by the buttons of the order list.
void registerInternalOrderSideForms()
{
    ui::registerNomenclature(grComIntSpec());
    ui::registerNomenclature(toDoSpec());
    ui::registerForm<TfrmToDoListTipOpRezervare>(u"TfrmToDoListTipOpRezervare"_s);
    ui::registerForm<TfrmCorectieDestinatie>(u"TfrmCorectieDestinatie"_s);
}

} // namespace masterdata
