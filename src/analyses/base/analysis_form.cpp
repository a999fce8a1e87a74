/*
 * Runs a search form described entirely by an AnalysisSpec: the constructor builds date boxes,
 * currency, quick filter, grid and totals from it. A search goes from Cauta through validate to
 * runSearch, which writes the period to data_list if declared, reads the second result, runs the
 * main query and passes the rows to loadRows, with the totals last. That order matters, because a
 * query may take its period from data_list instead of from parameters. The last parameters and
 * data_list values are kept, so that refreshRows can repeat the search after a cell edit.
 * SecondResultWindow follows the second result through a signal.
 */
#include "analyses/base/analysis_form.h"

#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "platform/convert.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "platform/wait_cursor.h"
#include "shell/frm_grid_style.h"
#include "shell/login_state.h"
#include "ui/busy_bar.h"
#include "ui/grid_handover.h"
#include "ui/date_edit.h"
#include "ui/form_availability.h"
#include "ui/frm_export_grid.h"
#include "ui/grid_format.h"
#include "ui/nomenclature_form.h"
#include "ui/translation_hook.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

namespace analyses {

using shell::gl;

namespace {

// The characters the quick-filter box shows at least.
constexpr int quickFilterChars = 20;

QDate endOfMonth(const QDate &d)
{
    return lastOfMonth(d);
}

// The declaration with what it leaves out filled in.
AnalysisSpec completed(AnalysisSpec spec)
{
    // The component name is the class name without its leading T: TfrmJurnalPartener gives
    // frmJurnalPartener. It is settled first because the print title falls back on it.
    if (spec.componentName.isEmpty() && spec.className.startsWith(QLatin1Char('T')))
        spec.componentName = spec.className.mid(1);
    if (spec.printTitle.isEmpty())
        spec.printTitle = spec.componentName;
    return spec;
}

} // namespace

// The rows of a form with editable columns: a value typed in one of them goes to the form.
class CellEditSource : public ui::RowSetSource {
public:
    // The form owns this source through m_cellSource, so the plain pointer back to it holds for
    // the source's whole life.
    CellEditSource(AnalysisForm *form, QStringList fields) : m_form(form), m_fields(std::move(fields)) {}
    bool isEditable(int, int col) const override { return m_fields.contains(columnName(col)); }
    bool setValue(int row, int col, const QVariant &value) override
    {
        // The form reads its rows again after a write; the edited cell itself is never changed.
        m_form->editCell(row, columnName(col), value);
        // False tells the grid that the cell was not changed here. An accepted value comes back
        // with the rows that editCell has read again.
        return false;
    }

private:
    AnalysisForm *m_form;
    QStringList m_fields;
};

QDate firstOfMonth(const QDate &d)
{
    // An invalid date stays null, so an empty box is not turned into a real day.
    return d.isValid() ? QDate(d.year(), d.month(), 1) : QDate();
}

QDate lastOfMonth(const QDate &d)
{
    // Goes to the first of the next month and one day back, which needs no month lengths:
    // 15.02.2024 gives 01.02, then 01.03, then 29.02.2024.
    return d.isValid() ? QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1) : QDate();
}

// Keeps the boxes on the first and last day of a month; either may be null and is then skipped.
// Two signals are needed: textChanged catches dates set by code, editingFinished those typed by
// the operator.
void snapToMonthBounds(ui::DateEdit *start, ui::DateEdit *end)
{
    const auto snap = [](ui::DateEdit *box, QDate (*bound)(const QDate &)) {
        if (!box)
            return;
        // setDate changes the text and so brings this slot up again. The second time the date
        // already equals its bound, which ends the recursion.
        QObject::connect(box, &QLineEdit::textChanged, box, [box, bound] {
            const QDate d = box->date();
            // Only a whole date moves: a date half typed is left alone.
            if (d.isValid() && bound(d) != d && !box->hasFocus())
                box->setDate(bound(d));
        });
        // There is no focus test here, because Enter finishes the editing while the box still has
        // the focus.
        QObject::connect(box, &QLineEdit::editingFinished, box, [box, bound] {
            const QDate d = box->date();
            if (d.isValid() && bound(d) != d)
                box->setDate(bound(d));
        });
    };
    snap(start, &firstOfMonth);
    snap(end, &lastOfMonth);
}

// Column names go into the statement as they stand, so they must come from declarations and not
// from typed text; the values are bound. The update has no condition, as data_list is treated as a
// table of one row. For data_incep and data_sf it reads "update data_list set data_incep =
// :pData0, data_sf = :pData1".
void writeDataListRow(db::Conn conn, const QList<std::pair<QString, QVariant>> &values)
{
    if (values.isEmpty())
        return;
    QStringList columns, names, sets;
    db::Params p;
    for (const auto &[column, value] : values) {
        // Numbered before the column is appended, so the first parameter is pData0. The update and
        // the insert use the same names and share one set of values.
        const QString name = QStringLiteral("pData%1").arg(columns.size());
        columns << column;
        names << QLatin1Char(':') + name;
        sets << column + QStringLiteral(" = :") + name;
        p[name] = value;
    }
    // The row is edited where there is one; a table without it gets it.
    if (db::dmKUV().exec(conn, QStringLiteral("update data_list set ") + sets.join(QStringLiteral(", ")), p) == 0)
        db::dmKUV().exec(conn, QStringLiteral("insert into data_list (%1) values (%2)")
                                   .arg(columns.join(QStringLiteral(", ")), names.join(QStringLiteral(", "))),
                         p);
}

