#include "masterdata/partner/frm_partener_forma.h"
#include "masterdata/partner/frm_cui_lookup.h"
#include "masterdata/partner/frm_partener_list.h"
#include "services/report/cui_mfin.h"
#include "services/soap/soap_client.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "shell/login_state.h"
#include "fake_http_server.h"
#include "form_helpers.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using masterdata::TfrmPartenerForma;
using testing_support::FakeHttpServer;
using testing_support::scalar;
using testing_support::sql;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;
using testing_support::whenModal;
using testing_support::select;

namespace {

QLineEdit *box(TfrmPartenerForma *card, const QString &field)
{
    auto *le = qobject_cast<QLineEdit *>(card->binding().editor(field));
    EXPECT_NE(le, nullptr) << field.toStdString();
    return le;
}

// Types into a field's box as the operator does, replacing what it shows.
void type(TfrmPartenerForma *card, const QString &field, const QString &text)
{
    QLineEdit *le = box(card, field);
    le->setFocus();
    le->selectAll();
    if (text.isEmpty())
        QTest::keyClick(le, Qt::Key_Delete);
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(le, ch.toLatin1());
            continue;
        }
        // letters beyond ASCII come as the text of a key without a code, as from a Romanian keyboard
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(le, &press);
        QApplication::sendEvent(le, &release);
    }
}

// The navigator's "Commit": an error is shown as the platform shows it.
bool commit(TfrmPartenerForma *card)
{
    return platform::guarded([card] { card->Commit(); });
}

struct RecordingShell : platform::Shell {
    QStringList opened;
    int execute(QWidget *, const QString &verb, const QString &file, const QString &) override
    {
        opened << verb + u" "_s + file;
        return platform::shellcode::Success;
    }
};

} // namespace

class PartnerCard : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        shell::gl().glda_nu_adaugare_partener = true;
    }
    void TearDown() override
    {
        platform::setClock({});
        shell::gl().glda_nu_adaugare_partener = false;
        ConnectedTest::TearDown();
    }
    TfrmPartenerForma *card() { return ui::FormRegistry::instance().get<TfrmPartenerForma>(u"TfrmPartenerForma"_s); }
    QVariant stored(const QString &column, const QString &partener)
    {
        return scalar(db.name(), u"select %1 from partener where partener = :p"_s.arg(column), {{u"p"_s, partener}});
    }
};

TEST_F(PartnerCard, NewPartnersWithoutFiscalCodeSaveWithTodayByTheClockAndActive)
{
    platform::setClock([] { return QDateTime(QDate(2031, 3, 4), QTime(23, 30)); });
    TfrmPartenerForma *c = card();
    c->openPartner(QString());
    c->show();
    EXPECT_EQ(c->dsPartener().rowCount(), 0);

    // Typing into the empty card starts the new partner; "+" starts the next one.
    const QStringList names{u"Proba Fara Cod Unu SRL"_s, u"Proba Fara Cod Doi SRL"_s};
    for (const QString &name : names) {
        if (name != names.first())
            c->Adauga();
        type(c, u"partener"_s, name);
        EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Insert);
        EXPECT_EQ(box(c, u"data_ins"_s)->text(), u"04.03.2031"_s);
        EXPECT_FALSE(static_cast<QCheckBox *>(c->binding().editor(u"discontinued"_s))->isChecked());
        type(c, u"cod_cci"_s, u"   "_s);
        ASSERT_TRUE(commit(c)) << h.sink->texts().join(u"|"_s).toStdString();
        EXPECT_TRUE(stored(u"cod_cci"_s, name).isNull()) << name.toStdString();
        EXPECT_EQ(stored(u"data_ins"_s, name).toDate(), QDate(2031, 3, 4));
        EXPECT_EQ(stored(u"discontinued"_s, name).toBool(), false);
        EXPECT_EQ(c->dsPartener().param(u"pPartener"_s).toString(), name);
    }
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(PartnerCard, AFailedPostShowsTheServerTextAndKeepsTheTypedRow)
{
    // the group is a coded column: an unknown one is refused by the server
    sql(db.name(), u"do $$ begin if not exists (select 1 from pg_constraint where conrelid = 'partener'::regclass "
                   "and contype = 'f' and conkey = array[(select attnum from pg_attribute where attrelid = 'partener'::regclass "
                   "and attname = 'gr_partener')]) then alter table partener add foreign key (gr_partener) "
                   "references gr_partener; end if; end $$"_s);
    const qint64 before = scalar(db.name(), u"select count(*) from partener"_s).toLongLong();
    const struct {
        const char *name, *group, *serverSays;
    } cases[] = {
        {"ALFA COMERȚ SRL", "", "duplicate key value"},
        {"   ", "", "partener_nume_completat"},
        {"Proba Grupa Necunoscuta SRL", "NU EXISTA", "foreign key"},
    };
    TfrmPartenerForma *c = card();
    c->openPartner(QString());
    c->show();
    for (const auto &k : cases) {
        h.sink->shown.clear();
        c->Adauga();
        type(c, u"partener"_s, QString::fromUtf8(k.name));
        if (*k.group)
            type(c, u"gr_partener"_s, QString::fromUtf8(k.group));
        EXPECT_FALSE(commit(c)) << k.name;
        ASSERT_EQ(h.sink->shown.size(), 1u) << k.name;
        EXPECT_TRUE(h.sink->shown[0].text.contains(QLatin1String(k.serverSays))) << h.sink->shown[0].text.toStdString();
        EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Insert) << k.name;
        EXPECT_EQ(box(c, u"partener"_s)->text(), QString::fromUtf8(k.name));
        EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), QString::fromUtf8(k.name));
        c->RollBack();
    }
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener"_s).toLongLong(), before);
}

TEST_F(PartnerCard, ARenamedPartnerKeepsItsDocumentsAndIsReadAgainUnderItsNewName)
{
    const QString old = scalar(db.name(), u"select partener from doc group by partener order by count(*) desc limit 1"_s).toString();
    const qint64 docs = scalar(db.name(), u"select count(*) from doc where partener = :p"_s, {{u"p"_s, old}}).toLongLong();
    ASSERT_GT(docs, 0);
    TfrmPartenerForma *c = card();
    c->openPartner(old);
    c->show();
    const QString renamed = old.left(80) + u" Redenumit"_s;
    type(c, u"partener"_s, renamed);
    ASSERT_TRUE(commit(c)) << h.sink->texts().join(u"|"_s).toStdString();
    EXPECT_EQ(scalar(db.name(), u"select count(*) from doc where partener = :p"_s, {{u"p"_s, renamed}}).toLongLong(), docs);
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener where partener = :p"_s, {{u"p"_s, old}}).toLongLong(), 0);

    c->dsPartener().refresh();
    ASSERT_EQ(c->dsPartener().rowCount(), 1);
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), renamed);
    // and a second change of the renamed row finds it
    type(c, u"telefon"_s, u"0722 000 111"_s);
    ASSERT_TRUE(commit(c));
    EXPECT_EQ(stored(u"telefon"_s, renamed).toString(), u"0722 000 111"_s);
}

