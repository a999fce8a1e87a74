#pragma once

#include "ui/pivot_engine.h"

#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class QChart;
class QChartView;
class QPrinter;
class QValueAxis;

namespace ui {

// A column diagram of a pivot: one category per row group, one series per column group, the
// values of the first data field. It shows the groups under a focused cell: the children of the
// focused row group (the group itself when it has none) by those of the focused column group.
class ChartView : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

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

    // A labelled series of points (one value per label), drawn by one of four kinds of series.
    // Labels that repeat stay separate points; a null value is drawn as 0 with an empty mark.
    enum class SeriesKind { HBar, VBar, Pie, Line };
    // The text each point shows: its share of the total ("##0.## %"), its X value (the value on
    // horizontal bars, else the point's index), its label or its value.
    enum class MarkStyle { Percent, XValue, Label, Value };
    void showPoints(const QStringList &labels, const std::vector<std::optional<double>> &values);
    void setSeriesKind(SeriesKind kind);
    void setMarkStyle(MarkStyle style);
    // Shaded points and a drop shadow (the charts have no third dimension).
    void setShaded(bool shaded);
    void setLegendVisible(bool visible);
    SeriesKind seriesKind() const;
    MarkStyle markStyle() const;
    bool isShaded() const;
    bool legendVisible() const;
    QStringList pointLabels() const;
    std::vector<std::optional<double>> pointValues() const;
    // The marks' texts, in point order.
    QStringList markTexts() const;
    // Prints the chart on one page inside margins of 10 % of the paper on every side; raises the
    // printer's failure.
    void print(QPrinter *printer, bool landscape) const;
    // Saves the chart as a Windows bitmap (written under a temporary name, then renamed); raises
    // when it cannot be written.
    void saveBitmap(const QString &path) const;

private:
    struct Points;
    struct PointsDeleter {
        void operator()(Points *points) const;
    };
    void drawPoints();
    void placeMarks();
    // A value axis over [low, high] as the operator reads numbers: round ticks, the locale's
    // thousands separator and decimal comma, decimals only where the ticks need them.
    void setValueRange(QValueAxis *axis, double low, double high) const;
    std::unique_ptr<Points, PointsDeleter> m_points;

    QChartView *m_view = nullptr;
    QString m_categoryTitle;
    QStringList m_categories;
    QStringList m_series;
    std::vector<std::vector<double>> m_values; // by series, then category
};

} // namespace ui
