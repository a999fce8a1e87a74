/*
 * Finds articles by a chosen column, lists them in an editable grid and hands the current row over
 * to the article card. A search turns the criterion, the match position and the active/inactive
 * choice into a select with bound values, and the base form's dataset feeds the grid from it. The
 * dataset's current row is the shared state: the side windows, the label print and the card take
 * their article from it, after a check that the grid still shows that row. The hand-over runs
 * through loadCard, which fills the card's own dataset; "Ok" then closes a modal list and
 * pickArticol reads the result from the card. A second, smaller form lists report templates for a
 * kind and a currency flag.
 */
#include "masterdata/article/frm_articol_list.h"

#include "masterdata/article/article_labels.h"
#include "masterdata/list_search.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/frm_grid_style.h"
#include "shell/login_state.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/nomenclature_decl.h"
#include "ui/radio_group.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;

namespace {

// Every search reads the same columns: the article, its name in the operator's language and the
// three parents of its group.
const char *const headSql =
    "select articol.*, a_l.articol_lang, grupa_articol.grupa_articol_sup, a.grupa_articol_sup as grupa_articol_sup_sup, "
    "b.grupa_articol_sup as grupa_articol_sup_sup_sup from articol "
    "left join (select articol, articol_lang, lang from articol_lang where lang = :pLang) as a_l "
    "on articol.articol = a_l.articol "
    "left join grupa_articol on articol.grupa_articol = grupa_articol.grupa_articol "
    "left join grupa_articol as a on grupa_articol.grupa_articol_sup = a.grupa_articol "
    "left join grupa_articol as b on a.grupa_articol_sup = b.grupa_articol";

// The select the dataset starts with. It has no :p parameter and no where clause; the first search
// replaces it with the text from searchSql.
QString allArticlesSql()
{
    return QLatin1String(headSql) + u" order by articol.articol"_s;
}

// The criterion's column is one of the six, the pattern a bound value matched without an escape
// character: "%" and "_" stay wildcards, a backslash is a plain character.
QString searchSql(const QString &criterion, int status)
{
    // The column name goes into the SQL text, not into a parameter, so it must come from
    // articleSearchCriteria(). The table prefix is needed because articol and grupa_articol exist
    // in more than one of the joined tables; articol_lang is read from the a_l subquery.
    const QString column = criterion == u"articol_lang"_s ? u"a_l.articol_lang"_s : u"articol."_s + criterion;
    // Status is the index of the "Produse" group: 0 active, 1 inactive, any other value no
    // condition. A row with a null discontinued satisfies neither condition, so it turns up only
    // when no condition is added.
    const QString statusClause = status == 0 ? u" and not articol.discontinued"_s
                                 : status == 1 ? u" and articol.discontinued"_s
                                               : u" "_s;
    // For cod_bare and status 0 the tail reads: where (articol.cod_bare) ilike :p escape '' and
    // not articol.discontinued order by articol.articol. Both markers are filled in one arg()
    // call, so text put in for %1 is not scanned again for %2.
    return QLatin1String(headSql) + u" where (%1) ilike :p escape ''%2 order by articol.articol"_s.arg(column, statusClause);
}

// The order here is the grid's column order. The pieces are joined by the compiler and split at
// spaces, so each piece but the last must end with a space, or two names would run together.
const char *const fields =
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
    "acciza_id gr_chelt_ven_postc gr_art_contare_furn_cl magazie_implicita_lansare den_scurta data_ins data_export "
    "data_import emitent proc_subventie tip_deductibilitate nr_timbre_pe_serie data_aparitie discontinued "
    "risc_evaziune_fiscala risc_evaziune_fiscala_etransport articol_gar_sgr nr_articole_gar_sgr "
    "tara_origine_probabila grad_alcoolic";

// Captions that the rule in articleListCaption would not produce: cod_ean would become "CodEan",
// but the column is titled "Cod EAN". The table is built at the first call and then reused.
const QHash<QString, QString> &captionExceptions()
{
    static const QHash<QString, QString> h = {
        {u"gr_articol_pret"_s, u"GrupaArticolPret"_s},
        {u"cod_ean"_s, u"Cod EAN"_s},
        {u"cod_nc"_s, u"CodNC"_s},
        {u"cod_la_producator"_s, u"CodLaProducator1"_s},
        {u"cod_cpv"_s, u"CodCPV"_s},
        {u"da_nu_stocabil"_s, u"Stoc"_s},
        {u"isbn_carte"_s, u"ISBN Carte"_s},
        {u"categorie"_s, u"ObsDistibutie"_s},
        {u"gr_art_contare"_s, u"GrupaArtContare"_s},
        {u"grupa_articol_sup_sup"_s, u"GrupaArticolSup2"_s},
        {u"grupa_articol_sup_sup_sup"_s, u"GrupaArticolSup3"_s},
        {u"proc_tva"_s, u"%TVA"_s},
        {u"cod_cnpm"_s, u"Cod CNPM"_s},
        {u"cod_cim"_s, u"CodCIM"_s},
        {u"tip_tratare_tva"_s, u"TipTratareTVA"_s},
        {u"proc_tva_inclus"_s, u"%TVA Inclus"_s},
        {u"da_nu_serial_no"_s, u"Serial No"_s},
        {u"rotunjire_tva"_s, u"RotunjireTVA"_s},
        {u"locatie_adincime"_s, u"LocatieAdancime"_s},
        {u"um"_s, u"UM"_s},
        {u"um_coresp"_s, u"UM Coresp"_s},
        {u"acciza_id"_s, u"Acciza"_s},
        {u"magazie_implicita_lansare"_s, u"MagazieIimplicitaLansare"_s},
        {u"den_scurta"_s, u"DenumireScurta"_s},
        {u"data_ins"_s, u"DataInserarii"_s},
        {u"proc_subventie"_s, u"%Subventie"_s},
        {u"discontinued"_s, u"Inactiv"_s},
        {u"risc_evaziune_fiscala"_s, u"RiscEvFisc_eFact"_s},
        {u"risc_evaziune_fiscala_etransport"_s, u"RiscEvFisc_eTr"_s},
        {u"articol_gar_sgr"_s, u"ArticolGarantatSGR"_s},
        {u"nr_articole_gar_sgr"_s, u"NrArticoleSGR"_s},
        {u"tara_origine_probabila"_s, u"TaraOrigine"_s},
        {u"grad_alcoolic"_s, u"GradAlcool"_s},
    };
    return h;
}

// Read from the joined tables, or kept by other windows: never changed here.
bool readOnlyField(const QString &field)
{
    // The prefix test covers the three parent columns, grupa_articol_sup and its two longer forms.
    // The article's own grupa_articol does not match it and stays editable.
    return field == u"articol_lang"_s || field.startsWith(u"grupa_articol_sup"_s) || field == u"da_nu_contact_alimentar"_s;
}

// Describes the grid and its dataset for the base form: the table that is written, its key, and
// one column per name in articleListFields(), some of them with a picker.
ui::NomenclatureSpec articolSpec()
{
    ui::DatasetSpec data = ui::table(u"articol"_s, allArticlesSql());
    // The key must identify one row of `articol`; the joins only add columns to it.
    data.keys = {u"articol"_s};
    data.canInsert = false; // articles are added in the card
    data.canDelete = false;
    data.refreshAfterPost = false; // the joined columns are not in the written table
    QList<ui::NomenclatureColumn> columns;
    for (const QString &f : articleListFields()) {
        ui::NomenclatureColumn c{.field = f, .caption = articleListCaption(f)};
        if (f == u"tara_origine_probabila"_s)
            c = ui::pickerColumn(f, c.caption, u"TfrmTara"_s, {u"tara"_s});
        else if (f == u"articol_gar_sgr"_s)
            c = ui::pickerColumn(f, c.caption, u"TfrmGarantiiSGR"_s, {u"articol"_s});
        // Set after the picker cases because those replace the whole column object; an editable
        // flag given earlier would be lost for them.
        c.editable = !readOnlyField(f);
        // This column is in the list but hidden. Its place still counts in the grid's column
        // order.
        c.visible = f != u"apare_cump_casa"_s;
        columns << c;
    }
    return {
        .className = u"TfrmArticol"_s,
        .caption = u"frmArticol"_s,
        .data = data,
        .columns = columns,
        .inactiveFilter = false,
        .filterRow = true,
        .searchFocusOnShow = false,
    };
}

// Describes the template list. The select needs both :pTipizat and :pMoneda before it is opened.
// Of the columns just the name and the inactive mark can be edited, and since the select leaves
// out discontinued rows, a row marked inactive is gone at the next read.
ui::NomenclatureSpec alegeTipizatSpec()
{
    ui::DatasetSpec data = ui::table(
        u"raport_tipizate"_s,
        u"select * from raport_tipizate where tipizat = :pTipizat and da_nu_valuta = :pMoneda and not discontinued order by den_raport"_s);
    data.keys = {u"raport"_s};
    data.canInsert = false;
    data.canDelete = false;
    // Shortens the table below: the third argument is editable, the fourth visible, which is true
    // when left out.
    auto col = [](const QString &field, const QString &caption, bool editable, bool visible = true) {
        return ui::NomenclatureColumn{.field = field, .caption = caption, .editable = editable, .visible = visible};
    };
    return {
        .className = u"TfrmAlegeTipizat"_s,
        .caption = u"frmAlegeTipizat"_s,
        .data = data,
        .columns = {col(u"den_raport"_s, u"DenumireRaport"_s, true),
                    col(u"raport"_s, u"Raport"_s, false),
                    col(u"tipizat"_s, u"Tipizat"_s, false),
                    col(u"da_nu_valuta"_s, u"Valuta"_s, false),
                    col(u"cod_tipizat"_s, u"cod_tipizat"_s, false, false),
                    col(u"producator_tipizat"_s, u"producator_tipizat"_s, false, false),
                    col(u"lot_producator"_s, u"lot_producator"_s, false, false),
                    col(u"destinatie_raport"_s, u"destinatie_raport"_s, false, false),
                    col(u"baza_legala"_s, u"baza_legala"_s, false, false),
                    col(u"data_ins"_s, u"data_ins"_s, false, false),
                    col(u"da_nu_email"_s, u"Email"_s, false),
                    col(u"discontinued"_s, u"Inactiv"_s, true),
                    col(u"r_java_service"_s, u"r_java_service"_s, false, false),
                    col(u"da_nu_r_java_service"_s, u"da_nu_r_java_service"_s, false, false)},
        .inactiveFilter = false,
    };
}

// Opens a window that works on one article through its invokable showForArticle(articol).
void showForArticle(const QString &className, const QString &articol)
{
    // The call is direct, so the target has finished with the article when invokeMethod returns.
    // That function returns false when the window has no invokable showForArticle taking one
    // QString, which becomes the second error. The article may be empty when the list has no
    // current row on show.
    QWidget *w = ui::FormRegistry::instance().get(className);
    if (!w)
        throw platform::KuvError(u"Fereastra %1 nu exista"_s.arg(className));
    if (!QMetaObject::invokeMethod(w, "showForArticle", Qt::DirectConnection, Q_ARG(QString, articol)))
        throw platform::KuvError(u"Fereastra %1 nu se deschide pentru un articol"_s.arg(className));
}

// Shows a window modally when it is a dialog, else modelessly in front.
void showModal(const QString &className)
{
    // A dialog blocks here until it is closed; another kind of window returns at once. A missing
    // window is reported by an exception, so callers run this inside platform::guarded.
    QWidget *w = ui::FormRegistry::instance().get(className);
    if (!w)
        throw platform::KuvError(u"Fereastra %1 nu exista"_s.arg(className));
    if (auto *d = qobject_cast<QDialog *>(w))
        d->exec();
    else
        ui::FormRegistry::instance().show(className);
}

} // namespace

