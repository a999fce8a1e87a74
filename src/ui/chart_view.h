#pragma once

#include "ui/pivot_engine.h"

#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;

namespace ui {

// A column diagram of a pivot: one category per row group, one series per column group, the
// values of the first data field. It shows the groups under a focused cell: the children of the
// focused row group (the group itself when it has none) by those of the focused column group.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);

    // The title of the category axis.
    void setCategoryTitle(const QString &title);
    QString categoryTitle() const { return m_categoryTitle; }

    // Draws the pivot's groups under the cell (row node, column node) again.
    void showPivot(const PivotEngine &engine, int rowNode = 0, int columnNode = 0);
    void clear();

    QStringList categories() const { return m_categories; }
    QStringList seriesNames() const { return m_series; }
    // The value of a series in a category (0 where the pivot's cell is empty).
    double value(int series, int category) const;
    QChart *chart() const;

private:
    QChartView *m_view = nullptr;
    QString m_categoryTitle;
    QStringList m_categories;
    QStringList m_series;
    std::vector<std::vector<double>> m_values; // by series, then category
};

} // namespace ui
