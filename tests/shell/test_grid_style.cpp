/*
 * Drives the layout store window against a test database and real grids: the tests arrange a
 * SalesGrid, seed rows with addRow(), open the window for a key with showGridStyle() and act on
 * its buttons and cells. What happened is read from three places: state() for the grid, stored()
 * or SQL for the table, and h.sink for the messages shown. Changes typed into the list stay
 * pending until something makes the store write them, so several tests look before and after that
 * step. Rows belong to their creator, and the login name in gl().glUser decides which ones may be
 * written.
 */
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "shell/frm_grid_style.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/close_guard.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"
#include "ui/radio_group.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using shell::frmGridStyle;
using shell::gl;
using shell::GridStyleRows;
using shell::TfrmGridStyle;
using testing_support::Harness;
using testing_support::pg;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;
using ui::DataGrid;

namespace {

// Taken from the window's own class, so the tests compare whole messages without repeating their
// wording.
const QString modifyMsg = QString::fromUtf8(TfrmGridStyle::modifyMessage);
const QString deleteMsg = QString::fromUtf8(TfrmGridStyle::deleteMessage);
const QString invalidMsg = QString::fromUtf8(TfrmGridStyle::invalidMessage);

// Two partners with two rows each, and one article shared by both, so grouping by partner and
// grouping by article give different trees. One row has a cant of 1, just low enough to be dropped
// by the filter in arrange().
db::RowSet salesRows()
{
    db::RowSet::Builder b;
    b.addColumn(QStringLiteral("partener"), db::ColType::Text);
    b.addColumn(QStringLiteral("articol"), db::ColType::Text);
    b.addColumn(QStringLiteral("cant"), db::ColType::Double);
    b.addColumn(QStringLiteral("valoare"), db::ColType::Double);
    const struct {
        const char *partener, *articol;
        double cant, valoare;
    } rows[] = {{"ALFA SRL", "Șurub", 2, 20.5}, {"ALFA SRL", "Piuliță", 1, 3},
                {"BETA SA", "Șurub", 5, 51},    {"BETA SA", "Cui", 10, 7.5}};
    for (const auto &r : rows) {
        b.set(0, QString::fromUtf8(r.partener));
        b.set(1, QString::fromUtf8(r.articol));
        b.set(2, r.cant);
        b.set(3, r.valoare);
        b.endRow();
    }
    return b.finish();
}

QList<ui::ColumnSpec> salesColumns()
{
    QList<ui::ColumnSpec> cols;
    for (const char *f : {"partener", "articol", "cant", "valoare"}) {
        ui::ColumnSpec c;
        c.field = QLatin1String(f);
        cols << c;
    }
    return cols;
}

// A grid of an analysis as it opens.
struct SalesGrid {
    DataGrid grid;
    SalesGrid()
    {
        grid.setRows(salesRows());
        reset();
    }
    // Puts the arrangement back but leaves the rows alone. Tests call it between saving and
    // restoring, so that what they see afterwards can only come from the stored layout. Group
    // footers go off as well, which makes it visible that a restore turns them on.
    void reset()
    {
        grid.setColumns(salesColumns());
        grid.setSort({});
        grid.setFilter({});
        grid.setGroupBy({});
        grid.setGroupFootersVisible(false);
    }
    // The operator's arrangement: a column hidden, one moved to the front, grouping, sorting,
    // a filter and summaries.
    void arrange(const QString &hidden, const QString &first, const QString &group)
    {
        QHeaderView *h = grid.view()->header();
        h->hideSection(grid.columnIndex(hidden));
        // moveSection() counts by position on screen, not by column number, so the number is
        // converted first. The two differ as soon as a column has been moved.
        h->moveSection(h->visualIndex(grid.columnIndex(first)), 0);
        grid.column(QStringLiteral("valoare")).footer = ui::SummaryKind::Sum;
        // This only chooses the sum for the group footers; it does not show them. An arranged grid
        // therefore still reports groupFootersVisible() as false until a layout is restored.
        grid.column(QStringLiteral("valoare")).groupFooter = ui::SummaryKind::Sum;
        grid.setSort({{QStringLiteral("cant"), Qt::DescendingOrder}});
        // Strictly greater than 1: the ALFA row of "Piuliță" with cant 1 drops out and three of
        // the four rows remain. Both partners keep at least one row, so grouping by partner still
        // gives two groups.
        grid.setFilter({{QStringLiteral("cant"), ui::FilterOp::Greater, 1}});
        grid.setGroupBy({group});
    }
};

// What the operator sees of a grid's arrangement.
QString state(const DataGrid &g)
{
    // Whether group footers are shown is not part of this text, so tests that care about it ask
    // groupFootersVisible() separately.
    QStringList cols;
    // Only visible columns, in screen order: a hidden column is recognised by its absence and a
    // moved one by its place.
    for (int c : g.visibleColumnOrder())
        cols << g.columns()[c].field + QLatin1Char('/') + ui::summaryKindName(g.columns()[c].footer) + QLatin1Char('/')
                + ui::summaryKindName(g.columns()[c].groupFooter);
    QStringList sort;
    for (const ui::SortKey &k : g.engine().sort())
        sort << k.field + (k.order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString());
    QStringList filter;
    for (const ui::FilterCondition &f : g.engine().filter())
        filter << f.field + QLatin1Char(' ') + QString::number(int(f.op)) + QLatin1Char(' ') + f.value.toString();
    // The four texts go in through one arg() call, which does not look for markers inside the
    // texts it has just inserted. The row count then takes the marker left over, %5.
    return QStringLiteral("cols=%1 sort=%2 filter=%3 group=%4 rows=%5")
        .arg(cols.join(QLatin1Char(',')), sort.join(QLatin1Char(',')), filter.join(QLatin1Char(',')),
             g.engine().groupBy().join(QLatin1Char(',')))
        .arg(g.visibleRowCount());
}

int groupFooterLines(const DataGrid &g)
{
    int n = 0;
    // The comparison counts as 0 or 1, so the sum is the number of footer lines.
    for (const ui::GridLine &l : g.lines(true))
        n += l.kind == ui::GridLine::GroupFooter;
    return n;
}

} // namespace

