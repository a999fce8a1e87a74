#include "ui/data_grid.h"
#include "ui/grid_format.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using db::ColType;
using db::RowSet;
using namespace ui;

namespace {

// Articles as a shop has them: a long name, a bar code, a short code, the day and time of entry.
RowSet articles()
{
    RowSet::Builder b;
    b.addColumn(QStringLiteral("articol"), ColType::Text);
    b.addColumn(QStringLiteral("cod_ean"), ColType::Text);
    b.addColumn(QStringLiteral("um"), ColType::Text);
    b.addColumn(QStringLiteral("grupa"), ColType::Text);
    b.addColumn(QStringLiteral("data"), ColType::Date);
    b.addColumn(QStringLiteral("data_ins"), ColType::DateTime);
    b.addColumn(QStringLiteral("descriere"), ColType::Text);
    const struct {
        const char *name, *ean, *group;
    } rows[] = {
        {"Caiet A4 matematică 80 file copertă cartonată", "5941234567890", "Papetărie"},
        {"Caiet A5 dictando", "5940000000017", "Papetărie"},
        {"Apă minerală carbogazoasă 2 l", "5941111111116", "Băuturi"},
        {"Brânză telemea de vacă", "5942222222222", "Lactate"},
    };
    for (const auto &r : rows) {
        b.set(0, QString::fromUtf8(r.name));
        b.set(1, QString::fromLatin1(r.ean));
        b.set(2, QStringLiteral("buc"));
        b.set(3, QString::fromUtf8(r.group));
        b.set(4, QDate(2026, 11, 25));
        b.set(5, QDateTime(QDate(2026, 11, 25), QTime(20, 8, 3)));
        b.set(6, QString(400, QLatin1Char('m')));
        b.endRow();
    }
    return b.finish();
}

QList<ColumnSpec> articleColumns()
{
    QList<ColumnSpec> c;
    c << ColumnSpec{QStringLiteral("articol"), QStringLiteral("Articol")};
    c << ColumnSpec{QStringLiteral("cod_ean"), QStringLiteral("Cod bare")};
    c << ColumnSpec{QStringLiteral("um"), QStringLiteral("Unitatea de masura")};
    c << ColumnSpec{QStringLiteral("grupa"), QStringLiteral("Grupa")};
    c << ColumnSpec{QStringLiteral("data"), QStringLiteral("Data")};
    c << ColumnSpec{QStringLiteral("data_ins"), QStringLiteral("DataIns")};
    c << ColumnSpec{QStringLiteral("descriere"), QStringLiteral("Descriere")};
    return c;
}

QStringList shownArticles(const DataGrid &g)
{
    QStringList out;
    for (const GridLine &l : g.lines(true))
        if (l.kind == GridLine::Data)
            out << g.cellText(l.index, 0);
    return out;
}

// A key as typed on a Romanian keyboard: letters beyond ASCII come as the text of a key without a code.
void typeInto(QWidget *w, const QString &text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 128) {
            QTest::keyClick(w, ch.toLatin1());
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

} // namespace

// Columns without a width of their own take the width of their caption and of the values of the
// first page, up to a limit; a column the form sized and a restored layout keep theirs.
TEST(DataGridColumns, DefaultWidthsFitCaptionAndFirstPageWithinALimit)
{
    QList<ColumnSpec> columns = articleColumns();
    columns[3].width = 77; // the form's own
    DataGrid g;
    g.setColumns(columns);
    g.setRows(articles());
    g.resize(1300, 500);
    g.show();
    QApplication::processEvents();
    QHeaderView *h = g.view()->header();
    const QFontMetrics cells(g.view()->font());
    const QFontMetrics captions(h->font());
    const auto widest = [&](int column) {
        int w = captions.horizontalAdvance(g.captionOf(g.columns()[column].field));
        for (int p = 0; p < g.visibleRowCount(); ++p)
            w = std::max(w, cells.horizontalAdvance(g.cellText(p, column)));
        return w;
    };
    for (int column : {0, 1, 2, 4, 5}) {
        EXPECT_GT(h->sectionSize(column), widest(column)) << column;
        EXPECT_LE(h->sectionSize(column), DataGrid::autoWidthLimit) << column;
    }
    EXPECT_GT(h->sectionSize(0), 100); // the long article name
    EXPECT_EQ(h->sectionSize(3), 77);
    EXPECT_EQ(h->sectionSize(6), DataGrid::autoWidthLimit); // a long text stops at the limit

    // A restored layout's widths stand through new rows.
    h->resizeSection(0, 150);
    const QByteArray layout = g.saveLayout();
    DataGrid restored;
    restored.setColumns(columns);
    restored.restoreLayout(layout);
    restored.setRows(articles());
    EXPECT_EQ(restored.view()->header()->sectionSize(0), 150);
    EXPECT_EQ(restored.view()->header()->sectionSize(1), h->sectionSize(1));
}

// A date or date-time column is never cut in its default width, in the first column of a grouped
// grid too, where its rows are indented.
TEST(DataGridColumns, DatesAreNeverCutInTheirDefaultWidth)
{
    QList<ColumnSpec> columns = articleColumns();
    columns.move(5, 0);
    columns.move(5, 0); // data, data_ins, articol, ...
    DataGrid g;
    g.setColumns(columns);
    g.setRows(articles());
    g.resize(1300, 500);
    g.show();
    const QFontMetrics cells(g.view()->font());
    const QString day = displayText(QDate(2026, 11, 25), ColType::Date, QString());
    const QString moment = displayText(QDateTime(QDate(2026, 11, 25), QTime(20, 8, 3)), ColType::DateTime, QString());
    for (const QStringList &groups : {QStringList{}, QStringList{QStringLiteral("grupa")},
                                      QStringList{QStringLiteral("grupa"), QStringLiteral("um")}}) {
        g.setGroupBy(groups);
        g.expandAll();
        QApplication::processEvents();
        const QModelIndex first = g.model()->indexOfPosition(0, 0);
        // the cell's own room, after the tree's indentation
        EXPECT_GE(g.view()->visualRect(first).width(), cells.horizontalAdvance(day) + 8) << groups.size();
        EXPECT_GE(g.view()->visualRect(first.siblingAtColumn(1)).width(), cells.horizontalAdvance(moment) + 8)
            << groups.size();
    }
}

// What is typed in a filter box filters the grid as it is typed, without leaving the box; the box
// keeps what was typed.
TEST(DataGridColumns, TheFilterRowFiltersAsTheOperatorTypes)
{
    DataGrid g;
    g.setColumns(articleColumns());
    g.setRows(articles());
    g.resize(1000, 400);
    g.show();
    g.setFilterRowVisible(true);
    QLineEdit *box = g.findChildren<QLineEdit *>().at(0);
    g.activateWindow();
    box->setFocus();
    const struct {
        const char *typed;
        QStringList shown;
    } steps[] = {
        {"caiet a", {"Caiet A4 matematică 80 file copertă cartonată", "Caiet A5 dictando"}},
        {"5", {"Caiet A5 dictando"}},
    };
    QString typed;
    for (const auto &s : steps) {
        typeInto(box, QString::fromUtf8(s.typed));
        typed += QString::fromUtf8(s.typed);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shownArticles(g) == s.shown; }, 3000))
            << s.typed << ": " << shownArticles(g).join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(box->text(), typed);
    }
    // letters of the language, and the box emptied key by key shows every row again
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    typeInto(box, QStringLiteral("apă"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownArticles(g) == QStringList{"Apă minerală carbogazoasă 2 l"}; }, 3000))
        << shownArticles(g).join(QLatin1Char('|')).toStdString();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(box, Qt::Key_Backspace);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownArticles(g).size() == 4; }, 3000));
    EXPECT_TRUE(box->text().isEmpty());
    EXPECT_TRUE(g.engine().filter().isEmpty());
}
