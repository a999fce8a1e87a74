/*
 * Builds the partner card and keeps its fiscal code checked. The constructor describes the card to
 * the base class as data (query, key, fields, satellite windows) and then adds the fiscal and
 * register buttons. A row becoming current, or the cod_cci box being left, runs VerificareCodCCI,
 * which records its verdict in m_codCciRed; the VAT-at-collection steps read that flag straight
 * after running the check again. AnafClick lets the server write the partner and then reads it
 * back, while the two company lookups fill m_raspunsuri, show a dialog and copy accepted values
 * into the row without posting it.
 */
#include "masterdata/partner/frm_partener_forma.h"

#include "masterdata/partner/frm_cui_lookup.h"
#include "services/report/frm_procedures.h"

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "platform/wait_cursor.h"
#include "services/anaf/proc_verif_anaf.h"
#include "db/dm_kuv.h"
#include "shell/login_state.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/translation_hook.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::FieldKind;
using ui::RecordField;

namespace {

// The partner's name is the key of the table, so the card is opened by name. The placeholder must
// stay spelled like keyParam below, and like the parameter the partner list sets when it hands a
// row over.
const QString cardSql = u"select * from partener where partener = :pPartener"_s;
const QString keyParam = u"pPartener"_s;
const QString detaliiMessage =
    u"CodCCI Romania se completeaza doar pentru firmele care nu sunt din Romania si nu sunt stabilite in Romania."_s;

// The partner's satellite windows and how each learns the card's partner.
QList<ui::SideWindow> satellites()
{
    using ui::SideHandOver;
    // Each entry gives the button caption, the class name looked up in the form registry, and the
    // way the partner is passed. "Conturi Bancare" is the one entry handed over through a
    // property, so it alone names that property, vPartener.
    return {
        {u"Puncte de Lucru"_s, u"TfrmPartener_Punct_Lucru_Partener"_s, SideHandOver::Master, {}, true},
        {u"Limita de Creditare"_s, u"TfrmPartener_LimitaCreditare"_s, SideHandOver::Nothing, {}, true}, // the card's own row
        {u"Bonitate"_s, u"TfrmClienti_Nesolvabili"_s, SideHandOver::Master, {}, true},
        {u"Delegati"_s, u"TfrmPartener_delegat_Partener"_s, SideHandOver::Master, {}, true},
        {u"Banca mea la Partener"_s, u"TfrmPartener_Eu_Banca"_s, SideHandOver::Master, {}, true},
        {u"Conturi Bancare"_s, u"TfrmPartener_Banca"_s, SideHandOver::Property, u"vPartener"_s, true},
        {u"Persoane de Contact"_s, u"TfrmPartenerContact"_s, SideHandOver::Master, {}, true},
        {u"Conturi Contabile"_s, u"TfrmPartenerConta"_s, SideHandOver::Master, {}, true},
        {u"Alte Informatii"_s, u"Tfrmpartener_AlteInformatii"_s, SideHandOver::Nothing, {}, false}, // the card's own row
        {u"Partener Raportare"_s, u"TfrmPartenerRaportare"_s, SideHandOver::Nothing, {}, false},     // the card's own row
        {u"Cifra de Afaceri"_s, u"TfrmPartenerCifraAfaceri"_s, SideHandOver::Frm, {}, false},
        {u"Adrese FTP"_s, u"TfrmPartenerFtpUser"_s, SideHandOver::Param, {}, true},
        {u"Entitati Publice"_s, u"TfrmEntitatiPublice"_s, SideHandOver::Nothing, {}, true},
    };
}

// Builds the description of a text field. A picker is the class name of the window that offers
// values for the field; leaving it out stores an empty name.
RecordField text(const char *field, const char *caption, const QString &group, int length, const char *picker = nullptr)
{
    return {.field = QLatin1String(field), .caption = QString::fromUtf8(caption), .group = group, .length = length,
            .picker = picker ? QLatin1String(picker) : QString()};
}

// The counterpart of text() for fields whose editor depends on a kind, such as a check box, date,
// number or memo. It sets neither a length nor a picker.
RecordField ofKind(const char *field, const char *caption, const QString &group, FieldKind kind)
{
    return {.field = QLatin1String(field), .caption = QString::fromUtf8(caption), .group = group, .kind = kind};
}

// Builds the field list from top to bottom, tagging each field with the caption of its group box.
// The captions, blanks included, also serve as lookup names: the constructor finds the "
// Fiscalitate " box by exactly that text, so a change here must be repeated there.
QList<RecordField> cardFields()
{
    const QString none;
    const QString fiscal = u" Fiscalitate "_s;
    const QString tip = u" *Tip partener "_s;
    const QString adresa = u" Adresa noua"_s;
    const QString veche = u" Adresa veche (nu se mai foloseste) "_s;
    const QString implicite = u" Informatii Implicite - Preferate (Clienti) "_s;
    const QString delegat = u" Delegat "_s;
    const QString altele = u"Altele"_s;
    const QString alte = u" Alte Informatii "_s;
    QList<RecordField> f{
        text("partener", "Partener", none, 100),
        {.field = u"data_ins"_s, .caption = u"DataIns"_s, .kind = FieldKind::Date, .readOnly = true},
        ofKind("discontinued", "*Discontinued", none, FieldKind::Check),
        ofKind("partener_obs", "Observatii", none, FieldKind::Memo),
        ofKind("partener_id", "PartenerID", none, FieldKind::Integer),
        ofKind("partener_id_ext", "PartenerIDext", none, FieldKind::Integer),
        text("cine_ins", "CineIns", none, 100),

        text("cod_cci", "CodCCI", fiscal, 15),
        text("atribut_fiscal", "AtributFiscal", fiscal, 3),
        text("reg_comert_jud", "RegComJud", fiscal, 5),
        text("reg_comert_nr", "RegComNr", fiscal, 7),
        ofKind("reg_comert_data", "RegComData", fiscal, FieldKind::Date),
        text("reg_comert_nr_ord", "RegComNrOrd", fiscal, 30),
        text("nr_autorizatie_alcool", "NrAutorizatieAlcool", fiscal, 30),
        ofKind("data_e_fact", "DataEFactura", fiscal, FieldKind::Date),
    };
    // Pairs of column name and caption, all shown as check boxes in the partner-type group. A new
    // flag needs just one more pair here, provided the column exists in partener, because the
    // card's query selects all columns.
    const char *const flags[][2] = {
        {"da_nu_furnizor", "Furnizor"}, {"da_nu_client", "Client"}, {"da_nu_destinatar", "Destinatar"},
        {"da_nu_persoana_juridica", "PersJuridica"}, {"da_nu_producator", "Producator"},
        {"da_nu_deb_cred", "Debitor/Creditor"}, {"da_nu_benef_taxe", "BeneficiarTaxe"},
        {"da_nu_asigurator", "Asigurator"}, {"da_nu_intermed_fin", "IntermediarFinanciar"},
        {"da_nu_platitor_tva", "PlatitorTva"}, {"da_nu_holding", "Da/NuHolding"},
        {"da_nu_indexare_inflatie", "IndexareInflatie"}, {"da_nu_afiliat_fiscal", "AfiliatFiscal"},
        {"da_nu_bugetar", "Bugetar"},
    };
    for (const auto &flag : flags)
        f << ofKind(flag[0], flag[1], tip, FieldKind::Check);
    f << text("telefon", "Telefon", adresa, 50) << text("email_adr", "Email", adresa, 100)
      << text("web_adr", "Web", adresa, 50) << text("ftp_adr", "Ftp", adresa, 50)
      << text("tara", "Tara", adresa, 3, "TfrmTara") << text("judet_ro", "Judet", adresa, 15)
      << text("localit", "Localitate", adresa, 30, "TfrmLocalitate") << text("adresa", "Adresa", adresa, 100)
      << text("adresa_corespondenta", "AdresaCorespondenta", adresa, 100) << text("strada", "Strada", adresa, 50)
      << text("nr_strada", "NrStrada", adresa, 10) << text("bloc", "Bloc", adresa, 10)
      << text("scara", "Scara", adresa, 5) << text("etaj", "Etaj", adresa, 5) << text("apt", "Apt", adresa, 5)
      << text("sector", "Sector", adresa, 1) << text("cod_postal_adresa", "CodPostal", adresa, 6)
      << text("gln", "GLN", adresa, 13);
    // the structured address: one picker fills locality, county, county code and country code
    RecordField localitate = text("adr_localitate", "Localitate", veche, 0, "Tfrmlocalitate_judet_tara");
    // pickerFields and targetFields are matched by position, so their order must agree: the
    // picker's localitate goes to adr_localitate, cod_iso_tara to adr_cod_iso_tara, cod_judet to
    // adr_cod_iso_judet and judet to adr_judet. Reordering one list alone would put, for example,
    // a county name in the country code.
    localitate.pickerFields = {u"localitate"_s, u"cod_iso_tara"_s, u"cod_judet"_s, u"judet"_s};
    localitate.targetFields = {u"adr_localitate"_s, u"adr_cod_iso_tara"_s, u"adr_cod_iso_judet"_s, u"adr_judet"_s};
    RecordField isoTara = text("adr_cod_iso_tara", "CodIsoTara", veche, 0, "TfrmIsoTara");
    // The picker calls its column cod_tara while the card's field is adr_cod_iso_tara, so the
    // source column has to be named explicitly.
    isoTara.pickerFields = {u"cod_tara"_s};
    f << localitate << text("adr_judet", "Judet", veche, 0) << text("adr_cod_iso_judet", "CodIsoJudet", veche, 0)
      << isoTara << text("adr_strada", "Strada", veche, 0) << text("adr_nr_strada", "NrStrada", veche, 0)
      << ofKind("adr_adresa", "Adresa", veche, FieldKind::Memo);

    // the defaults for documents: the delegate's and the others, two groups inside one
    const qsizetype defaultsFrom = f.size();
    f << text("delegat_nume_default", "Nume", delegat, 50) << text("delegat_ci_serie_default", "CI Serie", delegat, 3)
      << text("delegat_ci_nr_default", "CI Nr", delegat, 25) << text("delegat_ci_elib_default", "CI Eliberat", delegat, 25)
      << text("transport_mijloc_default", "MijlocTransport", delegat, 25)
      << text("transport_nr_default", "NrTransport", delegat, 25);

    RecordField comisionar = text("comisionar_default", "Comisionar", altele, 100, "TfrmEmitenti");
    comisionar.pickerFields = {u"emitent"_s};
    // The picker opens with its own query, so that it offers just the emitent rows marked
    // este_comisionar instead of the whole table.
    comisionar.pickerCall = [] { return ui::PickerCall{.selectSql = u"select * from emitent where este_comisionar"_s}; };
    RecordField moneda = text("moneda_default", "Moneda", altele, 3, "TfrmMoneda");
    moneda.pickerFields = {u"moneda"_s};
    f << comisionar << text("tip_dealer", "TipDealer", altele, 15, "TfrmTip_Dealer")
      << ofKind("nr_zile_scadenta_default", "NrZileScadenta", altele, FieldKind::Integer)
      << text("comis_volum_vinz_client", "ComisVolumVinzClient", altele, 25, "TfrmComis_volum_vinz_client")
      << text("politica_pret", "PoliticaPret", altele, 10, "TfrmPolitica_Pret")
      << ofKind("proc_penaliz_intirziere_default", "%PenalizareIntarziere", altele, FieldKind::Number) << moneda;
    // Moves the fields added since defaultsFrom one level down. A field such as
    // delegat_nume_default was created with group " Delegat "; here that caption becomes its
    // subgroup and the shared defaults box becomes its group. The subgroup must be copied first,
    // since the next statement overwrites the group. Fields that belong among the defaults have to
    // be appended between defaultsFrom and this loop.
    for (qsizetype i = defaultsFrom; i < f.size(); ++i) {
        f[i].subgroup = f[i].group;
        f[i].group = implicite;
    }

    RecordField livrare = text("mod_livrare_marfa_default", "ModLivrareMarfa", alte, 25, "TfrmModLivrareMarfa");
    livrare.pickerFields = {u"mod_livrare_marfa"_s};
    f << text("gr_partener", "GrupaPartener", alte, 25, "TfrmGr_Partener")
      << text("cod_eu_la_partener", "CodEuLaPartener", alte, 25) << text("cod_partener", "CodPartener", alte, 25)
      << text("tip_transfer_marfa", "TipTransferMarfa", alte, 25, "TfrmTip_transfer_marfa") << livrare
      << text("cod_cci_ro", "Cod CCI in RO", alte, 15)
      << ofKind("procent_nr_zile_expirare_maxim", "%NrZileExpirareMaxim", alte, FieldKind::Number);
    return f;
}

} // namespace

