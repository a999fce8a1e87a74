/*
 * Builds and drives the card on which one row of table articol is viewed and edited. A static
 * table of columns becomes the field list handed to CardForm, which owns the dataset holding the
 * row; handlers set on that dataset in the constructor fill defaults, stamp user and price date,
 * and repaint the colour panel. Copying, barcode generation and the price rules change the
 * unposted record, while the catalogue import works on the server. Local labels are filled from
 * the record on screen, service labels from the stored row, so the latter wait until no edit is
 * open. The flag m_quietColour is shared by copying and row changes, to keep colour errors silent
 * while values are loaded rather than typed.
 */
#include "masterdata/article/frm_articol_forma.h"

#include "masterdata/article/article_labels.h"
#include "masterdata/article/frm_articol_list.h"

#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/login_state.h"
#include "ui/article_picture_panel.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/procedures.h"
#include "ui/translation_hook.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::FieldKind;
using ui::RecordField;

namespace {

// Selects by the full article name, which is also the dataset's key. CopiereClick() runs the same
// text to read the source row again, so a change here affects both opening and copying.
const QString cardSql = u"select * from articol where articol = :pArticol order by articol"_s;
const QString keyParam = u"pArticol"_s;
const QString copiedMessage = u"Articol copiat! Schimbati denumirea!"_s;
const QString barcodeExistsMessage = u"Exista deja un cod de bare pentru acest articol!"_s;
const QString importedMessage = u"Articolul a fost preluat cu succes!"_s;
// Used to fetch the template chooser, to word the error when it is absent, and to enable the label
// buttons, so the three always agree on one class.
const QString chooserClass = u"TfrmAlegeTipizat"_s;
const QString retailProject = u"Rv_Retail"_s;

const QString gTop;
const QString gDaNu = u" Da/Nu "_s;
const QString gVama = u" InfProd/Vama "_s;
// Besides titling the group, this text is the key by which the constructor finds it to add the
// Calcul button and applyPriceRight() finds it to hide it. Fields declared under another group are
// not hidden with it.
const QString gPret = u" Preturi "_s;
const QString gLoc = u" Localizare in magazie "_s;
const QString gProd = u" Producator "_s;
const QString gAlte = u" Alte Informatii "_s;
const QString gConturi = u" Conturi "_s;
const QString gCoduri = u" AlteCoduri "_s;
const QString gCarte = u" Carte "_s;

constexpr FieldKind T = FieldKind::Text, N = FieldKind::Number, I = FieldKind::Integer, D = FieldKind::Date,
                    C = FieldKind::Check;

// One row of the table below. A length is given for text columns; the other kinds carry 0. When
// the picker's column has another name than the card's, pickerField tells which to copy: um_coresp
// opens TfrmUm and takes its um. The group is held by reference to one of the constants above.
struct F {
    const char *field;
    const char *caption;
    const QString &group;
    FieldKind kind;
    int length;
    const char *picker = nullptr;
    const char *pickerField = nullptr; // the picker's field copied, when not named like this one
};

// Every column of the card, where it sits and how it is chosen.
const F fields[] = {
    {"articol", "Articol", gTop, T, 300},
    {"cod_art", "Cod_art", gTop, T, 20},
    {"articol_id", "ArticolID", gTop, I, 0},
    {"detaliu_articol", "Detaliu_articol", gTop, T, 100},
    {"den_scurta", "Den_scurta", gTop, T, 30},
    {"articol_corect", "Articol_corect", gTop, T, 255},
    {"categorie", "Categorie", gTop, T, 255},
    {"um", "UM", gTop, T, 5, "TfrmUm"},
    {"proc_tva", "%TVA", gTop, N, 0, "TfrmTVA"},
    {"nr_luni_garantie", "Nr_luni_garantie", gTop, I, 0},
    {"cod_bare", "Cod_bare", gTop, T, 20},
    {"um_coresp", "UMC", gTop, T, 4, "TfrmUm", "um"},
    {"coef_um_coresp", "Coef_UMC", gTop, N, 0},
    {"um_coresp2", "UMC2", gTop, T, 4, "TfrmUm", "um"},
    {"coef_um_coresp2", "Coef_UMC2", gTop, N, 0},
    {"packaging", "Packaging", gTop, T, 7},
    {"da_nu_stocabil", "Stocabil", gDaNu, C, 0},
    {"da_nu_avans", "Avans", gDaNu, C, 0},
    {"da_nu_serial_no", "Serial_no", gDaNu, C, 0},
    {"da_nu_produs_finit", "Produs_finit", gDaNu, C, 0},
    {"da_nu_component", "Component", gDaNu, C, 0},
    {"da_nu_contact_alimentar", "Contact_alimentar", gDaNu, C, 0},
    {"da_nu_serviciu_anticipat", "ChVenAnticipate", gDaNu, C, 0},
    {"da_nu_listare_catalog", "Listare_catalog", gDaNu, C, 0},
    {"da_nu_discount", "Discount", gDaNu, C, 0},
    {"da_nu_operatie", "Operatie", gDaNu, C, 0},
    {"da_nu_garantie", "Garantie", gDaNu, C, 0},
    {"da_nu_semifabricat", "Semifabricat", gDaNu, C, 0},
    {"da_nu_discount_off_invoice", "DiscountOffInvoice", gDaNu, C, 0},
    {"da_nu_servicii_turism", "Reg_spec_tva", gDaNu, C, 0},
    {"da_nu_ambalaj", "Ambalaj", gDaNu, C, 0},
    {"da_nu_taxare_inversa", "Taxare Inversa", gDaNu, C, 0},
    {"discontinued", "Disc", gDaNu, C, 0},
    {"da_nu_urm_lot", "DaNuUrmLot", gDaNu, C, 0},
    {"risc_evaziune_fiscala", "RiscEvazFiscala-eFact", gDaNu, C, 0},
    {"risc_evaziune_fiscala_etransport", "RiscEvazFiscala-eTran", gDaNu, C, 0},
    {"da_nu_ecommerce", "E-Commerce", gDaNu, C, 0},
    {"da_nu_subventie", "Subventie", gDaNu, C, 0},
    {"da_nu_bun_de_capital", "Bun_de_capital", gDaNu, C, 0},
    {"da_nu_nec_aprov_st", "Nec_aprov_st", gDaNu, C, 0},
    {"apare_furn", "Apare_furn", gDaNu, C, 0},
    {"apare_client", "Apare_client", gDaNu, C, 0},
    {"apare_cump_casa", "Apare_cump_casa", gDaNu, C, 0},
    {"da_nu_cod_bare_propriu", "Cod_bare_propriu", gDaNu, C, 0},
    {"da_nu_retur_piese_la_furnizor", "Retur_piese_la_furnizor", gDaNu, C, 0},
    {"da_nu_aplicare_data_aparitie", "Aplicare_data_aparitie", gDaNu, C, 0},
    {"da_nu_carte_electronica", "Carte_electronica", gDaNu, C, 0},
    {"greutate_neta", "Greutate_neta", gVama, N, 0},
    {"greutate_bruta", "Greutate_bruta", gVama, N, 0},
    {"poz_tarifara", "Poz_tarifara", gVama, T, 20, "TfrmTarif_Vamal"},
    {"volum_colet", "Volum_colet", gVama, N, 0},
    {"cod_colet", "Cod_colet", gVama, T, 20},
    {"acciza_id", "Acciza", gVama, I, 0, "TfrmAcciza"},
    {"grad_alcoolic", "Grad_alcoolic", gVama, N, 0},
    {"capacitate_litri", "Capacitate_litri", gVama, N, 0},
    {"suprafata_utila", "Suprafata_utila", gVama, N, 0},
    {"inaltime_cm", "Inaltime_cm", gVama, N, 0},
    {"adancime_cm", "Adancime_cm", gVama, N, 0},
    {"latime_cm", "Latime_cm", gVama, N, 0},
    {"nr_unitati_pe_rand", "Nr_unitati_pe_rand", gVama, I, 0},
    {"nr_randuri_pe_palet", "Nr_randuri_pe_palet", gVama, I, 0},
    {"cod_bare_um_coresp", "Cod_bare_UMC", gVama, T, 48},
    {"pret_intrare_lei", "Pret_intrare_lei", gPret, N, 0},
    {"pret_intrare_mon", "Pret_intrare_valuta", gPret, N, 0},
    {"pret_fara_adaos_mon", "Pret_fara_adaos_valuta", gPret, N, 0},
    {"proc_adaos", "%Adaos", gPret, N, 0},
    {"pret_vanz_lei", "Pret_vanz_lei", gPret, N, 0},
    {"pret_vanz_mon", "Pret_vanz_valuta", gPret, N, 0},
    {"moneda", "Mon", gPret, T, 3, "TfrmMoneda"},
    {"curs_de_schimb", "Curs", gPret, N, 0},
    {"rotunjire_lei", "Rotunjire_lei", gPret, I, 0},
    {"rotunjire_mon", "Rotunjire_valuta", gPret, I, 0},
    {"data_pret", "Data_actualizare_pret", gPret, D, 0},
    {"gr_articol_pret", "Gr_articol_pret", gPret, T, 30, "TfrmGrArticolPret"},
    {"pret_ridicata", "Pret_ridicata", gPret, N, 0},
    {"pret_amanunt", "Pret_amanunt", gPret, N, 0},
    {"pret_semifabricat", "Pret_semifab", gPret, N, 0},
    {"pret_minim_ofertare", "Pret_minim_ofertare", gPret, N, 0},
    {"proc_comision_la_vinzare_romania", "Proc_comision_intern", gPret, N, 0},
    {"proc_comision_la_vinzare_extern", "Proc_comision_extern", gPret, N, 0},
    {"proc_subventie", "Proc taxa", gPret, N, 0},
    {"comis_vandabilitate_art", "Comis_vandabilitate", gPret, T, 25, "TfrmComis_vandabilitate_articol"},
    {"locatie_linie", "Linie", gLoc, T, 10},
    {"locatie_coloana", "Coloana", gLoc, T, 10},
    {"locatie_adincime", "Adancime", gLoc, T, 10},
    {"magazie_implicita_lansare", "Magazie implicita", gLoc, T, 5, "TfrmMagazie", "magazie"},
    {"producator", "Producator", gProd, T, 100, "TfrmPartener"},
    {"cod_la_producator", "Cod_la_producator", gProd, T, 25},
    {"pret_producator", "Pret_producator", gProd, N, 0},
    {"brand", "Brand", gProd, T, 100, "TfrmBrand"},
    {"grupa_articol", "Grupa_articol", gAlte, T, 30, "TfrmGrupa_articol_LookUp"},
    {"stoc_min", "Stoc_min", gAlte, N, 0},
    {"stoc_siguranta", "Stoc_sig", gAlte, N, 0},
    {"stoc_max", "Stoc_max", gAlte, N, 0},
    {"gr_chelt_ven_postc", "Gr_Chelt_Ven_Postc", gAlte, T, 25, "TfrmGr_Chelt_Ven_Postc"},
    {"timp_unitar", "Timp_unitar", gAlte, N, 0},
    {"cod_culoare", "Cod Culoare", gAlte, T, 20, "TfrmCuloare"},
    {"cod_imagine", "Cod_imagine", gAlte, T, 20},
    {"proc_tva_inclus", "%TVA_inclus", gAlte, N, 0},
    {"tip_tratare_tva", "Tip_tratare_tva", gAlte, T, 10, "TfrmTip_tratare_tva"},
    {"tip_deductibilitate", "Tip_deductibilitate", gAlte, T, 1, "TfrmTip_deductibilitate"},
    {"rotunjire_tva", "Rotunjire_tva", gAlte, I, 0},
    {"raport_apa_ciment", "Raport_apa_ciment", gAlte, N, 0},
    {"dozaj_kg_mc", "Dozaj_kg_mc", gAlte, N, 0},
    {"nr_zile_perisabilitate", "Nr_zile_perisabilitate", gAlte, I, 0},
    {"nr_timbre_pe_serie", "Nr_timbre_pe_serie", gAlte, I, 0},
    {"ordin_pret", "Ordin_pret", gAlte, T, 30},
    {"taxa_verde", "Taxa_verde", gAlte, T, 25, "TfrmTaxa_verde"},
    {"activitate", "Activitate", gAlte, T, 50, "TfrmActivitate"},
    {"cod_gr_articol_394", "Cod_gr_articol_394", gAlte, T, 20, "TfrmGr_articol_394"},
    {"conts_cump", "CumpProdServ", gConturi, T, 7, "TfrmConta"},
    {"conta_cump", "CumpProdServ analitic", gConturi, T, 25, "TfrmConta"},
    {"conts_chelt", "ChScadStoc", gConturi, T, 7, "TfrmConta"},
    {"conta_chelt", "ChScadStoc analitic", gConturi, T, 25, "TfrmConta"},
    {"conts_venit", "VenitVinz", gConturi, T, 7, "TfrmConta"},
    {"conta_venit", "VenitVinz analitic", gConturi, T, 25, "TfrmConta"},
    {"gr_art_contare", "GrArtContare", gConturi, T, 30, "TfrmGr_art_contare"},
    {"gr_art_contare_furn_cl", "GrArtContareFurnCl", gConturi, T, 50},
    {"cod_cim", "Cod CIM", gCoduri, T, 20},
    {"cod_cnpm", "Cod CNPM", gCoduri, T, 20},
    {"cod_ean", "Cod EAN", gCoduri, T, 20},
    {"cod_cpv", "Cod CPV", gCoduri, T, 20, "TfrmCodCPV"},
    {"cod_caen", "CodEu_caen", gCoduri, T, 6, "TfrmEu_caen"},
    {"cod_nc", "Cod NC", gCoduri, T, 23, "TfrmCodNC"},
    {"cod_certificare_bio", "Cod certificare bio", gCoduri, T, 100},
    {"isbn_carte", "ISBN", gCarte, T, 255},
    {"autor_carte", "Autor", gCarte, T, 255},
    {"an_aparitie_carte", "An_aparitie", gCarte, I, 0},
    {"nr_pagini_carte", "Nr_pagini", gCarte, I, 0},
    {"data_aparitie", "Data_aparitie", gCarte, D, 0},
    {"data_contract_drept_autor", "Data_contract_drept_autor", gCarte, D, 0},
    {"nr_contract_drept_autor", "Nr_contract_drept_autor", gCarte, T, 15},
    {"data_valabilitate_contract_drept_autor", "Data_valabilitate_contract", gCarte, D, 0},
    {"nr_ani_valabilitate_contract", "Nr_ani_valabilitate_contract", gCarte, I, 0},
    {"procent_drept_autor_carte", "%Drept_autor", gCarte, N, 0},
    {"procent_deducere_editor", "%Deducere_editor", gCarte, N, 0},
};

// Read-only audit columns of the row.
const char *const auditFields[][2] = {
    {"data_ins", "DataIns"}, {"emitent", "Emitent"}, {"data_export", "DataExport"}, {"data_import", "DataImport"}};

// Works in passes: first the table rows are copied, then the packaging list and the audit columns
// are added, and last the pickers that need more than a class name get their column pairs or
// callbacks. The last pass goes by picker class, so a new account or partner field in the table is
// wired without further code.
QList<RecordField> cardFields()
{
    QList<RecordField> out;
    for (const F &f : fields) {
        RecordField r{.field = QLatin1String(f.field), .caption = QString::fromUtf8(f.caption), .group = f.group,
                      .kind = f.kind, .length = f.length};
        // Without a pickerField the list stays empty here, which stands for a picker column named
        // like the card's own.
        if (f.picker) {
            r.picker = QLatin1String(f.picker);
            if (f.pickerField)
                r.pickerFields = {QLatin1String(f.pickerField)};
        }
        out << r;
    }
    for (RecordField &r : out)
        if (r.field == u"packaging"_s) {
            r.kind = FieldKind::List;
            r.items = {u"I"_s, u"V"_s};
        }
    // Appended after the table's fields but placed in the first group. They are read-only to the
    // operator, though the handlers below still write data_ins and emitent through the dataset.
    for (const auto &a : auditFields)
        out << RecordField{.field = QLatin1String(a[0]), .caption = QLatin1String(a[1]), .group = gTop, .readOnly = true};

    for (RecordField &r : out) {
        if (r.picker == u"TfrmConta"_s) {
            // both boxes of a pair copy the account, its analytic and the cost group
            const QString kind = r.field.section(u'_', 1);
            // The two lists pair up by position. For conts_cump the part after the first
            // underscore is cump, so conts goes to conts_cump, conta to conta_cump and the cost
            // group to gr_chelt_ven_postc. The pairs cump, chelt and venit all write that same
            // cost group field, so the latest pick decides it.
            r.pickerFields = {u"conts"_s, u"conta"_s, u"gr_chelt_ven_postc"_s};
            r.targetFields = {u"conts_"_s + kind, u"conta_"_s + kind, u"gr_chelt_ven_postc"_s};
        } else if (r.picker == u"TfrmPartener"_s) {
            // the partner list tells where it was opened from and hands its choice to the partner card
            r.pickerCall = [] {
                // The label is looked up by object name; a list that has none simply opens without
                // being told its source.
                return ui::PickerCall{.beforeOpen = [](ui::NomenclatureForm &list) {
                    if (auto *label = list.findChild<QLabel *>(u"lblSourceForm"_s))
                        label->setText(u"producator"_s);
                }};
            };
            // The form passed in is ignored: the choice is read from the partner card's own
            // dataset. With that dataset closed or without a current row, an invalid value is
            // returned instead of a partner.
            r.pickerValues = [](ui::NomenclatureForm &) {
                // The cast fails for a form that does not implement the hand-over interface as
                // well as for an absent one, and both end in the same error.
                auto *card = dynamic_cast<ui::HandOverCard *>(ui::FormRegistry::instance().get(u"TfrmPartenerForma"_s));
                if (!card)
                    throw platform::KuvError(u"Fereastra TfrmPartenerForma nu exista"_s);
                ui::EditableDataset &ds = card->handOverDataset();
                return QList<QVariant>{ds.isOpen() && ds.current() >= 0 ? ds.field(u"partener"_s) : QVariant()};
            };
        }
    }
    return out;
}

// The side tables of the article and how each learns the card's article.
QList<ui::SideWindow> sideWindows()
{
    using ui::SideHandOver;
    // The fourth text depends on the mode: for Query it is a select that must use the parameter
    // :articol, for Property it is a name. The captions matter too, since applyPriceRight() finds
    // the buttons Cheltuieli and Tip_Dealer by them; renaming one here alone would leave it
    // visible without the price right.
    return {
        {u"Cheltuieli"_s, u"TfrmArticol_chelt_pr"_s, SideHandOver::Master},
        {u"Tip_Dealer"_s, u"TfrmArticol_Tip_Dealer"_s, SideHandOver::Query, u"select * from articol_tip_dealer where articol = :articol"_s},
        {u"Limba"_s, u"TfrmArticol_lang"_s, SideHandOver::Query, u"select * from articol_lang where articol = :articol"_s},
        {u"Baxare"_s, u"TfrmArticol_baxare"_s, SideHandOver::Param},
        {u"Componenta"_s, u"TfrmArticol_component"_s, SideHandOver::Param},
        {u"GrLaPartener"_s, u"TfrmArticolGrupaLaPartener"_s, SideHandOver::Query, u"select * from articol_site_gr_art where articol = :articol"_s, true},
        {u"Alte informatii"_s, u"TfrmArticolAlteInformatii"_s, SideHandOver::Nothing},
        {u"PretLaFurnizor"_s, u"TfrmArticolPretLaFurn"_s, SideHandOver::Query, u"select * from partener_articol where articol = :articol"_s, true},
        {u"Detalii Animale"_s, u"TfrmArticolDetaliiAnimale"_s, SideHandOver::Param},
        {u"Articole Cod EAN"_s, u"TfrmArticolCodEAN"_s, SideHandOver::Property, u"pArticol"_s},
    };
}

// A printer drawn for the label images: a glyph would depend on the fonts installed.
QIcon printerIcon()
{
    // An outlined rectangle covers one pixel more than its width and height, so the last one, at y
    // 10 with height 5, reaches y 15, the bottom row of the 16 pixel image. The drawing order
    // matters: the page is painted over the body so that it seems to come out of it.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 7, 5);   // the paper going in
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(1, 6, 13, 6);  // the body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 7, 5);  // the page coming out
    return QIcon(pm);
}

// This one list gives both the column names of the companion insert and, with the prefix a_, its
// parameter names. The prefix is needed because categorie is also a column of articol. A column
// added here is copied without any other change.
const QString animalColumns[] = {u"sex"_s, u"categorie"_s, u"magazie_sursa"_s, u"magazie_curenta"_s,
                                 u"data_nastere"_s, u"explicatie"_s, u"informatii_generale"_s};

} // namespace