// Gives the start and end for a variant; either can be a null date, so callers must be ready to
// put an empty date into a box. Variants based on gl() use the dates held since login, while
// AccountingMonthDb asks the database at each call.
std::pair<QDate, QDate> defaultPeriod(PeriodDefault variant)
{
    const QDate today = platform::today();
    const shell::LoginState &s = gl();
    switch (variant) {
    case PeriodDefault::None:
    case PeriodDefault::TodayEndOnly:
        // The missing start is deliberate for TodayEndOnly: showEvent leaves the start box alone
        // and puts the focus there.
        return {QDate(), today};
    case PeriodDefault::AccountingMonthDb: {
        // The month of the accounting date; without one, the month after the opening balance.
        const db::RowSet rs = db::dmKUV().query(db::Conn::pgConn, QStringLiteral(
            "select data_co, data_sold_initial from aplicatie where aplicatie = 'Contabilitate'"));
        if (rs.isEmpty())
            return {};
        // An opening balance of 31.12.2023 with no accounting date gives 01.01.2024 to 31.01.2024.
        // The start is not moved to the first of its month: an accounting date of 10.03 gives
        // 10.03 to 31.03.
        QDate start = rs.date(0, QStringLiteral("data_co"));
        if (!start.isValid() && rs.date(0, QStringLiteral("data_sold_initial")).isValid())
            start = rs.date(0, QStringLiteral("data_sold_initial")).addDays(1);
        return {start, start.isValid() ? endOfMonth(start) : QDate()};
    }
    case PeriodDefault::AccountingDates:
        return {s.glData_co.date(), s.glData_co_sf.date()};
    case PeriodDefault::AccountingDatesIncep:
        return {s.glData_co_incep.date(), s.glData_co_sf.date()};
    case PeriodDefault::AccountingDateToEndOfMonth: {
        const QDate co = s.glData_co.date();
        return {co, co.isValid() ? endOfMonth(co) : QDate()};
    }
    case PeriodDefault::MonthBeforeAccounting: {
        // The day before the accounting date and its month up to it: with the accounting date on
        // the first of a month, the whole previous month.
        const QDate dayBefore = s.glData_co.date().addDays(-1);
        // An accounting date in mid-month gives the part of that month before it: 15.03 gives
        // 01.03 to 14.03.
        return {dayBefore.isValid() ? QDate(dayBefore.year(), dayBefore.month(), 1) : QDate(), dayBefore};
    }
    case PeriodDefault::YearToEndOfMonth:
        return {QDate(today.year(), 1, 1), endOfMonth(today)};
    case PeriodDefault::MonthToToday:
        return {QDate(today.year(), today.month(), 1), today};
    case PeriodDefault::YesterdayToday:
        return {today.addDays(-1), today};
    case PeriodDefault::TodayToday:
        return {today, today};
    case PeriodDefault::DaysBack30:
        // Both ends belong to the period, so it covers 31 days.
        return {today.addDays(-30), today};
    case PeriodDefault::DocumentDays:
        return {today.addDays(-s.glEmitent_select_zile_doc), today};
    case PeriodDefault::AccountingMonthEnd: {
        // Reuses the period read from the database and returns its end twice, a period of one day.
        // Without an accounting date both are null.
        const QDate end = defaultPeriod(PeriodDefault::AccountingMonthDb).second;
        return {end, end};
    }
    case PeriodDefault::MonthsBack24:
        return {today.addMonths(-24), today};
    case PeriodDefault::MonthOf30DaysBack: {
        // The month is that of the day 30 days ago, which need not be the previous one: 15.03.2024
        // leads to 14.02 and so to February, but 31.03.2024 leads to 01.03 and so to March.
        const QDate d = today.addDays(-30);
        return {firstOfMonth(d), lastOfMonth(d)};
    }
    case PeriodDefault::YearToToday:
        return {QDate(today.year(), 1, 1), today};
    case PeriodDefault::Since2012:
        return {QDate(2012, 1, 1), today};
    case PeriodDefault::AccountingMonth:
        // The whole month around the login state's date, whatever its day, unlike
        // AccountingMonthDb, which keeps the day as its start.
        return {firstOfMonth(s.glData_co.date()), lastOfMonth(s.glData_co.date())};
    case PeriodDefault::AccountingDateOnceToToday:
        return {s.glData_co.date(), today};
    case PeriodDefault::WeekToToday:
        return {today.addDays(-7), today};
    }
    // Reached only by a value outside the enumeration; gives two null dates.
    return {};
}

