#include "menu_helpers.h"
#include "db/dm_kuv.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/menu_dispatch.h"
#include "shell/startup.h"
#include "platform/errors.h"
#include "test_support.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using shell::gl;
using shell::TfrmMenuAnaliza;
using testing_support::Harness;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;

namespace {

using testing_support::findById;
using testing_support::clickMenuItem;

// Every leaf as "caption/caption/..." in tree order.
QStringList leafPaths(QTreeWidget *tree)
{
    QStringList out;
    // A std::function rather than auto, since the lambda calls itself and needs a name it can
    // capture by reference.
    std::function<void(QTreeWidgetItem *, QString)> walk = [&](QTreeWidgetItem *item, const QString &prefix) {
        const QString path = prefix.isEmpty() ? item->text(0) : prefix + QLatin1Char('/') + item->text(0);
        // Leaf means childless here, so a top-level node without children is listed under its bare
        // caption.
        if (item->childCount() == 0)
            out << path;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), path);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return out;
}

// Clicks a node as the operator does: its groups expanded, the node scrolled into view.
void click(TfrmMenuAnaliza &menu, QTreeWidgetItem *item)
{
    // An item inside a collapsed parent has no visual rectangle, so each ancestor is opened first.
    // Opening a collapsed one also makes it the current item; the mouse click comes last and
    // decides what is selected.
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    menu.tree()->scrollToItem(item);
    const QRect r = menu.tree()->visualItemRect(item);
    // A failed ASSERT leaves only this helper: the test records the failure and carries on without
    // the click having happened.
    ASSERT_TRUE(r.isValid());
    // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to the
    // tree widget itself.
    QTest::mouseClick(menu.tree()->viewport(), Qt::LeftButton, {}, r.center());
}

// Stand-ins for forms not built yet: counts creations, can fail its first creation.
struct TestForms {
    // Successful creations per class; a factory call that throws is not counted.
    QMap<QString, int> created;
    // Failures still to come per class: 1 makes the first creation throw and lets the second
    // succeed.
    QMap<QString, int> failFirst;
    // Names registered through add(), kept so that the destructor removes just these from the
    // shared registry.
    QStringList classes;
    void add(const QString &cls)
    {
        classes << cls;
        // The factory captures this and writes to the counters, so the object must stay in place
        // for as long as its classes are registered.
        ui::FormRegistry::instance().add(cls, [this, cls]() -> QWidget * {
            // value() yields 0 for a class without an entry, so classes not named in failFirst are
            // created at the first attempt.
            if (failFirst.value(cls) > 0) {
                --failFirst[cls];
                throw platform::KuvError(QStringLiteral("nu se poate crea ") + cls);
            }
            ++created[cls];
            auto *w = new QWidget;
            w->setWindowTitle(cls);
            return w;
        });
    }
    // Also runs when an ASSERT ends a test early, so no factory pointing at a dead TestForms stays
    // in the registry.
    ~TestForms()
    {
        for (const QString &c : classes)
            ui::FormRegistry::instance().remove(c);
    }
};

} // namespace

// googletest builds a new fixture object for each test, so h and db are constructed anew each
// time. Several tests rename tables or replace a function and do not undo it. h is declared first
// and therefore outlives db.
class Menu : public ::testing::Test {
protected:
    Harness h;
    TestDb db;
};

