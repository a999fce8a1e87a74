#include "analyses/base/analysis_form.h"
#include "masterdata/article/article_labels.h"
#include "masterdata/article/frm_articol_list.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "../services/soap_fakes.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "operator_input.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace masterdata;
using testing_support::FakeReportServer;
using testing_support::scalar;
using testing_support::sql;
using ui::EditableDataset;
using namespace Qt::StringLiterals;
using testing_support::whenModal;
using testing_support::operatorClick;
using testing_support::operatorKey;
using testing_support::operatorType;

namespace {

// Sends the key straight to the widget and returns after it has been handled, so the caller can
// read the search result on the next line. Focus and window activation play no part.
void pressEnter(QWidget *w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

// The article card as far as the list needs it: it loads an article by name, read-only or not,
// and its dataset is where callers read the choice.
class ArticleCardStandIn : public QDialog, public ui::HandOverCard {
    Q_OBJECT
public:
    // Holds at most the one article named by pArticol. A name that matches nothing leaves it
    // without a current row.
    ui::EditableDataset ds{ui::table(u"articol"_s, u"select * from articol where articol = :pArticol"_s)};
    // One entry per request, in call order: the article name and whether it was asked for
    // read-only.
    QList<QPair<QString, bool>> loads;
    int execs = 0;
    ui::EditableDataset &handOverDataset() override { return ds; }
    // Notes the request before touching the dataset, then closes it, sets the new name and access
    // mode, and reopens it. Being invokable, it can be called by name through the meta-object,
    // without the caller knowing this class.
    Q_INVOKABLE void loadArticol(const QString &articol, bool readOnly)
    {
        loads << qMakePair(articol, readOnly);
        ds.close();
        ds.setParam(u"pArticol"_s, articol);
        ds.setReadOnly(readOnly);
        ds.open();
    }
    // Counts the call and returns at once instead of running a dialog loop, so a button that opens
    // the card cannot block the test.
    int exec() override
    {
        ++execs;
        return 0;
    }
};

// A window that opens on one article.
class OneArticleStandIn : public QWidget {
    Q_OBJECT
public:
    QStringList opened;
    Q_INVOKABLE void showForArticle(const QString &articol) { opened << articol; }
};

// Takes the place of the program launcher, so opening a file only leaves a trace. The directory is
// cut off because it is a temporary one that differs on each run.
class ShellStandIn : public platform::Shell {
public:
    QStringList files;
    int execute(QWidget *, const QString &, const QString &file, const QString &) override
    {
        files << QFileInfo(file).fileName();
        return 42;
    }
};

// Each row serves a search edge case: a discontinued article, a quote in the name, a null code
// next to a real underscore, trailing backslashes and a non-ASCII capital. The two translations
// are in different languages, so a search under EN must find only the first. The raw string passes
// the backslashes to SQL unchanged.
const char *const articles = R"sql(
insert into articol (articol, cod_art, cod_bare, grupa_articol, pret_vanz_lei, proc_tva, discontinued) values
    ('Caiet A4', 'PAP-A4-01', '5940000000012', null, 10.50, 19, false),
    ('Caiet B5 vechi', 'PAP-B5', null, null, 4, 19, true),
    ('O''Brien carte', 'CRT-01', null, null, 50, 9, false),
    ('Caiet_A5 dictando', null, null, null, 5, 19, false),
    ('Cablu 2m\', 'CBL\', null, null, 12, 19, false),
    ('ȘURUB M6', 'SRB6', null, null, 0.30, 19, false);
insert into articol_lang (articol, lang, articol_lang) values
    ('Caiet A4', 'EN', 'Notebook A4'),
    ('Caiet B5 vechi', 'DE', 'Notizbuch B5');
)sql";

} // namespace

class ArticleList : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the insert on the next line needs its database.
        ConnectedTest::SetUp();
        sql(db.name(), QString::fromUtf8(articles));
        shell::gl().glLang = u"EN"_s;
        // Grants the right to edit articles by default. The test for a missing right switches it
        // off itself.
        shell::gl().glda_nu_adaugare_articol = true;
        ui::registerForm<ArticleCardStandIn>(QString::fromLatin1(articleCardClass));
        list = ui::FormRegistry::instance().get<TfrmArticol>(u"TfrmArticol"_s);
        // A fatal failure here keeps the test body from running, so the tests can use the list
        // pointer without checking it.
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        ConnectedTest::TearDown();
        ui::FormRegistry::instance().remove(QString::fromLatin1(articleCardClass));
        // The login state outlives the fixture. Without the reset, a right or language set by one
        // test would carry over into the next.
        shell::resetLoginState();
    }
    // Asks the registry on each call instead of keeping a pointer. The tests count on getting the
    // same instance back, since they read loads and edits left by earlier calls. The result is
    // null if the registered form is of another type.
    ArticleCardStandIn *card()
    {
        return dynamic_cast<ArticleCardStandIn *>(ui::FormRegistry::instance().get(QString::fromLatin1(articleCardClass)));
    }
    // Fills in all the inputs before pressing Enter, since Enter starts the search with whatever
    // is there. The criterion is set as edit text, so a test can also enter one the box does not
    // offer. Status 0 finds active articles, 1 discontinued ones and 2 both: "caiet " gives Caiet
    // A4, Caiet B5 vechi, or the two together.
    void search(const QString &criterion, const QString &position, const QString &text, int status = 0)
    {
        list->cxComboBox_Criteriu()->setEditText(criterion);
        list->cxComboBox_Cauta()->setCurrentText(position);
        list->cxTextEdit1()->setText(text);
        list->cxRadioGroup_Produse()->setItemIndex(status);
        pressEnter(list->cxTextEdit1());
    }
    // Walks the grid's rows rather than the dataset, so filter and sort order count. Each entry is
    // a dataset row number, usable directly in value(). A dataset that is not open gives the
    // marker "(closed)", which keeps it apart from a search that found nothing.
    QStringList found()
    {
        QStringList out;
        EditableDataset &ds = list->dataset();
        if (!ds.isOpen())
            return {u"(closed)"_s};
        const int c = ds.indexOf(u"articol"_s);
        for (int r : list->grid()->engine().rows())
            out << ds.value(r, c).toString();
        return out;
    }
    // Belongs to the form registry; the fixture only borrows it.
    TfrmArticol *list = nullptr;
};

