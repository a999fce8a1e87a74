#pragma once

#include "analyses/base/analysis_form.h"

#include <span>

namespace analyses::sales {

// The sales analyses' declarations, registered with analyses::registerAnalyses.
std::span<const AnalysisSpec> salesAnalyses();

// The declaration of a sales analysis by form class (an empty one for another class).
AnalysisSpec salesSpec(const QString &className);
QStringList salesFormClasses();

} // namespace analyses::sales
