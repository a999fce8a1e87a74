/*
 * Runs an editable dataset against real database tables: a test opens it on a spec, changes
 * fields, posts or removes, and then looks at the table itself. The `stored` helpers read the row
 * back with a query of their own, so a value that only the dataset believes in is not taken for a
 * written one. The first group of tests finds rows by `ctid` and `xmin`, for a table without a
 * key; the second has a query that renames two columns and shows two others read-only. Some tests
 * change the table by plain SQL between open and post, playing another user.
 */
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "test_support.h"
#include "ui/editable_dataset.h"

#include <gtest/gtest.h>

using testing_support::scalar;
using testing_support::sql;
using ui::EditableDataset;

namespace {

// Put into the spec and compared with the caught error's message, so the tests show that the
// wording given by the form is what reaches the operator.
const QString changed = QStringLiteral("Randul s-a schimbat intre timp.");

// A table without a key, read by where its rows are and their version.
ui::DatasetSpec keylessSpec()
{
    ui::DatasetSpec spec;
    // In PostgreSQL `ctid` is the place of a row and `xmin` the transaction that wrote it; an
    // update changes both, so the pair names one version of one row. The order by `tag` keeps
    // index 0 on tag 1 and index 1 on tag 2, wherever updates move the rows.
    spec.selectSql = QStringLiteral("select ctid::text as ctid, xmin::text as xmin, nume, nr, activ, tag "
                                    "from fara_cheie order by tag");
    spec.table = QStringLiteral("fara_cheie");
    // No `keys` are given: the version columns of the query stand in for them.
    spec.identity.byVersion = true;
    spec.identity.changedMessage = changed;
    return spec;
}

} // namespace

class RowVersion : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        // The base goes first because the statements below already need `db`.
        ConnectedTest::SetUp();
        sql(db.name(), QStringLiteral("create table fara_cheie (nume text, nr int, activ boolean, tag int)"));
        // two rows alike in every written column
        sql(db.name(), QStringLiteral("insert into fara_cheie values ('la fel', null, null, 1), ('la fel', null, null, 2)"));
    }
    // A row as "nume|nr|activ" by its tag.
    QString stored(int tag)
    {
        // In SQL a null joined with `||` makes the whole text null, so each column is coalesced on
        // its own. The marker also tells null from an empty text, from 0 and from false, which the
        // tests depend on.
        const db::RowSet rs = sql(db.name(), QStringLiteral(
            "select coalesce(nume, '<null>') || '|' || coalesce(nr::text, '<null>') || '|' || coalesce(activ::text, '<null>') "
            "from fara_cheie where tag = cast(:t as int)"), {{"t", tag}});
        return rs.isEmpty() ? QStringLiteral("<deleted>") : rs.text(0, 0);
    }
};

TEST_F(RowVersion, OnlyTheChosenRowIsWrittenAndFollowedToItsNewVersion)
{
    EditableDataset ds(keylessSpec());
    ds.open();
    ASSERT_EQ(ds.rowCount(), 2);
    // Index 1 is the row with tag 2. Its twin at index 0 differs in `tag` alone, so a write that
    // looked rows up by the other values would hit both.
    ds.setCurrent(1);
    // null to false and to 0 are changes too
    ds.setField(QStringLiteral("activ"), false);
    ds.setField(QStringLiteral("nr"), 0);
    ds.post();
    EXPECT_EQ(stored(1), QStringLiteral("la fel|<null>|<null>"));
    EXPECT_EQ(stored(2), QStringLiteral("la fel|0|false"));
    // written again: found where the last write put it
    ds.setField(QStringLiteral("nume"), QStringLiteral("altul"));
    ds.post();
    EXPECT_EQ(stored(2), QStringLiteral("altul|0|false"));
    // The write gave the row a new `xmin`. The dataset must hold that one, since a further post
    // with the old version would be refused as a change by somebody else.
    EXPECT_EQ(ds.field(QStringLiteral("xmin")).toString(),
              scalar(db.name(), QStringLiteral("select xmin::text from fara_cheie where tag = 2")).toString());

    // a new row reads back where it went, so it can be changed and deleted at once
    ds.append();
    ds.setField(QStringLiteral("nume"), QStringLiteral("nou"));
    ds.setField(QStringLiteral("tag"), 3);
    ds.post();
    // The server chooses the place of an inserted row, so a filled `ctid` proves the dataset read
    // it back; the post and the remove below need it to find the row.
    EXPECT_FALSE(ds.field(QStringLiteral("ctid")).toString().isEmpty());
    ds.setField(QStringLiteral("nr"), 7);
    ds.post();
    EXPECT_EQ(stored(3), QStringLiteral("nou|7|<null>"));
    ds.remove();
    EXPECT_EQ(stored(3), QStringLiteral("<deleted>"));
    EXPECT_EQ(stored(1), QStringLiteral("la fel|<null>|<null>"));
}