// The lists are compared with their order, so a case also fails when the right articles come back
// sorted differently. The trailing blank in "caiet " matters: it drops Caiet_A5 dictando, whose
// sixth character is an underscore.
TEST_F(ArticleList, TheSearchMatchesTheCriterionColumnWithThePatternAsAValue)
{
    const struct {
        const char *criterion, *position, *text;
        int status;
        QStringList expected;
    } cases[] = {
        {"cod_art", "Mijloc", "a4", 0, {u"Caiet A4"_s}},
        {"articol", "Inceput", "caiet", 2, {u"Caiet A4"_s, u"Caiet B5 vechi"_s, u"Caiet_A5 dictando"_s}},
        {"articol", "Inceput", "caiet ", 2, {u"Caiet A4"_s, u"Caiet B5 vechi"_s}},
        {"articol", "Inceput", "caiet ", 0, {u"Caiet A4"_s}},
        {"articol", "Inceput", "caiet ", 1, {u"Caiet B5 vechi"_s}},
        {"articol", "Mijloc", "o'b", 0, {u"O'Brien carte"_s}},
        // "_" stays a wildcard
        {"articol", "Inceput", "caiet_a", 0, {u"Caiet A4"_s, u"Caiet_A5 dictando"_s}},
        // a trailing backslash is a plain character
        {"articol", "Sfarsit", "2m\\", 0, {u"Cablu 2m\\"_s}},
        {"cod_art", "Sfarsit", "\\", 0, {u"Cablu 2m\\"_s}},
        {"articol", "Inceput", "șurub", 0, {u"ȘURUB M6"_s}},
        // a null code is never found, not even by an empty text
        {"cod_art", "Inceput", "", 2, {u"Cablu 2m\\"_s, u"Caiet A4"_s, u"Caiet B5 vechi"_s, u"O'Brien carte"_s, u"ȘURUB M6"_s}},
        // only names in the operator's language
        {"articol_lang", "Inceput", "no", 2, {u"Caiet A4"_s}},
        // the text is never SQL
        {"articol", "Mijloc", "') or true --", 2, {}},
    };
    for (const auto &c : cases) {
        search(QString::fromUtf8(c.criterion), QString::fromUtf8(c.position), QString::fromUtf8(c.text), c.status);
        QStringList got = found();
        // the demo's own articles are left out of the comparison
        QStringList mine;
        // Keeps the order of the result while picking out the articles inserted above. An article
        // added to the test data needs its prefix here too, or it is dropped before the
        // comparison.
        for (const QString &a : got)
            if (a.startsWith(u"Caiet"_s) || a == u"O'Brien carte"_s || a.startsWith(u"Cablu 2m"_s) || a.startsWith(u"ȘURUB"_s))
                mine << a;
        EXPECT_EQ(mine, c.expected) << c.criterion << " " << c.position << " " << c.text << " " << c.status;
    }
    // None of the searches may raise a message, not even the ones with quotes, backslashes or SQL
    // in the text.
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
}

