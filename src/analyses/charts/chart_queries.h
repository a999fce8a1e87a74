#pragma once

#include "db/database.h"

#include <QString>
#include <QStringList>
#include <array>

namespace analyses::charts {

// One of the six predefined chart analyses.
struct ChartAnalysis {
    QString name;
    bool period = true;       // the period box is shown and written into data_list
    QStringList groupings;    // the first is preselected
    QStringList values;       // the first is preselected
    QString source;           // what the query reads (empty: built per run, the time series)
    QStringList filterColumns; // the time series' filter columns (the "Filtru" box)
    bool timeSeries() const { return source.isEmpty(); }
};

const std::array<ChartAnalysis, 6> &chartAnalyses();
// The index of the first analysis whose name equals the text without regard to case; -1 if none.
int StringCase(const QString &text, const QStringList &list);
QStringList chartAnalysisNames();

enum class Holding { All, Only, Without }; // "tot", "numai holding", "fara holding"
enum class Custody { All, Without };       // "tot", "fara custodii"

// The conditions over da_nu_holding and tip_doc_fel. A row without a partner counts as not
// holding.
QString holdingCondition(Holding holding);
QString custodyCondition(Custody custody);

struct ChartRequest {
    int analysis = -1;
    QString grouping;
    QString value;
    int topN = 15;
    bool rest = true; // "Altele": the groups past the first N summed as one "ALTELE" point
    Holding holding = Holding::All;
    Custody custody = Custody::All;
    QString filterColumn; // time series only
    QString filterText;   // empty: no filter
    bool caseInsensitive = false;
};

struct ChartQuery {
    QString sql;
    db::Params params;
};

// The chart's query: two columns named like the grouping and the value. The names must be ones
// the analysis offers and N a whole number from 1 (else a KuvError naming the fault); N and the
// filter text are bound parameters.
ChartQuery chartQuery(const ChartRequest &request);

inline constexpr const char *topNInvalidMessage = "Numarul de valori relevante trebuie sa fie un numar intreg mai mare ca 0!";

} // namespace analyses::charts