// The window is one shared object, and the login state and the clock are global too, so they are
// set before each test and put back after it. The scratch database, the home folder and the tag
// counter are members, and GoogleTest builds a new fixture object for each test, so they start
// fresh.
class GridStyle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The operator's Documents folder lives in a folder of the test's own.
        qputenv("HOME", home.path().toUtf8());
        // Qt on Linux reads user-dirs.dirs from the configuration folder, and an entry there could
        // send Documents outside the test's folder even with HOME changed.
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toUtf8());
        dm = std::make_unique<db::TdmKUV>();
        dm->configureConnections(pg().host, db.name(), pg().port);
        shell::resetLoginState();
        // Set after the reset, so that the test starts from a known login state with this name in
        // it. Rows created by "KUV" are the operator's own in the tests below; "ANA" stands for
        // somebody else.
        gl().glUser = QStringLiteral("KUV");
        // The date is fixed because new rows are dated today and the tests expect 2024-03-15.
        // addRow() counts its days back from the same date.
        platform::setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 0)); });
    }
    void TearDown() override
    {
        // The next test then gets a new window, without the current row, filter or pending change
        // of this one. TearDown runs before the fixture's members are destroyed, so dm and the
        // database still exist while the window goes.
        ui::FormRegistry::instance().remove(QStringLiteral("TfrmGridStyle"));
        platform::setClock({});
        shell::resetLoginState();
    }

    // A row of grid_style; returns a number of its own, kept in grid_style_lo (which the store reads
    // and never writes), by which stored() finds the row again.
    int addRow(const QString &key, const QString &name, const QString &owner, const QVariant &layout,
               const QVariant &legacy = QVariant(), const QVariant &discontinued = false, int daysAgo = 0)
    {
        // An invalid QVariant is replaced by a null of the right type, which the database receives
        // as NULL; that is how rows without layout, text or flag are made. daysAgo is subtracted
        // from 2024-03-15, so 30 gives 2024-02-14.
        return scalar(db.name(), QStringLiteral(
            "insert into grid_style (grid_name, style_name, data_creare, emitent, grid_style_string, discontinued, "
            "grid_style_bytea, grid_style_lo) values (:k, :n, date '2024-03-15' - cast(:d as int), :e, :s, "
            "cast(:disc as boolean), convert_to(:b, 'UTF8'), cast(:nr as oid)) returning grid_style_lo"),
            {{"nr", ++lastRow}, {"k", key}, {"n", name}, {"d", daysAgo}, {"e", owner},
             {"s", legacy.isValid() ? legacy : QVariant(QMetaType::fromType<QString>())},
             {"disc", discontinued.isValid() ? discontinued : QVariant(QMetaType::fromType<bool>())},
             {"b", layout.isValid() ? layout : QVariant(QMetaType::fromType<QString>())}})
            .toInt();
    }

    // A row as "name|owner|date|string|discontinued|layout" (layout as text).
    QString stored(int id)
    {
        // NULL is spelled out as "<null>", so it can be told from an empty text or from the single
        // blank the store writes. Tests pick parts by number: 0 is the name, 4 the flag, and
        // section('|', 5) runs to the end, which keeps a layout whole even if it contains a bar.
        const db::RowSet rs = sql(db.name(), QStringLiteral(
            "select coalesce(style_name, '<null>'), emitent, data_creare::text, coalesce(grid_style_string, '<null>'), "
            "coalesce(discontinued::text, '<null>'), coalesce(convert_from(grid_style_bytea, 'UTF8'), '<null>') "
            "from grid_style where grid_style_lo = cast(:id as oid)"), {{"id", id}});
        // No row with this tag means that it was deleted. An update cannot cause this, because the
        // tag column is left as it was.
        if (rs.isEmpty())
            return QStringLiteral("<deleted>");
        QStringList parts;
        for (int c = 0; c < rs.columnCount(); ++c)
            parts << rs.text(0, c);
        return parts.join(QLatin1Char('|'));
    }

    // The list's row of a layout name.
    int rowNamed(const QString &name)
    {
        // Returns a row number of the store, not a position on screen, and -1 when the name is not
        // listed. With equal names the first row wins. A null name compares equal to an empty
        // text, so QString() finds a row that has no name yet.
        GridStyleRows *rows = frmGridStyle().rows();
        for (int r = 0; r < rows->rowCount(); ++r)
            if (rows->record(r).styleName.toString() == name)
                return r;
        return -1;
    }
    // Changing the current row is also what leaves the row before it, so a pending change there is
    // written or refused during this call. A failed ASSERT ends only this helper; the calling test
    // goes on.
    void select(const QString &name)
    {
        const int row = rowNamed(name);
        ASSERT_GE(row, 0) << name.toStdString();
        frmGridStyle().setCurrentRow(row);
        ASSERT_EQ(frmGridStyle().currentRow(), row);
    }
    // Types a value into a cell of the list as the operator does.
    void type(const QString &name, const QString &field, const QVariant &value, int role = Qt::EditRole)
    {
        DataGrid *list = frmGridStyle().list();
        const int row = rowNamed(name);
        ASSERT_GE(row, 0) << name.toStdString();
        // The list may show its rows in another order than the store holds them, so the row number
        // is turned into a screen position before the cell is addressed.
        const QModelIndex idx = list->model()->indexOfPosition(list->engine().positionOf(row), list->columnIndex(field));
        // setData() is called on the model directly, past the view that would normally keep a
        // read-only cell from being edited, so the flag is checked by hand.
        ASSERT_TRUE(list->model()->flags(idx) & Qt::ItemIsEditable) << field.toStdString();
        ASSERT_TRUE(list->model()->setData(idx, value, role));
    }
    QStringList listed()
    {
        QStringList names;
        GridStyleRows *rows = frmGridStyle().rows();
        for (int r = 0; r < rows->rowCount(); ++r)
            names << rows->record(r).styleName.toString();
        // Sorted here so that the tests compare which names are listed, independent of the order
        // in the list.
        names.sort();
        return names;
    }
    // addRow() increments before use, so the first tag is 1001. That keeps clear of the tag 1
    // which one test gives by hand to a row made by the store.
    int lastRow = 1000;
    QString tempFile() const { return home.path() + QStringLiteral("/Documents/temp.ini"); }

    // Members are destroyed in reverse order, so dm goes before the home folder and the database
    // it was configured for. Keep it last.
    Harness h;
    TestDb db;
    QTemporaryDir home;
    std::unique_ptr<db::TdmKUV> dm;
};