TEST_F(RowVersion, ARowChangedOrDeletedSinceIsNeverWrittenOver)
{
    const struct {
        const char *meanwhile;
        bool remove; // a delete instead of a write
    } cases[] = {
        {"update fara_cheie set nr = 5 where tag = 1", false},
        {"delete from fara_cheie where tag = 1", false},
        {"update fara_cheie set nr = 5 where tag = 1", true},
    };
    for (const auto &c : cases) {
        // Each case begins with a fresh row 1, whatever the case before did to it. Row 2 is not
        // touched by any case and serves as the witness at the end.
        sql(db.name(), QStringLiteral("delete from fara_cheie where tag = 1"));
        sql(db.name(), QStringLiteral("insert into fara_cheie values ('la fel', null, null, 1)"));
        EditableDataset ds(keylessSpec());
        ds.open();
        ds.setCurrent(0);
        sql(db.name(), QString::fromLatin1(c.meanwhile));
        // What the other user left: "la fel|5|<null>" after the update, "<deleted>" after the
        // delete. The refused write has to leave exactly this.
        const QString now = stored(1);
        if (c.remove) {
            try {
                ds.remove();
                ADD_FAILURE() << c.meanwhile;
            } catch (const platform::KuvError &e) {
                EXPECT_EQ(e.message(), changed) << c.meanwhile;
            }
            EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
            // The row was updated meanwhile, not deleted, so both rows are still there after the
            // reading.
            EXPECT_EQ(ds.rowCount(), 2); // read again
        } else {
            ds.setField(QStringLiteral("nume"), QStringLiteral("peste"));
            try {
                ds.post();
                ADD_FAILURE() << c.meanwhile;
            } catch (const platform::KuvError &e) {
                EXPECT_EQ(e.message(), changed) << c.meanwhile;
            }
            // Unlike a refused delete, a refused write stays in Edit with the typed value, so the
            // operator's work is not lost.
            EXPECT_EQ(ds.state(), EditableDataset::State::Edit) << c.meanwhile;
            EXPECT_EQ(ds.field(QStringLiteral("nume")).toString(), QStringLiteral("peste"));
        }
        EXPECT_EQ(stored(1), now) << c.meanwhile;
        EXPECT_EQ(stored(2), QStringLiteral("la fel|<null>|<null>")) << c.meanwhile;
    }
}

// A table whose columns the query reads under other names, with columns that are only shown.
class ColumnNames : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        sql(db.name(), QStringLiteral("create table lot_poz (scv int primary key, data_expirare date, locatie_magazie text, "
                                      "cant numeric(18,4) not null default 1, pret numeric(18,6))"));
        sql(db.name(), QStringLiteral("insert into lot_poz values (1, '2026-03-01', 'raft 1', 4, 2.5)"));
    }
    ui::DatasetSpec spec(bool byVersion = false)
    {
        ui::DatasetSpec s;
        // `%1` becomes the two version columns or nothing, so the same table can be tested with
        // both ways of finding a row.
        s.selectSql = QStringLiteral("select %1scv, cant, pret, data_expirare as data_tina, locatie_magazie as decont_tina "
                                     "from lot_poz order by scv")
                          .arg(byVersion ? QStringLiteral("ctid::text as ctid, xmin::text as xmin, ") : QString());
        s.table = QStringLiteral("lot_poz");
        if (byVersion)
            s.identity.byVersion = true;
        else
            s.keys = {QStringLiteral("scv")};
        // Pairs of the name in the query and the column in the table, for the names that differ.
        s.writtenAs = {{QStringLiteral("data_tina"), QStringLiteral("data_expirare")},
                       {QStringLiteral("decont_tina"), QStringLiteral("locatie_magazie")}};
        s.readOnlyColumns = {QStringLiteral("cant"), QStringLiteral("pret")};
        return s;
    }
    QString stored(int scv)
    {
        const db::RowSet rs = sql(db.name(), QStringLiteral(
            "select coalesce(data_expirare::text, '<null>') || '|' || coalesce(locatie_magazie, '<null>') || '|' || cant "
            "|| '|' || coalesce(pret::text, '<null>') from lot_poz where scv = cast(:s as int)"), {{"s", scv}});
        return rs.isEmpty() ? QStringLiteral("<none>") : rs.text(0, 0);
    }
};