// The base class is built first, so its dataset already exists when m_prices is bound to it. The
// body then sets the dataset handlers, adds the extra widgets and buttons, and last connects the
// signals that repaint the colour panel.
TfrmArticolForma::TfrmArticolForma()
    : CardForm({
          .objectName = u"frmArticolForma"_s,
          .data = {.conn = db::Conn::conKUV, .selectSql = cardSql, .table = u"articol"_s, .keys = {u"articol"_s}},
          .keyParam = keyParam,
          .fields = cardFields(),
          // the names, codes and units in three columns, the yes/no flags under them, then the groups
          .layout = {.columns = 3, .topColumns = 3, .topGroups = {gDaNu}, .checkColumns = 6},
          .sideWindows = sideWindows(),
          .postBeforeSideWindow = true,
          .hiddenOnClose = {u"TfrmArticol_Tip_Dealer"_s, u"TfrmArticol_chelt_pr"_s, u"TfrmArticol_lang"_s},
      }),
      m_prices(dataset())
{
    // Runs for a fresh record and sets only these flags; the other yes/no columns are left as the
    // dataset creates them.
    dataset().onNewRecord = [](ui::EditableDataset &ds) {
        for (const char *flag : {"da_nu_stocabil", "da_nu_listare_catalog", "da_nu_serial_no", "apare_furn", "apare_client"})
            ds.setField(QLatin1String(flag), true);
        ds.setField(u"discontinued"_s, false);
        ds.setField(u"data_ins"_s, platform::now());
        ds.setField(u"emitent"_s, shell::gl().glUser);
    };
    // A barcode of blanks alone, such as two spaces, is stored as null, so an article without a
    // barcode has one form in the table. The user is written at each post, so emitent names
    // whoever saved last, not whoever created the row.
    dataset().beforePost = [](ui::EditableDataset &ds) {
        const QVariant bare = ds.field(u"cod_bare"_s);
        if (!bare.isNull() && bare.toString().trimmed().isEmpty())
            ds.setField(u"cod_bare"_s, QVariant());
        ds.setField(u"emitent"_s, shell::gl().glUser);
    };
    // A new selling price in lei dates the price today. Writing data_pret matches neither branch,
    // so the handler does not chase itself. A new colour code repaints the panel, and a bad one is
    // reported unless m_quietColour is set.
    dataset().onFieldChange = [this](ui::EditableDataset &ds, const QString &field) {
        if (field == u"pret_vanz_lei"_s)
            ds.setField(u"data_pret"_s, platform::today());
        else if (field == u"cod_culoare"_s)
            colourPanel(!m_quietColour);
    };

    QVBoxLayout *layout = mainLayout();
    // This is how the price rules run without the Calcul button: leaving a box leads to
    // fieldLeft(), which decides whether the field has a rule.
    connect(&binding(), &ui::RecordBinding::editorLeft, this, [this](const QString &field) { fieldLeft(field); });

    auto pushButton = [this](const QString &caption, QWidget *parent, auto slot) {
        return addButton(caption, parent, [slot] { slot(); });
    };
    auto besideField = [this](const QString &field, QWidget *extra) { placeBeside(field, extra); };

    m_colour = new QFrame(this);
    m_colour->setObjectName(u"PanelCuloare"_s);
    m_colour->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The colour is set through the palette's window role, and a child widget paints that
    // background itself only with this switched on; without it the panel would not show the
    // colour.
    m_colour->setAutoFillBackground(true);
    m_colour->setMinimumSize(40, 20);
    besideField(u"cod_culoare"_s, m_colour);
    besideField(u"cod_imagine"_s, pushButton(u"Afiseaza"_s, this, [this] { AfiseazaClick(); }));
    besideField(u"cod_bare"_s, pushButton(u"Genereaza "_s, this, [this] { GenereazaClick(); }));
    // The cast is unchecked, so the price group must keep a form layout. As a child of the group,
    // the button disappears with it when the price right is missing.
    if (QGroupBox *prices = binding().group(gPret))
        static_cast<QFormLayout *>(prices->layout())->addRow(pushButton(u"&Calcul"_s, prices, [this] { CalculClick(); }));

    // Buttons of the card and the side windows of the article; a window not built yet keeps its
    // button disabled.
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(pushButton(u"Query"_s, this, [this] { QueryClick(); }));
    QPushButton *cautare = pushButton(u"Cautare"_s, this, [] { ui::FormRegistry::instance().show(u"TfrmArticol"_s); });
    ui::enableWhenRegistered(cautare, u"TfrmArticol"_s);
    buttons->addWidget(cautare);
    buttons->addWidget(pushButton(u"Copiere"_s, this, [this] { CopiereClick(); }));
    QPushButton *catalog = pushButton(u"Preluare din catalog"_s, this, [this] { PreluareDinCatalogClick(); });
    ui::enableWhenRegistered(catalog, u"TfrmCatalog_pret_furn"_s);
    buttons->addWidget(catalog);
    // Labels: the report service's template ("PrintCodB", "PrintEticheta") and the local label
    // project (the two images); the templates are chosen through the template chooser.
    for (const char *caption : {"PrintCodB", "PrintEticheta"}) {
        // Both captions call the same handler, so the two buttons lead to the same kind of service
        // label.
        QPushButton *b = pushButton(QLatin1String(caption), this, [this] { PrintEtichetaArtClick(); });
        ui::enableWhenRegistered(b, chooserClass);
        buttons->addWidget(b);
    }
    for (const char *hint : {"Print Cod_bare", "Print Eticheta"}) {
        auto *img = new QToolButton(this);
        img->setObjectName(QLatin1String(hint));
        img->setToolTip(QLatin1String(hint));
        img->setIcon(printerIcon());
        img->setProperty("kuvNoTranslate", true);
        // Worked out once per button and captured by value, so the click does not depend on the
        // loop variable.
        const bool codBare = qstrcmp(hint, "Print Cod_bare") == 0;
        connect(img, &QToolButton::clicked, this, [this, codBare] {
            // This click is connected directly, and an exception must not escape into Qt's event
            // loop. The barcode handler throws when the chooser is absent, so the call is wrapped
            // here.
            platform::guarded([this, codBare] { codBare ? PrintCodBareLocalClick() : PrintEtichetaLocalClick(); });
        });
        ui::enableWhenRegistered(img, chooserClass);
        buttons->addWidget(img);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);

    addSideWindowButtons(10);

    // The navigator.
    addNavigator({{u"+"_s, u"Adauga"_s, [this] { Adauga(); }},
                  {u"-"_s, u"Sterge"_s, [this] { Sterge(); }},
                  {u"Edit"_s, u"Editare"_s, [this] { Editare(); }},
                  {u"Commit"_s, u"Commit"_s, [this] { Commit(); }},
                  {u"RollBack"_s, u"RollBack"_s, [this] { RollBack(); }}});

    // The panel is not put into any layout; it floats over the card at a fixed place and is reused
    // for each picture. cardClosed() hides it again.
    m_picture = new ui::ArticlePicturePanel(this);
    m_picture->move(20, 20);

    // Used when the current row changes or the rows are reset. A bad colour code stored in the row
    // then gives the neutral colour without a message, as the operator has typed nothing. The flag
    // also silences field changes that fire meanwhile.
    auto quietColour = [this] {
        m_quietColour = true;
        colourPanel(false);
        m_quietColour = false;
    };
    connect(&dataset(), &ui::EditableDataset::currentChanged, this, quietColour);
    connect(&dataset(), &ui::GridSource::reset, this, quietColour);
}

