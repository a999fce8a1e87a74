/*
 * Runs the internal-order windows against a live database: the search, the parent-order and other
 * pickers, the correction of destinations, order groups, the booking to-do list and its operation
 * types. The order list reads nothing until a search, so tests that need its rows search first and
 * then select, edit or append. Pickers write into the pending order, and Commit stores it. The
 * fixture fixes the accounting date on which the open status depends and resets the shared login
 * state afterwards. Results are checked through the rows shown, the messages collected in the sink
 * and direct queries.
 */
#include "db/dm_kuv.h"
#include "masterdata/orders/frm_com_int.h"
#include "masterdata/orders/frm_orders_side.h"
#include "masterdata/partner/frm_partener_list.h"
#include "shell/login_state.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "form_helpers.h"
#include "other_client.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/radio_group.h"
#include "recording_shell.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace masterdata;
using namespace Qt::StringLiterals;
using testing_support::clickCellButton;
using testing_support::scalar;
using testing_support::select;
using testing_support::shown;
using testing_support::sql;
using testing_support::typeInto;
using testing_support::whenModal;
using testing_support::whenModalOf;
using ui::NomenclatureForm;

using testing_support::OtherClient;

using testing_support::RecordingShell;
namespace {

// Fixed, so that which orders count as open does not depend on the day the tests run.
const QDate accountingDate(2025, 6, 15);

// Sorts its own copy. It is applied to the expected lists as well as the found ones, so the order
// in which the window lists the rows does not matter.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// The keys shown that start with the prefix (the demo's own orders left aside).
QStringList shownWith(NomenclatureForm *f, const QString &prefix)
{
    QStringList out;
    for (const QString &k : shown(f, u"com_int"_s))
        if (k.startsWith(prefix))
            out << k;
    return sorted(out);
}

// Gives the destination as group|country|city. The coalesce calls keep a null apart from an empty
// text, and are needed because concat_ws drops nulls: without them a null country would move the
// city one place to the left. Two nulls read "Turism Europa|<null>|<null>", two empty texts
// "Turism Europa||".
QString destination(const QString &database, const QString &order)
{
    return scalar(database, u"select concat_ws('|', coalesce(gr_com_int, '<null>'), coalesce(tara_destinatie, '<null>'), "
                            "coalesce(oras_destinatie, '<null>')) from com_int where com_int = :c"_s,
                  {{u"c"_s, order}})
        .toString();
}

} // namespace

class InternalOrders : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        shell::gl().glData_co = QDateTime(accountingDate, QTime(10, 30)); // the login moment: a date and a time
    }
    void TearDown() override
    {
        // The login state is shared by the whole process, so a work point or a right set in one
        // test would change what the next one sees.
        shell::gl().glPunctLucru = QString();
        shell::gl().glda_nu_schimbare_pl = false;
        shell::gl().glData_co = shell::zeroDateTime();
        ConnectedTest::TearDown();
    }

    // Returns the list shown but not searched; its dataset is still closed unless a search has
    // run.
    TfrmCom_int *orders()
    {
        auto *f = ui::FormRegistry::instance().get<TfrmCom_int>(u"TfrmCom_int"_s);
        f->show();
        return f;
    }

    // The operator's search: column, match position, text and status, then "Cauta".
    static void search(OrderSearch &s, const QString &column, const QString &match, const QString &text,
                       bool openOnly)
    {
        // The text of the column box is set directly and not chosen by index, as the box accepts
        // typed text. The click comes last, once all four settings are in place.
        s.columnCombo()->setEditText(column);
        s.matchCombo()->setCurrentIndex(s.matchCombo()->findText(match));
        s.text()->setText(text);
        // Item 0 stands for all orders, item 1 for those still open.
        s.status()->setItemIndex(openOnly ? 1 : 0);
        s.searchButton()->click();
    }
};