// The criterion here is an SQL expression, not a column name. If it ran, prices starting with 1
// would match both Caiet A4 at 10.50 and Cablu 2m at 12, so the unchanged single row shows that it
// did not. The operator gets one message instead.
TEST_F(ArticleList, AnUnknownCriterionRunsNoQuery)
{
    search(u"articol"_s, u"Inceput"_s, u"Caiet A4"_s);
    ASSERT_EQ(found(), QStringList{u"Caiet A4"_s});
    search(u"pret_vanz_lei::text"_s, u"Inceput"_s, u"1"_s);
    EXPECT_EQ(found(), QStringList{u"Caiet A4"_s});
    ASSERT_EQ(h.sink->texts().size(), 1);
}

TEST_F(ArticleList, OkHandsTheShownRowToTheCardModalAndModeless)
{
    search(u"articol"_s, u"Inceput"_s, u"caiet"_s, 2);
    // sorted descending and filtered: the row the operator sees is what the card gets
    list->grid()->setSort({{u"articol"_s, Qt::DescendingOrder}});
    list->grid()->setFilter({{u"articol"_s, ui::FilterOp::Like, u"%A%"_s}});
    // The front entry is the top line on screen, given as a dataset row number. The search lists
    // Caiet_A5 dictando last, but the descending sort moves it to the top, so a mix-up between
    // screen position and dataset row would pick another article.
    const int first = list->grid()->engine().rows().front();
    list->grid()->setCurrentSourceRow(first);
    const QString seen = list->currentArticol();
    ASSERT_EQ(seen, u"Caiet_A5 dictando"_s);

    // modeless: the card shows it, the list stays open
    list->show();
    list->okButton()->click();
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(card()->ds.field(u"articol"_s).toString(), seen);
    list->hide();

    // modal: result 1 and the card holds it
    whenModal([this](QDialog *) { list->okButton()->click(); });
    // The call returns only when the dialog closes, so the click on OK has to be arranged
    // beforehand.
    ASSERT_EQ(pickArticol(nullptr), std::optional<QString>(seen));
    // False means the card was opened for editing, which follows from the right granted in SetUp.
    EXPECT_EQ(card()->loads.back(), qMakePair(seen, false));

    // an empty result loads an empty card
    search(u"articol"_s, u"Inceput"_s, u"nu exista asa ceva"_s, 2);
    whenModal([this](QDialog *) { list->okButton()->click(); });
    // An accepted empty list gives an empty name, while a cancelled dialog gives no value at all.
    // Callers have to tell the two apart.
    EXPECT_EQ(pickArticol(nullptr), std::optional<QString>(QString()));
    EXPECT_EQ(card()->ds.current(), -1);
}

// The card is left with an unsaved change on a different article before the list is opened. OK
// must then refuse, because loading the chosen row would throw that change away.
TEST_F(ArticleList, ACardInEditGetsTheGuardAndTheListStaysOpen)
{
    search(u"articol"_s, u"Inceput"_s, u"caiet a4"_s);
    card()->loadArticol(u"O'Brien carte"_s, false);
    card()->ds.setField(u"cod_art"_s, u"NOU"_s);
    bool stayed = false;
    whenModal([&](QDialog *d) {
        list->okButton()->click();
        // Read before reject(), which hides the dialog and would make the value meaningless.
        stayed = d->isVisible();
        // The refused OK leaves the dialog open, so it must be closed here for pickArticol to
        // return.
        d->reject();
    });
    EXPECT_EQ(pickArticol(nullptr), std::nullopt);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
    // Both the article and the changed code are still there, so the refusal came before the card
    // was reloaded.
    EXPECT_EQ(card()->ds.field(u"articol"_s).toString(), u"O'Brien carte"_s);
    EXPECT_EQ(card()->ds.field(u"cod_art"_s).toString(), u"NOU"_s);
}

TEST_F(ArticleList, WithoutTheRightTheGridRefusesEditsAndTheCardOpensReadOnly)
{
    // Taken away before the list is shown, so the list opens without the right.
    shell::gl().glda_nu_adaugare_articol = false;
    list->show();
    search(u"articol"_s, u"Inceput"_s, u"caiet a4"_s);
    ASSERT_EQ(found(), QStringList{u"Caiet A4"_s});
    EditableDataset &ds = list->dataset();
    EXPECT_FALSE(ds.isEditable(ds.current(), ds.indexOf(u"cod_art"_s)));
    // The dataset itself refuses the write, so the rule holds even for code that does not ask
    // isEditable first. The database is read afterwards to confirm that the code is unchanged.
    EXPECT_THROW(ds.setField(u"cod_art"_s, u"X"_s), platform::KuvError);
    EXPECT_EQ(scalar(db.name(), u"select cod_art from articol where articol = 'Caiet A4'"_s).toString(), u"PAP-A4-01"_s);
    list->btnActualizareDetaliata()->click();
    // The missing right reaches the card as its read-only flag, and the card still opens once.
    EXPECT_EQ(card()->loads.back(), qMakePair(u"Caiet A4"_s, true));
    EXPECT_EQ(card()->execs, 1);
    list->hide();

    // with the right an edit is written by key
    shell::gl().glda_nu_adaugare_articol = true;
    list->show();
    ASSERT_TRUE(ds.setValue(ds.current(), ds.indexOf(u"cod_art"_s), u"PAP-A4-02"_s));
    ds.post();
    EXPECT_EQ(scalar(db.name(), u"select cod_art from articol where articol = 'Caiet A4'"_s).toString(), u"PAP-A4-02"_s);
    list->hide();
}

