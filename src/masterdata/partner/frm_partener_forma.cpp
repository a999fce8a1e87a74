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

const QString cardSql = u"select * from partener where partener = :pPartener"_s;
const QString keyParam = u"pPartener"_s;
const QString detaliiMessage =
    u"CodCCI Romania se completeaza doar pentru firmele care nu sunt din Romania si nu sunt stabilite in Romania."_s;

// How a satellite window learns the card's partner.
enum class HandOver {
    Master,    // its rows follow the card's row (its parameter `partener` included)
    Param,     // its parameter `partener`
    VPartener, // its field `vPartener`
    Frm,       // its field `frm` := "frmPartenerForma"; it reads the partner from the card
    OwnRow,    // it edits the card's own row
    Nothing,
};

struct Satellite {
    const char *caption;
    const char *className;
    HandOver handOver;
    bool modal;
};

const Satellite satellites[] = {
    {"Puncte de Lucru", "TfrmPartener_Punct_Lucru_Partener", HandOver::Master, true},
    {"Limita de Creditare", "TfrmPartener_LimitaCreditare", HandOver::OwnRow, true},
    {"Bonitate", "TfrmClienti_Nesolvabili", HandOver::Master, true},
    {"Delegati", "TfrmPartener_delegat_Partener", HandOver::Master, true},
    {"Banca mea la Partener", "TfrmPartener_Eu_Banca", HandOver::Master, true},
    {"Conturi Bancare", "TfrmPartener_Banca", HandOver::VPartener, true},
    {"Persoane de Contact", "TfrmPartenerContact", HandOver::Master, true},
    {"Conturi Contabile", "TfrmPartenerConta", HandOver::Master, true},
    {"Alte Informatii", "Tfrmpartener_AlteInformatii", HandOver::OwnRow, false},
    {"Partener Raportare", "TfrmPartenerRaportare", HandOver::OwnRow, false},
    {"Cifra de Afaceri", "TfrmPartenerCifraAfaceri", HandOver::Frm, false},
    {"Adrese FTP", "TfrmPartenerFtpUser", HandOver::Param, true},
    {"Entitati Publice", "TfrmEntitatiPublice", HandOver::Nothing, true},
};

RecordField text(const char *field, const char *caption, const QString &group, int length, const char *picker = nullptr)
{
    return {.field = QLatin1String(field), .caption = QString::fromUtf8(caption), .group = group, .length = length,
            .picker = picker ? QLatin1String(picker) : QString()};
}

RecordField ofKind(const char *field, const char *caption, const QString &group, FieldKind kind)
{
    return {.field = QLatin1String(field), .caption = QString::fromUtf8(caption), .group = group, .kind = kind};
}

