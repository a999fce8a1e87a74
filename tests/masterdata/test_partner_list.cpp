#include "db/db_error.h"
#include "masterdata/partner/frm_partener_list.h"
#include "masterdata/partner/frm_partener_nomenclatoare.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "operator_input.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace masterdata;
using testing_support::scalar;
using testing_support::sql;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;
using testing_support::whenModal;
using testing_support::rowOf;
using testing_support::select;
using testing_support::shown;
using testing_support::operatorClick;
using testing_support::operatorClickRow;
using testing_support::operatorKey;
using testing_support::operatorKeys;

namespace {

// Returns the first column of the result as texts, in the order the server gives, so a statement
// whose result is compared as a whole list needs its own order by. A null becomes an empty text.
QStringList column(const QString &database, const QString &statement)
{
    QStringList out;
    const db::RowSet rs = sql(database, statement);
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, 0).toString();
    return out;
}

// Hands the key press straight to the widget, which therefore needs neither focus nor a visible
// window. The call returns once the press has been handled, so its effects can be checked right
// away.
void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// The partner card as far as the list needs it: its hidden dataset receives the list's choice.
class PartnerCardStandIn : public QDialog, public ui::HandOverCard {
public:
    // Public, so the tests can see what was handed over. The query depends on :pPartener and
    // yields one row for a known name and none otherwise; until a partner is handed over the
    // dataset is not even open.
    ui::EditableDataset ds{ui::table(u"partener"_s, u"select * from partener where partener = :pPartener"_s)};
    ui::EditableDataset &handOverDataset() override { return ds; }
};

// A window that opens on one partner.
class OnePartnerStandIn : public QWidget {
    Q_OBJECT
public:
    // Keeps the name from each call, so a test can see both that the window was told its partner
    // and how often.
    QStringList opened;
    // Q_INVOKABLE makes the method callable by name through Qt's meta-object system, so a caller
    // does not need to know this type. That is also why the class has Q_OBJECT and the .moc file
    // is included at the end.
    Q_INVOKABLE void showForPartner(const QString &partener) { opened << partener; }
};

// Partners that show what the search does with letter case, diacritics, quotes, wildcards and
// backslashes; one inactive.
const char *const searchPartners = R"sql(
insert into partener (partener, cod_cci, moneda_default, discontinued) values
    ('Brașov Trans SRL', 'RO18500001', 'EUR', false),
    ('O''Hara Impex SRL', null, 'Lei', false),
    ('Beta Alfa SRL', null, 'Lei', false),
    ('Depozit 1005 SRL', null, 'Lei', false),
    ('Proba aXb SRL', null, 'Lei', false),
    ('Proba Backslash\', null, 'Lei', false),
    ('Veche Inactiva SRL', 'RO18500002', 'Lei', true)
on conflict (partener) do update
    set cod_cci = excluded.cod_cci, moneda_default = excluded.moneda_default, discontinued = excluded.discontinued;
)sql";

} // namespace

class PartnerList : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // May run against a database that already has these partners: an existing row gets its
        // fiscal code, currency and inactive flag reset, and a missing one is added.
        sql(db.name(), QString::fromUtf8(searchPartners));
        ui::registerForm<PartnerCardStandIn>(QString::fromLatin1(partnerCardClass));
        list = ui::FormRegistry::instance().get<TfrmPartener>(u"TfrmPartener"_s);
        ASSERT_NE(list, nullptr);
    }
    PartnerCardStandIn *card()
    {
        return dynamic_cast<PartnerCardStandIn *>(ui::FormRegistry::instance().get(QString::fromLatin1(partnerCardClass)));
    }
    // Sets all four criteria each time, so nothing is carried over from the search before, and
    // sends Enter last. The defaults look for active partners whose name starts with the text;
    // status 1 finds inactive ones.
    void search(const QString &text, const QString &position = u"Inceput"_s, const QString &col = u"partener"_s, int status = 0)
    {
        list->cxTextEdit_CautaPartener()->setText(text);
        list->cxComboBox_Cauta()->setCurrentText(position);
        // The column is typed as free text, which allows a test to ask for a column the list does
        // not offer.
        list->cxComboBox_Partener()->setEditText(col);
        list->rgPartener()->setItemIndex(status);
        pressEnter(list->cxTextEdit_CautaPartener());
    }
    TfrmPartener *list = nullptr;
};