TEST_F(GridStyle, WindowShowsTheKeyAndItsCaptions)
{
    SalesGrid g;
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("vanzari"), &g.grid));
    TfrmGridStyle &f = frmGridStyle();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Grid"));
    EXPECT_EQ(f.gridLabel()->text(), QStringLiteral("vanzari"));
    EXPECT_EQ(f.saveButton()->text(), QStringLiteral("Salveaza"));
    EXPECT_EQ(f.restoreButton()->text(), QStringLiteral("Restaureaza"));
    EXPECT_EQ(f.addButton()->text(), QStringLiteral("+"));
    EXPECT_EQ(f.deleteButton()->text(), QStringLiteral("-"));
    EXPECT_EQ(f.filterGroup()->title(), QStringLiteral(" Filtru "));
    EXPECT_EQ((QStringList{f.filterGroup()->itemText(0), f.filterGroup()->itemText(1), f.filterGroup()->itemText(2)}),
              (QStringList{"active", "inactive", "toate"}));
    // The window opens on "toate", the third choice, so inactive layouts are listed from the
    // start.
    EXPECT_EQ(f.filterGroup()->itemIndex(), 2);
    QStringList captions, editable;
    // Caption and editability are collected in one pass over the same column order, so the two
    // lists below match position by position: only the name and the inactive tick can be changed
    // by hand.
    for (int c : f.list()->visibleColumnOrder()) {
        captions << f.list()->caption(c);
        editable << (f.list()->columns()[c].editable ? QStringLiteral("e") : QStringLiteral("-"));
    }
    EXPECT_EQ(captions, (QStringList{"style_name", "data_creare", "emitent", "inactiv"}));
    EXPECT_EQ(editable, (QStringList{"e", "-", "-", "e"}));
    // The demo's three layouts of the key, and only those.
    EXPECT_EQ(listed(), (QStringList{"Pe articole", "Pe parteneri", "Vechi"}));
    // frmGridStyle() returns the same window on a second call. The tests rely on this when they
    // keep a reference to it over several showGridStyle() calls.
    EXPECT_EQ(&f, &frmGridStyle());
}

TEST_F(GridStyle, SavedLayoutComesBackWithGroupFootersAfterAReset)
{
    SalesGrid g;
    g.arrange(QStringLiteral("articol"), QStringLiteral("valoare"), QStringLiteral("partener"));
    const QString arranged = state(g.grid);
    // Taken before the window is opened, so it is an independent record of what the store should
    // write to the database and to the working file.
    const QByteArray layout = g.grid.saveLayout();
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("rt"), &g.grid));
    ASSERT_EQ(frmGridStyle().rows()->rowCount(), 0);

    // "Salveaza" on the empty list: a new row of the operator, dated today, with the layout.
    frmGridStyle().saveButton()->click();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
    // A row inserted by the store has no tag, so stored() could not find it. The key has only this
    // one row, which makes the update unambiguous.
    sql(db.name(), QStringLiteral("update grid_style set grid_style_lo = 1 where grid_name = 'rt'"));
    EXPECT_EQ(stored(1), QStringLiteral("<null>|KUV|2024-03-15| |false|") + QString::fromUtf8(layout));
    EXPECT_EQ(frmGridStyle().rows()->state(), GridStyleRows::State::Browse);
    ASSERT_EQ(frmGridStyle().rows()->rowCount(), 1);
    // (the tag written behind the store's back makes its row another version: the list is read again)
    frmGridStyle().close();
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("rt"), &g.grid));
    ASSERT_EQ(frmGridStyle().rows()->rowCount(), 1);
    // The working file stays with what was saved.
    QFile tmp(tempFile());
    ASSERT_TRUE(tmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(tmp.readAll(), layout);
    tmp.close();

    g.reset();
    // Guards the check below: if the reset had left the arrangement as it was, the restore would
    // seem to work without doing anything.
    ASSERT_NE(state(g.grid), arranged);
    frmGridStyle().restoreButton()->click();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
    EXPECT_EQ(state(g.grid), arranged);
    EXPECT_TRUE(g.grid.groupFootersVisible());
    EXPECT_EQ(groupFooterLines(g.grid), 2); // ALFA SRL and BETA SA
    // Saving leaves the working file in place, as checked above, while restoring removes it.
    EXPECT_FALSE(QFile::exists(tempFile()));

    // A layout saved with group footers hidden still shows them after a restore.
    g.grid.setGroupFootersVisible(false);
    frmGridStyle().saveButton()->click();
    g.reset();
    frmGridStyle().restoreButton()->click();
    EXPECT_TRUE(g.grid.groupFootersVisible());
    EXPECT_EQ(state(g.grid), arranged);
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
}

TEST_F(GridStyle, OwnRowsAreRenamedAddedSavedAndDeleted)
{
    SalesGrid g;
    const QByteArray plain = g.grid.saveLayout();
    // The row starts with a layout and a blank text, the same form that "Salveaza" writes.
    const int mine = addRow(QStringLiteral("own"), QStringLiteral("A"), QStringLiteral("KUV"), QString::fromUtf8(plain), QStringLiteral(" "));
    const int other = addRow(QStringLiteral("own"), QStringLiteral("B"), QStringLiteral("KUV"), QString::fromUtf8(plain), QStringLiteral(" "));
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("own"), &g.grid));
    TfrmGridStyle &f = frmGridStyle();

    // A rename is written when the row is left.
    type(QStringLiteral("A"), QStringLiteral("style_name"), QStringLiteral("Pe parteneri ș"));
    EXPECT_EQ(f.rows()->state(), GridStyleRows::State::Edit);
    // While the row is in edit the new name lives only in the list; the table still has the old
    // one.
    EXPECT_EQ(stored(mine).section('|', 0, 0), QStringLiteral("A"));
    select(QStringLiteral("B"));
    EXPECT_EQ(f.rows()->state(), GridStyleRows::State::Browse);
    EXPECT_EQ(stored(mine).section('|', 0, 0), QStringLiteral("Pe parteneri ș"));
    // The store and the visible list each have a current row, and both have to arrive on B after
    // the write.
    EXPECT_EQ(f.list()->currentSourceRow(), rowNamed(QStringLiteral("B")));

    // "inactiv" ticked: written when the row is left.
    type(QStringLiteral("B"), QStringLiteral("discontinued"), Qt::Checked, Qt::CheckStateRole);
    select(QStringLiteral("Pe parteneri ș"));
    // Part 4 of the stored text is the flag.
    EXPECT_EQ(stored(other).section('|', 4, 4), QStringLiteral("true"));

    // "Salveaza" on an inactive row of one's own: the layout, a blank text, active again.
    g.arrange(QStringLiteral("cant"), QStringLiteral("articol"), QStringLiteral("articol"));
    // The grid was rearranged after the rows were stored, so the layout found in B afterwards can
    // only come from this save.
    select(QStringLiteral("B"));
    f.saveButton()->click();
    EXPECT_EQ(stored(other), QStringLiteral("B|KUV|2024-03-15| |false|") + QString::fromUtf8(g.grid.saveLayout()));

    // "+": a row of the operator for the key, dated today, written when left.
    f.addButton()->click();
    EXPECT_EQ(f.rows()->state(), GridStyleRows::State::Insert);
    const int added = f.currentRow();
    ASSERT_GE(added, 0);
    EXPECT_EQ(f.rows()->record(added).emitent, QStringLiteral("KUV"));
    EXPECT_EQ(f.rows()->record(added).dataCreare, QDate(2024, 3, 15));
    // The new row has no name yet and is the only such row, so it is found by the empty name.
    type(QString(), QStringLiteral("style_name"), QStringLiteral("Nou"));
    select(QStringLiteral("B"));
    // Looked up by its name, since the store gave the row no tag. The layout is still NULL: adding
    // a row does not save the grid, only "Salveaza" does.
    const db::RowSet rs = sql(db.name(), QStringLiteral(
        "select grid_name, emitent, data_creare::text, grid_style_bytea is null from grid_style where style_name = 'Nou'"));
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.text(0, 0) + rs.text(0, 1) + rs.text(0, 2), QStringLiteral("ownKUV2024-03-15"));
    EXPECT_TRUE(rs.toBool(0, 3));

    // "-" deletes at once; a row being added is only dropped.
    select(QStringLiteral("Pe parteneri ș"));
    f.deleteButton()->click();
    EXPECT_EQ(stored(mine), QStringLiteral("<deleted>"));
    f.addButton()->click();
    f.deleteButton()->click();
    EXPECT_EQ(listed(), (QStringList{"B", "Nou"}));
    // Two of the original and added rows are left, B and "Nou". The row that was dropped while
    // being added never reached the table.
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from grid_style where grid_name = 'own'")).toInt(), 2);
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
}