AnalysisForm::AnalysisForm(const AnalysisSpec &declared, QWidget *parent) : QWidget(parent), m_spec(completed(declared))
{
    // Refers to the completed member and not to the argument, whose component name and print title
    // may still be empty.
    const AnalysisSpec &spec = m_spec;
    setObjectName(spec.componentName);
    setWindowTitle(spec.caption);
    resize(1000, 640);
    m_layout = new QVBoxLayout(this);

    m_top = new QHBoxLayout;
    // The period boxes: the declared ones, else a start and an end box.
    m_boxDecls = spec.dates ? *spec.dates
                            : DateBoxes{{.caption = QStringLiteral("Data de inceput"),
                                         .dataList = spec.writeDataList ? QStringList{QStringLiteral("data_incep")} : QStringList{},
                                         .param = spec.startParam},
                                        {.caption = QStringLiteral("Data de sfirsit"),
                                         .dataList = spec.writeDataList ? QStringList{QStringLiteral("data_sf")} : QStringList{},
                                         .param = spec.endParam}};
    // The search button goes inside the period group when there is one. A declaration with an
    // explicitly empty list of boxes leaves it directly in the top row.
    QWidget *searchHolder = this;
    QHBoxLayout *searchRow = m_top;
    if (!m_boxDecls.isEmpty()) {
        auto *period = new QGroupBox(spec.periodCaption, this);
        period->setObjectName(QStringLiteral("Perioada"));
        auto *pl = new QHBoxLayout(period);
        for (int i = 0; i < m_boxDecls.size(); ++i) {
            pl->addWidget(new QLabel(m_boxDecls[i].caption, period));
            auto *box = new ui::DateEdit(period);
            box->setMonthFormat(m_boxDecls[i].month);
            const bool last = i == m_boxDecls.size() - 1;
            // The last position is tested first, so a lone box is named DataSfarsit. Three boxes
            // are named DataInceput, Data2 and DataSfarsit.
            box->setObjectName(last ? QStringLiteral("DataSfarsit") : i == 0 ? QStringLiteral("DataInceput")
                                                                            : QStringLiteral("Data%1").arg(i + 1));
            pl->addWidget(box);
            m_dateBoxes << box;
            // Enter in a period box searches, as the button does.
            connect(box, &QLineEdit::returnPressed, this, &AnalysisForm::Cauta);
        }
        // A lone box is the end box and m_start stays null, so code that uses the start must test
        // it first.
        m_end = m_dateBoxes.last();
        if (m_dateBoxes.size() >= 2) {
            m_start = m_dateBoxes.first();
            m_start->setDate(spec.initialStart);
        }
        m_top->addWidget(period);
        searchHolder = period;
        searchRow = pl;
    }
    m_search = new QPushButton(spec.searchCaption, searchHolder);
    m_search->setObjectName(QStringLiteral("btnCauta"));
    m_search->setToolTip(QStringLiteral("cauta"));
    // The button is created even where it is not shown, because Cauta switches it off and on
    // without a test.
    m_search->setVisible(spec.searchButton);
    searchRow->addWidget(m_search);
    connect(m_search, &QPushButton::clicked, this, &AnalysisForm::Cauta);

    // m_currency and m_rate are created together, so the rest of the form tests m_currency alone.
    if (spec.currency) {
        auto *cur = new QGroupBox(this);
        auto *cl = new QHBoxLayout(cur);
        cl->addWidget(new QLabel(QStringLiteral("MonRef"), cur));
        m_currency = new QLineEdit(cur);
        m_currency->setObjectName(QStringLiteral("Edit2"));
        m_currency->setMaxLength(3);
        m_currency->setMaximumWidth(60);
        cl->addWidget(m_currency);
        auto *pick = new QPushButton(QStringLiteral("..."), cur);
        pick->setMaximumWidth(28);
        cl->addWidget(pick);
        cl->addWidget(new QLabel(QStringLiteral("Curs"), cur));
        m_rate = new QLineEdit(cur);
        m_rate->setObjectName(QStringLiteral("Edit3"));
        m_rate->setMaximumWidth(90);
        cl->addWidget(m_rate);
        m_top->addWidget(cur);
        connect(pick, &QPushButton::clicked, this, [this] { platform::guarded([this] { pickCurrency(); }); });
        ui::enableWhenRegistered(pick, QStringLiteral("TfrmMoneda"));
    }

    if (!spec.quickFilterFields.isEmpty()) {
        auto *filter = new QGroupBox(QStringLiteral("Filtru"), this);
        auto *fl = new QHBoxLayout(filter);
        m_quickField = new QComboBox(filter);
        m_quickField->setObjectName(QStringLiteral("ComboBox1"));
        // Filled before the signals are connected: quickFilter works on m_grid, which does not
        // exist yet at this point.
        m_quickField->addItems(spec.quickFilterFields);
        if (!spec.preselectedFilterField.isEmpty())
            m_quickField->setCurrentText(spec.preselectedFilterField);
        m_quickText = new QLineEdit(filter);
        m_quickText->setObjectName(QStringLiteral("Edit1"));
        // Room for a readable text however crowded the row above the grid is.
        m_quickText->setMinimumWidth(m_quickText->fontMetrics().averageCharWidth() * quickFilterChars);
        fl->addWidget(m_quickField);
        fl->addWidget(m_quickText, 1);
        m_top->addWidget(filter, 1);
        // Each typed character filters the rows already loaded; no query is run.
        connect(m_quickText, &QLineEdit::textChanged, this, [this] { platform::guarded([this] { quickFilter(); }); });
        connect(m_quickField, &QComboBox::currentTextChanged, this, [this] { platform::guarded([this] { quickFilter(); }); });
    } else {
        m_top->addStretch(1);
    }
    m_layout->addLayout(m_top);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setStyleSheetName(spec.styleSheet);
    m_grid->setPrintTitle(spec.printTitle);
    m_layout->addWidget(m_grid, 1);
    // Entering the grid while its group-by box shows makes its group footers always visible.
    m_grid->view()->installEventFilter(this);

    // Stays hidden until a Busy search, which runs its progress bar in it.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_panel->setLineWidth(2);
    m_panel->setFixedHeight(18);
    m_panel->setVisible(false);
    m_layout->addWidget(m_panel);

    auto *bottom = new QHBoxLayout;
    if (spec.exportButtons) {
        m_exportBar = new ui::ExportBar(this, m_grid);
        bottom->addWidget(m_exportBar);
    }
    if (spec.printButton) {
        auto *print = m_print = new QPushButton(spec.printCaption, this);
        print->setObjectName(QStringLiteral("btnPrint"));
        connect(print, &QPushButton::clicked, this, [this] {
            platform::guarded([this] {
                QPrinter printer(QPrinter::HighResolution);
                printer.setDocName(m_spec.printTitle);
                QPrintDialog dialog(&printer, this);
                if (dialog.exec() == QDialog::Accepted)
                    m_grid->print(&printer);
            });
        });
        bottom->addWidget(print);
    }
    if (!spec.layoutKey.isEmpty()) {
        auto *layoutButton = m_layoutButton = new QPushButton(QStringLiteral("Salvare/Restaurare Mod Prezentare Grid"), this);
        layoutButton->setObjectName(QStringLiteral("btnLayout"));
        connect(layoutButton, &QPushButton::clicked, this,
                [this] { platform::guarded([this] { shell::showGridStyle(m_spec.layoutKey, m_grid); }); });
        bottom->addWidget(layoutButton);
    }
    bottom->addStretch(1);
    m_labelNo = new QLabel(QStringLiteral("Nr.Inregistrari:"), this);
    m_labelNo->setObjectName(QStringLiteral("LabelNo"));
    m_labelNo->setVisible(spec.countLabel);
    bottom->addWidget(m_labelNo);
    m_layout->addLayout(bottom);
    addTotalsBoxes();

    // A default set at creation stays what the operator leaves in the boxes.
    if (spec.periodAtCreation && spec.period != PeriodDefault::None && m_end) {
        // This happens once, when the form is made, and showEvent leaves the period of such forms
        // alone.
        const auto [start, end] = defaultPeriod(spec.period);
        if (m_start) {
            m_start->setDate(start);
            m_end->setDate(end);
        } else {
            // The only box takes the first date of the pair here: for YearToEndOfMonth that is 1
            // January of the current year.
            m_end->setDate(start);
        }
    }
}