// The allowed search columns, used to fill the criterion box and to check what was typed in it. A
// new name must be a column of `articol`, or searchSql needs a case for it as it has for
// articol_lang.
QStringList articleSearchCriteria()
{
    return {u"articol"_s, u"cod_art"_s, u"isbn_carte"_s, u"cod_bare"_s, u"grupa_articol"_s, u"articol_lang"_s};
}

QStringList articleListFields()
{
    return QString::fromLatin1(fields).split(u' ', Qt::SkipEmptyParts);
}

// Looks the full field name up among the exceptions first, then builds the caption from the parts
// of the name.
QString articleListCaption(const QString &field)
{
    const auto it = captionExceptions().constFind(field);
    if (it != captionExceptions().constEnd())
        return *it;
    // Example: da_nu_nec_aprov_st loses its six-character prefix, leaving nec_aprov_st, and the
    // parts Nec, Aprov and St join to "NecAprovSt". Just the first letter of a part is changed;
    // the rest keeps its case.
    QString f = field;
    if (f.startsWith(u"da_nu_"_s))
        f = f.mid(6);
    QString out;
    for (const QString &part : f.split(u'_', Qt::SkipEmptyParts))
        out += part.left(1).toUpper() + part.mid(1);
    return out;
}

// Builds the search row, the label row, the buttons and the popup menu around the grid made by the
// base form. Nothing is read from the database by the code here.
TfrmArticol::TfrmArticol() : NomenclatureForm(articolSpec())
{
    auto *top = new QHBoxLayout;
    auto *box = new QGroupBox(u" Articol "_s, this);
    auto *bl = new QHBoxLayout(box);
    m_criteriu = new QComboBox(box);
    m_criteriu->setObjectName(u"cxComboBox_Criteriu"_s);
    // Since the operator can also type here, the text may be something other than a listed column;
    // CautaArticol checks it before it gets near the SQL.
    m_criteriu->setEditable(true);
    m_criteriu->addItems(articleSearchCriteria());
    m_pozitie = new QComboBox(box);
    m_pozitie->setObjectName(u"cxComboBox_Cauta"_s);
    // The index of these entries, 0 to 2, is passed to searchPattern as the match position, so
    // their order matters.
    m_pozitie->addItems({u"Inceput"_s, u"Mijloc"_s, u"Sfarsit"_s});
    m_text = new QLineEdit(box);
    m_text->setObjectName(u"cxTextEdit1"_s);
    m_cauta = new QPushButton(u"Cauta"_s, box);
    bl->addWidget(m_criteriu);
    bl->addWidget(m_pozitie);
    bl->addWidget(m_text, 1);
    bl->addWidget(m_cauta);
    top->addWidget(box, 1);
    // The order of the captions is the status code searchSql expects: 0 active, 1 inactive, 2 all.
    m_produse = new ui::RadioGroup(u" Produse "_s, {u"active"_s, u"inactive"_s, u"toate"_s}, this);
    m_produse->setObjectName(u"cxRadioGroup_Produse"_s);
    m_produse->setItemIndex(0);
    top->addWidget(m_produse);
    // Index 0 puts the search row at the top of the form; the label row goes in at index 1 below
    // it, ahead of what the base laid out.
    mainLayout()->insertLayout(0, top);

    auto *labels = new QHBoxLayout;
    m_lblMeniu = new QLabel(u" Meniu Alte Functiuni"_s, this);
    m_lblMeniu->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter watches its mouse events and opens the menu.
    m_lblMeniu->installEventFilter(this);
    m_lblSourceForm = new QLabel(this);
    m_lblSourceForm->setObjectName(u"lblsourceForm"_s);
    labels->addWidget(m_lblMeniu);
    labels->addStretch(1);
    labels->addWidget(m_lblSourceForm);
    mainLayout()->insertLayout(1, labels);

    // Adds a button whose handler runs inside platform::guarded. Going in before the last two
    // items keeps the order of creation: with two items in the row the first button lands at index
    // 0, the next, now with three items, at index 1.
    auto button = [this](const QString &caption, auto handler) {
        auto *b = new QPushButton(caption, this);
        connect(b, &QPushButton::clicked, this, [this, handler] { platform::guarded([&] { handler(); }); });
        buttonRow()->insertWidget(buttonRow()->count() - 2, b); // before the stretch and "Ok"
        return b;
    };
    m_detaliata = button(u"ActualizareDetaliata"_s, [this] { ActualizareDetaliataClick(); });
    ui::enableWhenRegistered(m_detaliata, QString::fromLatin1(articleCardClass));
    m_personalizata = button(u"ActualizarePersonalizata"_s, [this] { ActualizarePersonalizataClick(); });
    ui::enableWhenRegistered(m_personalizata, u"TfrmArticolUpdate"_s);
    m_personalizareCautare = button(u"PersonalizareCautare"_s, [this] { PersonalizareCautareClick(); });
    m_printCodBare = button(u"PrintCodBare"_s, [this] { PrintCodBareClick(); });

    m_menu = new QMenu(this);
    // Adds a menu entry. A class name ties its availability to that window being registered; an
    // empty one is for entries that need no other window. The inner lambda copies `run`, because
    // the parameter is gone by the time the entry is clicked.
    auto item = [this](const QString &caption, const QString &className, std::function<void()> run) {
        QAction *a = m_menu->addAction(caption);
        if (!className.isEmpty())
            ui::enableWhenRegistered(a, className);
        connect(a, &QAction::triggered, this, [run] { platform::guarded([&] { run(); }); });
    };
    // These helpers return the handler instead of running it. The article is therefore read when
    // the entry is clicked, not when the menu is built, and the class name is captured by value.
    auto oneArticle = [this](const QString &className) {
        return [this, className] { showForArticle(className, currentArticol()); };
    };
    auto modal = [](const QString &className) { return [className] { showModal(className); }; };
    auto modeless = [](const QString &className) {
        return [className] { ui::FormRegistry::instance().show(className); };
    };
    item(u"Stoc Curent"_s, u"TfrmUJ_Stoc_Curent"_s, oneArticle(u"TfrmUJ_Stoc_Curent"_s));
    item(u"SituatieTitlu"_s, u"TfrmUJ_SituatieTitlu_art"_s, oneArticle(u"TfrmUJ_SituatieTitlu_art"_s));
    item(u"FisaMagTitlu"_s, u"TfrmUJ_FisaMag_art"_s, oneArticle(u"TfrmUJ_FisaMag_art"_s));
    item(u"ActualizarePreturiLaCurs"_s, u"Tfrmarticol_act_pret"_s, [this] { ActualizarePreturiLaCursClick(); });
    item(u"VizualizareIntrari"_s, u"TfrmArticolIntrari"_s, oneArticle(u"TfrmArticolIntrari"_s));
    item(u"VizualizareIstoricModificarePreturiVanzare"_s, u"TfrmArticol_Istoric_Pret"_s,
         oneArticle(u"TfrmArticol_Istoric_Pret"_s));
    item(u"ExportGrid"_s, {}, [this] { ExportGridClick(); });
    item(u"Articole cu grupa_articol care nu e frunza"_s, u"TfrmArticoleCuGrupa_articolNonFrunza"_s,
         modeless(u"TfrmArticoleCuGrupa_articolNonFrunza"_s));
    item(u"Actualizare CANA (medicamente)"_s, u"TfrmActualizareCana"_s, modeless(u"TfrmActualizareCana"_s));
    item(u"Listare etichete si coduri bare pentru articole cu coduri bare"_s,
         u"TfrmListareArticol_etichete_cod_bare"_s, modal(u"TfrmListareArticol_etichete_cod_bare"_s));
    item(u"Articole Detalii Animale"_s, u"TfrmArticoleDetaliiAnimale"_s, modeless(u"TfrmArticoleDetaliiAnimale"_s));
    item(u"Actualizare cod la producator"_s, u"TfrmImportExcelCodLaProducator"_s,
         modeless(u"TfrmImportExcelCodLaProducator"_s));
    item(u"Articole \u2013 Ultima aparitie in KUV"_s, u"TfrmExtragereArtUltimaApar"_s,
         modeless(u"TfrmExtragereArtUltimaApar"_s));
    item(u"&Help"_s, {}, [] {});

    // The three search inputs send their key presses through eventFilter first, so Enter can be
    // handled before the dialog sees it.
    m_text->installEventFilter(this);
    m_criteriu->installEventFilter(this);
    m_pozitie->installEventFilter(this);
    connect(m_cauta, &QPushButton::clicked, this, [this] { platform::guarded([this] { CautaClick(); }); });
    // Enter searches: it never hands the row over
    m_cauta->setDefault(true);
    grid()->setGroupByBoxVisible(false);
}