TEST_F(GridStyle, AnotherOperatorsRowIsRestoredButNeverChanged)
{
    SalesGrid theirs;
    theirs.arrange(QStringLiteral("articol"), QStringLiteral("cant"), QStringLiteral("partener"));
    const QString theirState = state(theirs.grid);
    const QString theirLayout = QString::fromUtf8(theirs.grid.saveLayout());
    const int id = addRow(QStringLiteral("two"), QStringLiteral("Al Anei"), QStringLiteral("ANA"), theirLayout, QStringLiteral(" "));
    // A row of the operator's own under the same key, needed as a place to go when the tests leave
    // the other row.
    addRow(QStringLiteral("two"), QStringLiteral("Al meu"), QStringLiteral("KUV"), theirLayout, QStringLiteral(" "));
    const QString before = stored(id);

    SalesGrid g;
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("two"), &g.grid));
    TfrmGridStyle &f = frmGridStyle();
    const struct {
        const char *action;
        std::function<void()> run;
        QString message;
        bool staysInEdit; // the operator's own typing stays in edit; the store's own change goes back
    } cases[] = {
        {"save", [&] { f.saveButton()->click(); }, modifyMsg, false},
        {"delete", [&] { f.deleteButton()->click(); }, deleteMsg, false},
        {"rename and leave", [&] {
             // Typing into another operator's row is allowed; the refusal comes only when the row
             // is left and the store tries to write it.
             type(QStringLiteral("Al Anei"), QStringLiteral("style_name"), QStringLiteral("Furat"));
             select(QStringLiteral("Al meu"));
             // select() has just seen the current row arrive on "Al meu". The return to the
             // refused row happens later, from the event loop, so the events have to run before
             // the position is checked.
             QCoreApplication::processEvents();
         }, modifyMsg, true},
        {"tick inactiv and leave", [&] {
             type(QStringLiteral("Al Anei"), QStringLiteral("discontinued"), Qt::Checked, Qt::CheckStateRole);
             select(QStringLiteral("Al meu"));
             QCoreApplication::processEvents();
         }, modifyMsg, true},
    };
    for (const auto &c : cases) {
        h.sink->shown.clear();
        select(QStringLiteral("Al Anei"));
        // Clears the arrangement restored by the previous case, so that the restore at the end of
        // this one has something to prove.
        g.reset();
        c.run();
        EXPECT_EQ(h.sink->texts(), QStringList{c.message}) << c.action;
        // Compares the whole row, so a change of the flag, text or layout would show as well as
        // one of the name.
        EXPECT_EQ(stored(id), before) << c.action;
        EXPECT_EQ(f.rows()->state() != GridStyleRows::State::Browse, c.staysInEdit) << c.action;
        if (f.rows()->state() != GridStyleRows::State::Browse) {
            // The operator's own change stays in edit on its row until Esc.
            EXPECT_EQ(f.currentRow(), f.rows()->editRow()) << c.action;
            EXPECT_EQ(f.rows()->record(f.rows()->editRow()).emitent, QStringLiteral("ANA")) << c.action;
            // Esc drops the refused change. Without it the row would stay pending, and the
            // select() further down would bring up the message again.
            QTest::keyClick(f.list()->view(), Qt::Key_Escape);
            EXPECT_EQ(f.rows()->state(), GridStyleRows::State::Browse) << c.action;
        }
        // Also checks the copy in memory: a refused tick must not survive in the list after the
        // row has gone back to browsing.
        EXPECT_EQ(f.rows()->record(rowNamed(QStringLiteral("Al Anei"))).discontinued, QVariant(false)) << c.action;

        // The row can still be restored, with its own layout.
        h.sink->shown.clear();
        select(QStringLiteral("Al Anei"));
        f.restoreButton()->click();
        EXPECT_TRUE(h.sink->texts().isEmpty()) << c.action << h.sink->texts().join(';').toStdString();
        EXPECT_EQ(state(g.grid), theirState) << c.action;
    }
}

