#include "forms/all_forms.h"

#include "analyses/base/analysis_registry.h"
#include "analyses/sales/sales_forms.h"
#include "masterdata/geo/frm_geo.h"
#include "masterdata/money/frm_moneda.h"
#include "masterdata/partner/frm_partener_forma.h"

namespace forms {

void registerAllForms()
{
    masterdata::registerMoneyForms();
    masterdata::registerGeoForms();
    masterdata::registerPartnerCard();
    analyses::registerAnalyses(analyses::sales::salesAnalyses());
}

} // namespace forms