TEST_F(PartnerList, ServerSearch)
{
    list->show();
    EXPECT_EQ(list->dataset().rowCount(), 0); // nothing is read on show

    // A percent sign and an underscore act as wildcards: "100%" finds Depozit 1005 SRL and "a_b"
    // finds Proba aXb SRL. A backslash stands for itself, even at the end of the text. Letter case
    // is ignored, also for letters with diacritics, as BRAȘOV finds Brașov.
    const struct {
        const char *text, *position, *column;
        int status;
        QStringList found, notFound;
    } cases[] = {
        {"alfa", "Inceput", "partener", 0, {u"ALFA COMERȚ SRL"_s}, {u"Beta Alfa SRL"_s}},
        {"alfa", "Mijloc", "partener", 0, {u"ALFA COMERȚ SRL"_s, u"Beta Alfa SRL"_s}, {u"Brașov Trans SRL"_s}},
        {"srl", "Sfarsit", "partener", 0, {u"ALFA COMERȚ SRL"_s, u"Brașov Trans SRL"_s}, {u"Veche Inactiva SRL"_s, u"BETA PRODUCȚIE SA"_s}},
        {"srl", "Sfarsit", "partener", 1, {u"Veche Inactiva SRL"_s}, {u"ALFA COMERȚ SRL"_s}},
        {"BRAȘOV", "Inceput", "partener", 0, {u"Brașov Trans SRL"_s}, {}},
        {"o'hara", "Inceput", "partener", 0, {u"O'Hara Impex SRL"_s}, {}},
        {"ro185", "Inceput", "cod_cci", 0, {u"Brașov Trans SRL"_s}, {u"Veche Inactiva SRL"_s, u"ALFA COMERȚ SRL"_s}},
        {"100%", "Mijloc", "partener", 0, {u"Depozit 1005 SRL"_s}, {}},
        {"a_b", "Mijloc", "partener", 0, {u"Proba aXb SRL"_s}, {}},
        {"backslash\\", "Sfarsit", "partener", 0, {u"Proba Backslash\\"_s}, {}},
        {"proba backslash\\", "Inceput", "partener", 0, {u"Proba Backslash\\"_s}, {}},
    };
    // The names are checked for presence and absence, not as a complete list, so other partners in
    // the database may match as well.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        SCOPED_TRACE(c.position);
        h.sink->shown.clear();
        search(QString::fromUtf8(c.text), QString::fromUtf8(c.position), QString::fromUtf8(c.column), c.status);
        EXPECT_EQ(h.sink->texts(), QStringList{});
        const QStringList names = shown(list, u"partener"_s);
        for (const QString &n : c.found)
            EXPECT_TRUE(names.contains(n)) << n.toStdString();
        for (const QString &n : c.notFound)
            EXPECT_FALSE(names.contains(n)) << n.toStdString();
    }

    // The search text is taken as typed: not trimmed.
    search(u"srl "_s, u"Sfarsit"_s);
    // No name ends in a blank, so the trailing one leaves nothing. Had it been trimmed, all the
    // active names ending in SRL would have come back.
    EXPECT_EQ(shown(list, u"partener"_s), QStringList{});

    // A column the list does not know runs no query: the rows of the last search stay.
    search(u"alfa"_s);
    const QStringList before = shown(list, u"partener"_s);
    // The query text is kept beside the rows. Comparing both shows that the refused column neither
    // reached the query nor caused a new read.
    const QString sqlBefore = list->dataset().spec().selectSql;
    h.sink->shown.clear();
    // Put into the SQL as it stands, this column text would close the bracket and add a condition
    // that is true for all rows. The list answers with a message instead.
    search(u""_s, u"Mijloc"_s, u"partener) or (1=1"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(searchColumnMessage)});
    EXPECT_EQ(shown(list, u"partener"_s), before);
    EXPECT_EQ(list->dataset().spec().selectSql, sqlBefore);
}

