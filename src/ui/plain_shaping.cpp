#include "ui/plain_shaping.h"

#include <QStyle>
#include <QTextLayout>
#include <QTextOption>

#include <climits>
#include <cmath>

namespace ui {

namespace {

constexpr qint32 none = INT32_MIN;
// the Romanian letters after the printable ASCII characters, with their comma and cedilla forms
constexpr char16_t romanian[] = {u'ă', u'â', u'î', u'ș', u'ț', u'Ă', u'Â', u'Î', u'Ș', u'Ț', u'ş', u'ţ', u'Ş', u'Ţ'};
static_assert(std::size(romanian) == PlainShaping::slotCount - 95);
// rows read in one layout: well under the length at which the layout splits a run of one script
constexpr int rowLength = 1000;

qint32 fixed(qreal v)
{
    return qint32(std::lround(v * 64));
}

// The toolkit's layout of one line of text, as a cell's text is laid out.
struct Shaped {
    QGlyphRun run;
    qreal advance = 0;
    qreal natural = 0;
    qreal height = 0;
};

bool shape(const QString &text, const QFont &font, Shaped *out)
{
    const std::unique_ptr<QTextLayout> layout = layOutCellLine(text, font, 100000, Qt::AlignLeft);
    if (!layout)
        return false;
    const QList<QGlyphRun> runs = layout->glyphRuns();
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != text.size())
        return false;
    const QTextLine line = layout->lineAt(0);
    out->run = runs[0];
    out->advance = line.horizontalAdvance();
    out->natural = line.naturalTextWidth();
    out->height = layout->boundingRect().height();
    return true;
}

// Every ordered pair of 0..k-1 once, as one sequence of k * k + 1 symbols.
std::vector<int> everyPair(int k)
{
    std::vector<int> a(size_t(std::max(3, 2 * k)), 0), sequence;
    const auto db = [&](auto &&self, int t, int p) -> void {
        if (t > 2) {
            if (2 % p == 0)
                sequence.insert(sequence.end(), a.begin() + 1, a.begin() + p + 1);
            return;
        }
        a[size_t(t)] = a[size_t(t - p)];
        self(self, t + 1, p);
        for (int j = a[size_t(t - p)] + 1; j < k; ++j) {
            a[size_t(t)] = j;
            self(self, t + 1, t);
        }
    };
    db(db, 1, 1);
    if (!sequence.empty())
        sequence.push_back(sequence.front());
    return sequence;
}

} // namespace

std::unique_ptr<QTextLayout> layOutCellLine(const QString &text, const QFont &font, int width, Qt::Alignment alignment)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(QStyle::visualAlignment(Qt::LeftToRight, alignment));
    layout->setTextOption(option);
    layout->setCacheEnabled(true); // keeps the shaped glyphs for drawing
    layout->beginLayout();
    QTextLine line = layout->createLine();
    bool one = line.isValid();
    if (one) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
        one = !layout->createLine().isValid();
    }
    layout->endLayout();
    return one ? std::move(layout) : nullptr;
}

int PlainShaping::slotOf(char16_t c)
{
    if (c >= 0x20 && c <= 0x7e)
        return c - 0x20;
    for (size_t i = 0; i < std::size(romanian); ++i)
        if (romanian[i] == c)
            return int(95 + i);
    return -1;
}

char16_t PlainShaping::charOf(int slot)
{
    return slot < 95 ? char16_t(0x20 + slot) : romanian[slot - 95];
}

