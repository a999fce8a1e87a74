/*
 * Runs the article update window and the article list's view windows against a test database,
 * taking the forms from the form registry as the program does. In the first half, an article is
 * handed to the update form, which is then shown; edits go through its dataset and plain SQL
 * checks what was stored. In the second half, the list is searched first, and a view is then
 * opened from its popup menu inside a modal loop or filled directly with readArticle. Messages
 * gather in h.sink, so a test clears it before the step whose messages it counts.
 */
#include "masterdata/article/frm_articol_list.h"
#include "masterdata/article/update/article_views.h"
#include "masterdata/article/update/frm_articol_update.h"
#include "platform/clock.h"
#include "shell/frm_grid_style.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "test_support.h"
#include "ui/form_registry.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace masterdata;
using namespace Qt::StringLiterals;
using testing_support::scalar;
using testing_support::shown;
using testing_support::sql;
using testing_support::whenModal;

namespace {

// These must match the stored names exactly, since articles are looked up by name in the SQL
// below. Creangă and Atlas contain a comma, which matters to the last-use list; Povești has none
// and serves as the contrast.
const QString creanga = u"Creangă, Amintiri din copilărie"_s;
const QString povesti = u"Povești pentru copii"_s;
const QString atlas = u"Atlas școlar, ediție nouă"_s;

// Keeps the order of the columns, so comparing two results checks the sequence as well as the set.
QStringList fieldsOf(const QList<ui::ColumnSpec> &columns)
{
    QStringList out;
    for (const ui::ColumnSpec &c : columns)
        out << c.field;
    return out;
}

} // namespace

class ArticleUpdate : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // The insert stamp is later compared with this exact moment, which a running clock would
        // make impossible.
        platform::setClock([] { return QDateTime(QDate(2026, 5, 4), QTime(9, 30)); });
        // each case saves the layouts it needs
        sql(db.name(), u"delete from grid_style where grid_name = 'ArticolUpdate'"_s);
        form = ui::FormRegistry::instance().get<TfrmArticolUpdate>(u"TfrmArticolUpdate"_s);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use form
        // without checking it.
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override
    {
        // The clock function is held outside the fixture and would outlast this test; an empty
        // function takes the fixed time out again.
        platform::setClock({});
        ConnectedTest::TearDown();
        shell::resetLoginState();
    }
    // An opening as the list makes it, without the modal loop.
    void open(const QString &articol)
    {
        // Showing a window that is already visible does nothing in Qt. Hiding it first makes a
        // second open() a real opening, and setting the article in between means the new showing
        // finds it.
        form->hide();
        form->setArticol(articol);
        form->show();
    }
    // A layout of the design grid showing only these columns, in this order.
    QString layoutOf(const QStringList &fields)
    {
        // A throwaway grid writes the layout, so its bytes have the format the real grid reads.
        // They travel as hex text, which saveLayout() turns back into bytes with decode().
        ui::DataGrid probe;
        QList<ui::ColumnSpec> cols;
        for (const QString &f : fields)
            cols << ui::ColumnSpec(f, f);
        probe.setColumns(cols);
        return QString::fromLatin1(probe.saveLayout().toHex());
    }
    // The age counts back from the database server's current date, not from the fixed clock: 0 is
    // today, and 3 is older than 1.
    void saveLayout(const QString &user, const QString &name, int daysAgo, const QStringList &fields)
    {
        sql(db.name(),
            u"insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_bytea) "
            "values ('ArticolUpdate', :n, current_date - cast(:d as integer), :u, decode(:l, 'hex'))"_s,
            {{u"n"_s, name}, {u"d"_s, daysAgo}, {u"u"_s, user}, {u"l"_s, layoutOf(fields)}});
    }
    // Comes from the registry and is not deleted by the fixture.
    TfrmArticolUpdate *form = nullptr;
};

