#include "masterdata/article/pricing/frm_articol_act_pret.h"

#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "ui/form_registry.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>

namespace masterdata {

using namespace Qt::StringLiterals;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;

namespace {

void runOnFormConnection(NomenclatureForm &f, const char *sql)
{
    db::dmKUV().exec(f.dataset().spec().conn, QString::fromUtf8(sql));
}

NomenclatureSpec actPretSpec()
{
    return {
        .className = u"Tfrmarticol_act_pret"_s,
        .caption = u"frmArticol_act_pret"_s,
        // the work table has no key of its own: its rows are told apart by the currency
        .data = {.selectSql = u"select * from temp_art"_s,
                 .table = u"temp_art"_s,
                 .keys = {u"moneda"_s},
                 .canInsert = false,
                 .canDelete = false},
        .columns = {{.field = u"moneda"_s, .caption = u"moneda"_s, .editable = false},
                    {.field = u"curs_vechi"_s, .caption = u"curs_vechi"_s, .editable = false},
                    {.field = u"curs_nou"_s, .caption = u"curs_nou"_s}},
        .inactiveFilter = false,
        // closing drops the work table, and a rate not posted with it
        .guard = ui::CloseGuardKind::None,
        .showRead = ui::ShowRead::Reopen,
        // every showing starts from the articles' rates as they are now
        .beforeShowRead =
            [](NomenclatureForm &f) {
                f.dataset().close();
                runOnFormConnection(f, dropTempArtSql);
                runOnFormConnection(f, createTempArtSql);
            },
    };
}

} // namespace

Tfrmarticol_act_pret::Tfrmarticol_act_pret() : NomenclatureForm(actPretSpec())
{
    okButton()->hide();
    m_actualizeaza = new QPushButton(u"Actualizeaza"_s, this);
    buttonRow()->insertWidget(buttonRow()->indexOf(okButton()), m_actualizeaza);
    connect(m_actualizeaza, &QPushButton::clicked, this, [this] { platform::guarded([this] { ActualizeazaClick(); }); });
}

void Tfrmarticol_act_pret::ActualizeazaClick()
{
    if (dataset().isEditing()) {
        platform::showMessage(QString::fromUtf8(commitBeforeUpdateMessage));
        return;
    }
    {
        platform::WaitCursor hourglass;
        db::dmKUV().query(dataset().spec().conn, QString::fromUtf8(actualizarePretMonSql));
    }
    platform::showMessage(QString::fromUtf8(updateDoneMessage));
}

void Tfrmarticol_act_pret::hideEvent(QHideEvent *event)
{
    NomenclatureForm::hideEvent(event);
    // a window that shows no rows holds no work table (the next showing drops one left over anyway)
    if (event->spontaneous() || !dataset().isOpen() || !db::hasDataModule())
        return;
    platform::guarded([this] {
        dataset().close();
        runOnFormConnection(*this, dropTempArtSql);
    });
}

void registerArticlePricingForms()
{
    ui::registerForm<Tfrmarticol_act_pret>(u"Tfrmarticol_act_pret"_s);
}

} // namespace masterdata
