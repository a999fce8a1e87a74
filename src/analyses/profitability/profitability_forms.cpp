/*
 * Builds the profitability, cost-centre, yearly-expense and cash analyses. Those that need only
 * settings stand in declared() and are registered together; each of the others pairs a spec
 * function with a class that overrides hooks of its base form, such as runSearch() or
 * queryParams(). Where a search has to prepare data on the server first, it runs that step and
 * then the reading query on the same connection, and the order must be kept. A refused search ends
 * in an exception in the profit-and-loss, yearly and brand forms, while the cash analysis shows a
 * message and returns.
 */
#include "analyses/profitability/profitability_forms.h"

#include "analyses/base/analysis_registry.h"
#include "analyses/holding/holding_forms.h"
#include "analyses/profitability/profitability_queries.h"
#include "db/dm_kuv.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "shell/login_state.h"
#include "ui/box_text.h"
#include "ui/chart_view.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/grid_source.h"
#include "ui/pivot_grid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QSplitter>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace analyses::profitability {

using db::Conn;
using shell::gl;

namespace {

const QString money = QStringLiteral(",0.00;-,0.00");

// The query texts are char arrays in UTF-8, so they must not go through a Latin-1 conversion,
// which would spoil any letter beyond ASCII.
QString q(const char *text) { return QString::fromUtf8(text); }

// Gives the footer sums of the two cost-centre forms from one array, so a column added to
// costCentreColumns gets its sum in both.
QStringList costCentreFields(bool cumulated)
{
    QStringList fields;
    for (int i = 0; i < costCentreColumnCount; ++i) {
        const QString f = QLatin1String(costCentreColumns[i]);
        // The three columns left out of the cumulated form are matched by name, so the array may
        // be reordered freely.
        if (cumulated && (f == u"ch_550000" || f == u"ch_660000" || f == u"ch_770000"))
            continue;
        fields << f;
    }
    return fields;
}

// A result with the columns of rows and none of its rows (a query closed, its fields kept).
db::RowSet emptyLike(const db::RowSet &rows)
{
    // Name, type and scale are copied for each column, so grids and pivots that look a field up by
    // name still find it after the rows are gone. An input without columns gives a result without
    // columns.
    db::RowSet::Builder b;
    for (int c = 0; c < rows.columnCount(); ++c)
        b.addColumn(rows.columnName(c), rows.columnType(c), rows.columnScale(c));
    return b.finish();
}

// Totals show in whole units, both per group and for the whole grid: a sum of 1234.56 reads 1,235.
// Only the footers get this format. Field and caption are read as Latin-1, so keep them plain
// ASCII.
ColumnDecl pnlColumn(const char *field, const char *caption)
{
    const QString wholes = QStringLiteral("#,##0");
    return {.field = QLatin1String(field), .caption = QLatin1String(caption),
            .footer = {ui::SummaryKind::Sum, wholes}, .groupFooter = {ui::SummaryKind::Sum, wholes}};
}

// Only analyses that a spec describes completely belong here; one that needs an override gets its
// own spec function and class. The vector is static, so the span from profitabilityAnalyses()
// stays valid.
const std::vector<AnalysisSpec> &declared()
{
    // In the first entry a start of 1 March 2024 is written as 1 March to data_incep_bal and as 29
    // February to data_sf and data_sf_f, and the end goes to data_sf_bal. The second entry writes
    // each date unchanged to both its plain and its _bal column. The third writes no data_list row
    // and passes the dates as the query's parameters.
    static const std::vector<AnalysisSpec> all{
        {
            .className = QStringLiteral("TfrmBalantaCentreCost"),
            .caption = QStringLiteral("Balanta Documente pe Centre de Cost"),
            .conn = Conn::pgConnGrid,
            .sql = q(balantaCentreCostQuery),
            .dataListConn = Conn::pgConnGrid,
            .period = PeriodDefault::AccountingDates,
            .search = SearchKind::Cursor,
            .layoutKey = QStringLiteral("balantacc"),
            .footerSums = {"plata", "plata_lei", "incasare", "sold_final", "sold_final_lei", "sold_initial",
                           "sold_initial_lei", "val_mon", "val_mon_lei"},
            // The balance opens on the day before the start.
            .dates = DateBoxes{{.caption = QStringLiteral("Data de inceput"),
                                .dataList = {QStringLiteral("data_incep_bal")},
                                .dataListDayBefore = {QStringLiteral("data_sf"), QStringLiteral("data_sf_f")}},
                               {.caption = QStringLiteral("Data de sfirsit"), .dataList = {QStringLiteral("data_sf_bal")}}},
            .countLabel = true,
        },
        {
            .className = QStringLiteral("TfrmBalantaCheltVenAnticipate"),
            .caption = QStringLiteral("Balanta Chelt/Ven Anticipate"),
            .conn = Conn::pgConn,
            .sql = q(balantaChVenAnticipateQuery),
            .search = SearchKind::Cursor,
            .layoutKey = QStringLiteral("ch/venAnticipate"),
            .footerSums = {"sold_final", "sold_initial", "intrari", "iesiri"},
            .closeQueryOnHide = true,
            .dates = DateBoxes{{.caption = QStringLiteral("Data de inceput"),
                                .dataList = {QStringLiteral("data_incep"), QStringLiteral("data_incep_bal")}},
                               {.caption = QStringLiteral("Data de sfirsit"),
                                .dataList = {QStringLiteral("data_sf"), QStringLiteral("data_sf_bal")}}},
        },
        {
            .className = QStringLiteral("TfrmAnalizaProfitAgentiVanzare"),
            .caption = QStringLiteral("Analiza Profit Agenti Vanzare"),
            .conn = Conn::pgConn,
            .sql = q(profitAgentiVanzareQuery),
            .startParam = QStringLiteral("data_incep"),
            .endParam = QStringLiteral("data_sf"),
            .writeDataList = false,
            .footerSums = {"profit_agent_lei", "profit_firma_lei", "val_cu_disc_fara_tva_lei", "val_stoc_lei"},
            .sumFormat = QStringLiteral("#,##0.00"),
            .exportButtons = false,
            .printCaption = QStringLiteral("PRINT"),
            .printTitle = QStringLiteral("Analiza Profit Agenti Vanzare"),
        },
    };
    return all;
}

// The one spec in these forms that switches translation on, which is why the clock label added by
// the constructor is marked to be left out of it.
AnalysisSpec profitabilitateSpec()
{
    return {
        .className = QStringLiteral("TfrmAnaliza_Profitabilitate"),
        .caption = QStringLiteral("Analiza Profitabilitate"),
        .conn = Conn::pgConn,
        .sql = q(postcRulajDetQuery),
        .period = PeriodDefault::AccountingDateToEndOfMonth,
        .search = SearchKind::Busy,
        .layoutKey = QStringLiteral("profitabilitate"),
        .footerSums = {"valoare_lei"},
        .translate = true,
    };
}

// No data_list row is written, because runSearch() hands the dates to the server function itself.
// It also names the query directly, so another query has to be put in both places.
AnalysisSpec centreCostSpec()
{
    return {
        .className = QStringLiteral("TfrmAnalizaProfitabilitateCentreCost"),
        .caption = QStringLiteral("Analiza Profitabilitate pe Centre de Cost"),
        .conn = Conn::pgConn,
        .sql = q(suportColectLocQuery),
        .writeDataList = false,
        .period = PeriodDefault::AccountingDateToEndOfMonth,
        .search = SearchKind::Cursor,
        .layoutKey = QStringLiteral("profitabilitateCentreCost"),
        .footerSums = costCentreFields(false),
    };
}

// The form has neither date boxes nor a search button: its rows come from showSums(), called from
// the cost-centre form, and cover the period of that form's last search.
AnalysisSpec centreCostCumulatSpec()
{
    return {
        .className = QStringLiteral("TfrmAnalizaProfitabilitateCentrCostCumulat"),
        .caption = QStringLiteral("Analiza Profitabilitate pe Centre de Cost Cumulat"),
        .conn = Conn::pgConn,
        .sql = q(suportColectLocCumulatQuery),
        .writeDataList = false,
        .layoutKey = QStringLiteral("profitabilitateCC"),
        .footerSums = costCentreFields(true),
        .closeQueryOnHide = true,
        .searchButton = false,
        .dates = DateBoxes{},
    };
}

// The two hidden columns serve as the group levels, with gr_chelt_ven_postc_sup outermost. The
// query also needs pCurs, which is no date and so comes from the form's queryParams().
AnalysisSpec profitSiPierdereSpec()
{
    return {
        .className = QStringLiteral("TfrmAnalizaProfitSiPierdere"),
        .caption = QStringLiteral("Analiza Profit si Pierdere"),
        .conn = Conn::pgConnGrid,
        .sql = q(profitSiPierdereQuery),
        .dataListConn = Conn::pgConn,
        .period = PeriodDefault::MonthOf30DaysBack,
        .search = SearchKind::Cursor,
        .closeQueryOnHide = true,
        .columns = {{.field = QStringLiteral("gr_chelt_ven_postc_sup"), .caption = QStringLiteral("GrupareVenituriCheltuieli"),
                     .hidden = true, .groupLevel = 1},
                    {.field = QStringLiteral("gr_chelt_ven_postc"), .caption = QStringLiteral("VenituriCheltuieli"),
                     .hidden = true, .groupLevel = 2},
                    pnlColumn("valoare", "NECONSOLIDAT"),
                    pnlColumn("valoare_din_holding", "ELIMINARI"),
                    pnlColumn("valoare_neta", "CONSOLIDAT"),
                    pnlColumn("consolidat_eur", "CONSOLIDAT EUR")},
    };
}

// The year is typed into a box the constructor adds, so the date boxes are left out, and the
// bounds reach the query as parameters without a data_list row. The footer sums the twelve months
// and the total column.
AnalysisSpec cheltuieliAnualeSpec()
{
    QStringList sums;
    for (const char *m : {"ianuarie_db", "februarie_db", "martie_db", "aprilie_db", "mai_db", "iunie_db", "iulie_db",
                          "august_db", "septembrie_db", "octombrie_db", "noiembrie_db", "decembrie_db", "total"})
        sums << QLatin1String(m);
    return {
        .className = QStringLiteral("TfrmAnalizaCheltuieliAnuale"),
        .caption = QStringLiteral("Analiza Cheltuieli Anuale"),
        .conn = Conn::pgConn,
        .sql = q(cheltuieliAnualeQuery),
        .writeDataList = false,
        .layoutKey = QStringLiteral("AnalizaCheltuieliAnuale"),
        .footerSums = sums,
        .dates = DateBoxes{},
    };
}

// Both connections are pgConnGrid because runSearch() writes the dates, runs the server step and
// reads the result there in turn. Moving one of them means moving all three.
AnalysisSpec brandSpec()
{
    return {
        .className = QStringLiteral("TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri"),
        .caption = QStringLiteral("Analiza Profitabilitate Pe Grupe,Subgrupe,Branduri"),
        .conn = Conn::pgConnGrid,
        .sql = q(avanzBrandQuery),
        .dataListConn = Conn::pgConnGrid,
        // The last closed accounting month.
        .period = PeriodDefault::MonthBeforeAccounting,
        .layoutKey = QStringLiteral("AnalizaProfitabilitatePeGrupeSubgrupeBranduri"),
        .footerSums = {"val_adaos", "val_chelt_total", "val_cost_vanzare", "val_regie_adm", "val_vanzare",
                       "val_pret_de_lista", "logistica", "mkt_op", "mkt_pur", "overhead", "bussines"},
        .closeQueryOnHide = true,
    };
}

// The rate columns are declared but not placed, since the second pivot built in the constructor
// shows them. That pivot reads its own query and not these rows.
PivotSpec disponibilSpec()
{
    using ui::PivotArea;
    const QString sumFormat = QStringLiteral("#,##0.00;-#,##0.00;");
    return {
        .className = QStringLiteral("TfrmAnalizaDisponibilBancaCasa_PivotGrid"),
        .caption = QStringLiteral("Analiza Evolutie Disponibil"),
        .conn = Conn::pgConn,
        .sql = q(disponibilQuery),
        .writeDataList = false,
        .period = PeriodDefault::WeekToToday,
        .fields = {{.column = QStringLiteral("banca"), .area = PivotArea::Row},
                   {.column = QStringLiteral("moneda"), .area = PivotArea::Row},
                   {.column = QStringLiteral("luna"), .area = PivotArea::Column},
                   {.column = QStringLiteral("zi"), .area = PivotArea::Column},
                   {.column = QStringLiteral("sold"), .format = sumFormat, .area = PivotArea::Data},
                   {.column = QStringLiteral("sold_eur"), .format = sumFormat, .area = PivotArea::Data},
                   {.column = QStringLiteral("data_sold")},
                   {.column = QStringLiteral("an")},
                   {.column = QStringLiteral("curs_moneda")},
                   {.column = QStringLiteral("curs_eur")},
                   {.column = QStringLiteral("sold_lei"), .format = sumFormat}},
        .exportBase = QStringLiteral("ExportDisponibil"),
    };
}

} // namespace

