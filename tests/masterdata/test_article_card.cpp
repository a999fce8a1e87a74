/*
 * Drives the article card and the price arithmetic behind it, mostly through the same boxes,
 * buttons and dialogs an operator uses, against a test database. A typical test writes a row with
 * direct SQL, loads it into the card that the form registry hands out, edits through widgets or
 * the card's dataset, and then compares three places: the dataset, the stored row and the messages
 * collected by the sink. Direct SQL changes reach the card only after it reads the row again, and
 * a pending edit must be posted or rolled back before another article can be loaded. Rights, user,
 * clock, locale, working directory and registered forms are process-wide, so tests that change
 * them also put them back.
 */
#include "masterdata/article/frm_articol_forma.h"
#include "masterdata/article/frm_articol_list.h"
#include "masterdata/article/price_calc.h"
#include "masterdata/partner/frm_partener_forma.h"
#include "masterdata/partner/frm_partener_list.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "operator_input.h"
#include "test_support.h"
#include "ui/article_picture_panel.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QApplication>
#include <QComboBox>
#include <QLocale>
#include <QScrollArea>
#include <QFocusEvent>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using masterdata::PriceCalc;
using masterdata::TfrmArticolForma;
using testing_support::scalar;
using testing_support::sql;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;
using testing_support::whenModal;
using testing_support::operatorClick;
using testing_support::operatorClickRow;
using testing_support::operatorKey;
using testing_support::operatorType;

namespace {

// Brings a value to one text form so that prices can be compared whatever their scale: both sides
// of a comparison go through it, and "125" then matches "125.00". What does not parse as a decimal
// comes back as its plain text.
QString num(const QVariant &v)
{
    // Null gets a text of its own, so an expected empty price cannot be confused with a price of
    // zero.
    if (v.isNull())
        return u"null"_s;
    auto d = masterdata::Decimal::from(v);
    return d ? d->rounded(4).toString(2) : v.toString();
}

} // namespace

// The fixture shared by the card tests. It grants the rights to add articles and to see prices,
// fixes the clock, and offers small helpers to reach the card, its boxes and the stored row.
class ArticleCard : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        // The base sets up the connection first, and TearDown runs in the reverse order, so the
        // globals are reset while the base fixture is still up.
        ConnectedTest::SetUp();
        shell::gl().glda_nu_adaugare_articol = true;
        shell::gl().glda_nu_acces_la_politica_pret = true;
        // With the clock fixed at 4 March 2031, 10:00, the dates the card stamps can be compared
        // exactly, and a date taken from the real clock would show up as a mismatch.
        platform::setClock([] { return QDateTime(QDate(2031, 3, 4), QTime(10, 0)); });
    }
    void TearDown() override
    {
        // An empty function takes the fixed clock away again; left in place it would keep the date
        // of 2031 for later tests in the same process.
        platform::setClock({});
        shell::gl().glda_nu_adaugare_articol = false;
        shell::gl().glda_nu_acces_la_politica_pret = false;
        ConnectedTest::TearDown();
    }
    // The registry keeps the instance it creates, so repeated calls reach the same card until the
    // instances are destroyed.
    TfrmArticolForma *card() { return ui::FormRegistry::instance().get<TfrmArticolForma>(u"TfrmArticolForma"_s); }
    // Reads one column of an article straight from the database, past the card's dataset, to tell
    // what was posted from what is merely pending.
    QVariant stored(const QString &column, const QString &articol)
    {
        // The column name cannot be a bound parameter, so it is placed into the statement and has
        // to be a plain column name; the article name is bound, which lets it hold apostrophes.
        // The cast to text keeps the column's scale, as in "125.0000".
        return scalar(db.name(), u"select %1::text from articol where articol = :a"_s.arg(column), {{u"a"_s, articol}});
    }
    // A fresh article holding only its name; the card in edit on it.
    TfrmArticolForma *onNewArticle(const QString &name = u"Proba pret"_s)
    {
        // The article name is the key of the table, so each call within one test needs a name not
        // used before.
        sql(db.name(), u"insert into articol (articol) values (:a)"_s, {{u"a"_s, name}});
        TfrmArticolForma *c = card();
        // The second argument says whether the card is read-only; false lets it be edited. The
        // check is an EXPECT because a gtest ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(c->loadArticol(name, false));
        c->dsArticol().edit();
        return c;
    }
    QLineEdit *box(TfrmArticolForma *c, const QString &field)
    {
        // The cast gives null for an editor that is not a line edit, such as the combo box of
        // "packaging", so this helper and the two below are for line-edit fields.
        return qobject_cast<QLineEdit *>(c->binding().editor(field));
    }
    // The focus leaves a field's box.
    void leave(TfrmArticolForma *c, const QString &field)
    {
        // The event is sent straight to the box, so the exit rules run before sendEvent returns
        // and do not depend on which window really holds the focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box(c, field), &out);
    }
    // Replaces the content of a box by keystrokes instead of setText, because the card must see
    // the edits as the operator's. Each letter is a change of its own, and typing into a browsed
    // row puts it into edit.
    void type(TfrmArticolForma *c, const QString &field, const QString &text)
    {
        QLineEdit *le = box(c, field);
        le->setFocus();
        le->selectAll();
        QTest::keyClick(le, Qt::Key_Delete);
        QTest::keyClicks(le, text);
    }
};

