/*
 * Edits the full row of one article in a grid whose columns come from a layout stored for the
 * user. The spec supplies the query, the columns and the dataset hooks that fill in new rows and
 * stamp saved ones. showForArticle points the closed dataset at an article and runs the window
 * modally; FormShow then rebuilds the grid from the design columns kept by the constructor and the
 * newest stored layout. The personalisation button opens the layout window under the same grid key
 * that restoreLayout reads.
 */
#include "masterdata/article/update/frm_articol_update.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/frm_grid_style.h"
#include "shell/login_state.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;

namespace {

// The design's columns, in their order; each is headed by its field name.
const char *const updateFields =
    "articol um proc_tva cod_art cod_cnpm cod_cim cod_ean cod_imagine grupa_articol gr_articol_pret "
    "detaliu_articol tip_tratare_tva proc_tva_inclus nr_luni_garantie nr_zile_perisabilitate da_nu_stocabil "
    "da_nu_listare_catalog da_nu_operatie da_nu_produs_finit da_nu_component da_nu_serial_no da_nu_discount "
    "da_nu_avans da_nu_ambalaj da_nu_subventie da_nu_bun_de_capital da_nu_garantie da_nu_semifabricat "
    "da_nu_nec_aprov_st apare_furn da_nu_retur_piese_la_furnizor da_nu_servicii_turism apare_client "
    "da_nu_serviciu_anticipat apare_cump_casa da_nu_cod_bare_propriu da_nu_taxare_inversa greutate_neta "
    "greutate_bruta grad_alcoolic capacitate_litri packaging volum_colet cod_colet stoc_min stoc_siguranta "
    "stoc_max pret_semifabricat pret_intrare_lei pret_intrare_mon pret_fara_adaos_lei pret_fara_adaos_mon "
    "pret_vanz_lei pret_vanz_mon pret_ridicata pret_amanunt ordin_pret data_pret rotunjire_lei rotunjire_mon "
    "rotunjire_tva timp_unitar proc_adaos moneda curs_de_schimb locatie_linie locatie_coloana locatie_adincime "
    "raport_apa_ciment dozaj_kg_mc producator cod_la_producator pret_producator um_coresp coef_um_coresp "
    "um_coresp2 coef_um_coresp2 cod_culoare conts_cump conta_cump conts_chelt conta_chelt conts_venit "
    "conta_venit comis_vandabilitate_art poz_tarifara gr_chelt_ven_postc gr_art_contare_furn_cl "
    "magazie_implicita_lansare cod_bare den_scurta data_ins data_export data_import emitent proc_subventie "
    "tip_deductibilitate nr_timbre_pe_serie proc_comision_la_vinzare_romania proc_comision_la_vinzare_extern "
    "data_aparitie gr_art_contare articol_corect cod_cpv taxa_verde discontinued";

// Ticked on a new article: more than the card ticks.
const char *const newRowFlags[] = {"da_nu_stocabil", "da_nu_listare_catalog", "da_nu_serial_no", "apare_furn",
                                   "apare_client",   "apare_cump_casa",       "da_nu_produs_finit", "da_nu_component"};

// Describes the window to the base class. The hooks capture nothing and work on the dataset they
// are handed, so they do not depend on the form object.
ui::NomenclatureSpec articolUpdateSpec()
{
    QList<ui::NomenclatureColumn> columns;
    // The names are split on blanks, so every line of the list but the last must end in one, or
    // two names would fuse into one. Empty parts are skipped, which makes a doubled blank
    // harmless. Only discontinued gets a heading of its own.
    for (const QString &f : QString::fromLatin1(updateFields).split(u' ', Qt::SkipEmptyParts))
        columns << ui::NomenclatureColumn{.field = f, .caption = f == u"discontinued"_s ? u"inactiv"_s : f};
    return {
        .className = u"TfrmArticolUpdate"_s,
        .caption = u"frmArticolUpdate"_s,
        .data = ui::table(u"articol"_s, u"select * from articol where articol = :pArticol"_s),
        .columns = columns,
        .translate = false,
        .showRead = ui::ShowRead::OpenOnly,
        .setup =
            [](ui::NomenclatureForm &f) {
                ui::EditableDataset &ds = f.dataset();
                // Starting values of a new row, set before the user types. Columns not set here,
                // such as um or moneda, are left to the dataset.
                ds.onNewRecord = [](ui::EditableDataset &d) {
                    for (const char *flag : newRowFlags)
                        d.setField(QLatin1String(flag), true);
                    d.setField(u"discontinued"_s, false);
                    d.setField(u"data_ins"_s, platform::now());
                };
                ds.beforePost = [](ui::EditableDataset &d) {
                    // A bar code of blanks alone is stored as null, so that "no code" has one form
                    // in the table. A code with characters in it is kept as typed, outer blanks
                    // included.
                    const QVariant bare = d.field(u"cod_bare"_s);
                    if (!bare.isNull() && bare.toString().trimmed().isEmpty())
                        d.setField(u"cod_bare"_s, QVariant());
                    // Set at every save and not just for new rows, so emitent names the user who
                    // last saved the article here.
                    d.setField(u"emitent"_s, shell::gl().glUser);
                };
                // the row is read again by the name it was stored under: a renamed or new article stays
                ds.afterPost = [](ui::EditableDataset &d) {
                    // Without a current row there is no name to take, and the parameter keeps its
                    // value. After renaming A to B it becomes B; left at A, the next reading would
                    // find nothing.
                    if (d.current() >= 0)
                        d.setParam(u"pArticol"_s, d.field(u"articol"_s).toString());
                };
            },
    };
}

} // namespace

