#include "analyses/sales/sales_forms.h"

#include "analyses/sales/sales_queries.h"
#include "db/dm_kuv.h"
#include "ui/form_registry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace analyses::sales {

namespace {

struct Declaration {
    const char *className;
    const char *caption;
    db::Conn conn;
    const char *sql;
    bool writeDataList;
    db::Conn dataListConn;
    bool dateParams;        // :pDataIncep / :pDataSf
    bool topParams;         // :pdata_incep / :pdata_sfarsit
    bool currency;
    PeriodDefault period;
    bool firstShowOnly;
    SearchKind search;
    const char *layoutKey;
    std::initializer_list<const char *> sums;
    std::initializer_list<const char *> quickFields;
    const char *preselected;
    bool print;
    bool translate;
    bool closeQueryOnHide;
    bool roleColumns;
    // percentage columns: their footers divide the sums of two amount columns
    std::initializer_list<FooterRatio> ratios = {};
};

using db::Conn;
using PD = PeriodDefault;
using SK = SearchKind;

// The sales analyses, one line each.
const Declaration declarations[] = {
    {"TfrmAnaliza_Vanzari", "Analiza Vanzari", Conn::pgConnGrid, TfrmAnaliza_Vanzari_Query, true, Conn::pgConn, false, false,
     true, PD::AccountingMonthDb, false, SK::Busy, "vanzari",
     {"val_poz", "cant", "val_poz_subventionata", "val_poz_lei", "val_poz_raportare"},
     {"nr_doc", "data_doc", "partener", "moneda", "cod_bare", "articol", "cod_art"}, nullptr, true, true, true, false},
    {"TfrmAnaliza_Vanzari_Produse", "Analiza Vanzari Produse", Conn::pgConnGrid, TfrmAnaliza_Vanzari_Produse_Query, true,
     Conn::pgConnGrid, true, false, false, PD::AccountingMonthDb, false, SK::Busy, "vanzari_produse",
     {"val_adaos_lei", "val_adaos_mon", "val_stoc_pret_intrare_lei", "val_stoc_pret_intrare_mon", "val_stoc_pret_vinzare_lei",
      "val_stoc_pret_vinzare_mon", "val_taxa_verde", "val_vanzare_net", "val_discount"},
     {"nr_doc", "data_doc", "partener", "moneda", "articol", "cod_bare", "cod_art"}, nullptr, true, true, true, true},
    {"Tfrm_Analiza_Vanz_Adaos_Com", "Analiza Vanzari Cu Adaos", Conn::pgConnGrid, Tfrm_Analiza_Vanz_Adaos_Com_Query, false,
     Conn::pgConn, true, false, false, PD::AccountingDateToEndOfMonth, false, SK::Plain, "",
     {"val_vanz_lei", "val_stoc", "val_adaos_lei", "val_vanzare_net", "val_discount"}, {}, nullptr, true, true, false, false},
    {"TfrmAnaliza_Vanzari_Produse_Nou", "Analiza Vanzari Produse (nou)", Conn::pgConnGrid, TfrmAnaliza_Vanzari_Produse_Nou_Query,
     true, Conn::pgConnGrid, false, false, false, PD::MonthBeforeAccounting, false, SK::Plain, "vanzari_produse",
     {"val_adaos_lei", "val_vanz_fara_tva_lei", "val_stoc_lei", "cant_vanz", "cant_um_coresp2"},
     {}, nullptr, true, false, true, false,
     {{"total_proc_adaos_brut", "val_adaos_lei", "val_stoc_lei"}, {"proc_adaos_brut", "val_adaos_lei", "val_stoc_lei"}}},
    {"TfrmAnalizaVanzariProdusepePoliticidePret", "Analiza Vanzari Produse pe Politici de Pret", Conn::pgConn,
     TfrmAnalizaVanzariProdusepePoliticidePret_Query, true, Conn::pgConn, false, false, false, PD::None, false, SK::Transaction,
     "vanzari_produse_politici_pret", {"adaos", "discount_acordat", "val_poz_lei", "val_poz_stoc"}, {}, nullptr, true, false,
     false, false},
    {"TfrmAnaliza_Vanzari_Produse_Cumulat", "Analiza Vanzari Produse Cumulat Articole,Parteneri", Conn::pgConnGrid,
     TfrmAnaliza_Vanzari_Produse_Cumulat_Query, true, Conn::pgConnGrid, false, false, false, PD::AccountingMonthDb, true,
     SK::Busy, "vanzari_produse_c", {"val_vanzare", "val_stoc", "val_adaos"}, {"partener", "moneda", "articol", "cod_bare"},
     "articol", true, true, true, true},
    {"TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori", "Analiza Vanzari Produse Cumulat Articole,Furnizori", Conn::pgConnGrid,
     TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori_Query, true, Conn::pgConnGrid, true, false, false, PD::AccountingDates,
     false, SK::Busy, "vanzari_produse_c_f", {"val_vanzare", "val_stoc", "val_adaos"},
     {"partener", "moneda", "articol", "cod_bare"}, "articol", true, false, false, false},
    {"TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri", "CifraAfaceri(Fact.,Avz.)-Cumulat Articol,Partener", Conn::pgConnGrid,
     TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Query, true, Conn::pgConnGrid, false, false, false, PD::AccountingMonthDb,
     false, SK::Busy, "cifraafaceri_c", {"val_adaos", "val_stoc", "val_taxa_verde", "val_vanzare", "val_vanzare_fara_taxa_verde"},
     {"partener", "articol", "cod_bare"}, "articol", true, true, true, false},
    {"TfrmAnaliza_vinzari_produse_NIR", "Analiza Vanzari Produse pe Documente de Intrare", Conn::pgConn,
     TfrmAnaliza_vinzari_produse_NIR_Query, true, Conn::pgConn, false, false, false, PD::AccountingDatesIncep, true, SK::Cursor,
     "vanzari-NIR",
     {"val_adaos_lei", "val_adaos_mon", "val_stoc_pret_intrare_lei", "val_stoc_pret_intrare_mon", "val_stoc_pret_vinzare_lei",
      "val_stoc_pret_vinzare_mon"},
     {}, nullptr, true, false, false, false},
    {"TfrmAnalizaVanzariPeGrDoc", "Analiza Vanzari pe Grupa Documente", Conn::pgConn, TfrmAnalizaVanzariPeGrDoc_Query, true,
     Conn::pgConn, false, false, false, PD::YesterdayToday, false, SK::Cursor, "", {"Incasat", "Rabat", "SumaBruta", "NrClienti"},
     {}, nullptr, true, false, false, false},
    {"TfrmAnalizaVinzariLicitatii", "Analiza Vanzari Licitatii", Conn::pgConn, TfrmAnalizaVinzariLicitatii_Query, true,
     Conn::pgConn, false, false, false, PD::YearToEndOfMonth, false, SK::Plain, "licitatii",
     {"pret_adjudecat", "de_plata_deponent", "retineri_deponent", "incasare", "comision", "comision_deponent",
      "comision_deponent_tva", "tva_comision", "tap", "total", "rama", "restaurare", "pret_adjudecat_deponent", "platit"},
     {}, nullptr, true, false, false, false},
    {"TfrmAnalizaVanzariClientiPeDataVechimeClient", "Analiza Vanzari Clienti pe Data Vechime Client", Conn::pgConn,
     TfrmAnalizaVanzariClientiPeDataVechimeClient_Query, true, Conn::pgConn, false, false, false, PD::TodayEndOnly, false,
     SK::Cursor, "", {}, {}, nullptr, true, false, false, false},
    {"TfrmTopVanzariClienti", "Top Vanzari Clienti", Conn::pgConnGrid, TfrmTopVanzariClienti_Query, false, Conn::pgConn, false,
     true, false, PD::AccountingDates, false, SK::Cursor, "", {}, {}, nullptr, true, true, false, false},
    {"TfrmTopVanzariFurnizori", "Top Vanzari Furnizori", Conn::pgConnGrid, TfrmTopVanzariFurnizori_Query, false, Conn::pgConn,
     false, true, false, PD::AccountingDates, false, SK::Plain, "", {}, {}, nullptr, true, true, false, false},
    {"TfrmAnalizaVanzariCumulatePeMagazineProduse", "Analiza Vanzari Cumulate pe Magazine si Produse", Conn::pgConnGrid,
     TfrmAnalizaVanzariCumulatePeMagazineProduse_Query, true, Conn::pgConn, false, false, false, PD::TodayToday, false,
     SK::Cursor, "VanzCumulateMagProd", {"val_vanzare"}, {}, nullptr, false, false, true, false},
    {"TfrmAnalizaLivrariInPerioada", "Analiza Livrari in Perioada", Conn::pgConnGrid, TfrmAnalizaLivrariInPerioada_Query, true,
     Conn::pgConn, false, false, false, PD::TodayToday, false, SK::Cursor, "LivrInPer",
     {"val_vanzare_lei", "val_adaos", "val_cost_lei", "greutate_neta_total"}, {}, nullptr, false, false, true, false},
    {"TfrmAnalizaLivrariInPerioadaIntrariPeMoneda", "Analiza Livrari in Perioada - intrari pe moneda", Conn::pgConnGrid,
     TfrmAnalizaLivrariInPerioadaIntrariPeMoneda_Query, true, Conn::pgConn, false, false, false, PD::TodayToday, false,
     SK::Cursor, "LivrInPerIntrMon", {"val_stoc_lei", "val_vanzare_lei"}, {}, nullptr, false, false, false, false},
};

QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *s : list)
        out << QLatin1String(s);
    return out;
}

