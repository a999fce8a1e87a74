// The windows with more boxes on the partner card's own row.

#include "masterdata/partner/satellites/partner_satellites.h"

#include "platform/errors.h"
#include "ui/card_form.h"
#include "ui/form_registry.h"
#include "ui/translation_hook.h"

#include <QEvent>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::FieldKind;
using ui::RecordField;

namespace {

// Unlike partnerCardRow, this asks the registry through get() and does not accept a missing card:
// the binding needs a real dataset to refer to, so a missing form or one of another type ends in
// an exception.
ui::CardForm *partnerCard()
{
    auto *card = dynamic_cast<ui::CardForm *>(ui::FormRegistry::instance().get(u"TfrmPartenerForma"_s));
    if (!card)
        throw platform::KuvError(u"Fereastra TfrmPartenerForma nu exista"_s);
    return card;
}

// Both default-group boxes use the same picker and copy its `gr_art_contare`; only the target
// field and the caption differ.
RecordField grArtContare(const char *field, const char *caption)
{
    return {.field = QLatin1String(field), .caption = QLatin1String(caption), .picker = u"TfrmGr_art_contare"_s,
            .pickerFields = {u"gr_art_contare"_s}};
}

} // namespace

CardRowWindow::CardRowWindow(const QString &name, const QList<RecordField> &fields, bool translate)
    : m_translate(translate)
{
    setObjectName(name);
    setWindowTitle(name);
    auto *layout = new QVBoxLayout(this);
    // The boxes are bound to the card's dataset and the window has none of its own. If
    // partnerCard() throws, the constructor ends here and no window comes into being.
    m_binding = new ui::RecordBinding(partnerCard()->dataset(), fields, this, {.columns = 1});
    layout->addWidget(m_binding->widget());
    layout->addStretch(1);
    // Fills the boxes from the row the card is on, so the window does not open empty.
    m_binding->load();
}

void CardRowWindow::changeEvent(QEvent *event)
{
    // Qt sends ActivationChange both when a window gains and when it loses activation; the
    // isActiveWindow() test keeps only the first. The form is translated at each such activation
    // if its constructor asked for it, inside guarded because an exception must not leave a Qt
    // event handler.
    QDialog::changeEvent(event);
    if (m_translate && event->type() == QEvent::ActivationChange && isActiveWindow())
        platform::guarded([this] { ui::translateForm(this); });
}

// The three amounts are plain numbers, while the days of delay are bound as an integer.
TfrmPartener_LimitaCreditare::TfrmPartener_LimitaCreditare()
    : CardRowWindow(u"frmPartener_LimitaCreditare"_s,
                    {{.field = u"limita_creditare_de_la_furnizor"_s, .caption = u"LimitaCreditareFurnizor"_s, .kind = FieldKind::Number},
                     {.field = u"limita_creditare_la_client"_s, .caption = u"LimitaCreditareClient"_s, .kind = FieldKind::Number},
                     {.field = u"nr_zile_intirz_admise"_s, .caption = u"NrZileIntarziereAdmise"_s, .kind = FieldKind::Integer},
                     {.field = u"val_asig_neplata"_s, .caption = u"ValoareAsigurareNeplata"_s, .kind = FieldKind::Number}},
                    true)
{
}

// `partener_corect` is also the only box of TfrmPartenerRaportare, under another caption. Both
// windows write the same field of the card's row, so a change to its handling concerns both.
Tfrmpartener_AlteInformatii::Tfrmpartener_AlteInformatii()
    : CardRowWindow(u"frmpartener_AlteInformatii"_s,
                    {{.field = u"data_nastere_autor"_s, .caption = u"Data  Nastere"_s, .kind = FieldKind::Date},
                     {.field = u"data_moarte_autor"_s, .caption = u"Data  Deces"_s, .kind = FieldKind::Date},
                     {.field = u"cod_incasare_non_cash"_s, .caption = u"Cod non cash"_s},
                     {.field = u"tip_benef_taxe"_s, .caption = u"Tip benef taxe"_s, .picker = u"TfrmTip_Benef_taxe"_s},
                     grArtContare("gr_art_contare_client_default", "Gr_art_contare_cl"),
                     grArtContare("gr_art_contare_furnizor_default", "Gr_art_contare_furn"),
                     {.field = u"partener_corect"_s, .caption = u"Partener Corect"_s}},
                    false)
{
}

TfrmPartenerRaportare::TfrmPartenerRaportare()
    : CardRowWindow(u"frmPartenerRaportare"_s, {{.field = u"partener_corect"_s, .caption = u"PartenerRaportare"_s}}, false)
{
}

void registerPartnerCardRowWindows()
{
    // The strings repeat the class names exactly, including the lower-case p of
    // Tfrmpartener_AlteInformatii, because forms are asked for by such names.
    ui::registerForm<TfrmPartener_LimitaCreditare>(u"TfrmPartener_LimitaCreditare"_s);
    ui::registerForm<Tfrmpartener_AlteInformatii>(u"Tfrmpartener_AlteInformatii"_s);
    ui::registerForm<TfrmPartenerRaportare>(u"TfrmPartenerRaportare"_s);
}

void registerPartnerSatellites()
{
    // One call registers the lists, the turnover window and the card-row windows. Nothing is built
    // here, so the partner card need not exist yet.
    registerPartnerSatelliteLists();
    registerPartnerTurnover();
    registerPartnerCardRowWindows();
}

} // namespace masterdata
