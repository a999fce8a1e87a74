// Report queries narrowed by the check-list selectors, the period written for them, and a query
// result exported to XML.

#include "form_helpers.h"
#include "other_client.h"
#include "shell/login_state.h"
#include "shell/selectors/report_builders.h"
#include "shell/selectors/selector_window.h"
#include "shell/selectors/sql2xml.h"
#include "platform/errors.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/translation_hook.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace shell::reports;
using namespace shell::selectors;
using testing_support::OtherClient;
using testing_support::scalar;
using testing_support::sql;
using testing_support::whenModalOf;

namespace {

// All six dates differ, so a data_list column filled from the wrong member cannot pass the
// comparison by chance.
const ReportDates dates{QDate(2031, 1, 1),  QDate(2031, 1, 31), QDate(2031, 2, 1),
                        QDate(2031, 2, 28), QDate(2030, 1, 1),  QDate(2030, 12, 31)};

// A listing of our own: partners, articles, places and agents of a few lines, some invoiced.
constexpr const char *listingSql =
    "select * from (select partener, articol, loc, comisionar, tip_doc_factura, nr from selectie_listare) v";

class ReportSelectors : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // The login state is reached through a global accessor, so an "(F)" left by an earlier
        // filtered build could otherwise reach the test that expects the text to be empty.
        shell::gl().glRpt_filtrat.clear();
        sql(db.name(), u"insert into gr_partener (gr_partener, gr_partener_den) values ('SEL-A', 'Grupa A'), ('SEL-B', 'Grupa B')"_s);
        // The names are chosen to break careless quoting: one holds a quote, one would close a
        // list and add a condition that is true everywhere. As a LIKE pattern a_b% would also
        // match axbz, so listing axbz when only a_b% is ticked means the name was used as a
        // pattern. a_b% is also the one without a group.
        sql(db.name(), u"insert into partener (partener, gr_partener) values "
                        "('O''Hara', 'SEL-A'), ('x'') or (1=1', 'SEL-B'), ('a_b%', null), ('axbz', 'SEL-A')"_s);
        // Sets the flag on the first two rows and clears it on the others, so the agent selector
        // has just these two to offer.
        sql(db.name(), u"update emitent set este_comisionar = emitent in (select emitent from emitent order by emitent limit 2)"_s);
        // Taking the smallest article of each group yields two articles from two different groups,
        // so ticking one group can never bring in both.
        articole = column(sql(db.name(), u"select min(articol) from articol where grupa_articol is not null "
                                          "group by grupa_articol order by 1 limit 2"_s));
        // Read in article order, like articole, so grupe[i] is the group of articole[i].
        grupe = column(sql(db.name(), u"select grupa_articol from articol where articol in (:a, :b) order by articol"_s,
                           {{u"a"_s, articole[0]}, {u"b"_s, articole[1]}}));
        agenti = column(sql(db.name(), u"select emitent from emitent where este_comisionar order by emitent"_s));
        locuri = column(sql(db.name(), u"select loc from loc where not discontinued order by loc limit 2"_s));
        sql(db.name(), u"create table selectie_listare (nr int, partener text, articol text, loc text, comisionar text, "
                        "tip_doc_factura text)"_s);
        const QStringList partners{u"O'Hara"_s, u"x') or (1=1"_s, u"a_b%"_s, u"axbz"_s};
        for (int i = 0; i < 4; ++i)
            sql(db.name(), u"insert into selectie_listare values (:n, :p, :a, :l, :c, :t)"_s,
                {{u"n"_s, i + 1}, {u"p"_s, partners[i]}, {u"a"_s, articole[i % 2]}, {u"l"_s, locuri[i % 2]},
                 {u"c"_s, agenti[i % 2]}, {u"t"_s, i < 2 ? QVariant(u"FactCI"_s) : QVariant(QMetaType(QMetaType::QString))}});
        vds = std::make_unique<ui::EditableDataset>(ui::DatasetSpec{.conn = db::Conn::conKUV});
    }

    // Reads just the first column, in the order the query returned it, so a caller that relies on
    // positions has to sort in its SQL.
    static QStringList column(const db::RowSet &rs)
    {
        QStringList l;
        for (int r = 0; r < rs.rowCount(); ++r)
            l << rs.text(r, 0);
        return l;
    }

    // Members not named here keep their defaults, and a test then turns on the switches it needs.
    // The query only borrows the fixture's dataset, into which the builder puts its result.
    // Ordering by nr lets tests compare lists without sorting them.
    ReportQuery query(const QString &report = u"CLVanzari"_s) const
    {
        return {.report = report, .vview = u"v"_s, .vsql = QString::fromLatin1(listingSql), .vorder = u"order by nr"_s,
                .vds = vds.get(), .dates = dates};
    }

    // Reads the rows the last builder call left in the dataset, in listing order.
    QStringList listed(const QString &field = u"partener"_s) const
    {
        QStringList l;
        const int c = vds->indexOf(field);
        for (int r = 0; r < vds->rowCount(); ++r)
            l << vds->text(r, c);
        return l;
    }

    // The nr values identify the lines, so comparing them checks which lines remain and their
    // order at once.
    QStringList allRows() const { return listed(u"nr"_s); }

    QStringList articole, grupe, agenti, locuri;
    std::unique_ptr<ui::EditableDataset> vds;
};