bool PlainShaping::isLetter(int slot)
{
    const char16_t c = charOf(slot);
    return slot >= 95 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool PlainShaping::suits(const QFont &font)
{
    return !font.underline() && !font.overline() && !font.strikeOut() && font.letterSpacing() == 0
        && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
}

PlainShaping::PlainShaping(const QFont &font) : m_font(font)
{
    if (!suits(font))
        return;
    const QRawFont raw = QRawFont::fromFont(font);
    std::vector<int> all, signs;
    for (int s = 0; s < slotCount; ++s)
        if (raw.isValid() && raw.supportsCharacter(charOf(s))) {
            all.push_back(s);
            if (!isLetter(s))
                signs.push_back(s);
        }
    read(m_latin, all, true);
    read(m_common, signs, false);
    m_usable = m_raw.isValid() && m_height > 0;
}

void PlainShaping::read(Table &table, const std::vector<int> &chars, bool latin)
{
    table.pair.assign(size_t(slotCount) * slotCount, none);
    // each character alone at the end of a text: its glyph, advance and overhang
    std::vector<int> known;
    for (const int s : chars) {
        QString text(charOf(s));
        if (latin)
            text.prepend(u'x'); // read in a text of Latin script, as the letters' texts are
        Shaped shaped;
        if (!shape(text, m_font, &shaped))
            continue;
        const QPointF at = shaped.run.positions().constLast();
        if (!m_raw.isValid()) {
            m_raw = shaped.run.rawFont();
            m_height = shaped.height;
            m_ascent = at.y();
        }
        if (shaped.run.rawFont() != m_raw || shaped.height != m_height || at.y() != m_ascent)
            continue;
        table.glyph[size_t(s)] = shaped.run.glyphIndexes().constLast();
        table.last[size_t(s)] = fixed(shaped.advance) - fixed(at.x());
        table.overhang[size_t(s)] = fixed(shaped.natural) - fixed(shaped.advance);
        table.known[size_t(s)] = true;
        known.push_back(s);
    }
    if (known.empty())
        return;
    // every pair of them in a row, read a row at a time
    const std::vector<int> order = everyPair(int(known.size()));
    std::vector<int> row;
    for (size_t i = 0; i < order.size(); i += rowLength - 1) {
        row.clear();
        for (size_t j = i; j < std::min(order.size(), i + rowLength); ++j)
            row.push_back(known[size_t(order[j])]);
        if (row.size() >= 2)
            readRow(table, row, latin);
    }
}

void PlainShaping::readRow(Table &table, const std::vector<int> &row, bool latin)
{
    QString text;
    if (latin)
        text += u'x';
    for (const int s : row)
        text += charOf(s);
    const int first = latin ? 1 : 0;
    Shaped shaped;
    bool plain = shape(text, m_font, &shaped) && shaped.run.rawFont() == m_raw;
    if (plain) {
        // each glyph as the character has it alone: nothing joined or replaced by its neighbours
        const QList<quint32> glyphs = shaped.run.glyphIndexes();
        const QList<QPointF> positions = shaped.run.positions();
        for (size_t i = 0; plain && i < row.size(); ++i)
            plain = glyphs[qsizetype(first + i)] == table.glyph[size_t(row[i])]
                && positions[qsizetype(first + i)].y() == m_ascent;
        if (plain) {
            for (size_t i = 0; i + 1 < row.size(); ++i)
                table.pair[size_t(row[i]) * slotCount + size_t(row[i + 1])] =
                    fixed(positions[qsizetype(first + i + 1)].x()) - fixed(positions[qsizetype(first + i)].x());
            return;
        }
    }
    // something in the row is not plain: each half is read on its own, down to the pair itself
    if (row.size() <= 2)
        return;
    const size_t middle = row.size() / 2;
    readRow(table, std::vector<int>(row.begin(), row.begin() + qsizetype(middle) + 1), latin);
    readRow(table, std::vector<int>(row.begin() + qsizetype(middle), row.end()), latin);
}

bool PlainShaping::place(QStringView text, int width, Qt::Alignment alignment, std::vector<quint32> *glyphs,
                         std::vector<QPointF> *positions, qreal *naturalWidth) const
{
    const qsizetype n = text.size();
    if (!m_usable || n == 0 || text.back() == u' ')
        return false;
    const Qt::Alignment horizontal = QStyle::visualAlignment(Qt::LeftToRight, alignment) & Qt::AlignHorizontal_Mask;
    if (horizontal & Qt::AlignJustify)
        return false;
    glyphs->resize(size_t(n));
    positions->resize(size_t(n));
    // the glyphs' slots first: a character the table lacks ends it before anything is placed
    bool letter = false;
    for (qsizetype i = 0; i < n; ++i) {
        const int s = slotOf(text[i].unicode());
        if (s < 0)
            return false;
        (*glyphs)[size_t(i)] = quint32(s);
        letter = letter || isLetter(s);
    }
    const Table &t = letter ? m_latin : m_common;
    qint64 x = 0;
    int s = int((*glyphs)[0]);
    for (qsizetype i = 0; i < n; ++i) {
        if (!t.known[size_t(s)])
            return false;
        (*positions)[size_t(i)] = QPointF(qreal(x) / 64, m_ascent);
        const int next = i + 1 < n ? int((*glyphs)[size_t(i + 1)]) : -1;
        const qint32 advance = next >= 0 ? t.pair[size_t(s) * slotCount + size_t(next)] : t.last[size_t(s)];
        if (advance == none)
            return false;
        x += advance;
        (*glyphs)[size_t(i)] = t.glyph[size_t(s)];
        if (next < 0)
            *naturalWidth = qreal(x + t.overhang[size_t(s)]) / 64;
        s = next;
    }
    // placed in the line as the layout aligns a line: by its advance, centred in whole 64ths
    const qint64 room = qint64(width) * 64;
    qint64 offset = 0;
    if (horizontal & Qt::AlignRight)
        offset = room - x;
    else if (horizontal & Qt::AlignHCenter)
        offset = (room - x) / 2;
    if (offset != 0)
        for (QPointF &p : *positions)
            p.rx() += qreal(offset) / 64; // both whole 64ths: the sum is exact
    return true;
}

} // namespace ui