TEST_F(PartnerList, QueryListsEveryPartnerBeforeASearchAndTheLastSearchAfterOne)
{
    list->show();
    list->btnQuery()->click();
    QStringList names = shown(list, u"partener"_s);
    EXPECT_TRUE(names.contains(u"Veche Inactiva SRL"_s));
    EXPECT_TRUE(names.contains(u"ALFA COMERȚ SRL"_s));
    // Before any search there is no status condition either, so the list has to be as long as the
    // whole table, inactive partners included.
    EXPECT_EQ(names.size(), scalar(db.name(), u"select count(*) from partener"_s).toInt());

    search(u"alfa"_s, u"Mijloc"_s);
    // Both rows arrive behind the list's back. Only Alfa Nou SRL contains "alfa", so its
    // appearance without Gama Noua SRL shows that Query repeated the last search and did not read
    // everything.
    sql(db.name(), u"insert into partener (partener) values ('Alfa Nou SRL'), ('Gama Noua SRL')"_s);
    list->btnQuery()->click();
    names = shown(list, u"partener"_s);
    EXPECT_TRUE(names.contains(u"Alfa Nou SRL"_s));
    EXPECT_TRUE(names.contains(u"Beta Alfa SRL"_s));
    EXPECT_FALSE(names.contains(u"Gama Noua SRL"_s));
    EXPECT_FALSE(names.contains(u"Veche Inactiva SRL"_s));
}

// "Query" while the operator is changing a row writes the row first, as a search does; a row the
// server refuses stays in edit, the operator is told why and the list is not read again.
TEST_F(PartnerList, QueryWritesARowInEditFirstOrSaysWhyItCannot)
{
    list->show();
    search(u"beta alfa"_s);
    ASSERT_EQ(shown(list, u"partener"_s), QStringList{u"Beta Alfa SRL"_s});
    // Added after the search, so the list can't show it until it reads again. Its presence below
    // proves that Query did so after saving the phone.
    sql(db.name(), u"insert into partener (partener) values ('Beta Alfa Nou SRL')"_s);
    EditableDataset &ds = list->dataset();

    // typed into the row's phone, then "Query"
    operatorClickRow(list->grid(), 0, list->grid()->columnIndex(u"telefon"_s));
    operatorKeys(list->grid(), u"0700 123 456"_s);
    operatorClick(list->btnQuery());
    EXPECT_EQ(h.sink->texts(), QStringList{});
    EXPECT_EQ(scalar(db.name(), u"select telefon from partener where partener = 'Beta Alfa SRL'"_s).toString(), u"0700 123 456"_s);
    EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
    EXPECT_EQ(shown(list, u"partener"_s), (QStringList{u"Beta Alfa Nou SRL"_s, u"Beta Alfa SRL"_s}));

    // renamed to a partner that exists: refused, said, kept in edit, nothing read
    sql(db.name(), u"insert into partener (partener) values ('Beta Alfa Noua SRL')"_s);
    // After the new read the row is no longer the first. rowOf finds it in the dataset, and
    // positionOf turns that into its place in the grid, which is what the click needs.
    const int row = rowOf(list, u"partener"_s, u"Beta Alfa SRL"_s);
    operatorClickRow(list->grid(), list->grid()->engine().positionOf(row), list->grid()->columnIndex(u"partener"_s));
    operatorKeys(list->grid(), u"Depozit 1005 SRL"_s);
    operatorClick(list->btnQuery());
    // Only the number of messages is checked, since the wording belongs to whoever refused the
    // row.
    EXPECT_EQ(h.sink->texts().size(), 1) << h.sink->texts().join(u'|').toStdString();
    EXPECT_EQ(ds.state(), EditableDataset::State::Edit);
    EXPECT_EQ(ds.field(u"partener"_s).toString(), u"Depozit 1005 SRL"_s);
    // This partner is already in the table and matches the search, so its absence from the grid
    // shows that the list was not read again after the refusal.
    EXPECT_FALSE(shown(list, u"partener"_s).contains(u"Beta Alfa Noua SRL"_s));
    // The old name is still in the table: the refused rename changed nothing there, although the
    // dataset holds the new name.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener where partener = 'Beta Alfa SRL'"_s).toInt(), 1);
    // The row is still in edit with a name the server won't take, so it is given up before the
    // window is closed.
    list->RollBack();
    list->close();
}