// Checks half-even rounding on decimal text, where a negative digit count rounds to the left of
// the point. 1245 at -1 lies halfway between 1240 and 1250 and goes to 1240, since 4 is even.
// 2.675 at 2 must give 2.68, whereas a binary double holds slightly less than 2.675 and would give
// 2.67.
TEST(PriceRounding, HalvesGoToTheEvenNeighbourOnExactDecimals)
{
    const struct {
        const char *x;
        int d;
        const char *expected;
    } cases[] = {
        {"12.5", 0, "12"}, {"13.5", 0, "14"}, {"1245", -1, "1240"}, {"1234.5", -1, "1230"},
        {"2.675", 2, "2.68"}, {"1234.56", -1, "1230"}, {"-2.675", 2, "-2.68"}, {"0.125", 2, "0.12"},
        {"1e-05", 4, "0.0000"}, {"5", -20, "0"}, {"0.5", 20, "0.50000000000000000000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(masterdata::roundDecimal(QLatin1String(c.x), c.d), QString::fromLatin1(c.expected)) << c.x << " " << c.d;
    // Digit counts from -20 to 20 are accepted, as the last two cases above show; one step beyond
    // either end gives no result instead of a clamped one.
    EXPECT_FALSE(masterdata::roundDecimal(u"1"_s, 21));
    EXPECT_FALSE(masterdata::roundDecimal(u"1"_s, -21));
}

// Runs a table of price rules, each on its own new article. The trigger decides the direction:
// leaving the markup or a price without markup computes the sale price, while leaving a sale price
// computes back to the price without markup.
TEST_F(ArticleCard, PriceRulesComputeInTheirOrderOnExactDecimals)
{
    // unlisted prices stay null, roundings 2 unless listed
    struct Case {
        const char *trigger; // a field left, or "calcul"
        // Applied in the order listed and after the default roundings, so a case can override a
        // rounding by naming it, also with an empty value.
        QList<std::pair<const char *, const char *>> inputs;
        QList<std::pair<const char *, const char *>> expected;
    };
    // Products are kept exact and ties go to the even digit: 15.30 with 5% is 16.065 and becomes
    // 16.06, and 0.47 at rate 4.5 is 2.115 and becomes 2.12. Backwards the markup is a share of
    // the sale price: 125 less 25% is 93.75, not 125 / 1.25 = 100. On leaving the markup a missing
    // or zero rate counts as 1, so 11.00 stays 11.00, but "calcul" multiplies by the zero and
    // gives 0.00.
    const QList<Case> cases{
        {"proc_adaos", {{"pret_fara_adaos_lei", "100"}, {"proc_adaos", "25"}}, {{"pret_vanz_lei", "125.00"}}},
        {"proc_adaos", {{"pret_fara_adaos_mon", "10"}, {"proc_adaos", "10"}, {"curs_de_schimb", "4.9731"}},
         {{"pret_vanz_mon", "11.00"}, {"pret_vanz_lei", "54.70"}}},
        {"proc_adaos", {{"pret_fara_adaos_mon", "10"}, {"proc_adaos", "10"}, {"curs_de_schimb", "0"}},
         {{"pret_vanz_mon", "11.00"}, {"pret_vanz_lei", "11.00"}}},
        {"proc_adaos", {{"pret_fara_adaos_mon", "10"}, {"proc_adaos", "10"}}, {{"pret_vanz_mon", "11.00"}, {"pret_vanz_lei", "11.00"}}},
        {"proc_adaos", {{"pret_fara_adaos_lei", "15.30"}, {"proc_adaos", "5"}}, {{"pret_vanz_lei", "16.06"}}},
        {"proc_adaos", {{"pret_fara_adaos_lei", "1.50"}, {"proc_adaos", "35"}}, {{"pret_vanz_lei", "2.02"}}},
        {"gr_articol_pret", {{"pret_fara_adaos_lei", "100"}, {"proc_adaos", "25"}}, {{"pret_vanz_lei", "125.00"}}},
        {"pret_fara_adaos_mon", {{"pret_fara_adaos_mon", "10.4"}, {"proc_adaos", "10"}, {"rotunjire_mon", ""}}, {{"pret_vanz_mon", "11"}}},
        {"proc_adaos", {{"pret_fara_adaos_mon", "10.4"}, {"proc_adaos", "10"}, {"rotunjire_mon", ""}}, {{"pret_vanz_mon", "11.44"}}},
        {"pret_vanz_lei", {{"pret_vanz_lei", "125"}, {"proc_adaos", "25"}}, {{"pret_fara_adaos_lei", "93.75"}}},
        {"pret_vanz_lei", {{"pret_vanz_lei", "10.10"}, {"proc_adaos", "5"}}, {{"pret_fara_adaos_lei", "9.60"}}},
        {"pret_vanz_mon", {{"pret_vanz_mon", "10.25"}, {"proc_adaos", "25"}, {"curs_de_schimb", "4.5"}},
         {{"pret_fara_adaos_mon", "7.69"}, {"pret_vanz_lei", "46.12"}}},
        {"curs_de_schimb", {{"pret_vanz_mon", "0.47"}, {"proc_adaos", "10"}, {"curs_de_schimb", "4.5"}}, {{"pret_vanz_lei", "2.12"}}},
        {"rotunjire_lei", {{"pret_fara_adaos_lei", "100"}, {"proc_adaos", "25"}, {"rotunjire_lei", "-1"}, {"pret_vanz_mon", "3"}},
         {{"pret_vanz_lei", "120"}, {"pret_vanz_mon", "3"}}},
        {"calcul", {{"curs_de_schimb", "4.9"}, {"pret_intrare_lei", "100"}, {"proc_adaos", "20"}}, {{"pret_vanz_lei", "120.00"}}},
        {"calcul", {{"pret_intrare_mon", "10"}, {"proc_adaos", "10"}, {"curs_de_schimb", "4.9731"}},
         {{"rotunjire_lei", "2"}, {"rotunjire_mon", "2"}, {"pret_vanz_mon", "11.00"}, {"pret_intrare_lei", "49.73"}, {"pret_vanz_lei", "null"}}},
        {"calcul", {{"pret_vanz_mon", "3"}, {"curs_de_schimb", "0"}}, {{"pret_vanz_lei", "0.00"}}},
    };
    int n = 0;
    for (const Case &c : cases) {
        TfrmArticolForma *card = onNewArticle(u"Proba pret %1"_s.arg(++n));
        EditableDataset &ds = card->dsArticol();
        // "calcul" starts with both roundings empty, because filling them with 2 is part of what
        // it does. The exit rules get 2 up front: with an empty rounding 10.4 plus 10% becomes 11
        // when the price is left but stays 11.44 when the markup is left.
        for (const char *roundingDefault : {"rotunjire_lei", "rotunjire_mon"})
            ds.setField(QLatin1String(roundingDefault), QString::fromLatin1(std::strcmp(c.trigger, "calcul") == 0 ? "" : "2"));
        for (const auto &[field, value] : c.inputs)
            ds.setField(QLatin1String(field), QString::fromLatin1(value));
        // The triggers take two ways in: "calcul" is the whole computation behind the button, and
        // the others run the rules of a single field as if its box had been left.
        if (std::strcmp(c.trigger, "calcul") == 0)
            card->priceCalc().CalculPret();
        else
            card->priceCalc().exitField(QLatin1String(c.trigger));
        for (const auto &[field, value] : c.expected)
            EXPECT_EQ(num(ds.field(QLatin1String(field))), value == std::string("null") ? u"null"_s : num(QString::fromLatin1(value)))
                << "case " << n << " " << field;
        // The price date is checked for the full computation alone, which stamps it from the fixed
        // clock even when a price stays empty.
        if (std::strcmp(c.trigger, "calcul") == 0) {
            EXPECT_EQ(ds.field(u"data_pret"_s).toDate(), QDate(2031, 3, 4));
        }
        // Drops the edit, since the card refuses to load the next case's article while one is
        // pending.
        ds.cancel();
    }
}

// A rounding of 21 lies one past the accepted range. The computation has to fail before its first
// assignment, otherwise the card would be left with part of the new values and part of the old.
TEST_F(ArticleCard, ARoundingOutOfRangeNamesTheFieldAndAssignsNothing)
{
    TfrmArticolForma *c = onNewArticle();
    EditableDataset &ds = c->dsArticol();
    ds.setField(u"pret_intrare_lei"_s, u"100"_s);
    ds.setField(u"proc_adaos"_s, u"20"_s);
    ds.setField(u"rotunjire_lei"_s, u"21"_s);
    // guarded turns the exception into a message in the sink and returns false, which is how a
    // refused action is recognised throughout these tests.
    EXPECT_FALSE(platform::guarded([&] { c->CalculClick(); }));
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->texts().first().contains(u"Rotunjire_lei"_s));
    EXPECT_TRUE(ds.field(u"pret_vanz_lei"_s).isNull());
    // The empty rounding would normally be filled with 2, so finding it still null shows that the
    // defaults were not written before the failure either.
    EXPECT_TRUE(ds.field(u"rotunjire_mon"_s).isNull());
    EXPECT_TRUE(ds.field(u"data_pret"_s).isNull());
}

// Follows a price from the markup box to the stored row, and then checks how "Calcul" and "Query"
// behave on browsed and on pending rows.
TEST_F(ArticleCard, LeavingTheMarkupBoxThenPostingStoresThePricesDatedToday)
{
    // The stored sale price of 80 does not fit the base price on purpose, so the 125 expected
    // later can come only from the computation 100 * 1.25.
    sql(db.name(), u"insert into articol (articol, pret_fara_adaos_lei, rotunjire_lei, rotunjire_mon, pret_vanz_lei) "
                   "values ('Proba capat', 100, 2, 2, 80)"_s);
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(u"Proba capat"_s, false));
    c->show();
    // browsed: leaving the box changes nothing
    leave(c, u"proc_adaos"_s);
    // Leaving this box in edit would compute backwards from 80, so an unguarded rule would show
    // here as a row put into edit.
    leave(c, u"pret_vanz_lei"_s);
    EXPECT_EQ(c->dsArticol().state(), EditableDataset::State::Browse);
    type(c, u"proc_adaos"_s, u"25"_s);
    leave(c, u"proc_adaos"_s);
    EXPECT_EQ(num(c->dsArticol().field(u"pret_vanz_lei"_s)), num(u"125"_s));
    c->Commit();
    // The text shows the four decimals of the column, and the date beside it is that of the fixed
    // clock, which proves it is not the database server's current date.
    EXPECT_EQ(stored(u"pret_vanz_lei"_s, u"Proba capat"_s).toString(), u"125.0000"_s);
    EXPECT_EQ(stored(u"data_pret"_s, u"Proba capat"_s).toString(), u"2031-03-04"_s);

    // "&Calcul" on a browsed card enters edit and stamps the date, even with nothing to compute
    sql(db.name(), u"update articol set data_pret = null, rotunjire_lei = null where articol = 'Proba capat'"_s);
    // The row was changed behind the card, so it is read again before the button is tried.
    c->QueryClick();
    c->button(u"&Calcul"_s)->click();
    EXPECT_EQ(c->dsArticol().state(), EditableDataset::State::Edit);
    EXPECT_EQ(c->dsArticol().field(u"data_pret"_s).toDate(), QDate(2031, 3, 4));
    EXPECT_EQ(c->dsArticol().field(u"rotunjire_lei"_s).toInt(), 2);
    // "Query" with the edit pending keeps it and says why
    h.sink->shown.clear();
    c->QueryClick();
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
    // Loading is refused even for the same article, because reading the row again would lose the
    // pending values.
    EXPECT_FALSE(c->loadArticol(u"Proba capat"_s, false));
    EXPECT_EQ(c->dsArticol().state(), EditableDataset::State::Edit);
    c->RollBack();
}