// Leaves out the forms that have a class in this namespace; registerProfitabilityForms() adds
// those one by one.
std::span<const AnalysisSpec> profitabilityAnalyses()
{
    return declared();
}

// ---------------------------------------------------------------------------------------------

TfrmAnaliza_Profitabilitate::TfrmAnaliza_Profitabilitate(QWidget *parent) : AnalysisForm(profitabilitateSpec(), parent)
{
    // The label stays hidden until the first search. Its digits change every second, so it is
    // marked to be passed over by the translation this form's spec turns on.
    m_clock = new QLabel(QStringLiteral("00:00:00"), this);
    m_clock->setObjectName(QStringLiteral("lblTimp"));
    m_clock->setProperty("kuvNoTranslate", true);
    m_clock->setVisible(false);
    topRow()->insertWidget(1, m_clock);
    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    // Qt's default timer may stray by about five percent, some 50 ms on each second; the precise
    // type keeps the displayed seconds even.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TfrmAnaliza_Profitabilitate::tick);
}

// The text is worked out from the elapsed time and not by counting ticks, so a late or lost tick
// does no harm: 65000 ms reads 00:01:05. QTime starts again after 24 hours, so a run of 25 hours
// would read 01:00:00.
void TfrmAnaliza_Profitabilitate::tick()
{
    m_clock->setText(QTime(0, 0).addMSecs(int(m_started.elapsed())).toString(QStringLiteral("hh:mm:ss")));
}

