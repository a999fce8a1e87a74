/*
 * Tests the windows opened from the article card against a connected database: lists of costs,
 * languages, components, supplier prices and the like, plus the book and animal details. A test
 * loads an article on the card, opens a window with the card's button, edits its dataset and
 * checks the stored rows by SQL and the messages in h.sink. Some windows stay open and follow the
 * card to its next article, while modal ones have to be worked in during the click that opens
 * them. For these the answer is arranged before the click, which is what side() and
 * pickInPartnerList() take care of.
 */
#include "masterdata/article/frm_articol_forma.h"
#include "masterdata/article/side/side_lists.h"
#include "masterdata/article/side/side_records.h"
#include "masterdata/partner/frm_partener_list.h"
#include "platform/clock.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "operator_input.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>
#include <span>

using masterdata::TfrmArticolForma;
using testing_support::scalar;
using testing_support::sql;
using testing_support::whenModal;
using testing_support::clickCellButton;
using testing_support::typeInto;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;

namespace {

// The names carry apostrophes, commas and letters outside ASCII, so a window or statement that
// pasted them unescaped into SQL would break on them.
const QString obrien = u"O'Brien, carte"_s;
const QString ceai = u"Ceai de munte 'Bunica' 50 g"_s;
const QString set = u"Set cadou 'Iarna', ceai și carte"_s;

// A side window, the card's button that opens it and the table it keeps.
struct Side {
    // Does double duty: it finds the button on the card and the matching entry in the card's list
    // of side windows, so it must equal both.
    const char *caption;
    const char *cls;
    // Needs an articol column, since stored() counts its rows by article.
    const char *table;
};
// The windows that stay on the card's article while it moves.
const Side following[] = {
    {"Cheltuieli", "TfrmArticol_chelt_pr", "articol_chelt_pr"},
    {"Tip_Dealer", "TfrmArticol_Tip_Dealer", "articol_tip_dealer"},
    {"Limba", "TfrmArticol_lang", "articol_lang"},
    {"Baxare", "TfrmArticol_baxare", "articol_baxare"},
    {"Componenta", "TfrmArticol_component", "articol_component"},
};
// Those told the article each time they are opened.
const Side toldOnOpening[] = {
    {"PretLaFurnizor", "TfrmArticolPretLaFurn", "partener_articol"},
    {"Articole Cod EAN", "TfrmArticolCodEAN", "articol_cod_ean"},
};

QString text(const QVariant &v)
{
    // Keeps a null apart from an empty text when two values are compared, and makes it visible in
    // a failure message.
    return v.isNull() ? u"null"_s : v.toString();
}

} // namespace