// Finds an entry by its exact text, with any "&" included, and gives nullptr when there is none.
QAction *TfrmArticol::menuAction(const QString &caption) const
{
    for (QAction *a : m_menu->actions())
        if (a->text() == caption)
            return a;
    return nullptr;
}

void TfrmArticol::keyPressEvent(QKeyEvent *event)
{
    // Enter inside the grid (a cell, a filter box) is the grid's: it never runs the search
    const int key = event->key();
    // An Enter that a cell editor or filter box does not consume travels up to the dialog, whose
    // default handling would click "Cauta". Accepting it stops that. The focus widget may be null,
    // hence the test.
    QWidget *focus = focusWidget();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && focus && grid()->isAncestorOf(focus)) {
        event->accept();
        return;
    }
    NomenclatureForm::keyPressEvent(event);
}

// Handles Enter in the search inputs and the left click on the menu label; everything else goes to
// the base form's filter.
bool TfrmArticol::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_text || watched == m_criteriu || watched == m_pozitie) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // the text box only searches; the combos do what the default button "Cauta" does
            if (watched == m_text)
                platform::guarded([this] { CautaArticol(); });
            else
                platform::guarded([this] { CautaClick(); });
            // Returning true ends the key press here. Passed on, it would reach the dialog and
            // click the default button, running the search a second time.
            return true;
        }
    }
    if (watched == m_lblMeniu && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        showMenu();
        return true;
    }
    return NomenclatureForm::eventFilter(watched, event);
}