TEST_F(ArticleList, ShowResetsTheStatusWithoutReadingAgainAndChoosesTheCriterionByTheTranslationRight)
{
    search(u"cod_art"_s, u"Mijloc"_s, u"a4"_s, 2);
    ASSERT_EQ(found(), QStringList{u"Caiet A4"_s});
    // Changes the row behind the list's back. If showing the list ran the search again, the code
    // would read ZZZ or the row would be gone, since ZZZ does not contain "a4". The old PAP-A4-01
    // shows that the rows were kept.
    sql(db.name(), u"update articol set cod_art = 'ZZZ' where articol = 'Caiet A4'"_s);
    list->show();
    EXPECT_EQ(list->cxRadioGroup_Produse()->itemIndex(), 0);
    EXPECT_EQ(list->cxComboBox_Criteriu()->currentText(), u"cod_art"_s);
    EXPECT_EQ(list->dataset().field(u"cod_art"_s).toString(), u"PAP-A4-01"_s);
    EXPECT_FALSE(list->grid()->column(u"articol_lang"_s).visible);
    list->hide();
    // With the translation right, both the default criterion and the visibility of the translated
    // name change at the next show.
    shell::gl().glda_nu_traducere_articol = true;
    list->show();
    EXPECT_EQ(list->cxComboBox_Criteriu()->currentText(), u"articol_lang"_s);
    EXPECT_TRUE(list->grid()->column(u"articol_lang"_s).visible);
    list->hide();
}

TEST_F(ArticleList, TheGridHasItsColumnsInOrderWithTheirCaptions)
{
    // the grid's columns, in the order the operator knows them
    const QStringList fields = QString::fromLatin1(
        "articol cod_art gr_articol_pret taxa_verde locatie_linie cod_bare cod_ean cod_nc cod_la_producator cod_cpv "
        "da_nu_contact_alimentar da_nu_stocabil pret_vanz_lei conts_cump conta_cump conts_chelt conta_chelt conts_venit "
        "conta_venit isbn_carte categorie gr_art_contare articol_lang producator brand grupa_articol grupa_articol_sup "
        "grupa_articol_sup_sup grupa_articol_sup_sup_sup proc_tva cod_cnpm pret_producator pret_amanunt "
        "nr_zile_perisabilitate da_nu_discount da_nu_produs_finit da_nu_component da_nu_semifabricat da_nu_ambalaj "
        "da_nu_avans da_nu_garantie apare_furn da_nu_operatie apare_client apare_cump_casa cod_cim cod_imagine "
        "detaliu_articol tip_tratare_tva proc_tva_inclus nr_luni_garantie da_nu_listare_catalog da_nu_serial_no "
        "da_nu_subventie da_nu_bun_de_capital da_nu_nec_aprov_st da_nu_servicii_turism da_nu_serviciu_anticipat "
        "da_nu_cod_bare_propriu da_nu_taxare_inversa greutate_neta greutate_bruta volum_colet inaltime_cm adancime_cm "
        "latime_cm cod_colet stoc_min stoc_siguranta stoc_max pret_semifabricat pret_intrare_lei pret_intrare_mon "
        "pret_fara_adaos_lei pret_fara_adaos_mon pret_vanz_mon pret_ridicata ordin_pret data_pret rotunjire_lei "
        "rotunjire_mon rotunjire_tva timp_unitar proc_adaos moneda curs_de_schimb locatie_coloana locatie_adincime "
        "raport_apa_ciment dozaj_kg_mc um um_coresp coef_um_coresp cod_culoare comis_vandabilitate_art poz_tarifara "
        "acciza_id gr_chelt_ven_postc gr_art_contare_furn_cl magazie_implicita_lansare den_scurta data_ins "
        "data_export data_import emitent proc_subventie tip_deductibilitate nr_timbre_pe_serie data_aparitie "
        "discontinued risc_evaziune_fiscala risc_evaziune_fiscala_etransport articol_gar_sgr nr_articole_gar_sgr "
        "tara_origine_probabila grad_alcoolic").split(u' ');
    // Guards the list above: its string pieces are joined, so a missing blank at the end of one
    // would merge two names and lower the count.
    ASSERT_EQ(fields.size(), 116);
    QStringList shownOrder;
    for (const ui::ColumnSpec &c : list->grid()->columns())
        shownOrder << c.field;
    EXPECT_EQ(shownOrder, fields);
    // A sample of captions, chosen mostly where the text cannot be derived from the field name,
    // such as %TVA for proc_tva or Inactiv for discontinued.
    const struct {
        const char *field, *caption;
    } captions[] = {{"cod_art", "CodArt"}, {"da_nu_avans", "Avans"}, {"categorie", "ObsDistibutie"},
                    {"grupa_articol_sup", "GrupaArticolSup"}, {"grupa_articol_sup_sup", "GrupaArticolSup2"},
                    {"proc_tva", "%TVA"}, {"discontinued", "Inactiv"}, {"pret_vanz_lei", "PretVanzLei"},
                    {"articol_lang", "ArticolLang"}, {"magazie_implicita_lansare", "MagazieIimplicitaLansare"}};
    for (const auto &c : captions)
        EXPECT_EQ(list->grid()->captionOf(QString::fromUtf8(c.field)), QString::fromUtf8(c.caption)) << c.field;
    EXPECT_FALSE(list->grid()->column(u"apare_cump_casa"_s).visible);
    // These columns can be looked at but not edited in the grid, even with the editing right
    // granted.
    for (const char *f : {"articol_lang", "grupa_articol_sup", "grupa_articol_sup_sup_sup", "da_nu_contact_alimentar"})
        EXPECT_FALSE(list->grid()->column(QString::fromUtf8(f)).editable) << f;
    EXPECT_TRUE(list->grid()->column(u"cod_art"_s).editable);
    // every column is one the search reads
    search(u"articol"_s, u"Inceput"_s, u"caiet a4"_s);
    for (const QString &f : fields)
        EXPECT_TRUE(list->dataset().hasField(f)) << f.toStdString();
}

