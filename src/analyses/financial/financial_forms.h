#pragma once

#include "analyses/base/analysis_form.h"

#include <span>

namespace ui {
class ExportBar;
}

namespace analyses::financial {

// The declaration of a financial-document form by class (an empty one for another class).
AnalysisSpec financialSpec(const QString &className);
// Registers every form of the family in ui::FormRegistry.
void registerFinancialForms();

// The forecast financial documents still ahead: read on every show, no search; a click on the
// window's free surface opens the export dialog, as its export button does.
class TfrmView_analiza_doc_fin_previz_curent : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmView_analiza_doc_fin_previz_curent(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};

// Collections and payments per commercial document. The start ("De la:") takes the accounting
// date only while it still holds its initial date; the end is today at every show. The search
// writes only the receipts/payments period of data_list.
class TfrmInc_Pl : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmInc_Pl(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// The exchange difference realised on supplier payments: read when shown, emptied when closed.
class TfrmEvaluareDiferentaDeCursRealizata : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmEvaluareDiferentaDeCursRealizata(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
};

// Chains of documents created one from another, with an export pair above and below the grid.
class TfrmAnalizaRelDoc : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaRelDoc(QWidget *parent = nullptr);
    ui::ExportBar *topExportBar() const { return m_topExport; }

private:
    ui::ExportBar *m_topExport = nullptr;
};

} // namespace analyses::financial