// Enter in the position or the column combo does nothing: it never hands a row over.
TEST_F(PartnerList, EnterInTheCombosIsNeverOk)
{
    PartnerCardStandIn *c = card();
    for (const bool position : {true, false}) {
        SCOPED_TRACE(position ? "position" : "column");
        // Becomes true only if the dialog is still open after Enter. Left false, it also exposes a
        // callback that was never run.
        bool stayed = false;
        whenModal([&](QDialog *d) {
            search(u"brașov"_s);
            QComboBox *combo = position ? list->cxComboBox_Cauta() : list->cxComboBox_Partener();
            combo->setFocus(Qt::TabFocusReason);
            operatorKey(combo, Qt::Key_Return);
            stayed = d->isVisible();
            // Had Enter closed the dialog, there would be nothing left to reject. Otherwise the
            // list is cancelled here so that pick() can return its 0.
            if (d->isVisible())
                d->reject();
        });
        EXPECT_EQ(list->pick(), 0);
        EXPECT_TRUE(stayed);
        // A hand-over would have opened the card's dataset, so its still being closed shows that
        // no row was passed on.
        EXPECT_FALSE(c->ds.isOpen());
        // An editable combo box can add the typed text to its items on Enter; the count of two
        // shows that this one did not.
        EXPECT_EQ(list->cxComboBox_Partener()->count(), 2);
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerList, LocalFilterWaitsAfterANewSearchUntilItIsAppliedAgain)
{
    list->show();
    search(u""_s, u"Mijloc"_s);
    const int all = int(list->grid()->engine().rows().size());
    // With just a few rows, a filter that does nothing and one that works would be hard to tell
    // apart, so a reasonable number is required first.
    ASSERT_GT(all, 10);

    list->cxTextEdit_FiltruPartener()->setText(u" com"_s); // trimmed
    QStringList names = shown(list, u"partener"_s);
    ASSERT_FALSE(names.isEmpty());
    EXPECT_LT(names.size(), all);
    for (const QString &n : names)
        EXPECT_TRUE(n.contains(u"com"_s, Qt::CaseInsensitive)) << n.toStdString();
    EXPECT_TRUE(names.contains(u"ALFA COMERȚ SRL"_s));

    // a new search shows all its rows, until the filter text changes or Enter is pressed in it
    search(u""_s, u"Mijloc"_s);
    // The text " com" is still in the filter box, yet all the rows are shown: a search puts the
    // filter aside without clearing it.
    EXPECT_EQ(int(list->grid()->engine().rows().size()), all);
    // Enter applies the unchanged text again and brings back exactly the rows it gave before.
    pressEnter(list->cxTextEdit_FiltruPartener());
    EXPECT_EQ(shown(list, u"partener"_s), names);
    search(u""_s, u"Mijloc"_s);
    // The second way to bring the filter back is to change it. The text has to be a different one,
    // because a line edit reports no change when it is set to what it already holds.
    list->cxTextEdit_FiltruPartener()->setText(u"comer"_s);
    EXPECT_TRUE(shown(list, u"partener"_s).contains(u"ALFA COMERȚ SRL"_s));
    EXPECT_LT(int(list->grid()->engine().rows().size()), all);
}

TEST_F(PartnerList, OkHandsTheVisibleRowToTheHiddenCard)
{
    PartnerCardStandIn *c = card();
    ASSERT_NE(c, nullptr);

    // Sorted descending and filtered: the row the operator sees is handed over.
    QString expected;
    whenModal([&](QDialog *) {
        search(u""_s, u"Mijloc"_s);
        list->grid()->setSort({{u"partener"_s, Qt::DescendingOrder}});
        list->cxTextEdit_FiltruPartener()->setText(u"a"_s);
        const QStringList names = shown(list, u"partener"_s);
        ASSERT_GT(names.size(), 1);
        expected = names.first();
        // Guards the test itself: if the grid's first row were also the first one read, handing
        // over the wrong one of the two would go unnoticed.
        EXPECT_NE(list->dataset().value(0, 0).toString(), expected); // not the first row read
        list->okButton()->click();
        if (list->isVisible())
            list->reject(); // refused: the test fails below instead of waiting
    });
    ASSERT_EQ(list->pick(), 1);
    ASSERT_EQ(c->ds.rowCount(), 1);
    EXPECT_EQ(c->ds.field(u"partener"_s).toString(), expected);
    // The card reads the partner for itself, so its currency is compared with the table and not
    // with the list.
    EXPECT_EQ(c->ds.field(u"moneda_default"_s).toString(),
              scalar(db.name(), u"select moneda_default from partener where partener = :p"_s, {{u"p"_s, expected}}).toString());
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{});

    // The chosen row with its currency, through pickPartener.
    whenModal([&](QDialog *) {
        // The list kept the filter from the previous opening, so it is cleared before the new
        // search.
        list->cxTextEdit_FiltruPartener()->clear();
        search(u"brașov trans"_s);
        list->okButton()->click();
        if (list->isVisible())
            list->reject(); // refused: the test fails below instead of waiting
    });
    // The result has three forms: no value when the list was cancelled, the row's values when a
    // partner was chosen, and an empty map when OK was pressed on an empty list.
    std::optional<QVariantMap> row = pickPartener(nullptr);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(u"partener"_s).toString(), u"Brașov Trans SRL"_s);
    EXPECT_EQ(row->value(u"moneda_default"_s).toString(), u"EUR"_s);

    // Deleted since the list was read: no 1; the operator is told and the list stays open.
    whenModal([&](QDialog *d) {
        search(u"o'hara impex"_s);
        // Deleted between the search and OK, so the grid still offers a partner that the table no
        // longer has.
        sql(db.name(), u"delete from partener where partener = 'O''Hara Impex SRL'"_s);
        list->okButton()->click();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::rowGoneMessage)});
        d->reject();
    });
    EXPECT_FALSE(pickPartener(nullptr).has_value());
    EXPECT_NE(c->ds.field(u"partener"_s).toString(), u"O'Hara Impex SRL"_s);

    // An empty list: the empty card, and 1.
    whenModal([&](QDialog *) {
        search(u"nu exista nimeni"_s);
        ASSERT_EQ(list->dataset().rowCount(), 0);
        list->okButton()->click();
        if (list->isVisible())
            list->reject(); // refused: the test fails below instead of waiting
    });
    row = pickPartener(nullptr);
    ASSERT_TRUE(row.has_value());
    // OK on an empty list counts as an answer, so a caller must look at whether the map is empty
    // before it reads a partner from it. The card has then been emptied too.
    EXPECT_TRUE(row->isEmpty());
    EXPECT_EQ(c->ds.rowCount(), 0);
}