TEST_F(ArticleList, PopupEntriesOfUnbuiltWindowsEnableWhenTheyRegister)
{
    const struct {
        const char *caption, *className;
    } entries[] = {{"Stoc Curent", "TfrmUJ_Stoc_Curent"},
                   {"SituatieTitlu", "TfrmUJ_SituatieTitlu_art"},
                   {"FisaMagTitlu", "TfrmUJ_FisaMag_art"},
                   {"ActualizarePreturiLaCurs", "Tfrmarticol_act_pret"},
                   {"VizualizareIntrari", "TfrmArticolIntrari"},
                   {"Actualizare CANA (medicamente)", "TfrmActualizareCana"},
                   {"Actualizare cod la producator", "TfrmImportExcelCodLaProducator"}};
    for (const auto &e : entries) {
        const QString cls = QString::fromUtf8(e.className);
        // Starts from an unregistered class, whatever was registered before, so the entry must
        // first be disabled.
        ui::FormRegistry::instance().remove(cls);
        QAction *a = list->menuAction(QString::fromUtf8(e.caption));
        ASSERT_NE(a, nullptr) << e.caption;
        EXPECT_FALSE(a->isEnabled()) << e.caption;
        ui::registerForm<OneArticleStandIn>(cls);
        // The same action object is read again right after registration, with no event loop turn
        // in between. The state must therefore be up to date whenever it is asked for, without
        // reopening the menu.
        EXPECT_TRUE(a->isEnabled()) << e.caption;
        ui::FormRegistry::instance().remove(cls);
    }
    ASSERT_NE(list->menuAction(u"ExportGrid"_s), nullptr);
    EXPECT_TRUE(list->menuAction(u"ExportGrid"_s)->isEnabled());

    // the stock window opens on the current article
    ui::registerForm<OneArticleStandIn>(u"TfrmUJ_Stoc_Curent"_s);
    search(u"articol"_s, u"Inceput"_s, u"o'brien"_s);
    list->menuAction(u"Stoc Curent"_s)->trigger();
    auto *stock = qobject_cast<OneArticleStandIn *>(ui::FormRegistry::instance().get(u"TfrmUJ_Stoc_Curent"_s));
    // Exactly one call with the found article shows that the menu entry passes on the current row.
    EXPECT_EQ(stock->opened, QStringList{u"O'Brien carte"_s});
    ui::FormRegistry::instance().remove(u"TfrmUJ_Stoc_Curent"_s);

    // re-pricing needs the price-policy right
    ui::registerForm<OneArticleStandIn>(u"Tfrmarticol_act_pret"_s);
    shell::gl().glda_nu_acces_la_politica_pret = false;
    list->menuAction(u"ActualizarePreturiLaCurs"_s)->trigger();
    EXPECT_EQ(h.sink->texts(), QStringList{u"Nu aveti drepturi pe politica de pret!"_s});
    // Asks only whether a window exists. The refusal must come before the window is created, not
    // after.
    EXPECT_EQ(ui::FormRegistry::instance().instanceOf(u"Tfrmarticol_act_pret"_s), nullptr);
    shell::gl().glda_nu_acces_la_politica_pret = true;
    list->menuAction(u"ActualizarePreturiLaCurs"_s)->trigger();
    EXPECT_NE(ui::FormRegistry::instance().instanceOf(u"Tfrmarticol_act_pret"_s), nullptr);
    ui::FormRegistry::instance().remove(u"Tfrmarticol_act_pret"_s);
}