namespace {
class ReportingStandIn : public QWidget {
public:
    ReportingStandIn() { setWindowTitle(u"frmPartenerRaportare"_s); }
};
} // namespace

TEST_F(PartnerCard, CloseIsRefusedWhileInEditAndClosesThePartnerReportingWindow)
{
    ui::FormRegistry::instance().remove(u"TfrmPartenerRaportare"_s);
    TfrmPartenerForma *c = card();
    QPushButton *raportare = c->button(u"Partener Raportare"_s);
    ASSERT_NE(raportare, nullptr);
    EXPECT_FALSE(raportare->isEnabled());
    ui::registerForm<ReportingStandIn>(u"TfrmPartenerRaportare"_s);
    EXPECT_TRUE(raportare->isEnabled());

    c->openPartner(u"ALFA COMERȚ SRL"_s);
    c->show();
    raportare->click();
    QWidget *reporting = ui::FormRegistry::instance().instanceOf(u"TfrmPartenerRaportare"_s);
    ASSERT_NE(reporting, nullptr);
    EXPECT_TRUE(reporting->isVisible());

    type(c, u"telefon"_s, u"021-555.99.99"_s);
    c->close();
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit);
    EXPECT_FALSE(reporting->isVisible());

    c->RollBack();
    raportare->click();
    EXPECT_TRUE(reporting->isVisible());
    c->close();
    EXPECT_FALSE(c->isVisible());
    EXPECT_FALSE(reporting->isVisible());
    EXPECT_EQ(stored(u"telefon"_s, u"ALFA COMERȚ SRL"_s).toString(), u"021-555.10.10"_s);
}

TEST_F(PartnerCard, WithoutTheRightTheCardRefusesEditsNewRowsAndPickerCopies)
{
    const QString partner = u"ALFA COMERȚ SRL"_s;
    const QString refusal = QString::fromUtf8(ui::readOnlyMessage);
    enum Action { Typing, Tick, NewRow, PickerCopy };
    const struct {
        bool right;
        Action action;
    } cases[] = {
        {true, Typing}, {true, Tick}, {true, NewRow}, {true, PickerCopy},
        {false, Typing}, {false, Tick}, {false, NewRow}, {false, PickerCopy},
    };
    TfrmPartenerForma *c = card();
    for (const auto &k : cases) {
        const std::string what = std::to_string(k.right) + "/" + std::to_string(int(k.action));
        shell::gl().glda_nu_adaugare_partener = k.right;
        h.sink->shown.clear();
        c->openPartner(partner);
        c->show();
        // browsing works either way
        ASSERT_EQ(c->dsPartener().rowCount(), 1) << what;
        EXPECT_EQ(box(c, u"telefon"_s)->text(), u"021-555.10.10"_s) << what;
        switch (k.action) {
        case Typing:
            type(c, u"telefon"_s, u"0"_s);
            break;
        case Tick:
            static_cast<QCheckBox *>(c->binding().editor(u"da_nu_furnizor"_s))->click();
            break;
        case NewRow:
            platform::guarded([c] { c->Adauga(); });
            break;
        case PickerCopy:
            whenModal([](QDialog *d) {
                auto *moneda = static_cast<NomenclatureForm *>(d);
                select(moneda, u"moneda"_s, u"EUR"_s);
                moneda->okButton()->click();
            });
            c->binding().pickerButton(u"moneda_default"_s)->click();
            break;
        }
        if (k.right) {
            EXPECT_TRUE(h.sink->shown.empty()) << what;
            EXPECT_TRUE(c->dsPartener().isEditing()) << what;
            if (k.action == PickerCopy) {
                EXPECT_EQ(c->dsPartener().field(u"moneda_default"_s).toString(), u"EUR"_s);
            }
            c->RollBack();
        } else {
            EXPECT_EQ(h.sink->texts(), QStringList{refusal}) << what;
            EXPECT_FALSE(c->dsPartener().isEditing()) << what;
            // the boxes show the stored row again
            EXPECT_EQ(box(c, u"telefon"_s)->text(), u"021-555.10.10"_s) << what;
            EXPECT_FALSE(static_cast<QCheckBox *>(c->binding().editor(u"da_nu_furnizor"_s))->isChecked()) << what;
            EXPECT_EQ(box(c, u"moneda_default"_s)->text(), u"Lei"_s) << what;
        }
        c->close();
    }
    const db::RowSet row = sql(db.name(), u"select telefon, da_nu_furnizor, moneda_default from partener where partener = :p"_s, {{u"p"_s, partner}});
    EXPECT_EQ(row.text(0, u"telefon"_s), u"021-555.10.10"_s);
    EXPECT_FALSE(row.toBool(0, u"da_nu_furnizor"_s));
    EXPECT_EQ(row.text(0, u"moneda_default"_s), u"Lei"_s);
}

TEST_F(PartnerCard, TheStructuredAddressPickerCopiesFourColumnsPostedOnlyByCommit)
{
    const QString partner = u"BETA PRODUCȚIE SA"_s;
    const QString localitate = scalar(db.name(), u"select l.localitate from localitate_judet_tara l join judet j "
                                                  "on upper(j.judet) = upper(l.judet) and not j.discontinued "
                                                  "where j.cod_judet is not null order by 1 limit 1"_s).toString();
    ASSERT_FALSE(localitate.isEmpty());
    TfrmPartenerForma *c = card();
    c->openPartner(partner);
    c->show();
    QStringList chosen;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        select(f, u"localitate"_s, localitate);
        for (const char *field : {"localitate", "cod_iso_tara", "cod_judet", "judet"})
            chosen << f->dataset().field(QLatin1String(field)).toString();
        f->okButton()->click();
    });
    c->binding().pickerButton(u"adr_localitate"_s)->click();
    ASSERT_EQ(chosen.size(), 4);
    const QStringList targets{u"adr_localitate"_s, u"adr_cod_iso_tara"_s, u"adr_cod_iso_judet"_s, u"adr_judet"_s};
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c->dsPartener().field(targets[i]).toString(), chosen[i]) << targets[i].toStdString();
        EXPECT_EQ(box(c, targets[i])->text(), chosen[i]) << targets[i].toStdString();
        EXPECT_TRUE(stored(targets[i], partner).isNull()) << targets[i].toStdString();
    }
    ASSERT_TRUE(commit(c));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(stored(targets[i], partner).toString(), chosen[i]) << targets[i].toStdString();
}