// Without a totals query no box is made. The empty m_totalsBoxes then turns clearTotals and
// loadTotals into no-ops, so their callers need no test.
void AnalysisForm::addTotalsBoxes()
{
    if (m_spec.totals.sql.isEmpty())
        return;
    // Beside the period box.
    auto *box = new QGroupBox(this);
    auto *bl = new QHBoxLayout(box);
    for (const TotalsBox &declared : m_spec.totals.boxes) {
        bl->addWidget(new QLabel(declared.caption, box));
        auto *e = new QLineEdit(box);
        e->setReadOnly(true);
        e->setMaximumWidth(80);
        bl->addWidget(e);
        // Kept in the order of the declaration, because totalsBox and loadTotals match box and
        // declaration by index.
        m_totalsBoxes << e;
    }
    // Item 0 of the top row is the period group, so this lands right after it. The constructor
    // must therefore have filled the row before calling this method.
    m_top->insertWidget(1, box);
}

// Returns null for a field that has no totals box.
QLineEdit *AnalysisForm::totalsBox(const QString &field) const
{
    for (int i = 0; i < m_totalsBoxes.size(); ++i)
        if (m_spec.totals.boxes[i].field == field)
            return m_totalsBoxes[i];
    return nullptr;
}

void AnalysisForm::clearTotals()
{
    for (QLineEdit *e : m_totalsBoxes)
        e->clear();
}

void AnalysisForm::loadTotals()
{
    if (m_totalsBoxes.isEmpty())
        return;
    // Runs without parameters, so a totals query that depends on the period has to find it in
    // data_list. Only the first row is used.
    const db::RowSet totals = db::dmKUV().query(m_spec.conn, m_spec.totals.sql);
    if (totals.isEmpty())
        return;
    for (int i = 0; i < m_totalsBoxes.size(); ++i) {
        const TotalsBox &declared = m_spec.totals.boxes[i];
        const int col = totals.require(declared.field);
        const db::ColType type = totals.columnType(col);
        // The declared display format is meant for numbers; a text or a date is shown with an
        // empty one.
        const bool number = type == db::ColType::Double || type == db::ColType::Decimal || type == db::ColType::Int;
        m_totalsBoxes[i]->setText(ui::displayText(totals.value(0, col), type, number ? declared.displayFormat : QString()));
    }
}

AnalysisForm::~AnalysisForm() = default;

// Sets the defaults first and searches last, so a search on show reads the boxes already filled.
// The steps are guarded separately: a default period that cannot be read does not keep the form
// from being translated or searched.
void AnalysisForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A restore from minimised keeps the period and currency the operator typed.
    if (event->spontaneous())
        return;
    platform::guarded([this] {
        // First-show-only forms keep the operator's period, currency and rate on later shows.
        const bool reset = !m_spec.firstShowOnly || !m_shownOnce;
        if (m_spec.period != PeriodDefault::None && reset && m_end && !m_spec.periodAtCreation) {
            const auto [start, end] = defaultPeriod(m_spec.period);
            // The start of AccountingDateOnceToToday is the operator's after the first show.
            const bool keepStart = m_spec.period == PeriodDefault::TodayEndOnly
                                   || (m_spec.period == PeriodDefault::AccountingDateOnceToToday && m_shownOnce);
            if (m_start && !keepStart)
                m_start->setDate(start);
            m_end->setDate(end);
            if (m_start && m_spec.period == PeriodDefault::TodayEndOnly)
                m_start->setFocus();
        }
        // Set after the period block, which has to see the old value to tell the first show from
        // later ones.
        m_shownOnce = true;
        if (m_currency && reset) {
            m_currency->setText(QStringLiteral("Lei"));
            m_rate->setText(QStringLiteral("1"));
        }
    });
    if (m_spec.translateOnShow)
        platform::guarded([this] { ui::translateForm(this); });
    // WhenClosed searches if no search has succeeded yet or if closing the window emptied the
    // grid.
    if (m_spec.queryOnShow == QueryOnShow::EveryShow
        || (m_spec.queryOnShow == QueryOnShow::WhenClosed && !m_queryOpen))
        searchOnShow();
}

void AnalysisForm::searchOnShow()
{
    // Under the hourglass; an error is shown and leaves the grid as it was.
    platform::guarded([this] {
        platform::WaitCursor hourglass;
        // Goes straight to runSearch without validate, so the boxes are not checked and no message
        // about a missing date appears.
        runSearch();
        if (m_quickText)
            m_quickText->setFocus();
    });
}

void AnalysisForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Qt sends ActivationChange both when a window gains and when it loses activation;
    // isActiveWindow keeps the first case.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_spec.translate)
        platform::guarded([this] { ui::translateForm(this); });
}

bool AnalysisForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->view() && event->type() == QEvent::FocusIn) {
        // Looked up by name at each entry, because the grid may have no such box at that moment.
        // The event is passed on afterwards, so the grid still gets its focus.
        auto *box = m_grid->findChild<QWidget *>(QStringLiteral("GroupByBox"));
        if (box && box->isVisible())
            m_grid->setGroupFootersVisible(true);
    }
    return QWidget::eventFilter(watched, event);
}

void AnalysisForm::closeEvent(QCloseEvent *event)
{
    // The window is only hidden; forms that close their query show an empty grid next time,
    // with the layout and the filter text kept.
    if (m_spec.closeQueryOnHide) {
        m_queryOpen = false;
        // An empty result with the same columns and types, not a bare one: applyDeclaredColumns
        // then finds the same list of fields and leaves the operator's layout alone.
        db::RowSet::Builder b;
        for (int c = 0; c < m_rows.columnCount(); ++c)
            b.addColumn(m_rows.columnName(c), m_rows.columnType(c), m_rows.columnScale(c));
        loadRows(b.finish());
    }
    // The second result is emptied at every close, whether or not the form closes its main query.
    // The signal sent by setSecondRows clears the window that shows it too.
    if (!m_spec.second.sql.isEmpty()) {
        db::RowSet::Builder b;
        for (int c = 0; c < m_secondRows.columnCount(); ++c)
            b.addColumn(m_secondRows.columnName(c), m_secondRows.columnType(c), m_secondRows.columnScale(c));
        setSecondRows(b.finish());
    }
    QWidget::closeEvent(event);
}

void AnalysisForm::pickCurrency()
{
    // Without a picker to read from, the currency box keeps its text. The rate is not touched, so
    // the operator has to enter the one that goes with the new currency.
    if (ui::NomenclatureForm *picker = ui::openPicker(QStringLiteral("TfrmMoneda"))) {
        if (!picker->dataset().isOpen())
            picker->dataset().open();
        m_currency->setText(picker->dataset().field(QStringLiteral("moneda")).toString());
    }
}

// Stops a search by throwing SilentAbort once the operator has been told, so callers need no
// return value. Dates come first, then the form's own check, then currency and rate.
void AnalysisForm::validate()
{
    // A period box left with a text that is no date says so itself; an empty or impossible date
    // stops the search with the box named, before anything reaches the server.
    for (int i = 0; i < m_dateBoxes.size(); ++i) {
        ui::DateEdit *box = m_dateBoxes[i];
        // The box has already reported its bad text, so a second message is avoided.
        if (box->refusalPending())
            throw platform::SilentAbort{};
        if (!box->date().isValid()) {
            // A lone box is m_end, so only the start flag of its declaration brings up the message
            // about a start date, as with the audit journals' "De la".
            const bool opens = box == m_start || (i < m_boxDecls.size() && m_boxDecls[i].start);
            platform::showMessage(QString::fromUtf8(opens ? startDateMissingMessage : endDateMissingMessage));
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
            throw platform::SilentAbort{};
        }
    }
    // Called once the dates are known to be valid, so an override can rely on them.
    checkSearch();
    if (!m_currency)
        return;
    if (m_currency->text().trimmed().isEmpty()) {
        platform::showMessage(QString::fromUtf8(currencyMissingMessage));
        throw platform::SilentAbort{};
    }
    // A rate that is not a number is refused like a zero or a negative one.
    const std::optional<platform::TypedNumber> rate = platform::readTypedNumber(m_rate->text());
    if (!rate || rate->value <= 0) {
        platform::showMessage(QString::fromUtf8(rateInvalidMessage));
        throw platform::SilentAbort{};
    }
}

// A box without a parameter name is left out; its date can still reach the query through
// data_list. Boxes and declarations are matched by index.
db::Params AnalysisForm::queryParams() const
{
    db::Params p;
    for (int i = 0; i < m_boxDecls.size(); ++i)
        if (!m_boxDecls[i].param.isEmpty())
            p[m_boxDecls[i].param] = m_dateBoxes[i]->date();
    return p;
}

void AnalysisForm::writeDataList(db::Conn conn)
{
    // Each box writes the columns it names and no other; the names come from the declaration.
    QList<std::pair<QString, QVariant>> values;
    for (int i = 0; i < m_boxDecls.size(); ++i) {
        for (const QString &column : m_boxDecls[i].dataList)
            values.append({column, m_dateBoxes[i]->date()});
        // Stores the day before the box's date: 01.03.2024 is written as 29.02.2024.
        for (const QString &column : m_boxDecls[i].dataListDayBefore)
            values.append({column, m_dateBoxes[i]->date().addDays(-1)});
    }
    if (m_currency) {
        const std::optional<platform::TypedNumber> rate = platform::readTypedNumber(m_rate->text());
        // Needed although validate checks the rate too, because searchOnShow reaches this point
        // without validate.
        if (!rate)
            throw platform::KuvError(QString::fromUtf8(rateInvalidMessage));
        values.append({QStringLiteral("moneda_raportare"), m_currency->text().trimmed()});
        values.append({QStringLiteral("curs_raportare"), rate->value});
    }
    // refreshRows writes these values again, even if the boxes have been changed since.
    m_lastDataList = values;
    writeDataListRow(conn, values);
}