// Ticks the rows of the keys and accepts.
void tickAndAccept(SelectorWindow *w, const QStringList &keys)
{
    ui::EditableDataset &ds = w->dataset();
    for (const QString &k : keys) {
        // A key the window does not offer fails the test here, instead of leaving a tick unset and
        // showing up later as a puzzling listing.
        bool found = false;
        for (int r = 0; r < ds.rowCount(); ++r)
            if (ds.text(r, ds.indexOf(w->spec().key)) == k) {
                // setField names no row, so the wanted row has to be made current first.
                ds.setCurrent(r);
                ds.setField(QString::fromLatin1(tickColumn), true);
                found = true;
            }
        EXPECT_TRUE(found) << k.toStdString();
    }
    // Reached even when a key was missing, because EXPECT does not return; the modal window is
    // still closed and the waiting builder can go on.
    w->btnAccepta()->click();
}

// Has to be called before the builder, which does not return until its window is closed. The keys
// are captured by value because the handler runs after this function has returned.
template <typename Selector>
void answer(const QStringList &keys)
{
    whenModalOf<Selector>([keys](Selector *w) { tickAndAccept(w, keys); });
}

// Also registered ahead of the builder; the window is rejected as soon as it is handled.
template <typename Selector>
void cancel()
{
    whenModalOf<Selector>([](Selector *w) { w->reject(); });
}

// Sorts both sides of a comparison by the same Qt rule, so the result does not depend on how the
// server collates names.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// Reads the rows the window holds at this moment, so after a filter text is set only the matching
// keys come back.
QStringList shownKeys(SelectorWindow *w)
{
    QStringList l;
    ui::EditableDataset &ds = w->dataset();
    for (int r = 0; r < ds.rowCount(); ++r)
        l << ds.text(r, ds.indexOf(w->spec().key));
    return l;
}

TEST_F(ReportSelectors, WithoutSwitchesTheQueryRunsAsGivenAndTheSixDatesAreWritten)
{
    // The second pass starts with data_list emptied, so the dates must be written both over an
    // existing row and where there is none. Either way one row must be left.
    for (const bool emptyDataList : {false, true}) {
        SCOPED_TRACE(emptyDataList);
        if (emptyDataList)
            dm->exec(db::Conn::conKUV, u"delete from data_list"_s);
        ReportQuery q = query();
        q.vwhere = u"  where v.nr > 1  "_s;
        q.chp = false;
        ASSERT_TRUE(CreateSql(*dm, q));
        EXPECT_EQ(allRows(), (QStringList{u"2"_s, u"3"_s, u"4"_s}));
        // The dates are read on pgConn although the dataset and the delete use conKUV, so both
        // connections have to see the same row.
        const db::RowSet d = dm->query(db::Conn::pgConn, u"select data_incep, data_sf, data_incep_f, data_sf_f, "
                                                          "data_incep_bal, data_sf_bal from data_list"_s);
        ASSERT_EQ(d.rowCount(), 1);
        // Kept in the column order of the select above, since the loop pairs the two by index.
        const QList<QDate> want{dates.vdata_incep,   dates.vdata_sf,        dates.vdata_incep_f,
                                dates.vdata_sf_f,    dates.vdata_incep_bal, dates.vdata_sf_bal};
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(d.value(0, c).toDate(), want[c]) << d.columnName(c).toStdString();
        EXPECT_TRUE(shell::gl().glRpt_filtrat.isEmpty());
    }
}