namespace {
class TipDealerStandIn : public NomenclatureForm {
public:
    TipDealerStandIn()
        : NomenclatureForm({.className = u"TfrmTip_Dealer"_s,
                            .data = ui::table(u"tip_dealer"_s, u"select * from tip_dealer order by tip_dealer"_s),
                            .columns = {{.field = u"tip_dealer"_s}},
                            .inactiveFilter = false})
    {
    }
};
class EmitentiStandIn : public NomenclatureForm {
public:
    EmitentiStandIn()
        : NomenclatureForm({.className = u"TfrmEmitenti"_s,
                            .data = ui::readOnlyQuery(u"select * from emitent"_s),
                            .columns = {{.field = u"emitent"_s}},
                            .inactiveFilter = false,
                            .guard = ui::CloseGuardKind::None})
    {
    }
};
class PuncteDeLucruStandIn : public NomenclatureForm {
public:
    PuncteDeLucruStandIn()
        : NomenclatureForm({.className = u"TfrmPartener_Punct_Lucru_Partener"_s,
                            .data = ui::DatasetSpec{.selectSql = u"select * from partener_punct_lucru where partener = :partener "
                                                                 "order by partener_punct_lucru"_s,
                                                    .table = u"partener_punct_lucru"_s,
                                                    .keys = {u"partener"_s, u"partener_punct_lucru"_s}},
                            .columns = {{.field = u"partener_punct_lucru"_s}},
                            .inactiveFilter = false})
    {
    }
};
} // namespace

TEST_F(PartnerCard, PickersAndSatellitesNotBuiltYetWaitForTheirRegistration)
{
    auto &registry = ui::FormRegistry::instance();
    for (const char *cls : {"TfrmTip_Dealer", "TfrmEmitenti", "TfrmPartener_Punct_Lucru_Partener"})
        registry.remove(QLatin1String(cls));
    const QString partner = scalar(db.name(), u"select partener from partener_punct_lucru group by partener "
                                              "having count(*) > 1 order by partener limit 1"_s).toString();
    ASSERT_FALSE(partner.isEmpty());
    TfrmPartenerForma *c = card();
    c->openPartner(partner);
    c->show();
    QToolButton *tipDealer = c->binding().pickerButton(u"tip_dealer"_s);
    QToolButton *comisionar = c->binding().pickerButton(u"comisionar_default"_s);
    QPushButton *puncte = c->button(u"Puncte de Lucru"_s);
    ASSERT_TRUE(tipDealer && comisionar && puncte);
    EXPECT_FALSE(tipDealer->isEnabled());
    EXPECT_FALSE(comisionar->isEnabled());
    EXPECT_FALSE(puncte->isEnabled());
    EXPECT_TRUE(c->binding().pickerButton(u"moneda_default"_s)->isEnabled());

    ui::registerForm<TipDealerStandIn>(u"TfrmTip_Dealer"_s);
    ui::registerForm<EmitentiStandIn>(u"TfrmEmitenti"_s);
    ui::registerForm<PuncteDeLucruStandIn>(u"TfrmPartener_Punct_Lucru_Partener"_s);
    EXPECT_TRUE(tipDealer->isEnabled());
    EXPECT_TRUE(comisionar->isEnabled());
    EXPECT_TRUE(puncte->isEnabled());

    whenModal([](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        select(f, u"tip_dealer"_s, u"GROSIST"_s);
        f->okButton()->click();
    });
    tipDealer->click();
    EXPECT_EQ(c->dsPartener().field(u"tip_dealer"_s).toString(), u"GROSIST"_s);

    // The sales agent is chosen among the commission agents only; the list is whole again afterwards.
    QStringList offered;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        for (int r = 0; r < f->dataset().rowCount(); ++r)
            offered << f->dataset().value(r, f->dataset().indexOf(u"emitent"_s)).toString();
        select(f, u"emitent"_s, u"ANA"_s);
        f->okButton()->click();
    });
    comisionar->click();
    EXPECT_EQ(offered, QStringList{u"ANA"_s});
    EXPECT_EQ(c->dsPartener().field(u"comisionar_default"_s).toString(), u"ANA"_s);
    auto *emitenti = registry.get<NomenclatureForm>(u"TfrmEmitenti"_s);
    EXPECT_EQ(emitenti->dataset().spec().selectSql, u"select * from emitent"_s);
    ASSERT_TRUE(commit(c));
    EXPECT_EQ(stored(u"tip_dealer"_s, partner).toString(), u"GROSIST"_s);

    // The work points shown are the card's partner's.
    const qint64 points = scalar(db.name(), u"select count(*) from partener_punct_lucru where partener = :p"_s, {{u"p"_s, partner}}).toLongLong();
    int seen = -1;
    QStringList owners;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        seen = f->dataset().rowCount();
        for (int r = 0; r < f->dataset().rowCount(); ++r)
            owners << f->dataset().value(r, f->dataset().indexOf(u"partener"_s)).toString();
        d->reject();
    });
    puncte->click();
    EXPECT_EQ(seen, points);
    owners.removeDuplicates();
    EXPECT_EQ(owners, QStringList{partner});
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();
}

TEST_F(PartnerCard, TextsReadBackUnchangedAndBoxesTakeOnlyWhatTheColumnHolds)
{
    TfrmPartenerForma *c = card();
    c->openPartner(QString());
    c->show();
    const QString name = u"Ţesături ş ţ Ș Ț ș ț ă â î Ă Â Î O'Neil 100% a_b"_s;
    type(c, u"partener"_s, name);
    type(c, u"nr_zile_scadenta_default"_s, u"3a0z"_s);
    EXPECT_EQ(box(c, u"nr_zile_scadenta_default"_s)->text(), u"30"_s);
    ASSERT_TRUE(commit(c)) << h.sink->texts().join(u"|"_s).toStdString();
    EXPECT_EQ(stored(u"partener"_s, name).toString(), name);
    EXPECT_EQ(stored(u"nr_zile_scadenta_default"_s, name).toInt(), 30);
    c->close();
    c->openPartner(name);
    ASSERT_EQ(c->dsPartener().rowCount(), 1);
    EXPECT_EQ(box(c, u"partener"_s)->text(), name);

    // No 101st character in a name.
    c->show();
    type(c, u"partener"_s, QString(101, QLatin1Char('x')));
    EXPECT_EQ(box(c, u"partener"_s)->text(), QString(100, QLatin1Char('x')));
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString().size(), 100);
    c->RollBack();
    EXPECT_EQ(box(c, u"partener"_s)->text(), name);
}