TfrmArticolForma::~TfrmArticolForma() = default;

// Returns false in two cases the caller cannot tell apart: an edit is still open, and then nothing
// is loaded, or the key was opened and no row was found.
bool TfrmArticolForma::loadArticol(const QString &articol, bool readOnly)
{
    if (!notEditing())
        return false;
    openKey(articol, readOnly);
    return dataset().current() >= 0;
}

void TfrmArticolForma::QueryClick()
{
    if (notEditing())
        dataset().refresh();
}

// The source is read again from the database, so the copy starts from the stored row, not from
// what an older screen shows. The outcome is an unposted new record that still bears the old name;
// the closing message asks for another, and nothing is stored until the record is posted.
void TfrmArticolForma::CopiereClick()
{
    if (!notEditing())
        return;
    requireChangeRight();
    if (dataset().current() < 0)
        return;
    // Must be read before append(), which makes the new, empty record the current one.
    const QVariant articol = dataset().field(u"articol"_s);
    const db::RowSet source = db::dmKUV().query(db::Conn::conKUV, cardSql, {{keyParam, articol}});
    const db::RowSet animal = db::dmKUV().query(
        db::Conn::conKUV, u"select * from articol_detalii_animale where articol = :pArticol order by articol"_s,
        {{keyParam, articol}});
    // Checked before append(), so an article deleted meanwhile by someone else leaves the card as
    // it was instead of on a half-filled new record.
    if (source.isEmpty())
        throw platform::KuvError(QString::fromUtf8(ui::rowGoneMessage));

    dataset().append();
    // Copying cod_culoare repaints the panel through onFieldChange; without the flag a bad code in
    // the source would open a message in the middle of the loop.
    m_quietColour = true;
    for (int c = 0; c < dataset().columnCount(); ++c) {
        const QString name = dataset().columnName(c);
        // Values are matched by column name, not position, so a column that the dataset has and
        // the source lacks is skipped.
        const int from = source.indexOf(name);
        // the new article is numbered by the server
        if (from < 0 || name == u"articol_id"_s)
            continue;
        dataset().setField(name, source.value(0, from));
    }
    m_quietColour = false;
    // The loop has just carried over the source's cod_art, user and insertion time. These lines
    // must follow it: the code is cleared, and the copy is stamped with the current user and
    // moment.
    dataset().setField(u"cod_art"_s, QVariant());
    dataset().setField(u"emitent"_s, shell::gl().glUser);
    dataset().setField(u"data_ins"_s, platform::now());
    // Only the first row of animal details is taken. An article without such details gets no
    // companion insert, just the plain copy.
    if (!animal.isEmpty()) {
        // written with the copy, in the same statement: both or neither
        db::Params params;
        QStringList values;
        for (const QString &column : animalColumns) {
            const int c = animal.indexOf(column);
            // A column absent from the result gives an invalid value, which has no type to bind;
            // it is replaced with a null of string type, so every parameter named in the statement
            // is present.
            params[u"a_"_s + column] = c >= 0 ? animal.value(0, c) : QVariant();
            if (!params[u"a_"_s + column].isValid())
                params[u"a_"_s + column] = QVariant(QMetaType::fromType<QString>());
            values << u":a_"_s + column;
        }
        QStringList columns(std::begin(animalColumns), std::end(animalColumns));
        // The joined lists give a statement that begins (articol, sex, categorie, ...) select
        // new_row.articol, :a_sex, :a_categorie, and so on. Columns and values must keep the same
        // order. The key comes from new_row and not from the source, because the operator renames
        // the copy before posting and the details must follow the name actually stored.
        dataset().setInsertCompanion(u"insert into articol_detalii_animale (articol, %1) select new_row.articol, %2 from new_row"_s
                                     .arg(columns.join(u", "_s), values.join(u", "_s)),
                                 params);
    }
    platform::showMessage(copiedMessage);
}