class ArticleSide : public testing_support::ConnectedTest {
protected:
    // The flag and the clock are global to the program. The fixed date, 4 March 2031, lets a test
    // compare a default date with a constant.
    void SetUp() override
    {
        ConnectedTest::SetUp();
        shell::gl().glda_nu_adaugare_articol = true;
        platform::setClock([] { return QDateTime(QDate(2031, 3, 4), QTime(10, 0)); });
    }
    void TearDown() override
    {
        // Both globals are put back here, for otherwise the next test in the same process would
        // inherit them.
        platform::setClock({});
        shell::gl().glda_nu_adaugare_articol = false;
        ConnectedTest::TearDown();
    }
    TfrmArticolForma *card() { return ui::FormRegistry::instance().get<TfrmArticolForma>(u"TfrmArticolForma"_s); }
    TfrmArticolForma *cardOn(const QString &articol)
    {
        // The article is loaded before the card is shown. A failed load is recorded with the
        // article's name but does not stop the test, and the card is returned all the same.
        TfrmArticolForma *c = card();
        EXPECT_TRUE(c->loadArticol(articol, false)) << articol.toStdString();
        c->show();
        return c;
    }
    NomenclatureForm *list(const char *cls)
    {
        // Gives null when the registered window is not a NomenclatureForm.
        return qobject_cast<NomenclatureForm *>(ui::FormRegistry::instance().get(QLatin1String(cls)));
    }
    int stored(const char *table, const QString &articol)
    {
        // A table name can't be a bound parameter, so it is put into the text; the article is
        // bound, which keeps its apostrophes harmless.
        return scalar(db.name(), u"select count(*) from %1 where articol = :a"_s.arg(QLatin1String(table)), {{u"a"_s, articol}}).toInt();
    }
    // The articles of the rows a window holds.
    static QStringList articles(NomenclatureForm *f)
    {
        QStringList out;
        const EditableDataset &ds = f->dataset();
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, ds.indexOf(u"articol"_s));
        return out;
    }
    // Opens a side window with the card's button and works in it; a window the card shows modally
    // is worked in while it is shown, and closed afterwards.
    void side(TfrmArticolForma *c, const char *caption, const std::function<void(NomenclatureForm *)> &work)
    {
        // The card's own specification decides how the window is worked in, so a test doesn't have
        // to know which ones are modal. The caption must have an entry there, because the work on
        // a window that isn't modal is started from that entry.
        bool modal = false;
        for (const ui::SideWindow &w : c->cardSpec().sideWindows)
            if (w.caption == QLatin1String(caption))
                modal = w.modal;
        if (!modal) {
            c->button(QLatin1String(caption))->click();
            for (const ui::SideWindow &w : c->cardSpec().sideWindows)
                if (w.caption == QLatin1String(caption))
                    work(qobject_cast<NomenclatureForm *>(ui::FormRegistry::instance().instanceOf(w.className)));
            return;
        }
        bool worked = false;
        // Arranged before the click below, because a modal window holds up the click until it is
        // closed.
        whenModal([&](QDialog *d) {
            work(qobject_cast<NomenclatureForm *>(d));
            worked = true;
            // The work may already have closed the window, as the test on refusing to close does.
            // One left open would keep the click from returning.
            if (d->isVisible())
                d->close();
        });
        c->button(QLatin1String(caption))->click();
        // Without this check a window that never appeared would pass unnoticed, since none of the
        // expectations inside the work would have run.
        EXPECT_TRUE(worked) << caption;
    }
    // The partner list answered as the operator does: search, choose, "Ok" (or cancel with no partner).
    void pickInPartnerList(const QString &search, const QString &partener, QString *source = nullptr)
    {
        // the side window that opens the list is modal too: only the list itself is answered
        testing_support::whenModalOf<masterdata::TfrmPartener>([=](masterdata::TfrmPartener *l) {
            // This runs after the helper has returned, during a later click, so the arguments are
            // captured by copy. The variable behind "source" must still exist at that time.
            QDialog *d = l;
            if (source)
                *source = l->lblSourceForm()->text();
            // The Return key is delivered to the search box directly, before the next statement
            // runs, so the rows looked through below are those left after the search.
            l->cxTextEdit_CautaPartener()->setText(search);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(l->cxTextEdit_CautaPartener(), &press);
            if (partener.isEmpty()) {
                d->reject();
                return;
            }
            // The partner is matched by its full name, since the search text may leave several
            // rows. With no match the current row stays as it was and is the one confirmed.
            const EditableDataset &ds = l->dataset();
            for (int r = 0; r < ds.rowCount(); ++r)
                if (ds.value(r, ds.indexOf(u"partener"_s)) == partener)
                    l->grid()->setCurrentSourceRow(r);
            l->okButton()->click();
            // If "Ok" did not close the list, it is cancelled so that the test fails on its
            // expectations instead of hanging.
            if (d->isVisible())
                d->reject();
        });
    }
};