void TfrmAnaliza_Profitabilitate::runSearch()
{
    // Started before the timer, so that a tick finds the start of this search and not of the one
    // before.
    m_started.start();
    // Timer events are delivered only while events are being processed, so the clock moves only as
    // far as the base's search lets them through.
    m_timer->start();
    m_clock->setVisible(true);
    // The clock stops with the search, whether it ends well or not.
    struct Stop {
        QTimer *timer;
        ~Stop() { timer->stop(); }
    } stop{m_timer};
    AnalysisForm::runSearch();
}

// ---------------------------------------------------------------------------------------------

TfrmAnalizaProfitabilitateCentreCost::TfrmAnalizaProfitabilitateCentreCost(QWidget *parent)
    : AnalysisForm(centreCostSpec(), parent)
{
    m_cumulat = new QPushButton(QStringLiteral("&Cumulat in perioada"), this);
    m_cumulat->setObjectName(QStringLiteral("btnCumulat"));
    // Its table exists on the connection only once a search made it.
    m_cumulat->setEnabled(false);
    topRow()->insertWidget(1, m_cumulat);
    // The work runs inside platform::guarded() because an exception must not travel through Qt's
    // signal delivery.
    connect(m_cumulat, &QPushButton::clicked, this, [this] { platform::guarded([this] { showCumulat(); }); });
}

