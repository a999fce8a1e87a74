/*
 * Builds the windows that show article data from declarative specs: a spec function pairs a query
 * with its grid columns and a setup step that hides the Ok button and may add footer sums. Four of
 * the specs filter on one article through a query parameter and are shown by ArticleViewForm,
 * which rebinds the parameter and reopens the dataset before the window runs modally. The other
 * three take no parameter and are registered as plain nomenclatures. registerArticleViewForms
 * enters all seven in the form registry, so it has to run before any of them is asked for by class
 * name.
 */
#include "masterdata/article/update/article_views.h"

#include "platform/errors.h"
#include "platform/wait_cursor.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QPushButton>

namespace masterdata {

using namespace Qt::StringLiterals;

// The warehouse sheet of a title with the operator of each document. A sale on an invoice, a
// delivery note or a receipt without a discount is valued at the full price; on another kind a
// missing discount leaves the value empty.
const char *const fisaMagArtQuery =
    "select f.partener, f.partener_punct_lucru, f.data_doc, f.tip_doc, f.nr_doc, f.cant_aprov, f.cant_cump, "
    "f.cant_i_retur, f.cant_livrat, f.cant_vandut, f.cant_e_retur, f.cant_pe_traseu, "
    "null::numeric(14) as cant_stoc_i, null::numeric(14) as cant_stoc_d, f.cant_fara_factura, "
    "f.proc_discont_emitent, "
    "case when f.tip_doc in ('FactCI', 'AVZ_C', 'B_Casa') "
    "then (coalesce(f.cant_vandut, 0) * f.pret_vanz_lei * (100 - coalesce(f.proc_discont_emitent, 0)) / 100)::numeric(18,2) "
    "else (coalesce(f.cant_vandut, 0) * f.pret_vanz_lei * (100 - f.proc_discont_emitent) / 100)::numeric(18,2) end "
    "as val_vanzare, "
    "f.cod_art, f.grupa_articol, f.articol, f.pret_vanz_lei, f.pret_amanunt, f.gr_doc, f.magazie, f.tip_doc_fel, "
    "f.producator, f.an_aparitie_carte, f.autor_carte, f.isbn_carte, f.proc_tva, f.tip, f.cant_stoc_intern, "
    "doc.emitent "
    "from view_uj_fisamag f "
    "left join doc on doc.data_doc = f.data_doc and doc.tip_doc = f.tip_doc and doc.nr_doc = f.nr_doc "
    "where f.articol = :particol "
    "order by f.tip desc, f.data_doc, f.tip_doc, f.nr_doc";

// Meant for comma-separated files: a comma of a name is shown as a blank.
const char *const ultimaAparitieQuery =
    "select distinct replace(articol.articol, ',', ' ') as articol, cod_art, cod_bare, um, grupa_articol, "
    "da_nu_stocabil, data_ins::date, coalesce(emitent, 'KUV IMPORT') as emitent_ins, ultima_data_utilizare, "
    "discontinued from articol "
    "left join (select max(data_doc) as ultima_data_utilizare, articol from doc_poz group by articol) as a "
    "on articol.articol = a.articol order by articol";

namespace {

// A grid column as the specs below write it. The defaults let an entry give the field alone:
// {"tip"} would be a visible column headed tip, while {"tip", nullptr, false} keeps that heading
// but is hidden.
struct Col {
    const char *field;
    const char *caption = nullptr; // the field's name when none
    bool visible = true;
};

// Expands the short entries into the form's columns, in the order written. The editable flag is
// shared by the whole list, so a view cannot mix editable and fixed columns through this helper.
QList<ui::NomenclatureColumn> columnsOf(std::initializer_list<Col> cols, bool editable)
{
    QList<ui::NomenclatureColumn> out;
    for (const Col &c : cols) {
        const QString field = QString::fromLatin1(c.field);
        out << ui::NomenclatureColumn{.field = field,
                                      .caption = c.caption ? QString::fromUtf8(c.caption) : field,
                                      .editable = editable,
                                      .visible = c.visible};
    }
    return out;
}

// Footer sums of some columns, in a display format.
std::function<void(ui::NomenclatureForm &)> footerSums(QList<QPair<QStringList, QString>> sums)
{
    // The sums are captured by value because the returned function runs later, when the form is
    // set up, and by then the argument of footerSums is gone.
    return [sums](ui::NomenclatureForm &f) {
        // a view has no "Ok": it only shows
        f.okButton()->hide();
        // With no sums the setup ends here: the Ok button is hidden and the footer is left as it
        // was.
        if (sums.isEmpty())
            return;
        // This is a copy of the grid's columns, so the changes made in the loop count only once
        // setColumns hands it back.
        QList<ui::ColumnSpec> cols = f.grid()->columns();
        for (ui::ColumnSpec &c : cols)
            for (const auto &s : sums)
                if (s.first.contains(c.field)) {
                    // Fields are matched by their whole name, and a name that fits no column is
                    // passed over silently. The search does not stop at the first match, so a
                    // field listed under two formats would end with the later one.
                    c.footer = ui::SummaryKind::Sum;
                    c.footerFormat = s.second;
                }
        f.grid()->setColumns(cols);
        f.grid()->setFooterVisible(true);
    };
}

// Price history of one article. It is the one spec here that fills in a DatasetSpec by hand, with
// a table and a row identity, and passes true for editable columns; the others go through
// ui::readOnlyQuery.
ui::NomenclatureSpec istoricPretSpec()
{
    ui::DatasetSpec data;
    // ctid and xmin are PostgreSQL system columns that * does not return, so they are selected by
    // name, and as text. Together they tell one version of a row from another, since an update
    // writes a new version with new values.
    data.selectSql = u"select ctid::text as ctid, xmin::text as xmin, * from jurnal_modif_preturi "
                     "where articol = :particol"_s;
    data.table = u"jurnal_modif_preturi"_s;
    // Identity by version goes with the ctid and xmin columns of the select above; keep the two
    // together when the query changes.
    data.identity.byVersion = true;
    return {
        .className = u"TfrmArticol_Istoric_Pret"_s,
        .caption = u"frmArticol_Istoric_Pret"_s,
        .data = data,
        .columns = columnsOf({{"eu_punct_lucru", nullptr, false},
                              {"data_modif"},
                              {"articol"},
                              {"pret_vanz_lei_ant"},
                              {"pret_vanz_lei"},
                              {"emitent"}},
                             true),
        .inactiveFilter = false,
        .showRead = ui::ShowRead::OpenOnly,
        .setup = footerSums({}),
    };
}

// Document lines that brought the article into stock. The inner join on tip_doc supplies the
// stoc_intrare flag, so a line needs both a positive quantity and a document type with that flag:
// a line of -3 on such a type is left out. Just cant_sold is summed in the footer. The placeholder
// is spelled :pArticol here, unlike in the other views.
ui::NomenclatureSpec intrariSpec()
{
    return {
        .className = u"TfrmArticolIntrari"_s,
        .caption = u"frmArticolIntrari"_s,
        .data = ui::readOnlyQuery(
            u"select doc_poz.data_doc, doc_poz.tip_doc, doc_poz.nr_doc, doc_poz.articol, doc_poz.cant, "
            "doc_poz.cant_sold, doc_poz.pret from doc_poz join tip_doc on doc_poz.tip_doc = tip_doc.tip_doc "
            "where doc_poz.articol = :pArticol and doc_poz.cant > 0 and tip_doc.stoc_intrare"_s),
        .columns = columnsOf({{"data_doc", "DataDoc"},
                              {"articol", "Articol"},
                              {"pret", "Pret"},
                              {"tip_doc", "TipDoc"},
                              {"nr_doc", "NrDoc"},
                              {"cant", "Cant"},
                              {"cant_sold", "CantSold"}},
                             false),
        .inactiveFilter = false,
        .showRead = ui::ShowRead::OpenOnly,
        .setup = footerSums({{{u"cant_sold"_s}, u"#,###.00"_s}}),
    };
}

// Situation of a title per partner, read from a database view. The grid's order and headings are
// set here and not by the query: fel appears as tip_tranzactie and cant_e_retur as retur.
// Quantities and the sale value are summed in separate groups because they use different display
// formats; the footer names must be the field names, not the captions.
ui::NomenclatureSpec situatieTitluSpec()
{
    return {
        .className = u"TfrmUJ_SituatieTitlu_art"_s,
        .caption = u"frmUJ_SituatieTitlu_art"_s,
        .data = ui::readOnlyQuery(u"select view_uj_situatie_titlu.* from view_uj_situatie_titlu where articol=:particol "
                                  "order by partener,partener_punct_lucru"_s),
        .columns = columnsOf({{"partener"},
                              {"fel", "tip_tranzactie"},
                              {"stoc"},
                              {"cant_livrat", "livrat"},
                              {"cant_aprov"},
                              {"cant_vandut", "vandut"},
                              {"cant_e_retur", "retur"},
                              {"partener_punct_lucru"},
                              {"an_aparitie_carte"},
                              {"autor_carte"},
                              {"isbn_carte"},
                              {"proc_tva"},
                              {"cod_art"},
                              {"articol"},
                              {"pret_vanz_lei"},
                              {"val_vanzare"}},
                             false),
        .inactiveFilter = false,
        .translate = false,
        .exportButtons = true,
        .printButton = true,
        .showRead = ui::ShowRead::OpenOnly,
        .setup = footerSums({{{u"cant_e_retur"_s, u"cant_livrat"_s, u"cant_vandut"_s, u"stoc"_s}, u",0.00;-,0.00"_s},
                             {{u"val_vanzare"_s}, u"###,###.00;-###,###.00;"_s}}),
    };
}

// Warehouse sheet of one title. For 2 copies sold at 50 with a discount of 20, val_vanzare is 2 *
// 50 * 80 / 100 = 80.00. Without a discount a FactCI gives 100.00, while a type outside the
// query's list gives null, because arithmetic with null yields null. The doc join is a left join,
// so a line without its document still shows, with an empty emitent. cant_stoc_i and cant_stoc_d
// are null in the query and get no footer sum.
ui::NomenclatureSpec fisaMagSpec()
{
    return {
        .className = u"TfrmUJ_FisaMag_art"_s,
        .caption = u"frmUJ_FisaMag_art"_s,
        .data = ui::readOnlyQuery(QString::fromLatin1(fisaMagArtQuery)),
        .columns = columnsOf({{"partener"},
                              {"partener_punct_lucru"},
                              {"data_doc"},
                              {"tip_doc"},
                              {"nr_doc"},
                              {"cant_aprov", "aprov"},
                              {"cant_cump", "cump"},
                              {"cant_i_retur", "retur_i"},
                              {"cant_livrat", "livrat"},
                              {"cant_vandut", "vandut"},
                              {"cant_e_retur", "retur_e"},
                              {"cant_pe_traseu", "pe_traseu"},
                              {"cant_stoc_i", "stoc_titlu"},
                              {"cant_stoc_d", "stoc_d"},
                              {"cant_fara_factura", "cant_ff"},
                              {"proc_discont_emitent", "rabat"},
                              {"val_vanzare"},
                              {"cod_art"},
                              {"grupa_articol", "colectia"},
                              {"articol"},
                              {"pret_vanz_lei", "pret_fara_tva"},
                              {"pret_amanunt"},
                              {"gr_doc"},
                              {"magazie"},
                              {"tip_doc_fel"},
                              {"producator"},
                              {"an_aparitie_carte"},
                              {"autor_carte"},
                              {"isbn_carte"},
                              {"proc_tva"},
                              {"tip", nullptr, false},
                              {"cant_stoc_intern"},
                              {"emitent"}},
                             false),
        .inactiveFilter = false,
        .translate = false,
        .exportButtons = true,
        .printButton = true,
        .showRead = ui::ShowRead::OpenOnly,
        .setup = footerSums({{{u"cant_aprov"_s, u"cant_cump"_s, u"cant_e_retur"_s, u"cant_i_retur"_s, u"cant_livrat"_s,
                               u"cant_vandut"_s, u"cant_pe_traseu"_s, u"cant_fara_factura"_s},
                              u",0;-,0"_s},
                             {{u"val_vanzare"_s}, u"###,###.00;-###,###.00;"_s}}),
    };
}

// Articles listed by the database view, with their group. The query has no placeholder, so this
// spec is registered without ArticleViewForm, as are the two after it.
ui::NomenclatureSpec nonFrunzaSpec()
{
    return {
        .className = u"TfrmArticoleCuGrupa_articolNonFrunza"_s,
        .caption = u"frmArticoleCuGrupa_articolNonFrunza"_s,
        .data = ui::readOnlyQuery(u"select * from view_articol_cu_grupa_articol_non_frunza order by articol"_s),
        .columns = columnsOf({{"articol"}, {"grupa_articol"}}, false),
        .inactiveFilter = false,
        .exportButtons = true,
        .printButton = true,
        .setup = footerSums({}),
    };
}

// List of articles with the last date they were used on a document. The subquery takes the latest
// data_doc per article and is left joined, so an article that is on no document stays in the list
// with an empty UltimaUtilizare. A missing emitent reads KUV IMPORT. The name column is a changed
// copy: "Ana, roman" comes out with two blanks in place of the comma and blank, so it cannot serve
// as a key back to the article table.
ui::NomenclatureSpec ultimaAparitieSpec()
{
    return {
        .className = u"TfrmExtragereArtUltimaApar"_s,
        .caption = u"frmExtragereArtUltimaApar"_s,
        .data = ui::readOnlyQuery(QString::fromLatin1(ultimaAparitieQuery)),
        .columns = columnsOf({{"articol", "Articol"},
                              {"cod_art", "CodArticol"},
                              {"cod_bare", "CodBare"},
                              {"um", "UM"},
                              {"grupa_articol", "Grupa"},
                              {"da_nu_stocabil", "Stocabil"},
                              {"data_ins", "DataInserare"},
                              {"emitent_ins", "EmitentInserare"},
                              {"ultima_data_utilizare", "UltimaUtilizare"},
                              {"discontinued", "Disc"}},
                             false),
        .inactiveFilter = false,
        .translate = false,
        .exportButtons = true,
        .printButton = true,
        .setup = footerSums({}),
    };
}

// Animal details over the whole table, sorted by article. The query selects *, but the columns
// named here decide what the grid is given and under which headings.
ui::NomenclatureSpec detaliiAnimaleSpec()
{
    return {
        .className = u"TfrmArticoleDetaliiAnimale"_s,
        .caption = u"frmArticoleDetaliiAnimale ANALIZA"_s,
        .data = ui::readOnlyQuery(u"select * from articol_detalii_animale order by articol"_s),
        .columns = columnsOf({{"articol", "Articol"},
                              {"sex", "Sex"},
                              {"categorie", "Categorie"},
                              {"magazie_sursa", "MagSursa"},
                              {"magazie_curenta", "MagCrt"},
                              {"data_nastere", "DataNastere"},
                              {"data_iesire", "DataIesire"},
                              {"tip_ies_mif", "TipIes"},
                              {"explicatie", "Explicatie"},
                              {"informatii_generale", "InfGenerale"}},
                             false),
        .inactiveFilter = false,
        .translate = false,
        .exportButtons = true,
        .printButton = true,
        .setup = footerSums({}),
    };
}

// Registers a per-article view. The spec function is a template argument, so the factory can call
// it again for every form it makes, and param must be spelled like the placeholder in that spec's
// query.
template <ui::NomenclatureSpec (*Spec)()>
void registerArticleView(const char *param)
{
    // The spec is built once here just to learn the class name it is registered under.
    const QString className = Spec().className;
    const QString p = QString::fromLatin1(param);
    // The name is captured by value, as the factory outlives this call.
    ui::FormRegistry::instance().add(className, [p] { return new ArticleViewForm(Spec(), p); });
}

} // namespace

// The base class builds the grid and the dataset from the spec; what is left is the parameter,
// whose name is kept because readArticle sets it at every opening. The object name is the spec's
// caption, so changing a caption also changes the name the window is found by.
ArticleViewForm::ArticleViewForm(const ui::NomenclatureSpec &spec, const QString &param)
    : NomenclatureForm(spec), m_param(param)
{
    setObjectName(spec.caption);
    dataset().setParam(m_param, QString());
}

// Leaves the dataset open on the rows of the given article. An error while reading is not caught
// here: it goes to the caller, which decides whether the window is shown.
void ArticleViewForm::readArticle(const QString &articol)
{
    platform::WaitCursor hourglass;
    ui::EditableDataset &ds = dataset();
    // The order matters: the old result is closed first, then the parameter is changed, and the
    // reopening runs the query with the new article.
    ds.close();
    ds.setParam(m_param, articol);
    ds.open();
}

// Entry point by name for the article list, which is why it is invokable. It reads first and shows
// afterwards, so the rows are there when the window appears.
void ArticleViewForm::showForArticle(const QString &articol)
{
    // A window already on screen is just brought to the front. The articol passed in is then
    // ignored, and the rows stay those of the earlier opening.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    // A failed reading ends the call here, so no window opens with the rows missing.
    if (!platform::guarded([&] { readArticle(articol); }))
        return;
    // Blocks until the window is closed. The hourglass belongs to readArticle and has ended by
    // now.
    exec();
}

// Must be called once at start-up, before a view is opened through the registry.
void registerArticleViewForms()
{
    // The parameter names follow the queries letter for letter: particol in three of them,
    // pArticol for the entries.
    registerArticleView<istoricPretSpec>("particol");
    registerArticleView<intrariSpec>("pArticol");
    registerArticleView<situatieTitluSpec>("particol");
    registerArticleView<fisaMagSpec>("particol");
    ui::registerNomenclature(nonFrunzaSpec());
    ui::registerNomenclature(ultimaAparitieSpec());
    ui::registerNomenclature(detaliiAnimaleSpec());
}

} // namespace masterdata
