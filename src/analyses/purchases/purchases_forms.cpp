/*
 * Describes the purchase analysis forms as data and supplies the code for the one form that also
 * prints. The entries in declarations are registered as they stand, while nirCuAdaosSpec
 * configures TfrmAnalizaNirCuAdaos, a class of its own. Its report buttons first pass the two date
 * boxes through periodValid, then give the period to the shared report object and show at most one
 * returned message. The transfer notes also need the period in data_list before their warehouses
 * are read, so the order of steps in that handler matters.
 */
#include "analyses/purchases/purchases_forms.h"

#include "analyses/base/analysis_registry.h"
#include "analyses/purchases/purchases_queries.h"
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "services/report/frm_procedures.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace analyses::purchases {

namespace {

using db::Conn;
using ui::SummaryKind;

// Gives the first declaration the same two-decimal sum in its group footers and its grand footer.
const Summary sum2{.kind = SummaryKind::Sum, .format = ",0.00;-,0.00"};
const Summary footer2{.kind = SummaryKind::Sum, .format = "#,##0.00"};

// The designated initialisers must follow the order in which AnalysisSpec declares its members, or
// the file does not compile. Field names such as valoare are the column names of the query beside
// them, so a column renamed in the SQL has to be renamed here too.
const AnalysisSpec declarations[] = {
    {
        .className = "TfrmAnaliza_cumparari",
        .caption = "frmAnaliza_Cumparari",
        .conn = Conn::pgConn,
        .sql = TfrmAnaliza_cumparari_Query,
        .period = PeriodDefault::AccountingMonthDb,
        .firstShowOnly = true,
        .initialStart = QDate(1900, 1, 1),
        .search = SearchKind::Busy,
        .layoutKey = "cumparari",
        .quickFilterFields = {"nr_doc", "data_doc", "partener", "moneda", "articol", "cod_art", "cod_bare"},
        .preselectedFilterField = "nr_doc",
        .translate = true,
        .closeQueryOnHide = true,
        .periodCaption = " Perioada ",
        .columns = {{.field = "cant", .format = ",0.00;-,0.00", .footer = sum2, .groupFooter = sum2},
                    {.field = "pret", .format = "#,##0.0000;-#,##0.0000;"},
                    {.field = "val_poz", .format = ",0.00;-,0.00", .footer = sum2, .groupFooter = sum2},
                    {.field = "val_poz_lei", .format = ",0.00;-,0.00", .footer = sum2, .groupFooter = sum2},
                    {.field = "val_poz_tva_lei", .format = ",0.00;-,0.00", .footer = sum2, .groupFooter = sum2}},
        .columnsInResultOrder = true,
        .countLabel = true,
    },
    {
        .className = "TfrmCumparari_articole_activitati",
        .caption = "Analiza Cumparari pe Furnizori,Articole,Activitati",
        .conn = Conn::pgConn,
        .sql = TfrmCumparari_articole_activitati_Query,
        .period = PeriodDefault::AccountingDates,
        .search = SearchKind::Cursor,
        .layoutKey = "cumparariActivitati",
        .footerSums = {"cant", "valoare"},
        .closeQueryOnHide = true,
        .periodCaption = " Perioada ",
        .countLabel = false,
    },
};

// Stays outside declarations because registerPurchaseForms registers this form with its own class.
// Rows are read on pgConnGrid while the period row is assigned to pgConn; BonTransferClick uses
// the same pair, so change both places together. The percentage columns proc_tva and proc_adaos
// have no footer, since adding percentages up gives no meaningful total.
const AnalysisSpec nirCuAdaosSpec = {
    .className = "TfrmAnalizaNirCuAdaos",
    .caption = "Analiza Nir Cu Adaos",
    .conn = Conn::pgConnGrid,
    .sql = TfrmAnalizaNirCuAdaos_Query,
    .dataListConn = Conn::pgConn,
    .period = PeriodDefault::AccountingMonthDb,
    .search = SearchKind::Cursor,
    .layoutKey = "nir_cu_adaos",
    .printButton = false,
    .closeQueryOnHide = true,
    .dates = DateBoxes{{.caption = "DataIncep", .dataList = {"data_incep"}},
                       {.caption = "DataSfarsit", .dataList = {"data_sf"}}},
    .periodCaption = " Perioada ",
    .columns = {{.field = "poz", .caption = "Poz"},
                {.field = "articol", .caption = "Articol"},
                {.field = "um", .caption = "UM"},
                {.field = "cant", .caption = "Cant"},
                {.field = "pret_intrare", .caption = "PretIntrare"},
                {.field = "pret_vanz_lei", .caption = "PretVanzLei"},
                {.field = "proc_tva", .caption = "%TVA"},
                {.field = "val_intrare_fara_tva", .caption = "ValIntrareFaraTVA", .footer = footer2},
                {.field = "val_vanz_fara_tva", .caption = "ValVanzFaraTVA", .footer = footer2},
                {.field = "adaos_tot", .caption = "AdaosTot", .footer = footer2},
                {.field = "tva_adaos_tot", .caption = "TVAadaosTot", .footer = footer2},
                {.field = "proc_adaos", .caption = "%Adaos"},
                {.field = "tva_intrare", .caption = "TVAintrare", .footer = footer2},
                {.field = "val_intrare_tot", .caption = "ValIntrareTot", .footer = footer2},
                {.field = "val_vanz_tot", .caption = "ValVanzTot", .footer = footer2},
                {.field = "data_doc", .caption = "DataDoc"},
                {.field = "tip_doc", .caption = "TipDoc"},
                {.field = "nr_doc", .caption = "NrDoc"},
                {.field = "scv", .caption = "Scv"},
                {.field = "client", .caption = "Client"},
                {.field = "politica_pret", .caption = "PoliticaPret"},
                {.field = "conts", .caption = "ContS"},
                {.field = "conta", .caption = "ContA"},
                {.field = "magazie_sursa", .caption = "MagSursa"},
                {.field = "data_incep", .caption = "DataIncep"},
                {.field = "data_sf", .caption = "DataSf"}},
    .countLabel = false,
};

// Serves both as the report to print and as the start of each transfer note's own name.
const QString transferReport = QStringLiteral("rBT_Adaos");

} // namespace

