#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include "ui/grid_format.h"

#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>

namespace ui {

// ---------------------------------------------------------------------------------------------
// Summaries of the footer and the group footers: worked out once per set of rows and kept.

namespace {
quint64 summaryKey(int group, int column, SummaryKind kind)
{
    return (quint64(quint32(group + 1)) << 32) | (quint64(quint32(column)) << 4) | quint64(kind);
}
} // namespace

QVariant DataGrid::cachedSummary(int group, int column, SummaryKind kind) const
{
    // Summaries are read at every paint; they change only with the rows.
    const quint64 key = summaryKey(group, column, kind);
    auto it = m_summaryCache.constFind(key);
    if (it != m_summaryCache.constEnd())
        return *it;
    const QVariant v = summary(group, column, kind);
    m_summaryCache.insert(key, v);
    return v;
}

void DataGrid::computeFooterSummaries()
{
    // The footer's summaries over every row, worked out now, a column a thread where the rows are
    // the grid's own, rather than one after another at the footer's first paint.
    if (!m_source)
        return;
    struct Pending {
        quint64 key;
        int column;
        SummaryKind kind;
        QVariant value;
    };
    std::vector<Pending> pending;
    for (int c = 0; c < m_columns.size(); ++c)
        if (const SummaryKind kind = m_columns[c].footer;
            kind != SummaryKind::None && !m_summaryCache.contains(summaryKey(-1, c, kind)))
            pending.push_back({summaryKey(-1, c, kind), c, kind, {}});
    const auto work = [this](Pending &p) { p.value = summary(-1, p.column, p.kind); };
    if (m_source == m_ownSource.get() && pending.size() > 1)
        QtConcurrent::blockingMap(pending, work);
    else
        std::for_each(pending.begin(), pending.end(), work);
    for (const Pending &p : pending)
        m_summaryCache.insert(p.key, p.value);
}

QVariant DataGrid::summary(int group, int column, SummaryKind kind) const
{
    int first = 0, last = int(m_engine.rows().size());
    if (group >= 0) {
        first = m_engine.groups()[size_t(group)].first;
        last = m_engine.groups()[size_t(group)].last;
    }
    QVariant v;
    if (kind == SummaryKind::Ratio) {
        const ColumnSpec &c = m_columns[column];
        const int numerator = c.ratioNumerator.isEmpty() ? -1 : m_source->indexOf(c.ratioNumerator);
        const int denominator = c.ratioDenominator.isEmpty() ? -1 : m_source->indexOf(c.ratioDenominator);
        if (numerator >= 0 && denominator >= 0)
            v = m_engine.ratio(numerator, denominator, c.ratioFactor, first, last);
    } else {
        v = m_engine.summary(sourceColumn(column), kind, first, last);
    }
    return v;
}

QVariant DataGrid::footerValue(int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size())
        return {};
    return cachedSummary(-1, column, m_columns[column].footer);
}

QVariant DataGrid::groupFooterValue(int group, int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size() || group < 0 || group >= int(m_engine.groups().size()))
        return {};
    return cachedSummary(group, column, m_columns[column].groupFooter);
}

QString summaryText(const QVariant &v, const QString &format, ColType type, SummaryKind kind)
{
    if (!v.isValid())
        return kind == SummaryKind::None ? QString() : QString();
    if (kind == SummaryKind::Count)
        return format.isEmpty() ? QString::number(v.toLongLong()) : formatDecimal(v.toString(), format);
    if (type == ColType::Date || type == ColType::DateTime) // a day, or the server's endless date
        return displayText(v, type, format);
    if (v.metaType().id() == QMetaType::QString)
        return formatDecimal(v.toString(), format);
    if (v.metaType().id() == QMetaType::Double)
        return formatNumber(v.toDouble(), format);
    if (v.metaType().id() == QMetaType::LongLong)
        return format.isEmpty() ? QString::number(v.toLongLong()) : formatDecimal(v.toString(), format);
    return displayText(v, type, format);
}

QString DataGrid::footerText(int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size() || m_columns[column].footer == SummaryKind::None)
        return {};
    const int col = sourceColumn(column);
    return summaryText(footerValue(column), m_columns[column].footerFormat,
                       col < 0 ? ColType::Text : m_source->columnType(col), m_columns[column].footer);
}

QString DataGrid::groupFooterText(int group, int column) const
{
    if (!m_source || column < 0 || column >= m_columns.size() || m_columns[column].groupFooter == SummaryKind::None
        || group < 0 || group >= int(m_engine.groups().size()))
        return {};
    const int col = sourceColumn(column);
    const QString format = m_columns[column].groupFooterFormat.isEmpty() ? m_columns[column].footerFormat
                                                                         : m_columns[column].groupFooterFormat;
    return summaryText(groupFooterValue(group, column), format, col < 0 ? ColType::Text : m_source->columnType(col),
                       m_columns[column].groupFooter);
}

void DataGrid::refreshSummaries()
{
    m_summaryCache.clear();
    m_footer->update();
    // Group footers are lines of the model: their views take the new sums as changed data. Without
    // groups the lines hold no sum and a repaint is all (the views would otherwise measure every
    // line again).
    if (m_groupFootersVisible && !m_engine.groups().empty())
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(std::max(0, m_model->rowCount() - 1), std::max(0, m_model->columnCount() - 1)));
    m_view->viewport()->update();
    if (m_frozen)
        m_frozen->viewport()->update();
}

} // namespace ui