TfrmPartenerForma::AuthorityHosts &TfrmPartenerForma::authorityHosts()
{
    // One set of hosts shared by all cards, created on the first call and returned by reference.
    // Because the link buttons ask for it at the moment of the click, a host changed later also
    // takes effect on cards that already exist.
    static AuthorityHosts hosts;
    return hosts;
}

// The base class receives the whole description first, so the editors and group boxes can be
// looked up by name in the body. The body then sets the dataset rules, connects the code check and
// adds the buttons that the field list cannot express.
TfrmPartenerForma::TfrmPartenerForma()
    : CardForm({
          .objectName = u"frmPartenerForma"_s,
          .data = {.selectSql = cardSql, .table = u"partener"_s, .keys = {u"partener"_s}},
          .keyParam = keyParam,
          .fields = cardFields(),
          .sideWindows = satellites(),
          // the partner-reporting window closes with the card, also when the card stays open
          .closedWithCard = {u"TfrmPartenerRaportare"_s},
      })
{
    ui::EditableDataset &ds = dataset();
    // The flag grants the right to add and change partners, hence the negation. openPartner
    // applies the same rule again for each partner it loads.
    ds.setReadOnly(!shell::gl().glda_nu_adaugare_partener);
    // Gives a new row its starting values. data_ins is read only on the card, so the operator
    // cannot type it and it has to be filled here.
    ds.onNewRecord = [](ui::EditableDataset &ds) {
        ds.setField(u"discontinued"_s, false);
        ds.setField(u"data_ins"_s, platform::today());
    };
    // Turns a code made of blanks, such as "   ", into null just before the row is written. The
    // other methods test cod_cci with isNull() to decide whether there is a code at all. A field
    // that is already null is left alone, so it is not set again without need.
    ds.beforePost = [](ui::EditableDataset &ds) {
        // partners without a fiscal code hold none rather than blanks
        if (ds.field(u"cod_cci"_s).toString().trimmed().isEmpty() && !ds.field(u"cod_cci"_s).isNull())
            ds.setField(u"cod_cci"_s, QVariant());
    };

    // The signal comes for whichever editor is left, so the field name is compared first. Checking
    // when the box is left, rather than at each key press, avoids a database query for every
    // character typed.
    connect(&binding(), &ui::RecordBinding::editorLeft, this, [this](const QString &field) {
        if (field == QLatin1String("cod_cci"))
            platform::guarded([this] { VerificareCodCCI(); });
    });
    // A different row brings a different code, so the colour and the flag left by the previous
    // partner must be worked out again.
    connect(&ds, &ui::EditableDataset::currentChanged, this, [this] { platform::guarded([this] { VerificareCodCCI(); }); });

    // Adapts a handler without parameters to addButton. The handler is copied into the stored
    // function because the click comes long after this constructor has returned.
    auto pushButton = [this](const QString &caption, QWidget *parent, auto slot) {
        return addButton(caption, parent, [slot] { slot(); });
    };

    // The e-mail picture beside the address.
    if (binding().editor(u"email_adr"_s)) {
        m_email = new QToolButton(this);
        m_email->setObjectName(u"imgEmail"_s);
        m_email->setText(QString::fromUtf8("\u2709"));
        m_email->setToolTip(u"Mailto:"_s);
        m_email->setProperty("kuvNoTranslate", true);
        connect(m_email, &QToolButton::clicked, this, [this] {
            platform::guarded([this] {
                // The address is read at the click, from the row current at that time. Without a
                // row the link is just "Mailto:" with no recipient.
                const QString address = dataset().current() >= 0 ? dataset().field(u"email_adr"_s).toString() : QString();
                openLink(u"Mailto:"_s + address);
            });
        });
        placeBeside(u"email_adr"_s, m_email);
    }

    // " Fiscalitate ": "Detalii", the taxpayer lookup and the authorities' pages.
    if (QGroupBox *fiscal = binding().group(u" Fiscalitate "_s)) {
        // The cast is not checked at run time. It relies on the binding laying out its group boxes
        // with a QFormLayout, which is also what makes addRow available below.
        auto *fl = static_cast<QFormLayout *>(fiscal->layout());
        auto *row = new QWidget(fiscal);
        auto *hl = new QHBoxLayout(row);
        hl->setContentsMargins(0, 0, 0, 0);
        // The hint needs nothing from the card, so this handler captures nothing and works without
        // a current row.
        hl->addWidget(pushButton(u"Detalii"_s, row, [] { platform::showMessage(detaliiMessage); }));
        hl->addWidget(pushButton(u"ANAF"_s, row, [this] { AnafClick(); }));
        auto *mf = pushButton(u"mFinante"_s, row, [this] { openLink(authorityHosts().mFinante + u"/agenticod.html"_s); });
        auto *onrc = pushButton(u"ONRC"_s, row, [this] { openLink(authorityHosts().onrc + u"/ONRCPortalWeb/ONRCPortal.portal"_s); });
        onrc->setToolTip(u"Portalul ONRC: autentificare ca vizitator"_s);
        for (QPushButton *link : {mf, onrc})
            link->setFlat(true);
        hl->addWidget(mf);
        hl->addWidget(onrc);
        // the company lookups: kept hidden, reachable from code only
        auto *openApi = pushButton(u"OpenApi"_s, row, [this] { OpenApiClick(); });
        openApi->setToolTip(u"Verificare OpenApi (neoficiala)"_s);
        // A hidden widget takes no room in the layout, yet it remains a child of the row with its
        // click connected, so code can still find and trigger it.
        openApi->hide();
        auto *mfVechi = pushButton(u"M. FinanteVechi"_s, row, [this] { MFinanteVechiClick(); });
        mfVechi->hide();
        hl->addWidget(openApi);
        hl->addWidget(mfVechi);
        fl->addRow(row);
    }

    // The authorities' registers of VAT at collection, inactive taxpayers and split VAT.
    auto *registers = new QHBoxLayout;
    // Puts finished buttons into a titled box and the box into the row of registers. The buttons
    // are created with the card as parent, so they are moved to the box here. The lambda captures
    // by reference and is therefore fit for use inside this constructor alone.
    auto group = [&](const QString &caption, const QList<QPushButton *> &buttons) {
        auto *box = new QGroupBox(caption, this);
        auto *hl = new QHBoxLayout(box);
        for (QPushButton *b : buttons) {
            b->setParent(box);
            hl->addWidget(b);
        }
        registers->addWidget(box);
    };
    QPushButton *tvaInc = pushButton(u"ANAF"_s, this, [this] { openLink(authorityHosts().anaf + u"/IncasareTva/index.jsp"_s); });
    // Several buttons carry the caption "ANAF", so this one and the one for inactive taxpayers get
    // object names of their own to tell them apart.
    tvaInc->setObjectName(u"ANAF TVA la incasare"_s);
    tvaInc->setFlat(true);
    QPushButton *kuv = pushButton(u"KUV"_s, this, [this] { KuvClick(); });
    kuv->setToolTip(u"Verificare plata TVA la incasare in KUV"_s);
    kuv->setFlat(true);
    // The button depends on the very window that KuvClick opens at its end, so it follows the
    // registration of that class.
    ui::enableWhenRegistered(kuv, u"TfrmPartenerCifraAfaceri"_s);
    group(u" Verificare plata TVA la incasare "_s, {tvaInc, kuv});
    QPushButton *inactivi = pushButton(u"ANAF"_s, this, [this] { openLink(authorityHosts().anaf + u"/inactivi"_s); });
    inactivi->setObjectName(u"ANAF Agenti inactivati"_s);
    inactivi->setFlat(true);
    group(u" Agenti inactivati "_s, {inactivi});
    group(u"ANAF split TVA"_s,
          {pushButton(u"Aplica"_s, this, [this] { openLink(authorityHosts().anaf + u"/RegPlataDefalcataTVA/"_s); }),
           pushButton(u"Iban"_s, this, [this] { openLink(authorityHosts().anaf + u"/ContIBANTVA/"_s); })});
    registers->addStretch(1);
    // The registers are added after the fields and before the satellite buttons and the navigator;
    // the order of these calls is the order in which the parts are added to the card.
    mainLayout()->addLayout(registers);

    // The partner's satellite windows; a window not built yet keeps its button disabled.
    addSideWindowButtons(7);

    // The navigator: a new partner, "Commit", "RollBack", read again.
    addNavigator({{u"+"_s, u"Adauga"_s, [this] { Adauga(); }},
                  {u"Commit"_s, u"Commit"_s, [this] { Commit(); }},
                  {u"RollBack"_s, u"RollBack"_s, [this] { RollBack(); }},
                  {u"Refresh"_s, u"Reciteste"_s, [this] { dataset().refresh(); }}});
}