TEST_F(PartnerList, TheGridSavesAnEditWhateverTheRight)
{
    for (const bool right : {true, false}) {
        SCOPED_TRACE(right);
        // The right that makes the partner card refuse changes has no say in the grid: with it or
        // without it the edit is saved and no message appears.
        shell::gl().glda_nu_adaugare_partener = right;
        list->show();
        search(u"beta alfa"_s);
        select(list, u"partener"_s, u"Beta Alfa SRL"_s);
        // A different number in each pass, so the second check can't be satisfied by what the
        // first pass saved.
        const QString phone = right ? u"0700 111 222"_s : u"0700 333 444"_s;
        EditableDataset &ds = list->dataset();
        // The value is set on the dataset's current row, the one select has just moved to, and the
        // test stops if the dataset does not take it.
        ASSERT_TRUE(ds.setValue(ds.current(), ds.indexOf(u"telefon"_s), phone));
        list->Commit();
        EXPECT_EQ(scalar(db.name(), u"select telefon from partener where partener = 'Beta Alfa SRL'"_s).toString(), phone);
        list->close();
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerList, DetailOpensTheCardOnTheCurrentPartnerOrEmpty)
{
    list->show();
    PartnerCardStandIn *c = card();
    ASSERT_TRUE(list->btnDetaliu()->isEnabled());
    search(u"brașov"_s);
    int rows = -1;
    QString held;
    whenModal([&](QDialog *d) {
        // The card is examined while it is open, inside the callback; rejecting it afterwards lets
        // the click on the detail button return.
        rows = c->ds.rowCount();
        held = c->ds.field(u"partener"_s).toString();
        d->reject();
    });
    list->btnDetaliu()->click();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(held, u"Brașov Trans SRL"_s);

    search(u"nu exista nimeni"_s);
    whenModal([&](QDialog *d) {
        // Only the row count is read this time, since an empty card has no partner to name.
        rows = c->ds.rowCount();
        d->reject();
    });
    list->btnDetaliu()->click();
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerList, MenuWindowsOpenOnTheCurrentPartnerOnceRegistered)
{
    // The rule is shown with stand-ins: the windows built so far are taken out of the registry first.
    for (const QString &cls : {u"TfrmRestIncPlCrt"_s, u"TfrmFisaClientS"_s, u"TfrmProduseVandute"_s,
                               u"TfrmCorectareDaNuPersoanaJuridica"_s, u"TfrmComisNrZileInt"_s, u"TfrmPartenerExportDate"_s})
        ui::FormRegistry::instance().remove(cls);
    list->show();
    search(u"brașov"_s);
    // The actions are picked by position further down, so the comparison of captions that follows
    // also fixes which entry items[0] and items[4] are.
    const QList<QAction *> items = list->popupMenu()->actions();
    QStringList captions;
    for (QAction *a : items)
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{u"RestDeIncasatCurent"_s, u"FisaClient"_s, u"ProduseVandute"_s,
                                     u"Corectare da_nu_persoana_juridica"_s, u"ComisioanePeZileIntarziere"_s}));
    for (QAction *a : items)
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(list->btnExportDate()->isEnabled());

    ui::registerForm<OnePartnerStandIn>(u"TfrmRestIncPlCrt"_s);
    ui::registerForm<OnePartnerStandIn>(u"TfrmComisNrZileInt"_s);
    // Each entry waits for its own window: registering two classes enables entries 0 and 4, while
    // entry 1 stays disabled.
    EXPECT_TRUE(items[0]->isEnabled());
    EXPECT_TRUE(items[4]->isEnabled());
    EXPECT_FALSE(items[1]->isEnabled());
    items[0]->trigger();
    auto *rest = static_cast<OnePartnerStandIn *>(ui::FormRegistry::instance().instanceOf(u"TfrmRestIncPlCrt"_s));
    ASSERT_NE(rest, nullptr);
    // The window was called exactly once, with the partner that is current in the list.
    EXPECT_EQ(rest->opened, QStringList{u"Brașov Trans SRL"_s});
    items[4]->trigger();
    QWidget *comis = ui::FormRegistry::instance().instanceOf(u"TfrmComisNrZileInt"_s);
    ASSERT_NE(comis, nullptr);
    EXPECT_TRUE(comis->isVisible());

    // The menu opens 500 pixels to the right of the list's left edge, level with the top of its
    // menu label in screen coordinates.
    EXPECT_EQ(list->menuPosition().x(), list->x() + 500);
    EXPECT_EQ(list->menuPosition().y(), list->lblMeniu()->mapToGlobal(QPoint(0, 0)).y());
    // Another form writes its name into this label, so the text has to survive closing and
    // reopening the list, as do the rows of the last search.
    list->lblSourceForm()->setText(u"frmArticolForma"_s);
    list->close();
    list->show();
    EXPECT_EQ(list->lblSourceForm()->text(), u"frmArticolForma"_s);
    EXPECT_EQ(shown(list, u"partener"_s), QStringList{u"Brașov Trans SRL"_s}); // kept between openings
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