// Captions are made to collide on purpose: T1, T4 and T5 read "Alpha", G1, G2 and L9 read "Group",
// L7 and L8 read "Report". A tree that merged nodes by caption would lose or misplace leaves. The
// scv column numbers the siblings, and the expected order follows it.
TEST_F(Menu, TreeFollowsGrantsAndKeepsEveryGrantedItemUnderItsOwnPath)
{
    // A small menu of its own for operator ARBORE (language EN).
    sql(db.name(), QStringLiteral(
        "insert into emitent(emitent, lang) values ('ARBORE', 'EN');"
        "delete from emitent_menukuv where emitent = 'ARBORE';"
        "insert into menukuv(menukuv, aplicatie, menukuv_sup, scv) values"
        " ('T1', 'Analiza Afacere', null, 1), ('T2', 'Analiza Afacere', null, 2),"
        " ('T3', 'Analiza Afacere', null, 3), ('T4', 'Analiza Afacere', null, 4), ('T5', 'Analiza Afacere', null, 5),"
        " ('G1', 'Analiza Afacere', 'T1', 1), ('G3', 'Analiza Afacere', 'T1', 2), ('G4', 'Analiza Afacere', 'T1', 3),"
        " ('L9', 'Analiza Afacere', 'T1', 4),"
        " ('G2', 'Analiza Afacere', 'T2', 1), ('H2', 'Analiza Afacere', 'T2', 2),"
        " ('L1', 'Analiza Afacere', 'G1', 1), ('L3', 'Analiza Afacere', 'G1', 2),"
        " ('L2', 'Analiza Afacere', 'G2', 1), ('L4', 'Analiza Afacere', 'G3', 1),"
        " ('L7', 'Analiza Afacere', 'G3', 2), ('L8', 'Analiza Afacere', 'G3', 3),"
        " ('G5', 'Analiza Afacere', 'G4', 1), ('N4', 'Analiza Afacere', 'G5', 1), ('N5', 'Analiza Afacere', 'N4', 1),"
        " ('H3', 'Analiza Afacere', 'H2', 1), ('M4', 'Analiza Afacere', 'H3', 1), ('M5', 'Analiza Afacere', 'M4', 1),"
        " ('L5', 'Analiza Afacere', 'T3', 1), ('L6', 'Analiza Afacere', 'T4', 1), ('L10', 'Analiza Afacere', 'T5', 1);"
        "insert into menukuv_lang(menukuv, aplicatie, lang, menukuv_lang) values"
        " ('G1', 'Analiza Afacere', 'EN', 'Group'), ('G2', 'Analiza Afacere', 'EN', 'Group'),"
        " ('T1', 'Analiza Afacere', 'EN', 'Alpha'), ('T4', 'Analiza Afacere', 'EN', 'Alpha'),"
        " ('T5', 'Analiza Afacere', 'EN', 'Alpha'), ('L1', 'Analiza Afacere', 'DE', 'Blatt'),"
        " ('L7', 'Analiza Afacere', 'EN', 'Report'), ('L8', 'Analiza Afacere', 'EN', 'Report'),"
        " ('L9', 'Analiza Afacere', 'EN', 'Group');"
        "insert into emitent_menukuv(emitent, aplicatie, menukuv)"
        " select 'ARBORE', 'Analiza Afacere', k from unnest(array['T1','T2','T4','T5','G1','G2','L1','L2','L4',"
        " 'L7','L8','L9','N4','M5','L5','L6','L10']) k"));
    // The rows have to be in before this call, because the tree it returns is already filled.
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("ARBORE")));
    QTreeWidget *tree = s.menu->tree();
    // Items without an EN caption read as their id: T2 and G3 have no caption row, and L1 has only
    // a DE one. M5 is granted but sits at the fifth level (T2, H2, H3, M4, M5), so it is absent,
    // and H2 and H3 have no leaf left to carry.
    EXPECT_EQ(leafPaths(tree), (QStringList{
        "Alpha/Group/L1",   // L3 is not granted
        "Alpha/G3/L4",      // a group that is not granted still carries a granted leaf
        "Alpha/G3/Report",  // two sibling leaves that read the same: both are there
        "Alpha/G3/Report",
        "Alpha/G4/G5/N4",   // four levels at most: N4 is granted, its child is not read
        "Alpha/Group",      // a leaf named like a group of the same item is a leaf of its own
        "T2/Group/L2",      // the same caption under another top-level item is a group of its own
                            // T2/H2/H3/M4 is left out: M4 is the fourth level and not granted
        "Alpha/L6",         // T4 and T5 read "Alpha" too: each is a top-level node of its own
        "Alpha/L10",
    }));
    // T3 is not granted: its granted leaf L5 is not shown.
    EXPECT_EQ(findById(tree, QStringLiteral("L5")), nullptr);
    // T1, T2, T4 and T5. A merge of equal captions would leave two, "Alpha" and "T2".
    EXPECT_EQ(tree->topLevelItemCount(), 4);
    // G1 and G2 both read "Group", so only the id proves that L2 hangs under the right one.
    EXPECT_EQ(TfrmMenuAnaliza::nodeId(findById(tree, QStringLiteral("L2"))->parent()), QStringLiteral("G2"));
    // Every node carries its own menu id: each granted leaf opens its own item.
    QTreeWidgetItem *g3 = findById(tree, QStringLiteral("G3"));
    ASSERT_NE(g3, nullptr);
    QStringList g3Ids;
    for (int i = 0; i < g3->childCount(); ++i)
        g3Ids << TfrmMenuAnaliza::nodeId(g3->child(i));
    // The ids tell apart the two leaves that both read "Report", and their order is that of scv 1,
    // 2, 3.
    EXPECT_EQ(g3Ids, (QStringList{"L4", "L7", "L8"}));
    // L9 reads "Group" like its sibling G1; had the two been merged, this node would have L1 as a
    // child.
    EXPECT_EQ(findById(tree, QStringLiteral("L9"))->childCount(), 0);
    EXPECT_EQ(TfrmMenuAnaliza::nodeId(findById(tree, QStringLiteral("L10"))->parent()), QStringLiteral("T5"));
}