TfrmPartenerForma::~TfrmPartenerForma() = default;

void TfrmPartenerForma::openPartner(const QVariant &partener)
{
    // The last argument says whether the card is read only. The right is read at each call, so a
    // card that is used again follows the present login state and not the one at its creation.
    openKey(partener, !shell::gl().glda_nu_adaugare_partener);
}

void TfrmPartenerForma::showForPartner(const QString &partener)
{
    // The row is loaded first because exec() does not return until the card is closed.
    openPartner(partener);
    exec();
}

void TfrmPartenerForma::rowPosted()
{
    // By now the row is already written. That is why the history query in the called method
    // reports its error in a message instead of passing it on.
    VerificareTvaLaIncasare();
}

void TfrmPartenerForma::openLink(const QString &address)
{
    // The address goes to the platform's shell with the verb "open", so the same call serves web
    // pages and "Mailto:" addresses.
    platform::shell().execute(this, u"open"_s, address);
}

namespace {

// The alias after each function is the column name that VerificareCodCCI reads back: PostgreSQL
// names the single column of a scalar function in FROM after its alias. Renaming an alias means
// renaming it at the reading side too.
const QString eCuiValidSql = u"select * from o_gen_is_valid_cui(:p_cui) as cui_corect"_s;
const QString eCnpSql = u"select * from s_este_cnp(:p_cui) as cnp_corect"_s;
const QString cuiAtributFiscalSql = u"SELECT * FROM o_cui_atribut_fiscal(:pcuiatributfiscal)"_s;
// Matches the code both bare and with the country prefix. For pCui "123" a partner stored as "123"
// and one stored as "RO123" both count as existing.
const QString existaPartenerSql =
    u"select exists(select * from partener where cod_cci = :pCui or cod_cci = 'RO'||:pCui) as exista_partener ;"_s;
const QString tvaLaIncasareSql = u"SELECT * FROM o_partener_aplic_tva_la_incas_mf_kuv(:pcodcci)"_s;
const QString cifraAfaceriAreRanduriSql = u"select exists(select * from eu_cifra_afaceri) as are_randuri"_s;
// Selects the rows carrying the latest data_schimbare_plafon. If several share that date, the
// caller looks at the first one returned.
const QString cifraAfaceriUltimaSql = u"select * from eu_cifra_afaceri where data_schimbare_plafon = "
                                      u"(select max(data_schimbare_plafon) from eu_cifra_afaceri)"_s;
const QString cifraAfaceriNecompletata = u"Atentie, eu_cifra_afaceri necompletata!"_s;

// Reads a yes/no answer from the first row. An empty result counts as false, so a check that
// returns nothing is treated as failed.
bool firstBool(const db::RowSet &rows, const QString &column)
{
    return !rows.isEmpty() && rows.value(0, column).toBool();
}

bool cifraAfaceriAreRanduri()
{
    return firstBool(db::dmKUV().query(db::Conn::pgConn, cifraAfaceriAreRanduriSql), u"are_randuri"_s);
}

} // namespace