TEST_F(ColumnNames, AColumnReadUnderAnotherNameIsWrittenToItsOwnAndReadBackUnderTheSelectName)
{
    for (const bool byVersion : {false, true}) {
        // The second pass needs the starting state again: the first one left row 1 changed and row
        // 2 inserted.
        sql(db.name(), QStringLiteral("update lot_poz set data_expirare = '2026-03-01', locatie_magazie = 'raft 1'"));
        sql(db.name(), QStringLiteral("delete from lot_poz where scv <> 1"));
        EditableDataset ds(spec(byVersion));
        ds.open();
        ds.setField(QStringLiteral("data_tina"), QDate(2027, 1, 31));
        ds.setField(QStringLiteral("decont_tina"), QStringLiteral("raft 9"));
        ds.post();
        // The last two parts keep the scale of their column types: 4 in numeric(18,4) reads 4.0000
        // and 2.5 in numeric(18,6) reads 2.500000.
        EXPECT_EQ(stored(1), QStringLiteral("2027-01-31|raft 9|4.0000|2.500000")) << byVersion;
        // read back after the write under the names the query gives
        sql(db.name(), QStringLiteral("update lot_poz set locatie_magazie = 'mutat' where scv = 1"));
        ds.setField(QStringLiteral("data_tina"), QDate(2027, 2, 1));
        if (byVersion) {
            // the row changed since it was read: refused, not written over
            EXPECT_THROW(ds.post(), platform::KuvError);
            // The refused post left the edit open; it is dropped before a new row is begun.
            ds.cancel();
        } else {
            ds.post();
            // With a key the post goes through, and it leaves the other user's text alone because
            // only the date was set. Reading the row again brings that text into the dataset.
            EXPECT_EQ(ds.field(QStringLiteral("decont_tina")).toString(), QStringLiteral("mutat"));
            EXPECT_EQ(ds.field(QStringLiteral("data_tina")).toDate(), QDate(2027, 2, 1));
        }

        // a new row: the renamed columns go to their own, the shown-only ones take the table's defaults
        ds.append();
        ds.setField(QStringLiteral("scv"), 2);
        ds.setField(QStringLiteral("decont_tina"), QStringLiteral("raft 2"));
        ds.post();
        EXPECT_EQ(stored(2), QStringLiteral("<null>|raft 2|1.0000|<null>")) << byVersion;
        EXPECT_EQ(ds.field(QStringLiteral("decont_tina")).toString(), QStringLiteral("raft 2"));
        EXPECT_EQ(ds.field(QStringLiteral("cant")).toDouble(), 1.0);
    }
}

TEST_F(ColumnNames, AColumnOnlyShownCannotBeChangedNorWritten)
{
    EditableDataset ds(spec());
    ds.open();
    const int cant = ds.indexOf(QStringLiteral("cant"));
    EXPECT_FALSE(ds.isEditable(0, cant));
    EXPECT_TRUE(ds.isEditable(0, ds.indexOf(QStringLiteral("decont_tina"))));
    // The two ways in refuse differently: `setValue` answers false, `setField` throws. Neither may
    // start an edit, hence Browse below.
    EXPECT_FALSE(ds.setValue(0, cant, 9));
    EXPECT_THROW(ds.setField(QStringLiteral("pret"), 9), platform::KuvError);
    EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
    // another user's change of a shown-only column neither blocks a write nor is written over
    sql(db.name(), QStringLiteral("update lot_poz set cant = 7 where scv = 1"));
    ds.setField(QStringLiteral("decont_tina"), QStringLiteral("raft 3"));
    ds.post();
    EXPECT_EQ(stored(1), QStringLiteral("2026-03-01|raft 3|7.0000|2.500000"));
    EXPECT_EQ(ds.field(QStringLiteral("cant")).toDouble(), 7.0);
}
