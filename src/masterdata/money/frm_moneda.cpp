/*
 * Shows the currency list with two imports of exchange rates, and a second window with the stored
 * rates of one currency. The imports run entirely on the server: they copy rows from o_curs_bnr()
 * into curs for the currencies present in moneda. The rates window is read only and follows the
 * current row of the currency list once CursClick() has linked them. It closes its dataset when
 * hidden, so it does no reading in the background.
 */
#include "masterdata/money/frm_moneda.h"

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/date_edit.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QGroupBox>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::inactiv;
using ui::table;

namespace {

ui::NomenclatureSpec monedaSpec()
{
    return {
        .className = u"TfrmMoneda"_s,
        .caption = u"Moneda"_s,
        .data = table(u"moneda"_s, u"select * from moneda order by moneda"_s),
        .columns = {{.field = u"moneda"_s, .caption = u"Moneda"_s},
                    {.field = u"den_moneda"_s, .caption = u"Denumire Moneda"_s, .width = 200},
                    {.field = u"lim_sup_reg_inc_pl"_s, .caption = u"Limita Reglare"_s},
                    inactiv()},
        .exportButtons = true,
        .printButton = true,
    };
}

// The :moneda parameter is what ties this query to the currency list: CursClick() passes the field
// of the same name to followMaster(). Newest rates come first through the descending date order.
ui::NomenclatureSpec cursSpec()
{
    return {
        .className = u"TfrmCurs"_s,
        .caption = u"Curs"_s,
        .data = ui::readOnlyQuery(u"select * from curs where moneda = :moneda order by data_curs desc"_s),
        .columns = {{.field = u"data_curs"_s, .caption = u"DataCurs"_s},
                    {.field = u"moneda"_s, .caption = u"Moneda"_s},
                    {.field = u"curs_bnr"_s, .caption = u"CursBNR"_s},
                    {.field = u"curs_contabil"_s, .caption = u"CursContabil"_s},
                    {.field = u"curs_vinzare"_s, .caption = u"CursVinzare"_s}},
        .searchColumns = {u"data_curs"_s, u"moneda"_s},
        .inactiveFilter = false,
        .filterRow = true,
        .exportButtons = true,
        .printButton = true,
    };
}

} // namespace

// Adds the import box and two buttons to the window the base class has built. The date field is
// only created here; FormShow() gives it its value.
TfrmMoneda::TfrmMoneda() : NomenclatureForm(monedaSpec())
{
    auto *box = new QGroupBox(this);
    auto *bl = new QHBoxLayout(box);
    bl->addWidget(new QLabel(QStringLiteral("Data Curs"), box));
    m_dataCurs = new ui::DateEdit(box);
    m_dataCurs->setObjectName(QStringLiteral("cxDataCurs"));
    bl->addWidget(m_dataCurs);
    auto *one = new QPushButton(QStringLiteral("PreluareCursBNR"), box);
    bl->addWidget(one);
    bl->addStretch(1);
    // Inserting at count() - 1 places the box just before the last item of the main layout: with
    // three items it goes in at index 2 and the old last item moves to 3.
    mainLayout()->insertWidget(mainLayout()->count() - 1, box);

    auto *all = new QPushButton(QStringLiteral("PreluareToateCursurileBNR"), this);
    auto *curs = new QPushButton(QStringLiteral("Curs"), this);
    buttonRow()->insertWidget(0, all);
    buttonRow()->insertWidget(1, curs);
    // The handlers run inside guarded() because they can throw, and Qt does not support exceptions
    // leaving a slot.
    connect(one, &QPushButton::clicked, this, [this] { platform::guarded([this] { PreluareCursBNRClick(); }); });
    connect(all, &QPushButton::clicked, this, [this] { platform::guarded([this] { PreluareToateCursurileBNRClick(); }); });
    connect(curs, &QPushButton::clicked, this, [this] { platform::guarded([this] { CursClick(); }); });
    // The button depends on the rates window being registered, since CursClick() uses that window
    // directly.
    ui::enableWhenRegistered(curs, QStringLiteral("TfrmCurs"));
}

// Puts the date back to today, so a date chosen during an earlier showing is not kept.
void TfrmMoneda::FormShow()
{
    m_dataCurs->setDate(platform::today());
}

// Imports the rates of one day. The select * fills data_curs, moneda and curs_bnr by position, so
// it relies on o_curs_bnr() returning exactly those columns in that order.
void TfrmMoneda::PreluareCursBNRClick()
{
    // Checked before the statement runs, so a missing or invalid date is never bound as pDataCurs.
    if (m_dataCurs->isEmpty() || !m_dataCurs->date().isValid())
        throw platform::KuvError(QStringLiteral("Data curs trebuie completata."));
    platform::WaitCursor hourglass;
    // A failed import tells the operator why (the server's text) instead of ending silently.
    db::dmKUV().exec(db::Conn::pgConn,
                     QStringLiteral("insert into curs(data_curs, moneda, curs_bnr) (select * from o_curs_bnr() "
                                    "where data_curs = :pDataCurs and moneda in (select moneda from moneda)) "
                                    "on conflict do nothing;"),
                     {{QStringLiteral("pDataCurs"), m_dataCurs->date()}});
    // Reached only when exec() has not thrown. It confirms that the statement ran, not that rows
    // were added: with on conflict do nothing, rates already stored are skipped and keep their
    // values.
    platform::showMessage(QStringLiteral("S-au actualizat cursurile valutare pentru data ") + m_dataCurs->text());
}

// The same import without the date condition, so it covers every date o_curs_bnr() returns. The
// columns are named here, so their order in the function's result does not matter.
void TfrmMoneda::PreluareToateCursurileBNRClick()
{
    platform::WaitCursor hourglass;
    db::dmKUV().exec(db::Conn::pgConn,
                     QStringLiteral("insert into curs(data_curs, moneda, curs_bnr) select data_curs, moneda, curs_bnr "
                                    "from o_curs_bnr() where moneda in (select moneda from moneda) on conflict do nothing;"));
    platform::showMessage(QStringLiteral("S-au actualizat cursurile valutare! "));
}

void TfrmMoneda::CursClick()
{
    // the rates window follows the currency chosen here from now on
    auto *curs = ui::FormRegistry::instance().get<TfrmCurs>(u"TfrmCurs"_s);
    // The link is made before the window is shown, so its first read already has a currency to
    // work with.
    curs->followMaster(dataset(), {u"moneda"_s});
    // Opened from the picker, it takes input beside it and the picker stays usable.
    ui::showWindow(curs);
}

TfrmCurs::TfrmCurs() : NomenclatureForm(cursSpec()) {}

void TfrmCurs::hideEvent(QHideEvent *event)
{
    // The base class handles the event first, while the dataset is still open. A spontaneous hide
    // comes from the window system, for example on minimising, and leaves the dataset as it is.
    NomenclatureForm::hideEvent(event);
    // a hidden window stops reading the rates of every currency the list moves to; it reads them
    // again when shown
    if (!event->spontaneous())
        dataset().close();
}

// CursClick() and the button check in the constructor look the rates window up under this exact
// name.
void registerMoneyForms()
{
    ui::registerForm<TfrmMoneda>(QStringLiteral("TfrmMoneda"));
    ui::registerForm<TfrmCurs>(QStringLiteral("TfrmCurs"));
}

} // namespace masterdata