// The numeric code of a fiscal code as typed ("RO 123" gives "123").
QString TfrmPartenerForma::cuiNumeric(const QString &codTastat)
{
    // The database function splits the code; the text is put in upper case first, so "ro 123" is
    // sent as "RO 123". When no row comes back the result is an empty string, which callers
    // receive without an error.
    const db::RowSet rows =
        db::dmKUV().query(db::Conn::pgConn, cuiAtributFiscalSql, {{u"pcuiatributfiscal"_s, codTastat.toUpper()}});
    return rows.isEmpty() ? QString() : rows.value(0, u"pcui"_s).toString();
}

// Tests the current row's code and leaves the verdict in m_codCciRed and in the text colour of the
// box; nothing is returned. With no current row it changes neither, so callers that go on to read
// the flag make sure of a row beforehand.
void TfrmPartenerForma::VerificareCodCCI()
{
    if (!dataset().isOpen() || dataset().current() < 0)
        return;
    const QVariant codField = dataset().field(u"cod_cci"_s);
    const QString cod = codField.toString();
    const QVariant tara = dataset().field(u"tara"_s);
    bool valid = true;
    // Runs one of the validity queries on the code. A null code is sent as a variant that holds a
    // string, so the parameter keeps its text type.
    const auto test = [&](const QString &sql, const QString &column) {
        return firstBool(db::dmKUV().query(db::Conn::pgConn, sql, {{u"p_cui"_s, codField.isNull() ? QVariant(QString()) : codField}}),
                         column);
    };
    // The order of the cases matters. "RO123" is tested as a company code whatever the country
    // says. "123" with country "DE" passes without a query. "123" with an empty country or "RO" is
    // tested as a company code when da_nu_persoana_juridica is set, and as a personal code
    // otherwise. The prefix comparison is case sensitive.
    if (cod.left(2) == QLatin1String("RO"))
        valid = test(eCuiValidSql, u"cui_corect"_s);
    else if (!tara.isNull() && tara.toString() != QLatin1String("RO"))
        valid = true; // a foreign partner is not tested
    else if (dataset().field(u"da_nu_persoana_juridica"_s).toBool())
        valid = test(eCuiValidSql, u"cui_corect"_s);
    else
        valid = test(eCnpSql, u"cnp_corect"_s);
    // The verdict is kept apart from the colour, so it is available even when the card has no
    // editor for the code.
    m_codCciRed = !valid;
    if (QWidget *box = binding().editor(u"cod_cci"_s)) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, valid ? QColor(Qt::black) : QColor(Qt::red));
        box->setPalette(palette);
    }
}

