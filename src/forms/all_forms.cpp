#include "forms/all_forms.h"

#include "analyses/base/analysis_registry.h"
#include "analyses/pivot/pivot_forms.h"
#include "analyses/holding/holding_forms.h"
#include "analyses/holding/holding_rest.h"
#include "analyses/receivables/receivables_forms.h"
#include "analyses/sales/sales_forms.h"
#include "analyses/stock/stock_forms.h"
#include "masterdata/article/frm_articol_list.h"
#include "masterdata/article/frm_listare_etichete.h"
#include "masterdata/article/frm_articol_forma.h"
#include "masterdata/geo/frm_geo.h"
#include "masterdata/money/frm_moneda.h"
#include "masterdata/partner/frm_partener_list.h"
#include "masterdata/partner/frm_partener_nomenclatoare.h"
#include "masterdata/partner/frm_partener_forma.h"

namespace forms {

void registerAllForms()
{
    masterdata::registerMoneyForms();
    masterdata::registerGeoForms();
    masterdata::registerPartnerNomenclatures();
    masterdata::registerPartnerList();
    masterdata::registerPartnerCard();
    masterdata::registerArticleList();
    masterdata::registerArticleLabelForms();
    masterdata::registerArticleCard();
    analyses::registerAnalyses(analyses::sales::salesAnalyses());
    analyses::receivables::registerReceivablesForms();
    analyses::stock::registerStockForms();
    analyses::pivot::registerPivotForms();
    analyses::holding::registerHoldingForms();
    analyses::holding::registerHoldingRestForms();
}

} // namespace forms