TEST_F(Menu, DemoOperatorSeesEveryDispatchIdOnce)
{
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("KUV")));
    QMap<QString, int> nodesOfId;
    // The iterator also visits nodes inside collapsed groups, so the count covers the whole tree
    // and not just the visible rows.
    for (QTreeWidgetItemIterator it(s.menu->tree()); *it; ++it)
        ++nodesOfId[TfrmMenuAnaliza::nodeId(*it)];
    for (const shell::MenuDispatch &row : shell::menuDispatchTable()) {
        const QString id = QString::fromUtf8(row.id);
        // value() returns 0 for an id that is not in the tree, so a missing item fails here just
        // as a doubled one does.
        EXPECT_EQ(nodesOfId.value(id), 1) << row.id;
        QTreeWidgetItem *item = findById(s.menu->tree(), id);
        ASSERT_NE(item, nullptr) << row.id;
        // Dispatch ids must be leaves: a click on a node with children refreshes the dates and
        // opens no form.
        EXPECT_EQ(item->childCount(), 0) << row.id;
    }
    EXPECT_EQ(shell::menuDispatchTable().size(), 100u);
}

// The expected end of period is the start plus one calendar month, less a day. The order shows at
// month ends: 2024-01-31 plus a month is cut to 2024-02-29, less a day gives 02-28; taking the day
// off first would give 02-29. Postcalcul is a single date taken over unchanged.
TEST_F(Menu, AClickRefreshesTheAccountingDatesFirst)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    QTreeWidgetItem *group = s.menu->tree()->topLevelItem(0);
    ASSERT_GT(group->childCount(), 0);

    const struct {
        const char *co;    // Contabilitate (null: no such row)
        const char *postc; // Postcalcul
        QDate incep, sf, postcExpected;
    } cases[] = {
        {"2026-11-01", "2026-10-01", {2026, 11, 1}, {2026, 11, 30}, {2026, 10, 1}},
        {"2024-01-31", "2024-01-31", {2024, 1, 31}, {2024, 2, 28}, {2024, 1, 31}},
        {"2023-12-15", "2023-12-01", {2023, 12, 15}, {2024, 1, 14}, {2023, 12, 1}},
        {"2024-02-29", "2024-02-29", {2024, 2, 29}, {2024, 3, 28}, {2024, 2, 29}},
        {nullptr, "2022-05-01", {2024, 2, 29}, {2024, 3, 28}, {2022, 5, 1}}, // the previous values stay
    };
    for (const auto &c : cases) {
        // Both rows go before each case, so that the last one really runs without Contabilitate
        // and does not find the row of the case before.
        sql(db.name(), QStringLiteral("delete from aplicatie where aplicatie in ('Contabilitate', 'Postcalcul')"));
        if (c.co)
            sql(db.name(), QStringLiteral("insert into aplicatie(aplicatie, data_co) values ('Contabilitate', '%1')").arg(QLatin1String(c.co)));
        sql(db.name(), QStringLiteral("insert into aplicatie(aplicatie, data_co) values ('Postcalcul', '%1')").arg(QLatin1String(c.postc)));
        click(*s.menu, group); // a group node: only the dates
        // The label is postc because co is null in the last case.
        EXPECT_EQ(gl().glData_co.date(), c.incep) << c.postc;
        EXPECT_EQ(gl().glData_co_incep.date(), c.incep) << c.postc;
        EXPECT_EQ(gl().glData_co_sf.date(), c.sf) << c.postc;
        EXPECT_EQ(gl().glData_postc.date(), c.postcExpected) << c.postc;
    }
    // A missing Contabilitate row is not an error: the last case ran without a message.
    EXPECT_TRUE(h.sink->shown.empty());

    // An error while refreshing is shown and nothing opens.
    TestForms forms;
    // With the form registered the leaf is enabled and could open, so a creation count of 0 below
    // is due to the failed refresh.
    forms.add(QStringLiteral("TfrmAnaliza_Vanzari"));
    sql(db.name(), QStringLiteral("alter table aplicatie rename to aplicatie_mutata"));
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Analiza Vanzari")));
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("aplicatie")));
    EXPECT_EQ(forms.created.value(QStringLiteral("TfrmAnaliza_Vanzari")), 0);
    // Null means that no override cursor is active, so a busy cursor left behind on the error path
    // would be caught here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(Menu, DispatchCreatesEachFormOnceByItsExactId)
{
    // Without this row the refresh before each dispatch has no accounting date to take over; forms
    // must open all the same.
    sql(db.name(), QStringLiteral("delete from aplicatie where aplicatie = 'Contabilitate'"));
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("ANA"))); // translated captions
    s.menu->show();
    TestForms forms;
    for (const char *cls : {"TfrmAnaliza_Vanzari", "TfrmHoldingRest", "TfrmHoldingRestIncasatPlataLaData",
                            "TfrmAnaliza_Grafice", "TfrmJurnaleModificari"})
        forms.add(QString::fromLatin1(cls));
    // One planned failure: the first click on this item throws inside the factory, the second one
    // creates the form.
    forms.failFirst[QStringLiteral("TfrmHoldingRest")] = 1;
    auto &registry = ui::FormRegistry::instance();

    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Analiza Vanzari")));
    QWidget *first = registry.instanceOf(QStringLiteral("TfrmAnaliza_Vanzari"));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Hidden first, so that the visibility checked after the second click can only come from that
    // click.
    first->hide();
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Analiza Vanzari")));
    // Same pointer and a count of 1: the second click shows the existing form again and creates no
    // new one.
    EXPECT_EQ(registry.instanceOf(QStringLiteral("TfrmAnaliza_Vanzari")), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(forms.created.value(QStringLiteral("TfrmAnaliza_Vanzari")), 1);

    // Two ids that differ only by case open two different forms; a failed creation is shown,
    // leaves no instance and is tried again at the next click.
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Rest de incasat / plata la data")));
    EXPECT_EQ(h.sink->texts(), QStringList{"nu se poate crea TfrmHoldingRest"});
    EXPECT_EQ(registry.instanceOf(QStringLiteral("TfrmHoldingRest")), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Rest de incasat / plata la data")));
    EXPECT_NE(registry.instanceOf(QStringLiteral("TfrmHoldingRest")), nullptr);
    // Checked before the other spelling is clicked: a lookup that ignored case could have opened
    // this form instead.
    EXPECT_EQ(registry.instanceOf(QStringLiteral("TfrmHoldingRestIncasatPlataLaData")), nullptr);
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Rest de Incasat / Plata la Data")));
    EXPECT_NE(registry.instanceOf(QStringLiteral("TfrmHoldingRestIncasatPlataLaData")), nullptr);

    // Items shown under a translated caption open their forms too.
    QTreeWidgetItem *charts = findById(s.menu->tree(), QStringLiteral("Grafice"));
    // Makes sure the caption really differs from the id, otherwise the click would not show that
    // dispatch goes by id.
    ASSERT_NE(charts->text(0), QStringLiteral("Grafice"));
    click(*s.menu, charts);
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Jurnale modificari")));
    EXPECT_NE(registry.instanceOf(QStringLiteral("TfrmAnaliza_Grafice")), nullptr);
    EXPECT_NE(registry.instanceOf(QStringLiteral("TfrmJurnaleModificari")), nullptr);

    // Forms not built yet: nothing visible happens; the registry knows which ids are missing.
    const QStringList unbuilt = shell::unbuiltMenuIds();
    // 100 rows in the dispatch table less the five classes registered above.
    EXPECT_EQ(unbuilt.size(), 95);
    EXPECT_FALSE(unbuilt.contains(QStringLiteral("Analiza Vanzari")));
    EXPECT_TRUE(unbuilt.contains(QStringLiteral("Export XML cu vanzari la Dizeruzu")));
    // Drops the message of the planned failure, so that the check below sees only what the next
    // click adds.
    h.sink->shown.clear();
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Export XML cu vanzari la Dizeruzu")));
    EXPECT_TRUE(h.sink->shown.empty());
    // The registry outlives the test, so the forms created here are destroyed before another test
    // asks for the same classes.
    registry.destroyInstances();
}

TEST_F(Menu, LeavesOfUnbuiltFormsAreGreyedUntilTheirFormIsRegistered)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    auto &registry = ui::FormRegistry::instance();
    // False for an id that is not in the tree as well as for a greyed item.
    const auto enabled = [&](const char *id) {
        QTreeWidgetItem *item = findById(s.menu->tree(), QLatin1String(id));
        return item && (item->flags() & Qt::ItemIsEnabled);
    };
    // every leaf of the table is greyed exactly when its form is missing
    for (const shell::MenuDispatch &row : shell::menuDispatchTable())
        EXPECT_EQ(enabled(row.id), registry.has(QLatin1String(row.formClass))) << row.id;
    // Both conditions must hold at the start, or the click on the greyed leaf below would prove
    // nothing.
    ASSERT_FALSE(registry.has(QStringLiteral("TfrmExportXML_Dizeruzu")));
    ASSERT_FALSE(enabled("Export XML cu vanzari la Dizeruzu"));
    // a click on a greyed leaf opens nothing, not even the row that was current before
    TestForms forms;
    // Registered after startUp, yet the click below opens the form: the enabled state follows the
    // registry and is not fixed when the tree is built.
    forms.add(QStringLiteral("TfrmAnaliza_Vanzari"));
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Analiza Vanzari")));
    registry.instanceOf(QStringLiteral("TfrmAnaliza_Vanzari"))->hide();
    // A disabled item does not become current, so "Analiza Vanzari" stays the current row. A
    // handler that acted on the current row instead of the clicked one would show its hidden form
    // again.
    click(*s.menu, findById(s.menu->tree(), QStringLiteral("Export XML cu vanzari la Dizeruzu")));
    EXPECT_FALSE(registry.instanceOf(QStringLiteral("TfrmAnaliza_Vanzari"))->isVisible());

    {
        // The inner scope ends the registration: the destructor of standIn removes the class, and
        // the leaf must be grey again right after it.
        TestForms standIn;
        standIn.add(QStringLiteral("TfrmExportXML_Dizeruzu"));
        EXPECT_TRUE(enabled("Export XML cu vanzari la Dizeruzu"));
        click(*s.menu, findById(s.menu->tree(), QStringLiteral("Export XML cu vanzari la Dizeruzu")));
        EXPECT_EQ(standIn.created.value(QStringLiteral("TfrmExportXML_Dizeruzu")), 1);
    }
    EXPECT_FALSE(enabled("Export XML cu vanzari la Dizeruzu"));
    EXPECT_TRUE(h.sink->shown.empty());
    registry.destroyInstances();
}

