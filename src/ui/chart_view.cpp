/*
 * Draws the first data field of a pivot as bars, with one bar set for each column group and one
 * category for each row group. showPivot rebuilds everything: it clears the chart, resolves the
 * two nodes to groups, fills the bar sets together with m_categories, m_series and m_values, and
 * fits the value axis to the data. value() reads that kept copy, indexed by series first and
 * category second.
 */
#include "ui/chart_view.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLocale>
#include <QValueAxis>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// The groups a chart shows under a node: its children, the node itself when it has none.
std::vector<int> groupsUnder(const PivotEngine &engine, PivotEngine::Axis axis, int node)
{
    const std::vector<PivotNode> &nodes = engine.nodes(axis);
    // A node out of range falls back to node 0, the one groupCaption names "Total". The empty test
    // below must come before the indexing, since an empty axis has no node 0 either.
    if (node < 0 || size_t(node) >= nodes.size())
        node = 0;
    if (nodes.empty())
        return {};
    const std::vector<int> &children = nodes[size_t(node)].children;
    return children.empty() ? std::vector<int>{node} : children;
}

QString groupCaption(const PivotEngine &engine, PivotEngine::Axis axis, int node)
{
    return node == 0 ? QStringLiteral("Total") : engine.groupText(axis, node);
}

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QChartView(new QChart, this);
    m_view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(m_view);
}

QChart *ChartView::chart() const
{
    return m_view->chart();
}

void ChartView::setValueRange(QValueAxis *axis, double low, double high) const
{
    chart()->setLocalizeNumbers(true);
    chart()->setLocale(QLocale());
    axis->setRange(low, high);
    // This may widen the range and change the number of ticks, so the step is computed from the
    // axis afterwards and not from low and high.
    axis->applyNiceNumbers();
    // As many decimals as the step between two ticks has.
    const double step = (axis->max() - axis->min()) / std::max(1, axis->tickCount() - 1);
    int decimals = 0;
    // A range of 0 to 1 with 5 ticks has a step of 0.25: 0.25 and 2.5 are not whole but 25 is, so
    // two decimals are used. The tolerance absorbs binary rounding, and six decimals is the limit.
    while (decimals < 6 && std::abs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6)
        ++decimals;
    // arg replaces only the %1, so two decimals give the printf format "%.2f".
    axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

void ChartView::setCategoryTitle(const QString &title)
{
    m_categoryTitle = title;
}

void ChartView::clear()
{
    chart()->removeAllSeries();
    // a removed axis is handed back to the caller, not deleted
    for (QAbstractAxis *axis : chart()->axes()) {
        chart()->removeAxis(axis);
        delete axis;
    }
    m_categories.clear();
    m_series.clear();
    m_values.clear();
}

double ChartView::value(int series, int category) const
{
    // at() throws std::out_of_range for an index outside the pivot last shown; a negative one
    // turns into a huge size_t and fails the same way.
    return m_values.at(size_t(series)).at(size_t(category));
}

void ChartView::showPivot(const PivotEngine &engine, int rowNode, int columnNode)
{
    // Cleared before the test, so a pivot without data fields or rows leaves no bars of the
    // previous one.
    clear();
    if (engine.dataFields().isEmpty() || engine.nodes(PivotEngine::Rows).empty())
        return;
    const std::vector<int> rows = groupsUnder(engine, PivotEngine::Rows, rowNode);
    const std::vector<int> columns = groupsUnder(engine, PivotEngine::Columns, columnNode);
    for (int r : rows)
        m_categories << groupCaption(engine, PivotEngine::Rows, r);
    auto *series = new QBarSeries;
    for (int c : columns) {
        m_series << groupCaption(engine, PivotEngine::Columns, c);
        auto *set = new QBarSet(m_series.last());
        std::vector<double> values;
        for (int r : rows) {
            const QVariant v = engine.cell(r, c, 0);
            // An invalid cell is drawn as 0, which keeps each set as long as the category list and
            // its bars under the right captions.
            values.push_back(v.isValid() ? v.toDouble() : 0.0);
            *set << values.back();
        }
        m_values.push_back(std::move(values));
        series->append(set);
    }
    chart()->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(m_categories);
    categories->setTitleText(m_categoryTitle);
    // The axis is added to the chart before the series is attached, because attachAxis fails for
    // an axis the chart does not hold. The value axis follows the same order.
    chart()->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto *values = new QValueAxis;
    chart()->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // Both bounds start at 0 so that the range includes the zero line: values 5 and 8 give 0 to 8,
    // values -3 and 4 give -3 to 4. When every value is 0, the upper bound becomes 1, so the range
    // is not empty.
    double low = 0, high = 0;
    for (const std::vector<double> &byCategory : m_values)
        for (double v : byCategory) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    setValueRange(values, low, high == low ? low + 1 : high);
}

} // namespace ui