TEST_F(ReportSelectors, TickedPartnersRestrictTheListingWhateverTheirNames)
{
    // Registered now but run inside CreateSql further down, when the partner window opens.
    whenModalOf<TfrmPartener_select>([](TfrmPartener_select *w) {
        // only the tick is editable; no row is added
        EXPECT_TRUE(w->grid()->column(QString::fromLatin1(tickColumn)).editable);
        EXPECT_FALSE(w->grid()->column(u"partener"_s).editable);
        ui::EditableDataset &ds = w->dataset();
        ds.setCurrent(0);
        const QString before = ds.field(u"partener"_s).toString();
        // Writing to a column other than the tick has to throw, and the next check makes sure that
        // the old value survived the attempt.
        EXPECT_THROW(ds.setField(u"partener"_s, u"altul"_s), platform::SilentAbort);
        EXPECT_EQ(ds.field(u"partener"_s).toString(), before);
        EXPECT_FALSE(ds.spec().canInsert);
        // the quick filter: LIKE on the typed text
        w->filterEdit()->setText(u"x') or"_s);
        // The typed quote and bracket have to be matched as plain characters, which leaves the one
        // partner containing them.
        EXPECT_EQ(shownKeys(w), QStringList{u"x') or (1=1"_s});
        // "Selectie multipla": every partner matching the text without regard to case, then the ticked ones
        w->filterEdit()->setText(u"o'h"_s);
        // The text is in lower case, yet it has to find both names beginning with "O'H". The
        // second of them comes from the demo data, not from this fixture.
        w->btnSelectieMultipla()->click();
        EXPECT_EQ(sorted(shownKeys(w)), sorted({u"O'Hara"_s, u"O'Hara Consulting SRL"_s}));
        // Clearing the filter brings back the full list, in which tickAndAccept must find its
        // keys. The ticks set by the button stay, so four partners are ticked in the end.
        w->filterEdit()->setText(QString());
        tickAndAccept(w, {u"x') or (1=1"_s, u"a_b%"_s});
    });
    ReportQuery q = query();
    q.chp = true;
    ASSERT_TRUE(CreateSql(*dm, q));
    // Four partners are ticked but three are listed, because O'Hara Consulting SRL has no line.
    // axbz stays out although a_b% would match it as a pattern.
    EXPECT_EQ(listed(), (QStringList{u"O'Hara"_s, u"x') or (1=1"_s, u"a_b%"_s}));
    EXPECT_EQ(shell::gl().glRpt_filtrat, u"(F)"_s);
    // the ticked partners as one text, each quoted by the server
    TfrmPartener_select *w = nullptr;
    // The builder does not hand out its window, which still exists after being accepted, so it is
    // looked up among the top-level widgets.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *s = qobject_cast<TfrmPartener_select *>(t))
            w = s;
    ASSERT_NE(w, nullptr);
    // Splitting at commas works because none of these names contains one. O'Hara must come back as
    // 'O''Hara', with the inner quote doubled.
    EXPECT_EQ(sorted(w->vPartener.split(u',')),
              sorted({u"'O''Hara'"_s, u"'O''Hara Consulting SRL'"_s, u"'x'') or (1=1'"_s, u"'a_b%'"_s}));
}

