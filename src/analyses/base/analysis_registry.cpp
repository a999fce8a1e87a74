/*
 * Turns analysis declarations into form builders and looks them up by class name; each builder
 * captures its spec by value, so it outlives the caller's span.
 */
#include "analyses/base/analysis_registry.h"

#include "ui/form_registry.h"

namespace analyses {

void registerAnalyses(std::span<const AnalysisSpec> specs)
{
    for (const AnalysisSpec &spec : specs)
        ui::FormRegistry::instance().add(spec.className, [spec] { return new AnalysisForm(spec); });
}

// The pointer leads into the caller's own data and lives no longer than it; of duplicates, the
// first wins.
const AnalysisSpec *findAnalysis(std::span<const AnalysisSpec> specs, const QString &className)
{
    for (const AnalysisSpec &spec : specs)
        if (spec.className == className)
            return &spec;
    return nullptr;
}

} // namespace analyses