// The search finds by the chosen position in any letter case, keeps the orders still open at the
// accounting date, and takes the typed text as it stands: quotes, "%" and "_" as wildcards, a
// trailing backslash.
TEST_F(InternalOrders, SearchByPositionStatusAndText)
{
    const QDate co = accountingDate;
    // The invoice dates are 14, 15 and 16 June around the accounting date of the 15th, and the
    // other orders have none. The doubled backslash is C++ escaping: the stored key ends in a
    // single one.
    sql(db.name(), u"insert into com_int (com_int, data_sf) values ('ZZ-XaBx', null), ('ZZ-ab-OLD', :before), "
                   "('ZZ-ab-ON', :on), ('ZZ-ab-NEW', :after), ('ZZ-o''brien', null), ('ZZ-100%', null), "
                   "('ZZ-1005', null), ('ZZ-a_b', null), ('ZZ-axb', null), ('ZZ-back\\', null)"_s,
        {{u"before"_s, co.addDays(-1)}, {u"on"_s, co}, {u"after"_s, co.addDays(1)}});

    // The first two cases differ in letter case and status: "AB" among open orders loses
    // ZZ-ab-OLD, dated the 14th, and keeps ZZ-ab-ON, dated the 15th itself. "100%" at the end also
    // finds ZZ-1005, since the typed sign matches any text, and "a_b" also finds ZZ-axb, since the
    // underscore matches any one character.
    const struct {
        const char *match, *text;
        bool openOnly;
        QStringList found;
    } cases[] = {
        {"Mijloc", "ab", false, {u"ZZ-XaBx"_s, u"ZZ-ab-NEW"_s, u"ZZ-ab-OLD"_s, u"ZZ-ab-ON"_s}},
        {"Mijloc", "AB", true, {u"ZZ-XaBx"_s, u"ZZ-ab-NEW"_s, u"ZZ-ab-ON"_s}},
        {"Inceput", "zz-ab", true, {u"ZZ-ab-NEW"_s, u"ZZ-ab-ON"_s}},
        {"Sfarsit", "-old", false, {u"ZZ-ab-OLD"_s}},
        {"Sfarsit", "-old", true, {}},
        {"Mijloc", "o'brien", true, {u"ZZ-o'brien"_s}},
        {"Sfarsit", "100%", true, {u"ZZ-100%"_s, u"ZZ-1005"_s}},
        {"Mijloc", "a_b", true, {u"ZZ-a_b"_s, u"ZZ-axb"_s}},
        {"Sfarsit", "back\\", true, {u"ZZ-back\\"_s}},
    };
    TfrmCom_int *f = orders();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.match) + " " + c.text + (c.openOnly ? " open" : " all"));
        search(f->search(), u"com_int"_s, QString::fromLatin1(c.match), QString::fromUtf8(c.text), c.openOnly);
        EXPECT_EQ(shownWith(f, u"ZZ-"_s), sorted(c.found));
        // The sink is not cleared between cases, so a message from one case also fails those after
        // it.
        EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u" / "_s).toStdString();
    }
}

