#pragma once

#include "analyses/base/analysis_form.h"

#include <span>

namespace analyses {

// Registers each declared analysis in ui::FormRegistry under its class name: the first use builds
// an AnalysisForm over a copy of the declaration.
void registerAnalyses(std::span<const AnalysisSpec> specs);

// The declaration of className among specs; nullptr when it is not one of them.
const AnalysisSpec *findAnalysis(std::span<const AnalysisSpec> specs, const QString &className);

} // namespace analyses