// Replaces the base's search, which would only read: the server function has to fill its table for
// the chosen period before the query can show it.
void TfrmAnalizaProfitabilitateCentreCost::runSearch()
{
    // The function's table is seen only by the session that made it: both on pgConn.
    db::TdmKUV &dm = db::dmKUV();
    // Both bounds are sent as midnight, so for a period of 1 to 31 March data_sf is 31 March at
    // 00:00.
    dm.exec(Conn::pgConn, q(bgcontaIfrsRun),
            {{QStringLiteral("data_incep"), QDateTime(dataIncep()->date(), QTime(0, 0))},
             {QStringLiteral("data_sf"), QDateTime(dataSf()->date(), QTime(0, 0))}});
    loadRows(dm.query(Conn::pgConn, q(suportColectLocQuery)));
    // Reached only when both steps went through, since an exception leaves before it. Once enabled
    // the button stays so, because the table then exists on the connection.
    m_cumulat->setEnabled(true);
}

// The name has to match the one in registerProfitabilityForms(). When the registry gives no form
// of this class, the click does nothing.
void TfrmAnalizaProfitabilitateCentreCost::showCumulat()
{
    if (auto *child = ui::FormRegistry::instance().get<TfrmAnalizaProfitabilitateCentrCostCumulat>(
            QStringLiteral("TfrmAnalizaProfitabilitateCentrCostCumulat")))
        child->showSums();
}

TfrmAnalizaProfitabilitateCentrCostCumulat::TfrmAnalizaProfitabilitateCentrCostCumulat(QWidget *parent)
    : AnalysisForm(centreCostCumulatSpec(), parent)
{
}

