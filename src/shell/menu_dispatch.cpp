/*
 * Maps the captions of the operator's menu to the form classes they open. The rows live in one
 * constant table, and the lookups walk it from top to bottom. One function turns a menu id into a
 * class name, another hands out the table itself, and a third compares the table with the form
 * registry to find the ids whose class is not registered there. Nothing here creates a form or
 * changes the table, so what the functions share is read-only, and only the registry check depends
 * on when it is called.
 */
#include "shell/menu_dispatch.h"

#include "ui/form_registry.h"

namespace shell {
namespace {

// Ids must match the menu's text to the letter, because several rows differ only in case or
// spacing and open different forms. "Rest de incasat / plata la data" opens TfrmHoldingRest, while
// "Rest de Incasat / Plata la Data" opens TfrmHoldingRestIncasatPlataLaData; likewise "Analiza
// Incasari/Plati pe Comenzi" and "Analiza Incasari / Plati pe Comenzi" are two rows. Tidying a
// caption here cuts it off from its menu item. Keep the text plain ASCII, since it is read as
// Latin-1, one character per byte.
constexpr MenuDispatch table[] = {
    {"Analiza Vanzari Produse", "TfrmAnaliza_Vanzari_Produse"},
    {"Analiza Vanzari Cu Adaos", "Tfrm_Analiza_Vanz_Adaos_Com"},
    {"Analiza Vanzari Produse (nou)", "TfrmAnaliza_Vanzari_Produse_Nou"},
    {"Analiza Vanzari Produse pe Politici de Pret", "TfrmAnalizaVanzariProdusepePoliticidePret"},
    {"Analiza Vanzari Produse Cumulat Articole,Parteneri", "TfrmAnaliza_Vanzari_Produse_Cumulat"},
    {"Analiza Vanzari Produse Cumulat Articole,Furnizori", "TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori"},
    {"Analiza Vanzari Cumulat pe Produse", "TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse"},
    {"CifraAfaceri(Fact.,Avz.)-Cumulat Articol,Partener", "TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri"},
    {"Analiza Vanzari Produse pe Documente de Intrare", "TfrmAnaliza_vinzari_produse_NIR"},
    {"Analiza Vanzari pentru ANM", "TfrmAnalizaVanzariANM"},
    {"Analiza Vanzari pe Grupa Documente", "TfrmAnalizaVanzariPeGrDoc"},
    {"Analiza Nir Cu Adaos", "TfrmAnalizaNirCuAdaos"},
    {"Analiza Vanzari", "TfrmAnaliza_Vanzari"},
    {"Analiza Vanzari Licitatii", "TfrmAnalizaVinzariLicitatii"},
    {"Analiza Vanzari Clienti pe Data Vechime Client", "TfrmAnalizaVanzariClientiPeDataVechimeClient"},
    {"Analiza Comparativa Vanzari (pe luni +val.stoc)", "TfrmAnaliza_comparativa_vanzari_articol"},
    {"Analiza Comparativa Vanzari (pe luni)", "TfrmAnaliza_comparativa_vanzari"},
    {"Analiza Comparativa Vanzari (pe luni si parteneri)", "TfrmAnaliza_comparativa_vanzari_partener"},
    {"Analiza Comparativa Vanzari (pe zilele saptamanii)", "TfrmAnaliza_comparativa_vanzari_ZileSaptamana"},
    {"Analiza Profit Agenti Vanzare", "TfrmAnalizaProfitAgentiVanzare"},
    {"Analiza Cumparari", "TfrmAnaliza_cumparari"},
    {"Analiza Cumparari pe Furnizori,Articole,Activitati", "TfrmCumparari_articole_activitati"},
    {"Analiza Evaluare Diferenta de Curs Realizata", "TfrmEvaluareDiferentaDeCursRealizata"},
    {"Analiza Facturi Emise", "TfrmAnalizaFactInPer"},
    {"Analiza Incasari/Plati", "TfrmInc_Pl"},
    {"Analiza Incasari/Plati pe Comenzi", "TfrmAnalizaIncPl_Comenzi"},
    {"Analiza Consumuri materiale pe Comenzi", "TfrmConsumuriMaterialePeComenzi"},
    {"Analiza Rest de Incasat/Plata", "TfrmAnaliza_Rest_de_Incasat"},
    {"Analiza Rest de Incasat/Plata la data", "TfrmAnaliza_Rest_de_Incasat2"},
    {"Analiza Rest de Incasat per/ zile de la emitere", "TfrmAnalizaRestDeIncasat_PerZileDeLaEmitere"},
    {"Analiza Rest de Incasat Comisionari,PerEmitere", "TfrmAnalizaRestDeIncasat_PerEmitere_Flasher"},
    {"Analiza Rest de Incasat/Plata pe perioade scadenta", "TfrmAnaliza_rest_IncPl_per_scad"},
    {"Analiza Rest de Incasat/Plata pe scadenta cumulat", "TfrmAnaliza_rest_IncPl_per_scad_cumulat"},
    {"Analiza Rest de Incasat pe Per.Emitere Cumulat", "TfrmAnaliza_RestIncPl_PerEmitere_Cumulat"},
    {"Analiza Profitabilitate", "TfrmAnaliza_Profitabilitate"},
    {"Analiza Profitabilitate pe Centre de Cost", "TfrmAnalizaProfitabilitateCentreCost"},
    {"Analiza Profit si Pierdere", "TfrmAnalizaProfitSiPierdere"},
    {"ExportVanzariZilnice", "TfrmRizadeJsonVanzariZilnice"},
    {"Analiza relatii documente", "TfrmAnalizaRelDoc"},
    {"Balanta Documente pe Centre de Cost", "TfrmBalantaCentreCost"},
    {"Analiza Tranzactii Intragrup", "TfrmDocIntraGrup"},
    {"Analiza Documente Financiare", "TfrmView_analiza_doc_fin"},
    {"Analiza Incasari pe Comisionari", "TfrmAnaliza_Incasari_Comisionari"},
    {"Analiza Documente Previzionale", "TfrmView_analiza_doc_fin_previz_curent"},
    {"Analiza Documente pe Comenzi", "TfrmAnaliza_Doc_Comenzi"},
    {"Analiza Documente pe Comenzi si Articole", "TfrmAnaliza_Doc_Articole_Comenzi"},
    {"Analiza Documente si Incasari / Plati pe Comenzi", "TfrmAnaliza_Doc_Comenzi_sum"},
    {"Analiza Incasari / Plati pe Comenzi", "TfrmAnaliza_Inc_pl_Comenzi"},
    {"Analiza Stoc Curent", "TfrmAnaliza_Stoc_map"},
    {"Stoc la Data in Pret Mediu", "TfrmAnaliza_Stoc_La_Data_PM"},
    {"Analiza Cheltuieli/Venituri pe Comenzi", "Tfrmpostc_rulaj"},
    {"Analiza Contabila", "TfrmContare_Doc"},
    {"Analiza Cheltuieli Anuale", "TfrmAnalizaCheltuieliAnuale"},
    {"Analiza Profitabilitate Pe Grupe,Subgrupe,Branduri", "TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri"},
    {"Grafice", "TfrmAnaliza_Grafice"},
    {"Jurnale modificari", "TfrmJurnaleModificari"},
    {"Raportari BI", "TfrmBusinessIntelligence"},
    {"Administrare rapoarte BI", "TfrmAdministrareBusinessIntelligence"},
    {"Analiza Holding", "TfrmAnalizaHolding"},
    {"Analiza Holding Stoc Fara Pret", "TfrmAnalizaHoldingStocFaraPret"},
    {"Analiza Holding Stoc Fara Pret Cu Rezervari", "TfrmAnalizaHoldingStocFaraPretCuRez"},
    {"Rest de incasat / plata la data", "TfrmHoldingRest"},
    {"Rest de Incasat / Plata la Data", "TfrmHoldingRestIncasatPlataLaData"},
    {"Rest de Incasat / Plata pe Scadente Cumulat", "TfrmHoldingRestDeIncasatPlataPeScadenteCumulat"},
    {"Analiza Profit si Pierdere Holding", "TfrmAnalizaProfitSiPierdereHolding"},
    {"Cash Flow Metoda Directa Holding", "TfrmCashFlowMetodaDirectaHolding"},
    {"Balanta Analitica Holding", "TfrmBalantaAnaliticaHolding"},
    {"Analiza Istoric Cheltuieli si Venituri Holding", "TfrmAnalizaIstoricCheltuieliSiVenituriHolding"},
    {"Analiza Cumparari Holding", "TfrmAnalizaCumparariHolding"},
    {"Analiza Contracte Comandate La Furnizori Holding", "TfrmAnalizaContracteComandateLaFurnizoriHolding"},
    {"Analiza Contracte Vanzari Holding", "TfrmAnalizaContracteVanzariHolding"},
    {"Analiza Rest de Incasat pe Contracte Holding", "TfrmAnalizaRestDeIncasatContrCHolding"},
    {"Analiza Documente Financiare Holding", "TfrmAnalizaDocumenteFinanciareHolding"},
    {"Balanta Chelt/Ven Anticipate", "TfrmBalantaCheltVenAnticipate"},
    {"Analiza Vanzari Holding", "TfrmAnalizaVanzariHolding"},
    {"Analiza Adaos Holding", "TfrmAnalizaAdaosHolding"},
    {"Analiza Vanzari Produse Holding", "TfrmAnalizaVanzariProduseHolding"},
    {"Analiza Stoc Curent Holding", "TfrmAnalizaStocCurentHolding"},
    {"Analiza Stoc LaData Holding", "TfrmAnalizaStocLaDataHolding"},
    {"Analiza limita de creditare", "TfrmAnalizaLimitaCreditare"},
    {"Analiza stoc curent in pret de vanzare", "TfrmAnalizaStocCurentInPretDeVanzare"},
    {"Analiza Evolutie Vanzari Detaliat", "TfrmAnalizaVanzari_PivotGrid"},
    {"Analiza Evolutie Vanzari", "TfrmAnalizaVanzari_PivotGrid_C"},
    {"Analiza Evolutie Vanzari si Adaos", "TfrmAnalizaVanzariAdaos_PivotGrid"},
    {"Analiza Evolutie Disponibil", "TfrmAnalizaDisponibilBancaCasa_PivotGrid"},
    {"Analiza Registru Jurnal", "TfrmAnalizaRegistruJurnal_PivotGrid"},
    {"Analiza Cheltuieli pe Centre de Cost", "TfrmAnalizaCheltCentreCost_PivotGrid"},
    {"Analiza TurismCheltVenCumulat", "TfrmAnalizaTurismCheltVenCumulat"},
    {"Analiza Turism Profit Destinatii", "TfrmAnalizaTurismProfitDestinatii"},
    {"Analiza Cereri de Oferta", "TfrmAnalizaCereriDeOferta"},
    {"Export XML cu vanzari la Dizeruzu", "TfrmExportXML_Dizeruzu"},
    {"Analiza Vanzari cu Preturi Negociate", "TfrmAnalizaVanzariCuPreturiNegociate"},
    {"Analiza epuizare Stoc", "TfrmAnalizaEpuizareStoc"},
    {"Jurnal Politica pret Client", "TfrmJurnalPoliticaPretClient"},
    {"Stergere Preturi (Partener Articol)", "TfrmPartenerArticol_StergerePreturi"},
    {"Top Vanzari Clienti", "TfrmTopVanzariClienti"},
    {"Analiza Vanzari Cumulate pe Magazine si Produse", "TfrmAnalizaVanzariCumulatePeMagazineProduse"},
    {"Analiza Livrari in Perioada", "TfrmAnalizaLivrariInPerioada"},
    {"Analiza Livrari in Perioada - intrari pe moneda", "TfrmAnalizaLivrariInPerioadaIntrariPeMoneda"},
    {"Top Vanzari Furnizori", "TfrmTopVanzariFurnizori"},
};

} // namespace

// Gives a view of the table, not a copy. The array has static storage, so the span stays valid for
// the life of the program and callers may keep it.
std::span<const MenuDispatch> menuDispatchTable()
{
    return table;
}

// Scans the rows in order and returns the class name of the match as a new string, without asking
// whether that class is registered. A caller that wants to create the form has to check that
// separately, as unbuiltMenuIds does with the registry.
QString formClassForMenuId(const QString &id)
{
    // The whole id is compared, with no trimming or prefix match: "Analiza Vanzari" finds
    // TfrmAnaliza_Vanzari although many longer ids begin with the same words, and the same text
    // with a trailing space finds nothing.
    for (const MenuDispatch &row : table)
        if (id == QLatin1String(row.id))
            return QLatin1String(row.formClass);
    // An unknown id is an ordinary result, not an error. An empty id also ends here, because no
    // row has an empty one.
    return {};
}

// Asks the registry about each row's class at every call and keeps nothing between calls. The
// answer therefore reflects the forms registered so far: called before registration has finished,
// it also lists items whose forms are registered later.
QStringList unbuiltMenuIds()
{
    QStringList ids;
    // Looks up the class name but collects the menu id, so the result can be matched against menu
    // nodes. Ids come out in table order, one for each row whose class is missing.
    for (const MenuDispatch &row : table)
        if (!ui::FormRegistry::instance().has(QLatin1String(row.formClass)))
            ids << QLatin1String(row.id);
    return ids;
}

} // namespace shell