TEST_F(ArticleList, ShowRestoresTheOperatorsNewestLayoutAndWithoutOneKeepsTheDesign)
{
    const QList<ui::ColumnSpec> design = list->grid()->columns();
    // Builds a stored layout in which one column is hidden: it changes the grid, saves it and puts
    // the design and footer back. Because each call restores the grid, the calls do not affect one
    // another. The bytes are returned as hex so that they fit into an SQL text.
    auto layoutHiding = [&](const QString &field) {
        QList<ui::ColumnSpec> cols = design;
        for (ui::ColumnSpec &c : cols)
            if (c.field == field)
                c.visible = false;
        list->grid()->setColumns(cols);
        // the footer is stored hidden with the layout
        list->grid()->setFooterVisible(false);
        const QByteArray bytes = list->grid()->saveLayout();
        list->grid()->setFooterVisible(true);
        list->grid()->setColumns(design);
        return QString::fromLatin1(bytes.toHex());
    };
    list->show();
    EXPECT_TRUE(list->grid()->column(u"cod_art"_s).visible);
    EXPECT_TRUE(list->grid()->column(u"cod_bare"_s).visible);
    // no layout: the design, without group footers and without a group-by box
    EXPECT_FALSE(list->grid()->groupFootersVisible());
    QWidget *groupByBox = list->grid()->findChild<QWidget *>(u"GroupByBox"_s);
    ASSERT_NE(groupByBox, nullptr);
    EXPECT_FALSE(groupByBox->isVisible());
    list->hide();

    // Three layouts, each hiding a different column, show which one was applied. KUV's older one
    // hides cod_art, KUV's newer one cod_bare, and another operator's, the newest of all, brand.
    // Only cod_bare may end up hidden.
    const QString sqlText = u"insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_bytea) values "
                            "('ArticolCautare', 'vechi', current_date - 2, 'KUV', decode('%1', 'hex')), "
                            "('ArticolCautare', 'nou', current_date - 1, 'KUV', decode('%2', 'hex')), "
                            "('ArticolCautare', 'altul', current_date, 'ION', decode('%3', 'hex'))"_s
                                .arg(layoutHiding(u"cod_art"_s), layoutHiding(u"cod_bare"_s), layoutHiding(u"brand"_s));
    sql(db.name(), sqlText);
    list->show();
    EXPECT_TRUE(list->grid()->column(u"cod_art"_s).visible);
    EXPECT_FALSE(list->grid()->column(u"cod_bare"_s).visible);
    EXPECT_TRUE(list->grid()->column(u"brand"_s).visible);
    // the layout's footer as stored, and its group footers always shown
    EXPECT_FALSE(list->grid()->footerVisible());
    EXPECT_TRUE(list->grid()->groupFootersVisible());
    EXPECT_FALSE(groupByBox->isVisible());
    list->hide();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
}

