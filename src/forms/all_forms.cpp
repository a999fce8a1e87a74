/*
 * Calls the register functions of the masterdata, services and analyses modules one after another,
 * so that a single call makes their forms available. Each module keeps its own list of forms
 * behind its function, and nothing is passed from one call to the next. Forms name each other by
 * class name text, as the account columns do with TfrmConta, so the compiler does not notice a
 * name that nobody registers. A new group of forms needs both its header and its call added here.
 */
#include "forms/all_forms.h"

#include "analyses/accounting/frm_contare_modif.h"
#include "analyses/accounting/contare_doc_form.h"
#include "analyses/audit/audit_forms.h"
#include "analyses/base/analysis_registry.h"
#include "analyses/bi/frm_business_intelligence.h"
#include "analyses/charts/frm_analiza_grafice.h"
#include "analyses/financial/financial_forms.h"
#include "analyses/comparative/comparative_forms.h"
#include "analyses/pivot/pivot_forms.h"
#include "analyses/purchases/purchases_forms.h"
#include "analyses/profitability/profitability_forms.h"
#include "analyses/holding/holding_forms.h"
#include "analyses/orders/orders_forms.h"
#include "analyses/holding/holding_rest.h"
#include "analyses/receivables/receivables_forms.h"
#include "analyses/sales/frm_preturi_negociate.h"
#include "analyses/sales/custody_forms.h"
#include "analyses/sales/sales_forms.h"
#include "analyses/stock/stock_forms.h"
#include "masterdata/accounting/frm_coduri_contabile.h"
#include "services/exports/customer_exports.h"
#include "services/imports/sheet_import.h"
#include "masterdata/article/cana/frm_actualizare_cana.h"
#include "masterdata/article/frm_articol_list.h"
#include "masterdata/article/frm_listare_etichete.h"
#include "masterdata/article/frm_articol_forma.h"
#include "masterdata/article/update/article_views.h"
#include "masterdata/article/update/frm_articol_update.h"
#include "masterdata/article/pricing/frm_articol_act_pret.h"
#include "masterdata/article/side/article_side.h"
#include "masterdata/banks/frm_banks.h"
#include "masterdata/classification/frm_clasificare.h"
#include "masterdata/costing/frm_obiecte_urmarire.h"
#include "masterdata/costing_run/postcalc_run.h"
#include "masterdata/geo/frm_geo.h"
#include "masterdata/money/frm_moneda.h"
#include "masterdata/orders/frm_com_int.h"
#include "masterdata/partner/frm_partener_list.h"
#include "masterdata/partner/frm_partener_nomenclatoare.h"
#include "masterdata/partner/frm_partener_forma.h"
#include "masterdata/partner/frm_partener_articol_stergere.h"
#include "masterdata/partner/satellites/partner_satellites.h"
#include "masterdata/partner/frm_partener_rapoarte.h"
#include "masterdata/structure/frm_structura.h"
#include "services/partner/partner_services.h"

namespace forms {

// There is no error handling between the calls: an exception from one of them leaves the groups
// after it unregistered. No record is kept of having run, so a second call repeats each
// registration.
void registerAllForms()
{
    masterdata::registerMoneyForms();
    masterdata::registerGeoForms();
    masterdata::registerPartnerNomenclatures();
    // Sixteen code lists in one call, among them TfrmConta, which the columns built by
    // accountColumn() open by name.
    masterdata::registerAccountingForms();
    masterdata::registerPartnerList();
    masterdata::registerPartnerCard();
    masterdata::registerArticleList();
    masterdata::registerArticleLabelForms();
    masterdata::registerArticleCard();
    // This one registers a window class of its own instead of a plain list description, because
    // the window adds import, delete and price transfer to the list.
    masterdata::registerCanaForms();
    masterdata::registerArticleUpdateForms();
    masterdata::registerArticleViewForms();
    masterdata::registerArticlePricingForms();
    masterdata::registerArticleSideForms();
    masterdata::registerStructureForms();
    masterdata::registerBankForms();
    masterdata::registerClassificationForms();
    masterdata::registerPartnerArticlePriceCleanup();
    services::exports::registerCustomerExports();
    analyses::accounting::registerContareModif();
    analyses::accounting::registerContareDoc();
    masterdata::registerCostingForms();
    masterdata::registerInternalOrders();
    services::imports::registerSheetImports();
    masterdata::costing::registerCostingRun();
    services::registerPartnerServiceForms();
    masterdata::registerPartnerSatellites();
    masterdata::registerPartnerReports();
    // The sales analyses arrive as a value from salesAnalyses() and go through the general
    // registerAnalyses(), so a change to that set is made in salesAnalyses(), not here.
    analyses::registerAnalyses(analyses::sales::salesAnalyses());
    analyses::sales::registerCustodyForms();
    analyses::receivables::registerReceivablesForms();
    analyses::stock::registerStockForms();
    analyses::pivot::registerPivotForms();
    analyses::holding::registerHoldingForms();
    analyses::purchases::registerPurchaseForms();
    analyses::audit::registerAuditForms();
    analyses::profitability::registerProfitabilityForms();
    analyses::bi::registerBusinessIntelligenceForms();
    analyses::charts::registerChartForms();
    analyses::orders::registerOrdersForms();
    analyses::financial::registerFinancialForms();
    analyses::comparative::registerComparativeForms();
    analyses::sales::registerNegotiatedPriceForm();
    // A second entry point of the holding module, with its own header; registerHoldingForms()
    // above does not stand in for it.
    analyses::holding::registerHoldingRestForms();
}

} // namespace forms