TEST_F(Menu, ExpandingOrCollapsingSelectsTheNode)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    // Starts with the second item, so that the first one is not current when its own turn comes.
    QTreeWidgetItem *second = s.menu->tree()->topLevelItem(1);
    second->setExpanded(true);
    EXPECT_EQ(s.menu->tree()->currentItem(), second);
    QTreeWidgetItem *first = s.menu->tree()->topLevelItem(0);
    first->setExpanded(true);
    first->setExpanded(false);
    EXPECT_EQ(s.menu->tree()->currentItem(), first);
}

TEST_F(Menu, OperatorWithoutGrantsGetsTheMessageAndAnEmptyWindow)
{
    const QString rates = QStringLiteral("select count(*) from curs where data_curs = current_date");
    // Counted before and after, because rates for today may already be stored; equal counts mean
    // that startUp added none.
    const int before = scalar(db.name(), rates).toInt();
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("FARA")));
    EXPECT_EQ(h.sink->texts(), QStringList{TfrmMenuAnaliza::noRightsMessage});
    EXPECT_EQ(s.menu->tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(s.menu->hookInstalled());
    EXPECT_EQ(scalar(db.name(), rates).toInt(), before);
    // The login is logged even though the operator has no rights.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from super_login_log_apl where aplic = 'Analiza' and utiliz = 'FARA' and actiune = 'in'")).toInt(), 1);
    s.menu->show();
    // Activating a window is what adds the database name to its title; with no hook installed the
    // title must stay as it is.
    QApplication::setActiveWindow(s.menu.get());
    EXPECT_EQ(s.menu->windowTitle(), QStringLiteral("frmMenuAnaliza"));
}