// The span points into a static array, so it stays valid while the program runs and the caller
// owns nothing. nirCuAdaosSpec is not in it.
std::span<const AnalysisSpec> purchaseAnalyses()
{
    return declarations;
}

// Tests nirCuAdaosSpec by hand because findAnalysis searches only the array. The result is a copy,
// so changing it leaves the shared declaration as it was.
AnalysisSpec purchaseSpec(const QString &className)
{
    if (className == nirCuAdaosSpec.className)
        return nirCuAdaosSpec;
    const AnalysisSpec *spec = findAnalysis(purchaseAnalyses(), className);
    return spec ? *spec : AnalysisSpec{};
}

void registerPurchaseForms()
{
    registerAnalyses(purchaseAnalyses());
    // The name here and the className in nirCuAdaosSpec have to stay equal, otherwise purchaseSpec
    // no longer finds the declaration under the name the form is registered with.
    ui::registerForm<TfrmAnalizaNirCuAdaos>(QStringLiteral("TfrmAnalizaNirCuAdaos"));
}

// The base constructor runs first with the spec, so the layouts used below are reached only after
// it has finished. The title then goes in at index 0, above what the base has placed in the main
// layout.
TfrmAnalizaNirCuAdaos::TfrmAnalizaNirCuAdaos(QWidget *parent) : AnalysisForm(nirCuAdaosSpec, parent)
{
    auto *title = new QLabel(QStringLiteral("  Analiza Nir Cu Adaos  "), this);
    title->setObjectName(QStringLiteral("Label1"));
    mainLayout()->insertWidget(0, title);

    auto *print = new QGroupBox(QStringLiteral("     Printare documente"), this);
    print->setObjectName(QStringLiteral("PrintareDocumente"));
    auto *pl = new QHBoxLayout(print);
    // The group box is the Qt parent of the buttons and deletes them; the members only point at
    // them for the accessors and the connections.
    m_nir = new QPushButton(QStringLiteral("Nir Cu Adaos"), print);
    m_bt = new QPushButton(QStringLiteral("Bon de Transfer"), print);
    m_jurnal = new QPushButton(QStringLiteral("Jurnal Miscazri Zilnice"), print);
    for (QPushButton *b : {m_nir, m_bt, m_jurnal})
        pl->addWidget(b);
    // Index 1 puts the print group right after the first item of the top row.
    topRow()->insertWidget(1, print);
    connect(m_nir, &QPushButton::clicked, this, &TfrmAnalizaNirCuAdaos::NirCuAdaosClick);
    connect(m_bt, &QPushButton::clicked, this, &TfrmAnalizaNirCuAdaos::BonTransferClick);
    connect(m_jurnal, &QPushButton::clicked, this, &TfrmAnalizaNirCuAdaos::JurnalMiscariClick);
}