TEST_F(ArticleUpdate, TheDesignHasTheColumnsInOrderWithoutPickersAndTheWarning)
{
    const QStringList fields = fieldsOf(form->designColumns());
    // Stops the test on a wrong count, so the calls to mid() and last() below work on a full list.
    // Adding or removing a design column means changing this number.
    ASSERT_EQ(fields.size(), 106);
    EXPECT_EQ(fields.mid(0, 4), (QStringList{u"articol"_s, u"um"_s, u"proc_tva"_s, u"cod_art"_s}));
    EXPECT_EQ(fields.last(), u"discontinued"_s);
    EXPECT_EQ(form->designColumns().last().caption, u"inactiv"_s);
    EXPECT_EQ(form->designColumns()[1].caption, u"um"_s);
    for (const ui::NomenclatureColumn &c : form->spec().columns)
        EXPECT_TRUE(c.picker.isEmpty()) << c.field.toStdString();
    EXPECT_EQ(form->warningLabel()->text(), u"ATENTIE la Personalizare!!! Coloane obligatorii : articol, um, proc_tva"_s);
    EXPECT_FALSE(form->spec().translate);
    EXPECT_TRUE(form->spec().inactiveFilter);
}

TEST_F(ArticleUpdate, WithoutALayoutEveryOpeningSaysSoAndTheOperatorsNewestLayoutWins)
{
    open(creanga);
    open(creanga);
    // Two openings must give the same text twice, which shows that the notice belongs to the
    // opening and is not said once per form.
    EXPECT_EQ(h.sink->texts(), QStringList(2, u"Nu aveti creat Style implicit la ArticolUpdate!"_s));
    EXPECT_EQ(fieldsOf(form->grid()->columns()), fieldsOf(form->designColumns()));

    // The two notices above would otherwise still be there and fail the check that an opening with
    // a layout is silent.
    h.sink->shown.clear();
    saveLayout(u"KUV"_s, u"vechi"_s, 3, {u"articol"_s, u"cod_art"_s});
    // the newest: a column the design lacks comes from the article's row, left-out ones go
    saveLayout(u"KUV"_s, u"nou"_s, 1, {u"pret_vanz_lei"_s, u"articol"_s, u"um"_s, u"proc_tva"_s, u"isbn_carte"_s});
    // This layout is the newest of the three but belongs to another operator. Choosing by date
    // alone would show articol and emitent; the five columns expected below prove that the
    // operator is matched first and the date decides among his own.
    saveLayout(u"ION"_s, u"altul"_s, 0, {u"articol"_s, u"emitent"_s});
    open(creanga);
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
    EXPECT_EQ(fieldsOf(form->grid()->columns()),
              (QStringList{u"pret_vanz_lei"_s, u"articol"_s, u"um"_s, u"proc_tva"_s, u"isbn_carte"_s}));
    EXPECT_EQ(form->grid()->cellText(0, form->grid()->columnIndex(u"isbn_carte"_s)), u"9789734600017"_s);
    EXPECT_TRUE(form->grid()->groupFootersVisible());

    // the layout window opens on this grid's key
    form->btnPersonalizareActualizare()->click();
    shell::TfrmGridStyle *style = &shell::frmGridStyle();
    EXPECT_TRUE(style->isVisible());
    EXPECT_EQ(style->v_grid_name, u"ArticolUpdate"_s);
    EXPECT_EQ(style->v_grid.data(), form->grid());
    // The click returned with this window still open, so it is hidden here to keep it from staying
    // on screen after the test.
    style->hide();
}

TEST_F(ArticleUpdate, TheListOpensItModallyOnItsArticle)
{
    auto *list = ui::FormRegistry::instance().get<TfrmArticol>(u"TfrmArticol"_s);
    list->cxComboBox_Criteriu()->setEditText(u"articol"_s);
    // Typed in lower case on purpose: the search has to find "Povești pentru copii" all the same.
    list->cxTextEdit1()->setText(u"povești"_s);
    list->CautaArticol();
    QStringList seen;
    bool modal = false;
    // The handler must be in place before the click, because the click does not return until the
    // dialog closes. It reads the rows while the window is up and then rejects it to end the loop.
    // If no dialog appears, modal stays false and the test fails.
    whenModal([&](QDialog *d) {
        modal = d == form;
        seen = shown(form, u"articol"_s);
        d->reject();
    });
    list->btnActualizarePersonalizata()->click();
    EXPECT_TRUE(modal);
    EXPECT_EQ(seen, QStringList{povesti});
}