// The rows are loaded before the window appears. The guard covers only the loading, and the steps
// that show the window follow outside it.
void TfrmAnalizaProfitabilitateCentrCostCumulat::showSums()
{
    // The table is the one the last search made on this connection.
    platform::guarded([this] { loadRows(db::dmKUV().query(Conn::pgConn, spec().sql)); });
    // Qt ignores a change of modality on a visible window, so an open form is hidden first and
    // shown again with the new setting.
    if (isVisible())
        hide();
    setWindowModality(Qt::ApplicationModal);
    show();
    // Showing a window does not by itself bring it to the front or give it the keyboard, hence the
    // two further calls.
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------------------------

TfrmAnalizaProfitSiPierdere::TfrmAnalizaProfitSiPierdere(QWidget *parent) : AnalysisForm(profitSiPierdereSpec(), parent)
{
    m_moneda = new QLineEdit(this);
    m_moneda->setObjectName(QStringLiteral("Moneda"));
    // The currency is for information only. The rate beside it can be edited, and the text
    // standing there when the search starts is the one used.
    m_moneda->setEnabled(false);
    m_moneda->setMaximumWidth(60);
    m_curs = new QLineEdit(this);
    m_curs->setObjectName(QStringLiteral("Curs"));
    m_curs->setMaximumWidth(90);
    topRow()->insertWidget(1, m_moneda);
    topRow()->insertWidget(2, new QLabel(QStringLiteral("Curs"), this));
    topRow()->insertWidget(3, m_curs);
    snapToMonthBounds(dataIncep(), dataSf());
}

// The rate is read again whenever the program shows the form, so a rate typed by the operator
// lasts until the form is next opened.
void TfrmAnalizaProfitSiPierdere::showEvent(QShowEvent *event)
{
    AnalysisForm::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Leaving here keeps the rate the operator has typed.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        // The newest EUR rate of the company.
        const db::RowSet rate = db::dmKUV().query(Conn::pgConn, q(cursEurQuery));
        // Without a rate row both boxes are emptied, and beforeSearch() then treats the empty box
        // as no rate given.
        m_moneda->setText(rate.isEmpty() ? QString() : rate.text(0, QStringLiteral("moneda")));
        m_curs->setText(rate.isEmpty() ? QString() : ui::boxText(rate.value(0, QStringLiteral("curs_bnr")), db::ColType::Decimal));
    });
}

// Turns the text of the rate box into m_pCurs, which queryParams() passes on, so it has to run
// before the query's parameters are gathered. Spaces around the number are allowed.
void TfrmAnalizaProfitSiPierdere::beforeSearch()
{
    // An empty rate leaves the EUR column empty; a text that is no number stops before anything is
    // written.
    m_pCurs = QVariant();
    const QString text = m_curs->text().trimmed();
    if (text.isEmpty())
        return;
    const std::optional<platform::TypedNumber> n = platform::readTypedNumber(text);
    if (!n) {
        platform::showMessage(QString::fromUtf8(holding::cursInvalidMessage));
        // The operator has been told already; this exception only ends the search and leaves the
        // rows as they were.
        throw platform::SilentAbort{};
    }
    m_pCurs = n->decimal;
}

// With no rate typed, pCurs is an empty QVariant and not 0, so a missing rate is never taken for a
// rate of zero.
db::Params TfrmAnalizaProfitSiPierdere::queryParams() const
{
    db::Params p = AnalysisForm::queryParams();
    p[QStringLiteral("pCurs")] = m_pCurs;
    return p;
}

// Each search starts with the groups closed, whatever had been opened in the former result.
void TfrmAnalizaProfitSiPierdere::afterSearch()
{
    grid()->collapseAll();
}

// ---------------------------------------------------------------------------------------------

TfrmAnalizaCheltuieliAnuale::TfrmAnalizaCheltuieliAnuale(QWidget *parent) : AnalysisForm(cheltuieliAnualeSpec(), parent)
{
    m_an = new QLineEdit(this);
    m_an->setObjectName(QStringLiteral("EditAn"));
    m_an->setMaximumWidth(60);
    topRow()->insertWidget(0, new QLabel(QStringLiteral("Completati Anul :"), this));
    topRow()->insertWidget(1, m_an);
    // Enter in the year box starts the search through the base's Cauta, so the year goes through
    // the same check in runSearch().
    connect(m_an, &QLineEdit::returnPressed, this, &AnalysisForm::Cauta);
}

// Turns the typed year into its first and last day and lets the base search with them: 2024 gives
// 1 January to 31 December 2024. Texts such as 24, 20245 or an empty box miss the pattern and
// leave both dates invalid.
void TfrmAnalizaCheltuieliAnuale::runSearch()
{
    // Four digits make a year; anything else is no year.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QString text = m_an->text().trimmed();
    QDate incep, sf;
    if (fourDigits.match(text).hasMatch()) {
        incep = QDate(text.toInt(), 1, 1);
        sf = QDate(text.toInt(), 12, 31);
    }
    // The dates are tested and not the pattern alone, because 0000 has four digits but QDate knows
    // no year zero.
    if (!incep.isValid() || !sf.isValid())
        throw platform::KuvError(QString::fromUtf8(anEmptyMessage));
    // The base takes its parameters from queryParams(), which reads these members, so they must be
    // set before its search runs. A refused year leaves the former dates in place.
    m_incep = incep;
    m_sf = sf;
    try {
        AnalysisForm::runSearch();
    } catch (...) {
        const QString text = platform::exceptionText(std::current_exception());
        // An exception without a text is passed on unchanged, since the prefix alone would tell
        // the operator nothing.
        if (text.isEmpty())
            throw;
        // The prefix costs the original type: whatever failed, callers see a KuvError once there
        // is a text.
        throw platform::KuvError(QString::fromUtf8(anErrorPrefix) + text);
    }
}