void TfrmAnalizaNirCuAdaos::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Moving the focus then would take the user away from the field being edited.
    if (!event->spontaneous() && dataIncep())
        dataIncep()->setFocus();
}

// Checks the start box before the end box and stops at the first bad one, so with both empty only
// the start message appears and the focus goes to that box. It uses both boxes without a null
// check and so relies on the two DateBoxes entries in the spec.
bool TfrmAnalizaNirCuAdaos::periodValid()
{
    // The reports print for the period in the boxes: an empty or unreadable date prints nothing.
    for (ui::DateEdit *box : {dataIncep(), dataSf()}) {
        if (!box->date().isValid()) {
            platform::showMessage(QString::fromUtf8(box == dataIncep() ? startDateMissingMessage : endDateMissingMessage));
            box->setFocus(Qt::OtherFocusReason);
            return false;
        }
    }
    return true;
}

void TfrmAnalizaNirCuAdaos::NirCuAdaosClick()
{
    platform::guarded([this] {
        if (!periodValid())
            return;
        report::TfrmProcedures &procedures = report::frmProcedures();
        const QDate start = dataIncep()->date();
        const QDate end = dataSf()->date();
        QString refused;
        {
            // The inner block ends the wait cursor before the message below is shown.
            platform::WaitCursor hourglass;
            // The one period fills all three date pairs of the call. The argument just before the
            // report name is where BonTransferClick passes its warehouse condition; this report is
            // given none.
            refused = procedures.printRaportDataList(start, end, start, end, start, end, QStringLiteral("Lei"), 1,
                                                     QString(), QString(), QStringLiteral("rAnalizaNirAdaos"),
                                                     QStringLiteral("rAnalizaNirAdaos"), QStringLiteral("Open"), 1);
        }
        // A PDF the shell would not open is said once.
        if (!refused.isEmpty())
            platform::showMessage(refused);
    });
}

void TfrmAnalizaNirCuAdaos::BonTransferClick()
{
    platform::guarded([this] {
        if (!periodValid())
            return;
        report::TfrmProcedures &procedures = report::frmProcedures();
        // Read once before the loop, so every note of the run covers the same period.
        const QDate start = dataIncep()->date();
        const QDate end = dataSf()->date();
        QString refused;
        {
            platform::WaitCursor hourglass;
            // The warehouses are those of the period in the boxes, not of the last search.
            writeDataListRow(Conn::pgConn, {{QStringLiteral("data_incep"), start}, {QStringLiteral("data_sf"), end}});
            // This query takes no parameters, so it has to come after the data_list row is
            // written; run earlier, it would list the warehouses of the previous period.
            const db::RowSet warehouses = db::dmKUV().query(Conn::pgConnGrid, QString::fromUtf8(TfrmAnalizaNirCuAdaos_MagSursa_Query));
            for (int r = 0; r < warehouses.rowCount(); ++r) {
                // Lines without a warehouse get their own note; a quote in a code is doubled.
                const bool none = warehouses.isNull(r, 0);
                const QString code = warehouses.text(r, 0);
                // In SQL a comparison with null is never true, so those lines need "is null". A
                // code such as D'1 becomes where magazie_sursa = 'D''1'. The replacement works on
                // a copy because the unchanged code is still needed for the note's name.
                const QString where = none ? QStringLiteral("where magazie_sursa is null")
                                           : QStringLiteral("where magazie_sursa = '")
                                                 + QString(code).replace(QLatin1Char('\''), QStringLiteral("''"))
                                                 + QLatin1Char('\'');
                // Code M1 prints rBT_Adaos under the name rBT_AdaosM1; lines without a warehouse
                // keep the bare name.
                const QString text = procedures.printRaportDataList(
                    start, end, start, end, start, end, QStringLiteral("Lei"), 1, QString(), where, transferReport,
                    none ? transferReport : transferReport + code, QStringLiteral("Open"), 1);
                // Keeps the first message and lets the loop go on: if notes two and four both
                // return one, all are still attempted and only the text of note two is shown.
                if (refused.isEmpty())
                    refused = text;
            }
        }
        if (!refused.isEmpty())
            platform::showMessage(refused);
    });
}

void TfrmAnalizaNirCuAdaos::JurnalMiscariClick()
{
    platform::showMessage(QString::fromUtf8(jurnalMiscariInLucru));
}

} // namespace analyses::purchases
