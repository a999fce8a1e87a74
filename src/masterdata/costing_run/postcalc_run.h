#pragma once

#include "analyses/base/analysis_form.h"

class QPushButton;

namespace masterdata::costing {

// The post-calculation run of a month and its result: the month's spread entries stored as the
// company's last run, their errors, and the correction of the document or asset behind a row.
class Tfrmpostc_rulaj : public analyses::AnalysisForm {
    Q_OBJECT
public:
    explicit Tfrmpostc_rulaj(QWidget *parent = nullptr);

    // "Luna postcalcul"
    ui::DateEdit *lunaPostcalcul() const { return dateBoxes().value(0); }
    QPushButton *btnErori() const { return m_erori; }
    // "Erori postcalcul"
    void ErroriPostcalcul();
    // A click on a data cell: the correction window of the row, modal.
    void openCorrection(int sourceRow);

protected:
    void showEvent(QShowEvent *event) override;
    void runSearch() override;

private:
    QPushButton *m_erori = nullptr;
};

// The error list of the post-calculation entries, by error.
class TfrmPostc_erori : public analyses::AnalysisForm {
    Q_OBJECT
public:
    explicit TfrmPostc_erori(QWidget *parent = nullptr);

protected:
    void afterSearch() override;
};

inline constexpr const char *postcalculMissingMessage = "Postcalculul nu a fost generat!";

void registerCostingRun();

} // namespace masterdata::costing