TEST_F(ReportSelectors, PartnerGroupsFollowTheReportRule)
{
    // Two partners are converted to a third one and a_b% to itself. The partner they are converted
    // to has no row as an old name.
    sql(db.name(), u"insert into partener_conversie (partener_vechi, partener_nou) values "
                    "('O''Hara', 'x'') or (1=1'), ('axbz', 'x'') or (1=1'), ('a_b%', 'a_b%')"_s);
    // The first two reports offer the groups of gr_partener, while CLVanzari offers the new names
    // of the conversion table. Ticking "x') or (1=1" there lists O'Hara and axbz, which are
    // converted to it, but not the line of that partner itself.
    const struct {
        const char *report;
        QStringList offered; // includes
        QString tick;
        QStringList listed;
    } cases[] = {
        {"CLBalDGrup", {u"SEL-A"_s, u"SEL-B"_s}, u"SEL-A"_s, {u"O'Hara"_s, u"axbz"_s}},
        {"CLFNeincGrup", {u"SEL-A"_s, u"SEL-B"_s}, u"SEL-B"_s, {u"x') or (1=1"_s}},
        {"CLVanzari", {u"a_b%"_s, u"x') or (1=1"_s}, u"x') or (1=1"_s, {u"O'Hara"_s, u"axbz"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        QStringList offered;
        // Capturing by reference works here because the handler runs within CreateSql, in the same
        // pass of the loop, while c and offered still exist.
        whenModalOf<TfrmGrupe_partener_select>([&](TfrmGrupe_partener_select *w) {
            offered = shownKeys(w);
            tickAndAccept(w, {c.tick});
        });
        ReportQuery q = query(QString::fromLatin1(c.report));
        q.chgrp = true;
        ASSERT_TRUE(CreateSql(*dm, q));
        // Only inclusion is checked for each report, as the demo data may hold further groups; for
        // CLVanzari the full list is compared below.
        for (const QString &o : c.offered)
            EXPECT_TRUE(offered.contains(o)) << o.toStdString();
        if (QString::fromLatin1(c.report) == u"CLVanzari"_s) {
            EXPECT_EQ(sorted(offered), sorted({u"a_b%"_s, u"ALFA COMERȚ SRL"_s, u"x') or (1=1"_s}));
        }
        EXPECT_EQ(listed(), c.listed);
    }
}

TEST_F(ReportSelectors, ThePartnerSelectorOffersThePartnersOfTheTickedGroupsAndThoseWithoutAGroup)
{
    QStringList offered;
    // Both windows open within one CreateSql call, and each handler is tied to its own window
    // type. The group's answer decides what the partner window offers.
    answer<TfrmGrupe_partener_select>({u"SEL-A"_s});
    ReportQuery q = query(u"CLBalDGrup"_s);
    q.chgrp = true;
    q.chp = true;
    // Limits the offer to the fixture's four partners, so the list can be compared in full without
    // the demo's partners.
    q.partenerfiltru = u"partener in ('O''Hara', 'x'') or (1=1', 'a_b%', 'axbz')"_s;
    whenModalOf<TfrmPartener_select>([&](TfrmPartener_select *w) {
        offered = shownKeys(w);
        tickAndAccept(w, {u"O'Hara"_s, u"a_b%"_s});
    });
    ASSERT_TRUE(CreateSql(*dm, q));
    // O'Hara and axbz belong to SEL-A and a_b% has no group, so these three remain; the partner of
    // SEL-B is left out.
    EXPECT_EQ(sorted(offered), sorted({u"O'Hara"_s, u"a_b%"_s, u"axbz"_s}));
    // Both restrictions apply to the listing. a_b% was ticked but belongs to no ticked group, so
    // only O'Hara passes both.
    EXPECT_EQ(listed(), QStringList{u"O'Hara"_s});
}

TEST_F(ReportSelectors, ArticlesArticleGroupsAgentsAndPlacesRestrictTheListing)
{
    // the lines: 1 and 3 hold the first article, place and agent; 2 and 4 the second ones
    const struct {
        const char *name;
        std::function<void()> answerIt;
        std::function<bool(ReportQuery &)> build;
        QStringList rows;
    } cases[] = {
        {"articles", [&] { answer<TfrmArticol_Select>({articole[1]}); },
         [&](ReportQuery &q) { q.cha = true; return CreateSqlArticol(*dm, q); }, {u"2"_s, u"4"_s}},
        {"article groups", [&] { answer<TfrmGrupe_articol_select>({grupe[0]}); },
         [&](ReportQuery &q) { q.chgra = true; return CreateSqlPartenerArticol(*dm, q); }, {u"1"_s, u"3"_s}},
        {"agents", [&] { answer<TfrmComisionar_Select>({agenti[1]}); },
         [&](ReportQuery &q) { q.chcom = true; return CreateSqlComisionar(*dm, q); }, {u"2"_s, u"4"_s}},
        {"places", [&] { answer<TfrmLoc_select>({locuri[0]}); },
         [&](ReportQuery &q) { q.chloc = true; return CreateSql1(*dm, q); }, {u"3"_s}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer has to be in place before build, which opens the window and waits for it.
        c.answerIt();
        ReportQuery q = query();
        ASSERT_TRUE(c.build(q));
        EXPECT_EQ(allRows(), c.rows);
    }
}

TEST_F(ReportSelectors, TheArticleAndAgentSelectorsFilterByTheChosenColumn)
{
    // Only the second article gets this code, so a filter on the code column must show that
    // article alone.
    sql(db.name(), u"update articol set cod_art = 'ZZ-COD-1' where articol = :a"_s, {{u"a"_s, articole[1]}});
    whenModalOf<TfrmArticol_Select>([&](TfrmArticol_Select *w) {
        // The column is chosen by its caption, so the test does not depend on the order of the
        // choices.
        w->filterChoice()->setCurrentIndex(w->filterChoice()->findText(u"CodArticol"_s));
        w->filterEdit()->setText(u"ZZ-COD"_s);
        EXPECT_EQ(shownKeys(w), QStringList{articole[1]});
        w->filterChoice()->setCurrentIndex(w->filterChoice()->findText(u"Articol"_s));
        w->filterEdit()->setText(articole[0]);
        // Checked by containment, since names of other demo articles may include the same text;
        // what matters is that the second article is gone.
        EXPECT_TRUE(shownKeys(w).contains(articole[0]));
        EXPECT_FALSE(shownKeys(w).contains(articole[1]));
        w->reject();
    });
    ReportQuery q = query();
    q.cha = true;
    // The window was rejected, yet the result is true: this builder goes on without the cancelled
    // choice.
    ASSERT_TRUE(CreateSqlArticol(*dm, q));
    whenModalOf<TfrmComisionar_Select>([&](TfrmComisionar_Select *w) {
        EXPECT_EQ(w->filterChoice()->currentText(), u"Comisionar"_s);
        w->filterEdit()->setText(agenti[1]);
        EXPECT_EQ(shownKeys(w), QStringList{agenti[1]});
        w->reject();
    });
    // The query object is reused, so the article switch is turned off to leave the agent choice as
    // the only one.
    q.cha = false;
    q.chcom = true;
    ASSERT_TRUE(CreateSqlComisionar(*dm, q));
}

TEST_F(ReportSelectors, TheCostPlaceBuilderListsOnlyLinesNotInvoicedExceptForItsOneReport)
{
    const struct {
        const char *report;
        QStringList rows;
    } cases[] = {{"CLAvExpNefacturate", {u"1"_s, u"3"_s}}, {"CLVanzari", {u"3"_s}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.report);
        answer<TfrmLoc_select>({locuri[0]});
        ReportQuery q = query(QString::fromLatin1(c.report));
        q.chloc = true;
        ASSERT_TRUE(CreateSql1(*dm, q));
        EXPECT_EQ(allRows(), c.rows);
    }
}

TEST_F(ReportSelectors, TwoClientsBuildingAtOnceKeepTheirOwnTicks)
{
    OtherClient other(db.name());
    whenModalOf<TfrmPartener_select>([&](TfrmPartener_select *w) {
        // meanwhile the other program ticks every partner of the list it can see, then makes its own
        other.exec(u"do $$ begin if to_regclass('temp_partener_listare') is not null then "
                   "update temp_partener_listare set da_nu_listare = true; end if; end $$"_s);
        // Creating a table of the same name has to succeed while this program's own list is in
        // use, because temporary tables belong to one session.
        other.exec(u"create temporary table temp_partener_listare as "
                   "select partener, true as da_nu_listare from partener"_s);
        tickAndAccept(w, {u"a_b%"_s});
        // Runs after the accept but before the builder gets control back, so a tick list shared
        // between sessions would now name every partner.
        other.exec(u"update temp_partener_listare set da_nu_listare = true"_s);
    });
    ReportQuery q = query();
    q.chp = true;
    ASSERT_TRUE(CreateSql(*dm, q));
    EXPECT_EQ(listed(), QStringList{u"a_b%"_s});
    // Looks at the opposite direction: ticking here must not have cleared or replaced a tick in
    // the other session's table.
    QSqlQuery theirs = other.exec(u"select count(*) from temp_partener_listare where not da_nu_listare"_s);
    ASSERT_TRUE(theirs.next());
    EXPECT_EQ(theirs.value(0).toInt(), 0);
}

TEST_F(ReportSelectors, NothingTickedListsNothingAndCancelEndsOnlyTheFirstBuilder)
{
    answer<TfrmPartener_select>({});
    ReportQuery q = query();
    q.chp = true;
    ASSERT_TRUE(CreateSql(*dm, q));
    // An empty choice is still a choice: the dataset is open with no rows, whereas a cancelled
    // window leaves it closed.
    EXPECT_TRUE(vds->isOpen());
    EXPECT_EQ(vds->rowCount(), 0);

    cancel<TfrmPartener_select>();
    EXPECT_FALSE(CreateSql(*dm, q));
    EXPECT_FALSE(vds->isOpen());

    // the other builders go on without the cancelled choice
    cancel<TfrmPartener_select>();
    // chp is still set, so this builder opens the partner window as well, but cancelling it merely
    // drops the restriction and all four lines are listed.
    ASSERT_TRUE(CreateSqlComisionar(*dm, q));
    EXPECT_EQ(allRows(), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
}

TEST_F(ReportSelectors, TheListingAliasMustBeAnIdentifier)
{
    ReportQuery q = query();
    // An alias becomes part of the SQL text and cannot be bound as a parameter, so anything but an
    // identifier has to be rejected with an exception.
    q.vview = u"v; drop table partener; --"_s;
    q.chp = true;
    EXPECT_THROW(CreateSql(*dm, q), platform::KuvError);
}

TEST_F(ReportSelectors, ASelectorTranslatesItselfWhenActivated)
{
    QStringList translated;
    ui::setTranslator([&](QWidget *form) { translated << form->objectName(); });
    whenModalOf<TfrmLoc_select>([&](TfrmLoc_select *w) {
        // Activation arrives through the event loop some time after the window is shown. Rejecting
        // at once could close the window before it was ever activated, and nothing would be
        // translated.
        QTRY_VERIFY(w->isActiveWindow());
        w->reject();
    });
    ReportQuery q = query();
    q.chloc = true;
    ASSERT_TRUE(CreateSql1(*dm, q));
    // The translator refers to the local list, so it is taken out before that list goes away.
    ui::setTranslator({});
    EXPECT_TRUE(translated.contains(u"frmLoc_select"_s));
}

class Sql2Xml : public testing_support::ConnectedTest {};

TEST_F(Sql2Xml, WritesTypedColumnsAndRowsWithNullsMarkedReplacingAnOldFileWhole)
{
    QTemporaryDir dir;
    TSql2Xml x;
    x.Connection = db::Conn::pgConn;
    // The name is given without an extension; the export adds ".xml", as the check after the first
    // run shows.
    x.setSFile(dir.filePath(u"export"_s));
    // The first row holds markup characters, a letter outside ASCII and a decimal with a trailing
    // zero, all of which must survive. The second is null in every column but nr.
    x.sSql = u"select * from (values (1, 'ș<&>'::text, date '2031-01-31', 2.50::numeric(10,2), true), "
             "(2, null, null, null, null)) t(nr, nume, zi, suma, da)"_s;
    x.ExportSql2Xml();
    ASSERT_TRUE(QFile::exists(dir.filePath(u"export.xml"_s)));
    // a longer file left before leaves no tail
    QFile::remove(dir.filePath(u"export.xml"_s));
    {
        QFile f(dir.filePath(u"export.xml"_s));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Far longer than the export, so writing over it without truncating would leave Z bytes at
        // the end.
        f.write(QByteArray(100000, 'Z'));
    }
    x.ExportSql2Xml();

    QFile f(dir.filePath(u"export.xml"_s));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("ZZZ"));
    QXmlStreamReader r(bytes);
    QStringList columns;
    QList<QStringList> rows;
    // Turns the document back into lists: each row element starts a new list and the v elements
    // after it fill that list. A null is read from its attribute and given a marker, so it cannot
    // be confused with an empty text.
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement())
            continue;
        if (r.name() == u"column"_s)
            columns << r.attributes().value(u"name"_s).toString() + u':' + r.attributes().value(u"type"_s).toString();
        else if (r.name() == u"row"_s)
            rows << QStringList{};
        else if (r.name() == u"v"_s)
            rows.last() << (r.attributes().value(u"null"_s) == u"true"_s ? u"<null>"_s : r.readElementText());
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    EXPECT_EQ(columns, (QStringList{u"nr:integer"_s, u"nume:text"_s, u"zi:date"_s, u"suma:decimal"_s, u"da:boolean"_s}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{u"1"_s, u"ș<&>"_s, u"2031-01-31"_s, u"2.50"_s, u"true"_s}));
    EXPECT_EQ(rows[1], (QStringList{u"2"_s, u"<null>"_s, u"<null>"_s, u"<null>"_s, u"<null>"_s}));

    // a failing query leaves the file as it was
    x.sSql = u"select * from tabela_care_nu_exista"_s;
    // The query has to fail before the existing file is touched, so the bytes read earlier must
    // still be there.
    EXPECT_ANY_THROW(x.ExportSql2Xml());
    QFile again(dir.filePath(u"export.xml"_s));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), bytes);
}

} // namespace
