#pragma once

#include "analyses/base/analysis_form.h"
#include "analyses/base/pivot_analysis_form.h"

class QComboBox;

namespace ui {
class PivotGrid;
class RowSetSource;
} // namespace ui

namespace analyses::holding {

// Where a holding form's period comes from on every show.
enum class HoldingPeriod {
    None,
    MonthBefore,     // the calendar month holding the day before glData_co_incep
    Month,           // one month box: the month of glData_co_incep
    LastDayOfMonthBefore,
    YearStart,       // 1 January of this year; the end is the moment of the search
    MonthToNow,      // first day of this month to now
    AccountingDates, // glData_co to glData_co_sf
};

// How a holding form passes its period: the boxes as they are, one month box spread over its
// month, or the start box's month start to the end box's month end.
enum class HoldingDates { Boxes, MonthBox, WholeMonths, StartToNow };

struct HoldingOptions {
    QString companyParam = QStringLiteral("pFirma");
    HoldingPeriod period = HoldingPeriod::None;
    HoldingDates dates = HoldingDates::Boxes;
    bool bestFit = false; // columns fitted to the first 25 rows after each search
};

// A holding analysis: an analysis form over the consolidation database that writes no report
// parameters and passes the company (glSchema) and its dates as query parameters. A failed search
// shows the bare error text and leaves the grid empty.
class HoldingAnalysisForm : public AnalysisForm {
    Q_OBJECT
public:
    HoldingAnalysisForm(const AnalysisSpec &spec, const HoldingOptions &options, QWidget *parent = nullptr);
    // The parameters the next search binds.
    db::Params searchParams() const { return queryParams(); }

protected:
    void showEvent(QShowEvent *event) override;
    db::Params queryParams() const override;
    void runSearch() override;
    virtual void applyPeriod();
    // The holding search whose grid columns are those of the result, one per field in field order;
    // a failure shows its bare text and leaves the grid without columns.
    void searchWithResultColumns();
    const HoldingOptions &options() const { return m_options; }

private:
    HoldingOptions m_options;
};

// "Analiza Rest de Incasat pe Contracte Holding": the contracts, under each its invoices and under
// each invoice the financial documents that settle it. Every level is loaded by one query per search.
class TfrmAnalizaRestDeIncasatContrCHolding : public HoldingAnalysisForm {
    Q_OBJECT
public:
    TfrmAnalizaRestDeIncasatContrCHolding(const AnalysisSpec &spec, const HoldingOptions &options);
    // The rows of the invoice and of the settling document levels, as the last search loaded them.
    const db::RowSet &invoices() const { return m_invoices; }
    const db::RowSet &payments() const { return m_payments; }

protected:
    void runSearch() override;

private:
    db::RowSet m_invoices, m_payments;
};

// "Analiza Holding": thirteen analyses chosen in a pick list, each a function of the company and,
// for most, of a period or a month; the grid's columns are those of the result.
class TfrmAnalizaHolding : public HoldingAnalysisForm {
    Q_OBJECT
public:
    TfrmAnalizaHolding();
    QComboBox *ComboBox2() const { return m_items; }
    ui::DateEdit *DateTimePicker1() const { return dataIncep(); }
    ui::DateEdit *DateTimePicker2() const { return dataSf(); }
    ui::DateEdit *DateTimePicker3() const { return m_month; }
    QWidget *monthPanel() const { return m_monthPanel; }
    QWidget *periodPanel() const;
    void ComboBox2Change();
    QString searchSql() const { return querySql(); }
    // The items in their order.
    static QStringList items();

protected:
    void applyPeriod() override;
    QString querySql() const override;
    db::Params queryParams() const override;
    void runSearch() override;

private:
    QComboBox *m_items = nullptr;
    QWidget *m_monthPanel = nullptr;
    ui::DateEdit *m_month = nullptr;
};

// "Analiza Profit si Pierdere Holding": the holding's result consolidated, as a pivot of companies
// across and expense and revenue groups down; a pivot form with the newest EUR rate of the company
// for its EUR column.
class TfrmAnalizaProfitSiPierdereHolding : public PivotAnalysisForm {
    Q_OBJECT
public:
    TfrmAnalizaProfitSiPierdereHolding();
    ~TfrmAnalizaProfitSiPierdereHolding() override;
    ui::DateEdit *DataInceput() const { return dataIncep(); }
    ui::DateEdit *DataSfarsit() const { return dataSf(); }
    QLineEdit *Moneda() const { return m_currency; }
    QLineEdit *Curs() const { return m_rate; }

protected:
    db::Params queryParams() const override;
    void runSearch() override;
    void afterSearch() override;
    void afterShow() override;

private:
    QLineEdit *m_currency = nullptr;
    QLineEdit *m_rate = nullptr;
    QVariant m_curs; // the rate of the search that runs
};

// The address "Help" of the holding markup opens (settable; by default from KUV_AJUTOR or a
// local page).
QString helpAddress();
void setHelpAddress(const QString &address);

// The message of a "Curs" that is not a number.
inline constexpr const char *cursInvalidMessage = "Cursul trebuie sa fie un numar!";

void registerHoldingForms();

} // namespace analyses::holding