// Refreshes the VAT-at-collection history of a supplier after a post. It passes a chain of
// conditions and stops quietly at most of them: a code must be present and valid, the partner must
// be a supplier, and eu_cifra_afaceri must have rows, the newest of them without
// da_nu_tva_la_incasare. Local tests on the row come before those that need further queries.
void TfrmPartenerForma::VerificareTvaLaIncasare()
{
    platform::WaitCursor wait;
    if (!dataset().isOpen() || dataset().current() < 0 || dataset().field(u"cod_cci"_s).isNull())
        return;
    // Run again here because m_codCciRed holds the result of the last check, and the row may have
    // changed since then.
    VerificareCodCCI();
    if (m_codCciRed)
        return;
    if (!dataset().field(u"da_nu_furnizor"_s).toBool())
        return;
    if (!cifraAfaceriAreRanduri()) {
        // The message waits for the operator, so the hourglass gives way to an arrow. Qt keeps
        // override cursors on a stack; one removed and one added leave its depth unchanged for
        // whatever is restored at the end of the method.
        QApplication::restoreOverrideCursor();
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        platform::showMessage(cifraAfaceriNecompletata);
        return;
    }
    const db::RowSet ultima = db::dmKUV().query(db::Conn::pgConn, cifraAfaceriUltimaSql);
    if (ultima.isEmpty() || ultima.value(0, u"da_nu_tva_la_incasare"_s).toBool())
        return;
    try {
        // The query is run for its effect on the server and its rows are not used here. Only this
        // call is inside the try block; errors from the queries above it are passed on to the
        // caller.
        db::dmKUV().query(db::Conn::pgConn, tvaLaIncasareSql, {{u"pcodcci"_s, dataset().field(u"cod_cci"_s)}});
    } catch (const platform::KuvError &e) {
        // the post stands; the operator learns why the history was not refreshed
        platform::showMessage(e.message());
    }
}