QList<RecordField> cardFields()
{
    const QString none;
    const QString fiscal = u" Fiscalitate "_s;
    const QString tip = u" *Tip partener "_s;
    const QString adresa = u" Adresa noua"_s;
    const QString veche = u" Adresa veche (nu se mai foloseste) "_s;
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
    localitate.pickerFields = {u"localitate"_s, u"cod_iso_tara"_s, u"cod_judet"_s, u"judet"_s};
    localitate.targetFields = {u"adr_localitate"_s, u"adr_cod_iso_tara"_s, u"adr_cod_iso_judet"_s, u"adr_judet"_s};
    RecordField isoTara = text("adr_cod_iso_tara", "CodIsoTara", veche, 0, "TfrmIsoTara");
    isoTara.pickerFields = {u"cod_tara"_s};
    f << localitate << text("adr_judet", "Judet", veche, 0) << text("adr_cod_iso_judet", "CodIsoJudet", veche, 0)
      << isoTara << text("adr_strada", "Strada", veche, 0) << text("adr_nr_strada", "NrStrada", veche, 0)
      << ofKind("adr_adresa", "Adresa", veche, FieldKind::Memo);

    f << text("delegat_nume_default", "Nume", delegat, 50) << text("delegat_ci_serie_default", "CI Serie", delegat, 3)
      << text("delegat_ci_nr_default", "CI Nr", delegat, 25) << text("delegat_ci_elib_default", "CI Eliberat", delegat, 25)
      << text("transport_mijloc_default", "MijlocTransport", delegat, 25)
      << text("transport_nr_default", "NrTransport", delegat, 25);

    RecordField comisionar = text("comisionar_default", "Comisionar", altele, 100, "TfrmEmitenti");
    comisionar.pickerFields = {u"emitent"_s};
    comisionar.pickerCall = [] { return ui::PickerCall{.selectSql = u"select * from emitent where este_comisionar"_s}; };
    RecordField moneda = text("moneda_default", "Moneda", altele, 3, "TfrmMoneda");
    moneda.pickerFields = {u"moneda"_s};
    f << comisionar << text("tip_dealer", "TipDealer", altele, 15, "TfrmTip_Dealer")
      << ofKind("nr_zile_scadenta_default", "NrZileScadenta", altele, FieldKind::Integer)
      << text("comis_volum_vinz_client", "ComisVolumVinzClient", altele, 25, "TfrmComis_volum_vinz_client")
      << text("politica_pret", "PoliticaPret", altele, 10, "TfrmPolitica_Pret")
      << ofKind("proc_penaliz_intirziere_default", "%PenalizareIntarziere", altele, FieldKind::Number) << moneda;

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
    static AuthorityHosts hosts;
    return hosts;
}