// Never replaces an existing barcode; one made of blanks counts as missing. The generated code is
// only put into the open record and is stored when that record is posted.
void TfrmArticolForma::GenereazaClick()
{
    const QVariant bare = dataset().current() >= 0 ? dataset().field(u"cod_bare"_s) : QVariant();
    if (!bare.isNull() && !bare.toString().trimmed().isEmpty()) {
        platform::showMessage(barcodeExistsMessage);
        return;
    }
    requireChangeRight();
    platform::WaitCursor wait;
    // Asked before edit() is called, so an empty answer leaves the record untouched and not in
    // edit mode. The code is the first column of the first row.
    const db::RowSet rs = db::dmKUV().query(db::Conn::pgConn, u"select * from o_gen_generare_cod_bare_firma()"_s);
    if (rs.isEmpty())
        return;
    dataset().edit();
    dataset().setField(u"cod_bare"_s, rs.value(0, 0));
}

void TfrmArticolForma::PreluareDinCatalogClick()
{
    // the server creates or changes the article: not on a card the operator may only look at
    requireChangeRight();
    QWidget *w = ui::FormRegistry::instance().get(u"TfrmCatalog_pret_furn"_s);
    auto *dialog = qobject_cast<QDialog *>(w);
    if (!dialog)
        return;
    // only an article chosen with "Ok" is taken over
    if (dialog->exec() != 1)
        return;
    // The chosen code is found in one of two ways: from the current row when the window is a
    // nomenclature list, otherwise from its cod_art property. Either may yield nothing, and the
    // call below then sends a typed null.
    QVariant codArt;
    if (auto *list = qobject_cast<ui::NomenclatureForm *>(w))
        codArt = list->dataset().current() >= 0 ? list->dataset().field(u"cod_art"_s) : QVariant();
    else
        codArt = w->property("cod_art");
    try {
        platform::WaitCursor wait;
        db::dmKUV().query(db::Conn::pgConn, u"select o_import_articol_din_catalog(:pcodart)"_s,
                          {{u"pcodart"_s, codArt.isValid() ? codArt : QVariant(QMetaType::fromType<QString>())}});
    } catch (const std::exception &) {
        // A refusal by the server is shown here and ends the method, so the success message
        // appears only after the call has gone through. The card itself is not reloaded in either
        // case.
        platform::showMessage(platform::exceptionText(std::current_exception()));
        return;
    }
    platform::showMessage(importedMessage);
}