TEST_F(GridStyle, LegacyTextIsAppliedAndMovedIntoTheLayoutOnlyForItsCreator)
{
    SalesGrid legacy;
    legacy.arrange(QStringLiteral("partener"), QStringLiteral("valoare"), QStringLiteral("articol"));
    const QString legacyState = state(legacy.grid);
    const QString text = QString::fromUtf8(legacy.grid.saveLayout());

    const struct {
        const char *owner;
        QVariant discontinued;
        bool migrated;
    } cases[] = {
        {"KUV", QVariant(), true},
        {"KUV", true, true},
        {"ANA", QVariant(), false},
    };
    for (const auto &c : cases) {
        // Owner and flag make the keys differ, as in "leg_KUV_" and "leg_KUV_true", so each case
        // sees a list with its own row only.
        const QString key = QStringLiteral("leg_%1_%2").arg(QLatin1String(c.owner)).arg(c.discontinued.toString());
        // The layout column is NULL and the arrangement stands in the old text column. Thirty days
        // back gives 2024-02-14, which shows later that moving the text does not change the date.
        const int id = addRow(key, QStringLiteral("Vechi"), QLatin1String(c.owner), QVariant(), text, c.discontinued, 30);
        const QString before = stored(id);
        SalesGrid g;
        h.sink->shown.clear();
        ASSERT_TRUE(shell::showGridStyle(key, &g.grid));
        select(QStringLiteral("Vechi"));
        frmGridStyle().restoreButton()->click();

        // Holds for the refused case too: the grid takes the arrangement even when the row may not
        // be rewritten.
        EXPECT_EQ(state(g.grid), legacyState) << c.owner;
        EXPECT_TRUE(g.grid.groupFootersVisible()) << c.owner;
        EXPECT_FALSE(QFile::exists(tempFile()));
        if (c.migrated) {
            EXPECT_TRUE(h.sink->texts().isEmpty()) << c.owner << h.sink->texts().join(';').toStdString();
            // After the move the text has become a blank, the layout column holds what the text
            // held, and the flag is false whether it was NULL or true before.
            EXPECT_EQ(stored(id), QStringLiteral("Vechi|%1|2024-02-14| |false|%2").arg(QLatin1String(c.owner), text));
        } else {
            EXPECT_EQ(h.sink->texts(), QStringList{modifyMsg}) << c.owner;
            EXPECT_EQ(stored(id), before) << c.owner;
            // The refused migration leaves nothing pending: no second message later.
            EXPECT_EQ(frmGridStyle().rows()->state(), GridStyleRows::State::Browse);
            // Adding a row would first have to write whatever is pending, so a leftover of the
            // refused move would show up here as a second message.
            frmGridStyle().addButton()->click();
            EXPECT_EQ(h.sink->texts(), QStringList{modifyMsg});
            frmGridStyle().deleteButton()->click();
        }
        // Restored again: now from the layout column when migrated, the same arrangement either way.
        g.reset();
        h.sink->shown.clear();
        select(QStringLiteral("Vechi"));
        frmGridStyle().restoreButton()->click();
        EXPECT_EQ(state(g.grid), legacyState) << c.owner;
        // Another operator's row still has its arrangement only in the old text, so each restore
        // tries the move again and is refused again. A moved row is read from the layout column
        // and stays silent.
        EXPECT_EQ(h.sink->texts().size(), c.migrated ? 0 : 1) << c.owner;
        frmGridStyle().close();
    }
}

TEST_F(GridStyle, UnreadableRowsAreReportedAndLeftAlone)
{
    // Text in a form the grid does not take as a layout. The cases place it once in the layout
    // column and once in the old text column.
    const QString foreign = QStringLiteral("[grid]\nGroupByColumns=partener\n");
    const struct {
        const char *name;
        const char *owner;
        QVariant layout;
        QVariant legacy;
        // True only when both columns hold nothing but NULL or a blank.
        bool saveAllowed; // nothing there to lose
    } cases[] = {
        {"foreign layout", "KUV", foreign, QStringLiteral(" "), false},
        {"foreign layout of another", "ANA", foreign, QStringLiteral(" "), false},
        {"foreign legacy text", "KUV", QVariant(), foreign, false},
        {"foreign legacy of another", "ANA", QVariant(), foreign, false},
        {"broken layout", "KUV", QStringLiteral("{\"kuvGridLayout\": 1, \"filter\": [{\"op\": \"?\"}]}"), QVariant(), false},
        {"only a blank", "KUV", QVariant(), QStringLiteral(" "), true},
        {"nothing at all", "KUV", QVariant(), QVariant(), true},
    };
    SalesGrid g;
    g.arrange(QStringLiteral("articol"), QStringLiteral("valoare"), QStringLiteral("partener"));
    const QString arranged = state(g.grid);
    for (const auto &c : cases) {
        // The distance from the start of the array is the case number, which gives the keys bad0
        // to bad6.
        const QString key = QStringLiteral("bad%1").arg(int(&c - cases));
        const int id = addRow(key, QLatin1String(c.name), QLatin1String(c.owner), c.layout, c.legacy);
        const QString before = stored(id);
        ASSERT_TRUE(shell::showGridStyle(key, &g.grid));
        h.sink->shown.clear();
        select(QLatin1String(c.name));
        frmGridStyle().restoreButton()->click();
        EXPECT_EQ(h.sink->texts(), QStringList{invalidMsg}) << c.name;
        // The restore must fail before it touches the grid: the arrangement made ahead of the loop
        // has to be intact after each case. The "broken layout" case is valid JSON with an unknown
        // operator, so a half-applied layout would show here.
        EXPECT_EQ(state(g.grid), arranged) << c.name;
        EXPECT_FALSE(g.grid.groupFootersVisible()) << c.name;
        EXPECT_EQ(stored(id), before) << c.name;
        EXPECT_FALSE(QFile::exists(tempFile())) << c.name;

        // "Salveaza" keeps what another program wrote.
        h.sink->shown.clear();
        // The login name becomes that of the row's owner just for this click. Otherwise rows of
        // "ANA" would be refused for their owner and the check for unreadable content would not be
        // reached.
        gl().glUser = QLatin1String(c.owner);
        frmGridStyle().saveButton()->click();
        gl().glUser = QStringLiteral("KUV");
        if (c.saveAllowed) {
            EXPECT_TRUE(h.sink->texts().isEmpty()) << c.name;
            // The save goes through because the row held nothing, and the layout written is the
            // arrangement the failed restore left untouched.
            EXPECT_EQ(stored(id).section('|', 5), QString::fromUtf8(g.grid.saveLayout())) << c.name;
        } else {
            EXPECT_EQ(h.sink->texts(), QStringList{invalidMsg}) << c.name;
            EXPECT_EQ(stored(id), before) << c.name;
        }
        EXPECT_EQ(frmGridStyle().rows()->state(), GridStyleRows::State::Browse) << c.name;
    }
    // Another operator's unreadable row: the owner rule answers first, as for any of their rows.
    for (const QVariant &legacy : {QVariant(), QVariant(foreign)}) {
        // The two rounds put the foreign text once into the layout column and once into the old
        // text column. This time the login name stays "KUV".
        const QString key = legacy.isNull() ? QStringLiteral("strain_b") : QStringLiteral("strain_s");
        const int id = addRow(key, QStringLiteral("strain"), QStringLiteral("ANA"), legacy.isNull() ? QVariant(foreign) : QVariant(), legacy);
        const QString before = stored(id);
        ASSERT_TRUE(shell::showGridStyle(key, &g.grid));
        h.sink->shown.clear();
        select(QStringLiteral("strain"));
        frmGridStyle().saveButton()->click();
        // Both rules are broken here, ownership and unreadable content, and the message shows
        // which is asked first.
        EXPECT_EQ(h.sink->texts(), QStringList{modifyMsg}) << key.toStdString();
        EXPECT_EQ(stored(id), before) << key.toStdString();
    }
    // An empty list has nothing to restore.
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("gol"), &g.grid));
    h.sink->shown.clear();
    frmGridStyle().restoreButton()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{invalidMsg});
    EXPECT_EQ(state(g.grid), arranged);
}