// Builds the grid's columns from the declaration and the result together. Declared fields come
// first, then the remaining result columns under their own names.
void AnalysisForm::applyDeclaredColumns(const db::RowSet &rows)
{
    QList<ui::ColumnSpec> columns;
    QStringList declared;
    QList<std::pair<int, QString>> groups;
    for (const ColumnDecl &d : m_spec.columns) {
        // A declared field that the result lacks is skipped, so it gets neither a column nor a
        // group.
        if (rows.indexOf(d.field) < 0)
            continue;
        ui::ColumnSpec c(d.field, d.caption);
        c.displayFormat = d.format;
        c.visible = !d.hidden;
        c.footer = d.footer.kind;
        c.footerFormat = d.footer.format;
        c.groupFooter = d.groupFooter.kind;
        c.groupFooterFormat = d.groupFooter.format;
        // A column can be edited exactly when its declaration has a handler to take the value.
        c.editable = bool(d.onEdit);
        columns << c;
        declared << d.field;
        if (d.groupLevel > 0)
            groups << std::pair{d.groupLevel, d.field};
    }
    for (int c = 0; c < rows.columnCount(); ++c)
        if (!declared.contains(rows.columnName(c)))
            columns << ui::ColumnSpec(rows.columnName(c));
    // Every field listed by now is in the result, so each has a position to sort by.
    if (m_spec.columnsInResultOrder)
        std::stable_sort(columns.begin(), columns.end(), [&rows](const ui::ColumnSpec &a, const ui::ColumnSpec &b) {
            return rows.indexOf(a.field) < rows.indexOf(b.field);
        });
    // Once per shape of result: later searches keep what the operator arranged.
    QStringList fields;
    for (const ui::ColumnSpec &c : columns)
        fields << c.field;
    QStringList current;
    for (const ui::ColumnSpec &c : m_grid->columns())
        current << c.field;
    if (m_columnsDeclared && fields == current)
        return;
    m_columnsDeclared = true;
    m_grid->setColumns(columns);
    // Sorts by level and, at equal level, by field name. Fields declared with levels 2 and 1 are
    // thus grouped with level 1 outermost; level 0 means no grouping.
    std::sort(groups.begin(), groups.end());
    QStringList groupBy;
    for (const auto &g : groups)
        groupBy << g.second;
    if (!groupBy.isEmpty())
        m_grid->setGroupBy(groupBy);
}

// Puts a result into the grid in a fixed order: columns, rows, footers, role settings, quick
// filter, summaries. Later steps look columns up in the grid and so depend on the earlier ones.
void AnalysisForm::loadRows(const db::RowSet &rows)
{
    // The grid draws nothing until its rows, its columns and its footer's sums are all in place:
    // a frame of the busy bar painted in between would otherwise draw it half-way (and work its
    // footer out there, column after column).
    const bool drawing = m_grid->updatesEnabled();
    m_grid->setUpdatesEnabled(false);
    // Restores the state found on entry instead of simply switching drawing on, so a caller that
    // had it off keeps it off. It also runs when a step below throws.
    const auto drawAgain = qScopeGuard([&] { m_grid->setUpdatesEnabled(drawing); });
    m_rows = rows;
    if (!m_spec.columns.isEmpty())
        applyDeclaredColumns(rows);
    QStringList editable;
    for (const ColumnDecl &d : m_spec.columns)
        if (d.onEdit)
            editable << d.field;
    if (editable.isEmpty()) {
        ui::handOverRows(*m_grid, rows);
    } else {
        // Created at the first load and kept for later ones; after that only its rows are
        // replaced.
        if (!m_cellSource)
            m_cellSource = std::make_unique<CellEditSource>(this, editable);
        if (m_grid->source() != m_cellSource.get())
            m_grid->setSource(m_cellSource.get());
        m_cellSource->setRows(rows);
    }
    for (const QString &field : m_spec.footerSums) {
        if (m_grid->columnIndex(field) < 0)
            continue;
        ui::ColumnSpec &c = m_grid->column(field);
        // Applies only where the column declares neither a kind nor a format of footer, so a
        // declared one wins over footerSums.
        if (c.footer == ui::SummaryKind::None && c.footerFormat.isEmpty()) {
            c.footer = ui::SummaryKind::Sum;
            c.footerFormat = m_spec.sumFormat;
            c.groupFooter = ui::SummaryKind::Sum;
            c.groupFooterFormat = m_spec.sumFormat;
        }
    }
    for (const FooterRatio &ratio : m_spec.footerRatios) {
        if (m_grid->columnIndex(ratio.field) < 0)
            continue;
        ui::ColumnSpec &c = m_grid->column(ratio.field);
        // Set even when the footer is declared, since a column declared with a Ratio footer gets
        // its two fields from here. A field also listed in footerSums already has its Sum by now
        // and keeps it.
        c.ratioNumerator = ratio.numerator;
        c.ratioDenominator = ratio.denominator;
        c.ratioFactor = ratio.factor;
        if (c.footer == ui::SummaryKind::None && c.footerFormat.isEmpty()) {
            c.footer = ui::SummaryKind::Ratio;
            c.footerFormat = m_spec.sumFormat;
            c.groupFooter = ui::SummaryKind::Ratio;
            c.groupFooterFormat = m_spec.sumFormat;
        }
    }
    // Comes after the columns are in place, because role settings are applied to columns found in
    // the grid. They are read again at each load.
    if (m_spec.roleColumns)
        applyRoleColumns();
    offerQuickFilterFields();
    m_grid->refreshSummaries();
    // the footer's sums over every row now, between two frames of the busy bar where one runs,
    // not all at the footer's first paint after it
    ui::TAnimationThread::paintRunningBars();
    m_grid->computeFooterSummaries();
    ui::TAnimationThread::paintRunningBars();
    if (m_spec.expandGroups)
        m_grid->expandAll();
    // Counts the rows of the result, so a quick filter does not lower the number.
    m_labelNo->setText(QStringLiteral("Nr.Inregistrari:") + QString::number(rows.rowCount()));
}