// "Cauta" is the list's default button: Enter in the criterion or the position searches, keeps
// the list open without handing a row to the card, and the operator goes on in the filter row's
// box of the second column shown.
TEST_F(ArticleList, EnterInTheCriterionOrThePositionSearchesAndNeverHandsTheRowOver)
{
    // Pointers to the two accessors let one loop run the same steps for both boxes.
    const struct {
        const char *name;
        QComboBox *(TfrmArticol::*combo)() const;
    } boxes[] = {{"criterion", &TfrmArticol::cxComboBox_Criteriu}, {"position", &TfrmArticol::cxComboBox_Cauta}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.name);
        // The card instance survives from one round to the next, so old loads would spoil the
        // check that nothing was handed over.
        card()->loads.clear();
        bool stayed = false;
        QStringList listed;
        QWidget *focus = nullptr;
        QLineEdit *secondBox = nullptr;
        whenModal([&](QDialog *d) {
            search(u"articol"_s, u"Inceput"_s, u"caiet a4"_s, 2);
            ASSERT_EQ(found(), QStringList{u"Caiet A4"_s});
            // Set after the first search and not yet searched for. If Enter in the combo box did
            // nothing, the list would still show Caiet A4.
            list->cxTextEdit1()->setText(u"o'brien c"_s);
            QComboBox *combo = (list->*b.combo)();
            combo->setFocus(Qt::TabFocusReason);
            operatorKey(combo, Qt::Key_Return);
            stayed = d->isVisible();
            listed = found();
            // Taken while the dialog is still open, since closing it can change the focus. The
            // check waits until pickArticol has returned.
            focus = list->focusWidget();
            auto *filterRow = list->grid()->findChild<QWidget *>(u"FilterRow"_s);
            if (filterRow) {
                const QList<QLineEdit *> row = filterRow->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
                // The filter row has its boxes in column order, so the column index also finds the
                // box. cod_art is the second column of the design.
                const int codArt = list->grid()->columnIndex(u"cod_art"_s);
                if (codArt >= 0 && codArt < row.size())
                    secondBox = row[codArt];
            }
            // If Enter had accepted the dialog, it would be closed already; the checks after the
            // loop body's dialog then report it.
            if (d->isVisible())
                d->reject();
        });
        EXPECT_EQ(pickArticol(nullptr), std::nullopt);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(listed, QStringList{u"O'Brien carte"_s});
        EXPECT_TRUE(card()->loads.isEmpty());
        ASSERT_NE(secondBox, nullptr);
        EXPECT_EQ(focus, secondBox);
    }
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
}

// "Stoc Curent" from the list opened as a picker: the stock window takes input beside the list,
// and the list stays usable.
TEST_F(ArticleList, TheStockWindowOpenedFromTheModalListTakesInputBesideIt)
{
    // The same article is received in two stores, 3 pieces in CS1 and 2 in CS2, so the stock
    // window has two lines. The click further down needs a second line to move to.
    sql(db.name(), uR"sql(
insert into magazie (magazie, den_magazie) values ('CS1', 'Custodie 1'), ('CS2', 'Fara custode');
insert into partener (partener) values ('Librarie Stoc');
insert into partener_punct_lucru (partener, partener_punct_lucru, magazie_pl) values ('Librarie Stoc', 'Raion 1', 'CS1');
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_dest) values
  ('2024-01-01', 'FactFI', 'K-1', 'Librarie Stoc', 'CS1'), ('2024-01-01', 'FactFI', 'K-2', 'Librarie Stoc', 'CS2');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  ('2024-01-01', 'FactFI', 'K-1', 1, 'O''Brien carte', 3, 15), ('2024-01-01', 'FactFI', 'K-2', 1, 'O''Brien carte', 2, 15);
)sql"_s);
    auto *stock = qobject_cast<analyses::AnalysisForm *>(ui::FormRegistry::instance().get(u"TfrmUJ_Stoc_Curent"_s));
    ASSERT_NE(stock, nullptr);
    // Shows that the callback ran. Otherwise its checks could be skipped and the test would still
    // pass.
    bool ran = false;
    whenModal([&](QDialog *d) {
        ran = true;
        search(u"articol"_s, u"Inceput"_s, u"o'brien"_s);
        operatorClick(list->lblMeniu());
        QMenu *menu = list->popupMenu();
        ASSERT_TRUE(menu->isVisible());
        // Clicks the entry where it is drawn in the menu, as the operator would, instead of
        // triggering the action directly.
        operatorClick(menu, menu->actionGeometry(list->menuAction(u"Stoc Curent"_s)).center());
        EXPECT_TRUE(stock->isVisible());
        EXPECT_EQ(stock->windowModality(), Qt::NonModal);
        // The list remains the active modal dialog while the stock window is open and not modal.
        // Qt normally blocks input to other windows in that state, so the clicks below test the
        // part that matters.
        EXPECT_EQ(QApplication::activeModalWidget(), d);
        EXPECT_EQ(stock->rows().rowCount(), 2);

        // the stock window takes the operator's clicks: a line of its grid becomes the current one
        QTreeView *view = stock->grid()->view();
        // A hidden column has no area on screen to click, so the first visible one is looked up.
        int shownColumn = 0;
        while (view->isColumnHidden(shownColumn))
            ++shownColumn;
        const QModelIndex second = view->model()->index(1, shownColumn);
        ASSERT_TRUE(second.isValid());
        operatorClick(view->viewport(), view->visualRect(second).center());
        EXPECT_EQ(view->currentIndex().row(), 1);

        // and so does the list beside it
        list->cxTextEdit1()->clear();
        operatorType(list->cxTextEdit1(), u"caiet"_s);
        EXPECT_EQ(list->cxTextEdit1()->text(), u"caiet"_s);
        d->reject();
    });
    EXPECT_EQ(pickArticol(nullptr), std::nullopt);
    EXPECT_TRUE(ran);
    // Cancelling the list does not close the stock window, so the test has to close it itself.
    EXPECT_TRUE(stock->isVisible());
    stock->close();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
}