TEST_F(GridStyle, NewestLayoutOfTheOperatorIsARowOfItsLatestDay)
{
    // Four different arrangements, so that the one applied at the end can be told from the others.
    SalesGrid a, b, c, d;
    a.arrange(QStringLiteral("articol"), QStringLiteral("valoare"), QStringLiteral("partener"));
    b.arrange(QStringLiteral("partener"), QStringLiteral("cant"), QStringLiteral("articol"));
    c.arrange(QStringLiteral("cant"), QStringLiteral("articol"), QStringLiteral("articol"));
    d.arrange(QStringLiteral("valoare"), QStringLiteral("cant"), QStringLiteral("partener"));
    const auto text = [](SalesGrid &s) { return QString::fromUtf8(s.grid.saveLayout()); };
    addRow(QStringLiteral("art"), QStringLiteral("vechi"), QStringLiteral("KUV"), text(a), QStringLiteral(" "), false, 9);
    addRow(QStringLiteral("art"), QStringLiteral("alaltaieri"), QStringLiteral("KUV"), text(a), QStringLiteral(" "), false, 2);
    // This row is marked inactive and is still the expected answer: the flag plays no part in
    // choosing the newest layout.
    const int newest = addRow(QStringLiteral("art"), QStringLiteral("ieri 2"), QStringLiteral("KUV"), text(b), QStringLiteral(" "), true, 1);
    // Newer than the row expected for "KUV", but of another operator; the row after it is newer
    // too, but under another key. Both must be passed over.
    addRow(QStringLiteral("art"), QStringLiteral("anei"), QStringLiteral("ANA"), text(c), QStringLiteral(" "), false, 0);
    addRow(QStringLiteral("alt"), QStringLiteral("alta cheie"), QStringLiteral("KUV"), text(d), QStringLiteral(" "), false, 0);
    // Written first but dated later than the rows of yesterday: the date decides before the row.
    addRow(QStringLiteral("art2"), QStringLiteral("azi"), QStringLiteral("KUV"), text(c), QStringLiteral(" "), false, 0);
    addRow(QStringLiteral("art2"), QStringLiteral("ieri"), QStringLiteral("KUV"), text(d), QStringLiteral(" "), false, 1);
    // Two rows of the same newest day: either is the answer, never one of an older day.
    addRow(QStringLiteral("art3"), QStringLiteral("zi 1"), QStringLiteral("KUV"), text(c), QStringLiteral(" "), false, 0);
    addRow(QStringLiteral("art3"), QStringLiteral("zi 2"), QStringLiteral("KUV"), text(d), QStringLiteral(" "), false, 0);
    addRow(QStringLiteral("art3"), QStringLiteral("inainte"), QStringLiteral("KUV"), text(a), QStringLiteral(" "), false, 3);

    const struct {
        // A null name means that no row is expected. A bar separates names that are equally right,
        // as in "zi 1|zi 2".
        const char *key, *user, *name;
    } cases[] = {
        {"art", "KUV", "ieri 2"},
        {"art", "ANA", "anei"},
        {"art2", "KUV", "azi"},
        {"art3", "KUV", "zi 1|zi 2"},
        {"alt", "ANA", nullptr},
        {"nimic", "KUV", nullptr},
    };
    for (const auto &k : cases) {
        const auto row = shell::newestLayout(QLatin1String(k.key), QLatin1String(k.user));
        // Checked before row is used below. The two null cases show that another operator's row is
        // not offered as a substitute.
        ASSERT_EQ(row.has_value(), k.name != nullptr) << k.key << k.user;
        if (row) {
            EXPECT_TRUE(QString::fromUtf8(k.name).split(QLatin1Char('|')).contains(row->styleName.toString()))
                << k.key << k.user << " " << row->styleName.toString().toStdString();
        }
    }
    const auto row = shell::newestLayout(QStringLiteral("art"), QStringLiteral("KUV"));
    // The tag proves that it is the very row that was seeded, not another one with the same name.
    EXPECT_EQ(row->lo.toInt(), newest);
    EXPECT_EQ(row->styleBytea.toByteArray(), text(b).toUtf8());
    EXPECT_EQ(row->discontinued, QVariant(true));

    // What the article forms do when shown.
    SalesGrid g;
    const QString plain = state(g.grid);
    gl().glUser = QStringLiteral("ANA");
    // Without a row of its own under "alt", the operator gets false and the grid is left as it
    // was. No message is shown either, as the last line of the test checks.
    EXPECT_FALSE(shell::restoreNewestLayout(&g.grid, QStringLiteral("alt")));
    EXPECT_EQ(state(g.grid), plain);
    gl().glUser = QStringLiteral("KUV");
    // The function takes only the grid and the key; the operator comes from gl().glUser, which is
    // why the name is switched back first.
    EXPECT_TRUE(shell::restoreNewestLayout(&g.grid, QStringLiteral("art")));
    EXPECT_EQ(state(g.grid), state(b.grid));
    EXPECT_TRUE(g.grid.groupFootersVisible());
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
}