// Covers the values a new article starts with and the ones settled when it is posted. A barcode
// that is empty or made of blanks is stored as NULL, while "123" is kept as typed.
TEST_F(ArticleCard, NewArticlesGetTheirDefaultsAndBlankBarcodesAreStoredAsNull)
{
    TfrmArticolForma *c = card();
    // No article is needed here; the call makes the card writable, since Adauga is refused on a
    // read-only one.
    c->loadArticol(QString(), false);
    const struct {
        const char *name, *typed;
        QVariant stored;
    } cases[] = {{"Nou gol", "", QVariant()}, {"Nou blancuri", "   ", QVariant()}, {"Nou cod", "123", u"123"_s}};
    for (const auto &k : cases) {
        c->Adauga();
        EditableDataset &ds = c->dsArticol();
        for (const char *flag : {"da_nu_stocabil", "da_nu_listare_catalog", "da_nu_serial_no", "apare_furn", "apare_client"})
            EXPECT_TRUE(ds.field(QLatin1String(flag)).toBool()) << flag;
        EXPECT_FALSE(ds.field(u"discontinued"_s).toBool());
        // The insertion time is filled in by Adauga from the fixed clock, before anything is
        // posted.
        EXPECT_EQ(ds.field(u"data_ins"_s).toDateTime(), QDateTime(QDate(2031, 3, 4), QTime(10, 0)));
        ds.setField(u"articol"_s, QLatin1String(k.name));
        ds.setField(u"cod_bare"_s, QLatin1String(k.typed));
        // The user changes between Adauga and Commit, so finding ANA in the row shows that the
        // issuer is taken at posting and not when the new row is begun.
        shell::gl().glUser = u"ANA"_s;
        c->Commit();
        shell::gl().glUser = u"KUV"_s;
        const QVariant bare = stored(u"cod_bare"_s, QLatin1String(k.name));
        EXPECT_EQ(bare.isNull(), k.stored.isNull()) << k.name;
        EXPECT_EQ(bare.toString(), k.stored.toString()) << k.name;
        EXPECT_EQ(stored(u"emitent"_s, QLatin1String(k.name)).toString(), u"ANA"_s);
        EXPECT_FALSE(stored(u"articol_id"_s, QLatin1String(k.name)).isNull());
    }
}