void TfrmArticolForma::AfiseazaClick()
{
    // Takes the text of the box rather than the dataset's value, so a code just typed can be
    // viewed before it is posted. Without such a box an empty name is passed.
    const auto *box = qobject_cast<QLineEdit *>(binding().editor(u"cod_imagine"_s));
    m_picture->loadPicture(box ? box->text() : QString());
}

void TfrmArticolForma::CalculClick()
{
    m_prices.CalculPret();
}

void TfrmArticolForma::PrintEtichetaArtClick()
{
    // the service renders the stored row: an edit not posted would not be on the label
    if (!notEditing())
        return;
    // Without a current row the name stays empty and is still handed on to printServiceLabel().
    const QString articol = dataset().isOpen() && dataset().current() >= 0 ? dataset().field(u"articol"_s).toString() : QString();
    printServiceLabel(QString::fromLatin1(etichetaArtKind), articol);
}

// Fills m_labels for the local label project with one record per copy, alike except for id, which
// runs from 1 to copies. With withPrice false the price and the unit are nulls of string type, but
// the price with VAT is filled either way.
void TfrmArticolForma::fillLabels(int copies, bool withPrice)
{
    const QVariant pret = dataset().field(u"pret_vanz_lei"_s);
    // A price or VAT rate that cannot be read as a decimal leaves its optional empty, and
    // pret_cu_tva becomes null rather than a wrong amount. With a price of 100 and a rate of 19
    // the result is 100 * (1 + 0.19) = 119.
    const std::optional<Decimal> pvl = Decimal::from(pret);
    const std::optional<Decimal> tva = Decimal::from(dataset().field(u"proc_tva"_s));
    // the price with VAT in exact decimals, unrounded: the layout rounds it for print
    const QVariant cuTva = pvl && tva ? QVariant((*pvl * (Decimal(1) + tva->percent())).toString())
                                      : QVariant(QMetaType::fromType<QString>());
    const QVariant none(QMetaType::fromType<QString>());
    m_labels.connections = {u"RvdsCod_Bare"_s};
    // The member is reused between prints, so the records of the last one must go first or they
    // would be printed again.
    m_labels.records.clear();
    for (int i = 1; i <= copies; ++i)
        m_labels.records.push_back({{u"id"_s, i},
                                    {u"articol"_s, dataset().field(u"articol"_s)},
                                    {u"cod_bare"_s, dataset().field(u"cod_bare"_s)},
                                    {u"pret"_s, withPrice ? pret : none},
                                    {u"pret_cu_tva"_s, cuTva},
                                    {u"um"_s, withPrice ? dataset().field(u"um"_s) : none}});
}