// The base class has already built the grid and dataset from the spec when this body runs. It adds
// the warning above the other widgets and the personalisation button at the start of the button
// row.
TfrmArticolUpdate::TfrmArticolUpdate() : NomenclatureForm(articolUpdateSpec())
{
    setObjectName(u"frmArticolUpdate"_s);
    dataset().setParam(u"pArticol"_s, QString());
    m_warning = new QLabel(QString::fromUtf8(warningText), this);
    m_warning->setObjectName(u"lblAtentie"_s);
    QFont bold = m_warning->font();
    bold.setBold(true);
    m_warning->setFont(bold);
    mainLayout()->insertWidget(0, m_warning);
    m_personalizare = new QPushButton(u"PersonalizareActualizare"_s, this);
    // The click goes through guarded, so an error from the layout window does not escape into Qt's
    // event loop.
    connect(m_personalizare, &QPushButton::clicked, this,
            [this] { platform::guarded([this] { PersonalizareActualizareClick(); }); });
    buttonRow()->insertWidget(0, m_personalizare);
    grid()->setGroupFootersVisible(true);
    // Has to be taken before any stored layout is applied: restoreLayout starts from this list and
    // looks up column definitions in it.
    m_design = grid()->columns();
}

// Points the dataset at an article and leaves it closed. Unlike ArticleViewForm::readArticle it
// does not open it, so the rows are read later, when the window is shown.
void TfrmArticolUpdate::setArticol(const QString &articol)
{
    ui::EditableDataset &ds = dataset();
    ds.close();
    ds.setParam(u"pArticol"_s, articol);
}

// If the window is already visible it only comes to the front, and the article being edited is not
// changed.
void TfrmArticolUpdate::showForArticle(const QString &articol)
{
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (!platform::guarded([&] { setArticol(articol); }))
        return;
    exec();
}

void TfrmArticolUpdate::FormShow()
{
    restoreLayout();
}

// Rebuilds the grid in two steps: first which columns it has, then applyLayout for the rest of the
// stored settings. The layout is looked up afresh on each call, so one saved since the last
// showing is picked up.
void TfrmArticolUpdate::restoreLayout()
{
    // Going back to the design first clears what an earlier layout left, and it is also what the
    // user sees when no layout is found.
    grid()->setColumns(m_design);
    const std::optional<shell::GridStyleRecord> newest =
        shell::newestLayout(QString::fromLatin1(gridKey), shell::gl().glUser);
    QByteArray layout;
    // The binary form is preferred; the text form is used when the binary one is null and the text
    // is not blank.
    if (newest && !newest->styleBytea.isNull())
        layout = newest->styleBytea.toByteArray();
    else if (newest && !newest->styleString.isNull() && !newest->styleString.toString().trimmed().isEmpty())
        layout = newest->styleString.toString().toUtf8();
    if (layout.isEmpty()) {
        platform::showMessage(QString::fromUtf8(noLayoutMessage));
        return;
    }
    platform::WaitCursor hourglass;
    // The layout's columns are the grid's: a design column it leaves out goes, a column of the
    // article's row that the design lacks is added.
    const QJsonDocument doc = QJsonDocument::fromJson(layout);
    // With design columns articol, um, cod_art and a layout naming um, pret_x, um, articol, where
    // pret_x is a field of the row, the result is um, pret_x, articol: the second um is skipped
    // and cod_art is dropped.
    QList<ui::ColumnSpec> columns;
    QStringList seen;
    for (const QJsonValue &v : doc.object().value(u"columns"_s).toArray()) {
        const QString field = v.toObject().value(u"field"_s).toString();
        if (field.isEmpty() || seen.contains(field))
            continue;
        const auto design = std::find_if(m_design.cbegin(), m_design.cend(),
                                          [&](const ui::ColumnSpec &c) { return c.field == field; });
        if (design != m_design.cend()) {
            // The design's own definition is taken, which keeps its heading, such as inactiv for
            // discontinued.
            columns << *design;
        } else if (dataset().hasField(field)) {
            ui::ColumnSpec c(field, field);
            c.editable = true;
            columns << c;
        } else {
            continue;
        }
        seen << field;
    }
    // A layout that cannot be parsed, or that names no known field, gives an empty list here; the
    // design columns then stay, so the grid is not left without columns.
    if (!columns.isEmpty())
        grid()->setColumns(columns);
    // Comes after setColumns because the settings refer to columns that must already be in the
    // grid.
    shell::TfrmGridStyle::applyLayout(*grid(), layout);
    // Set again after the layout, so group footers show whatever it holds.
    grid()->setGroupFootersVisible(true);
}

// Uses the same gridKey as restoreLayout; with different keys a saved layout would not be found
// again.
void TfrmArticolUpdate::PersonalizareActualizareClick()
{
    shell::showGridStyle(QString::fromLatin1(gridKey), grid());
}

void registerArticleUpdateForms()
{
    ui::registerForm<TfrmArticolUpdate>(u"TfrmArticolUpdate"_s);
}

} // namespace masterdata