// The copy of an animal article brings a second row in the animal details table. These steps
// follow the number of rows through a cancelled, a failed, a successful and a repeated post.
TEST_F(ArticleCard, ACopyCarriesTheAnimalRowOnceAndOnlyWhenPosted)
{
    const QString source = u"Vițel Bălțată românească nr. 17"_s;
    // The source gets an exit date and an exit type, so that their absence from the copy later on
    // means something.
    sql(db.name(), u"update articol_detalii_animale set data_iesire = current_date, tip_ies_mif = 'VANZ' where articol = :a"_s, {{u"a"_s, source}});
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(source, false));
    c->show();

    // cancelled: nothing is written, not even by a later post of another row
    c->CopiereClick();
    EXPECT_EQ(h.sink->texts(), QStringList{u"Articol copiat! Schimbati denumirea!"_s});
    c->RollBack();
    ASSERT_TRUE(c->loadArticol(source, false));
    c->dsArticol().setField(u"den_scurta"_s, u"Vitel 17"_s);
    c->Commit();
    // The table starts with the source's single row. A count of 2 here would mean that the copy
    // cancelled above was still waiting and went out with this post.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from articol_detalii_animale"_s).toInt(), 1);

    // unrenamed: the server's duplicate-key text; the copy stays in insert
    h.sink->shown.clear();
    c->CopiereClick();
    // The article code is emptied in the copy, unlike the short name, which is carried over.
    EXPECT_TRUE(c->dsArticol().field(u"cod_art"_s).isNull());
    EXPECT_FALSE(platform::guarded([&] { c->Commit(); }));
    // The first message is the hint given by the copy and the second is the failure of the post,
    // hence the index 1 below.
    ASSERT_EQ(h.sink->shown.size(), 2u);
    EXPECT_TRUE(h.sink->shown[1].text.contains(u"duplicate"_s) || h.sink->shown[1].text.contains(u"articol_pkey"_s)) << h.sink->shown[1].text.toStdString();
    EXPECT_EQ(c->dsArticol().state(), EditableDataset::State::Insert);
    // The failed post must leave no animal row behind, and the copy must stay ready to be posted
    // under another name.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from articol_detalii_animale"_s).toInt(), 1);

    // renamed: one animal row for the new name, without its exit
    c->dsArticol().setField(u"articol"_s, u"Vițel Bălțată românească nr. 18"_s);
    c->Commit();
    const db::RowSet rows = sql(db.name(), u"select sex, magazie_curenta, data_iesire, tip_ies_mif from articol_detalii_animale "
                                            "where articol = 'Vițel Bălțată românească nr. 18'"_s);
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(rows.value(0, 0).toString(), u"F"_s);
    EXPECT_TRUE(rows.value(0, 2).isNull());
    EXPECT_TRUE(rows.value(0, 3).isNull());
    // The copy gets an identifier of its own and does not share the source's.
    EXPECT_NE(stored(u"articol_id"_s, u"Vițel Bălțată românească nr. 18"_s), stored(u"articol_id"_s, source));
    EXPECT_EQ(stored(u"den_scurta"_s, u"Vițel Bălțată românească nr. 18"_s).toString(), u"Vitel 17"_s);
    // a further post of the copy writes no second animal row
    c->dsArticol().setField(u"den_scurta"_s, u"Vitel 18"_s);
    c->Commit();
    EXPECT_EQ(scalar(db.name(), u"select count(*) from articol_detalii_animale"_s).toInt(), 2);
}

// Follows the "Genereaza" button with a barcode present and with a blank one. The counter in the
// database tells whether a number was really drawn, which the message alone would not show.
TEST_F(ArticleCard, GenerateGivesACompanyBarcodeOnlyToAnArticleWithoutOne)
{
    auto calls = [&] { return scalar(db.name(), u"select nr_apeluri from cod_bare_firma_apeluri"_s).toInt(); };
    const QString name = u"Ceai de munte 'Bunica' 50 g"_s;
    sql(db.name(), u"update articol set cod_bare = '5940000000001' where articol = :a"_s, {{u"a"_s, name}});
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(name, false));
    const int before = calls();
    c->button(u"Genereaza "_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{u"Exista deja un cod de bare pentru acest articol!"_s});
    EXPECT_EQ(calls(), before);

    // Two blanks count as no barcode, so the button must draw a number here.
    sql(db.name(), u"update articol set cod_bare = '  ' where articol = :a"_s, {{u"a"_s, name}});
    c->QueryClick();
    c->button(u"Genereaza "_s)->click();
    EXPECT_EQ(calls(), before + 1);
    const QString code = c->dsArticol().field(u"cod_bare"_s).toString();
    ASSERT_EQ(code.size(), 13) << code.toStdString();
    // The check digit of an EAN-13 code: the first twelve digits are weighted 1, 3, 1, 3 from the
    // left and the last one completes the sum to a multiple of ten. A sum of 36 needs 4; a sum of
    // 40 needs 0, which is what the outer remainder yields instead of 10.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    EXPECT_EQ((10 - sum % 10) % 10, code[12].digitValue());
    // The new code is still pending in the dataset, so the row keeps its two blanks until Commit.
    EXPECT_EQ(stored(u"cod_bare"_s, name).toString(), u"  "_s);
    c->Commit();
    EXPECT_EQ(stored(u"cod_bare"_s, name).toString(), code);
}

// Two restrictions are tested together: without the price right the price group and the stock
// limits are hidden, and on a card loaded read-only each way of changing the row is refused with
// the same message.
TEST_F(ArticleCard, WithoutThePriceRightPricesAreHiddenAndReadOnlyRefusesEveryChange)
{
    shell::gl().glda_nu_acces_la_politica_pret = false;
    const QString name = u"Ceai de munte 'Bunica' 50 g"_s;
    // "ZZ" is not a colour. Coming from the stored row it silently leaves the panel in the
    // palette's colour; typed by the operator it is reported, as the last part of the test shows.
    sql(db.name(), u"update articol set cod_culoare = 'ZZ' where articol = :a"_s, {{u"a"_s, name}});
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(name, true));
    // The card has to be shown before the checks, because in a window that is not shown isVisible
    // is false for each child, whatever the right says.
    c->show();
    EXPECT_FALSE(c->binding().group(u" Preturi "_s)->isVisible());
    EXPECT_FALSE(c->binding().editor(u"stoc_min"_s)->isVisible());
    EXPECT_FALSE(c->binding().editor(u"stoc_max"_s)->isVisible());
    EXPECT_FALSE(c->binding().editor(u"stoc_siguranta"_s)->isVisible());
    EXPECT_EQ(c->panelColour(), QApplication::palette().color(QPalette::Button));
    EXPECT_EQ(h.sink->texts(), QStringList{});

    const QString refused = QString::fromUtf8(ui::readOnlyMessage);
    // Each entry is a separate way to a change: edit, add, copy, compute, generate and a direct
    // assignment to the dataset.
    const std::function<void()> paths[] = {
        [&] { c->Editare(); }, [&] { c->Adauga(); }, [&] { c->CopiereClick(); }, [&] { c->CalculClick(); },
        [&] { c->GenereazaClick(); sql(db.name(), u"select 1"_s); }, [&] { c->dsArticol().setField(u"den_scurta"_s, u"x"_s); },
    };
    // With the barcode emptied, "Genereaza" cannot stop at its message about an existing code, so
    // the refusal must come from the read-only state.
    sql(db.name(), u"update articol set cod_bare = null where articol = :a"_s, {{u"a"_s, name}});
    c->QueryClick();
    const QVariant calls = scalar(db.name(), u"select nr_apeluri from cod_bare_firma_apeluri"_s);
    for (const auto &path : paths) {
        h.sink->shown.clear();
        EXPECT_FALSE(platform::guarded(path));
        EXPECT_EQ(h.sink->texts(), QStringList{refused});
        EXPECT_EQ(c->dsArticol().state(), EditableDataset::State::Browse);
    }
    // An unchanged counter shows that the refusal came before a number was drawn.
    EXPECT_EQ(scalar(db.name(), u"select nr_apeluri from cod_bare_firma_apeluri"_s), calls);

    // a colour the operator types that is no colour is said; a good one colours the panel
    shell::gl().glda_nu_acces_la_politica_pret = true;
    ASSERT_TRUE(c->loadArticol(name, false));
    h.sink->shown.clear();
    type(c, u"cod_culoare"_s, u"QQ"_s);
    EXPECT_EQ(h.sink->shown.size(), 2u); // each typed letter is a change
    type(c, u"cod_culoare"_s, u"FF0000"_s);
    EXPECT_EQ(c->panelColour(), QColor(255, 0, 0));
    c->RollBack();
}

