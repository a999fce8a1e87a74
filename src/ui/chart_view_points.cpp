// The labelled-points side of the chart view: one value per label drawn as horizontal bars,
// vertical bars, a pie or a line, with a mark over every point.

#include "ui/chart_view.h"

#include "platform/direct_printer.h"
#include "platform/errors.h"

#include <QCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPieSeries>
#include <QPieSlice>
#include <QPrinter>
#include <QSaveFile>
#include <QValueAxis>
#include <cmath>

namespace ui {

// What showPoints and the setters ask for, next to the chart objects drawPoints makes from it. The
// drawing methods index values by label position, so the two lists have to stay equally long.
struct ChartView::Points {
    QStringList labels;
    std::vector<std::optional<double>> values;
    SeriesKind kind = SeriesKind::VBar;
    MarkStyle marks = MarkStyle::Percent;
    bool shaded = false;
    bool legend = true;
    // Points at the series added to the chart last, or is null while nothing is drawn. placeMarks
    // takes null as its sign to leave at once.
    QAbstractSeries *series = nullptr;
    QList<QGraphicsSimpleTextItem *> markItems;
    // Set once placeMarks has been connected to the chart's plot area. Without it each redraw
    // would add one more connection.
    bool connected = false;
};

namespace {

// "##0.## %": at most two decimals, none shown when they are zero.
QString percentText(double share)
{
    // 66.6667 becomes 66.67 and keeps both decimals; 50 is first written with two zeros and ends
    // as "50 %".
    const double rounded = std::round(share * 100.0) / 100.0;
    QString t = QLocale().toString(rounded, 'f', 2);
    const QChar point = QLocale().decimalPoint().at(0);
    // Zeros are cut only while the text still holds a decimal point, so 100 loses the two after
    // the point and keeps its own.
    while (t.endsWith(QLatin1Char('0')) && t.contains(point))
        t.chop(1);
    if (t.endsWith(point))
        t.chop(1);
    return t + QStringLiteral(" %");
}

// Works like percentText but with up to three decimals and no sign: 2.5 loses two zeros, and 7
// loses its decimal point as well.
QString valueText(double v)
{
    QString t = QLocale().toString(v, 'f', 3);
    const QChar point = QLocale().decimalPoint().at(0);
    while (t.endsWith(QLatin1Char('0')) && t.contains(point))
        t.chop(1);
    if (t.endsWith(point))
        t.chop(1);
    return t;
}

// Category texts must differ on a category axis: a repeated label gets invisible zero-width
// spaces, so that it stays a point of its own and still reads the same.
QStringList distinctCategories(const QStringList &labels)
{
    QStringList out;
    QHash<QString, int> seen;
    for (const QString &l : labels) {
        // n counts the earlier uses of the label and becomes the number of spaces added: the first
        // "A" stays bare, the second gets one and the third two.
        const int n = seen.value(l, 0);
        seen[l] = n + 1;
        out << l + QString(n, QChar(0x200B));
    }
    return out;
}

// The gradient runs across the thickness of a bar: top to bottom on horizontal bars, left to right
// on vertical ones. Object bounding coordinates go from 0 to 1, so one brush fits shapes of every
// size.
QBrush shadedBrush(const QColor &color, bool horizontal)
{
    QLinearGradient g(0, 0, horizontal ? 0 : 1, horizontal ? 1 : 0);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0.0, color.lighter(150));
    g.setColorAt(0.5, color);
    g.setColorAt(1.0, color.darker(170));
    return QBrush(g);
}

} // namespace

ChartView::~ChartView() = default;

// Points is only declared in the header, so the delete has to stand here, where its full
// definition is known and its destructor can run.
void ChartView::PointsDeleter::operator()(Points *points) const
{
    delete points;
}

void ChartView::showPoints(const QStringList &labels, const std::vector<std::optional<double>> &values)
{
    if (!m_points)
        m_points = std::unique_ptr<Points, PointsDeleter>(new Points);
    m_points->labels = labels;
    m_points->values = values;
    // Keeps one value per label: with three labels and two values the third point becomes null,
    // and values beyond the last label are dropped. markTexts, drawPoints and placeMarks rely on
    // this when they index values.
    m_points->values.resize(size_t(labels.size()));
    drawPoints();
}

// The setters may be called before showPoints: the settings are then created with their defaults
// and wait for the points. Setting the value already in force does not redraw.
void ChartView::setSeriesKind(SeriesKind kind)
{
    if (!m_points)
        m_points = std::unique_ptr<Points, PointsDeleter>(new Points);
    if (m_points->kind == kind)
        return;
    m_points->kind = kind;
    drawPoints();
}

void ChartView::setMarkStyle(MarkStyle style)
{
    if (!m_points)
        m_points = std::unique_ptr<Points, PointsDeleter>(new Points);
    if (m_points->marks == style)
        return;
    m_points->marks = style;
    drawPoints();
}

void ChartView::setShaded(bool shaded)
{
    if (!m_points)
        m_points = std::unique_ptr<Points, PointsDeleter>(new Points);
    if (m_points->shaded == shaded)
        return;
    m_points->shaded = shaded;
    drawPoints();
}