// Changes the flag in a copy of the column list and gives the grid the list back only if the flag
// really differed, so showing the form again with the same setting leaves the columns alone.
void TfrmArticol::setArticolLangVisible(bool visible)
{
    QList<ui::ColumnSpec> columns = grid()->columns();
    bool changed = false;
    for (ui::ColumnSpec &c : columns)
        if (c.field == u"articol_lang"_s && c.visible != visible) {
            c.visible = visible;
            changed = true;
        }
    if (changed)
        grid()->setColumns(columns);
}

// Prepares the form at each show: active articles, cursor in the search text, the column for the
// name in the operator's language, the saved layout and the right to edit. It calls QDialog's
// handler directly and so passes over the one of NomenclatureForm.
void TfrmArticol::showEvent(QShowEvent *event)
{
    // Nothing is read on show: the last search stays until the next one.
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimised window is
    // restored. The operator's filter choice and focus must survive those.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        m_produse->setItemIndex(0);
        m_text->setFocus();
        m_text->selectAll();
        if (shell::gl().glda_nu_traducere_articol) {
            // With translated names in use the criterion is set to articol_lang at each show.
            // Otherwise the last criterion stays, and articol is filled in only when the box is
            // empty.
            m_criteriu->setCurrentText(u"articol_lang"_s);
            setArticolLangVisible(true);
        } else {
            if (m_criteriu->currentText().isEmpty())
                m_criteriu->setCurrentText(u"articol"_s);
            setArticolLangVisible(false);
        }
        // a restored layout shows its group footers; without one the grid keeps its design
        shell::restoreNewestLayout(grid(), u"ArticolCautare"_s);
        // the operator's right decides whether the rows may be changed here
        ui::EditableDataset &ds = dataset();
        // A row still being edited keeps the mode it was opened in; the right is applied at a
        // later show.
        if (!ds.isEditing())
            ds.setReadOnly(!shell::gl().glda_nu_adaugare_articol);
        // the card is there for "Ok" to hand over to
        if (ui::FormRegistry::instance().has(QString::fromLatin1(articleCardClass)))
            ui::FormRegistry::instance().get(QString::fromLatin1(articleCardClass));
    });
}