// The card opened from the list on an article: its "Cautare" brings the list up beside the card,
// both take input, and each "Ok" of the list loads the chosen article into the card while the
// list stays open, one after another.
TEST_F(ArticleCard, CautareKeepsTheListBesideTheCardAndEachOkLoadsTheChosenArticle)
{
    // Both names share the beginning "Cautare", so one search can show the two articles and a
    // longer one can single out "Cautare Unu".
    sql(db.name(), u"insert into articol (articol, cod_art) values ('Cautare Doi', 'CD-2'), ('Cautare Unu', 'CU-1')"_s);
    auto *list = ui::FormRegistry::instance().get<masterdata::TfrmArticol>(u"TfrmArticol"_s);
    ASSERT_NE(list, nullptr);
    TfrmArticolForma *c = card();
    list->show();
    list->cxComboBox_Criteriu()->setCurrentText(u"articol"_s);
    list->cxComboBox_Cauta()->setCurrentText(u"Inceput"_s);
    list->cxTextEdit1()->setText(u"cautare u"_s);
    // The text is set directly and the Return key starts the search. The small letters still find
    // "Cautare Unu", so the comparison ignores case.
    operatorKey(list->cxTextEdit1(), Qt::Key_Return);
    ASSERT_EQ(testing_support::shown(list, u"articol"_s), QStringList{u"Cautare Unu"_s});

    QStringList held;
    bool listStayed = true;
    QString typed;
    bool ran = false;
    // The action is registered before the click that opens the card, because that click returns
    // only once the card is closed; the whole exchange below runs while the card is modal.
    whenModal([&](QDialog *d) {
        ran = true;
        ASSERT_EQ(d, c);
        ASSERT_EQ(c->dsArticol().field(u"articol"_s).toString(), u"Cautare Unu"_s);
        operatorClick(c->button(u"Cautare"_s));
        EXPECT_EQ(list->windowModality(), Qt::NonModal);
        // Although the list has come up, the card remains the active modal window, so the list was
        // not opened as a second modal dialog over it.
        EXPECT_EQ(QApplication::activeModalWidget(), c);

        // the operator searches in the list and hands over one article, then another
        list->cxTextEdit1()->clear();
        operatorType(list->cxTextEdit1(), u"cautare"_s);
        operatorKey(list->cxTextEdit1(), Qt::Key_Return);
        // Returning to the first article at the end shows that "Ok" loads the article chosen at
        // that moment on each use, not just the first time.
        for (const QString &name : {u"Cautare Doi"_s, u"Cautare Unu"_s, u"Cautare Doi"_s}) {
            const int row = testing_support::rowOf(list, u"articol"_s, name);
            // rowOf gives the row in the data, while the click needs its place on the screen, so
            // the grid's engine translates one into the other.
            operatorClickRow(list->grid(), list->grid()->engine().positionOf(row));
            operatorClick(list->okButton());
            // Once false it stays false, so a list that closed after an early "Ok" and came back
            // would still be noticed.
            listStayed = listStayed && list->isVisible();
            held << c->dsArticol().field(u"articol"_s).toString();
        }

        // the card beside it takes input too
        QLineEdit *codArt = box(c, u"cod_art"_s);
        codArt->clear();
        operatorType(codArt, u"CD-22"_s);
        typed = codArt->text();
        // Drops the typed code, since a pending edit would keep the card from closing.
        c->RollBack();

        list->close();
        d->reject();
    });
    list->btnActualizareDetaliata()->click();
    // Without this check a card that never became modal would skip the whole action, and the
    // checks inside it with it.
    EXPECT_TRUE(ran);
    EXPECT_TRUE(listStayed);
    EXPECT_EQ(held, (QStringList{u"Cautare Doi"_s, u"Cautare Unu"_s, u"Cautare Doi"_s}));
    EXPECT_EQ(typed, u"CD-22"_s);
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

// Shows the two sides of a picker: its button is enabled when the window it opens is registered,
// and the chosen values reach the row only through "Ok".
TEST_F(ArticleCard, PickersCopyOnOkOnlyAndUnbuiltOnesAreDisabled)
{
    // a chart of accounts of one account, in place of the real one
    ui::FormRegistry::instance().add(u"TfrmConta"_s, [] {
        return new NomenclatureForm(ui::NomenclatureSpec{
            .className = u"TfrmConta"_s,
            .caption = u"Conta"_s,
            .data = ui::readOnlyQuery(u"select '371'::varchar as conts, '371.01'::varchar as conta, 'MARFA'::varchar as gr_chelt_ven_postc"_s),
            .columns = {{.field = u"conts"_s}, {.field = u"conta"_s}, {.field = u"gr_chelt_ven_postc"_s}},
        });
    });
    // The rule is shown on windows taken out of the registry: the list, the template chooser, the units and the
    // acquisition costs stand.
    for (const QString &cls : {u"TfrmArticol"_s, u"TfrmAlegeTipizat"_s, u"TfrmUm"_s, u"TfrmArticol_chelt_pr"_s})
        ui::FormRegistry::instance().remove(cls);
    // The card is fetched after the changes to the registry, so its buttons are set against the
    // reduced set of windows.
    TfrmArticolForma *c = card();
    const QString name = u"Ceai de munte 'Bunica' 50 g"_s;
    ASSERT_TRUE(c->loadArticol(name, false));
    c->show();
    EXPECT_FALSE(c->binding().pickerButton(u"um"_s)->isEnabled());
    EXPECT_FALSE(c->button(u"Cautare"_s)->isEnabled());
    EXPECT_FALSE(c->button(u"PrintCodB"_s)->isEnabled());
    EXPECT_FALSE(c->button(u"Cheltuieli"_s)->isEnabled());
    EXPECT_TRUE(c->binding().pickerButton(u"conts_chelt"_s)->isEnabled());

    // cancel: the row is not even put into edit
    whenModal([](QDialog *d) { d->reject(); });
    c->binding().pickInto(u"moneda"_s);
    EXPECT_EQ(c->dsArticol().state(), EditableDataset::State::Browse);
    // Looks for the EUR row in the currency list and confirms it with "Ok". The fallback to reject
    // closes a dialog that "Ok" left open, so that a failure ends in a failed check and not in a
    // test that hangs.
    whenModal([](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        const int col = f->dataset().indexOf(u"moneda"_s);
        for (int r = 0; r < f->dataset().rowCount(); ++r)
            if (f->dataset().value(r, col) == u"EUR"_s)
                f->grid()->setCurrentSourceRow(r);
        f->okButton()->click();
        if (d->isVisible())
            d->reject();
    });
    c->binding().pickInto(u"moneda"_s);
    EXPECT_EQ(c->dsArticol().field(u"moneda"_s).toString(), u"EUR"_s);

    // The list holds a single account, so "Ok" is pressed without choosing a row first.
    whenModal([](QDialog *d) {
        static_cast<NomenclatureForm *>(d)->okButton()->click();
        if (d->isVisible())
            d->reject();
    });
    c->binding().pickInto(u"conts_chelt"_s);
    EXPECT_EQ(c->dsArticol().field(u"conts_chelt"_s).toString(), u"371"_s);
    // One pick fills three fields: the account, its analytic account and its expense group all
    // come from the same chosen row.
    EXPECT_EQ(c->dsArticol().field(u"conta_chelt"_s).toString(), u"371.01"_s);
    EXPECT_EQ(c->dsArticol().field(u"gr_chelt_ven_postc"_s).toString(), u"MARFA"_s);

    // the close guard holds the card while the picked values are not posted
    h.sink->shown.clear();
    EXPECT_FALSE(c->close());
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
    EXPECT_TRUE(c->isVisible());
    c->Commit();
    EXPECT_EQ(stored(u"conta_chelt"_s, name).toString(), u"371.01"_s);
    EXPECT_TRUE(c->close());
    // The instances go first and the registration after them, so later tests do not meet the
    // one-account chart. The card came from the registry too, so its pointer must not be used
    // after this.
    ui::FormRegistry::instance().destroyInstances();
    ui::FormRegistry::instance().remove(u"TfrmConta"_s);
}

// The producer is not picked like a currency: the partner list opens, and the chosen partner
// reaches the article by way of the partner card.
TEST_F(ArticleCard, TheProducerIsChosenInThePartnerListAndReadFromThePartnerCard)
{
    TfrmArticolForma *c = onNewArticle(u"Ceai producator"_s);
    // The helper leaves the card in edit, while the cancelled pick below has to be seen on a
    // browsed row.
    c->RollBack();
    c->show();
    // the partner list as the operator drives it: it tells where it was opened from, searches, "Ok"
    auto pickInList = [](const QString &search, const QString &partener, QString *source) {
        // Captured by value because the action runs after pickInList has returned; the pointer to
        // source is copied, so the string it points to must outlive the dialog.
        whenModal([=](QDialog *d) {
            auto *list = qobject_cast<masterdata::TfrmPartener *>(d);
            if (!list) {
                // Another dialog is reported and closed, as leaving it open would block the test
                // in its modal loop.
                ADD_FAILURE() << "another window is modal: " << d->metaObject()->className();
                d->reject();
                return;
            }
            *source = list->lblSourceForm()->text();
            list->cxTextEdit_CautaPartener()->setText(search);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(list->cxTextEdit_CautaPartener(), &press);
            // An empty partner name stands for cancelling: the search is run, but the dialog is
            // rejected without a choice.
            if (partener.isEmpty()) {
                d->reject();
                return;
            }
            const EditableDataset &ds = list->dataset();
            for (int r = 0; r < ds.rowCount(); ++r)
                if (ds.value(r, ds.indexOf(u"partener"_s)) == partener)
                    list->grid()->setCurrentSourceRow(r);
            list->okButton()->click();
            if (d->isVisible())
                d->reject();
        });
    };
    QString source;
    // cancelled: the row is not even put into edit
    pickInList(u"gamma"_s, {}, &source);
    c->binding().pickInto(u"producator"_s);
    EXPECT_EQ(source, u"producator"_s);
    EXPECT_EQ(c->dsArticol().state(), EditableDataset::State::Browse);
    EXPECT_TRUE(c->dsArticol().field(u"producator"_s).isNull());

    // Emptied so that the second check cannot pass on the text left by the first pick.
    source.clear();
    pickInList(u"gamma"_s, u"GAMMA IMPORT GMBH"_s, &source);
    c->binding().pickerButton(u"producator"_s)->click();
    EXPECT_EQ(source, u"producator"_s);
    EXPECT_EQ(c->dsArticol().field(u"producator"_s).toString(), u"GAMMA IMPORT GMBH"_s);
    // the value is the one the partner card holds
    auto *partnerCard = dynamic_cast<ui::HandOverCard *>(ui::FormRegistry::instance().get(u"TfrmPartenerForma"_s));
    ASSERT_NE(partnerCard, nullptr);
    EXPECT_EQ(partnerCard->handOverDataset().field(u"partener"_s).toString(), u"GAMMA IMPORT GMBH"_s);
    c->Commit();
    EXPECT_EQ(stored(u"producator"_s, u"Ceai producator"_s).toString(), u"GAMMA IMPORT GMBH"_s);
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
}

// After one picture was shown, asking for a missing one must not leave the old picture standing;
// the panel gives the reason as text instead.
TEST_F(ArticleCard, AMissingPictureAfterAShownOneEmptiesTheImageWithTheReason)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    // The picture folder is looked up relative to the working directory, so the test builds one in
    // a temporary directory and moves there; the old directory is restored at the end.
    QDir(dir.path()).mkdir(u"KUV_JPG"_s);
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath(u"KUV_JPG/IMG00001.JPG"_s), "JPG"));
    QDir::setCurrent(dir.path());
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(u"Ceai de munte 'Bunica' 50 g"_s, false));
    c->show();
    c->button(u"Afiseaza"_s)->click();
    EXPECT_TRUE(c->picturePanel()->isVisible());
    EXPECT_FALSE(c->picturePanel()->dspImage()->pixmap().isNull());
    // Nothing is posted here: the button goes by what the box holds at the moment.
    box(c, u"cod_imagine"_s)->setText(u"LIPSA"_s);
    c->button(u"Afiseaza"_s)->click();
    EXPECT_TRUE(c->picturePanel()->dspImage()->pixmap().isNull());
    EXPECT_EQ(c->picturePanel()->dspImage()->text(), u"Fisierul nu exista"_s);
    QTest::mouseClick(c->picturePanel()->dspImage(), Qt::LeftButton);
    EXPECT_FALSE(c->picturePanel()->isVisible());
    QDir::setCurrent(before);
}

