#pragma once

#include "analyses/base/analysis_form.h"

#include <span>

namespace analyses::comparative {

// The four comparative sales analyses: the sales of each year beside those of the years before,
// month by month (per product, per partner, per article with the stock value) or weekday by weekday.
std::span<const AnalysisSpec> comparativeAnalyses();

// Registers them in ui::FormRegistry.
void registerComparativeForms();

// The measure columns of the partner and article forms: quantity, sales value and stock value for
// each month suffix, then the three totals.
QStringList measureFields();

// A comparative form: group footers always visible; the partner and article forms show no count.
class ComparativeForm : public AnalysisForm {
    Q_OBJECT
public:
    explicit ComparativeForm(const AnalysisSpec &spec, QWidget *parent = nullptr);
};

} // namespace analyses::comparative