// Fetches the taxpayer's data by code and has the server store it, then makes the card show the
// stored partner. It works from a card at rest or from a new row; a row being edited is turned
// away at the start.
void TfrmPartenerForma::AnafClick()
{
    // the server writes the partner it finds: not on a card the operator may only look at
    requireChangeRight();
    // The steps at the end cancel or read the row again, which would drop changes not yet posted.
    // A new row is let through, because this lookup is also a way to create a partner.
    if (dataset().state() == ui::EditableDataset::State::Edit) {
        platform::showMessage(u"Apasati Commit sau RollBack.."_s);
        return;
    }
    platform::WaitCursor wait;
    if (!dataset().isOpen() || dataset().current() < 0 || dataset().field(u"cod_cci"_s).isNull()) {
        platform::showMessage(u"Completati CUI-ul!"_s);
        return;
    }
    // The text in the box wins over the field, since it may have been typed after the field was
    // last updated. The field itself must still hold a value, as tested above.
    QString codTastat = dataset().field(u"cod_cci"_s).toString();
    if (auto *le = qobject_cast<QLineEdit *>(binding().editor(u"cod_cci"_s)))
        codTastat = le->text();
    const QString pCui = cuiNumeric(codTastat);
    // An existing card may of course match its own code, so duplicates are looked for only while a
    // new row is being added. The test comes before the request to ANAF, and a match ends the
    // method with an error naming the code.
    if (dataset().state() == ui::EditableDataset::State::Insert) {
        const db::RowSet exista = db::dmKUV().query(db::Conn::pgConn, existaPartenerSql, {{u"pCui"_s, pCui}});
        if (firstBool(exista, u"exista_partener"_s))
            throw platform::KuvError(u"Exista deja un partener/parteneri cu acest CUI = "_s + pCui);
    }
    QString msgStatus;
    QString raspunsANAF;
    // The first two arguments are filled by the call: a status text, where anything but empty
    // means failure, and the raw answer passed to the database below.
    anaf::proc_VerifANAF(msgStatus, raspunsANAF, pCui);
    if (!msgStatus.isEmpty())
        throw platform::KuvError(msgStatus);

    // The order is fixed: this call hands the answer to the server with the request to write the
    // partner, and dsTempAnafCui is opened afterwards to learn what came of it.
    db::dmKUV().open(db::TdmKUV::o_anaf_json_orm, {{u"praspunsanaf"_s, raspunsANAF}, {u"pinsupdpartener"_s, true}});
    const db::RowSet temp = db::dmKUV().open(db::TdmKUV::dsTempAnafCui);
    if (temp.rowCount() == 1) {
        // A count of 1 means the partner was newly inserted, so the card must move to a key it did
        // not have before. Otherwise the partner already existed and reading the current row again
        // is enough.
        if (temp.value(0, u"nr_ins"_s).toInt() == 1) {
            // The server has already written the partner, so the row started by hand is discarded;
            // posting it as well would try to add the partner a second time.
            if (dataset().isEditing())
                dataset().cancel();
            dataset().close();
            // The key is the name without diacritics as the server returned it, not what the
            // operator typed. It is set between close() and open(), so that the query runs with
            // the new value.
            dataset().setParam(keyParam, temp.value(0, u"denumire_fara_diacritice"_s));
            dataset().open();
        } else {
            if (dataset().isEditing())
                dataset().cancel();
            dataset().refresh();
        }
        platform::showMessage(u"Datele au fost preluate de la ANAF."_s);
    } else if (temp.rowCount() == 0) {
        // No row came back, so the raw answer is shown under the message to let the operator see
        // what ANAF replied.
        platform::showMessage(u"Cui negasit."_s + QChar(u'\r') + u"Raspuns ANAF = "_s + raspunsANAF);
    }
}