// Uses a name of 300 characters with an apostrophe and letters outside ASCII, and then lets a
// second user change the row between the card's read and its post.
TEST_F(ArticleCard, LongNamesSurviveRenamesAndConcurrentEditsAreCheckedPerColumn)
{
    QString name = u"Ceai d'Ărdeal "_s;
    while (name.size() < 300)
        name += u"ăîșțâ"_s;
    // The prefix has 14 characters and each round adds 5, so the loop ends at 304 and the cut
    // brings it to exactly 300.
    name.truncate(300);
    TfrmArticolForma *c = card();
    c->loadArticol(QString(), false);
    c->Adauga();
    c->dsArticol().setField(u"articol"_s, name);
    c->Commit();
    EXPECT_EQ(stored(u"articol"_s, name).toString(), name);
    // The new name differs from the old one in its last character alone, so a name cut short
    // anywhere on its way would confuse the two or not be found.
    const QString renamed = name.left(299) + u"Ș"_s;
    c->dsArticol().setField(u"articol"_s, renamed);
    c->Commit();
    EXPECT_EQ(c->dsArticol().field(u"articol"_s).toString(), renamed);
    ASSERT_TRUE(c->loadArticol(renamed, false));
    EXPECT_EQ(c->dsArticol().field(u"articol"_s).toString(), renamed);

    // another user changes the short name after the card read the row
    c->dsArticol().setField(u"den_scurta"_s, u"al cardului"_s);
    // The other user writes the same column the card has changed. The post has to be refused, with
    // the other value left in the table and the card's own still pending.
    sql(db.name(), u"update articol set den_scurta = 'al altuia', cod_ean = '111' where articol = :a"_s, {{u"a"_s, renamed}});
    h.sink->shown.clear();
    EXPECT_FALSE(platform::guarded([&] { c->Commit(); }));
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::changedSinceReadMessage)});
    EXPECT_EQ(c->dsArticol().state(), EditableDataset::State::Edit);
    EXPECT_EQ(stored(u"den_scurta"_s, renamed).toString(), u"al altuia"_s);
    c->RollBack();
    // a change to another column keeps both
    c->QueryClick();
    c->dsArticol().setField(u"cod_cim"_s, u"CIM1"_s);
    // This time the other user changes a column the card did not touch, so the post goes through
    // and neither change overwrites the other.
    sql(db.name(), u"update articol set cod_ean = '222' where articol = :a"_s, {{u"a"_s, renamed}});
    c->Commit();
    EXPECT_EQ(stored(u"cod_cim"_s, renamed).toString(), u"CIM1"_s);
    EXPECT_EQ(stored(u"cod_ean"_s, renamed).toString(), u"222"_s);
}