TEST_F(ArticleUpdate, AnAppendedArticleGetsTheEightFlagsTheStampAndIsShownAfterThePost)
{
    // A null name opens the window on no article, so it starts empty and ready for a new row.
    open(QString());
    ui::EditableDataset &ds = form->dataset();
    EXPECT_EQ(ds.rowCount(), 0);
    ds.append();
    ds.setField(u"articol"_s, u"Caiet nou, 80 file"_s);
    ds.setField(u"um"_s, u"buc"_s);
    ds.setField(u"proc_tva"_s, 19);
    ds.post();
    const db::RowSet r = sql(db.name(),
                             u"select da_nu_stocabil, da_nu_listare_catalog, da_nu_serial_no, apare_furn, apare_client, "
                             "apare_cump_casa, da_nu_produs_finit, da_nu_component, discontinued, data_ins, emitent "
                             "from articol where articol = 'Caiet nou, 80 file'"_s);
    ASSERT_EQ(r.rowCount(), 1);
    // Columns 0 to 7 of the select are the eight flags that must start as true, though the test
    // sets none of them. Column 8, discontinued, must start as false, so the order of the select
    // list matters here.
    for (int c = 0; c < 8; ++c)
        EXPECT_TRUE(r.value(0, c).toBool()) << r.columnName(c).toStdString();
    EXPECT_FALSE(r.value(0, 8).toBool());
    EXPECT_EQ(r.value(0, 9).toDateTime(), QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
    EXPECT_EQ(r.value(0, 10).toString(), u"KUV"_s);
    // The window was opened without an article, so this second read finds the row only if the form
    // took over the posted name.
    ds.refresh();
    EXPECT_EQ(shown(form, u"articol"_s), QStringList{u"Caiet nou, 80 file"_s});
}

TEST_F(ArticleUpdate, ABlankBarcodeIsStoredAsNullAndTheOperatorIsStamped)
{
    const struct {
        const char *typed;
        QVariant stored;
    } cases[] = {{"", QVariant()}, {"   ", QVariant()}, {"123", u"123"_s}};
    open(creanga);
    for (const auto &c : cases) {
        ui::EditableDataset &ds = form->dataset();
        ds.setField(u"cod_bare"_s, QString::fromUtf8(c.typed));
        ds.post();
        const QVariant stored = scalar(db.name(), u"select cod_bare from articol where articol = :a"_s, {{u"a"_s, creanga}});
        // Whether the value is null is compared on its own, because a null also turns into an
        // empty string: a stored "" would look right in a comparison of texts.
        EXPECT_EQ(stored.isNull(), c.stored.isNull()) << c.typed;
        if (!c.stored.isNull())
            EXPECT_EQ(stored.toString(), c.stored.toString());
        EXPECT_EQ(scalar(db.name(), u"select emitent from articol where articol = :a"_s, {{u"a"_s, creanga}}).toString(),
                  u"KUV"_s);
    }
}

TEST_F(ArticleUpdate, ARefusedPostShowsTheServersTextAndTheGuardHoldsTheRow)
{
    open(QString());
    // Opening the form without a saved layout has already produced a notice, which would spoil the
    // count of one below.
    h.sink->shown.clear();
    ui::EditableDataset &ds = form->dataset();
    ds.append();
    // With the unit and the VAT rate filled in, the article name is what the row lacks, so the
    // server's refusal has to mention articol.
    ds.setField(u"um"_s, u"buc"_s);
    ds.setField(u"proc_tva"_s, 19);
    EXPECT_FALSE(platform::guarded([&] { ds.post(); }));
    ASSERT_EQ(h.sink->texts().size(), 1);
    EXPECT_TRUE(h.sink->texts().first().contains(u"articol"_s)) << h.sink->texts().first().toStdString();
    // The refused row stays in insert state, and this pending row is what makes mayClose() answer
    // no below.
    EXPECT_EQ(ds.state(), ui::EditableDataset::State::Insert);
    h.sink->shown.clear();
    EXPECT_FALSE(form->mayClose());
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
}

TEST_F(ArticleUpdate, ARenamedArticleStaysShownWhenTheRowIsReadAgain)
{
    open(povesti);
    ui::EditableDataset &ds = form->dataset();
    ds.setField(u"articol"_s, u"Povești alese"_s);
    ds.post();
    // Reading again by the old name would find nothing; the form has to look for the name just
    // posted.
    ds.refresh();
    EXPECT_EQ(shown(form, u"articol"_s), QStringList{u"Povești alese"_s});
    // the book's lines follow the new name
    EXPECT_EQ(scalar(db.name(), u"select count(*) from doc_poz where articol = 'Povești alese'"_s).toInt(), 3);
}

// ---------------------------------------------------------------------------------------------
// The views of the article list.

class ArticleViews : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        list = ui::FormRegistry::instance().get<TfrmArticol>(u"TfrmArticol"_s);
        ASSERT_NE(list, nullptr);
        list->cxComboBox_Criteriu()->setEditText(u"cod_art"_s);
        // openFromList() picks its row from this search result, so an article given to it needs a
        // code that matches "CRT-".
        list->cxTextEdit1()->setText(u"CRT-"_s);
        list->CautaArticol();
    }
    void TearDown() override
    {
        ConnectedTest::TearDown();
        shell::resetLoginState();
    }
    // Gives null when the registered form is not an ArticleViewForm.
    ArticleViewForm *view(const QString &className)
    {
        return qobject_cast<ArticleViewForm *>(ui::FormRegistry::instance().get(className));
    }
    // The popup entry run on the list's row of an article: what the window showed in its modal loop.
    QStringList openFromList(const QString &articol, const QString &caption, const QString &className,
                             const QString &field)
    {
        testing_support::select(list, u"articol"_s, articol);
        QStringList seen;
        // The dialog is rejected even when it is not the expected window, since trigger() would
        // otherwise never return. In that case the result stays empty, just as for a window
        // without rows.
        whenModal([&](QDialog *d) {
            if (auto *f = qobject_cast<ui::NomenclatureForm *>(d); f && d == view(className))
                seen = shown(f, field);
            d->reject();
        });
        QAction *a = list->menuAction(caption);
        EXPECT_NE(a, nullptr);
        EXPECT_TRUE(a && a->isEnabled());
        if (a)
            a->trigger();
        return seen;
    }
    TfrmArticol *list = nullptr;
};