TfrmPartenerForma::TfrmPartenerForma()
    : m_ds(std::make_unique<ui::EditableDataset>(ui::DatasetSpec{
          .selectSql = cardSql, .table = u"partener"_s, .keys = {u"partener"_s}}))
{
    setObjectName(u"frmPartenerForma"_s);
    setWindowTitle(u"frmPartenerForma"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1100, 660); // fits a 1366x768 screen with its title bar and a taskbar; the fields scroll
    m_ds->setParam(keyParam, QString());
    m_ds->setReadOnly(!shell::gl().glda_nu_adaugare_partener);

    m_ds->onNewRecord = [](ui::EditableDataset &ds) {
        ds.setField(u"discontinued"_s, false);
        ds.setField(u"data_ins"_s, platform::today());
    };
    m_ds->beforePost = [](ui::EditableDataset &ds) {
        // partners without a fiscal code hold none rather than blanks
        if (ds.field(u"cod_cci"_s).toString().trimmed().isEmpty() && !ds.field(u"cod_cci"_s).isNull())
            ds.setField(u"cod_cci"_s, QVariant());
    };
    m_ds->afterPost = [this](ui::EditableDataset &ds) {
        // the key is the name: the card reads the partner again under the name it now has
        ds.setParam(keyParam, ds.field(u"partener"_s));
        VerificareTvaLaIncasare();
    };

    auto *layout = new QVBoxLayout(this);

    m_binding = new ui::RecordBinding(*m_ds, cardFields(), this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_binding->widget());
    layout->addWidget(scroll, 1);
    connect(m_binding, &ui::RecordBinding::editorLeft, this, [this](const QString &field) {
        if (field == QLatin1String("cod_cci"))
            platform::guarded([this] { VerificareCodCCI(); });
    });
    connect(m_ds.get(), &ui::EditableDataset::currentChanged, this, [this] { platform::guarded([this] { VerificareCodCCI(); }); });

    auto pushButton = [this](const QString &caption, QWidget *parent, auto slot) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(caption);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, slot] { platform::guarded([this, slot] { slot(); }); });
        return b;
    };

    // The e-mail picture beside the address.
    if (auto *emailBox = m_binding->editor(u"email_adr"_s)) {
        m_email = new QToolButton(emailBox->parentWidget());
        m_email->setObjectName(u"imgEmail"_s);
        m_email->setText(QString::fromUtf8("\u2709"));
        m_email->setToolTip(u"Mailto:"_s);
        m_email->setProperty("kuvNoTranslate", true);
        connect(m_email, &QToolButton::clicked, this, [this] {
            platform::guarded([this] {
                const QString address = m_ds->current() >= 0 ? m_ds->field(u"email_adr"_s).toString() : QString();
                openLink(u"Mailto:"_s + address);
            });
        });
        if (auto *form = qobject_cast<QFormLayout *>(emailBox->parentWidget()->layout())) {
            // the picture sits next to the box, in its row
            int row = -1;
            QFormLayout::ItemRole role;
            form->getWidgetPosition(emailBox, &row, &role);
            if (row >= 0) {
                auto *cell = new QWidget(emailBox->parentWidget());
                auto *hl = new QHBoxLayout(cell);
                hl->setContentsMargins(0, 0, 0, 0);
                form->removeWidget(emailBox);
                hl->addWidget(emailBox, 1);
                hl->addWidget(m_email);
                form->setWidget(row, QFormLayout::FieldRole, cell);
            }
        }
    }

    // " Fiscalitate ": "Detalii", the taxpayer lookup and the authorities' pages.
    if (QGroupBox *fiscal = m_binding->group(u" Fiscalitate "_s)) {
        auto *fl = static_cast<QFormLayout *>(fiscal->layout());
        auto *row = new QWidget(fiscal);
        auto *hl = new QHBoxLayout(row);
        hl->setContentsMargins(0, 0, 0, 0);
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
        openApi->hide();
        auto *mfVechi = pushButton(u"M. FinanteVechi"_s, row, [this] { MFinanteVechiClick(); });
        mfVechi->hide();
        hl->addWidget(openApi);
        hl->addWidget(mfVechi);
        fl->addRow(row);
    }

    // The authorities' registers of VAT at collection, inactive taxpayers and split VAT.
    auto *registers = new QHBoxLayout;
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
    tvaInc->setObjectName(u"ANAF TVA la incasare"_s);
    tvaInc->setFlat(true);
    QPushButton *kuv = pushButton(u"KUV"_s, this, [this] { KuvClick(); });
    kuv->setToolTip(u"Verificare plata TVA la incasare in KUV"_s);
    kuv->setFlat(true);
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
    layout->addLayout(registers);

    // The partner's satellite windows; a window not built yet keeps its button disabled.
    auto *sats = new QGridLayout;
    for (int i = 0; i < int(std::size(satellites)); ++i) {
        const Satellite &s = satellites[i];
        QPushButton *b = pushButton(QString::fromUtf8(s.caption), this, [this, i] { openSatellite(i); });
        ui::enableWhenRegistered(b, QLatin1String(s.className));
        sats->addWidget(b, i / 7, i % 7);
    }
    layout->addLayout(sats);

    // The navigator: a new partner, "Commit", "RollBack", read again.
    auto *nav = new QHBoxLayout;
    auto navButton = [&](const QString &text, const QString &tip, auto slot) {
        auto *b = new QToolButton(this);
        b->setText(text);
        b->setToolTip(tip);
        b->setProperty("kuvNoTranslate", true);
        connect(b, &QToolButton::clicked, this, [this, slot] { platform::guarded([this, slot] { slot(); }); });
        nav->addWidget(b);
        return b;
    };
    m_append = navButton(u"+"_s, u"Adauga"_s, [this] { Adauga(); });
    m_commit = navButton(u"Commit"_s, u"Commit"_s, [this] { Commit(); });
    m_rollback = navButton(u"RollBack"_s, u"RollBack"_s, [this] { RollBack(); });
    navButton(u"Refresh"_s, u"Reciteste"_s, [this] { m_ds->refresh(); });
    nav->addStretch(1);
    layout->addLayout(nav);
    auto updateNavigator = [this] {
        m_commit->setEnabled(m_ds->isEditing());
        m_rollback->setEnabled(m_ds->isEditing());
    };
    connect(m_ds.get(), &ui::EditableDataset::stateChanged, this, updateNavigator);
    updateNavigator();
}

TfrmPartenerForma::~TfrmPartenerForma()
{
    // the boxes lose their focus while the window goes; the row is no longer there to check
    if (m_binding)
        m_binding->disconnect(this);
    m_ds->disconnect(this);
}

