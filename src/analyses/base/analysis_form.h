#pragma once

#include "db/connections.h"
#include "db/database.h"
#include "db/rowset.h"
#include "ui/data_grid.h"

#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QComboBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace ui {
class DateEdit;
class ExportBar;
} // namespace ui

namespace analyses {

// Where the default period of an analysis comes from, set on show.
enum class PeriodDefault {
    None,                  // the pickers keep what they hold
    AccountingMonthDb,     // data_co of 'Contabilitate' to the end of its month
    AccountingDates,       // glData_co to glData_co_sf
    AccountingDatesIncep,  // glData_co_incep to glData_co_sf
    AccountingDateToEndOfMonth, // glData_co to the last day of its month
    MonthBeforeAccounting, // the first day of the month of glData_co - 1 day, to glData_co - 1 day
    YearToEndOfMonth,      // 1 January of this year to the end of this month
    MonthToToday,          // first day of this month to today
    YesterdayToday,
    TodayToday,
    DaysBack30,            // 30 days back to today
    DocumentDays,          // today - glEmitent_select_zile_doc to today
    TodayEndOnly,          // the end is today; the start keeps its last value
    AccountingMonthEnd,    // both boxes: the last day of the month of data_co of 'Contabilitate'
    MonthsBack24,          // the same day 24 months back (clipped to the month's last day) to today
    MonthOf30DaysBack,     // the whole month of today - 30 days
    YearToToday,           // 1 January of this year to today
    Since2012,             // 1 January 2012 to today
    AccountingMonth,       // the whole month of glData_co
    AccountingDateOnceToToday, // the start glData_co at the first show only, the end today at every show
    WeekToToday,           // today - 7 days to today
};

// When a show runs the search by itself (forms without a search of their own, or that refresh).
enum class QueryOnShow {
    Never,
    EveryShow,  // every show reads the query again
    WhenClosed, // a show reads it only when it is not open (the first show, or after a close closed it)
};

// The default period of a variant (reads the database for AccountingMonthDb).
std::pair<QDate, QDate> defaultPeriod(PeriodDefault variant);

QDate firstOfMonth(const QDate &d);
QDate lastOfMonth(const QDate &d);

// Keeps a period on whole months: a start the operator changes moves to the first day of its
// month, an end to the last day of its month.
void snapToMonthBounds(ui::DateEdit *start, ui::DateEdit *end);

// Writes the one row of data_list: the columns given, and no other; an empty table gets its row.
void writeDataListRow(db::Conn conn, const QList<std::pair<QString, QVariant>> &values);

// How the search runs.
enum class SearchKind {
    Busy,        // validation, hourglass and busy bar
    Cursor,      // hourglass only
    Plain,       // neither
    Transaction, // data_list, the form's own statements and the query in one transaction on the form's connection
};

// A footer and group footers that divide two sums instead of summing their own column (a
// percentage column: the sum of its numerator over the sum of its denominator, times 100).
struct FooterRatio {
    QString field{};
    QString numerator{};
    QString denominator{};
    int factor = 100;
};

// A read-only box beside the period, showing one column of the totals query's row.
// A number is shown through the box's display format, as the grid shows its numbers; a value of
// another kind as the grid shows it.
struct TotalsBox {
    QString caption{}; // "%AdaosS="
    QString field{};   // proc_adaos_stoc
    QString displayFormat = QStringLiteral(",0.00;-,0.00");
};

// Totals of the whole result shown in boxes of their own: the search clears the boxes, and after
// the main query reads one row of this query (on the form's connection) into them.
struct TotalsQuery {
    QString sql{};
    QList<TotalsBox> boxes{};
};

// One date box of the period: its caption, the data_list columns it writes (and no other) and
// the query parameter it binds, if any.
struct DateBox {
    QString caption{};
    QStringList dataList{};
    QString param{};
    bool month = false; // a month box ("MMMyyyy"): its date is the first day of the month
    QStringList dataListDayBefore{}; // data_list columns that take the day before the box's date
    bool start = false; // a lone box that opens the period ("De la"): left empty, it asks for the start
};
using DateBoxes = QList<DateBox>;

// A second result of the form, read by every search after data_list is written and before the
// main query, on its own connection with the main query's parameters. Another window shows it
// (SecondResultWindow); closing the form empties it, its columns kept.
struct SecondResult {
    QString sql{};
    db::Conn conn = db::Conn::pgConn;
};

// The grid's plain look, for AnalysisSpec::styleSheet: the form's own table style, none of the
// data module's style sheets.
inline const QString plainGridStyle{};

// A grid summary and its display format.
struct Summary {
    ui::SummaryKind kind = ui::SummaryKind::None;
    QString format{};
};

class AnalysisForm;
class CellEditSource;

// An edit of a cell of the grid: the source row, the column, the value typed and the one stored.
struct CellEdit {
    int row = -1;
    QString field{};
    QVariant value{};
    QVariant stored{};
};

// What a column does with a value typed in its cell: true when it wrote it (the form then reads its
// rows again and returns to the edited row by the declared key); false when it refused or the
// operator declined (the cell keeps the stored value). A refusal may raise its message.
using CellEditHandler = std::function<bool(AnalysisForm &form, const CellEdit &edit)>;

// A column as the form declares it; the declared columns come first, in their order, and the
// result's other columns follow. groupLevel 1 is the first grouping level, 0 not grouped.
struct ColumnDecl {
    QString field{};
    QString caption{};
    QString format{};
    bool hidden = false;
    int groupLevel = 0;
    Summary footer{};
    Summary groupFooter{};
    CellEditHandler onEdit{}; // set: the column's cells are editable through it
};

// The declaration of an analysis form, written with designated initializers in this order; a
// field left out keeps the default given here. Every member has an initializer, so leaving
// fields out is deliberate and draws no warning.
struct AnalysisSpec {
    QString className{};     // TfrmAnaliza_Vanzari
    QString caption{};
    QString componentName{}; // frmAnaliza_Vanzari (print title, role rights); empty: className without its "T"
    db::Conn conn = db::Conn::pgConnGrid;
    QString sql{};           // the main query; :pDataIncep/:pDataSf style parameters take the period
    TotalsQuery totals{};    // no sql: no totals boxes
    // How the period reaches the server: the data_list row and/or parameters of the main query.
    QString startParam{};    // name of the start parameter in sql, if any
    QString endParam{};
    bool writeDataList = true;
    db::Conn dataListConn = db::Conn::pgConn;
    bool currency = false;   // reporting currency and rate
    PeriodDefault period = PeriodDefault::None;
    bool firstShowOnly = false;
    // The default period is set once, when the form is built, and kept: no show resets it. A form
    // with a single date box puts the period's start in it.
    bool periodAtCreation = false;
    QDate initialStart{};    // the start before any default (first-show-only and keep-last forms)
    SearchKind search = SearchKind::Plain; // Transaction: every statement of the search on conn
    SecondResult second{};   // no sql: none
    QString layoutKey{};     // empty: no layout button
    QStringList footerSums{};
    QList<FooterRatio> footerRatios{};
    QString sumFormat = QStringLiteral(",0.00;-,0.00");
    QStringList quickFilterFields{};
    QString preselectedFilterField{};
    bool exportButtons = true;
    bool printButton = true;
    bool translate = false;  // translates its captions on activation
    bool closeQueryOnHide = false;
    bool roleColumns = false;
    QString styleSheet = QStringLiteral("StandardKUV"); // plainGridStyle: the grid's plain look
    bool searchButton = true; // a "Cauta" button (else only the picture trigger)
    QString searchCaption = QStringLiteral("Cauta");
    // The period: unset, a start and an end box writing data_incep and data_sf (startParam and
    // endParam bind them); else the declared boxes (none, one or two) under periodCaption.
    std::optional<DateBoxes> dates{};
    QString periodCaption = QStringLiteral(" Perioada contabila dorita ");
    QList<ColumnDecl> columns{};
    bool expandGroups = false; // every group expanded after a search
    // The declared columns keep the place the result gives them instead of coming first (forms
    // that only dress some columns of a query's own order).
    bool columnsInResultOrder = false;
    bool translateOnShow = false; // translates its captions on every show (translate: on activation)
    QString printCaption = QStringLiteral("Print");
    QueryOnShow queryOnShow = QueryOnShow::Never;
    bool countLabel = false; // the "Nr.Inregistrari:" label
    // The columns that find a row again after the rows are read anew (an edited cell's row).
    QStringList rowKey{};
    QString printTitle{};    // the title of the printed pages; empty: componentName
};

inline constexpr const char *currencyMissingMessage = "Completati moneda de referinta !";
inline constexpr const char *rateInvalidMessage = "Completati cursul de referinta pozitiv !";
inline constexpr const char *startDateMissingMessage = "Completati data de inceput!";
inline constexpr const char *endDateMissingMessage = "Completati data de sfarsit!";

// The common shape of the analyses: a period, a search that writes data_list and reads the form's
// query into the grid, totals, a quick filter, export, print and the layout store.
class AnalysisForm : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisForm(const AnalysisSpec &spec, QWidget *parent = nullptr);
    ~AnalysisForm() override;

