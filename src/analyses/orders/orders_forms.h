#pragma once

#include "analyses/base/analysis_form.h"

#include <QDate>
#include <span>

namespace analyses::orders {

// The internal-order analyses that are declarations alone.
std::span<const AnalysisSpec> ordersAnalyses();
// The declaration of a form of the family by class; an empty one for another class.
AnalysisSpec ordersSpec(const QString &className);

// Registers every form of the family in ui::FormRegistry.
void registerOrdersForms();

inline constexpr const char *noSupplierInvoiceMessage =
    "Nu exista factura furnizor la care sa modificati data scadentei...";
inline constexpr const char *severalSupplierInvoicesMessage = "Mai multe facturi furnizor au aceasta data si numar!";

// The question before the due date of an order's supplier invoice is changed.
QString dueDateQuestion(const QDate &date);

// Customer and supplier invoices from one date on, with their settlements under each invoice.
// The first show proposes the operator's document days back; a later show reads again from the
// date of the last search.
class TfrmAnaliza_Doc_Comenzi : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnaliza_Doc_Comenzi(QWidget *parent = nullptr);
    const db::RowSet &settlements() const { return m_docFin; }
    QDate pDataS() const { return m_pDataS; }

protected:
    void showEvent(QShowEvent *event) override;
    db::Params queryParams() const override;
    void beforeSearch() override;
    void runSearch() override;

private:
    db::RowSet m_docFin;
    QDate m_pDataS;
    bool m_again = false; // reading again on show: the date of the last search stands
};

// Collections and payments allocated to internal orders; the rows without a partner are filtered
// out from the start, in the grid's filter.
class TfrmAnalizaIncPl_Comenzi : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaIncPl_Comenzi(QWidget *parent = nullptr);
};

} // namespace analyses::orders
