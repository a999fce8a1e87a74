#pragma once

#include "analyses/base/analysis_form.h"

class QLineEdit;

namespace analyses::sales {

// A sales analysis: its declaration, plus the markup boxes filled from a totals query on the forms
// that show them.
class SalesAnalysis : public AnalysisForm {
    Q_OBJECT
public:
    struct MarkupBoxes {
        QString totalsSql;       // one row with proc_adaos_stoc and proc_adaos_fact
        QString stockCaption;    // "%AdaosS=" / "%adaos="
        QString salesCaption;    // "%AdaosF=" / "%gross_margin="
    };
    SalesAnalysis(const AnalysisSpec &spec, const MarkupBoxes &markup = {});

    QLineEdit *markupStock() const { return m_stock; }
    QLineEdit *markupSales() const { return m_sales; }

protected:
    void beforeSearch() override;
    void afterSearch() override;

private:
    MarkupBoxes m_markup;
    QLineEdit *m_stock = nullptr;
    QLineEdit *m_sales = nullptr;
};

// The sales analyses' declarations by form class.
AnalysisSpec salesSpec(const QString &className);
QStringList salesFormClasses();

void registerSalesForms();

} // namespace analyses::sales