namespace {

// Points the Temp variable at another directory for the life of the object. The old value is read
// in the initializer, before the constructor body overwrites it, and is written back on
// destruction.
class ScopedTemp {
public:
    explicit ScopedTemp(const QString &value) : m_old(qgetenv("Temp")) { qputenv("Temp", value.toUtf8()); }
    ~ScopedTemp() { qputenv("Temp", m_old); }

private:
    QByteArray m_old;
};

} // namespace

TEST_F(ArticleList, ServiceLabelsNeedExactlyOneActiveTemplateAndSendTheQuotedName)
{
    QTemporaryDir dir;
    // Declared after the directory and so destroyed before it: Temp is restored while the
    // directory still exists.
    ScopedTemp temp(dir.path());
    FakeReportServer server;
    auto shellStandIn = std::make_shared<ShellStandIn>();
    // The previous shell is kept so that it can be put back at the end; the fixture does not do
    // this.
    auto previous = platform::setShell(shellStandIn);
    shell::LoginState &g = shell::gl();
    g.glUserPsw = u"p"_s;
    g.glSchema = u"firma1"_s;
    g.glJas_protocol = u"http"_s;
    // Directs the report request to the fake server, which records it for the checks below.
    g.glJas_ip = server.hostPort();

    sql(db.name(), u"delete from raport_tipizate"_s);
    // Two templates count as active, CB1 and CB2. CBV is discontinued and CBE is for currency, so
    // neither may be counted. Switching rows on and off then gives the cases two, none and one.
    sql(db.name(), uR"sql(insert into raport_tipizate (raport, den_raport, tipizat, da_nu_valuta, discontinued, r_java_service) values
        ('CB1', 'Cod bare 1', 'CodBareArt', false, false, 'ART_CB'),
        ('CB2', 'Cod bare 2', 'CodBareArt', false, false, 'ART_CB2'),
        ('CBV', 'Cod bare vechi', 'CodBareArt', false, true, 'ART_CBV'),
        ('CBE', 'Cod bare EUR', 'CodBareArt', true, false, 'ART_CBE'))sql"_s);
    search(u"articol"_s, u"Inceput"_s, u"o'brien"_s);

    // two active: refused, nothing asked of the service
    list->btnPrintCodBare()->click();
    sql(db.name(), u"update raport_tipizate set discontinued = true where raport = 'CB1'"_s);
    sql(db.name(), u"update raport_tipizate set discontinued = true where raport = 'CB2'"_s);
    // none active (the inactive and the currency ones do not count)
    list->btnPrintCodBare()->click();
    const QString refusal = u"In tabela raport_tipizate trebuie sa aveti un singur raport activ cu numele CodBareArt"_s;
    // Two templates and none lead to the same message, once per click.
    EXPECT_EQ(h.sink->texts(), (QStringList{refusal, refusal}));
    EXPECT_TRUE(server.calls().isEmpty());

    // one active: its service report, the quoted name, the PDF opened once
    sql(db.name(), u"update raport_tipizate set discontinued = false where raport = 'CB2'"_s);
    list->btnPrintCodBare()->click();
    EXPECT_EQ(h.sink->texts().size(), 2) << h.sink->texts().join(u'|').toStdString();
    ASSERT_EQ(server.calls().size(), 1);
    // The name is sent inside an SQL condition, so its quote must arrive doubled: O'Brien carte
    // becomes 'O''Brien carte'. The report name comes from the template's r_java_service column,
    // and so does the name of the PDF.
    EXPECT_TRUE(server.calls().front().body.contains(u"pTitluRaport=ART_CB2;pWhere= where articol = 'O''Brien carte' }"_s))
        << server.calls().front().body.toStdString();
    EXPECT_EQ(shellStandIn->files, QStringList{u"ART_CB2.pdf"_s});

    // the card's kind has its own message
    EXPECT_THROW(printServiceLabel(QString::fromLatin1(etichetaArtKind), u"Caiet A4"_s), platform::KuvError);
    EXPECT_EQ(singleTemplateMessage(QString::fromLatin1(etichetaArtKind)),
              u"In tabela raport_tipizate trebuie sa aveti un singur raport activ cu numele EtichetaArt"_s);
    platform::setShell(previous);
    ui::FormRegistry::instance().remove(u"TfrmProcedures"_s);
}

#include "test_article_list.moc"
