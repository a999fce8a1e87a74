#include "ui/data_grid.h"
#include "ui/data_grid_parts.h"

#include "platform/convert.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QTimer>

namespace ui {

// ---------------------------------------------------------------------------------------------
// The filter row under the header and the filter panel under the footer.

void DataGrid::setFilterRowVisible(bool visible)
{
    m_view->filterRowHeight = visible ? m_view->fontMetrics().height() + 8 : 0;
    if (m_frozen) {
        static_cast<GridTreeView *>(m_frozen)->filterRowHeight = m_view->filterRowHeight;
        m_frozen->doItemsLayout();
    }
    m_filterRow->setVisible(visible);
    m_view->doItemsLayout();
    QMetaObject::invokeMethod(m_view, "updateGeometries");
    updateFilterRow();
}

void DataGrid::focusFilterRow(int shownColumn)
{
    if (!m_filterRow->isVisibleTo(this))
        return;
    QHeaderView *h = m_view->header();
    int n = 0;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (h->isSectionHidden(logical) || logical >= m_filterEdits.size())
            continue;
        if (n++ == shownColumn) {
            m_filterEdits[logical]->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void DataGrid::makeFilterEdits()
{
    if (!m_filterTimer) {
        // What is typed filters after a short pause, so a fast typist does not filter a long
        // result once per key.
        m_filterTimer = new QTimer(this);
        m_filterTimer->setSingleShot(true);
        m_filterTimer->setInterval(filterTypingPause);
        connect(m_filterTimer, &QTimer::timeout, this, &DataGrid::applyTypedFilter);
    }
    m_filterTimer->stop();
    m_filterPending = -1;
    qDeleteAll(m_filterEdits);
    m_filterEdits.clear();
    for (int logical = 0; logical < m_columns.size(); ++logical) {
        auto *edit = new QLineEdit(m_filterRow);
        edit->setFrame(false);
        edit->setProperty("kuvNoTranslate", true);
        connect(edit, &QLineEdit::textEdited, this, [this, logical] {
            if (m_filterPending >= 0 && m_filterPending != logical)
                applyTypedFilter(); // the other box's text first
            m_filterPending = logical;
            m_filterTimer->start();
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, logical, edit] {
            if (m_filterPending == logical) {
                m_filterTimer->stop();
                m_filterPending = -1;
            }
            // A box left because its window is being hidden or destroyed is taken once the window
            // has gone: the grid is not rebuilt inside a window that is being torn down, and the
            // text is dropped with the grid when the grid goes too.
            if (window()->isHidden()) {
                QMetaObject::invokeMethod(
                    this,
                    [this, logical, box = QPointer<QLineEdit>(edit), text = edit->text()] {
                        if (box)
                            filterRowEdited(logical, text);
                    },
                    Qt::QueuedConnection);
                return;
            }
            filterRowEdited(logical, edit->text());
        });
        m_filterEdits << edit;
    }
}

void DataGrid::applyTypedFilter()
{
    m_filterTimer->stop();
    const int column = m_filterPending;
    m_filterPending = -1;
    if (column < 0 || column >= m_filterEdits.size())
        return;
    m_filterTyped = column; // the box keeps what is typed, a trailing space and the cursor included
    filterRowEdited(column, m_filterEdits[column]->text());
    m_filterTyped = -1;
}

void DataGrid::filterRowEdited(int column, const QString &text)
{
    if (column < 0 || column >= m_columns.size() || !m_source)
        return;
    const QString field = m_columns[column].field;
    QList<FilterCondition> filter = m_engine.filter();
    filter.removeIf([&](const FilterCondition &c) { return c.field.compare(field, Qt::CaseInsensitive) == 0; });
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        const int col = m_source->indexOf(field);
        const ColType type = col < 0 ? ColType::Text : m_source->columnType(col);
        // A number (read as every typed number is) or a whole date is looked for as such; any
        // other text is looked for in what the column shows.
        FilterCondition c{field, FilterOp::Like, QString(QLatin1Char('%') + t + QLatin1Char('%'))};
        if (numeric(type)) {
            const std::optional<platform::TypedNumber> n = platform::readTypedNumber(t);
            if (n && type != ColType::Int)
                c = FilterCondition{field, FilterOp::Equal, n->value};
            else if (n && !n->decimal.contains(QLatin1Char('.')))
                c = FilterCondition{field, FilterOp::Equal, n->decimal.toLongLong()};
        } else if (type == ColType::Date || type == ColType::DateTime) {
            const QDate d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
            if (d.isValid())
                c = FilterCondition{field, FilterOp::Equal, d};
        }
        filter << c;
    }
    if (filter != m_engine.filter())
        setFilter(filter);
}

void DataGrid::updateFilterRow()
{
    QHeaderView *h = m_view->header();
    for (int logical = 0; logical < m_filterEdits.size(); ++logical) {
        QLineEdit *edit = m_filterEdits[logical];
        if (h->isSectionHidden(logical) || logical >= h->count()) {
            edit->hide();
            continue;
        }
        // the boxes of the fixed columns do not scroll sideways, and lie over the others
        const bool fixed = logical < m_fixedColumns;
        const int x = fixed ? h->sectionPosition(logical) : h->sectionViewportPosition(logical);
        edit->setGeometry(x, 0, h->sectionSize(logical) - 1, m_view->filterRowHeight);
        edit->show();
        if (fixed)
            edit->raise();
        // what the filter holds for the column, as typed
        QString text;
        for (const FilterCondition &c : m_engine.filter())
            if (c.field.compare(m_columns[logical].field, Qt::CaseInsensitive) == 0) {
                text = c.value.toString();
                if (c.op == FilterOp::Like && text.startsWith(QLatin1Char('%')) && text.endsWith(QLatin1Char('%')) && text.size() >= 2)
                    text = text.mid(1, text.size() - 2);
                else if (c.value.metaType().id() == QMetaType::QDate)
                    text = c.value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
                else if (c.value.metaType().id() == QMetaType::Double)
                    text = QLocale().toString(c.value.toDouble(), 'g', 15);
            }
        if (!edit->hasFocus() && logical != m_filterTyped && edit->text() != text)
            edit->setText(text);
    }
}

void DataGrid::updateFilterPanel()
{
    const bool any = !m_engine.filter().isEmpty();
    m_filterPanel->setVisible(any);
    m_filterPanelText->setText(describeFilter(m_engine.filter(), [this](const QString &f) { return captionOf(f); }));
    const QSignalBlocker block(m_filterPanelCheck);
    m_filterPanelCheck->setChecked(m_engine.filterActive());
    updateFilterRow();
}

} // namespace ui