// Refreshes the history on request and shows it. Unlike the check after a post, it does not ask
// whether the partner is a supplier or what the newest eu_cifra_afaceri row says, and a database
// error is passed on, so the window is not opened after a failed refresh.
void TfrmPartenerForma::KuvClick()
{
    platform::WaitCursor wait;
    if (!dataset().isOpen() || dataset().current() < 0 || dataset().field(u"cod_cci"_s).isNull())
        return;
    VerificareCodCCI();
    if (m_codCciRed)
        return;
    if (!cifraAfaceriAreRanduri()) {
        platform::showMessage(cifraAfaceriNecompletata);
        return;
    }
    db::dmKUV().query(db::Conn::pgConn, tvaLaIncasareSql, {{u"pcodcci"_s, dataset().field(u"cod_cci"_s)}});
    QWidget *w = ui::FormRegistry::instance().get(u"TfrmPartenerCifraAfaceri"_s);
    if (!w)
        return; // not built yet: its "KUV" stays disabled
    // Names this card as the opener. It is set before the window is shown, so the value is already
    // there when the window appears.
    w->setProperty("frm", u"frmPartenerForma"_s);
    ui::FormRegistry::instance().show(u"TfrmPartenerCifraAfaceri"_s);
}

namespace {

// Fetches a dialog from the registry as its real type. The cast gives null both for a window that
// is not there and for one of another class, and both end in the error, so callers may use the
// result without a test.
template <typename Dialog>
Dialog *lookupDialog(const QString &className)
{
    auto *d = qobject_cast<Dialog *>(ui::FormRegistry::instance().get(className));
    if (!d)
        throw platform::KuvError(QStringLiteral("Fereastra %1 nu exista").arg(className));
    return d;
}

} // namespace

// A lookup by the fiscal code as typed in its box: without a code on the row it says so and
// starts nothing; otherwise the answers of an earlier lookup are forgotten.
bool TfrmPartenerForma::startLookup()
{
    if (!dataset().isOpen() || dataset().current() < 0 || dataset().field(u"cod_cci"_s).isNull()) {
        platform::showMessage(u"Completati CUI-ul!"_s);
        return false;
    }
    QString codTastat = dataset().field(u"cod_cci"_s).toString();
    if (auto *le = qobject_cast<QLineEdit *>(binding().editor(u"cod_cci"_s)))
        codTastat = le->text();
    // Cleared only after the code test, so a lookup that is refused leaves the earlier answers in
    // place. Assigning a fresh structure empties both services' answers at once, and a dialog
    // cannot show data of the previous partner.
    m_raspunsuri = Raspunsuri{};
    m_raspunsuri.pCui = cuiNumeric(codTastat);
    return true;
}