// Runs the search in a fixed order: check the criterion, write a changed row, close, set the new
// select and its parameters, open. A refused criterion leaves the current list as it was.
void TfrmArticol::CautaArticol()
{
    const QString criterion = searchColumn(m_criteriu->currentText(), articleSearchCriteria());
    if (criterion.isEmpty()) {
        platform::showMessage(
            u"Cautarea se face doar dupa articol, cod_art, isbn_carte, cod_bare, grupa_articol sau articol_lang"_s);
        return;
    }
    // Declared before the wait cursor, so it is destroyed after it: pending repaints run once the
    // normal cursor is back, and also when an exception ends the search. Key presses and clicks
    // are left waiting.
    struct Settle {
        ~Settle() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }
    } settle;
    platform::WaitCursor hourglass;
    ui::EditableDataset &ds = dataset();
    // If the post throws, the search ends here with the list still open, so the operator's changes
    // are not lost by the close below.
    if (ds.isEditing())
        ds.post(); // a changed row is written before the list is read again
    const int position = m_pozitie->findText(m_pozitie->currentText());
    // The parameters come after the new select because :p exists only in that text. The language
    // is bound anew for each search since headSql needs :pLang as well.
    ds.close();
    ds.setSelectSql(searchSql(criterion, m_produse->itemIndex()));
    ds.setParam(u"p"_s, searchPattern(m_text->text(), position));
    ds.setParam(u"pLang"_s, shell::gl().glLang);
    ds.open();
}