TEST_F(PartnerCard, LinksAndTheEmailPictureReachTheOpenerWithTheirAddress)
{
    auto shellStandIn = std::make_shared<RecordingShell>();
    const auto previous = platform::setShell(shellStandIn);
    const TfrmPartenerForma::AuthorityHosts hosts = TfrmPartenerForma::authorityHosts();
    TfrmPartenerForma::authorityHosts() = {.mFinante = u"http://127.0.0.1:9/mf"_s,
                                           .onrc = u"http://127.0.0.1:9/onrc"_s,
                                           .anaf = u"http://127.0.0.1:9/anaf"_s};
    TfrmPartenerForma *c = card();
    c->openPartner(u"ALFA COMERȚ SRL"_s);
    c->show();
    const struct {
        const char *button, *opened;
    } cases[] = {
        {"mFinante", "open http://127.0.0.1:9/mf/agenticod.html"},
        {"ONRC", "open http://127.0.0.1:9/onrc/ONRCPortalWeb/ONRCPortal.portal"},
        {"ANAF TVA la incasare", "open http://127.0.0.1:9/anaf/IncasareTva/index.jsp"},
        {"ANAF Agenti inactivati", "open http://127.0.0.1:9/anaf/inactivi"},
        {"Aplica", "open http://127.0.0.1:9/anaf/RegPlataDefalcataTVA/"},
        {"Iban", "open http://127.0.0.1:9/anaf/ContIBANTVA/"},
    };
    for (const auto &k : cases) {
        shellStandIn->opened.clear();
        QPushButton *b = c->button(QLatin1String(k.button));
        ASSERT_NE(b, nullptr) << k.button;
        b->click();
        EXPECT_EQ(shellStandIn->opened, QStringList{QString::fromUtf8(k.opened)}) << k.button;
    }
    shellStandIn->opened.clear();
    c->imgEmail()->click();
    EXPECT_EQ(shellStandIn->opened, QStringList{u"open Mailto:office@alfa.local"_s});

    c->button(u"Detalii"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{u"CodCCI Romania se completeaza doar pentru firmele care nu sunt din Romania si nu sunt stabilite in Romania."_s});
    TfrmPartenerForma::authorityHosts() = hosts;
    platform::setShell(previous);
}

TEST_F(PartnerCard, TheListsOkLoadsTheHiddenCard)
{
    // the card was on another partner; the list names the key parameter in its own letter case
    card()->openPartner(u"ALFA COMERȚ SRL"_s);
    NomenclatureForm list(ui::NomenclatureSpec{
        .className = u"TfrmPartenerProba"_s,
        .data = ui::table(u"partener"_s, u"select partener, discontinued from partener order by partener"_s),
        .columns = {{.field = u"partener"_s, .caption = u"Partener"_s}, ui::inactiv()},
        .handOver = {.cardClass = u"TfrmPartenerForma"_s, .param = u"ppartener"_s, .key = u"partener"_s},
    });
    whenModal([&](QDialog *) {
        select(&list, u"partener"_s, u"GAMMA IMPORT GMBH"_s);
        list.okButton()->click();
    });
    ASSERT_EQ(list.pick(), 1);
    TfrmPartenerForma *c = card();
    EXPECT_FALSE(c->isVisible());
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), u"GAMMA IMPORT GMBH"_s);
    EXPECT_EQ(c->dsPartener().field(u"moneda_default"_s).toString(), u"EUR"_s);
    EXPECT_EQ(box(c, u"partener"_s)->text(), u"GAMMA IMPORT GMBH"_s);
    c->dsPartener().refresh();
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), u"GAMMA IMPORT GMBH"_s);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();
}

// The partner list's "Detaliu/Adaugare" opens this card on the partner the list shows, read only
// for an operator without the right, and on no row (a new partner) when the list is empty.
TEST_F(PartnerCard, TheListsDetailOpensThisCardUnderTheOperatorsRight)
{
    auto *list = ui::FormRegistry::instance().get<masterdata::TfrmPartener>(u"TfrmPartener"_s);
    ASSERT_NE(list, nullptr);
    list->show();
    const auto searchFor = [list](const QString &text) {
        list->cxTextEdit_CautaPartener()->setText(text);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(list->cxTextEdit_CautaPartener(), &press);
    };
    const struct {
        bool right;
        const char *search;
        int rows;
    } cases[] = {{true, "alfa", 1}, {false, "alfa", 1}, {false, "nu exista nimeni", 0}};
    for (const auto &k : cases) {
        shell::gl().glda_nu_adaugare_partener = k.right;
        searchFor(QString::fromUtf8(k.search));
        const QString shown = list->currentPartener();
        int rows = -1;
        bool readOnly = false;
        QString held;
        whenModal([&](QDialog *d) {
            auto *c = dynamic_cast<TfrmPartenerForma *>(d);
            ASSERT_NE(c, nullptr);
            rows = c->dsPartener().rowCount();
            readOnly = c->dsPartener().isReadOnly();
            if (rows == 1)
                held = c->dsPartener().field(u"partener"_s).toString();
            d->reject();
        });
        list->btnDetaliu()->click();
        EXPECT_EQ(rows, k.rows) << k.search;
        EXPECT_EQ(readOnly, !k.right) << k.search;
        if (k.rows == 1) {
            EXPECT_EQ(held, shown) << k.search;
        }
    }
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

namespace {

// Calls of a server function recorded since the test began.
qint64 calls(const QString &database, const QString &function)
{
    return scalar(database, u"select count(*) from jurnal_apeluri_functii where functie = :f"_s, {{u"f"_s, function}})
        .toLongLong();
}

void addPartner(const QString &database, const QString &name, const QVariant &cod, const QVariant &tara, bool juridica,
                bool furnizor = false, bool client = true)
{
    sql(database,
        u"insert into partener (partener, cod_cci, tara, da_nu_persoana_juridica, da_nu_furnizor, da_nu_client) "
        "values (:p, :c, :t, :j, :f, :cl)"_s,
        {{u"p"_s, name}, {u"c"_s, cod}, {u"t"_s, tara}, {u"j"_s, juridica}, {u"f"_s, furnizor}, {u"cl"_s, client}});
}

const QByteArray anafInserted = R"({"cod":200,"message":"SUCCESS","found":[{"date_generale":{"cui":12345674,)"
                                R"("denumire":"Ștefănescu Țesături SRL","nrRegCom":"J40/123/2005"},)"
                                R"("inregistrare_scop_Tva":{"scpTVA":true}}],"notFound":[]})";
const QByteArray anafNotFound = R"({"cod":200,"message":"SUCCESS","found":[],"notFound":[12345674]})";

} // namespace

TEST_F(PartnerCard, TheFiscalCodeIsPaintedByTheServersRulesAndForeignCodesAreNotAsked)
{
    const struct {
        const char *name;
        QVariant cod, tara;
        bool juridica;
        bool red;
        int cuiCalls, cnpCalls;
    } cases[] = {
        {"Proba RO Strain", u"RO12345674"_s, u"DE"_s, true, false, 1, 0},
        {"Proba RO Gresit", u"RO12345670"_s, u"RO"_s, true, true, 1, 0},
        {"Proba Strain", u"DE998877"_s, u"DE"_s, true, false, 0, 0},
        {"Proba Tara ROU", u"99"_s, u"ROU"_s, true, false, 0, 0},
        {"Proba Juridica", u"12345674"_s, u"RO"_s, true, false, 1, 0},
        {"Proba Juridica Gresit", u"12345675"_s, QVariant(), true, true, 1, 0},
        {"Proba Fizica", u"1900101123457"_s, u"RO"_s, false, false, 0, 1},
        {"Proba Fizica Gresit", u"1900101123458"_s, QVariant(), false, true, 0, 1},
        {"Proba Fara Cod", QVariant(), u"RO"_s, true, true, 1, 0},
    };
    for (const auto &k : cases)
        addPartner(db.name(), QString::fromUtf8(k.name), k.cod, k.tara, k.juridica);
    TfrmPartenerForma *c = card(); // hidden: the check runs on every load all the same
    for (const auto &k : cases) {
        const qint64 cui = calls(db.name(), u"o_gen_is_valid_cui"_s), cnp = calls(db.name(), u"s_este_cnp"_s);
        c->openPartner(QString::fromUtf8(k.name));
        EXPECT_EQ(c->codCciRed(), k.red) << k.name;
        EXPECT_EQ(box(c, u"cod_cci"_s)->palette().color(QPalette::Text), k.red ? QColor(Qt::red) : QColor(Qt::black))
            << k.name;
        EXPECT_EQ(calls(db.name(), u"o_gen_is_valid_cui"_s) - cui, k.cuiCalls) << k.name;
        EXPECT_EQ(calls(db.name(), u"s_este_cnp"_s) - cnp, k.cnpCalls) << k.name;
    }
    // leaving the box checks what was typed
    c->openPartner(u"Proba Juridica"_s);
    c->show();
    QApplication::setActiveWindow(c);
    ASSERT_TRUE(QTest::qWaitForWindowActive(c));
    type(c, u"cod_cci"_s, u"12345675"_s);
    box(c, u"partener"_s)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(c->codCciRed());
    c->RollBack();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u"|"_s).toStdString();
}