TEST_F(ArticleSide, EveryWindowShowsTheRowsOfTheCardsArticleAndTheFollowingOnesKeepFollowingIt)
{
    for (const QString &articol : {obrien, ceai, set}) {
        TfrmArticolForma *c = cardOn(articol);
        // Both groups go through side(), so windows that follow the card and windows told on
        // opening are held to the same rule for all three articles.
        for (const auto &group : {std::span<const Side>(following), std::span<const Side>(toldOnOpening)})
            for (const Side &s : group)
                side(c, s.caption, [&](NomenclatureForm *f) {
                    ASSERT_TRUE(f) << s.cls;
                    EXPECT_TRUE(f->isVisible()) << s.cls;
                    const QStringList shown = articles(f);
                    // The count is compared with the table and the names with the article: the
                    // first catches missing rows, the second rows of another article. An article
                    // without rows passes with two empty lists.
                    EXPECT_EQ(shown.size(), stored(s.table, articol)) << s.cls << " " << articol.toStdString();
                    EXPECT_EQ(shown, QStringList(shown.size(), articol)) << s.cls;
                });
    }
    // the card moves on: the open windows follow it without being opened again
    TfrmArticolForma *c = cardOn(obrien);
    for (const Side &s : following)
        c->button(QLatin1String(s.caption))->click();
    // Only the card is told of the new article. The windows opened just above get no click after
    // this, so what they show next comes from following it.
    ASSERT_TRUE(c->loadArticol(ceai, false));
    for (const Side &s : following) {
        const QStringList shown = articles(list(s.cls));
        EXPECT_EQ(shown.size(), stored(s.table, ceai)) << s.cls;
        EXPECT_EQ(shown, QStringList(shown.size(), ceai)) << s.cls;
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(ArticleSide, ANewRowTakesTheCardsArticleAndARenameKeepsEverySideRow)
{
    struct NewRow {
        const char *caption;
        const char *cls;
        const char *table;
        QList<std::pair<const char *, QVariant>> values;
    };
    // None of the value lists names the main article. The row count by article further down
    // therefore rises only if the window filled it in itself.
    const QList<NewRow> rows{
        {"Cheltuieli", "TfrmArticol_chelt_pr", "articol_chelt_pr", {{"tip_chelt_pr", u"Transport"_s}, {"proc_chelt_pr", 3}}},
        {"Tip_Dealer", "TfrmArticol_Tip_Dealer", "articol_tip_dealer", {{"tip_dealer", u"10"_s}, {"proc_dealer", 10}}},
        {"Limba", "TfrmArticol_lang", "articol_lang", {{"lang", u"HU"_s}, {"articol_lang", u"Karácsonyi"_s}}},
        {"Baxare", "TfrmArticol_baxare", "articol_baxare", {{"batch", u"L7"_s}, {"lung_mm", 100}}},
        {"Componenta", "TfrmArticol_component", "articol_component", {{"articol_component", ceai}}},
        {"PretLaFurnizor", "TfrmArticolPretLaFurn", "partener_articol", {{"partener", u"Tipografia Nord SRL"_s}, {"pret_la_furnizor", 5}}},
        {"Articole Cod EAN", "TfrmArticolCodEAN", "articol_cod_ean", {{"cod_ean", u"5940000909996"_s}}},
    };
    TfrmArticolForma *c = cardOn(set);
    for (const NewRow &n : rows) {
        // Rows may exist already, so the test looks for exactly one more and not for a fixed
        // number.
        const int before = stored(n.table, set);
        side(c, n.caption, [&](NomenclatureForm *f) {
            f->dataset().append();
            for (const auto &[field, value] : n.values)
                f->dataset().setField(QLatin1String(field), value);
            f->Commit();
            EXPECT_FALSE(f->dataset().isEditing()) << n.cls;
        });
        EXPECT_EQ(stored(n.table, set), before + 1) << n.cls;
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});

    // The last two tables get no row in the loop above but also refer to the article, so a rename
    // has to carry their rows as well.
    const char *tables[] = {"articol_chelt_pr", "articol_tip_dealer", "articol_lang", "articol_baxare", "articol_component",
                            "partener_articol", "articol_cod_ean", "articol_autor_carte", "com_int_tipografie"};
    for (const QString &articol : {set, obrien}) {
        // Counted before the rename, as these are the numbers expected under the new name
        // afterwards.
        QList<int> counts;
        for (const char *t : tables)
            counts << stored(t, articol);
        TfrmArticolForma *cc = cardOn(articol);
        const QString renamed = articol + u" (ediția a doua)"_s;
        cc->dsArticol().setField(u"articol"_s, renamed);
        cc->Commit();
        // If the rename was not posted, every count below would be wrong for the same reason, so
        // the test stops here.
        ASSERT_FALSE(cc->dsArticol().isEditing());
        for (int i = 0; i < int(std::size(tables)); ++i) {
            // The two checks belong together: all rows arrive under the new name and none stays
            // behind under the old one.
            EXPECT_EQ(stored(tables[i], renamed), counts[i]) << tables[i];
            EXPECT_EQ(stored(tables[i], articol), 0) << tables[i];
        }
        // a window opened again shows them under the new name
        cc->button(u"Cheltuieli"_s)->click();
        EXPECT_EQ(articles(list("TfrmArticol_chelt_pr")), QStringList(counts[0], renamed));
    }
}

TEST_F(ArticleSide, AComponentIsNumberedOnePastTheHighestAndNeverReusesANumber)
{
    TfrmArticolForma *c = cardOn(obrien);
    c->button(u"Componenta"_s)->click();
    NomenclatureForm *f = list("TfrmArticol_component");
    EditableDataset &ds = f->dataset();
    // Returns the number the row had straight after append, before anything was typed or posted,
    // so it is the proposed number that is tested. The new row also starts with a quantity of 1.
    auto add = [&](const QString &component) {
        ds.append();
        const QVariant scv = ds.field(u"scv"_s);
        EXPECT_EQ(ds.field(u"cant"_s).toInt(), 1);
        ds.setField(u"articol_component"_s, component);
        f->Commit();
        return scv.toInt();
    };
    EXPECT_EQ(add(ceai), 1);
    EXPECT_EQ(add(set), 2);
    EXPECT_EQ(add(u"Garantie SGR ambalaj PET"_s), 3);
    // Removing number 2 leaves 1 and 3. The next number is 3 + 1 = 4; counting the rows would give
    // 2 + 1 = 3, which is taken.
    ds.setCurrent(testing_support::rowOf(f, u"scv"_s, u"2"_s));
    ds.remove();
    EXPECT_EQ(add(set), 4);
    // Confirms that the proposed numbers are the stored ones, and that the gap left by the removed
    // row is not closed by renumbering.
    EXPECT_EQ(scalar(db.name(), u"select string_agg(scv::text, ',' order by scv) from articol_component where articol = :a"_s,
                     {{u"a"_s, obrien}}).toString(),
              u"1,3,4"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(ArticleSide, AnArticleAddedInTheComponentPickerTakesTheCardsUnitVatGroupAccountsAndRounding)
{
    // The fields a new article in the picker has to take from the card. They are compared one by
    // one, so a failure names the field.
    const char *taken[] = {"um", "proc_tva", "grupa_articol", "da_nu_stocabil", "cod_art", "rotunjire_lei", "proc_subventie",
                           "conts_cump", "conta_cump", "conts_chelt", "conta_chelt", "conts_venit", "conta_venit", "data_aparitie"};
    // Written before the card loads the article, so that the card holds these values when the
    // picker reads them. Most fields get a definite value, which an empty default in the picker
    // could not match by chance.
    sql(db.name(),
        u"update articol set um = 'kg', proc_tva = 9, grupa_articol = (select min(grupa_articol) from grupa_articol), "
        "da_nu_stocabil = false, rotunjire_lei = 1, proc_subventie = 3, conts_cump = '371', conta_cump = '371.01', "
        "conts_chelt = '607', conta_chelt = '607.01', conts_venit = '707', conta_venit = '707.01' where articol = :a"_s,
        {{u"a"_s, obrien}});
    for (const QString &articol : {obrien, ceai}) { // the second has no appearance date
        TfrmArticolForma *c = cardOn(articol);
        c->button(u"Componenta"_s)->click();
        NomenclatureForm *f = list("TfrmArticol_component");
        const QString added = u"Componentă nouă pentru "_s + articol;
        // Arranged ahead of pickInto, which opens the picker modally.
        whenModal([&](QDialog *d) {
            auto *picker = qobject_cast<NomenclatureForm *>(d);
            ASSERT_TRUE(picker);
            EditableDataset &p = picker->dataset();
            p.append();
            // Checked straight after append, while nothing has been typed, so each value can only
            // be a default. Nulls are compared too: ceai has no appearance date, and the new
            // article must have none either.
            for (const char *field : taken)
                EXPECT_EQ(text(p.field(QLatin1String(field))), text(c->dsArticol().field(QLatin1String(field))))
                    << field << " " << articol.toStdString();
            p.setField(u"articol"_s, added);
            picker->Commit();
            // The new article is posted first and then chosen with "Ok", which puts its name into
            // the component field, as the check after pickInto shows.
            picker->okButton()->click();
        });
        f->pickInto(u"articol_component"_s);
        EXPECT_EQ(f->dataset().field(u"articol_component"_s).toString(), added);
        f->Commit();
        // Read back from the table, because the defaults must be stored with the new article and
        // not merely shown in the picker.
        EXPECT_EQ(scalar(db.name(), u"select um from articol where articol = :a"_s, {{u"a"_s, added}}).toString(),
                  c->dsArticol().field(u"um"_s).toString());
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(ArticleSide, TheLeiPriceAtASupplierIsRecomputedToCentsHalvesToEven)
{
    TfrmArticolForma *c = cardOn(ceai);
    side(c, "PretLaFurnizor", [&](NomenclatureForm *f) {
        EditableDataset &ds = f->dataset();
        struct Case {
            const char *moneda;
            QVariant curs;
            QVariant price;
            const char *lei;
        };
        // A half goes to the even cent: 10.125 gives 10.12, but 10.135 gives 10.14. The second
        // case has rate 4 and still gives 10.14, so the rate is not applied to a price in Lei. In
        // euro, 10 × 4.9731 = 49.731 gives 49.73. A missing price or rate gives 0.00, not null.
        // Prices with a half are passed as text because 10.135 has no exact binary form.
        const Case cases[] = {
            {"Lei", 1, u"10.125"_s, "10.12"}, {"Lei", 4, u"10.135"_s, "10.14"}, {"EUR", u"4.9731"_s, 10, "49.73"},
            {"EUR", u"4.9731"_s, QVariant(), "0.00"}, {"EUR", QVariant(), 10, "0.00"},
        };
        for (const Case &k : cases) {
            ds.append();
            ds.setField(u"moneda"_s, QLatin1String(k.moneda));
            ds.setField(u"curs"_s, k.curs);
            // The price is first set to 1 so that the next line is a real change even when the
            // price is null; otherwise the field would merely stay empty and need no recomputing.
            ds.setField(u"pret_la_furnizor"_s, u"1"_s);
            ds.setField(u"pret_la_furnizor"_s, k.price);
            EXPECT_EQ(masterdata::Decimal::from(ds.field(u"pret_la_furnizor_lei"_s))->toString(2), QLatin1String(k.lei))
                << k.moneda << " " << text(k.price).toStdString();
            // Drops the row so that the next case starts from a fresh one and no unposted row is
            // left to keep the window from closing.
            ds.cancel();
        }
        // a rate change recomputes
        ds.append();
        ds.setField(u"moneda"_s, u"EUR"_s);
        ds.setField(u"pret_la_furnizor"_s, 10);
        ds.setField(u"curs"_s, u"4.9731"_s);
        EXPECT_EQ(masterdata::Decimal::from(ds.field(u"pret_la_furnizor_lei"_s))->toString(2), u"49.73"_s);
        // The price is not touched again: 10 × 5.0125 = 50.125 must follow from the rate alone,
        // and the half goes down to the even 50.12.
        ds.setField(u"curs"_s, u"5.0125"_s);
        EXPECT_EQ(masterdata::Decimal::from(ds.field(u"pret_la_furnizor_lei"_s))->toString(2), u"50.12"_s);
        ds.cancel();
    });
}

TEST_F(ArticleSide, ANewSupplierPriceStartsInLeiAndASupplierWithADefaultCurrencySetsIt)
{
    // The new row is expected to carry this user as its emitent, both in the window and in the
    // table.
    shell::gl().glUser = u"ANA"_s;
    TfrmArticolForma *c = cardOn(obrien);
    side(c, "PretLaFurnizor", [&](NomenclatureForm *f) {
        EditableDataset &ds = f->dataset();
        ds.append();
        EXPECT_EQ(ds.field(u"moneda"_s).toString(), u"Lei"_s);
        EXPECT_EQ(ds.field(u"curs"_s).toDouble(), 1.0);
        // The date of the fixed clock set in SetUp, not the day the test runs.
        EXPECT_EQ(ds.field(u"data_pret"_s).toDate(), QDate(2031, 3, 4));
        EXPECT_EQ(ds.field(u"emitent"_s).toString(), u"ANA"_s);
        EXPECT_EQ(ds.field(u"articol"_s).toString(), obrien);

        QString source;
        // a supplier without a default currency keeps the row's
        ds.setField(u"moneda"_s, u"USD"_s);
        // The row was just switched to USD, which is neither the starting Lei nor the second
        // supplier's EUR, so a currency that was kept can be told from one that was reset. The
        // answer is arranged before the button that opens the list is clicked.
        pickInPartnerList(u"Tipografia"_s, u"Tipografia Nord SRL"_s, &source);
        clickCellButton(f, u"partener"_s);
        EXPECT_EQ(source, u"furnizor"_s);
        EXPECT_EQ(ds.field(u"partener"_s).toString(), u"Tipografia Nord SRL"_s);
        EXPECT_EQ(ds.field(u"moneda"_s).toString(), u"USD"_s);
        // one in euro sets it
        pickInPartnerList(u"Italia"_s, u"Italia Caffè S.p.A."_s);
        // The same unposted row gets another supplier, and this one's currency replaces the USD.
        clickCellButton(f, u"partener"_s);
        EXPECT_EQ(ds.field(u"partener"_s).toString(), u"Italia Caffè S.p.A."_s);
        EXPECT_EQ(ds.field(u"moneda"_s).toString(), u"EUR"_s);
        f->Commit();
    });
    // Looks up the second supplier, since the first was replaced before the row was posted.
    EXPECT_EQ(scalar(db.name(), u"select moneda || ' ' || emitent from partener_articol where articol = :a and partener = 'Italia Caffè S.p.A.'"_s,
                     {{u"a"_s, obrien}}).toString(),
              u"EUR ANA"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(ArticleSide, AnEditInOtherInformationShowsOnTheCardAndTheCardsCommitStoresIt)
{
    TfrmArticolForma *c = cardOn(obrien);
    c->button(u"Alte informatii"_s)->click();
    auto *alte = qobject_cast<masterdata::TfrmArticolAlteInformatii *>(ui::FormRegistry::instance().instanceOf(u"TfrmArticolAlteInformatii"_s));
    ASSERT_TRUE(alte);
    ASSERT_TRUE(alte->isVisible());
    auto *isbn = qobject_cast<QLineEdit *>(alte->binding().editor(u"isbn_carte"_s));
    ASSERT_TRUE(isbn);
    EXPECT_EQ(isbn->text(), u"978-973-0-00001-1"_s);
    // The old number is selected so that typing replaces it. Real key presses are used because the
    // edit has to reach the card the way an operator's would, through the editor's binding.
    isbn->setFocus();
    isbn->selectAll();
    QTest::keyClicks(isbn, u"978-606-0-00002-2"_s);
    // Typing in this window puts the card's own dataset into edit, and the card's editor shows the
    // new text before anything is stored. One Commit on the card is then enough for both.
    EXPECT_TRUE(c->dsArticol().isEditing());
    EXPECT_EQ(qobject_cast<QLineEdit *>(c->binding().editor(u"isbn_carte"_s))->text(), u"978-606-0-00002-2"_s);
    c->Commit();
    EXPECT_EQ(scalar(db.name(), u"select isbn_carte from articol where articol = :a"_s, {{u"a"_s, obrien}}).toString(),
              u"978-606-0-00002-2"_s);
    // the card's next article shows in it
    ASSERT_TRUE(c->loadArticol(ceai, false));
    // The window was left open, so its editor has to follow the card. This article has no number,
    // and the field must be emptied instead of keeping the last one.
    EXPECT_EQ(isbn->text(), QString());
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(ArticleSide, AnAuthorTypedOrPickedBelongsToTheCardsBook)
{
    TfrmArticolForma *c = cardOn(set);
    c->button(u"Alte informatii"_s)->click();
    auto *alte = ui::FormRegistry::instance().instanceOf(u"TfrmArticolAlteInformatii"_s);
    alte->findChild<QPushButton *>(u"Autori"_s)->click();
    NomenclatureForm *f = list("TfrmArtAutoriCarte");
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(f->dataset().rowCount(), 0);
    f->dataset().append();
    // First way in: the name is typed into the grid. The second, below, takes a partner's name
    // from the partner list. Both rows are then looked up under the card's article, which the test
    // never enters.
    EXPECT_TRUE(typeInto(f, u"autor_carte"_s, u"O'Brien Edna"_s));
    f->Commit();
    pickInPartnerList(u"Tipografia"_s, u"Tipografia Nord SRL"_s);
    f->dataset().append();
    clickCellButton(f, u"autor_carte"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select string_agg(autor_carte, '|' order by autor_carte) from articol_autor_carte where articol = :a"_s,
                     {{u"a"_s, set}}).toString(),
              u"O'Brien Edna|Tipografia Nord SRL"_s);
    // the print runs of the book the card is on
    ASSERT_TRUE(c->loadArticol(obrien, false));
    // The details window has stayed open since the first article, so its button must use the
    // article the card is on now, not the one it was opened for.
    alte->findChild<QPushButton *>(u"ComenziTipar"_s)->click();
    EXPECT_EQ(testing_support::shown(list("TfrmArticolComInt"), u"com_int"_s), (QStringList{u"TIPAR-001"_s, u"TIPAR-002"_s}));
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(ArticleSide, AnimalDetailsNameTheArticleTakeItForANewRecordAndShowTheChosenCategory)
{
    TfrmArticolForma *c = cardOn(u"Vițel Bălțată românească nr. 17"_s);
    c->button(u"Detalii Animale"_s)->click();
    auto *w = qobject_cast<masterdata::TfrmArticolDetaliiAnimale *>(ui::FormRegistry::instance().instanceOf(u"TfrmArticolDetaliiAnimale"_s));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->lblArticol()->text(), u"Vițel Bălțată românească nr. 17"_s);
    EXPECT_EQ(qobject_cast<QLineEdit *>(w->binding().editor(u"explicatie"_s))->text(), u"Crotalie RO0123456789"_s);
    auto *sex = qobject_cast<QComboBox *>(w->binding().editor(u"sex"_s));
    EXPECT_EQ(sex->currentText(), u"F"_s);
    // The list offers two choices and no third entry for an empty value.
    EXPECT_EQ(sex->count(), 2);

    // the card moves on: the window follows it
    ASSERT_TRUE(c->loadArticol(obrien, false));
    EXPECT_EQ(w->lblArticol()->text(), obrien);
    // This article has no animal record, so the dataset is empty, yet the label still names the
    // article: it can't be taken from the record.
    EXPECT_EQ(w->dataset().rowCount(), 0);
    // Starts the new record before the picker is opened, as the category needs a row to be written
    // to. The article is not entered here; the query at the end finds the record by it.
    w->Adauga();
    whenModal([](QDialog *d) {
        auto *picker = qobject_cast<NomenclatureForm *>(d);
        ASSERT_TRUE(picker);
        testing_support::select(picker, u"categorie"_s, u"Bovine"_s);
        picker->okButton()->click();
    });
    w->binding().pickerButton(u"categorie"_s)->click();
    auto *categorie = qobject_cast<QLineEdit *>(w->binding().editor(u"categorie"_s));
    EXPECT_EQ(categorie->text(), u"Bovine"_s);
    w->Commit();
    // Checked again after posting, because the editor must still show the chosen category once the
    // record is stored.
    EXPECT_EQ(categorie->text(), u"Bovine"_s);
    EXPECT_EQ(scalar(db.name(), u"select categorie from articol_detalii_animale where articol = :a"_s, {{u"a"_s, obrien}}).toString(),
              u"Bovine"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(ArticleSide, EveryWindowHoldingAnUnpostedRowRefusesToClose)
{
    struct Guarded {
        const char *caption; // the card's button, or none: opened from "Alte informatii" or alone
        const char *cls;
        // One field to fill, so that the appended row holds an unposted change. The choice doesn't
        // matter as long as the window accepts the value, since the row is rolled back.
        const char *field;
        QVariant value;
    };
    const Guarded cases[] = {
        {"Cheltuieli", "TfrmArticol_chelt_pr", "proc_chelt_pr", 1},
        {"Tip_Dealer", "TfrmArticol_Tip_Dealer", "proc_dealer", 1},
        {"Limba", "TfrmArticol_lang", "um_lang", u"pc"_s},
        {"Baxare", "TfrmArticol_baxare", "batch", u"L9"_s},
        {"Componenta", "TfrmArticol_component", "cant", 2},
        {"PretLaFurnizor", "TfrmArticolPretLaFurn", "cod_art_la_furnizor", u"X"_s},
        {"Articole Cod EAN", "TfrmArticolCodEAN", "detalii_cod_ean", u"X"_s},
        {nullptr, "TfrmArtAutoriCarte", "obs", u"X"_s},
        {nullptr, "TfrmCatalog_pret_furn", "discount", 2},
    };
    const QString guard = QString::fromUtf8(ui::commitOrRollbackMessage);
    for (const Guarded &g : cases) {
        TfrmArticolForma *c = cardOn(obrien);
        // The steps depend on their order: the messages are cleared just before closing, so the
        // guard's text must be the one message the attempt gives. After RollBack the same close
        // has to succeed, which shows that it was the unposted row that held the window.
        auto work = [&](NomenclatureForm *f) {
            ASSERT_TRUE(f->isVisible()) << g.cls;
            f->dataset().append();
            f->dataset().setField(QLatin1String(g.field), g.value);
            h.sink->shown.clear();
            f->close();
            EXPECT_TRUE(f->isVisible()) << g.cls;
            EXPECT_EQ(h.sink->texts(), QStringList{guard}) << g.cls;
            f->RollBack();
            f->close();
            EXPECT_FALSE(f->isVisible()) << g.cls;
        };
        if (g.caption) {
            side(c, g.caption, work);
        } else {
            // Windows without a button on the card are shown through the registry and worked in
            // directly, with no modal answer to arrange.
            ui::FormRegistry::instance().show(QLatin1String(g.cls));
            work(list(g.cls));
        }
    }
    TfrmArticolForma *c = cardOn(u"Vițel Bălțată românească nr. 17"_s);
    c->button(u"Detalii Animale"_s)->click();
    auto *w = qobject_cast<masterdata::TfrmArticolDetaliiAnimale *>(ui::FormRegistry::instance().instanceOf(u"TfrmArticolDetaliiAnimale"_s));
    // This window holds a single record of the article, so the test edits the existing one instead
    // of appending a row. The guard must treat such an edit like a new row.
    w->dataset().setField(u"explicatie"_s, u"X"_s);
    h.sink->shown.clear();
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{guard});
    w->RollBack();
    w->close();
    EXPECT_FALSE(w->isVisible());
}