// Picks a template, asks for the number of copies, then fills and prints. Leaving either question
// unanswered ends the method before m_labels is touched.
void TfrmArticolForma::PrintCodBareLocalClick()
{
    if (!dataset().isOpen() || dataset().current() < 0)
        return;
    auto *chooser = ui::FormRegistry::instance().get<TfrmAlegeTipizat>(chooserClass);
    if (!chooser)
        throw platform::KuvError(u"Fereastra %1 nu exista"_s.arg(chooserClass));
    ui::EditableDataset &templates = chooser->dataset();
    // Both parameters must be set before the query runs, as they decide which templates are found.
    templates.setParam(u"pTipizat"_s, u"COD_B"_s);
    templates.setParam(u"pMoneda"_s, false);
    // The chooser comes from the registry and may have been used before, with its dataset still
    // open on other parameters; refreshing runs it again with the new ones.
    if (templates.isOpen())
        templates.refresh();
    else
        templates.open();
    QString report;
    // No template means the built-in name Cod_Bare, a single one is used without asking, and from
    // two on the operator chooses. Closing the chooser without accepting, or with no row selected,
    // prints nothing.
    if (templates.rowCount() == 0) {
        report = u"Cod_Bare"_s;
    } else if (templates.rowCount() == 1) {
        report = templates.value(0, templates.indexOf(u"raport"_s)).toString();
    } else {
        if (chooser->pick() != 1 || templates.current() < 0)
            return;
        report = templates.field(u"raport"_s).toString();
    }
    const std::optional<int> copies = askLabelCopies(u"Numar Exemplare ?"_s);
    if (!copies)
        return;
    fillLabels(*copies, false);
    printLabels(retailProject, report.trimmed(), m_labels);
}