TEST_F(PartnerCard, TheAnafLookupInsertsTheNewPartnerUnderItsPlainNameAndShowsIt)
{
    testing_support::FakeHttpServer server;
    server.setAnswer({.contentType = "application/json", .body = anafInserted});
    shell::gl().glUrlANAFContribuabili = server.baseUrl() + u"/tva"_s;
    TfrmPartenerForma *c = card();
    c->openPartner(QString());
    c->show();
    type(c, u"cod_cci"_s, u"ro 12345674"_s);
    ASSERT_EQ(c->dsPartener().state(), EditableDataset::State::Insert);
    EXPECT_TRUE(platform::guarded([c] { c->AnafClick(); })) << h.sink->texts().join(u"|"_s).toStdString();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_TRUE(server.requests().front().body.startsWith(R"([{"cui":12345674, "data":")"));
    EXPECT_EQ(h.sink->texts(), QStringList{u"Datele au fost preluate de la ANAF."_s});
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Browse);
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), u"Stefanescu Tesaturi SRL"_s);
    EXPECT_EQ(c->dsPartener().field(u"cod_cci"_s).toString(), u"RO12345674"_s);
    EXPECT_EQ(stored(u"reg_comert_jud"_s, u"Stefanescu Tesaturi SRL"_s).toString(), u"J40"_s);
    shell::gl().glUrlANAFContribuabili.clear();
}

TEST_F(PartnerCard, TheAnafLookupRefusesEditedRowsKnownCodesEmptyCodesAndSaysWhenNotFound)
{
    testing_support::FakeHttpServer server;
    shell::gl().glUrlANAFContribuabili = server.baseUrl() + u"/tva"_s;
    addPartner(db.name(), u"Proba Cod Existent"_s, u"RO12345674"_s, u"RO"_s, true);
    const qint64 before = scalar(db.name(), u"select count(*) from partener"_s).toLongLong();
    TfrmPartenerForma *c = card();
    c->show();
    const auto anaf = [&] {
        h.sink->shown.clear();
        platform::guarded([c] { c->AnafClick(); });
        return h.sink->texts();
    };

    c->openPartner(u"Proba Cod Existent"_s);
    type(c, u"telefon"_s, u"0211"_s);
    EXPECT_EQ(anaf(), QStringList{u"Apasati Commit sau RollBack.."_s});
    c->RollBack();

    c->openPartner(QString());
    type(c, u"cod_cci"_s, u"12345674"_s);
    EXPECT_EQ(anaf(), QStringList{u"Exista deja un partener/parteneri cu acest CUI = 12345674"_s});
    c->RollBack();

    c->openPartner(QString());
    type(c, u"partener"_s, u"Proba Fara Cod Anaf"_s);
    EXPECT_EQ(anaf(), QStringList{u"Completati CUI-ul!"_s});
    c->RollBack();
    EXPECT_TRUE(server.requests().empty());

    server.setAnswer({.contentType = "application/json", .body = anafNotFound});
    c->openPartner(u"Proba Cod Existent"_s);
    EXPECT_EQ(anaf(), QStringList{u"Cui negasit.\rRaspuns ANAF = "_s + QString::fromUtf8(anafNotFound)});

    server.setAnswer({.contentType = "application/json", .body = "{\"found\":"});
    const QStringList shown = anaf();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(u"Raspuns ANAF invalid (nu este JSON)"_s)) << shown[0].toStdString();
    EXPECT_EQ(c->dsPartener().field(u"partener"_s).toString(), u"Proba Cod Existent"_s);
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener"_s).toLongLong(), before);
    shell::gl().glUrlANAFContribuabili.clear();
}

TEST_F(PartnerCard, TwoClientProgramsReadOnlyTheirOwnTaxpayerAnswers)
{
    sql(db.name(), uR"(do $$
        declare n integer;
        begin
            perform set_config('kuv.client', 'program A', false);
            perform o_anaf_json_orm('{"found":[{"cui":11,"denumire":"A"}]}', false);
            perform set_config('kuv.client', 'program B', false);
            perform o_anaf_json_orm('{"found":[{"cui":21,"denumire":"B1"},{"cui":22,"denumire":"B2"}]}', false);
            perform set_config('kuv.client', 'program A', false);
            select count(*) into n from temp_anaf_cui where denumire = 'A';
            if n <> 1 or (select count(*) from temp_anaf_cui) <> 1 then
                raise exception 'program A reads % rows', (select count(*) from temp_anaf_cui);
            end if;
        end $$)"_s);
    EXPECT_EQ(scalar(db.name(), u"select count(*) from temp_anaf_cui_sesiune"_s).toLongLong(), 3);
}