// Replaces the base's parameters where the profit-and-loss form adds to them, as this form has no
// date boxes to read from.
db::Params TfrmAnalizaCheltuieliAnuale::queryParams() const
{
    return {{QStringLiteral("pDataIncep"), m_incep}, {QStringLiteral("pDataSf"), m_sf}};
}

// ---------------------------------------------------------------------------------------------

TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri::TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri(QWidget *parent)
    : AnalysisForm(brandSpec(), parent)
{
    // The form watches the two boxes from outside; without these filters eventFilter() would not
    // see them lose the focus.
    dataIncep()->installEventFilter(this);
    dataSf()->installEventFilter(this);
}

// Queues a check when the operator leaves a date box. The event is not swallowed: the base's
// answer is returned, so the box still does its own work on losing the focus.
bool TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && !m_refocusing && (watched == dataIncep() || watched == dataSf())) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Going to another window or a pop-up is not leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            auto *box = static_cast<ui::DateEdit *>(watched);
            // Counted so that runSearch() can tell that a check is still queued. A click on the
            // search button takes the focus from the box first, and the search may then start
            // before the check has run.
            ++m_checksPending;
            // Said once the focus has settled, not inside its move.
            QTimer::singleShot(0, this, [this, box] {
                // Lowered before the check, so the count cannot stay raised when the box has been
                // hidden meanwhile or the check throws. The timer is tied to the form, so nothing
                // runs once the form is destroyed.
                --m_checksPending;
                if (box->isVisible())
                    checkBox(box);
            });
        }
    }
    return AnalysisForm::eventFilter(watched, event);
}

// Returns whether the date may stand, and moves an accepted one to the edge of its month. With an
// accounting date of 1 April 2024, 15 March becomes 1 March in the start box and 31 March in the
// end box, while 1 April is refused.
bool TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri::checkBox(ui::DateEdit *box)
{
    const QDate d = box->date();
    if (!d.isValid())
        return true; // an empty box or a text that is no date: the box itself tells
    const QDate closedUpTo = gl().glData_co.date();
    // The order of the two dates is tested as typed, before either is moved: a start of 20 March
    // with an end of 10 March is refused, although both lie in one month.
    const QDate start = dataIncep()->date(), end = dataSf()->date();
    QString refusal;
    // Months from the accounting date on are not closed (without one, none is).
    if (!closedUpTo.isValid() || d >= closedUpTo)
        refusal = QString::fromUtf8(lunaNeinchisaMessage);
    else if (box == dataIncep() && end.isValid() && end < d)
        refusal = QString::fromUtf8(startAfterEndMessage);
    else if (box == dataSf() && start.isValid() && start > d)
        refusal = QString::fromUtf8(endBeforeStartMessage);
    if (!refusal.isEmpty()) {
        platform::messages().show(refusal, platform::MessageKind::Error);
        // Giving the focus back takes it from the other box if that one holds it. The flag keeps
        // eventFilter() from queueing a check for this move, which would bring up a second
        // message.
        m_refocusing = true;
        box->setFocus(Qt::OtherFocusReason);
        m_refocusing = false;
        // The refused date is selected, so the next key typed replaces it.
        box->selectAll();
        return false;
    }
    const QDate bound = box == dataIncep() ? firstOfMonth(d) : lastOfMonth(d);
    // A date already on the edge of its month is left untouched.
    if (bound != d)
        box->setDate(bound);
    return true;
}

// The conditions are tried in turn and stop at the first that holds, so a refused start keeps the
// end from being checked and the operator is not given two messages at once.
void TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri::runSearch()
{
    // A check still to come after leaving a box says what it refuses; else both boxes are checked
    // as leaving them would.
    if (m_checksPending > 0 || !checkBox(dataIncep()) || !checkBox(dataSf()))
        throw platform::SilentAbort{};
    db::TdmKUV &dm = db::dmKUV();
    // The dates are read only after both checks, which may have moved them to the month's edges.
    // The server step that follows depends on this row, so it must be written first.
    writeDataListRow(Conn::pgConnGrid, {{QStringLiteral("data_incep"), dataIncep()->date()},
                                        {QStringLiteral("data_sf"), dataSf()->date()}});
    // The result of this call is dropped; it is made for what it prepares on the server for the
    // query after it.
    dm.query(Conn::pgConnGrid, q(brandGrupeRun));
    loadRows(dm.query(Conn::pgConnGrid, q(avanzBrandQuery)));
}