// The button's search, which also moves the focus on; Enter in the text box calls CautaArticol
// alone and leaves the focus there.
void TfrmArticol::CautaClick()
{
    CautaArticol();
    // the operator goes on in the filter row, in the second column shown
    const QList<int> order = grid()->visibleColumnOrder();
    // order[1] is the second column on screen, given as its index in the grid's column list, which
    // is the index filterRowBox expects. Without a second column or a filter row the grid takes
    // the focus.
    QLineEdit *box = order.size() > 1 ? filterRowBox(order[1]) : nullptr;
    if (box)
        box->setFocus(Qt::OtherFocusReason);
    else
        grid()->setFocus();
}

// Gives nullptr when the grid has no filter row or the index is out of range. Only direct children
// are taken, since a line edit nested deeper would shift the indexes.
QLineEdit *TfrmArticol::filterRowBox(int column) const
{
    auto *row = grid()->findChild<QWidget *>(u"FilterRow"_s);
    if (!row)
        return nullptr;
    // the boxes are the row's own line edits, one per column in the grid's column order
    const QList<QLineEdit *> boxes = row->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly);
    return column >= 0 && column < boxes.size() ? boxes[column] : nullptr;
}

// Empty when the dataset is closed, has no current row, or its current row is hidden by the grid's
// filter. The last case keeps actions from working on an article the operator cannot see. The cast
// is there because dataset() is not const.
QString TfrmArticol::currentArticol() const
{
    auto *self = const_cast<TfrmArticol *>(this);
    ui::EditableDataset &ds = self->dataset();
    if (!ds.isOpen() || ds.current() < 0 || grid()->engine().positionOf(ds.current()) < 0)
        return {};
    return ds.field(u"articol"_s).toString();
}