TEST_F(PartnerCard, AfterAPostTheSuppliersVatAtCollectionIsRefreshedByTheLatestCeiling)
{
    const QString fn = u"o_partener_aplic_tva_la_incas_mf_kuv"_s;
    addPartner(db.name(), u"Proba Furnizor"_s, u"RO12345674"_s, u"RO"_s, true, true, false);
    addPartner(db.name(), u"Proba Doar Client"_s, u"RO12345674"_s, u"RO"_s, true, false, true);
    addPartner(db.name(), u"Proba Furnizor Cod Rosu"_s, u"RO12345670"_s, u"RO"_s, true, true, false);
    TfrmPartenerForma *c = card();
    c->show();
    const auto postPhone = [&](const QString &name) {
        h.sink->shown.clear();
        c->openPartner(name);
        type(c, u"telefon"_s, u"0212"_s);
        const qint64 before = calls(db.name(), fn);
        EXPECT_TRUE(commit(c)) << name.toStdString();
        return calls(db.name(), fn) - before;
    };
    // the latest ceiling (demo: 2024, no VAT at collection) decides, not an older one
    sql(db.name(), u"update eu_cifra_afaceri set da_nu_tva_la_incasare = true where data_schimbare_plafon < '2024-01-01'"_s);
    EXPECT_EQ(postPhone(u"Proba Furnizor"_s), 1);
    EXPECT_EQ(postPhone(u"Proba Doar Client"_s), 0);
    EXPECT_EQ(postPhone(u"Proba Furnizor Cod Rosu"_s), 0);
    sql(db.name(), u"update eu_cifra_afaceri set da_nu_tva_la_incasare = (data_schimbare_plafon = '2024-01-01')"_s);
    EXPECT_EQ(postPhone(u"Proba Furnizor"_s), 0);
    EXPECT_TRUE(h.sink->shown.empty());

    // a failing procedure is shown and the post stands
    sql(db.name(), u"update eu_cifra_afaceri set da_nu_tva_la_incasare = false"_s);
    sql(db.name(), u"create or replace function o_partener_aplic_tva_la_incas_mf_kuv(pcodcci text) returns void "
                   "language plpgsql as $$ begin raise exception 'istoric indisponibil'; end $$"_s);
    h.sink->shown.clear();
    c->openPartner(u"Proba Furnizor"_s);
    type(c, u"telefon"_s, u"0213"_s);
    EXPECT_TRUE(commit(c));
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"istoric indisponibil"_s));
    EXPECT_EQ(stored(u"telefon"_s, u"Proba Furnizor"_s).toString(), u"0213"_s);

    sql(db.name(), u"delete from eu_cifra_afaceri"_s);
    h.sink->shown.clear();
    type(c, u"telefon"_s, u"0214"_s);
    EXPECT_TRUE(commit(c));
    EXPECT_EQ(h.sink->texts(), QStringList{u"Atentie, eu_cifra_afaceri necompletata!"_s});
    h.sink->shown.clear();
    platform::guarded([c] { c->KuvClick(); });
    EXPECT_EQ(h.sink->texts(), QStringList{u"Atentie, eu_cifra_afaceri necompletata!"_s});
}

namespace {

QByteArray company(const QByteArray &registration, const QByteArray &vat, const QByteArray &extra = {})
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><company><cif>12345674</cif>"
                     "<name>\xc8\x98tef\xc4\x83nescu \xc5\xa2" "es\xc4\x83turi SRL</name>"
                     "<address>Str. Lung\xc4\x83 5</address><city>Bra\xc8\x99ov</city><state>Bra\xc5\x9fov</state>"
                     "<phone>0268123456</phone><zip>500123</zip>";
    if (!registration.isNull())
        xml += "<registration-id>" + registration + "</registration-id>";
    if (!vat.isNull())
        xml += "<vat>" + vat + "</vat>";
    return xml + extra + "<other><name>Alt nume</name></other></company>";
}

struct OpenApiLookup {
    lookup::CuiOpenApiRaspuns r;
    QString error;
    bool aborted = false;
};

OpenApiLookup openApi(testing_support::FakeHttpServer &server, const QString &code)
{
    lookup::openApiBase() = server.baseUrl();
    OpenApiLookup out;
    try {
        lookup::cuiOpenApi(code, out.r);
    } catch (const platform::SilentAbort &) {
        out.aborted = true;
    } catch (const platform::KuvError &e) {
        out.error = e.message();
    }
    return out;
}

} // namespace