class PartnerNomenclatures : public testing_support::ConnectedTest {};

TEST_F(PartnerNomenclatures, CommissionAgentsOnlyThenTheFullListAfterOkCancelOrAnError)
{
    // Makes LUNG a commission agent beside ANA, so the narrowed list has two entries and there is
    // one to choose.
    sql(db.name(), u"update emitent set este_comisionar = true where emitent = 'LUNG'"_s);
    const QStringList agents = column(db.name(), u"select emitent from emitent where este_comisionar and not discontinued order by emitent"_s);
    const QStringList all = column(db.name(), u"select emitent from emitent where not discontinued order by emitent"_s);
    ASSERT_EQ(agents, (QStringList{u"ANA"_s, u"LUNG"_s}));
    // If all the operators were agents, the narrowed and the full list would look alike and the
    // test could not tell them apart.
    ASSERT_GT(all.size(), agents.size());

    NomenclatureForm partners(ui::NomenclatureSpec{
        .className = u"TfrmPartenerComisionar"_s,
        .caption = u"Parteneri"_s,
        .data = ui::table(u"partener"_s, u"select partener, comisionar_default from partener order by partener"_s),
        .columns = {{.field = u"partener"_s, .caption = u"Partener"_s}, comisionarColumn(u"comisionar_default"_s, u"Comisionar"_s)},
        .inactiveFilter = false,
    });
    partners.show();
    select(&partners, u"partener"_s, u"BETA PRODUCȚIE SA"_s);

    enum class Answer { Ok, Cancel, Error };
    // The order matters. Cancel comes first, while the column still has its original value, then
    // OK changes it to LUNG. Error is last because it renames a column the agents' query needs,
    // and the test does not rename it back.
    for (const Answer answer : {Answer::Cancel, Answer::Ok, Answer::Error}) {
        SCOPED_TRACE(int(answer));
        const QString before = partners.dataset().field(u"comisionar_default"_s).toString();
        if (answer == Answer::Error) {
            sql(db.name(), u"alter table emitent rename column este_comisionar to era_comisionar"_s);
            // No answer is prepared for a dialog here, because the query fails before there is one
            // to answer. The exception reaches the caller and the column keeps its value.
            EXPECT_THROW(partners.pickInto(u"comisionar_default"_s), db::DbError);
            EXPECT_EQ(partners.dataset().field(u"comisionar_default"_s).toString(), before);
        } else {
            whenModal([&](QDialog *d) {
                auto *f = static_cast<NomenclatureForm *>(d);
                EXPECT_EQ(shown(f, u"emitent"_s), agents);
                select(f, u"emitent"_s, u"LUNG"_s);
                if (answer == Answer::Ok)
                    f->okButton()->click();
                else
                    d->reject();
            });
            partners.pickInto(u"comisionar_default"_s);
            EXPECT_EQ(partners.dataset().field(u"comisionar_default"_s).toString(),
                      answer == Answer::Ok ? u"LUNG"_s : before);
        }
        // the operators' picker shows every operator again
        whenModal([&](QDialog *d) {
            // Checked after each of the three outcomes, the error included, since a condition left
            // on the operators' list would hide people from whoever opens it next.
            EXPECT_EQ(shown(static_cast<NomenclatureForm *>(d), u"emitent"_s), all);
            d->reject();
        });
        EXPECT_EQ(ui::openPicker(u"TfrmEmitenti"_s), nullptr);
    }
    // The agent chosen with OK was never committed, so the row is released from edit here.
    partners.RollBack();
}