// Loads the current article into the card and returns true only if the card ends up holding
// exactly what the list chose. It returns false after telling the operator why, and throws when
// there is no usable card.
bool TfrmArticol::loadCard(bool readOnly)
{
    platform::WaitCursor hourglass;
    // Lets pending repaints through before the load; input is excluded so that a second click
    // cannot start another load from inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString cardClass = QString::fromLatin1(articleCardClass);
    QWidget *w = ui::FormRegistry::instance().get(cardClass);
    // A missing window and one that is not a HandOverCard both give null here and end in the same
    // error.
    auto *card = dynamic_cast<ui::HandOverCard *>(w);
    if (!card)
        throw platform::KuvError(u"Fereastra %1 nu exista"_s.arg(cardClass));
    ui::EditableDataset &cardDs = card->handOverDataset();
    if (cardDs.isEditing()) {
        // the card's pending row is neither dropped nor written behind the operator's back
        platform::showMessage(QString::fromUtf8(ui::commitOrRollbackMessage));
        return false;
    }
    ui::EditableDataset &ds = dataset();
    // Three cases follow: a visible current row is handed over, visible rows with none of them
    // current are refused, and an empty list goes on with an empty article, which leaves the card
    // without a row.
    const bool anyShown = !grid()->engine().rows().empty();
    const bool currentShown = ds.current() >= 0 && grid()->engine().positionOf(ds.current()) >= 0;
    if (anyShown && !currentShown) {
        platform::showMessage(QString::fromUtf8(ui::noRowChosenMessage));
        return false;
    }
    const QString articol = currentShown ? ds.field(u"articol"_s).toString() : QString();
    // A card with its own loadArticol does the loading itself; any other is reopened by its
    // pArticol parameter. The signature must be written without spaces, as the meta-object stores
    // it.
    if (w->metaObject()->indexOfMethod("loadArticol(QString,bool)") >= 0) {
        // The result of invokeMethod says only that the call was made. What loadArticol itself
        // returned is not fetched; the card's dataset is examined below instead.
        if (!QMetaObject::invokeMethod(w, "loadArticol", Qt::DirectConnection, Q_ARG(QString, articol),
                                       Q_ARG(bool, readOnly)))
            throw platform::KuvError(u"Fereastra %1 nu se deschide pentru un articol"_s.arg(cardClass));
    } else {
        cardDs.close();
        cardDs.setParam(u"pArticol"_s, articol);
        cardDs.setReadOnly(readOnly);
        cardDs.open();
    }
    // With a row chosen, the card must stand on the same article; if that was deleted meanwhile,
    // the card has no current row and this is false. With nothing chosen, the card must be empty.
    const bool held = currentShown ? cardDs.current() >= 0 && cardDs.field(u"articol"_s).toString() == articol
                                   : cardDs.current() < 0;
    if (!held) {
        // gone since the list was read: said so, and the list shows the table as it is now
        platform::showMessage(QString::fromUtf8(ui::rowGoneMessage));
        ds.refresh();
    }
    return held;
}