TEST_F(PartnerCard, TheCompanyDataAnswerIsReadByFirstElementsWithTheRegisterCutAtSlashes)
{
    testing_support::FakeHttpServer server;
    const struct {
        QByteArray registration, vat;
        QString j, nr;
        QDate data;
        bool platitor;
        QString error;
    } cases[] = {
        {"J40/123/2005", "TRUE", u"J40"_s, u"123"_s, QDate(2005, 1, 1), true, {}},
        {"J40", "0", u"J40"_s, {}, {}, false, {}},
        {"J40/123/", "false", u"J40"_s, u"123"_s, {}, false, {}},
        {"J40/123/5", "2", u"J40"_s, u"123"_s, QDate(5, 1, 1), true, {}},
        {QByteArray(), QByteArray(), {}, {}, {}, false, {}},
        {"J40/123/2005", "abc", u"J40"_s, u"123"_s, QDate(2005, 1, 1), false, u"'abc' is not a valid Boolean value"_s},
    };
    for (const auto &c : cases) {
        server.setAnswer({.contentType = "application/xml", .body = company(c.registration, c.vat)});
        const OpenApiLookup l = openApi(server, u"12345674"_s);
        const std::string name = c.registration.toStdString() + " " + c.vat.toStdString();
        EXPECT_EQ(l.error, c.error) << name;
        EXPECT_EQ(l.r.raspunsJ, c.j) << name;
        EXPECT_EQ(l.r.raspunsNr, c.nr) << name;
        EXPECT_EQ(l.r.raspunsData, c.data) << name;
        EXPECT_EQ(l.r.raspunsPlatitoareTVA, c.platitor) << name;
        if (c.error.isEmpty()) {
            EXPECT_EQ(l.r.raspunsNume, u"Ștefănescu Ţesături SRL"_s) << name; // the first "name", not the later one
            EXPECT_EQ(l.r.raspunsNrInmatriculare, QString::fromUtf8(c.registration)) << name;
            EXPECT_EQ(l.r.raspunsNrAutorizatie, QString()) << name;
        }
    }
    EXPECT_EQ(server.requests().back().target, "/api/companies/12345674.xml");
    openApi(server, u"1/2 3"_s);
    EXPECT_EQ(server.requests().back().target, "/api/companies/1%2F2%203.xml");
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(PartnerCard, ACompanyDataFailureSaysTheCodeWasNotFoundAndStopsSilently)
{
    soap::setTimeoutCap(300);
    const FakeHttpServer::Answer failures[] = {
        {.status = 404, .contentType = "application/xml", .body = "<error>not found</error>"},
        {.contentType = "text/html", .body = "<html><body><p>Pagina<br></body></html>"},
        {.contentType = "application/xml", .body = "<company><name>x</company>"},
        {.silent = true},
    };
    for (const auto &a : failures) {
        testing_support::FakeHttpServer server;
        server.setAnswer(a);
        h.sink->shown.clear();
        const OpenApiLookup l = openApi(server, u"999"_s);
        EXPECT_TRUE(l.aborted);
        EXPECT_EQ(l.r.raspunsMsgErr, u"CUI 999 negasit!"_s);
        EXPECT_EQ(h.sink->texts(), QStringList{u"CUI 999 negasit!"_s});
    }
    soap::setTimeoutCap(0);
}

TEST_F(PartnerCard, TheCompanyDataDialogCopiesTheTickedValuesPlainAndKeepsTicksBetweenShows)
{
    FakeHttpServer server;
    lookup::openApiBase() = server.baseUrl();
    addPartner(db.name(), u"Proba OpenApi"_s, u"12345674"_s, u"RO"_s, true);
    TfrmPartenerForma *c = card();
    c->openPartner(u"Proba OpenApi"_s);
    c->show();

    // first lookup: a VAT payer; the operator also takes the county and leaves the phone
    server.setAnswer({.contentType = "application/xml", .body = company("J08/345/2005", "true")});
    whenModal([](QDialog *d) {
        auto *dlg = qobject_cast<masterdata::TfrmCuiOpenApi *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), u"frmCuiOpenApi"_s);
        EXPECT_EQ(dlg->cxTextEdit4Nume->text(), u"Stefanescu Tesaturi SRL"_s);
        EXPECT_EQ(dlg->cxTextEdit8Judet->text(), u"Brasov"_s);
        EXPECT_EQ(dlg->cxDateEdit6_3Data->text(), u"01.01.2005"_s);
        EXPECT_TRUE(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked());
        EXPECT_FALSE(dlg->cxCheckBox9DaNuPlatitoareTVA->isEnabled());
        EXPECT_FALSE(dlg->cxCheckBox3Localitate->isChecked());
        dlg->cxCheckBox8Judet->setChecked(true);
        dlg->cxCheckBox5Telefon->setChecked(false);
        dlg->cxButton2->click();
    });
    EXPECT_TRUE(platform::guarded([c] { c->OpenApiClick(); }));
    EditableDataset &ds = c->dsPartener();
    EXPECT_EQ(ds.state(), EditableDataset::State::Edit);
    EXPECT_EQ(ds.field(u"partener"_s).toString(), u"Stefanescu Tesaturi SRL"_s);
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"RO12345674"_s);
    EXPECT_EQ(ds.field(u"adresa"_s).toString(), u"Str. Lunga 5"_s);
    EXPECT_TRUE(ds.field(u"localit"_s).isNull());
    EXPECT_EQ(ds.field(u"judet_ro"_s).toString(), u"Brasov"_s);
    EXPECT_TRUE(ds.field(u"telefon"_s).isNull());
    EXPECT_EQ(ds.field(u"reg_comert_jud"_s).toString(), u"J08"_s);
    EXPECT_EQ(ds.field(u"reg_comert_nr"_s).toString(), u"345"_s);
    EXPECT_EQ(ds.field(u"reg_comert_data"_s).toDate(), QDate(2005, 1, 1));
    EXPECT_TRUE(ds.field(u"da_nu_platitor_tva"_s).toBool());
    EXPECT_TRUE(ds.field(u"da_nu_furnizor"_s).toBool());
    EXPECT_FALSE(ds.field(u"partener"_s).toString().contains(QChar(0xFFFD)));
    c->RollBack();

    // second lookup without "vat": no "RO" from the payer before; the ticks are as left
    server.setAnswer({.contentType = "application/xml", .body = company("J08/345/2005", QByteArray())});
    whenModal([](QDialog *d) {
        auto *dlg = static_cast<masterdata::TfrmCuiOpenApi *>(d);
        EXPECT_FALSE(dlg->cxCheckBox5Telefon->isChecked());
        EXPECT_TRUE(dlg->cxCheckBox8Judet->isChecked());
        EXPECT_FALSE(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked());
        dlg->cxCheckBox9PlatitoareTVA->setChecked(false); // keep the partner's VAT status
        dlg->cxButton2->click();
    });
    EXPECT_TRUE(platform::guarded([c] { c->OpenApiClick(); }));
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"12345674"_s);
    EXPECT_FALSE(ds.field(u"da_nu_platitor_tva"_s).toBool());
    c->RollBack();
    EXPECT_EQ(ds.state(), EditableDataset::State::Browse);

    // the close box changes nothing
    server.setAnswer({.contentType = "application/xml", .body = company("J08/345/2005", "true")});
    whenModal([](QDialog *d) { d->close(); });
    EXPECT_TRUE(platform::guarded([c] { c->OpenApiClick(); }));
    EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
    EXPECT_EQ(ds.field(u"partener"_s).toString(), u"Proba OpenApi"_s);

    // a code the service does not know: its text, no dialog
    server.setAnswer({.status = 404, .contentType = "application/xml", .body = "<error/>"});
    h.sink->shown.clear();
    EXPECT_FALSE(platform::guarded([c] { c->OpenApiClick(); })); // a silent abort
    EXPECT_EQ(h.sink->texts(), QStringList{u"CUI 12345674 negasit!"_s});
    EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
    lookup::openApiBase().clear();
}

namespace {

const QByteArray ministryForm = R"(<html><body><table><tr><td>m</td></tr></table>
<form action="/infocodfiscal.html" method="post"><input type="hidden" name="pagina" value="domenii">
<input type="text" name="cod"><input type="submit" name="B1" value="VIZUALIZARE"></form></body></html>)";

QByteArray ministryAnswer(const QString &nrRegCom, const QString &tva)
{
    QString html = u"<html><body>"_s;
    for (int i = 0; i < 4; ++i)
        html += u"<table><tr><td>t</td></tr></table>"_s;
    QStringList v{u"ALFA SRL"_s, u"Str. Mare 1"_s, u"CLUJ"_s, nrRegCom, u"AUT-7"_s, u"400100"_s, u"0264111222"_s,
                  u""_s, u"INREGISTRAT"_s, u""_s};
    for (int i = 10; i < 28; ++i)
        v << (i == 15 ? tva : u"NU"_s);
    html += u"<table>"_s;
    for (const QString &x : v)
        html += u"<tr><td>c</td><td>"_s + x + u"</td></tr>"_s;
    return (html + u"</table></body></html>"_s).toUtf8();
}

} // namespace

