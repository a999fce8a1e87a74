#pragma once

#include "analyses/base/pivot_analysis_form.h"

#include <span>

namespace analyses::pivot {

// The pivot analyses that need no code of their own.
std::span<const PivotSpec> pivotAnalyses();

// Registers every pivot analysis.
void registerPivotForms();

// Tourism profit per destination: after each search only the bookings that are no circuit show
// (until the operator changes the filter); showing the form turns the filter off, closing clears it.
class TfrmAnalizaTurismProfitDestinatii : public PivotAnalysisForm {
    Q_OBJECT
public:
    explicit TfrmAnalizaTurismProfitDestinatii(QWidget *parent = nullptr);

protected:
    void afterSearch() override;
    void afterShow() override;
    void afterClose() override;

private:
    void setCircuitFilter(bool on);
};

} // namespace analyses::pivot