TEST_F(ArticleViews, TheArticleBoundWindowsReadTheListsArticleAtEveryOpening)
{
    // The price change writes a journal row for this article, so that the price history window has
    // something to show for it. Creangă already has one, from 30 to 35.
    sql(db.name(), u"update articol set pret_vanz_lei = 22 where articol = 'Povești pentru copii'"_s);
    const struct {
        const char *caption, *className, *field;
    } cases[] = {{"VizualizareIntrari", "TfrmArticolIntrari", "articol"},
                 {"VizualizareIstoricModificarePreturiVanzare", "TfrmArticol_Istoric_Pret", "articol"},
                 {"SituatieTitlu", "TfrmUJ_SituatieTitlu_art", "articol"},
                 {"FisaMagTitlu", "TfrmUJ_FisaMag_art", "articol"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.className);
        // Both articles go through the same window in turn. Rows left over from the first would
        // make the count of the second's name smaller than the number of rows.
        for (const QString &a : {creanga, povesti}) {
            const QStringList seen = openFromList(a, QString::fromUtf8(c.caption), QString::fromUtf8(c.className),
                                                  QString::fromUtf8(c.field));
            EXPECT_FALSE(seen.isEmpty());
            EXPECT_EQ(seen.count(a), seen.size()) << seen.join(u'|').toStdString();
        }
        // an article with nothing to show shows nothing
        EXPECT_TRUE(openFromList(atlas, QString::fromUtf8(c.caption), QString::fromUtf8(c.className),
                                 QString::fromUtf8(c.field))
                        .isEmpty());
    }
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
}