// The take-over asks for a catalogue item in a dialog and lets the server create the article. The
// test replaces that dialog with an empty one that merely carries the chosen code.
TEST_F(ArticleCard, TheCatalogueTakeOverRunsOnlyOnOkAndShowsTheServersText)
{
    struct Catalog : QDialog {
        // The card reads the chosen code from this property of the dialog.
        Catalog() { setProperty("cod_art", u"CAT-002"_s); }
    };
    ui::FormRegistry::instance().add(u"TfrmCatalog_pret_furn"_s, [] { return new Catalog; });
    TfrmArticolForma *c = card();
    c->loadArticol(QString(), false);
    auto count = [&] { return scalar(db.name(), u"select count(*) from articol where cod_art = 'CAT-002'"_s).toInt(); };
    whenModal([](QDialog *d) { d->reject(); });
    c->button(u"Preluare din catalog"_s)->click();
    EXPECT_EQ(count(), 0);
    // The value 1 equals QDialog::Accepted, so this counts as "Ok" without a button being needed
    // in the dialog.
    whenModal([](QDialog *d) { d->done(1); });
    c->button(u"Preluare din catalog"_s)->click();
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(h.sink->texts(), QStringList{u"Articolul a fost preluat cu succes!"_s});
    h.sink->shown.clear();
    // The registry returns the instance already used by the clicks above, so changing its property
    // changes what the next click reads.
    ui::FormRegistry::instance().get(u"TfrmCatalog_pret_furn"_s)->setProperty("cod_art", u"NU-EXISTA"_s);
    whenModal([](QDialog *d) { d->done(1); });
    c->button(u"Preluare din catalog"_s)->click();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->texts().first().contains(u"NU-EXISTA"_s)) << h.sink->texts().first().toStdString();
    ui::FormRegistry::instance().destroyInstances();
    ui::FormRegistry::instance().remove(u"TfrmCatalog_pret_furn"_s);
}

// On a read-only card the refusal has to come before the catalogue opens, not after the operator
// has chosen something in it.
TEST_F(ArticleCard, OnACardTheOperatorMayOnlyLookAtTheCatalogueTakeOverRunsNothing)
{
    struct Catalog : QDialog {
        int opened = 0;
        Catalog() { setProperty("cod_art", u"CAT-002"_s); }
        // Counts the call and answers "Ok" at once without showing a window, so this test needs no
        // modal action, and a refused click can be told from one that opened the dialog.
        int exec() override { return ++opened, 1; }
    };
    ui::FormRegistry::instance().add(u"TfrmCatalog_pret_furn"_s, [] { return new Catalog; });
    auto count = [&] { return scalar(db.name(), u"select count(*) from articol where cod_art = 'CAT-002'"_s).toInt(); };
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(u"Ceai de munte 'Bunica' 50 g"_s, true));
    c->button(u"Preluare din catalog"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::readOnlyMessage)});
    EXPECT_EQ(static_cast<Catalog *>(ui::FormRegistry::instance().get(u"TfrmCatalog_pret_furn"_s))->opened, 0);
    EXPECT_EQ(count(), 0);
    // with the right the same click takes the article over
    h.sink->shown.clear();
    ASSERT_TRUE(c->loadArticol(u"Ceai de munte 'Bunica' 50 g"_s, false));
    c->button(u"Preluare din catalog"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{u"Articolul a fost preluat cu succes!"_s});
    EXPECT_EQ(count(), 1);
    ui::FormRegistry::instance().destroyInstances();
    ui::FormRegistry::instance().remove(u"TfrmCatalog_pret_furn"_s);
}