void AnalysisForm::setSecondRows(const db::RowSet &rows)
{
    // Stored before the signal goes out, because the receivers read secondRows() in their slot.
    m_secondRows = rows;
    emit secondRowsChanged();
}

void AnalysisForm::readSecondResult()
{
    // Uses the same period parameters as the main query, though possibly on another connection.
    if (!m_spec.second.sql.isEmpty())
        setSecondRows(db::dmKUV().query(m_spec.second.conn, m_spec.second.sql, queryParams()));
}

// Reads the boxes as they are and replaces the grid's content only when the main query has
// returned. Derived forms can override it, and both the button and the search on show go through
// it.
void AnalysisForm::runSearch()
{
    // A search that fails or is stopped before its rows are read leaves the previous rows shown,
    // and their totals beside them.
    QStringList totalsBefore;
    for (const QLineEdit *e : std::as_const(m_totalsBoxes))
        totalsBefore << e->text();
    clearTotals();
    try {
        beforeSearch();
        // Must precede all reads below, which may take the period from the row written here.
        if (m_spec.writeDataList)
            writeDataList(m_spec.dataListConn);
        readSecondResult();
        m_lastParams = queryParams();
        loadRows(db::dmKUV().query(m_spec.conn, querySql(), m_lastParams));
    } catch (...) {
        for (int i = 0; i < m_totalsBoxes.size(); ++i)
            m_totalsBoxes[i]->setText(totalsBefore.value(i));
        // Passed on so that the caller reports it. The lines after the block are skipped, and
        // m_queryOpen keeps its earlier value.
        throw;
    }
    m_queryOpen = true;
    // Outside the try block: an error from here on leaves the new rows shown, and the old totals
    // are not put back beside them.
    afterSearch();
    loadTotals();
}

// The values come in the order of the declared rowKey. A row outside the result gives an empty
// key, which refreshRows takes as no row to go back to.
QVariantList AnalysisForm::rowKeyOf(int row) const
{
    QVariantList key;
    if (row < 0 || row >= m_rows.rowCount())
        return key;
    for (const QString &field : m_spec.rowKey)
        key << m_rows.value(row, field);
    return key;
}

// Repeats the last search with its own parameters and not with the boxes, which the operator may
// have changed meanwhile. The second result is not read again.
void AnalysisForm::refreshRows(const QVariantList &key)
{
    platform::WaitCursor hourglass;
    // Another form may have written data_list since: the row of this form's last search first.
    if (m_spec.writeDataList && !m_lastDataList.isEmpty())
        writeDataListRow(m_spec.dataListConn, m_lastDataList);
    loadRows(db::dmKUV().query(m_spec.conn, querySql(), m_lastParams));
    loadTotals();
    // A form without a declared rowKey ends here, with its rows refreshed but no row selected.
    if (key.isEmpty() || key.size() != m_spec.rowKey.size())
        return;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        if (rowKeyOf(r) == key) {
            // Selects the first row with the key. If the row has left the result, the loop ends
            // without selecting one.
            m_grid->setCurrentSourceRow(r);
            return;
        }
    }
}

// Passes a typed value to the column's handler and reads the rows again if it was accepted.
// Returns false for an unknown or read-only column, a row outside the result or a refusal by the
// handler.
bool AnalysisForm::editCell(int row, const QString &field, const QVariant &value)
{
    const auto declared = std::find_if(m_spec.columns.cbegin(), m_spec.columns.cend(),
                                       [&field](const ColumnDecl &d) { return d.field == field; });
    if (declared == m_spec.columns.cend() || !declared->onEdit || row < 0 || row >= m_rows.rowCount())
        return false;
    const CellEdit edit{.row = row, .field = field, .value = value, .stored = m_rows.value(row, field)};
    // Taken before the handler runs, because the row may stand elsewhere after the refresh. If the
    // edit changes a column of the key itself, the old key no longer finds the row.
    const QVariantList key = rowKeyOf(row);
    if (!declared->onEdit(*this, edit))
        return false;
    refreshRows(key);
    return true;
}

void AnalysisForm::Cauta()
{
    // A second click while a search runs does nothing.
    if (m_searching)
        return;
    m_searching = true;
    m_search->setEnabled(false);
    // Its destructor clears the flag and enables the button however the method is left, so a
    // failed search does not block the next one.
    struct Done {
        AnalysisForm *f;
        ~Done()
        {
            f->m_searching = false;
            f->m_search->setEnabled(true);
        }
    } done{this};

    platform::guarded([this] {
        switch (m_spec.search) {
        case SearchKind::Busy:
            validate();
            // The bar paints while the search runs, which is why the flag and the disabled button
            // above are needed. Validation is done before it, so a refusal shows no bar.
            ui::withBusyBar(m_panel, [this] { runSearch(); });
            if (m_quickText)
                m_quickText->setFocus();
            break;
        case SearchKind::Cursor: {
            validate();
            platform::WaitCursor hourglass;
            ui::asStoppableSearch([this] { runSearch(); });
            // Moves the operator to the rows once they are loaded; a search that throws leaves the
            // focus where it was.
            m_grid->view()->setFocus();
            break;
        }
        case SearchKind::Plain:
            validate();
            ui::asStoppableSearch([this] { runSearch(); });
            break;
        case SearchKind::Transaction: {
            validate();
            platform::WaitCursor hourglass;
            // Every statement on the form's connection: what fails midway leaves nothing behind,
            // data_list included, and the grid keeps what it showed.
            db::TdmKUV &dm = db::dmKUV();
            // data_list is written on this connection too and not on dataListConn, otherwise the
            // rollback would not cover it.
            const db::Conn conn = m_spec.conn;
            // Stands before the try block: if no transaction could be opened, there is nothing to
            // roll back and the error goes to the outer guard.
            dm.exec(conn, QStringLiteral("begin"));
            try {
                clearTotals();
                beforeSearch();
                if (m_spec.writeDataList)
                    writeDataList(conn);
                readSecondResult();
                m_lastParams = queryParams();
                // Held in a local until the commit has succeeded, so a failure up to that point
                // leaves the grid's rows alone.
                const db::RowSet rows = dm.query(conn, querySql(), m_lastParams);
                dm.exec(conn, QStringLiteral("commit"));
                loadRows(rows);
                m_queryOpen = true;
                afterSearch();
                loadTotals();
            } catch (...) {
                // An error of the rollback itself is dropped, so that the operator sees the one
                // that stopped the search. Once the inner handler ends, current_exception is that
                // first error again.
                try {
                    dm.exec(conn, QStringLiteral("rollback"));
                } catch (...) {
                }
                platform::showMessage(platform::exceptionText(std::current_exception()));
            }
            break;
        }
        }
    });
}