void TfrmPartenerForma::openPartner(const QVariant &partener)
{
    m_ds->close();
    m_ds->setParam(keyParam, partener.isNull() ? QVariant(QString()) : partener);
    m_ds->setReadOnly(!shell::gl().glda_nu_adaugare_partener);
    m_ds->open();
}

void TfrmPartenerForma::showForPartner(const QString &partener)
{
    openPartner(partener);
    exec();
}

void TfrmPartenerForma::Commit()
{
    m_ds->post();
}

void TfrmPartenerForma::RollBack()
{
    m_ds->cancel();
}

void TfrmPartenerForma::Adauga()
{
    if (!m_ds->isOpen())
        m_ds->open();
    m_ds->append();
}

QPushButton *TfrmPartenerForma::button(const QString &caption) const
{
    return findChild<QPushButton *>(caption);
}

void TfrmPartenerForma::openLink(const QString &address)
{
    platform::shell().execute(this, u"open"_s, address);
}

void TfrmPartenerForma::openSatellite(int index)
{
    const Satellite &s = satellites[index];
    const QString cls = QLatin1String(s.className);
    QWidget *w = ui::FormRegistry::instance().get(cls);
    if (!w)
        throw platform::KuvError(QStringLiteral("Fereastra %1 nu exista").arg(cls));
    const QVariant partener = m_ds->isOpen() && m_ds->current() >= 0 ? m_ds->field(u"partener"_s) : QVariant();
    auto *list = qobject_cast<ui::NomenclatureForm *>(w);
    switch (s.handOver) {
    case HandOver::Master:
        if (list)
            list->followMaster(*m_ds, {u"partener"_s});
        else
            w->setProperty("partener", partener);
        break;
    case HandOver::Param:
        if (list)
            list->dataset().setParam(u"partener"_s, partener);
        else
            w->setProperty("partener", partener);
        break;
    case HandOver::VPartener:
        w->setProperty("vPartener", partener);
        break;
    case HandOver::Frm:
        w->setProperty("frm", u"frmPartenerForma"_s);
        break;
    case HandOver::OwnRow:
    case HandOver::Nothing:
        break;
    }
    auto *dialog = qobject_cast<QDialog *>(w);
    if (s.modal && dialog)
        dialog->exec();
    else
        ui::FormRegistry::instance().show(cls);
}

void TfrmPartenerForma::closePartenerRaportare()
{
    QWidget *w = ui::FormRegistry::instance().instanceOf(u"TfrmPartenerRaportare"_s);
    if (w && w->isVisible())
        w->close();
}

bool TfrmPartenerForma::mayClose()
{
    if (m_ds->isEditing()) {
        platform::showMessage(QString::fromUtf8(ui::commitOrRollbackMessage));
        return false;
    }
    return true;
}