// Before the first search the list reads nothing and "Ok" hands back no order; a click on the
// status searches; a column that is not one of the combo's items runs nothing.
TEST_F(InternalOrders, NothingReadBeforeASearchAndOnlyListedColumns)
{
    TfrmCom_int *f = orders();
    // The dataset is not merely empty but not open, so no query has run on the order table.
    EXPECT_FALSE(f->dataset().isOpen());
    EXPECT_TRUE(f->grid()->engine().rows().empty());
    // The window is hidden first because it is shown again just below, this time modally.
    f->hide();

    // Presses Ok with no row to give. The reject afterwards ends the modal loop even if Ok leaves
    // the window open.
    whenModal([](QDialog *d) {
        auto *picker = qobject_cast<NomenclatureForm *>(d);
        ASSERT_TRUE(picker);
        picker->okButton()->click();
        d->reject();
    });
    // A null pointer tells the caller that no order was chosen, so callers must check for it
    // before reading a field.
    EXPECT_EQ(ui::openPicker(u"TfrmCom_int"_s), nullptr);
    EXPECT_TRUE(h.sink->texts().contains(QString::fromUtf8(ui::noRowChosenMessage)));
    h.sink->shown.clear();

    f = orders();
    f->search().text()->setText(u"REZ-"_s);
    // The radio button is really clicked, and the search button is not, because the click itself
    // must start the search.
    for (QRadioButton *b : f->search().status()->findChildren<QRadioButton *>())
        if (b->text() == u"Toate comenzile"_s)
            b->click();
    EXPECT_EQ(shownWith(f, u"REZ-"_s),
              sorted({u"REZ-BKK-01"_s, u"REZ-PARIS-01"_s, u"REZ-ROMA-01"_s, u"REZ-ROMA-02"_s}));

    // A column name cannot be sent as a bound value, so it has to be one of the listed items. Put
    // into the query as typed, this text would make the condition true for all orders.
    f->search().columnCombo()->setEditText(u"com_int) or (1=1"_s);
    f->search().searchButton()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(orderSearchColumnMessage)});
    // The refused search leaves the earlier four rows in place and does not clear the list.
    EXPECT_EQ(shownWith(f, u"REZ-"_s).size(), 4); // the last search's rows, not every order
    EXPECT_EQ(shownWith(f, u"PRJ-"_s), QStringList{});
}

// The parent-order picker reads by key or name, its grid filter off first; its choice lands in
// the order's parent without being stored; a new order takes the work point and the operator.
TEST_F(InternalOrders, NewOrderAndItsPickers)
{
    // Set before the append, because the new row takes its work point from the login state.
    shell::gl().glPunctLucru = u"Sediu București"_s;
    TfrmCom_int *f = orders();
    // The search opens the dataset, which is closed until then, so that a row can be appended.
    search(f->search(), u"com_int"_s, u"Inceput"_s, u"REZ-ROMA"_s, true);
    ASSERT_EQ(shownWith(f, u"REZ-"_s).size(), 2);
    f->dataset().append();
    f->dataset().setField(u"com_int"_s, u"REZ-ROMA-03"_s);

    auto *sup = ui::FormRegistry::instance().get<TfrmCom_int_sup>(u"TfrmCom_int_sup"_s);
    // Leaves an active filter that matches no order. If opening the picker did not switch it off,
    // the search for PARIS would find the order and the grid would still show nothing.
    sup->grid()->setFilter({{.field = u"com_int"_s, .op = ui::FilterOp::Equal, .value = u"nimic"_s}});
    sup->grid()->setFilterActive(true);
    whenModalOf<TfrmCom_int_sup>([](TfrmCom_int_sup *p) {
        // The parent picker, too, reads nothing until it is searched.
        EXPECT_FALSE(p->dataset().isOpen());
        search(p->search(), u"den_comanda"_s, u"Mijloc"_s, u"PARIS"_s, true);
        EXPECT_EQ(shown(p, u"com_int"_s), QStringList{u"REZ-PARIS-01"_s});
        p->okButton()->click();
    });
    clickCellButton(f, u"com_int_sup"_s);
    EXPECT_EQ(f->dataset().field(u"com_int_sup"_s).toString(), u"REZ-PARIS-01"_s);

    whenModalOf<TfrmPartener>([](TfrmPartener *p) {
        // The label carries the name of the role for which the partner list was opened.
        EXPECT_EQ(p->lblSourceForm()->text(), u"client"_s);
        p->cxTextEdit_CautaPartener()->setText(u"O'Brien"_s);
        p->CautaPartener();
        // Ok needs a row to hand back, so an empty search result stops here with a clear failure.
        ASSERT_FALSE(shown(p, u"partener"_s).isEmpty());
        p->okButton()->click();
    });
    clickCellButton(f, u"partener"_s);
    // The test knows just the start of the name, so the full one is kept for the comparison with
    // the stored row.
    const QString partner = f->dataset().field(u"partener"_s).toString();
    EXPECT_TRUE(partner.startsWith(u"O'Brien"_s)) << partner.toStdString();
    // Two picks have filled the new row by now, and the table must still not know the order.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from com_int where com_int = 'REZ-ROMA-03'"_s).toInt(), 0);

    f->Commit();
    // The work point and the operator were not set by the test: finding them stored shows that the
    // window fills them in for a new order.
    const db::RowSet row = sql(db.name(), u"select com_int_sup, partener, eu_punct_lucru, emitent_com_int from com_int "
                                          "where com_int = 'REZ-ROMA-03'"_s);
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.value(0, u"com_int_sup"_s).toString(), u"REZ-PARIS-01"_s);
    EXPECT_EQ(row.value(0, u"partener"_s).toString(), partner);
    EXPECT_EQ(row.value(0, u"eu_punct_lucru"_s).toString(), u"Sediu București"_s);
    EXPECT_EQ(row.value(0, u"emitent_com_int"_s).toString(), u"KUV"_s);
}