TEST_F(ArticleViews, TheEntriesAreThePositiveLinesOfStockEntryKindsWithTheirBalanceSummed)
{
    // The first line has a positive quantity and must be listed; the second, with -4, must not.
    // Its balance is 0, so the sum could not reveal it and the list of document numbers has to.
    sql(db.name(), uR"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, emitent) values
    ('2026-05-02', 'FactFI', 'ED-1002', 'Agro Distribuție SRL', 'Sediu București', 'ANA'),
    ('2026-05-03', 'FactFI', 'ED-1003', 'Agro Distribuție SRL', 'Sediu București', 'ANA');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, cant_sold) values
    ('2026-05-02', 'FactFI', 'ED-1002', 1, 'Creangă, Amintiri din copilărie', 10, 21, 5.5),
    ('2026-05-03', 'FactFI', 'ED-1003', 1, 'Creangă, Amintiri din copilărie', -4, 21, 0);
)sql"_s);
    ArticleViewForm *f = view(u"TfrmArticolIntrari"_s);
    f->readArticle(creanga);
    EXPECT_EQ(shown(f, u"nr_doc"_s), (QStringList{u"ED-1001"_s, u"ED-1002"_s}));
    // The line added above brings 5.5, and ED-1001 accounts for the other 73.
    EXPECT_EQ(f->grid()->footerValue(f->grid()->columnIndex(u"cant_sold"_s)).toDouble(), 78.5);
    EXPECT_EQ(f->grid()->column(u"cant_sold"_s).footerFormat, u"#,###.00"_s);
}

TEST_F(ArticleViews, TheSheetValuesASaleByTheKindOfItsDocument)
{
    sql(db.name(), uR"sql(
insert into tip_doc (tip_doc, den_tip_doc, tip_doc_fel, gr_doc, stoc_iesire, urm_incasare)
values ('FactCE', 'Factură export', 'Factura', 'Facturi', true, true);
insert into doc (data_doc, tip_doc, nr_doc, partener, eu_punct_lucru, emitent) values
    ('2026-05-02', 'FactCE', 'FE-1', 'Agro Market SRL', 'Sediu București', 'ION');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, pret_vanz_lei, proc_discont_emitent) values
    ('2026-05-02', 'FactCE', 'FE-1', 1, 'Creangă, Amintiri din copilărie', 2, 35, 35, null),
    ('2026-05-02', 'FactCE', 'FE-1', 2, 'Povești pentru copii', 4, 20, 20, 10);
)sql"_s);
    // The FactCE values follow from the lines inserted above. Povești: 4 x 20 = 80, less 10 %
    // gives 72. Creangă would come to 2 x 35 = 70, but its discount is null and the kind is not an
    // invoice of the FactCI sort, so the value stays empty.
    const struct {
        const QString articol;
        const char *tipDoc;
        QVariant value;
        const char *emitent;
    } cases[] = {
        {creanga, "FactCI", 420.0, "LUNG"},   // no discount on an invoice: the full price
        {creanga, "FactCE", QVariant(), "ION"}, // no discount on another kind: empty
        {povesti, "FactCI", 90.0, "LUNG"},    // 10 %: 90 % of the price
        {povesti, "FactCE", 72.0, "ION"},
    };
    ArticleViewForm *f = view(u"TfrmUJ_FisaMag_art"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tipDoc);
        f->readArticle(c.articol);
        const int r = testing_support::rowOf(f, u"tip_doc"_s, QString::fromUtf8(c.tipDoc));
        ASSERT_GE(r, 0);
        ui::EditableDataset &ds = f->dataset();
        const QVariant v = ds.value(r, ds.indexOf(u"val_vanzare"_s));
        // An empty value converts to 0, so emptiness is checked before the numbers are compared.
        EXPECT_EQ(v.isNull(), c.value.isNull());
        if (!c.value.isNull())
            EXPECT_DOUBLE_EQ(v.toDouble(), c.value.toDouble());
        EXPECT_EQ(ds.value(r, ds.indexOf(u"emitent"_s)).toString(), QString::fromUtf8(c.emitent));
    }
    // the receipts first, then the document order
    f->readArticle(creanga);
    EXPECT_EQ(shown(f, u"nr_doc"_s), (QStringList{u"ED-1001"_s, u"AC-501"_s, u"FC-9001"_s, u"AC-502"_s, u"FE-1"_s}));
}

