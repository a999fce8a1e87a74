#pragma once

#include <QFont>
#include <QHash>
#include <QPalette>
#include <QStyle>
#include <QString>
#include <QGlyphRun>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;
class QStyleOptionViewItem;

namespace ui {

class PlainShaping;

// The texts of a grid's cells, each laid out once and drawn from then on as laid out: a page
// drawn again (a repaint, rows scrolled back into sight) lays out nothing. A text is kept with
// what its layout depends on (the text itself, the font, the room in the cell and the alignment),
// so a changed value, format, order or column width finds a layout of its own and never an old
// one. The most recent few pages of cells are kept. A text made only of a font's plain characters
// is placed from the font's own table (PlainShaping) each time it is drawn instead of being laid
// out and kept, exactly where the layout would put it.
class CellTextCache {
public:
    // A text laid out on one line, drawn as laid out.
    class Text {
    public:
        void draw(QPainter *painter, QPointF at) const;
        // Placed from the font's table rather than laid out.
        bool placedFromTable() const { return !layout; }

    private:
        friend class CellTextCache;
        std::unique_ptr<QTextLayout> layout; // laid out by the toolkit; or
        QGlyphRun run;                       // placed from the font's table, over the two below
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
        qreal height = 0;                    // the laid out text's height
    };

    // The cell's text laid out as the style lays out a one-line text that fits, and where it
    // goes; null for a text the style must draw itself: cut by the cell's width, of several
    // lines, or in a cell with a check box, an icon, word wrap, an editor or the focus. A text
    // placed from its font's table is good until the next call.
    const Text *fitting(const QStyleOptionViewItem &option, const QStyle *style, QPointF *at) const;
    // The same for a text of one plain cell (see plainCell()) given by its parts.
    const Text *fitting(const QString &text, const QFont &font, const QRect &cell, Qt::Alignment alignment,
                        const QStyle *style, const QWidget *widget, QPointF *at) const;
    // Draws a text fitting() gave, in the cell's colours.
    static void draw(QPainter *painter, const QStyleOptionViewItem &option, const Text &text, QPointF at);
    // Draws a text fitting() gave in the colour given, cut by the cell.
    static void draw(QPainter *painter, const QRect &cell, const QColor &colour, const Text &text, QPointF at);
    // The colours of a cell in the state given: those of a grid that is off, not in the active
    // window, or the usual ones.
    static QPalette::ColorGroup colourGroup(QStyle::State state);
    // Whether fitting() may take a cell (before its text is known).
    static bool plainCell(const QStyleOptionViewItem &option);
    void clear() const;
    // Layouts kept now (for tests of what invalidates them).
    int size() const { return int(m_recent.size() + m_older.size()); }
    // Whether texts of plain characters are placed from their font's table (on unless a test
    // compares with the layout of every text).
    void setPlainShaping(bool on) const;

    // Cells kept per generation; two generations are kept.
    static constexpr int generationSize = 6000;

private:
    struct Key {
        QString text;
        QFont font;
        int width = 0;
        int alignment = 0;
        bool operator==(const Key &o) const
        {
            return width == o.width && alignment == o.alignment && text == o.text && font == o.font;
        }
    };
    friend size_t qHash(const Key &k, size_t seed) { return qHashMulti(seed, k.text, k.width, k.alignment); }
    // A text's entry: null when the text is cut or has several lines.
    using Laid = std::shared_ptr<const Text>;
    const Text *laidOut(const Key &key) const;

    mutable QHash<Key, Laid> m_recent;
    mutable QHash<Key, Laid> m_older;
    mutable std::vector<Laid> m_dropping; // out of both generations, not yet freed
    mutable bool m_plainShaping = true;
    mutable Text m_placed; // the last text placed from its font's table
};

} // namespace ui
