#pragma once

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

class QTextLayout;

namespace ui {

// A text laid out by the toolkit on one line `width` pixels wide and aligned in it, as a grid cell
// lays out its text (the fonts' tables below are read from the same layout); null when the text
// takes more than one line.
std::unique_ptr<QTextLayout> layOutCellLine(const QString &text, const QFont &font, int width, Qt::Alignment alignment);

// How a font places its plain characters (the printable ASCII ones and the Romanian letters), read
// once from the toolkit's own layout of every pair of them in a row: a one-line text made only of
// them is then placed glyph by glyph exactly where the toolkit's layout would put it, without
// laying it out again. Pairs the font joins or replaces (ligatures such as "fi", contextual forms)
// and characters the font lacks are left to the toolkit's layout, as are texts ending in a space.
class PlainShaping {
public:
    explicit PlainShaping(const QFont &font);

    // Whether the font's plain characters could be read at all.
    bool usable() const { return m_usable; }

    // The text placed on one line `width` pixels wide with the alignment given (left, right or
    // centred): its glyphs and their positions from the top left of the line, and what the layout
    // calls the line's natural width (the last glyph's overhang included). False for a text this
    // cannot place as the layout would.
    bool place(QStringView text, int width, Qt::Alignment alignment, std::vector<quint32> *glyphs,
               std::vector<QPointF> *positions, qreal *naturalWidth) const;
    // The font the glyphs are of.
    const QRawFont &rawFont() const { return m_raw; }
    // The height of the layout of one line of the font's plain characters.
    qreal lineHeight() const { return m_height; }

    // The fonts whose texts can be placed this way: no decoration, spacing or capitals changed.
    static bool suits(const QFont &font);

    static constexpr int slotCount = 95 + 14; // ' '..'~' and the Romanian letters

private:
    static int slotOf(char16_t c);
    static char16_t charOf(int slot);
    static bool isLetter(int slot);

    // One script's table: Latin for texts with a letter, Common for digits and signs only.
    struct Table {
        std::vector<qint32> pair;                // advance of a followed by b, in 1/64 px, at [a * slotCount + b]
        std::array<qint32, slotCount> last{};        // advance of a at the end of a text
        std::array<qint32, slotCount> overhang{};    // what the layout adds to the natural width when a ends it
        std::array<quint32, slotCount> glyph{};
        std::array<bool, slotCount> known{};
    };
    void read(Table &table, const std::vector<int> &chars, bool latin);
    void readRow(Table &table, const std::vector<int> &row, bool latin);

    QFont m_font;
    QRawFont m_raw;
    Table m_latin, m_common;
    qreal m_height = 0;
    qreal m_ascent = 0;
    bool m_usable = false;
};

} // namespace ui