void TfrmPartenerForma::closeEvent(QCloseEvent *event)
{
    closePartenerRaportare();
    if (!mayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmPartenerForma::done(int result)
{
    closePartenerRaportare();
    if (!mayClose())
        return;
    QDialog::done(result);
}

void TfrmPartenerForma::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        platform::guarded([this] { ui::translateForm(this); });
}

namespace {

const QString eCuiValidSql = u"select * from o_gen_is_valid_cui(:p_cui) as cui_corect"_s;
const QString eCnpSql = u"select * from s_este_cnp(:p_cui) as cnp_corect"_s;
const QString cuiAtributFiscalSql = u"SELECT * FROM o_cui_atribut_fiscal(:pcuiatributfiscal)"_s;
const QString existaPartenerSql =
    u"select exists(select * from partener where cod_cci = :pCui or cod_cci = 'RO'||:pCui) as exista_partener ;"_s;
const QString tvaLaIncasareSql = u"SELECT * FROM o_partener_aplic_tva_la_incas_mf_kuv(:pcodcci)"_s;
const QString cifraAfaceriAreRanduriSql = u"select exists(select * from eu_cifra_afaceri) as are_randuri"_s;
const QString cifraAfaceriUltimaSql = u"select * from eu_cifra_afaceri where data_schimbare_plafon = "
                                      u"(select max(data_schimbare_plafon) from eu_cifra_afaceri)"_s;
const QString cifraAfaceriNecompletata = u"Atentie, eu_cifra_afaceri necompletata!"_s;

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
    const db::RowSet rows =
        db::dmKUV().query(db::Conn::pgConn, cuiAtributFiscalSql, {{u"pcuiatributfiscal"_s, codTastat.toUpper()}});
    return rows.isEmpty() ? QString() : rows.value(0, u"pcui"_s).toString();
}

void TfrmPartenerForma::VerificareCodCCI()
{
    if (!m_ds->isOpen() || m_ds->current() < 0)
        return;
    const QVariant codField = m_ds->field(u"cod_cci"_s);
    const QString cod = codField.toString();
    const QVariant tara = m_ds->field(u"tara"_s);
    bool valid = true;
    const auto test = [&](const QString &sql, const QString &column) {
        return firstBool(db::dmKUV().query(db::Conn::pgConn, sql, {{u"p_cui"_s, codField.isNull() ? QVariant(QString()) : codField}}),
                         column);
    };
    if (cod.left(2) == QLatin1String("RO"))
        valid = test(eCuiValidSql, u"cui_corect"_s);
    else if (!tara.isNull() && tara.toString() != QLatin1String("RO"))
        valid = true; // a foreign partner is not tested
    else if (m_ds->field(u"da_nu_persoana_juridica"_s).toBool())
        valid = test(eCuiValidSql, u"cui_corect"_s);
    else
        valid = test(eCnpSql, u"cnp_corect"_s);
    m_codCciRed = !valid;
    if (QWidget *box = m_binding->editor(u"cod_cci"_s)) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, valid ? QColor(Qt::black) : QColor(Qt::red));
        box->setPalette(palette);
    }
}

void TfrmPartenerForma::VerificareTvaLaIncasare()
{
    platform::WaitCursor wait;
    if (!m_ds->isOpen() || m_ds->current() < 0 || m_ds->field(u"cod_cci"_s).isNull())
        return;
    VerificareCodCCI();
    if (m_codCciRed)
        return;
    if (!m_ds->field(u"da_nu_furnizor"_s).toBool())
        return;
    if (!cifraAfaceriAreRanduri()) {
        QApplication::restoreOverrideCursor();
        QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        platform::showMessage(cifraAfaceriNecompletata);
        return;
    }
    const db::RowSet ultima = db::dmKUV().query(db::Conn::pgConn, cifraAfaceriUltimaSql);
    if (ultima.isEmpty() || ultima.value(0, u"da_nu_tva_la_incasare"_s).toBool())
        return;
    try {
        db::dmKUV().query(db::Conn::pgConn, tvaLaIncasareSql, {{u"pcodcci"_s, m_ds->field(u"cod_cci"_s)}});
    } catch (const platform::KuvError &e) {
        // the post stands; the operator learns why the history was not refreshed
        platform::showMessage(e.message());
    }
}

