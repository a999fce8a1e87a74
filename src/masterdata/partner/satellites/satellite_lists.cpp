// The partner's own rows shown as lists that follow the partner card.

#include "masterdata/partner/satellites/partner_satellites.h"

#include "masterdata/accounting/frm_coduri_contabile.h"
#include "masterdata/banks/iban_check.h"
#include "masterdata/partner/frm_partener_nomenclatoare.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "shell/login_state.h"
#include "ui/card_form.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::column;
using ui::keyedTable;
using ui::DatasetSpec;
using ui::EditableDataset;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;
using ui::pickerColumn;

ui::EditableDataset *partnerCardRow()
{
    // instanceOf may return null and dynamic_cast passes null through, so a card that is not there
    // and a form of another type both end as nullptr. Callers have to test the result before using
    // it.
    auto *card = dynamic_cast<ui::CardForm *>(ui::FormRegistry::instance().instanceOf(u"TfrmPartenerForma"_s));
    return card ? &card->dataset() : nullptr;
}

QVariant cardPartener()
{
    ui::EditableDataset *ds = partnerCardRow();
    // A card that is missing, closed or without a current row gives an invalid QVariant, for which
    // isNull() is true. Callers therefore need one test for all three cases.
    if (!ds || !ds->isOpen() || ds->current() < 0)
        return {};
    return ds->field(u"partener"_s);
}