TEST_F(Menu, AFailingMenuQueryIsShownAndStartUpGoesOnWithoutHookOrRates)
{
    const QVariantMap today{{QStringLiteral("azi"), QDate::currentDate()}};
    // Removes today's rates, so that the count of 0 further down can only mean that none were
    // fetched.
    sql(db.name(), QStringLiteral("delete from curs where data_curs = :azi"), today);
    // Renaming the caption table makes the menu query fail while the login tables stay usable.
    sql(db.name(), QStringLiteral("alter table menukuv_lang rename to menukuv_lang_mutat"));
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("KUV")));
    ASSERT_NE(s.menu, nullptr);
    // Exactly one message: the steps skipped after the failure must not report errors of their
    // own.
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_EQ(h.sink->shown[0].kind, platform::MessageKind::Error);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("menukuv_lang"))) << h.sink->shown[0].text.toStdString();
    EXPECT_EQ(s.menu->tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(s.menu->hookInstalled());
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from curs where data_curs = :azi"), today).toInt(), 0);
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from super_login_log_apl where aplic = 'Analiza' and utiliz = 'KUV' and actiune = 'in'")).toInt(), 1);
    // Without the hook the main window keeps its caption.
    s.menu->show();
    QApplication::setActiveWindow(s.menu.get());
    EXPECT_EQ(s.menu->windowTitle(), QStringLiteral("frmMenuAnaliza"));
}