void ChartView::setLegendVisible(bool visible)
{
    if (!m_points)
        m_points = std::unique_ptr<Points, PointsDeleter>(new Points);
    // The legend is switched directly, without a redraw. The setting is also stored because
    // drawPoints applies it again each time.
    m_points->legend = visible;
    chart()->legend()->setVisible(visible);
}

// Before the settings exist, these getters answer with the same defaults that a new Points has, so
// the two places must be changed together.
ChartView::SeriesKind ChartView::seriesKind() const { return m_points ? m_points->kind : SeriesKind::VBar; }
ChartView::MarkStyle ChartView::markStyle() const { return m_points ? m_points->marks : MarkStyle::Percent; }
bool ChartView::isShaded() const { return m_points && m_points->shaded; }
bool ChartView::legendVisible() const { return !m_points || m_points->legend; }
QStringList ChartView::pointLabels() const { return m_points ? m_points->labels : QStringList(); }

std::vector<std::optional<double>> ChartView::pointValues() const
{
    return m_points ? m_points->values : std::vector<std::optional<double>>();
}

// Gives exactly one text per label, empty where there is nothing to show, so that drawPoints can
// pair texts and points by index. With percent marks the values 30, 10 and null add up to 40 and
// give "75 %", "25 %" and an empty text.
QStringList ChartView::markTexts() const
{
    QStringList out;
    if (!m_points)
        return out;
    const Points &p = *m_points;
    double total = 0;
    for (const auto &v : p.values)
        total += v.value_or(0.0);
    for (qsizetype i = 0; i < p.labels.size(); ++i) {
        const std::optional<double> v = p.values[size_t(i)];
        switch (p.marks) {
        case MarkStyle::Percent:
            // A total of zero has no shares, so the marks stay empty instead of dividing by zero.
            out << (v && total != 0 ? percentText(*v / total * 100.0) : QString());
            break;
        case MarkStyle::XValue:
            // On horizontal bars the value runs along the X axis; on the other kinds X is the
            // point's index, counted from 0.
            out << (p.kind == SeriesKind::HBar ? (v ? valueText(*v) : QString()) : QString::number(i));
            break;
        case MarkStyle::Label:
            out << p.labels[i];
            break;
        case MarkStyle::Value:
            out << (v ? valueText(*v) : QString());
            break;
        }
    }
    return out;
}

void ChartView::drawPoints()
{
    Points &p = *m_points;
    clear();
    // The marks are items of the chart itself and not part of a series, so they are deleted here
    // one by one.
    for (QGraphicsSimpleTextItem *item : p.markItems)
        delete item;
    p.markItems.clear();
    // Until a new series is set, a change of the plot area finds null here and placeMarks does
    // nothing.
    p.series = nullptr;
    QChart *c = chart();
    c->setDropShadowEnabled(p.shaded);
    c->legend()->setVisible(p.legend);
    if (p.labels.isEmpty())
        return; // nothing to draw: no series, no axes
    const QStringList marks = markTexts();
    const QStringList categories = distinctCategories(p.labels);
    const bool horizontal = p.kind == SeriesKind::HBar;

    if (p.kind == SeriesKind::Pie) {
        auto *pie = new QPieSeries;
        for (qsizetype i = 0; i < p.labels.size(); ++i) {
            QPieSlice *slice = pie->append(marks[i], p.values[size_t(i)].value_or(0.0));
            slice->setLabelVisible(!marks[i].isEmpty());
        }
        // The series has to join the chart before the next steps: the legend has markers only for
        // an added series, and the theme gives the slices the colours that the shading starts
        // from.
        c->addSeries(pie);
        const QList<QPieSlice *> slices = pie->slices();
        const QList<QLegendMarker *> markers = c->legend()->markers(pie);
        for (qsizetype i = 0; i < slices.size(); ++i) {
            if (p.shaded)
                slices[i]->setBrush(shadedBrush(slices[i]->color(), false));
            // A marker would show its slice's text, which is the mark; the legend is given the
            // point's label instead.
            if (i < markers.size())
                markers[i]->setLabel(p.labels[i]);
        }
        p.series = pie;
        return;
    }

    // The points sit at 0 .. n-1 on a value axis that names them; with more points than names fit,
    // every k-th point is named (a category axis would lay out and draw every name).
    const qsizetype n = p.labels.size();
    auto *categoryAxis = new QCategoryAxis;
    categoryAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // Half a step is left free on both sides, so the first and last bars are not cut in half: five
    // points give -0.5 to 4.5.
    categoryAxis->setRange(-0.5, std::max<double>(double(n) - 0.5, 0.5));
    categoryAxis->setTitleText(m_categoryTitle);
    const int room = std::max(horizontal ? height() : width(), 200);
    // A name is allowed 24 pixels of height on horizontal bars and 48 of width otherwise. At a
    // width of 480 ten names fit, so 25 points give a step of (25 + 9) / 10 = 3 and the points 0,
    // 3, 6 up to 24 are named.
    const qsizetype fit = std::max<qsizetype>(1, room / (horizontal ? 24 : 48));
    const qsizetype step = std::max<qsizetype>(1, (n + fit - 1) / fit);
    for (qsizetype i = 0; i < n; i += step)
        categoryAxis->append(categories[i], double(i));
    categoryAxis->setGridLineVisible(false);
    auto *valueAxis = new QValueAxis;
    // Both limits start at 0, so the axis includes the zero line even when the values all lie on
    // one side of it.
    double low = 0, high = 0;
    for (const auto &v : p.values) {
        low = std::min(low, v.value_or(0.0));
        high = std::max(high, v.value_or(0.0));
    }
    // The limits are equal only when no value differs from zero; the axis then runs from 0 to 1,
    // as an empty range could not be drawn.
    if (high == low)
        high = low + 1;

    if (p.kind == SeriesKind::Line) {
        auto *line = new QLineSeries;
        for (qsizetype i = 0; i < p.labels.size(); ++i)
            line->append(double(i), p.values[size_t(i)].value_or(0.0));
        if (p.shaded) {
            QPen pen = line->pen();
            pen.setWidth(4);
            line->setPen(pen);
        }
        c->addSeries(line);
        p.series = line;
    } else {
        QAbstractBarSeries *bars = horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries)
                                              : static_cast<QAbstractBarSeries *>(new QBarSeries);
        auto *set = new QBarSet(m_categoryTitle);
        for (const auto &v : p.values)
            *set << v.value_or(0.0);
        bars->append(set);
        c->addSeries(bars);
        // The shades derive from the colour the theme gives the set when its series is added, so
        // this follows addSeries.
        if (p.shaded)
            set->setBrush(shadedBrush(set->color(), horizontal));
        p.series = bars;
    }
    c->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    // The axes must belong to the chart before the series is attached to them. The attached axes
    // are also what mapToPosition uses to place the marks.
    p.series->attachAxis(categoryAxis);
    p.series->attachAxis(valueAxis);
    // A tenth of the range is added above the highest value to leave room for its mark: -50 to 150
    // becomes -50 to 170.
    setValueRange(valueAxis, low, high + (high - low) * 0.1);

    for (const QString &text : marks) {
        auto *item = new QGraphicsSimpleTextItem(text, c);
        item->setZValue(10);
        p.markItems << item;
    }
    if (!p.connected) {
        p.connected = true;
        connect(c, &QChart::plotAreaChanged, this, [this] { placeMarks(); });
    }
    placeMarks();
}