// Asks the company-data service, lets the operator choose in the dialog, and copies the choice
// into the row. Leaving the dialog other than by accepting it returns before the row is touched.
void TfrmPartenerForma::OpenApiClick()
{
    if (!startLookup())
        return;
    auto *dialog = lookupDialog<TfrmCuiOpenApi>(u"TfrmCuiOpenApi"_s);
    // A reference into the member, not a copy: the call below fills it in place, and the answer
    // can then be read through raspunsuri() while the dialog is open.
    lookup::CuiOpenApiRaspuns &r = m_raspunsuri.openApi;
    dialog->CuiOpenAPI(m_raspunsuri.pCui, r);
    // the name is the partner's key: letters with diacritics become plain letters, others stay
    for (QString *text : {&r.raspunsAdresa, &r.raspunsLocalitate, &r.raspunsNume, &r.raspunsJudet})
        *text = lookup::faraDiacritice(*text);

    dialog->frm = u"frmPartenerForma"_s;
    if (dialog->exec() != QDialog::Accepted)
        return;
    // The row must be in an editing state before the first setField. The method ends without a
    // post, so the operator can still look the values over and choose "Commit" or "RollBack".
    dataset().edit();
    dataset().setField(u"da_nu_persoana_juridica"_s, true);
    dataset().setField(u"da_nu_client"_s, true);
    dataset().setField(u"da_nu_furnizor"_s, true);
    // The prefix follows the VAT check box: "123" becomes "RO123" when it is ticked and stays
    // "123" when it is not. The code is written in both cases, without a tick of its own.
    dataset().setField(u"cod_cci"_s, (dialog->cxCheckBox9DaNuPlatitoareTVA->isChecked() ? u"RO"_s : QString())
                                      + dialog->cxTextEdit1Cui->text());
    if (dialog->cxCheckBox2Adresa->isChecked())
        dataset().setField(u"adresa"_s, dialog->cxTextEdit2Adresa->text());
    if (dialog->cxCheckBox3Localitate->isChecked())
        dataset().setField(u"localit"_s, dialog->cxTextEdit3Localitate->text());
    if (dialog->cxCheckBox4Nume->isChecked())
        dataset().setField(u"partener"_s, dialog->cxTextEdit4Nume->text());
    if (dialog->cxCheckBox5Telefon->isChecked())
        dataset().setField(u"telefon"_s, dialog->cxTextEdit5Telefon->text());
    if (dialog->cxCheckBox6NrInmatriculare->isChecked()) {
        dataset().setField(u"reg_comert_jud"_s, dialog->cxTextEdit6_1J->text());
        dataset().setField(u"reg_comert_nr"_s, dialog->cxTextEdit6_2Nr->text());
        // The date goes with the registration number: when the county part is empty, the date
        // already on the row is kept.
        if (!dialog->cxTextEdit6_1J->text().isEmpty())
            dataset().setField(u"reg_comert_data"_s, dialog->registrationDate());
    }
    if (dialog->cxCheckBox7NrAutorizatie->isChecked())
        dataset().setField(u"nr_autorizatie_alcool"_s, dialog->cxTextEdit7NrAutorizatie->text());
    if (dialog->cxCheckBox8Judet->isChecked())
        dataset().setField(u"judet_ro"_s, dialog->cxTextEdit8Judet->text());
    // Two check boxes with similar names play different parts here. cxCheckBox9PlatitoareTVA says
    // whether to copy the value, and cxCheckBox9DaNuPlatitoareTVA is the value.
    if (dialog->cxCheckBox9PlatitoareTVA->isChecked())
        dataset().setField(u"da_nu_platitor_tva"_s, dialog->cxCheckBox9DaNuPlatitoareTVA->isChecked());
    if (dialog->cxCheckBox10CodPostal->isChecked())
        dataset().setField(u"cod_postal_adresa"_s, dialog->cxTextEdit10CodPostal->text());
}

// The same course as OpenApiClick, but the service is asked before the dialog is fetched, so an
// error text ends the lookup without opening anything. Locality and county are not copied here.
void TfrmPartenerForma::MFinanteVechiClick()
{
    platform::WaitCursor wait;
    if (!startLookup())
        return;
    report::frmProcedures().CuiMfin(m_raspunsuri.pCui, m_raspunsuri.mfin);
    if (!m_raspunsuri.mfin.errMsg.isEmpty()) {
        platform::showMessage(m_raspunsuri.mfin.errMsg);
        return;
    }
    auto *dialog = lookupDialog<TfrmCuiMinisterulFinantelorPublice>(u"TfrmCuiMinisterulFinantelorPublice"_s);
    dialog->frm = u"frmPartenerForma"_s;
    if (dialog->exec() != QDialog::Accepted)
        return;
    dataset().edit();
    dialog->cxCheckBox9PlatitoareTVA->setChecked(true);
    // Read once, because the same value decides the "RO" prefix and is written to
    // da_nu_platitor_tva below; the two therefore agree.
    const bool platitor = dialog->cxCheckBox9DaNuPlatitoareTVA->isChecked();
    dataset().setField(u"cod_cci"_s, (platitor ? u"RO"_s : QString()) + dialog->cxTextEdit1Cui->text());
    if (dialog->cxCheckBox2Adresa->isChecked())
        dataset().setField(u"adresa"_s, dialog->cxTextEdit2Adresa->text());
    if (dialog->cxCheckBox4Nume->isChecked())
        dataset().setField(u"partener"_s, dialog->cxTextEdit4Nume->text());
    if (dialog->cxCheckBox5Telefon->isChecked())
        dataset().setField(u"telefon"_s, dialog->cxTextEdit5Telefon->text());
    if (dialog->cxCheckBox6NrInmatriculare->isChecked()) {
        dataset().setField(u"reg_comert_jud"_s, dialog->cxTextEdit6_1J->text());
        dataset().setField(u"reg_comert_nr"_s, dialog->cxTextEdit6_2Nr->text());
        // An invalid date is written as null, which clears a date left on the row, instead of
        // storing a value that is not a date.
        dataset().setField(u"reg_comert_data"_s, dialog->registrationDate().isValid() ? QVariant(dialog->registrationDate()) : QVariant());
    }
    dataset().setField(u"da_nu_persoana_juridica"_s, true);
    dataset().setField(u"da_nu_client"_s, true);
    dataset().setField(u"da_nu_furnizor"_s, true);
    dataset().setField(u"da_nu_platitor_tva"_s, platitor);
    if (dialog->cxCheckBox10CodPostal->isChecked())
        dataset().setField(u"cod_postal_adresa"_s, dialog->cxTextEdit10CodPostal->text());
}

void registerPartnerCard()
{
    // The name given here is the one other windows use to ask the registry for the card, so it has
    // to match theirs. The lookup dialogs are registered along with it, because the card fetches
    // them by class name too.
    ui::registerForm<TfrmPartenerForma>(u"TfrmPartenerForma"_s);
    registerCuiLookupDialogs();
}

} // namespace masterdata
