#include "ui/grid_cell_text.h"

#include "ui/plain_shaping.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace ui {

bool CellTextCache::plainCell(const QStyleOptionViewItem &option)
{
    const auto others = QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator
        | QStyleOptionViewItem::HasDecoration;
    return !(option.features & others) && !(option.state & (QStyle::State_Editing | QStyle::State_HasFocus))
        && option.direction == Qt::LeftToRight;
}

namespace {

// The fonts' tables, read once each for the whole program (the grids' painting is on one thread).
const PlainShaping *shapingOf(const QFont &font)
{
    static std::vector<std::pair<QFont, std::unique_ptr<PlainShaping>>> tables;
    for (const auto &t : tables)
        if (t.first == font)
            return t.second->usable() ? t.second.get() : nullptr;
    if (!PlainShaping::suits(font))
        return nullptr;
    tables.emplace_back(font, std::make_unique<PlainShaping>(font));
    return tables.back().second->usable() ? tables.back().second.get() : nullptr;
}

} // namespace

void CellTextCache::Text::draw(QPainter *painter, QPointF at) const
{
    if (layout)
        layout->draw(painter, at);
    else
        painter->drawGlyphRun(at, run);
}

void CellTextCache::setPlainShaping(bool on) const
{
    m_plainShaping = on;
    clear();
}

const CellTextCache::Text *CellTextCache::laidOut(const Key &key) const
{
    if (const auto it = m_recent.constFind(key); it != m_recent.constEnd())
        return it->get();
    Laid laid;
    if (const auto it = m_older.constFind(key); it != m_older.constEnd())
        laid = *it;
    else if (!key.text.contains(QChar::LineSeparator) && !key.text.contains(QLatin1Char('\n'))) {
        // As the style lays out an item's text: one line as wide as the room, the text aligned in it.
        auto layout = layOutCellLine(key.text, key.font, key.width, Qt::Alignment(key.alignment));
        if (layout && layout->lineAt(0).naturalTextWidth() <= key.width) {
            auto text = std::make_shared<Text>();
            text->height = layout->boundingRect().height();
            text->layout = std::move(layout);
            laid = std::move(text);
        }
    }
    if (m_recent.size() >= generationSize) {
        // The oldest layouts go a few at a time with each new one, so no single paint pays for a
        // whole generation of them.
        m_dropping.reserve(m_dropping.size() + size_t(m_older.size()));
        for (auto &l : m_older)
            m_dropping.push_back(std::move(l));
        m_older = std::move(m_recent);
        m_recent = {};
        m_recent.reserve(generationSize);
    }
    for (int i = 0; i < 2 && !m_dropping.empty(); ++i)
        m_dropping.pop_back();
    return m_recent.insert(key, std::move(laid))->get();
}

const CellTextCache::Text *CellTextCache::fitting(const QStyleOptionViewItem &option, const QStyle *style, QPointF *at) const
{
    if (!plainCell(option))
        return nullptr;
    return fitting(option.text, option.font, option.rect, option.displayAlignment, style, option.widget, at);
}

const CellTextCache::Text *CellTextCache::fitting(const QString &text, const QFont &font, const QRect &cell,
                                          Qt::Alignment alignment, const QStyle *style, const QWidget *widget,
                                          QPointF *at) const
{
    if (text.isEmpty())
        return nullptr;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = cell.adjusted(margin, 0, -margin, 0);
    const Text *laid = nullptr;
    qreal natural = 0;
    if (const PlainShaping *shaping = m_plainShaping ? shapingOf(font) : nullptr;
        shaping && shaping->place(text, room.width(), alignment, &m_placed.glyphs, &m_placed.positions, &natural)) {
        // placed from the font's table, as the layout would place it, and nothing kept
        if (natural > room.width())
            return nullptr;
        if (m_placed.run.rawFont() != shaping->rawFont())
            m_placed.run.setRawFont(shaping->rawFont());
        m_placed.run.setRawData(m_placed.glyphs.data(), m_placed.positions.data(), int(m_placed.glyphs.size()));
        m_placed.height = shaping->lineHeight();
        laid = &m_placed;
    } else {
        laid = laidOut({text, font, room.width(), int(alignment)});
        if (!laid)
            return nullptr;
    }
    // the text's block placed in the room as the style places it: by its whole pixels' height
    const QRect block = QStyle::alignedRect(Qt::LeftToRight, alignment, QSizeF(room.width(), laid->height).toSize(), room);
    *at = QPointF(room.x(), block.top());
    return laid;
}

QPalette::ColorGroup CellTextCache::colourGroup(QStyle::State state)
{
    QPalette::ColorGroup group = state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(state & QStyle::State_Active))
        group = QPalette::Inactive;
    return group;
}

void CellTextCache::draw(QPainter *painter, const QStyleOptionViewItem &option, const Text &text, QPointF at)
{
    const QPalette::ColorGroup group = colourGroup(option.state);
    draw(painter, option.rect,
         option.palette.color(group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text),
         text, at);
}

void CellTextCache::draw(QPainter *painter, const QRect &cell, const QColor &colour, const Text &text, QPointF at)
{
    if (painter->hasClipping()) {
        painter->save();
        painter->setClipRect(cell);
        painter->setPen(colour);
        text.draw(painter, at);
        painter->restore();
        return;
    }
    // a painter without a clip of its own (a grid's rows) is left as it was without saving its
    // whole state for every cell
    const QPen pen = painter->pen();
    painter->setClipRect(cell);
    painter->setPen(colour);
    text.draw(painter, at);
    painter->setPen(pen);
    painter->setClipping(false);
}

void CellTextCache::clear() const
{
    m_recent.clear();
    m_older.clear();
    m_dropping.clear();
}

} // namespace ui