// The destinations offered are the distinct group, country and city of the orders with a country
// or a city, numbered by country and city; a row posts only with all three corrections; the
// correction matches null groups too, and touches no other destination.
TEST_F(InternalOrders, DestinationCorrection)
{
    // Clears the demo orders' destinations, so that the list below comes from the ZD orders alone.
    sql(db.name(), u"update com_int set tara_destinatie = null, oras_destinatie = null"_s);
    // ZD-4 and ZD-6 share one destination and must give a single row. ZD-5 differs from them by
    // group alone and must give its own. ZD-3 has no group, so it tests the matching of nulls.
    sql(db.name(), u"insert into com_int (com_int, gr_com_int, tara_destinatie, oras_destinatie) values "
                   "('ZD-1', 'Turism Europa', null, null), ('ZD-2', 'Turism Europa', '', ''), "
                   "('ZD-3', null, null, ''), ('ZD-4', 'Turism Europa', 'Grecia', 'Atena'), "
                   "('ZD-5', 'Turism Asia', 'Grecia', 'Atena'), ('ZD-6', 'Turism Europa', 'Grecia', 'Atena')"_s);
    TfrmCom_int *orderList = orders();
    orderList->CorectiiDestinatii();
    auto *f = ui::FormRegistry::instance().get<TfrmCorectieDestinatie>(u"TfrmCorectieDestinatie"_s);
    ASSERT_TRUE(f->isVisible());
    QStringList rows;
    // Reads the rows by making each current in turn, and writes a null as "<null>" so that it does
    // not look like the empty city of the third row.
    for (int r = 0; r < f->dataset().rowCount(); ++r) {
        f->dataset().setCurrent(r);
        QStringList v;
        for (const char *c : {"scv", "gr_com_int", "tara_destinatie", "oras_destinatie"})
            v << (f->dataset().field(QLatin1String(c)).isNull() ? u"<null>"_s : f->dataset().field(QLatin1String(c)).toString());
        rows << v.join(u'|');
    }
    EXPECT_EQ(rows, (QStringList{u"1|Turism Asia|Grecia|Atena"_s, u"2|Turism Europa|Grecia|Atena"_s, u"3|<null>|<null>|"_s}));

    // only the country corrected: refused, the row stays in edit
    select(f, u"scv"_s, u"1"_s);
    // One of the three corrections is filled in and the other two stay empty, so the post is
    // refused.
    ASSERT_TRUE(typeInto(f, u"tara_destinatie_corectat"_s, u"Elada"_s));
    EXPECT_FALSE(platform::guarded([f] { f->Commit(); }));
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(incompleteCorrectionMessage)});
    EXPECT_TRUE(f->dataset().isEditing());
    // Gives up the half-filled correction; row 1 then takes no further part, and its order ZD-5
    // must keep its destination.
    f->RollBack();

    // a second client starts correcting at the same time: it drops and makes its work table
    OtherClient other(db.name());
    other.exec(u"drop table if exists temp_cordest"_s);
    other.exec(u"create temporary table temp_cordest (scv integer primary key, gr_com_int varchar(20), "
               "tara_destinatie text, oras_destinatie text, gr_com_int_corectat varchar(20), "
               "tara_destinatie_corectat text, oras_destinatie_corectat text)"_s);
    other.exec(u"insert into temp_cordest values (1, 'Turism Asia', 'Grecia', 'Atena', 'Turism Asia', 'Grecia', "
               "'Atena-Altul')"_s);

    // Row 2 changes the city of two orders at once; row 3 fills in all three fields for the order
    // without a group.
    const struct {
        const char *scv, *group, *country, *city;
    } corrections[] = {{"2", "Turism Europa", "Grecia", "Atena (Pireu)"}, {"3", "Turism Europa", "Grecia", "Salonic"}};
    for (const auto &c : corrections) {
        select(f, u"scv"_s, QString::fromLatin1(c.scv));
        ASSERT_TRUE(typeInto(f, u"gr_com_int_corectat"_s, QString::fromUtf8(c.group)));
        ASSERT_TRUE(typeInto(f, u"tara_destinatie_corectat"_s, QString::fromUtf8(c.country)));
        ASSERT_TRUE(typeInto(f, u"oras_destinatie_corectat"_s, QString::fromUtf8(c.city)));
        // Each row is posted before the next is selected, because a row left in edit would hold up
        // the move.
        ASSERT_TRUE(platform::guarded([f] { f->Commit(); })) << h.sink->texts().join(u" / "_s).toStdString();
        ASSERT_FALSE(f->dataset().isEditing());
    }
    // Up to here the corrections are just rows of the work table; this click applies them to the
    // orders and closes the window.
    f->btnCorecteaza()->click();
    EXPECT_FALSE(f->isVisible());

    // Row 2 reaches both ZD-4 and ZD-6, and row 3 reaches ZD-3 although its group and country are
    // null. ZD-1 and ZD-2 were not offered and stay as inserted, one with nulls and the other with
    // empty texts.
    const struct {
        const char *order, *now;
    } expected[] = {
        {"ZD-1", "Turism Europa|<null>|<null>"}, {"ZD-2", "Turism Europa||"},
        {"ZD-3", "Turism Europa|Grecia|Salonic"}, {"ZD-4", "Turism Europa|Grecia|Atena (Pireu)"},
        {"ZD-5", "Turism Asia|Grecia|Atena"}, {"ZD-6", "Turism Europa|Grecia|Atena (Pireu)"},
    };
    for (const auto &e : expected)
        EXPECT_EQ(destination(db.name(), QString::fromLatin1(e.order)), QString::fromUtf8(e.now)) << e.order;

    // the other client's rows were neither replaced nor applied by ours; its own update is its own
    QSqlQuery left = other.exec(u"select count(*) from temp_cordest"_s);
    // The one row the other client inserted is still there after our correction ran.
    ASSERT_TRUE(left.next());
    EXPECT_EQ(left.value(0).toInt(), 1);
    // The other client now applies its own table. The group is compared with "is not distinct
    // from", so ZD-5 moves to Atena-Altul while ZD-4, in another group, keeps the city we gave it.
    other.exec(u"update com_int c set oras_destinatie = t.oras_destinatie_corectat from temp_cordest t "
               "where c.gr_com_int is not distinct from t.gr_com_int and c.tara_destinatie = t.tara_destinatie "
               "and c.oras_destinatie = t.oras_destinatie"_s);
    EXPECT_EQ(destination(db.name(), u"ZD-5"_s), u"Turism Asia|Grecia|Atena-Altul"_s);
    EXPECT_EQ(destination(db.name(), u"ZD-4"_s), u"Turism Europa|Grecia|Atena (Pireu)"_s);
}