void AnalysisForm::offerQuickFilterFields()
{
    // Only the listed fields that the result has: filtering on a column the grid lacks would keep
    // every row without a word.
    if (!m_quickField)
        return;
    // Keeps the order of the declaration. With partener, articol and lot declared and a result
    // without partener, the list becomes articol, lot.
    QStringList offered;
    for (const QString &field : m_spec.quickFilterFields)
        if (m_grid->columnIndex(field) >= 0)
            offered << field;
    QStringList current;
    for (int i = 0; i < m_quickField->count(); ++i)
        current << m_quickField->itemText(i);
    if (offered == current)
        return;
    const QString chosen = m_quickField->currentText();
    {
        // Clearing and refilling would each change the current text and start a filter on a
        // half-built list.
        const QSignalBlocker quiet(m_quickField);
        m_quickField->clear();
        m_quickField->addItems(offered);
        if (offered.contains(chosen))
            m_quickField->setCurrentText(chosen);
        else if (offered.contains(m_spec.preselectedFilterField))
            m_quickField->setCurrentText(m_spec.preselectedFilterField);
    }
    // Signals were blocked above, so a change of field has to be applied by hand. If the chosen
    // field survived, the filter in force still fits.
    if (m_quickField->currentText() != chosen)
        quickFilter();
}

void AnalysisForm::quickFilter()
{
    if (!m_quickText)
        return;
    const QString text = m_quickText->text().trimmed();
    // An empty text removes the filter, so rows whose column is empty stay visible.
    QList<ui::FilterCondition> filter;
    // The percent sign at the end makes it a search by beginning: "ab" finds values that start
    // with ab, not those that merely contain it.
    if (!text.isEmpty())
        filter = {{m_quickField->currentText(), ui::FilterOp::Like, text + QLatin1Char('%')}};
    // The field may change with a search's columns: the grid has just taken its rows through the
    // same filter, and filtering them again would lay every line out a second time.
    if (filter != m_grid->engine().filter())
        m_grid->setFilter(filter);
}

// Applies the rights of the logged-in user's role to single columns, looked up by user and by the
// form's component name. Columns without a row in the answer stay as declared.
void AnalysisForm::applyRoleColumns()
{
    const db::RowSet rs = db::dmKUV().open(db::TdmKUV::dsRolForma, {{QStringLiteral("pemitent"), gl().glUser},
                                                                  {QStringLiteral("pforma_win"), m_spec.componentName},
                                                                  {QStringLiteral("ptabela"), QStringLiteral("-")}});
    for (int r = 0; r < rs.rowCount(); ++r) {
        const int column = m_grid->columnIndex(rs.text(r, QStringLiteral("coloana")));
        if (column < 0)
            continue; // a column this grid does not have
        const bool visible = rs.toBool(r, QStringLiteral("vizibil"));
        m_grid->setColumnHiddenByRole(rs.text(r, QStringLiteral("coloana")), !visible);
        // A column the role may see is shown even if the declaration hides it. Both the column's
        // setting and the view are changed, so that they agree.
        if (visible) {
            m_grid->column(rs.text(r, QStringLiteral("coloana"))).visible = true;
            m_grid->view()->setColumnHidden(column, false);
        }
    }
}

SecondResultWindow::SecondResultWindow(AnalysisForm *source, const QString &className, const QString &caption,
                                       bool translate, QWidget *parent)
    : QWidget(parent), m_source(source), m_translate(translate)
{
    // Uses the same naming as the main form: a leading T is dropped, another name is kept whole.
    setObjectName(className.startsWith(QLatin1Char('T')) ? className.mid(1) : className);
    setWindowTitle(caption);
    resize(800, 400);
    auto *layout = new QVBoxLayout(this);
    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setStyleSheetName(QStringLiteral("StandardKUV"));
    layout->addWidget(m_grid, 1);
    if (m_source)
        connect(m_source, &AnalysisForm::secondRowsChanged, this, [this] { follow(); });
    // Shows what the source has already read; rows loaded before this window existed will send no
    // further signal.
    follow();
}

void SecondResultWindow::follow()
{
    // Without a source the grid stays empty. An emptied second result arrives the same way, so
    // closing the source form clears this window as well.
    if (m_source)
        ui::handOverRows(*m_grid, m_source->secondRows());
}

void SecondResultWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_translate)
        platform::guarded([this] { ui::translateForm(this); });
}

} // namespace analyses