// The boxes show the stored values as the operator reads them, and what the operator types in
// that form is taken back.
TEST_F(ArticleCard, BoxesShowDatesAndNumbersInTheOperatorsFormatAndTakeThemBack)
{
    // Keeps the default locale so it can be put back at the end; the Romanian one is set before
    // the row is loaded, because the boxes are filled with its decimal comma and date order.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));
    const QString name = u"Ceai de munte 'Bunica' 50 g"_s;
    // The values show what the boxes do with scale and precision: 19 becomes "19,00", 4.9771 is
    // filled up to "4,977100", and the time loses its milliseconds.
    sql(db.name(), u"update articol set data_ins = '2026-12-13 20:08:03.065', proc_tva = 19, coef_um_coresp = 12, "
                   "curs_de_schimb = 4.9771, data_pret = '2026-02-03' where articol = :a"_s, {{u"a"_s, name}});
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(name, false));
    c->show();
    const struct {
        const char *field, *shown;
    } cases[] = {
        {"data_ins", "13.12.2026 20:08:03"}, {"proc_tva", "19,00"}, {"coef_um_coresp", "12,000000"},
        {"curs_de_schimb", "4,977100"}, {"data_pret", "03.02.2026"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(box(c, QLatin1String(k.field))->text(), QLatin1String(k.shown)) << k.field;

    type(c, u"proc_tva"_s, u"20,5"_s);
    leave(c, u"proc_tva"_s);
    type(c, u"coef_um_coresp"_s, u"0,25"_s);
    leave(c, u"coef_um_coresp"_s);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
    c->Commit();
    // The database text has a decimal point and the column's own scale, so the typed "20,5" reads
    // 20.50 here, while the box shows it again with a comma after the post.
    EXPECT_EQ(stored(u"proc_tva"_s, name).toString(), u"20.50"_s);
    EXPECT_EQ(stored(u"coef_um_coresp"_s, name).toString(), u"0.250000"_s);
    EXPECT_EQ(box(c, u"proc_tva"_s)->text(), u"20,50"_s);
    QLocale::setDefault(before);
}

// The packaging is limited to the entries of a combo box that does not accept free text, and a
// stored NULL shows as an empty choice.
TEST_F(ArticleCard, PackagingIsChosenFromItsList)
{
    const QString name = u"Ceai de munte 'Bunica' 50 g"_s;
    sql(db.name(), u"update articol set packaging = null where articol = :a"_s, {{u"a"_s, name}});
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(name, false));
    auto *list = qobject_cast<QComboBox *>(c->binding().editor(u"packaging"_s));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->isEditable(), false);
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    EXPECT_EQ(items, (QStringList{u"I"_s, u"V"_s}));
    EXPECT_EQ(list->currentText(), QString());
    // Emits the signal Qt sends when a user picks an entry; setting the index from code would not
    // emit it, and the card would not take the choice over.
    list->activated(list->findText(u"V"_s));
    c->Commit();
    EXPECT_EQ(stored(u"packaging"_s, name).toString(), u"V"_s);
    sql(db.name(), u"update articol set packaging = 'I' where articol = :a"_s, {{u"a"_s, name}});
    c->QueryClick();
    // The changed row reaches the combo box through the query, which proves the way from the row
    // to the box as well.
    EXPECT_EQ(list->currentText(), u"I"_s);
}

// On the operators' screen the card shows the article's main fields without scrolling, and no
// caption of the card needs a character its font cannot draw.
TEST_F(ArticleCard, AtTheOperatorsScreenTheMainFieldsAreInViewAndEveryCaptionIsDrawn)
{
    TfrmArticolForma *c = card();
    ASSERT_TRUE(c->loadArticol(u"Ceai de munte 'Bunica' 50 g"_s, false));
    c->show();
    // Lets the pending show and layout events run, since positions and sizes read before that
    // would not be the final ones.
    QApplication::processEvents();
    // The frame is measured, not just the content, because borders and title bar take their part
    // of the 1366 by 768 screen.
    EXPECT_LE(c->frameGeometry().width(), 1366);
    EXPECT_LE(c->frameGeometry().height(), 768 - 40); // a taskbar
    auto *scroll = c->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QWidget *viewport = scroll->viewport();
    for (const char *field : {"articol", "cod_art", "detaliu_articol", "um", "proc_tva", "nr_luni_garantie", "cod_bare",
                              "den_scurta", "um_coresp", "coef_um_coresp", "um_coresp2", "coef_um_coresp2", "packaging",
                              "da_nu_stocabil", "da_nu_avans", "da_nu_serial_no", "da_nu_produs_finit", "da_nu_component"}) {
        QWidget *ed = c->binding().editor(QLatin1String(field));
        ASSERT_NE(ed, nullptr) << field;
        // The editor's corner is translated into the viewport's coordinates, and its whole
        // rectangle must lie inside, so a field cut off at the lower edge fails as well. isVisible
        // alone would be true for a field scrolled out of view.
        const QRect at(ed->mapTo(viewport, QPoint(0, 0)), ed->size());
        EXPECT_TRUE(ed->isVisible()) << field;
        EXPECT_TRUE(viewport->rect().contains(at)) << field << " at " << at.y() << ".." << at.bottom() << " of "
                                                   << viewport->height();
    }
    // The search takes in push buttons, check boxes and tool buttons alike, and each one is tested
    // with its own font, since fonts can differ between them.
    for (QAbstractButton *b : c->findChildren<QAbstractButton *>()) {
        const QFontMetrics fm(b->font());
        for (const QChar ch : b->text())
            EXPECT_TRUE(fm.inFont(ch)) << b->objectName().toStdString() << " U+" << std::hex << int(ch.unicode());
    }
    // These two buttons are found by object name and must offer something to see, either an icon
    // or a text.
    for (const char *hint : {"Print Cod_bare", "Print Eticheta"}) {
        auto *img = c->findChild<QToolButton *>(QLatin1String(hint));
        ASSERT_NE(img, nullptr);
        EXPECT_TRUE(!img->icon().isNull() || !img->text().isEmpty()) << hint;
    }
}