// The order groups keep a change not yet written: the window does not close.
TEST_F(InternalOrders, GroupWindowKeepsAPendingChange)
{
    auto *f = ui::FormRegistry::instance().get<NomenclatureForm>(u"TfrmGr_com_int"_s);
    f->show();
    select(f, u"gr_com_int"_s, u"Turism Asia"_s);
    // Renames the key of a group that orders already use, which the last check relies on.
    ASSERT_TRUE(typeInto(f, u"gr_com_int"_s, u"Turism Asia de Est"_s));
    f->close();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
    f->Commit();
    f->close();
    EXPECT_FALSE(f->isVisible());
    // The test did not touch this order, yet it shows the new group name: renaming a group carries
    // over to the orders in it.
    EXPECT_EQ(destination(db.name(), u"REZ-BKK-01"_s), u"Turism Asia de Est|Thailanda|Bangkok"_s);
}

// The booking's to-do list follows the order chosen in the list, names the operator, and a new
// row belongs to that order.
TEST_F(InternalOrders, BookingToDoList)
{
    // Set before the window is shown, since its title names the operator.
    shell::gl().glUser = u"ANA"_s;
    TfrmCom_int *list = orders();
    search(list->search(), u"com_int"_s, u"Inceput"_s, u"REZ-"_s, false);
    auto *toDo = ui::FormRegistry::instance().get<NomenclatureForm>(u"TfrmToDoListAgTurismRezervare"_s);

    // The order must be selected before the to-do window is shown, and the window is closed and
    // shown again after the choice changes.
    select(list, u"com_int"_s, u"REZ-ROMA-01"_s);
    toDo->show();
    EXPECT_EQ(toDo->titleLabel()->text(), u"Agent ANA"_s);
    EXPECT_EQ(shown(toDo, u"operatie"_s), (QStringList{u"Confirmare hotel"_s, u"Bilete avion"_s}));
    // The order's name is repeated on both rows, as it belongs to the order and not to the
    // operation.
    EXPECT_EQ(shown(toDo, u"den_comanda"_s), (QStringList{u"Sejur Roma"_s, u"Sejur Roma"_s}));
    toDo->close();

    select(list, u"com_int"_s, u"REZ-ROMA-02"_s);
    toDo->show();
    EXPECT_EQ(shown(toDo, u"operatie"_s), QStringList{});
    toDo->dataset().append();
    // The order's key is not set here; the query below finds the row under REZ-ROMA-02, so the
    // window filled it in.
    toDo->dataset().setField(u"operatie"_s, u"Vouchere"_s);
    toDo->Commit();
    EXPECT_EQ(scalar(db.name(), u"select string_agg(operatie, ',') from to_do_list_ag_turism_rezervare "
                                "where com_int = 'REZ-ROMA-02'"_s).toString(),
              u"Vouchere"_s);
    // After the post the new row also shows the name of its order, which the test did not enter.
    EXPECT_EQ(shown(toDo, u"den_comanda"_s), QStringList{u"Weekend Roma"_s});
    toDo->close();
    // This fixture's TearDown does not reset the operator, so the test does it.
    shell::gl().glUser = u"KUV"_s;
}

