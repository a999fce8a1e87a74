#pragma once

#include "analyses/base/analysis_form.h"

class QLabel;
class QPushButton;

namespace analyses::sales {

// Registers the medicines-agency report, the consignment analysis and its problem-invoice window.
void registerCustodyForms();

// Per stockable article and batch: the stock the day before the period, the period's NIR
// receipts and its sales with the supplier of the sold batch. The search runs in one
// transaction on the grid connection: the stock snapshot is a temporary table of that
// connection, so two programs never read each other's snapshot, and a failure rolls back the
// period written to data_list.
class TfrmAnalizaVanzariANM : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaVanzariANM(QWidget *parent = nullptr);

protected:
    void runSearch() override;
};

// Goods in custody sold in a period per supplier and article at the entry price. Export, print
// and the layout store are offered only when no customer invoice of the period is left
// unissued or not booked into stock; otherwise the problem invoices can be viewed.
class TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse(QWidget *parent = nullptr);

    QLabel *heading() const { return m_heading; }
    QLabel *lblFacturiProbleme() const { return m_warning; }
    QPushButton *btnVizualizareFacturi() const { return m_viewProblems; }
    QPushButton *btnHelp() const { return m_help; }
    QPushButton *btnPrint() const { return m_print; }
    QPushButton *btnLayout() const { return m_layoutButton; }
    QLabel *lblUltimulFisier() const { return m_lastFileCaption; }
    // The problem invoices of the last search (empty once the window is closed).
    const db::RowSet &problemInvoices() const { return m_problems; }
    // "Vizualizare Facturi Cu Probleme": the problem-invoice window, created once.
    void showProblemInvoices();
    // "Help".
    void Help();

signals:
    void problemInvoicesChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void runSearch() override;

private:
    void showResultState(bool problems);

    QLabel *m_heading = nullptr;
    QLabel *m_warning = nullptr;
    QPushButton *m_viewProblems = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_layoutButton = nullptr;
    QLabel *m_lastFileCaption = nullptr;
    db::RowSet m_problems;
};

// The problem invoices of the consignment analysis: shows what its last search found, follows
// each later search and is emptied when the analysis is closed.
class TfrmFacturiNelistateNeoperateInStoc : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFacturiNelistateNeoperateInStoc(QWidget *parent = nullptr);
    ui::DataGrid *grid() const { return m_grid; }
    // Shows the analysis' problem invoices from now on.
    void follow(TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse *analysis);

protected:
    void changeEvent(QEvent *event) override;

private:
    void reload();

    ui::DataGrid *m_grid = nullptr;
    TfrmAnalizaVanzariPeFurnizoriCumulatPeProduse *m_analysis = nullptr;
    QMetaObject::Connection m_link;
};

} // namespace analyses::sales