// Hands the row over and closes the list when it runs modally. A modeless list stays open with the
// card loaded.
void TfrmArticol::OkClick()
{
    bool held = false;
    // held starts as false, so an exception inside loadCard leaves the list open.
    platform::guarded([&] { held = loadCard(!shell::gl().glda_nu_adaugare_articol); });
    // mayClose comes last so that it is asked only when the list would really close. QDialog::done
    // is called directly because this class's done(1) leads back to OkClick and would recurse
    // without end.
    if (held && isModal() && mayClose())
        QDialog::done(1);
}

// Result 1 is QDialog::Accepted, so accepting the dialog by any route goes through the hand-over
// first. Other results, such as cancel, go straight to the base.
void TfrmArticol::done(int result)
{
    if (result == 1) {
        OkClick();
        return;
    }
    NomenclatureForm::done(result);
}

void TfrmArticol::ActualizareDetaliataClick()
{
    // Without the right to add articles the card is opened read only. A refused load has already
    // shown its message, so nothing more is said here.
    if (!loadCard(!shell::gl().glda_nu_adaugare_articol))
        return;
    QWidget *w = ui::FormRegistry::instance().get(QString::fromLatin1(articleCardClass));
    if (w->isVisible()) {
        // a card already shown (its "Cautare" opened this list) shows the article in front
        w->raise();
        w->activateWindow();
    } else if (auto *d = qobject_cast<QDialog *>(w)) {
        d->exec();
    } else {
        ui::FormRegistry::instance().show(QString::fromLatin1(articleCardClass));
    }
}

void TfrmArticol::ActualizarePersonalizataClick()
{
    showForArticle(u"TfrmArticolUpdate"_s, currentArticol());
}

void TfrmArticol::PersonalizareCautareClick()
{
    // The layout name must be the one showEvent restores from, or a style kept here would not be
    // found at the next show.
    shell::showGridStyle(u"ArticolCautare"_s, grid());
}

void TfrmArticol::PrintCodBareClick()
{
    printServiceLabel(QString::fromLatin1(codBareArtKind), currentArticol());
}

void TfrmArticol::ActualizarePreturiLaCursClick()
{
    // The right is read at the click, since the menu entry's availability depends on the window's
    // registration and not on the operator.
    if (!shell::gl().glda_nu_acces_la_politica_pret) {
        platform::showMessage(u"Nu aveti drepturi pe politica de pret!"_s);
        return;
    }
    showModal(u"Tfrmarticol_act_pret"_s);
}

void TfrmArticol::ExportGridClick()
{
    ui::Tfrm_Export_Grid *dlg = ui::frm_Export_Grid();
    // The grid must be set before exec, which blocks until the dialog closes.
    dlg->ExpGrid = grid();
    dlg->exec();
}

// Screen position of the menu: 500 pixels right of the window's left edge, level with the top of
// the label. A window at x 200 gets its menu at x 700.
QPoint TfrmArticol::menuPosition() const
{
    return {x() + 500, m_lblMeniu->mapToGlobal(QPoint(0, 0)).y()};
}

void TfrmArticol::showMenu()
{
    // popup returns at once; the chosen entry's handler runs later from the event loop.
    m_menu->popup(menuPosition());
}

TfrmAlegeTipizat::TfrmAlegeTipizat() : NomenclatureForm(alegeTipizatSpec())
{
    // shown before any caller set them: no kind, no rows
    dataset().setParam(u"pTipizat"_s, QString());
    dataset().setParam(u"pMoneda"_s, false);
}

// Has three results callers must tell apart: no value when pickThroughCard returns no card, an
// empty string when the card holds no row, as after "Ok" on an empty list, and otherwise the
// article.
std::optional<QString> pickArticol(QWidget *parent)
{
    ui::HandOverCard *card = pickThroughCard(u"TfrmArticol"_s, QString::fromLatin1(articleCardClass), parent);
    if (!card)
        return std::nullopt;
    ui::EditableDataset &ds = card->handOverDataset();
    return ds.current() >= 0 ? ds.field(u"articol"_s).toString() : QString();
}

// Must run before the forms are asked for by name. pickArticol looks the list up as "TfrmArticol",
// so the names here and there have to agree.
void registerArticleList()
{
    ui::registerForm<TfrmArticol>(u"TfrmArticol"_s);
    ui::registerForm<TfrmAlegeTipizat>(u"TfrmAlegeTipizat"_s);
}

} // namespace masterdata