TEST_F(PartnerCard, TheMinistryDialogShowsTheCardsAnswerAndCopiesWithRoByTheVatDate)
{
    FakeHttpServer server;
    const QString previous = report::mfinanteSite();
    report::mfinanteSite() = server.baseUrl();
    QByteArray answer = ministryAnswer(u"J12/345/7"_s, u"NU"_s);
    server.setResponder([&answer](const FakeHttpServer::Request &r) {
        return FakeHttpServer::Answer{.contentType = "text/html; charset=utf-8",
                                      .body = r.method == "GET" ? ministryForm : answer};
    });
    addPartner(db.name(), u"Proba Ministerul"_s, u"RO 18598"_s, u"RO"_s, true);
    TfrmPartenerForma *c = card();
    c->openPartner(u"Proba Ministerul"_s);
    c->show();

    whenModal([](QDialog *d) {
        auto *dlg = qobject_cast<masterdata::TfrmCuiMinisterulFinantelorPublice *>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->cxTextEdit1Cui->text(), u"18598"_s);
        EXPECT_EQ(dlg->cxTextEdit6_1J->text(), u"J12"_s);
        EXPECT_EQ(dlg->cxTextEdit6_2Nr->text(), u"345"_s);
        EXPECT_EQ(dlg->cxDateEdit6_3Data->text(), QString()); // a one-character year gives no date
        EXPECT_FALSE(dlg->cxCheckBox9DaNuPlatitoareTVA->isChecked());
        EXPECT_EQ(dlg->cxTextEdit3Localitate, nullptr);
        EXPECT_TRUE(dlg->cxButton2->isEnabled());
        dlg->cxButton2->click();
    });
    EXPECT_TRUE(platform::guarded([c] { c->MFinanteVechiClick(); })) << h.sink->texts().join(u"|"_s).toStdString();
    EditableDataset &ds = c->dsPartener();
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"18598"_s);
    EXPECT_EQ(ds.field(u"partener"_s).toString(), u"ALFA SRL"_s);
    EXPECT_FALSE(ds.field(u"da_nu_platitor_tva"_s).toBool());
    EXPECT_TRUE(ds.field(u"reg_comert_data"_s).isNull());
    c->RollBack();

    answer = ministryAnswer(u"J12/345/2001"_s, u"01.03.2005"_s);
    whenModal([](QDialog *d) { static_cast<QDialog *>(d)->accept(); });
    EXPECT_TRUE(platform::guarded([c] { c->MFinanteVechiClick(); }));
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"RO18598"_s);
    EXPECT_TRUE(ds.field(u"da_nu_platitor_tva"_s).toBool());
    EXPECT_EQ(ds.field(u"reg_comert_data"_s).toDate(), QDate(2001, 1, 1));
    c->RollBack();

    // shown for another caller it shows nothing and OK stays disabled
    auto *dlg = ui::FormRegistry::instance().get<masterdata::TfrmCuiMinisterulFinantelorPublice>(
        u"TfrmCuiMinisterulFinantelorPublice"_s);
    dlg->frm = u"frmAltaForma"_s;
    dlg->show();
    EXPECT_EQ(dlg->cxTextEdit1Cui->text(), QString());
    EXPECT_FALSE(dlg->cxButton2->isEnabled());
    dlg->hide();
    report::mfinanteSite() = previous;
}

// Text that is no number is refused with a message when the box is left, and the box keeps what
// the operator typed so nothing is lost; a corrected number is then taken.
TEST_F(PartnerCard, ANumberBoxKeepsTextThatIsNoNumberAndTakesTheCorrection)
{
    TfrmPartenerForma *c = card();
    c->openPartner(u"ALFA COMERȚ SRL"_s);
    c->show();
    const QString field = u"proc_penaliz_intirziere_default"_s;
    const auto leave = [&] {
        QTest::keyClick(box(c, field), Qt::Key_Return); // the box is done with, as when it is left
        QCoreApplication::processEvents();
    };
    type(c, field, u"1,2,3"_s);
    leave();
    EXPECT_EQ(h.sink->shown.size(), 1u) << h.sink->texts().join(u'|').toStdString();
    EXPECT_EQ(box(c, field)->text(), u"1,2,3"_s);
    h.sink->shown.clear();
    type(c, field, u"0,05"_s);
    leave();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(u'|').toStdString();
    EXPECT_EQ(c->dsPartener().field(field).toString(), u"0.05"_s);
    c->RollBack();
}

// Two operators change the same partner: the second post is refused and keeps its text in edit;
// the first change stands.
TEST_F(PartnerCard, APartnerChangedByAnotherOperatorSinceItWasReadIsNotOverwritten)
{
    const QString partner = u"ALFA COMERȚ SRL"_s;
    TfrmPartenerForma *c = card();
    c->openPartner(partner);
    c->show();
    type(c, u"telefon"_s, u"0213"_s);
    sql(db.name(), u"update partener set telefon = '0744' where partener = :p"_s, {{u"p"_s, partner}});
    EXPECT_FALSE(commit(c));
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::changedSinceReadMessage)});
    EXPECT_EQ(c->dsPartener().state(), EditableDataset::State::Edit);
    EXPECT_EQ(box(c, u"telefon"_s)->text(), u"0213"_s);
    EXPECT_EQ(stored(u"telefon"_s, partner).toString(), u"0744"_s);
    c->RollBack();
}

// The taxpayer lookup writes the partner it finds: a card the operator may only look at says so
// and asks nothing.
TEST_F(PartnerCard, OnACardTheOperatorMayOnlyLookAtTheAnafLookupRunsNothing)
{
    testing_support::FakeHttpServer server;
    server.setAnswer({.contentType = "application/json", .body = anafInserted});
    shell::gl().glUrlANAFContribuabili = server.baseUrl() + u"/tva"_s;
    addPartner(db.name(), u"Proba Anaf Fara Drept"_s, u"RO12345674"_s, u"RO"_s, true);
    const qint64 before = scalar(db.name(), u"select count(*) from partener"_s).toLongLong();
    shell::gl().glda_nu_adaugare_partener = false;
    TfrmPartenerForma *c = card();
    c->openPartner(u"Proba Anaf Fara Drept"_s);
    c->show();
    h.sink->shown.clear();
    c->button(u"ANAF"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::readOnlyMessage)});
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(scalar(db.name(), u"select count(*) from partener"_s).toLongLong(), before);
    shell::gl().glUrlANAFContribuabili.clear();
}

TEST_F(PartnerCard, TheDelegateAndTheOtherDefaultsSitInTheDefaultsGroup)
{
    TfrmPartenerForma *c = card();
    QGroupBox *defaults = c->binding().group(u" Informatii Implicite - Preferate (Clienti) "_s);
    ASSERT_NE(defaults, nullptr);
    const struct {
        const char *group, *field;
    } cases[] = {{" Delegat ", "delegat_nume_default"}, {" Delegat ", "transport_nr_default"},
                 {"Altele", "comisionar_default"}, {"Altele", "moneda_default"}};
    for (const auto &k : cases) {
        QGroupBox *inner = c->binding().group(QLatin1String(k.group));
        ASSERT_NE(inner, nullptr) << k.group;
        EXPECT_TRUE(defaults->isAncestorOf(inner)) << k.group;
        EXPECT_TRUE(inner->isAncestorOf(c->binding().editor(QLatin1String(k.field)))) << k.field;
    }
}