TEST_F(GridStyle, FilterShowsActiveInactiveOrAll)
{
    SalesGrid g;
    addRow(QStringLiteral("flt"), QStringLiteral("activ"), QStringLiteral("KUV"), QVariant(), QStringLiteral(" "), false);
    addRow(QStringLiteral("flt"), QStringLiteral("inactiv"), QStringLiteral("ANA"), QVariant(), QStringLiteral(" "), true);
    // A NULL flag counts as neither active nor inactive, so this row is listed only under "toate".
    addRow(QStringLiteral("flt"), QStringLiteral("nedefinit"), QStringLiteral("KUV"), QVariant(), QStringLiteral(" "), QVariant());
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("flt"), &g.grid));
    TfrmGridStyle &f = frmGridStyle();
    EXPECT_EQ(listed(), (QStringList{"activ", "inactiv", "nedefinit"}));
    const QList<QRadioButton *> radios = f.filterGroup()->findChildren<QRadioButton *>();
    ASSERT_EQ(radios.size(), 3);
    // The current row stays on its layout while that is shown.
    const struct {
        int index;
        QStringList names;
        const char *current;
    } cases[] = {
        {0, {"activ"}, "activ"},
        {1, {"inactiv"}, "inactiv"},
        {2, {"activ", "inactiv", "nedefinit"}, "inactiv"},
        {0, {"activ"}, "activ"},
    };
    for (const auto &c : cases) {
        radios[c.index]->click();
        // Also confirms that the buttons were found in the order of the group's items, which the
        // index used for the click depends on.
        EXPECT_EQ(f.filterGroup()->itemIndex(), c.index);
        EXPECT_EQ(listed(), c.names) << c.index;
        ASSERT_GE(f.currentRow(), 0) << c.index;
        EXPECT_EQ(f.rows()->record(f.currentRow()).styleName.toString(), QLatin1String(c.current)) << c.index;
    }
    // A row being added stays in sight whatever the filter.
    radios[1]->click();
    // The new row is not marked inactive, so the filter would hide it; while it is being added it
    // is listed anyway, under an empty name.
    f.addButton()->click();
    EXPECT_EQ(listed(), (QStringList{"", "inactiv"}));
    ASSERT_GE(f.currentRow(), 0);
    EXPECT_EQ(f.currentRow(), f.rows()->editRow());
    f.deleteButton()->click();
    EXPECT_EQ(listed(), QStringList{"inactiv"});

    // A change pending on a row is written before the filter changes; a refused one keeps the filter.
    radios[0]->click();
    type(QStringLiteral("activ"), QStringLiteral("discontinued"), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(listed(), QStringList{"activ"}); // the row in edit stays in sight
    radios[1]->click();
    // The tick on "activ" was written by the click on the filter, so the row now belongs among the
    // inactive ones.
    EXPECT_EQ(listed(), (QStringList{"activ", "inactiv"}));
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select discontinued from grid_style where style_name = 'activ'")).toBool(), true);
    // This row was created by "ANA", so writing the change is refused. The filter stays at item 1,
    // although the button of item 2 was clicked.
    type(QStringLiteral("inactiv"), QStringLiteral("discontinued"), Qt::Unchecked, Qt::CheckStateRole);
    radios[2]->click();
    EXPECT_EQ(h.sink->texts(), QStringList{modifyMsg});
    EXPECT_EQ(f.filterGroup()->itemIndex(), 1);
    EXPECT_EQ(listed(), (QStringList{"activ", "inactiv"}));
}

TEST_F(GridStyle, AskingAgainSwitchesTheStoreToTheNewGrid)
{
    SalesGrid first, second;
    second.arrange(QStringLiteral("articol"), QStringLiteral("valoare"), QStringLiteral("partener"));
    addRow(QStringLiteral("k1"), QStringLiteral("unu"), QStringLiteral("KUV"), QString::fromUtf8(first.grid.saveLayout()), QStringLiteral(" "));
    const int two = addRow(QStringLiteral("k2"), QStringLiteral("doi"), QStringLiteral("KUV"), QVariant(), QStringLiteral(" "));
    addRow(QStringLiteral("k3"), QStringLiteral("trei"), QStringLiteral("ANA"), QVariant(), QStringLiteral(" "));
    // Valid for the whole test, because the same window is used for the three keys.
    TfrmGridStyle &f = frmGridStyle();
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("k1"), &first.grid));
    EXPECT_EQ(listed(), QStringList{"unu"});

    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("k2"), &second.grid));
    EXPECT_EQ(f.gridLabel()->text(), QStringLiteral("k2"));
    EXPECT_EQ(listed(), QStringList{"doi"});
    f.saveButton()->click();
    // Shows that the button acts on the grid given last: the layout stored is that of the second
    // grid, not of the first.
    EXPECT_EQ(stored(two).section('|', 5), QString::fromUtf8(second.grid.saveLayout()));
    f.addButton()->click();
    EXPECT_EQ(f.rows()->record(f.currentRow()).gridName, QStringLiteral("k2"));
    // Drops the unwritten row, so that nothing is pending when the next key is asked for.
    f.deleteButton()->click();

    // A pending change that cannot be written keeps the store where it is.
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("k3"), &first.grid));
    type(QStringLiteral("trei"), QStringLiteral("style_name"), QStringLiteral("patru"));
    // The change on "trei" has to be written before the store can move on, and it is refused
    // because the row belongs to "ANA".
    EXPECT_FALSE(shell::showGridStyle(QStringLiteral("k1"), &second.grid));
    EXPECT_EQ(h.sink->texts(), QStringList{modifyMsg});
    EXPECT_EQ(f.gridLabel()->text(), QStringLiteral("k3"));
    EXPECT_EQ(f.v_grid_name, QStringLiteral("k3"));
    // Key, label and grid must stay together. If only some of them had moved, a later save would
    // put one grid's layout under another grid's key.
    EXPECT_EQ(f.v_grid.data(), &first.grid);
    // Giving up the typed name removes the obstacle, so the same request now succeeds.
    QTest::keyClick(f.list()->view(), Qt::Key_Escape);
    EXPECT_TRUE(shell::showGridStyle(QStringLiteral("k1"), &second.grid));
    EXPECT_EQ(listed(), QStringList{"unu"});

    // Closing writes the row in edit; asked again, the list is read afresh.
    type(QStringLiteral("unu"), QStringLiteral("style_name"), QStringLiteral("unu nou"));
    f.close();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select style_name from grid_style where grid_name = 'k1'")).toString(),
              QStringLiteral("unu nou"));
    // Changed in the table while the window is closed, so the new name can appear only if the list
    // is read again.
    sql(db.name(), QStringLiteral("update grid_style set style_name = 'unu bis' where grid_name = 'k1'"));
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("k1"), &first.grid));
    EXPECT_EQ(listed(), QStringList{"unu bis"});
}