// ---------------------------------------------------------------------------------------------

TfrmAnalizaDisponibilBancaCasa_PivotGrid::TfrmAnalizaDisponibilBancaCasa_PivotGrid(QWidget *parent)
    : PivotAnalysisForm(disponibilSpec(), parent)
{
    // The amounts are balances of single days, so adding them along the days means nothing: 100 on
    // Monday and the same 100 on Tuesday are not 200.
    pivot()->engine().setTotals(ui::PivotEngine::Columns, ui::TotalsPlacement::Off);

    // The rates have a source of their own, because runSearch() fills them even when the
    // availability is held back.
    m_ratesSource = new ui::RowSetSource(this);
    m_rates = new ui::PivotGrid(this);
    m_rates->setObjectName(QStringLiteral("cxDBPivotGrid2"));
    ui::PivotEngine &rates = m_rates->engine();
    rates.addField({.column = QStringLiteral("moneda"), .caption = QStringLiteral("moneda"), .area = ui::PivotArea::Row});
    rates.addField({.column = QStringLiteral("luna"), .caption = QStringLiteral("luna"), .area = ui::PivotArea::Column});
    rates.addField({.column = QStringLiteral("zi"), .caption = QStringLiteral("zi"), .area = ui::PivotArea::Column});
    rates.addField({.column = QStringLiteral("curs_moneda"), .caption = QStringLiteral("curs_moneda"),
                    .format = QStringLiteral("0.0000"), .area = ui::PivotArea::Data});
    rates.addField({.column = QStringLiteral("curs_eur"), .caption = QStringLiteral("curs_eur"),
                    .format = QStringLiteral("0.0000"), .area = ui::PivotArea::Data});
    rates.addField({.column = QStringLiteral("data_sold"), .caption = QStringLiteral("data_sold")});
    rates.addField({.column = QStringLiteral("an"), .caption = QStringLiteral("an")});
    // Totals are off both ways, as a sum of exchange rates has no meaning.
    rates.setTotals(ui::PivotEngine::Columns, ui::TotalsPlacement::Off);
    rates.setTotals(ui::PivotEngine::Rows, ui::TotalsPlacement::Off);
    m_rates->setSource(m_ratesSource);

    // Each pivot with its chart beside it, the chart following the focused cell.
    m_chart = new ui::ChartView(this);
    m_chart->setObjectName(QStringLiteral("ChartDisponibil"));
    m_ratesChart = new ui::ChartView(this);
    m_ratesChart->setObjectName(QStringLiteral("ChartCursuri"));
    // Ties a chart to its pivot. The inner lambda is copied into the connections and outlives the
    // constructor, so it captures the two pointers by value; references would be left dangling.
    const auto follow = [this](ui::PivotGrid *grid, ui::ChartView *chart) {
        const auto draw = [grid, chart] {
            platform::guarded([grid, chart] { chart->showPivot(grid->engine(), grid->focusedRowNode(), grid->focusedColumnNode()); });
        };
        connect(grid, &ui::PivotGrid::focusedCellChanged, this, draw);
        // A new layout can change which row and column hold the focus, so the chart is drawn again
        // then too.
        connect(grid, &ui::PivotGrid::layoutChanged, this, draw);
    };
    follow(pivot(), m_chart);
    follow(m_rates, m_ratesChart);

    // Relies on the base having put the pivot straight into a QVBoxLayout. The pivot is taken out
    // of it here and comes back inside the splitters, and a change to the base's layout has to
    // keep this working.
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    outer->removeWidget(pivot());
    // The outer splitter stacks the two pairs, availability above and rates below, and each inner
    // one sets a pivot beside its chart.
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *top = new QSplitter(Qt::Horizontal, split);
    top->addWidget(pivot());
    top->addWidget(m_chart);
    auto *bottom = new QSplitter(Qt::Horizontal, split);
    bottom->addWidget(m_rates);
    bottom->addWidget(m_ratesChart);
    split->addWidget(top);
    split->addWidget(bottom);
    // The stretch of 1 gives the splitters the height the rows above them leave over.
    outer->addWidget(split, 1);
}

// The reference leads to the source's own rows, which the next search or the closing of the form
// replaces; copy them to keep them longer.
const db::RowSet &TfrmAnalizaDisponibilBancaCasa_PivotGrid::rateRows() const
{
    return m_ratesSource->rows();
}

