#include "services/partner/partner_services.h"

#include "ui/card_form.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

namespace services {

using namespace Qt::StringLiterals;

namespace {

// The partner's FTP accounts; the card sets the partner before it opens the window.
ui::NomenclatureSpec ftpUserSpec()
{
    return {
        .className = u"TfrmPartenerFtpUser"_s,
        .caption = u"frmPartenerFtpUser"_s,
        .data = {.selectSql = u"select * from partener_ftp_user where partener = :partener order by user_name"_s,
                 .table = u"partener_ftp_user"_s,
                 .keys = {u"partener"_s, u"user_name"_s}},
        .columns = {{.field = u"user_name"_s}, {.field = u"user_pass"_s}},
        .inactiveFilter = false,
        .translate = false,
        .setup = [](ui::NomenclatureForm &f) {
            // no partner handed over yet: no accounts
            f.dataset().setParam(u"partener"_s, QVariant());
            // a new account belongs to the partner on the card
            f.dataset().onNewRecord = [](ui::EditableDataset &ds) {
                auto *card = dynamic_cast<ui::CardForm *>(ui::FormRegistry::instance().instanceOf(u"TfrmPartenerForma"_s));
                if (card && card->dataset().isOpen() && card->dataset().current() >= 0)
                    ds.setField(u"partener"_s, card->dataset().field(u"partener"_s));
            };
        },
    };
}

} // namespace

void registerPartnerServiceForms()
{
    ui::registerForm<TfrmEntitatiPublice>(u"TfrmEntitatiPublice"_s);
    ui::registerNomenclature(ftpUserSpec());
    ui::registerForm<TfrmCorectareDaNuPersoanaJuridica>(u"TfrmCorectareDaNuPersoanaJuridica"_s);
}

} // namespace services