TEST_F(ArticleViews, TheLastUseListShowsCommasAsBlanksAndTheInsertingOperator)
{
    // With the operator removed from the article, the "KUV IMPORT" expected below has to come from
    // somewhere other than this column.
    sql(db.name(), u"update articol set emitent = null where articol = 'Povești pentru copii'"_s);
    auto *f = qobject_cast<ui::NomenclatureForm *>(ui::FormRegistry::instance().get(u"TfrmExtragereArtUltimaApar"_s));
    ASSERT_NE(f, nullptr);
    f->show();
    // A comma becomes one blank and the blank after it stays, hence the two blanks in a row. An
    // empty lastUse stands for an article never used: a null date is written as an empty string.
    const struct {
        QString shownAs;
        const char *lastUse, *emitent;
    } cases[] = {{u"Creangă  Amintiri din copilărie"_s, "2026-04-10", "ANA"},
                 {u"Atlas școlar  ediție nouă"_s, "", "ANA"},
                 {u"Povești pentru copii"_s, "2026-03-31", "KUV IMPORT"}};
    ui::EditableDataset &ds = f->dataset();
    for (const auto &c : cases) {
        const int r = testing_support::rowOf(f, u"articol"_s, c.shownAs);
        ASSERT_GE(r, 0) << c.shownAs.toStdString();
        EXPECT_EQ(ds.value(r, ds.indexOf(u"ultima_data_utilizare"_s)).toDate().toString(Qt::ISODate),
                  QString::fromUtf8(c.lastUse));
        EXPECT_EQ(ds.value(r, ds.indexOf(u"emitent_ins"_s)).toString(), QString::fromUtf8(c.emitent));
    }
    // The name with its comma must not be found, which shows that the replaced form is the one
    // listed.
    EXPECT_LT(testing_support::rowOf(f, u"articol"_s, creanga), 0);
    f->hide();
}

TEST_F(ArticleViews, TheNonLeafListHoldsTheArticlesOfGroupsWithGroupsBelow)
{
    sql(db.name(), uR"sql(
insert into articol (articol, grupa_articol) values ('Carte fără colecție', 'Nealimentare');
)sql"_s);
    auto *f = qobject_cast<ui::NomenclatureForm *>(
        ui::FormRegistry::instance().get(u"TfrmArticoleCuGrupa_articolNonFrunza"_s));
    ASSERT_NE(f, nullptr);
    f->show();
    const QStringList names = shown(f, u"articol"_s);
    EXPECT_TRUE(names.contains(creanga));            // middle level
    EXPECT_TRUE(names.contains(u"Carte fără colecție"_s)); // top level
    EXPECT_FALSE(names.contains(povesti));           // the leaf
    // The two articles that must be absent matter as much as those present: a list of all articles
    // would pass the first two checks.
    EXPECT_FALSE(names.contains(atlas));
    f->hide();
}

TEST_F(ArticleViews, APriceChangeIsJournaledAndOnlyTheJournalCanBeEdited)
{
    sql(db.name(), u"update articol set pret_vanz_lei = 40 where articol = :a"_s, {{u"a"_s, creanga}});
    // Changes the code but not the price, so it must add nothing to the journal: two rows are
    // expected below, not three.
    sql(db.name(), u"update articol set cod_art = 'CRT-009' where articol = :a"_s, {{u"a"_s, creanga}});
    ArticleViewForm *journal = view(u"TfrmArticol_Istoric_Pret"_s);
    journal->readArticle(creanga);
    EXPECT_EQ(shown(journal, u"pret_vanz_lei"_s), (QStringList{u"35.0000"_s, u"40.0000"_s}));
    // The old price in a row equals the new price of the row before it: 30 to 35, then 35 to 40.
    EXPECT_EQ(shown(journal, u"pret_vanz_lei_ant"_s), (QStringList{u"30.0000"_s, u"35.0000"_s}));
    EXPECT_FALSE(journal->grid()->column(u"eu_punct_lucru"_s).visible);
    EXPECT_TRUE(journal->grid()->column(u"emitent"_s).editable);
    for (const char *cls : {"TfrmArticolIntrari", "TfrmUJ_SituatieTitlu_art", "TfrmUJ_FisaMag_art",
                            "TfrmArticoleCuGrupa_articolNonFrunza", "TfrmExtragereArtUltimaApar",
                            "TfrmArticoleDetaliiAnimale"}) {
        auto *f = qobject_cast<ui::NomenclatureForm *>(ui::FormRegistry::instance().get(QString::fromLatin1(cls)));
        ASSERT_NE(f, nullptr) << cls;
        EXPECT_TRUE(f->dataset().isReadOnly()) << cls;
    }
}