// The operation types change only with the right; the transport modes offered are the active ones.
TEST_F(InternalOrders, OperationTypesNeedTheRight)
{
    // The round without the right must come first: it expects the stored -7 untouched, which the
    // round with the right then replaces by 5.
    for (const bool right : {false, true}) {
        SCOPED_TRACE(right ? "with the right" : "without the right");
        shell::gl().glda_nu_schimbare_pl = right;
        auto *f = ui::FormRegistry::instance().get<TfrmToDoListTipOpRezervare>(u"TfrmToDoListTipOpRezervare"_s);
        f->show();
        EXPECT_EQ(f->grid()->column(u"to_do_list_mod_transport"_s).choices, (QStringList{u"Autocar"_s, u"Avion"_s}));
        select(f, u"operatie"_s, u"Vouchere"_s);
        // The result is ignored on purpose, because without the right the typing may be refused;
        // what counts is the value stored in the end.
        typeInto(f, u"nr_zile_fata_de_referinta"_s, 5);
        f->Commit();
        // Ends anything still pending in the round without the right, so that the window can
        // close.
        f->RollBack();
        f->close();
        EXPECT_EQ(scalar(db.name(), u"select nr_zile_fata_de_referinta from to_do_list_tip_op_rezervare "
                                    "where operatie = 'Vouchere'"_s).toInt(),
                  right ? 5 : -7);
    }
    // "help" opens the company's page for the window
    auto recorder = std::make_shared<RecordingShell>();
    auto previous = platform::setShell(recorder);
    auto *f = ui::FormRegistry::instance().get<TfrmToDoListTipOpRezervare>(u"TfrmToDoListTipOpRezervare"_s);
    emit f->lblHelp()->linkActivated(u"help"_s);
    platform::setShell(previous);
    EXPECT_EQ(recorder->calls, QStringList{u"open https://ajutor.example.com/rezervari/operatii"_s});
}

