#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "test_support.h"
#include "ui/editable_dataset.h"

#include <gtest/gtest.h>

using testing_support::scalar;
using testing_support::sql;
using ui::EditableDataset;

namespace {

const QString changed = QStringLiteral("Randul s-a schimbat intre timp.");

// A table without a key, read by where its rows are and their version.
ui::DatasetSpec keylessSpec()
{
    ui::DatasetSpec spec;
    spec.selectSql = QStringLiteral("select ctid::text as ctid, xmin::text as xmin, nume, nr, activ, tag "
                                    "from fara_cheie order by tag");
    spec.table = QStringLiteral("fara_cheie");
    spec.identity.byVersion = true;
    spec.identity.changedMessage = changed;
    return spec;
}

} // namespace

class RowVersion : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        sql(db.name(), QStringLiteral("create table fara_cheie (nume text, nr int, activ boolean, tag int)"));
        // two rows alike in every written column
        sql(db.name(), QStringLiteral("insert into fara_cheie values ('la fel', null, null, 1), ('la fel', null, null, 2)"));
    }
    // A row as "nume|nr|activ" by its tag.
    QString stored(int tag)
    {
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
    EXPECT_EQ(ds.field(QStringLiteral("xmin")).toString(),
              scalar(db.name(), QStringLiteral("select xmin::text from fara_cheie where tag = 2")).toString());

    // a new row reads back where it went, so it can be changed and deleted at once
    ds.append();
    ds.setField(QStringLiteral("nume"), QStringLiteral("nou"));
    ds.setField(QStringLiteral("tag"), 3);
    ds.post();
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
        sql(db.name(), QStringLiteral("delete from fara_cheie where tag = 1"));
        sql(db.name(), QStringLiteral("insert into fara_cheie values ('la fel', null, null, 1)"));
        EditableDataset ds(keylessSpec());
        ds.open();
        ds.setCurrent(0);
        sql(db.name(), QString::fromLatin1(c.meanwhile));
        const QString now = stored(1);
        if (c.remove) {
            try {
                ds.remove();
                ADD_FAILURE() << c.meanwhile;
            } catch (const platform::KuvError &e) {
                EXPECT_EQ(e.message(), changed) << c.meanwhile;
            }
            EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
            EXPECT_EQ(ds.rowCount(), 2); // read again
        } else {
            ds.setField(QStringLiteral("nume"), QStringLiteral("peste"));
            try {
                ds.post();
                ADD_FAILURE() << c.meanwhile;
            } catch (const platform::KuvError &e) {
                EXPECT_EQ(e.message(), changed) << c.meanwhile;
            }
            EXPECT_EQ(ds.state(), EditableDataset::State::Edit) << c.meanwhile;
            EXPECT_EQ(ds.field(QStringLiteral("nume")).toString(), QStringLiteral("peste"));
        }
        EXPECT_EQ(stored(1), now) << c.meanwhile;
        EXPECT_EQ(stored(2), QStringLiteral("la fel|<null>|<null>")) << c.meanwhile;
    }
}