TEST_F(PartnerNomenclatures, EachGuardSaysItsOwnText)
{
    // The texts differ from window to window in wording, spelling and number of dots, and they are
    // compared to the letter. An empty one stands for a window that closes even with an unsaved
    // change.
    const struct {
        const char *cls, *field;
        const char *message; // empty: no guard, the window closes
    } cases[] = {
        {"TfrmGr_Partener", "gr_partener_den", "Apasati Commit sau RollBack.."},
        {"TfrmGr_partener_sup", "gr_partener_den", ""},
        {"TfrmPolitica_Pret", "politica_pret_den", "Tastati Commit sau RollBack..."},
        {"TfrmComis_volum_vinz_client", "proc_comis", "Tastati Comit sau RollBack.."},
        {"TfrmModLivrareMarfa", "mod_livrare_marfa", ""},
        {"TfrmTip_Dealer", "tip_politica_pret", "Apasati Commit sau RollBack.."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        h.sink->shown.clear();
        auto *f = ui::FormRegistry::instance().get<NomenclatureForm>(QLatin1String(c.cls));
        ASSERT_NE(f, nullptr);
        f->show();
        // A current row is needed, because the change that brings the window into edit is made on
        // it.
        ASSERT_GE(f->dataset().current(), 0);
        // The single character "7" works as a text and as a number, so one value serves all the
        // fields in the table.
        f->dataset().setField(QLatin1String(c.field), u"7"_s);
        f->close();
        const QString message = QString::fromUtf8(c.message);
        EXPECT_EQ(f->isVisible(), !message.isEmpty());
        EXPECT_EQ(h.sink->texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // Runs for both kinds of window: a guarded one can then close, and one that closed without
        // asking gives up its pending change.
        f->RollBack();
        f->close();
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_F(PartnerNomenclatures, NewRowsStartActiveAndTheParentGroupIsChosenFromTheSameTable)
{
    for (const char *cls : {"TfrmComis_volum_vinz_client", "TfrmModLivrareMarfa", "TfrmTip_Dealer"}) {
        SCOPED_TRACE(cls);
        auto *f = ui::FormRegistry::instance().get<NomenclatureForm>(QLatin1String(cls));
        f->show();
        f->dataset().append();
        // The flag must already be false when the row is added, before anything is typed or
        // posted.
        EXPECT_EQ(f->dataset().field(u"discontinued"_s), QVariant(false));
        f->RollBack();
        f->close();
    }

    auto *transfer = ui::FormRegistry::instance().get<NomenclatureForm>(u"TfrmTip_transfer_marfa"_s);
    transfer->show();
    EXPECT_EQ(shown(transfer, u"tip_transfer_marfa"_s).size(), 3);
    // The three transfer kinds are a fixed list: the window shows them but throws on an attempt to
    // change one.
    EXPECT_ANY_THROW(transfer->dataset().setField(u"tip_transfer_marfa"_s, u"Alt transfer"_s));
    transfer->close();

    auto *groups = ui::FormRegistry::instance().get<NomenclatureForm>(u"TfrmGr_Partener"_s);
    groups->show();
    select(groups, u"gr_partener"_s, u"FARMACII"_s);
    whenModal([&](QDialog *d) {
        auto *sup = static_cast<NomenclatureForm *>(d);
        select(sup, u"gr_partener"_s, u"RETAIL"_s);
        sup->okButton()->click();
    });
    groups->pickInto(u"gr_partener_sup"_s);
    // OK in the parent picker only fills the row in edit, so the table still says CLIENTI here and
    // changes to RETAIL after Commit.
    EXPECT_EQ(scalar(db.name(), u"select gr_partener_sup from gr_partener where gr_partener = 'FARMACII'"_s).toString(), u"CLIENTI"_s);
    groups->Commit();
    EXPECT_EQ(scalar(db.name(), u"select gr_partener_sup from gr_partener where gr_partener = 'FARMACII'"_s).toString(), u"RETAIL"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(PartnerNomenclatures, ThePartnersCodedColumnsPointToTheirTables)
{
    // the demo's partners hold known codes; a group has a parent; the policy "Contract" is used
    EXPECT_GT(scalar(db.name(), u"select count(*) from partener where politica_pret = 'Contract'"_s).toInt(), 0);
    EXPECT_GT(scalar(db.name(), u"select count(*) from gr_partener where gr_partener_sup is not null"_s).toInt(), 0);

    // For each coded column an unknown code must be refused and a known one accepted. The country
    // column is the exception: RO and XX are both taken, so it is not tied to a table of codes.
    const struct {
        const char *column, *value;
        bool refused;
    } cases[] = {
        {"gr_partener", "NU EXISTA", true},     {"gr_partener", "HORECA", false},
        {"politica_pret", "Nu exista", true},   {"politica_pret", "Angro", false},
        {"comis_volum_vinz_client", "Nu exista", true}, {"comis_volum_vinz_client", "Peste 50.000 lei", false},
        {"mod_livrare_marfa_default", "Nu exista", true}, {"mod_livrare_marfa_default", "Curier", false},
        {"tip_transfer_marfa", "Nu exista", true}, {"tip_transfer_marfa", "Custodie", false},
        {"tip_dealer", "99", true},             {"tip_dealer", "GROSIST", false},
        {"moneda_default", "XYZ", true},        {"moneda_default", "USD", false},
        {"tara", "RO", false},                  {"tara", "XX", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        SCOPED_TRACE(c.value);
        // A column name can't be a bound parameter, so it is put into the text from the fixed
        // table above, while the value is bound as :v.
        const QString statement = u"update partener set %1 = :v where partener = 'ALFA COMERȚ SRL'"_s.arg(QLatin1String(c.column));
        if (c.refused)
            EXPECT_ANY_THROW(sql(db.name(), statement, {{u"v"_s, QString::fromUtf8(c.value)}}));
        else
            EXPECT_NO_THROW(sql(db.name(), statement, {{u"v"_s, QString::fromUtf8(c.value)}}));
    }
    // a group renamed keeps its partners
    sql(db.name(), u"update gr_partener set gr_partener = 'HORECA NOU' where gr_partener = 'HORECA'"_s);
    // Relies on the HORECA case in the loop, which left ALFA COMERȚ SRL in that group. The partner
    // row itself is not updated after the rename, so the new name can only have arrived through
    // the reference.
    EXPECT_EQ(scalar(db.name(), u"select gr_partener from partener where partener = 'ALFA COMERȚ SRL'"_s).toString(), u"HORECA NOU"_s);
}

#include "test_partner_list.moc"