TEST_F(GridStyle, ShutdownAndClosingWriteTheRowInEditOrStopWithItKept)
{
    SalesGrid g;
    const int mine = addRow(QStringLiteral("sd"), QStringLiteral("al meu"), QStringLiteral("KUV"), QVariant(), QStringLiteral(" "));
    const int theirs = addRow(QStringLiteral("sd"), QStringLiteral("al Anei"), QStringLiteral("ANA"), QVariant(), QStringLiteral(" "));
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("sd"), &g.grid));
    TfrmGridStyle &f = frmGridStyle();

    // A rename not yet left is written when the program closes.
    type(QStringLiteral("al meu"), QStringLiteral("style_name"), QStringLiteral("redenumit"));
    // Asking whether the windows may close is not a mere question: a pending change is written on
    // the way.
    EXPECT_TRUE(ui::openWindowsMayClose());
    EXPECT_EQ(stored(mine).section('|', 0, 0), QStringLiteral("redenumit"));
    EXPECT_EQ(f.rows()->state(), GridStyleRows::State::Browse);

    // A change that cannot be written stops the shutdown and the closing; the typed text stays in edit.
    const struct {
        const char *how;
        std::function<bool()> run; // true when the program or the window may go
    } cases[] = {
        {"shutdown", [] { return ui::openWindowsMayClose(); }},
        {"close", [&] { f.close(); return !f.isVisible(); }},
    };
    for (const auto &c : cases) {
        h.sink->shown.clear();
        // The row belongs to "ANA", so the rename can be typed but not written. The Esc at the end
        // of the round restores the old name, by which the next round finds the row again.
        type(QStringLiteral("al Anei"), QStringLiteral("style_name"), QStringLiteral("al meu acum"));
        EXPECT_FALSE(c.run()) << c.how;
        EXPECT_EQ(h.sink->texts(), QStringList{modifyMsg}) << c.how;
        EXPECT_TRUE(f.isVisible()) << c.how;
        ASSERT_EQ(f.rows()->state(), GridStyleRows::State::Edit) << c.how;
        // The typed text has to survive the refusal, so that the operator does not lose it when
        // the closing is stopped.
        EXPECT_EQ(f.rows()->record(f.rows()->editRow()).styleName.toString(), QStringLiteral("al meu acum")) << c.how;
        EXPECT_EQ(f.currentRow(), f.rows()->editRow()) << c.how;
        EXPECT_EQ(stored(theirs).section('|', 0, 0), QStringLiteral("al Anei")) << c.how;
        QTest::keyClick(f.list()->view(), Qt::Key_Escape);
    }
    // With the refused change dropped there is nothing left to write, and both ways of leaving
    // work.
    EXPECT_TRUE(ui::openWindowsMayClose());
    f.close();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(GridStyle, RowsAreFoundAsTheyWereReadAndNeverWrittenOverWhenChangedSince)
{
    SalesGrid g;
    g.arrange(QStringLiteral("articol"), QStringLiteral("valoare"), QStringLiteral("partener"));
    const QString plain = QString::fromUtf8(SalesGrid().grid.saveLayout());
    const QString changedMsg = QString::fromUtf8(TfrmGridStyle::changedMessage);
    // Two rows alike in name, owner, day and layout: only the one chosen is written.
    const int first = addRow(QStringLiteral("cc"), QStringLiteral("la fel"), QStringLiteral("KUV"), plain, QStringLiteral(" "));
    const int second = addRow(QStringLiteral("cc"), QStringLiteral("la fel"), QStringLiteral("KUV"), plain, QStringLiteral(" "));
    ASSERT_TRUE(shell::showGridStyle(QStringLiteral("cc"), &g.grid));
    TfrmGridStyle &f = frmGridStyle();
    // PostgreSQL's ctid is the physical place of a row version. It is the only thing besides the
    // tag that tells these two rows apart, so the list is searched by it instead of by name.
    const QString firstCtid = scalar(db.name(), QStringLiteral("select ctid::text from grid_style where grid_style_lo = cast(:n as oid)"), {{"n", first}}).toString();
    int row = -1;
    for (int r = 0; r < f.rows()->rowCount(); ++r)
        if (f.rows()->record(r).ctid == firstCtid)
            row = r;
    ASSERT_GE(row, 0);
    f.setCurrentRow(row);
    f.saveButton()->click();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
    EXPECT_EQ(stored(first).section('|', 5), QString::fromUtf8(g.grid.saveLayout()));
    // The twin must keep its layout. An update that looked for name, owner, day and layout would
    // have hit both rows.
    EXPECT_EQ(stored(second).section('|', 5), plain);
    // Written twice in a row: the store follows its row to where the update put it.
    f.saveButton()->click();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from grid_style where grid_name = 'cc'")).toInt(), 2);

    // Changed or deleted behind the list's back: refused, nothing written over, the typed text kept.
    const struct {
        // %1 takes the tag of the list's first row. The first statement writes a value the row
        // already has, yet PostgreSQL still makes a new row version, so even this counts as
        // changed.
        const char *meanwhile;
        std::function<void()> act;
        bool staysInEdit;
    } cases[] = {
        {"update grid_style set discontinued = false where grid_style_lo = cast(%1 as oid)",
         [&] {
             // type() finds a row by name and takes the first match, so the name of record 0 leads
             // to row 0 even though the two rows are alike.
             type(f.rows()->record(0).styleName.toString(), QStringLiteral("style_name"), QStringLiteral("nou"));
             f.saveButton()->click();
         },
         true},
        {"update grid_style set style_name = 'altul' where grid_style_lo = cast(%1 as oid)",
         [&] { f.deleteButton()->click(); }, false},
        {"delete from grid_style where grid_style_lo = cast(%1 as oid)",
         [&] {
             type(f.rows()->record(0).styleName.toString(), QStringLiteral("style_name"), QStringLiteral("nou"));
             // Moving down leaves the row, which is what makes the store try to write it.
             QTest::keyClick(f.list()->view(), Qt::Key_Down);
         },
         true},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(shell::showGridStyle(QStringLiteral("cc"), &g.grid));
        h.sink->shown.clear();
        const int target = f.rows()->record(0).lo.toInt();
        f.setCurrentRow(0);
        sql(db.name(), QString::fromLatin1(c.meanwhile).arg(target));
        // Read after the outside change and before the store acts, so the comparison below shows
        // that the store added nothing. For the deleted row this is "<deleted>", which means it
        // must not be inserted again either.
        const QString now = stored(target);
        c.act();
        // Lets work posted to the event loop finish before the messages and the edit state are
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(h.sink->texts(), QStringList{changedMsg}) << c.meanwhile;
        EXPECT_EQ(stored(target), now) << c.meanwhile;
        EXPECT_EQ(f.rows()->state() != GridStyleRows::State::Browse, c.staysInEdit) << c.meanwhile;
        if (c.staysInEdit) {
            EXPECT_EQ(f.rows()->record(f.rows()->editRow()).styleName.toString(), QStringLiteral("nou")) << c.meanwhile;
        }
        // Drops a change that stayed in edit, so that the next round can open the list and choose
        // its row.
        QTest::keyClick(f.list()->view(), Qt::Key_Escape);
    }
}