const Declaration *find(const QString &className)
{
    for (const Declaration &d : declarations)
        if (className == QLatin1String(d.className))
            return &d;
    return nullptr;
}

} // namespace

AnalysisSpec salesSpec(const QString &className)
{
    const Declaration *d = find(className);
    AnalysisSpec s;
    if (!d)
        return s;
    s.className = QLatin1String(d->className);
    s.componentName = s.className.mid(1);
    s.caption = QLatin1String(d->caption);
    s.conn = d->conn;
    s.sql = QString::fromUtf8(d->sql);
    s.writeDataList = d->writeDataList;
    s.dataListConn = d->dataListConn;
    if (d->dateParams) {
        s.startParam = QStringLiteral("pDataIncep");
        s.endParam = QStringLiteral("pDataSf");
    } else if (d->topParams) {
        s.startParam = QStringLiteral("pdata_incep");
        s.endParam = QStringLiteral("pdata_sfarsit");
    }
    s.currency = d->currency;
    s.period = d->period;
    s.firstShowOnly = d->firstShowOnly;
    s.search = d->search;
    s.layoutKey = QLatin1String(d->layoutKey);
    s.footerSums = texts(d->sums);
    s.footerRatios = QList<FooterRatio>(d->ratios.begin(), d->ratios.end());
    s.quickFilterFields = texts(d->quickFields);
    s.preselectedFilterField = d->preselected ? QLatin1String(d->preselected) : QString();
    s.printButton = d->print;
    s.translate = d->translate;
    s.closeQueryOnHide = d->closeQueryOnHide;
    s.roleColumns = d->roleColumns;
    // The start of the customers' age form keeps its last value, at first 1 January 2012.
    if (d->period == PD::TodayEndOnly)
        s.initialStart = QDate(2012, 1, 1);
    return s;
}