void TfrmPartenerForma::AnafClick()
{
    if (m_ds->state() == ui::EditableDataset::State::Edit) {
        platform::showMessage(u"Apasati Commit sau RollBack.."_s);
        return;
    }
    platform::WaitCursor wait;
    if (!m_ds->isOpen() || m_ds->current() < 0 || m_ds->field(u"cod_cci"_s).isNull()) {
        platform::showMessage(u"Completati CUI-ul!"_s);
        return;
    }
    QString codTastat = m_ds->field(u"cod_cci"_s).toString();
    if (auto *le = qobject_cast<QLineEdit *>(m_binding->editor(u"cod_cci"_s)))
        codTastat = le->text();
    const QString pCui = cuiNumeric(codTastat);
    if (m_ds->state() == ui::EditableDataset::State::Insert) {
        const db::RowSet exista = db::dmKUV().query(db::Conn::pgConn, existaPartenerSql, {{u"pCui"_s, pCui}});
        if (firstBool(exista, u"exista_partener"_s))
            throw platform::KuvError(u"Exista deja un partener/parteneri cu acest CUI = "_s + pCui);
    }
    QString msgStatus;
    QString raspunsANAF;
    anaf::proc_VerifANAF(msgStatus, raspunsANAF, pCui);
    if (!msgStatus.isEmpty())
        throw platform::KuvError(msgStatus);

    db::dmKUV().open(db::TdmKUV::o_anaf_json_orm, {{u"praspunsanaf"_s, raspunsANAF}, {u"pinsupdpartener"_s, true}});
    const db::RowSet temp = db::dmKUV().open(db::TdmKUV::dsTempAnafCui);
    if (temp.rowCount() == 1) {
        if (temp.value(0, u"nr_ins"_s).toInt() == 1) {
            if (m_ds->isEditing())
                m_ds->cancel();
            m_ds->close();
            m_ds->setParam(keyParam, temp.value(0, u"denumire_fara_diacritice"_s));
            m_ds->open();
        } else {
            if (m_ds->isEditing())
                m_ds->cancel();
            m_ds->refresh();
        }
        platform::showMessage(u"Datele au fost preluate de la ANAF."_s);
    } else if (temp.rowCount() == 0) {
        platform::showMessage(u"Cui negasit."_s + QChar(u'\r') + u"Raspuns ANAF = "_s + raspunsANAF);
    }
}

void TfrmPartenerForma::KuvClick()
{
    platform::WaitCursor wait;
    if (!m_ds->isOpen() || m_ds->current() < 0 || m_ds->field(u"cod_cci"_s).isNull())
        return;
    VerificareCodCCI();
    if (m_codCciRed)
        return;
    if (!cifraAfaceriAreRanduri()) {
        platform::showMessage(cifraAfaceriNecompletata);
        return;
    }
    db::dmKUV().query(db::Conn::pgConn, tvaLaIncasareSql, {{u"pcodcci"_s, m_ds->field(u"cod_cci"_s)}});
    QWidget *w = ui::FormRegistry::instance().get(u"TfrmPartenerCifraAfaceri"_s);
    if (!w)
        return; // not built yet: its "KUV" stays disabled
    w->setProperty("frm", u"frmPartenerForma"_s);
    ui::FormRegistry::instance().show(u"TfrmPartenerCifraAfaceri"_s);
}

namespace {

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
    if (!m_ds->isOpen() || m_ds->current() < 0 || m_ds->field(u"cod_cci"_s).isNull()) {
        platform::showMessage(u"Completati CUI-ul!"_s);
        return false;
    }
    QString codTastat = m_ds->field(u"cod_cci"_s).toString();
    if (auto *le = qobject_cast<QLineEdit *>(m_binding->editor(u"cod_cci"_s)))
        codTastat = le->text();
    m_raspunsuri = Raspunsuri{};
    m_raspunsuri.pCui = cuiNumeric(codTastat);
    return true;
}