TEST_F(Menu, TodaysRatesAreInsertedForKnownCurrenciesAndNeverOverwritten)
{
    // "Today" is the client's day: its sessions run in the client's time zone.
    const QVariantMap today{{QStringLiteral("azi"), QDate::currentDate()}};
    sql(db.name(), QStringLiteral("delete from curs where data_curs = :azi"), today);
    // A value far from the feed's 4.9771, so an overwrite would show in the result.
    sql(db.name(), QStringLiteral("insert into curs(data_curs, moneda, curs_bnr) values (:azi, 'EUR', 9.9999)"), today);
    shell::Session s = shell::startUp(db.parameters());
    const db::RowSet rows = sql(db.name(), QStringLiteral(
        "select moneda || '=' || curs_bnr::text from curs where data_curs = :azi order by 1"), today);
    QStringList got;
    for (int r = 0; r < rows.rowCount(); ++r)
        got << rows.text(r, 0);
    // The demo's feed publishes EUR 4.9771, USD 4.5932, GBP 5.8240 and HUF 0.0126 for today: the
    // stored EUR rate stays, GBP is not a currency of table moneda, HUF is one (though discontinued).
    EXPECT_EQ(got, (QStringList{"EUR=9.9999", "HUF=0.0126", "USD=4.5932"}));
    // Leaving out GBP and keeping the stored EUR rate both happen without a message.
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(Menu, AFailingRateSourceIsReportedAndStartUpGoesOn)
{
    // The replacement keeps the name and the result columns and only raises, so the failure comes
    // from the rate source itself.
    sql(db.name(), QStringLiteral(
        "create or replace function o_curs_bnr() returns table(data_curs date, moneda text, curs_bnr numeric) "
        "language plpgsql as $$ begin raise exception 'serviciul de curs nu raspunde'; end $$"));
    shell::Session s = shell::startUp(db.parameters());
    ASSERT_EQ(h.sink->shown.size(), 1u);
    // Only the start is compared, because PostgreSQL can append context lines to an error raised
    // in plpgsql.
    EXPECT_TRUE(h.sink->shown[0].text.startsWith(QString::fromUtf8(TfrmMenuAnaliza::rateErrorMessage)
                                                 + QStringLiteral("ERROR:  serviciul de curs nu raspunde")))
        << h.sink->shown[0].text.toStdString();
    // Unlike a failed menu query, a failed rate source leaves both the hook and the filled tree in
    // place.
    EXPECT_TRUE(s.menu->hookInstalled());
    EXPECT_GT(s.menu->tree()->topLevelItemCount(), 0);
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from super_login_log_apl where aplic = 'Analiza' and actiune = 'in'")).toInt(), 1);
}

// The prefix is the upper-case database name followed by " - ", added when a window becomes active
// and its title does not contain that name yet.
TEST_F(Menu, CaptionPrefixOnActivationOnlyOnce)
{
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    const QString name = db.name().toUpper();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Analiza Vanzari"));
    other.show();
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(other.windowTitle(), name + QStringLiteral(" - Analiza Vanzari"));
    // Leaving the window and coming back activates it a second time; the prefix must not be
    // doubled.
    QApplication::setActiveWindow(s.menu.get());
    QApplication::setActiveWindow(&other);
    EXPECT_EQ(other.windowTitle(), name + QStringLiteral(" - Analiza Vanzari"));
    EXPECT_EQ(s.menu->windowTitle(), name + QStringLiteral(" - frmMenuAnaliza"));

    QWidget named;
    // The name stands in the middle of the title, so the check has to look for it anywhere and not
    // only at the start.
    named.setWindowTitle(QStringLiteral("Raport ") + name + QStringLiteral(" lunar"));
    named.show();
    QApplication::setActiveWindow(&named);
    EXPECT_EQ(named.windowTitle(), QStringLiteral("Raport ") + name + QStringLiteral(" lunar"));
    // The comparison is case-sensitive: the lower-case name does not count.
    QWidget lower;
    // With a database called abc the title "abc" becomes "ABC - abc".
    lower.setWindowTitle(db.name());
    lower.show();
    QApplication::setActiveWindow(&lower);
    EXPECT_EQ(lower.windowTitle(), name + QStringLiteral(" - ") + db.name());
}