QStringList salesFormClasses()
{
    QStringList out;
    for (const Declaration &d : declarations)
        out << QLatin1String(d.className);
    return out;
}

SalesAnalysis::SalesAnalysis(const AnalysisSpec &spec, const MarkupBoxes &markup) : AnalysisForm(spec), m_markup(markup)
{
    if (markup.totalsSql.isEmpty())
        return;
    auto *box = new QGroupBox(this);
    auto *bl = new QHBoxLayout(box);
    auto addBox = [&](const QString &caption) {
        bl->addWidget(new QLabel(caption, box));
        auto *e = new QLineEdit(box);
        e->setReadOnly(true);
        e->setMaximumWidth(80);
        bl->addWidget(e);
        return e;
    };
    m_stock = addBox(markup.stockCaption);
    m_sales = addBox(markup.salesCaption);
    topRow()->insertWidget(1, box);
}

void SalesAnalysis::beforeSearch()
{
    if (m_stock) {
        m_stock->clear();
        m_sales->clear();
    }
}

void SalesAnalysis::afterSearch()
{
    if (!m_stock)
        return;
    const db::RowSet totals = db::dmKUV().query(spec().conn, m_markup.totalsSql);
    if (totals.isEmpty())
        return;
    m_stock->setText(totals.text(0, QStringLiteral("proc_adaos_stoc")));
    m_sales->setText(totals.text(0, QStringLiteral("proc_adaos_fact")));
}

namespace {

template <const char *const *Totals>
void registerWithMarkup(const char *className, const char *stock, const char *sales)
{
    ui::FormRegistry::instance().add(QLatin1String(className), [className, stock, sales] {
        return new SalesAnalysis(salesSpec(QLatin1String(className)),
                                 {QString::fromUtf8(*Totals), QLatin1String(stock), QLatin1String(sales)});
    });
}

} // namespace

void registerSalesForms()
{
    for (const Declaration &d : declarations) {
        const QString cls = QLatin1String(d.className);
        ui::FormRegistry::instance().add(cls, [cls] { return new SalesAnalysis(salesSpec(cls)); });
    }
    registerWithMarkup<&TfrmAnaliza_Vanzari_Produse_Totals_Query>("TfrmAnaliza_Vanzari_Produse", "%AdaosS=", "%AdaosF=");
    registerWithMarkup<&TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri_Totals_Query>(
        "TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri", "%adaos=", "%gross_margin=");
}

} // namespace analyses::sales
