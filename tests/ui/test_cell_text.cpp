// A cell's text placed from its font's table of plain characters looks exactly as the toolkit's
// layout of it, and is cut (left to the style) at exactly the same widths.

#include "ui/grid_cell_text.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <gtest/gtest.h>

#include <cmath>

using namespace ui;

namespace {

struct Drawn {
    QImage image;
    bool fits = false;
    bool fromTable = false;
};

Drawn draw(const CellTextCache &cache, const QString &text, const QFont &font, int width, Qt::Alignment alignment)
{
    Drawn d;
    d.image = QImage(width + 24, 32, QImage::Format_ARGB32_Premultiplied);
    d.image.fill(Qt::white);
    QPainter painter(&d.image);
    const QRect cell(12, 5, width, 22);
    QPointF at;
    const CellTextCache::Text *laid =
        cache.fitting(text, font, cell, alignment | Qt::AlignVCenter, QApplication::style(), nullptr, &at);
    d.fits = laid;
    if (laid) {
        d.fromTable = laid->placedFromTable();
        CellTextCache::draw(&painter, cell, Qt::black, *laid, at);
    }
    return d;
}

QList<QFont> fonts()
{
    QFont plain = QApplication::font();
    QFont bold = plain;
    bold.setBold(true);
    QFont italic = plain;
    italic.setItalic(true); // glyphs reaching past their advance at the end of a text
    QFont large = plain;
    large.setPointSizeF(plain.pointSizeF() * 1.5);
    QFont unkerned = plain;
    unkerned.setKerning(false);
    return {plain, bold, italic, large, unkerned};
}

// Every text at widths around the one where it stops fitting, left, right and centred: the same
// pixels and the same cut from the table as from the layout.
void expectAsLaidOut(const QStringList &texts, int *fromTable)
{
    const CellTextCache table, layout;
    layout.setPlainShaping(false);
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    for (const QFont &font : fonts()) {
        const QFontMetricsF metrics(font);
        for (const QString &text : texts) {
            const int natural = int(std::ceil(metrics.horizontalAdvance(text))) + 2 * margin;
            for (int width = std::max(1, natural - 3); width <= natural + 3; ++width)
                for (const Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter}) {
                    const Drawn a = draw(table, text, font, width, alignment);
                    const Drawn b = draw(layout, text, font, width, alignment);
                    ASSERT_EQ(a.fits, b.fits) << qPrintable(text) << " " << qPrintable(font.toString()) << " width " << width;
                    ASSERT_EQ(a.image, b.image) << qPrintable(text) << " " << qPrintable(font.toString()) << " width " << width
                                                << " alignment " << int(alignment);
                    EXPECT_FALSE(b.fromTable);
                    *fromTable += a.fromTable;
                }
        }
    }
}

} // namespace

TEST(CellText, TextsPlacedFromTheFontsTableLookAsLaidOut)
{
    const QStringList texts{
        QStringLiteral("1.234.567,89"), QStringLiteral("-0,01"), QStringLiteral("31.12.2024"), QStringLiteral("100%"),
        QStringLiteral("AVATAR"), QStringLiteral("Te Ya VA"), QStringLiteral("Făină albă 250 g"),
        QStringLiteral("ȘȚĂÎÂ șțăîâ Şţ"), QStringLiteral("office fifty"), QStringLiteral("  12"),
        QStringLiteral("trailing "), QStringLiteral("x"), QStringLiteral("TVA: 19% (a/b) [x] {y} ~"),
        QStringLiteral("Ärger über Öl"), QStringLiteral("Agent Ștefănescu Ioana"), QStringLiteral("ART01234"),
        QStringLiteral("W.A.V.E. 7/7")};
    int fromTable = 0;
    expectAsLaidOut(texts, &fromTable);
    EXPECT_GT(fromTable, 0) << "no text was placed from a table";
}

TEST(CellText, RandomPlainTextsLookAsLaidOut)
{
    // the plain characters with the letters, digits and signs of sums and names more often
    const QString common = QStringLiteral("0123456789.,-  aeiouAEIOUăâîșțĂÂÎȘȚ");
    QString all = common;
    for (char16_t c = 0x20; c <= 0x7e; ++c)
        all += QChar(c);
    all += QStringLiteral("şţŞŢ");
    quint32 seed = 7;
    const auto next = [&seed](quint32 n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    QStringList texts;
    for (int i = 0; i < 150; ++i) {
        QString t;
        const int length = 1 + int(next(18));
        for (int j = 0; j < length; ++j)
            t += next(2) ? common[qsizetype(next(quint32(common.size())))] : all[qsizetype(next(quint32(all.size())))];
        texts << t;
    }
    int fromTable = 0;
    expectAsLaidOut(texts, &fromTable);
    EXPECT_GT(fromTable, 0);
}