// Unlike the barcode label, this one has a fixed template and carries price and unit. The question
// speaks of pairs, and the answer is used directly as the number of records: 3 gives three
// records.
void TfrmArticolForma::PrintEtichetaLocalClick()
{
    if (!dataset().isOpen() || dataset().current() < 0)
        return;
    const std::optional<int> copies = askLabelCopies(u"Numar Perechi ?"_s);
    if (!copies)
        return;
    fillLabels(*copies, true);
    printLabels(retailProject, u"Eticheta"_s, m_labels);
}

void TfrmArticolForma::fieldLeft(const QString &field)
{
    // Outside an edit nothing is recalculated, so merely tabbing through the boxes of a card does
    // not change the article.
    if (!PriceCalc::hasExitRule(field) || !dataset().isEditing())
        return;
    // a typed text that is no number is refused by its box; the rule does not run on it
    const RecordField *decl = binding().declaration(field);
    if (auto *le = qobject_cast<QLineEdit *>(binding().editor(field)); le && decl && decl->kind != FieldKind::Text) {
        // An empty box passes this check, so the exit rule does run when a value is cleared.
        const QString text = le->text().trimmed();
        if (!text.isEmpty() && !platform::readTypedNumber(text))
            return;
    }
    platform::guarded([&] { m_prices.exitField(field); });
}