// Runs after each drawing and whenever the plot area changes, since the marks have fixed positions
// that do not follow the points. A pie is left out because its slices carry their own labels.
void ChartView::placeMarks()
{
    if (!m_points || !m_points->series || m_points->kind == SeriesKind::Pie)
        return;
    Points &p = *m_points;
    for (qsizetype i = 0; i < p.markItems.size() && i < p.labels.size(); ++i) {
        const double v = p.values[size_t(i)].value_or(0.0);
        const QPointF at = p.kind == SeriesKind::HBar ? chart()->mapToPosition(QPointF(v, double(i)), p.series)
                                                      : chart()->mapToPosition(QPointF(double(i), v), p.series);
        QGraphicsSimpleTextItem *item = p.markItems[i];
        const QRectF box = item->boundingRect();
        // On horizontal bars the mark stands 4 pixels right of the value and is centred on its
        // height; otherwise it is centred over the point with a gap of 2 pixels.
        if (p.kind == SeriesKind::HBar)
            item->setPos(at.x() + 4, at.y() - box.height() / 2);
        else
            item->setPos(at.x() - box.width() / 2, at.y() - box.height() - 2);
    }
}

void ChartView::print(QPrinter *printer, bool landscape) const
{
    // Orientation and full page mode are set before the painter begins, because the page layout is
    // fixed once printing has started. In full page mode the origin is the paper's corner, which
    // the margins below count from.
    printer->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer->setFullPage(true);
    QPainter painter;
    if (!painter.begin(printer))
        throw platform::KuvError(platform::printFailedMessage(*printer));
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    // Paper of 2000 by 3000 device pixels gives a target of 1600 by 2400 starting at (200, 300).
    // The chart is scaled into it without distortion.
    const QRectF target = paper.adjusted(paper.width() * 0.1, paper.height() * 0.1, -paper.width() * 0.1,
                                         -paper.height() * 0.1);
    m_view->render(&painter, target, m_view->viewport()->rect(), Qt::KeepAspectRatio);
    // A job can still fail after the drawing, so the result of end and the printer's state are
    // both checked.
    if (!painter.end() || printer->printerState() == QPrinter::Error || printer->printerState() == QPrinter::Aborted)
        throw platform::KuvError(platform::printFailedMessage(*printer));
}

void ChartView::saveBitmap(const QString &path) const
{
    // Takes the view as it is on screen, so the bitmap has the widget's present size.
    const QImage image = m_view->grab().toImage();
    QSaveFile file(path);
    // The steps stop at the first failure. Without a commit the temporary file is discarded, and a
    // file already at that path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "BMP") || !file.commit())
        throw platform::KuvError(QStringLiteral("Fisierul %1 nu poate fi scris: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString()));
}

} // namespace ui