void TfrmPartenerForma::OpenApiClick()
{
    if (!startLookup())
        return;
    auto *dialog = lookupDialog<TfrmCuiOpenApi>(u"TfrmCuiOpenApi"_s);
    lookup::CuiOpenApiRaspuns &r = m_raspunsuri.openApi;
    dialog->CuiOpenAPI(m_raspunsuri.pCui, r);
    // the name is the partner's key: letters with diacritics become plain letters, others stay
    for (QString *text : {&r.raspunsAdresa, &r.raspunsLocalitate, &r.raspunsNume, &r.raspunsJudet})
        *text = lookup::faraDiacritice(*text);

    dialog->frm = u"frmPartenerForma"_s;
    if (dialog->exec() != QDialog::Accepted)
        return;
    m_ds->edit();
    m_ds->setField(u"da_nu_persoana_juridica"_s, true);
    m_ds->setField(u"da_nu_client"_s, true);
    m_ds->setField(u"da_nu_furnizor"_s, true);
    m_ds->setField(u"cod_cci"_s, (dialog->cxCheckBox9DaNuPlatitoareTVA->isChecked() ? u"RO"_s : QString())
                                      + dialog->cxTextEdit1Cui->text());
    if (dialog->cxCheckBox2Adresa->isChecked())
        m_ds->setField(u"adresa"_s, dialog->cxTextEdit2Adresa->text());
    if (dialog->cxCheckBox3Localitate->isChecked())
        m_ds->setField(u"localit"_s, dialog->cxTextEdit3Localitate->text());
    if (dialog->cxCheckBox4Nume->isChecked())
        m_ds->setField(u"partener"_s, dialog->cxTextEdit4Nume->text());
    if (dialog->cxCheckBox5Telefon->isChecked())
        m_ds->setField(u"telefon"_s, dialog->cxTextEdit5Telefon->text());
    if (dialog->cxCheckBox6NrInmatriculare->isChecked()) {
        m_ds->setField(u"reg_comert_jud"_s, dialog->cxTextEdit6_1J->text());
        m_ds->setField(u"reg_comert_nr"_s, dialog->cxTextEdit6_2Nr->text());
        if (!dialog->cxTextEdit6_1J->text().isEmpty())
            m_ds->setField(u"reg_comert_data"_s, dialog->registrationDate());
    }
    if (dialog->cxCheckBox7NrAutorizatie->isChecked())
        m_ds->setField(u"nr_autorizatie_alcool"_s, dialog->cxTextEdit7NrAutorizatie->text());
    if (dialog->cxCheckBox8Judet->isChecked())
        m_ds->setField(u"judet_ro"_s, dialog->cxTextEdit8Judet->text());
    if (dialog->cxCheckBox9PlatitoareTVA->isChecked())
        m_ds->setField(u"da_nu_platitor_tva"_s, dialog->cxCheckBox9DaNuPlatitoareTVA->isChecked());
    if (dialog->cxCheckBox10CodPostal->isChecked())
        m_ds->setField(u"cod_postal_adresa"_s, dialog->cxTextEdit10CodPostal->text());
}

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
    m_ds->edit();
    dialog->cxCheckBox9PlatitoareTVA->setChecked(true);
    const bool platitor = dialog->cxCheckBox9DaNuPlatitoareTVA->isChecked();
    m_ds->setField(u"cod_cci"_s, (platitor ? u"RO"_s : QString()) + dialog->cxTextEdit1Cui->text());
    if (dialog->cxCheckBox2Adresa->isChecked())
        m_ds->setField(u"adresa"_s, dialog->cxTextEdit2Adresa->text());
    if (dialog->cxCheckBox4Nume->isChecked())
        m_ds->setField(u"partener"_s, dialog->cxTextEdit4Nume->text());
    if (dialog->cxCheckBox5Telefon->isChecked())
        m_ds->setField(u"telefon"_s, dialog->cxTextEdit5Telefon->text());
    if (dialog->cxCheckBox6NrInmatriculare->isChecked()) {
        m_ds->setField(u"reg_comert_jud"_s, dialog->cxTextEdit6_1J->text());
        m_ds->setField(u"reg_comert_nr"_s, dialog->cxTextEdit6_2Nr->text());
        m_ds->setField(u"reg_comert_data"_s, dialog->registrationDate().isValid() ? QVariant(dialog->registrationDate()) : QVariant());
    }
    m_ds->setField(u"da_nu_persoana_juridica"_s, true);
    m_ds->setField(u"da_nu_client"_s, true);
    m_ds->setField(u"da_nu_furnizor"_s, true);
    m_ds->setField(u"da_nu_platitor_tva"_s, platitor);
    if (dialog->cxCheckBox10CodPostal->isChecked())
        m_ds->setField(u"cod_postal_adresa"_s, dialog->cxTextEdit10CodPostal->text());
}

void registerPartnerCard()
{
    ui::registerForm<TfrmPartenerForma>(u"TfrmPartenerForma"_s);
    registerCuiLookupDialogs();
}

} // namespace masterdata