// Without the price right this hides the price group, two side window buttons and the stock
// limits. It only changes visibility: the columns stay in the dataset and are still copied by
// CopiereClick(). The right is read again at every showing, so a change of user takes effect the
// next time the card opens.
void TfrmArticolForma::applyPriceRight()
{
    const bool allowed = shell::gl().glda_nu_acces_la_politica_pret;
    if (QGroupBox *prices = binding().group(gPret))
        prices->setVisible(allowed);
    for (const char *caption : {"Cheltuieli", "Tip_Dealer"})
        if (QPushButton *b = button(QLatin1String(caption)))
            b->setVisible(allowed);
    // These fields sit among the other information, so they are hidden one by one. Hiding the form
    // row takes the caption away with the box; hiding the editor alone would leave its label
    // behind.
    for (const char *field : {"stoc_min", "stoc_max", "stoc_siguranta"}) {
        QWidget *ed = binding().editor(QLatin1String(field));
        if (!ed)
            continue;
        if (auto *form = qobject_cast<QFormLayout *>(ed->parentWidget()->layout()))
            form->setRowVisible(ed, allowed);
    }
}

QColor TfrmArticolForma::panelColour() const
{
    return m_colour->palette().color(QPalette::Window);
}

// Paints the panel in the colour of cod_culoare. With no row, an empty code or a code that cannot
// be read it falls back to the button colour, so the colour of the previous article never remains.
// With tell set, a refused code is also reported.
void TfrmArticolForma::colourPanel(bool tell)
{
    const QVariant code = dataset().isOpen() && dataset().current() >= 0 ? dataset().field(u"cod_culoare"_s) : QVariant();
    const QString text = code.isNull() ? QString() : code.toString().trimmed();
    QColor colour = QApplication::palette().color(QPalette::Button);
    QString refused;
    if (!text.isEmpty()) {
        try {
            // The lowest byte is red, then green, then blue, the reverse of the usual RRGGBB
            // reading. A value of 0x0080FF gives red 255, green 128 and blue 0; bits above the
            // third byte are ignored.
            const quint32 c = U_procedures::Hex2TColor(text);
            colour = QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
        } catch (const std::exception &) {
            // Only remembered here and shown at the end, so the panel already has its neutral
            // colour when the message box opens.
            refused = platform::exceptionText(std::current_exception());
        }
    }
    QPalette p = m_colour->palette();
    p.setColor(QPalette::Window, colour);
    m_colour->setPalette(p);
    if (tell && !refused.isEmpty())
        platform::showMessage(refused);
}

void TfrmArticolForma::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // the right first: no price is ever on screen without it
    applyPriceRight();
    colourPanel(false);
}

// The picture belongs to the article last shown; left visible, it would lie over the next article
// opened on this card.
void TfrmArticolForma::cardClosed()
{
    m_picture->hide();
}

// Makes the card available from the form registry under this class name, so it must run before
// anything asks the registry for it.
void registerArticleCard()
{
    ui::registerForm<TfrmArticolForma>(u"TfrmArticolForma"_s);
}

} // namespace masterdata