    const AnalysisSpec &spec() const { return m_spec; }
    ui::DataGrid *grid() const { return m_grid; }
    ui::DateEdit *dataIncep() const { return m_start; }
    ui::DateEdit *dataSf() const { return m_end; }
    // The date boxes in declaration order.
    const QList<ui::DateEdit *> &dateBoxes() const { return m_dateBoxes; }
    QLineEdit *Edit1() const { return m_quickText; }
    QComboBox *ComboBox1() const { return m_quickField; }
    QLineEdit *Edit2() const { return m_currency; }
    QLineEdit *Edit3() const { return m_rate; }
    QLabel *LabelNo() const { return m_labelNo; }
    QPushButton *btnCauta() const { return m_search; }
    QPushButton *btnPrint() const { return m_print; }   // nullptr without the print button
    QPushButton *btnLayout() const { return m_layoutButton; } // nullptr without a layout key
    // The totals box of a field of the totals query; nullptr when the form has none.
    QLineEdit *totalsBox(const QString &field) const;
    QFrame *Panel1() const { return m_panel; }
    ui::ExportBar *exportBar() const { return m_exportBar; }
    QHBoxLayout *topRow() const { return m_top; }
    QVBoxLayout *mainLayout() const { return m_layout; }
    const db::RowSet &rows() const { return m_rows; }
    // The second result (AnalysisSpec::second): what the last search read, empty before one and
    // after the form is closed.
    const db::RowSet &secondRows() const { return m_secondRows; }