void TfrmAnalizaDisponibilBancaCasa_PivotGrid::runSearch()
{
    const QDate start = dataIncep()->date(), end = dataSf()->date();
    if (!start.isValid() || !end.isValid()) {
        // With both dates missing, the start is the one asked for.
        platform::showMessage(QString::fromUtf8(start.isValid() ? endDateMissingMessage : startDateMissingMessage));
        // Nothing has been cleared yet, so the former result stays on the screen.
        return;
    }
    db::TdmKUV &dm = db::dmKUV();
    // Lets waiting repaints through before the queries hold up the interface.
    QApplication::processEvents();
    // The server fills the session's days, then the rates and the check are read; the
    // availability opens only when the check passes.
    const db::RowSet days = dm.query(Conn::pgConn, q(disponibilRun),
                                     {{QStringLiteral("pdata_incep"), start}, {QStringLiteral("pdata_sf"), end}});
    // The old rows go only after the server has filled the days; if that call throws, the former
    // result is kept. The columns stay, so both pivots still find their fields.
    loadRows(emptyLike(rows()));
    m_ratesSource->setRows(emptyLike(m_ratesSource->rows()));
    m_rates->refresh();
    // Marks the check as not yet read. If one of the next two queries throws, this value remains
    // and is not mistaken for a count.
    m_missing = -1;
    m_ratesSource->setRows(dm.query(Conn::pgConn, q(disponibilCursuriQuery)));
    m_rates->refresh();
    // Drawn directly, without waiting for a focus or layout signal, so the chart belongs to the
    // rates just loaded.
    m_ratesChart->showPivot(m_rates->engine(), m_rates->focusedRowNode(), m_rates->focusedColumnNode());
    const db::RowSet check = dm.query(Conn::pgConn, q(disponibilCursuriLipsaQuery));
    // No row counts as nothing missing. Otherwise the number is taken from nr_lipsa, so a count of
    // 1 still loads the availability and a count of 2 stops it.
    m_missing = check.isEmpty() ? 0 : check.value(0, check.require(QStringLiteral("nr_lipsa"))).toLongLong();
    // One missing rate is let through.
    if (m_missing <= 1) {
        loadRows(dm.query(Conn::pgConn, spec().sql));
        m_chart->showPivot(pivot()->engine(), pivot()->focusedRowNode(), pivot()->focusedColumnNode());
        countLabel()->setVisible(true);
        // The number of days comes from the first call of this search, not from the rows loaded.
        // Without a row there the label shows its text alone.
        countLabel()->setText(QString::fromUtf8(nrZileText)
                              + (days.isEmpty() ? QString() : days.text(0, QStringLiteral("pnr_zile"))));
    } else {
        // The availability rows were emptied above, so its chart is emptied to match. The rates
        // stay on the screen beside the message.
        m_chart->clear();
        platform::showMessage(QString::fromUtf8(cursuriLipsaMessage));
    }
    QApplication::processEvents();
}

// Clears what this class adds to the base form: the rates and both charts. The rates keep their
// columns, so the pivot is ready for the next search.
void TfrmAnalizaDisponibilBancaCasa_PivotGrid::afterClose()
{
    m_ratesSource->setRows(emptyLike(m_ratesSource->rows()));
    m_rates->refresh();
    m_chart->clear();
    m_ratesChart->clear();
}

// ---------------------------------------------------------------------------------------------

void registerProfitabilityForms()
{
    // Covers the analyses in declared() in one call; a new entry there needs no line here.
    registerAnalyses(profitabilityAnalyses());
    // Forms with a class of their own are registered one by one under their class name.
    // showCumulat() fetches the cumulated form by that string, so the spelling there and here must
    // agree.
    ui::registerForm<TfrmAnaliza_Profitabilitate>(QStringLiteral("TfrmAnaliza_Profitabilitate"));
    ui::registerForm<TfrmAnalizaProfitabilitateCentreCost>(QStringLiteral("TfrmAnalizaProfitabilitateCentreCost"));
    ui::registerForm<TfrmAnalizaProfitabilitateCentrCostCumulat>(QStringLiteral("TfrmAnalizaProfitabilitateCentrCostCumulat"));
    ui::registerForm<TfrmAnalizaProfitSiPierdere>(QStringLiteral("TfrmAnalizaProfitSiPierdere"));
    ui::registerForm<TfrmAnalizaCheltuieliAnuale>(QStringLiteral("TfrmAnalizaCheltuieliAnuale"));
    ui::registerForm<TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri>(
        QStringLiteral("TfrmAnalizaProfitabilitatePeGrupeSubgrupeBranduri"));
    ui::registerForm<TfrmAnalizaDisponibilBancaCasa_PivotGrid>(QStringLiteral("TfrmAnalizaDisponibilBancaCasa_PivotGrid"));
}

} // namespace analyses::profitability