namespace {

// The window's rows follow the card's partner from now on (once the card exists).
void followPartnerCard(NomenclatureForm &form)
{
    // Serves as the beforeShowRead hook, so a window used before the card existed is attached at a
    // later show. Comparing with master() keeps an attached window from being attached again.
    // Without a card nothing changes and the window keeps the parameter it has.
    EditableDataset *card = partnerCardRow();
    if (card && form.dataset().master() != card)
        form.followMaster(*card, {u"partener"_s});
}

// Until the card names a partner the window reads none; a new row belongs to the partner read.
void partnerRows(NomenclatureForm &form)
{
    // A null parameter makes `partener = :partener` match no row, while a partner that is already
    // set is kept. New rows take the partner from the parameter and not from the card, so they
    // belong to the same partner as the rows in the list. Setups that need more than this assign
    // their own onNewRecord after calling it.
    EditableDataset &ds = form.dataset();
    if (ds.param(u"partener"_s).isNull())
        ds.setParam(u"partener"_s, QVariant());
    ds.onNewRecord = [](EditableDataset &d) { d.setField(u"partener"_s, d.param(u"partener"_s)); };
}

void installInactiveFilter(NomenclatureForm &form)
{
    // The filter works in the grid: it hides discontinued rows but leaves them in the dataset,
    // where nextScv still counts them.
    form.grid()->setFilter({{u"discontinued"_s, ui::FilterOp::Equal, false}});
    form.grid()->setFilterActive(true);
}

// One past the highest number the partner's rows hold, hidden rows included, so that a number
// freed by a delete is never given to another person.
int nextScv(const EditableDataset &ds)
{
    // Rows numbered 1, 2 and 5 give 6, so the gap at 3 is not filled. Null numbers are skipped,
    // and a dataset without rows or without the column gives 1. The result rests on the rows
    // loaded for this partner alone, which fits the key of partner plus scv.
    const int col = ds.indexOf(u"scv"_s);
    int highest = 0;
    for (int r = 0; col >= 0 && r < ds.rowCount(); ++r)
        if (!ds.isNull(r, col))
            highest = std::max(highest, int(ds.integer(r, col)));
    return highest + 1;
}

// A work point is identified by partner and name together, so two partners may use the same name.
// In the column that picks the structured locality the two field lists are matched by position:
// `localitate` goes to `adr_pl_localitate`, `cod_iso_tara` to `adr_pl_cod_iso_tara`, `cod_judet`
// to `adr_pl_cod_iso_judet` and `judet` to `adr_pl_judet`. Reordering one list without the other
// would put values into the wrong columns.
NomenclatureSpec punctLucruSpec()
{
    NomenclatureColumn adresa = column(u"adr_pl_adresa"_s, u"Adr PL Adresa"_s);
    return {
        .className = u"TfrmPartener_Punct_Lucru_Partener"_s,
        .caption = u"frmPartener_Punct_Lucru_Partener"_s,
        .data = keyedTable(u"partener_punct_lucru"_s, {u"partener"_s, u"partener_punct_lucru"_s},
                           u"select * from partener_punct_lucru where partener = :partener order by partener_punct_lucru"_s),
        .columns = {column(u"partener_punct_lucru"_s, u"PartenerPunctLucru"_s),
                    pickerColumn(u"localit_punct_lucru"_s, u"LocalitPunctLucru"_s, u"TfrmLocalitate"_s, {u"localit"_s}),
                    column(u"strada_pl"_s, u"StradaPunctLucru"_s),
                    column(u"nr_strada_pl"_s, u"NrStradaPunctLucru"_s),
                    column(u"adresa_punct_lucru"_s, u"AdresaPunctLucru"_s),
                    column(u"cod_postal_adresa_pl"_s, u"CodPostalPunctLucru"_s),
                    column(u"cod_fiscal_partener_punct_lucru"_s, u"CUI PartenerPunctLucru"_s),
                    column(u"gln_pl"_s, u"GLN PunctLucru"_s),
                    column(u"telefon_pl"_s, u"TelefonPunctLucru"_s),
                    column(u"email_adr_pl"_s, u"EmailPunctLucru"_s),
                    pickerColumn(u"magazie_pl"_s, u"MagaziePunctLucru"_s, u"TfrmMagazie"_s, {u"magazie"_s}),
                    comisionarColumn(u"comisionar"_s, u"Comisionar"_s),
                    // the structured address: one choice fills locality, country, county code and county
                    pickerColumn(u"adr_pl_localitate"_s, u"Adr PL Localitate"_s, u"Tfrmlocalitate_judet_tara"_s,
                                 {u"localitate"_s, u"cod_iso_tara"_s, u"cod_judet"_s, u"judet"_s},
                                 {u"adr_pl_localitate"_s, u"adr_pl_cod_iso_tara"_s, u"adr_pl_cod_iso_judet"_s, u"adr_pl_judet"_s}),
                    column(u"adr_pl_judet"_s, u"Adr PL Judet"_s),
                    column(u"adr_pl_cod_iso_tara"_s, u"Adr PL CodIsoTara"_s),
                    column(u"adr_pl_cod_iso_judet"_s, u"Adr PL CodIsoJudet"_s),
                    column(u"adr_pl_strada"_s, u"Adr PL Strada"_s),
                    column(u"adr_pl_nr_strada"_s, u"Adr PL NrStrada"_s),
                    adresa,
                    pickerColumn(u"gr_partener_pl"_s, u"GrPartenerPL"_s, u"TfrmGr_Partener"_s, {u"gr_partener"_s}),
                    column(u"brand_fuziune"_s, u"BrandFuziune"_s),
                    ui::inactiv()},
        .filterRow = true,
        .exportButtons = true,
        .beforeShowRead = followPartnerCard,
        .setup = [](NomenclatureForm &f) {
            // Gives the empty first read and the partner of new rows. The refresh installed after
            // it puts a renamed or added work point back into the query's order by name.
            partnerRows(f);
            // the list is read again after every post
            f.dataset().afterPost = [](EditableDataset &ds) { ds.refresh(); };
        },
    };
}

NomenclatureSpec contactSpec()
{
    NomenclatureColumn inactiv = ui::inactiv();
    inactiv.caption = u"inactiv"_s;
    return {
        .className = u"TfrmPartenerContact"_s,
        .caption = u"frmPartenerContact"_s,
        .data = keyedTable(u"partener_contact"_s, {u"partener"_s, u"scv"_s},
                           u"select * from partener_contact where partener = :partener order by scv"_s),
        .columns = {column(u"scv"_s), column(u"persoana_contact"_s), column(u"functie"_s), column(u"telefon"_s),
                    column(u"email_adr"_s),
                    pickerColumn(u"partener_punct_lucru"_s, u"partener_punct_lucru"_s, u"TfrmPartener_punct_lucru"_s),
                    column(u"data_ins"_s), inactiv},
        .translate = false,
        .guard = ui::CloseGuardKind::None,
        .beforeShowRead = [](NomenclatureForm &f) {
            // The grid filter is set in this hook and not in setup, so it is switched on again
            // whenever the hook runs, even if it was turned off in the meantime.
            followPartnerCard(f);
            installInactiveFilter(f);
        },
        .setup = [](NomenclatureForm &f) {
            // Called for the null parameter; the onNewRecord it installs is replaced by the next
            // assignment, which is why the new handler has to set the partner itself.
            partnerRows(f);
            f.dataset().onNewRecord = [](EditableDataset &ds) {
                // The number is worked out before any other field is filled. If the new row is
                // already among the dataset's rows, its scv is still null and nextScv passes over
                // it.
                ds.setField(u"scv"_s, nextScv(ds));
                // A visible card that names a partner decides whose contact this is. With the card
                // missing, hidden or without a partner, the row goes to the partner whose contacts
                // were read. A hidden card is left aside even if it still holds a row.
                auto *card = ui::FormRegistry::instance().instanceOf(u"TfrmPartenerForma"_s);
                const QVariant partener = card && card->isVisible() ? cardPartener() : QVariant();
                ds.setField(u"partener"_s, partener.isNull() ? ds.param(u"partener"_s) : partener);
                ds.setField(u"data_ins"_s, platform::today());
            };
            // the e-mail picture writes to the person's address
            auto *email = new QToolButton(&f);
            email->setObjectName(u"imgEmail"_s);
            email->setText(QString::fromUtf8("\u2709"));
            email->setToolTip(u"Mailto:"_s);
            // The button is a child of the form and the form is also the context of the
            // connection, so the captured reference does not outlive the form.
            QObject::connect(email, &QToolButton::clicked, &f, [&f] {
                platform::guarded([&f] {
                    const EditableDataset &ds = f.dataset();
                    // A closed list or one without a current row gives an empty address, and the
                    // shell is then called with "Mailto:" alone. The row is looked up at the
                    // click, so the button follows the selection.
                    const QString address =
                        ds.isOpen() && ds.current() >= 0 ? ds.field(u"email_adr"_s).toString() : QString();
                    platform::shell().execute(&f, u"open"_s, u"Mailto:"_s + address);
                });
            });
            // Position 0 puts the picture ahead of the buttons already in the row.
            f.buttonRow()->insertWidget(0, email);
        },
    };
}

NomenclatureSpec delegatSpec()
{
    // The row is identified by partner and `nume`, so the name is part of the key and not just a
    // label. This table is shown without an inactive column, hence no inactive filter.
    return {
        .className = u"TfrmPartener_delegat_Partener"_s,
        .caption = u"frmPartener_delegat_Partener"_s,
        .data = keyedTable(u"partener_delegat"_s, {u"partener"_s, u"nume"_s},
                           u"select * from partener_delegat where partener = :partener order by nume"_s),
        .columns = {column(u"nume"_s), column(u"ci_serie"_s), column(u"ci_nr"_s), column(u"ci_elib"_s),
                    column(u"transport_mijloc"_s), column(u"transport_nr"_s), column(u"parola"_s)},
        .inactiveFilter = false,
        .beforeShowRead = followPartnerCard,
        .setup = partnerRows,
    };
}

NomenclatureSpec euBancaSpec()
{
    // Both columns open the same picker and copy both fields, so choosing from either one fills
    // bank and account from a single picked row. Since both belong to the key, a copy of one alone
    // could pair a bank with another bank's account.
    const QStringList pair{u"banca"_s, u"cont_banca"_s};
    return {
        .className = u"TfrmPartener_Eu_Banca"_s,
        .caption = u"frmPartener_Eu_Banca"_s,
        .data = keyedTable(u"partener_eu_banca"_s, {u"partener"_s, u"banca"_s, u"cont_banca"_s},
                           u"select * from partener_eu_banca where partener = :partener order by partener"_s),
        .columns = {pickerColumn(u"banca"_s, u"banca"_s, u"TfrmEu_Banca"_s, pair, pair),
                    pickerColumn(u"cont_banca"_s, u"cont_banca"_s, u"TfrmEu_Banca"_s, pair, pair)},
        .inactiveFilter = false,
        .beforeShowRead = followPartnerCard,
        .setup = partnerRows,
    };
}

// An account column of the mapping: its button offers the analytic accounts of `conts` in the
// row's currency (or Lei) and copies the chosen pair.
NomenclatureColumn mappedAccount(const QString &field, const QString &conts, const QString &contsField,
                                 const QString &contaField)
{
    // The picked `conts` and `conta` go to the two named fields whichever of the two columns was
    // clicked, so the pair comes from one account row.
    NomenclatureColumn c = pickerColumn(field, field, u"TfrmConta_part"_s, {u"conts"_s, u"conta"_s}, {contsField, contaField});
    // The pattern is captured by value because the function's argument is gone by the time the
    // button is pressed. The currency is read from the current row at that moment, so a changed
    // `moneda` counts at the next click; without a current row an empty currency is passed on.
    c.pickerCall = [conts](NomenclatureForm &caller) {
        const EditableDataset &ds = caller.dataset();
        const QString moneda = ds.isOpen() && ds.current() >= 0 ? ds.field(u"moneda"_s).toString() : QString();
        return contaPartCall(conts, moneda);
    };
    return c;
}

NomenclatureSpec contaSpec()
{
    // One row per currency, as the key is partner plus `moneda`. The loop adds two columns for
    // each suffix: "client" gives `conts_client` and `conta_client`, both offering accounts under
    // 411%, while "furn" and "avzf" share 40%. With the currency that makes seven columns. A
    // further pair needs only an entry in the array, provided the table has both fields.
    QList<NomenclatureColumn> columns{pickerColumn(u"moneda"_s, u"moneda"_s, u"TfrmMoneda"_s)};
    const struct {
        const char *suffix;
        const char *conts;
    } pairs[] = {{"client", "411%"}, {"furn", "40%"}, {"avzf", "40%"}};
    for (const auto &p : pairs) {
        const QString conts = u"conts_"_s + QLatin1String(p.suffix);
        const QString conta = u"conta_"_s + QLatin1String(p.suffix);
        columns << mappedAccount(conts, QLatin1String(p.conts), conts, conta)
                << mappedAccount(conta, QLatin1String(p.conts), conts, conta);
    }
    return {
        .className = u"TfrmPartenerConta"_s,
        .caption = u"frmPartenerConta"_s,
        .data = keyedTable(u"part_mon_conta"_s, {u"partener"_s, u"moneda"_s},
                           u"select * from part_mon_conta where partener = :partener"_s),
        .columns = columns,
        .inactiveFilter = false,
        .translate = false,
        .guard = ui::CloseGuardKind::None,
        .beforeShowRead = followPartnerCard,
        .setup = partnerRows,
    };
}

NomenclatureSpec nesolvabiliSpec()
{
    // The key is `id`, which is not among the columns, so one partner may have several remarks,
    // even with the same text.
    return {
        .className = u"TfrmClienti_Nesolvabili"_s,
        .caption = u"frmClienti_Nesolvabili"_s,
        .data = keyedTable(u"clienti_nesolvabili"_s, {u"id"_s},
                           u"select * from clienti_nesolvabili where partener = :partener"_s),
        .columns = {column(u"obs"_s, u"Observatii"_s), column(u"emitent"_s, u"Emitent"_s),
                    column(u"data_ins"_s, u"DataInserarii"_s)},
        .inactiveFilter = false,
        .guard = ui::CloseGuardKind::None,
        .beforeShowRead = followPartnerCard,
        .setup = [](NomenclatureForm &f) {
            partnerRows(f);
            // every post stamps the remark with the operator and the day
            f.dataset().beforePost = [](EditableDataset &ds) {
                // Whatever these two fields held is overwritten on each post, so editing an old
                // remark replaces its earlier operator and day. They tell who stored the remark
                // last, not who first wrote it.
                ds.setField(u"emitent"_s, shell::gl().glUser);
                ds.setField(u"data_ins"_s, platform::today());
            };
        },
    };
}

QVariant vPartener(const NomenclatureForm &f)
{
    // property() returns an invalid QVariant when nobody has set `vPartener`. That is turned into
    // a null of type QString, so the query parameter keeps a text type and matches no row.
    const QVariant v = f.property("vPartener");
    return v.isValid() ? v : QVariant(QMetaType::fromType<QString>());
}

NomenclatureSpec bancaSpec()
{
    // This list does not follow the card: whoever opens it sets the form's `vPartener` property
    // first. The beforeShowRead hook copies the property into :pPartener ahead of the read, so
    // setting it later does not change the rows already shown.
    return {
        .className = u"TfrmPartener_Banca"_s,
        .caption = u"FrmPartener_Banca"_s,
        .data = keyedTable(u"partener_banca"_s, {u"partener"_s, u"cont_banca"_s},
                           u"select * from partener_banca where partener = :pPartener order by partener"_s),
        .columns = {pickerColumn(u"banca"_s, u"Banca"_s, u"TfrmBanca"_s), column(u"cont_banca"_s, u"ContBanca"_s),
                    pickerColumn(u"moneda"_s, u"Moneda"_s, u"TfrmMoneda"_s), column(u"da_nu_implicit"_s, u"Implicit"_s),
                    ui::inactiv()},
        .guard = ui::CloseGuardKind::SharedCheck,
        .filterRow = true,
        .showRead = ui::ShowRead::Reopen,
        .beforeShowRead = [](NomenclatureForm &f) { f.dataset().setParam(u"pPartener"_s, vPartener(f)); },
        .setup = [](NomenclatureForm &f) {
            // Until a partner is given, the typed null makes a read return no accounts.
            f.dataset().setParam(u"pPartener"_s, QVariant(QMetaType::fromType<QString>()));
            f.dataset().onNewRecord = [&f](EditableDataset &ds) {
                // New accounts take the partner from the property at the moment of insertion,
                // while the rows shown came from the parameter set at the show. The two agree as
                // long as the property is not changed while the list is in use. Both flags start
                // as an explicit false, not as null.
                ds.setField(u"partener"_s, vPartener(f));
                ds.setField(u"discontinued"_s, false);
                ds.setField(u"da_nu_implicit"_s, false);
            };
            installIbanCheck(f.dataset());
        },
    };
}

} // namespace

void registerPartnerSatelliteLists()
{
    // A new list needs its spec named here as well, since registration is what ties the class name
    // to the window.
    for (const NomenclatureSpec &spec :
         {punctLucruSpec(), contactSpec(), delegatSpec(), euBancaSpec(), contaSpec(), nesolvabiliSpec(), bancaSpec()})
        ui::registerNomenclature(spec);
}

} // namespace masterdata
