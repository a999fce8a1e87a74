#include "masterdata/money/frm_moneda.h"

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/date_edit.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace masterdata {

using ui::NomenclatureColumn;

namespace {

ui::NomenclatureSpec monedaSpec()
{
    ui::NomenclatureSpec s;
    s.className = QStringLiteral("TfrmMoneda");
    s.caption = QStringLiteral("Moneda");
    s.data.selectSql = QStringLiteral("select * from moneda order by moneda");
    s.data.table = QStringLiteral("moneda");
    s.data.keys = {QStringLiteral("moneda")};
    s.columns = {{QStringLiteral("moneda"), QStringLiteral("Moneda")},
                 {QStringLiteral("den_moneda"), QStringLiteral("Denumire Moneda"), true, true, 200},
                 {QStringLiteral("lim_sup_reg_inc_pl"), QStringLiteral("Limita Reglare")},
                 {QStringLiteral("discontinued"), QStringLiteral("Inactiv"), true, true, 60}};
    return s;
}

ui::NomenclatureSpec cursSpec()
{
    ui::NomenclatureSpec s;
    s.className = QStringLiteral("TfrmCurs");
    s.caption = QStringLiteral("Curs");
    s.data.selectSql = QStringLiteral("select * from curs where moneda = :moneda order by data_curs desc");
    s.data.readOnly = true;
    s.columns = {{QStringLiteral("data_curs"), QStringLiteral("DataCurs")},
                 {QStringLiteral("moneda"), QStringLiteral("Moneda")},
                 {QStringLiteral("curs_bnr"), QStringLiteral("CursBNR")},
                 {QStringLiteral("curs_contabil"), QStringLiteral("CursContabil")},
                 {QStringLiteral("curs_vinzare"), QStringLiteral("CursVinzare")}};
    s.searchColumns = {QStringLiteral("data_curs"), QStringLiteral("moneda")};
    s.inactiveFilter = false;
    s.filterRow = true;
    return s;
}

} // namespace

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
    mainLayout()->insertWidget(mainLayout()->count() - 1, box);

    auto *all = new QPushButton(QStringLiteral("PreluareToateCursurileBNR"), this);
    auto *curs = new QPushButton(QStringLiteral("Curs"), this);
    buttonRow()->insertWidget(0, all);
    buttonRow()->insertWidget(1, curs);
    connect(one, &QPushButton::clicked, this, [this] { platform::guarded([this] { PreluareCursBNRClick(); }); });
    connect(all, &QPushButton::clicked, this, [this] { platform::guarded([this] { PreluareToateCursurileBNRClick(); }); });
    connect(curs, &QPushButton::clicked, this, [this] { platform::guarded([this] { CursClick(); }); });
    ui::enableWhenRegistered(curs, QStringLiteral("TfrmCurs"));
}

void TfrmMoneda::FormShow()
{
    m_dataCurs->setDate(platform::today());
}

void TfrmMoneda::PreluareCursBNRClick()
{
    if (m_dataCurs->isEmpty() || !m_dataCurs->date().isValid())
        throw platform::KuvError(QStringLiteral("Data curs trebuie completata."));
    platform::WaitCursor hourglass;
    // A failed import tells the operator why (the server's text) instead of ending silently.
    db::dmKUV().exec(db::Conn::pgConn,
                     QStringLiteral("insert into curs(data_curs, moneda, curs_bnr) (select * from o_curs_bnr() "
                                    "where data_curs = :pDataCurs and moneda in (select moneda from moneda)) "
                                    "on conflict do nothing;"),
                     {{QStringLiteral("pDataCurs"), m_dataCurs->date()}});
    platform::showMessage(QStringLiteral("S-au actualizat cursurile valutare pentru data ") + m_dataCurs->text());
}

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
    auto *curs = ui::FormRegistry::instance().get<TfrmCurs>(QStringLiteral("TfrmCurs"));
    curs->showCurrency(dataset().field(QStringLiteral("moneda")).toString());
}

TfrmCurs::TfrmCurs() : NomenclatureForm(cursSpec()) {}

void TfrmCurs::showCurrency(const QString &moneda)
{
    dataset().setParam(QStringLiteral("moneda"), moneda);
    if (isVisible()) {
        // already on screen for another currency: read the new one's rates at once
        dataset().open();
        raise();
        activateWindow();
    } else {
        show();
    }
}

void registerMoneyForms()
{
    ui::registerForm<TfrmMoneda>(QStringLiteral("TfrmMoneda"));
    ui::registerForm<TfrmCurs>(QStringLiteral("TfrmCurs"));
}

} // namespace masterdata
