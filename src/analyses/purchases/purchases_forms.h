#pragma once

#include "analyses/base/analysis_form.h"

#include <span>

class QPushButton;

namespace analyses::purchases {

// The purchase analyses that are declarations alone, registered with registerAnalyses.
std::span<const AnalysisSpec> purchaseAnalyses();
// The declaration of a purchase form by class (the form with code included); an empty one for
// another class.
AnalysisSpec purchaseSpec(const QString &className);

// Registers every form of the family in ui::FormRegistry.
void registerPurchaseForms();

inline constexpr const char *jurnalMiscariInLucru = "Lista in curs de elaborare";

// Goods receipts with their markup, and the receipt and transfer-note reports of the period.
class TfrmAnalizaNirCuAdaos : public AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaNirCuAdaos(QWidget *parent = nullptr);

    QPushButton *btnNirCuAdaos() const { return m_nir; }
    QPushButton *btnBonTransfer() const { return m_bt; }
    QPushButton *btnJurnalMiscari() const { return m_jurnal; }

    // "Nir Cu Adaos": the receipt report of the period in the date boxes.
    void NirCuAdaosClick();
    // "Bon de Transfer": the period into data_list, then one transfer note per warehouse of the
    // period's receipts; a failure stops at that warehouse.
    void BonTransferClick();
    // "Jurnal Miscazri Zilnice": not ready yet, says so.
    void JurnalMiscariClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool periodValid();

    QPushButton *m_nir = nullptr;
    QPushButton *m_bt = nullptr;
    QPushButton *m_jurnal = nullptr;
};

} // namespace analyses::purchases