// Each picker of the order list copies the chosen row's fields into the order's, and the order
// stores them.
TEST_F(InternalOrders, PickersCopyTheChosenRow)
{
    // `from` and `to` match by position: the account picker's conts goes to conts_gest and its
    // conta to conta_gest.
    const struct {
        const char *column, *picker;
        QStringList from, to;
    } pickers[] = {
        {"gr_com_int", "TfrmGr_com_int", {u"gr_com_int"_s}, {u"gr_com_int"_s}},
        {"conta_gest", "TfrmConta", {u"conts"_s, u"conta"_s}, {u"conts_gest"_s, u"conta_gest"_s}},
        {"loc", "TfrmLoc", {u"loc"_s}, {u"loc"_s}},
        {"moneda", "TfrmMoneda", {u"moneda"_s}, {u"moneda"_s}},
        {"eu_punct_lucru", "TfrmEu_punct_lucru", {u"eu_punct_lucru"_s}, {u"eu_punct_lucru"_s}},
    };
    TfrmCom_int *f = orders();
    search(f->search(), u"com_int"_s, u"Inceput"_s, u"REZ-PARIS-01"_s, false);
    select(f, u"com_int"_s, u"REZ-PARIS-01"_s);
    for (const auto &p : pickers) {
        SCOPED_TRACE(p.column);
        // The list is shared with the lambda, so it stays valid for as long as either side holds
        // it, and `p` is copied for the same reason.
        auto chosen = std::make_shared<QStringList>();
        whenModal([chosen, p](QDialog *d) {
            auto *picker = qobject_cast<NomenclatureForm *>(d);
            ASSERT_TRUE(picker);
            ASSERT_FALSE(picker->grid()->engine().rows().empty());
            // Takes the last row in view, so that a picker that ignored the move and kept its
            // first row would be noticed. The engine gives the row's number in the source, which
            // is what setCurrentSourceRow expects.
            const int last = picker->grid()->engine().rows().back();
            picker->grid()->setCurrentSourceRow(last);
            for (const QString &field : p.from)
                *chosen << picker->dataset().field(field).toString();
            picker->okButton()->click();
        });
        clickCellButton(f, QString::fromLatin1(p.column));
        QStringList copied;
        for (const QString &field : p.to)
            copied << f->dataset().field(field).toString();
        // If no picker opened, `chosen` stays empty while `copied` has entries, so the comparison
        // fails.
        EXPECT_EQ(copied, *chosen);
    }
    // All the picks have gathered in one pending row, and this single post must be accepted with
    // all of them together.
    ASSERT_TRUE(platform::guarded([f] { f->Commit(); })) << h.sink->texts().join(u" / "_s).toStdString();
    EXPECT_FALSE(f->dataset().isEditing());
}