    // A value typed into an editable cell of a source row: the column's handler decides; after a
    // write the rows are read again and the grid returns to the row by the declared key. Returns
    // whether it was written.
    bool editCell(int row, const QString &field, const QVariant &value);
    // Reads the rows again as the last search did (its data_list values and parameters) and makes
    // the row with the given key values current, when there is one.
    void refreshRows(const QVariantList &key = {});
    // The values of the declared key in a row.
    QVariantList rowKeyOf(int row) const;

signals:
    // The second result changed: read by a search, or emptied by a close.
    void secondRowsChanged();

public:
    // The search as the trigger runs it (errors are shown, not raised).
    void Cauta();
    // The currency picker of "...".
    void pickCurrency();
    // Applies role-based column visibility.
    void applyRoleColumns();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // What a form adds: extra parameters, checks, and what follows the query. In a transaction
    // search beforeSearch runs inside the transaction: its statements belong on spec().conn.
    virtual db::Params queryParams() const;
    virtual void beforeSearch() {}
    virtual void afterSearch() {}
    // A check of the form's own after the date boxes are read and before anything else; it
    // refuses by showing its message and raising platform::SilentAbort.
    virtual void checkSearch() {}
    // The search proper (data_list, query, grid); raises on failure.
    virtual void runSearch();
    // The main query's text (forms that choose it at each search override it).
    virtual QString querySql() const { return m_spec.sql; }
    // Reads rows into the grid with the declared columns and summaries.
    void loadRows(const db::RowSet &rows);

private:
    void validate();
    void writeDataList(db::Conn conn);
    void applyDeclaredColumns(const db::RowSet &rows);
    void quickFilter();
    void offerQuickFilterFields();
    void addTotalsBoxes();
    void clearTotals();
    void loadTotals();
    // The search a show runs by itself (queryOnShow), under the hourglass.
    void searchOnShow();
    void readSecondResult();
    void setSecondRows(const db::RowSet &rows);

    AnalysisSpec m_spec;
    QVBoxLayout *m_layout = nullptr;
    QHBoxLayout *m_top = nullptr;
    ui::DateEdit *m_start = nullptr;
    ui::DateEdit *m_end = nullptr;
    QList<ui::DateEdit *> m_dateBoxes;
    DateBoxes m_boxDecls;
    bool m_columnsDeclared = false;
    QPushButton *m_search = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_layoutButton = nullptr;
    QLineEdit *m_currency = nullptr;
    QLineEdit *m_rate = nullptr;
    QLineEdit *m_quickText = nullptr;
    QComboBox *m_quickField = nullptr;
    ui::DataGrid *m_grid = nullptr;
    QFrame *m_panel = nullptr;
    ui::ExportBar *m_exportBar = nullptr;
    QLabel *m_labelNo = nullptr;
    QList<QLineEdit *> m_totalsBoxes; // in the order of m_spec.totals.boxes
    db::RowSet m_rows;
    // What the last search wrote to data_list and bound, for reading the rows again.
    QList<std::pair<QString, QVariant>> m_lastDataList;
    db::Params m_lastParams;
    std::unique_ptr<CellEditSource> m_cellSource; // the rows, when a column is editable
    db::RowSet m_secondRows;
    bool m_searching = false;
    bool m_shownOnce = false;
    bool m_queryOpen = false; // the main query has been read and not closed since
};

// The window that shows the second result of an analysis form: one grid that follows the form's
// second result, emptied when the form is closed. Modeless, created once like every form.
class SecondResultWindow : public QWidget {
    Q_OBJECT
public:
    SecondResultWindow(AnalysisForm *source, const QString &className, const QString &caption,
                       bool translate = false, QWidget *parent = nullptr);

    ui::DataGrid *grid() const { return m_grid; }
    AnalysisForm *source() const { return m_source; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void follow();

    QPointer<AnalysisForm> m_source;
    ui::DataGrid *m_grid = nullptr;
    bool m_translate = false;
};

} // namespace analyses
