// The partner's turnover history; every change and every deletion leaves a row in the action log.

#include "masterdata/partner/satellites/partner_satellites.h"

#include "platform/errors.h"
#include "services/proc/frm_proc.h"
#include "shell/login_state.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QShowEvent>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::EditableDataset;

namespace {

const QString cardName = u"frmPartenerForma"_s;
const QString actiuneModificare = u"adaugare/modificare in partener_cifra_afaceri"_s;
const QString actiuneStergere = u"stergere in partener_cifra_afaceri"_s;
// The log's note holds at most this many characters.
constexpr int obsLength = 50;

ui::NomenclatureSpec cifraAfaceriSpec()
{
    ui::DatasetSpec data = ui::table(
        u"partener_cifra_afaceri"_s,
        u"select * from partener_cifra_afaceri where partener = :partener order by data_schimbare_plafon"_s);
    data.keys = {u"partener"_s, u"data_schimbare_plafon"_s};
    return {
        .className = u"TfrmPartenerCifraAfaceri"_s,
        .caption = u"frmPartenerCifraAfaceri"_s,
        .data = data,
        .columns = {{.field = u"data_schimbare_plafon"_s, .caption = u"data_schimbare_plafon"_s},
                    {.field = u"da_nu_tva_la_incasare"_s, .caption = u"da_nu_tva_la_incasare"_s},
                    {.field = u"cifra_afaceri"_s, .caption = u"cifra_afaceri"_s}},
        .inactiveFilter = false,
        .translate = false,
        .guard = ui::CloseGuardKind::None,
    };
}

// The row as the log notes it: partner, date as the operator reads dates, the VAT-at-collection
// flag and the whole turnover, blank-separated.
QString auditNote(const EditableDataset &ds)
{
    const QDate data = ds.field(u"data_schimbare_plafon"_s).toDate();
    const QString tva = ds.field(u"da_nu_tva_la_incasare"_s).toBool() ? u"True"_s : u"False"_s;
    const QString cifra = QString::number(ds.field(u"cifra_afaceri"_s).toLongLong());
    return (ds.field(u"partener"_s).toString() + u' ' + data.toString(u"dd.MM.yyyy"_s) + u' ' + tva + u' ' + cifra)
        .left(obsLength);
}

} // namespace

TfrmPartenerCifraAfaceri::TfrmPartenerCifraAfaceri() : NomenclatureForm(cifraAfaceriSpec())
{
    m_partener = new QLineEdit(this);
    m_partener->setObjectName(u"edtPartener"_s);
    m_partener->setEnabled(false);
    mainLayout()->insertWidget(0, m_partener);

    EditableDataset &ds = dataset();
    ds.setParam(u"partener"_s, QVariant(QMetaType::fromType<QString>()));
    ds.onNewRecord = [this](EditableDataset &d) { d.setField(u"partener"_s, m_partener->text()); };
    // the row is stored already: a failing log insert is only shown
    ds.afterPost = [this](EditableDataset &) { platform::guarded([this] { audit(actiuneModificare); }); };
    // a failing log insert keeps the row
    ds.beforeDelete = [this](EditableDataset &) { audit(actiuneStergere); };
}

void TfrmPartenerCifraAfaceri::audit(const QString &actiune)
{
    const shell::LoginState &s = shell::gl();
    services::frmProc().InsertActiuneBD(actiune, s.glUser, s.glPunctLucru.toString(), auditNote(dataset()), QDate(), {}, {});
}

void TfrmPartenerCifraAfaceri::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && !dataset().isEditing()) {
        // the rows of the card's partner, read anew at every show
        platform::guarded([this] {
            dataset().close();
            if (m_frm == cardName) {
                const QVariant partener = cardPartener();
                m_partener->setText(partener.toString());
                dataset().setParam(u"partener"_s, partener.isNull() ? QVariant(QMetaType::fromType<QString>()) : partener);
            }
        });
    }
    NomenclatureForm::showEvent(event);
}

void registerPartnerTurnover()
{
    ui::registerForm<TfrmPartenerCifraAfaceri>(u"TfrmPartenerCifraAfaceri"_s);
}

} // namespace masterdata
