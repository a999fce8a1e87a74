/*
 * Drives the window that re-prices articles by currency, against a connected database, and checks
 * both what the operator sees and what the server stores. A test types a rate into the window's
 * dataset, posts it with Commit and clicks the update button. It then reads the articol table by
 * SQL and the messages from h.sink. The order matters: a rate still in edit is refused, so nothing
 * is re-priced until it has been posted. The last test adds a second connection to show that two
 * operators' pending rates stay apart.
 */
#include "db/dm_kuv.h"
#include "form_helpers.h"
#include "masterdata/article/pricing/frm_articol_act_pret.h"
#include "test_support.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace masterdata;
using namespace Qt::StringLiterals;
using db::Conn;
using testing_support::rowOf;
using testing_support::scalar;
using testing_support::select;
using testing_support::sql;

namespace {

// A rate as the operator types it, with the desktop's decimal mark.
QString typed(const QString &rate)
{
    // With a comma as the decimal mark, "5.0125" becomes "5,0125"; with a point it stays as it is.
    // Tests can so write rates one way under any desktop locale.
    QString t = rate;
    return t.replace(u'.', QLocale().decimalPoint());
}

} // namespace

class ArticlePricing : public testing_support::ConnectedTest {
protected:
    Tfrmarticol_act_pret *form()
    {
        // The tests keep the returned pointer while the helpers below call this again, so both
        // have to reach the same registered window.
        return ui::FormRegistry::instance().get<Tfrmarticol_act_pret>(u"Tfrmarticol_act_pret"_s);
    }
    int calls() { return scalar(db.name(), u"select count(*) from articol_act_pret_apel"_s).toInt(); }
    // Rate and lei prices of an article, as stored.
    QString prices(const QString &articol)
    {
        // concat_ws skips nulls, so a missing price shortens the text instead of leaving a gap.
        return scalar(db.name(),
                      u"select concat_ws(' ', curs_de_schimb, pret_intrare_lei, pret_fara_adaos_lei, pret_vanz_lei) "
                      "from articol where articol = :a"_s,
                      {{u"a"_s, articol}})
            .toString();
    }
    // The rows of the window: currency, old rate, new rate.
    QStringList rows()
    {
        QStringList out;
        ui::EditableDataset &ds = form()->dataset();
        // A null rate becomes an empty text, which is why a row without a new rate is expected
        // with a trailing space, as in "USD 4.602 ".
        auto number = [&](int r, const QString &field) {
            const QVariant v = ds.value(r, ds.indexOf(field));
            return v.isNull() ? QString() : QString::number(v.toDouble());
        };
        for (int r = 0; r < ds.rowCount(); ++r)
            out << u"%1 %2 %3"_s.arg(ds.value(r, ds.indexOf(u"moneda"_s)).toString(), number(r, u"curs_vechi"_s),
                                     number(r, u"curs_nou"_s));
        // Sorted so that the expected lists don't depend on the dataset's row order.
        out.sort();
        return out;
    }
    void typeRate(const QString &moneda, const QString &rate)
    {
        // setField writes to the current row, so the currency's row is selected first. The row is
        // left in edit; the caller decides whether to post it.
        select(form(), u"moneda"_s, moneda);
        form()->dataset().setField(u"curs_nou"_s, typed(rate));
    }

    const QString euro500 = u"Cafea boabe Italia Caffè 500 g"_s;
    const QString euro1kg = u"Cafea boabe Italia Caffè 1 kg"_s;
    const QString dollar = u"Termos oțel inoxidabil 0,5 l (import)"_s;
};

TEST_F(ArticlePricing, OneRowPerForeignCurrencyWithItsHighestRateAndNoRowsAdded)
{
    // The three euro rates differ and the highest, 4.95, is neither the first nor the last one
    // written, so a window taking any other row's rate would fail. The last statement adds an
    // article in Lei, which must not produce a row.
    sql(db.name(), u"update articol set curs_de_schimb = 4.9 where articol = 'Cafea boabe Italia Caffè 500 g'; "
                   "update articol set curs_de_schimb = 4.95 where articol = 'Cafea boabe Italia Caffè 1 kg'; "
                   "update articol set curs_de_schimb = 4.93 where articol = 'Cafea boabe Italia Caffè 2 kg'; "
                   "update articol set moneda = 'Lei', curs_de_schimb = 1 "
                   " where articol = (select min(articol) from articol where moneda is null)"_s);
    Tfrmarticol_act_pret *f = form();
    ASSERT_TRUE(f);
    f->show();
    EXPECT_EQ(h.sink->texts(), QStringList());
    // neither "Lei" nor the articles without a currency
    EXPECT_EQ(rows(), (QStringList{u"EUR 4.95 "_s, u"USD 4.602 "_s}));
    EXPECT_EQ(f->windowTitle(), u"frmArticol_act_pret"_s);
    EXPECT_FALSE(f->dataset().spec().canInsert);
    EXPECT_FALSE(f->dataset().spec().canDelete);
    EXPECT_FALSE(f->okButton()->isVisible());
}

TEST_F(ArticlePricing, AnUnpostedRateIsRefusedAndAPostedOneRepricesItsCurrencyOnly)
{
    const QString euroBefore = prices(euro500), dollarBefore = prices(dollar);
    Tfrmarticol_act_pret *f = form();
    f->show();
    typeRate(u"EUR"_s, u"5.0125"_s);
    // The rate is still in edit here, so the click must give the refusal message and leave both
    // the call count and the prices alone.
    f->btnActualizeaza()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(commitBeforeUpdateMessage)});
    EXPECT_EQ(calls(), 0);
    EXPECT_EQ(prices(euro500), euroBefore);

    h.sink->shown.clear();
    f->Commit();
    ASSERT_FALSE(f->dataset().isEditing());
    // Same click, now with a posted rate: 5.41 × 5.0125 = 27.117625 is stored as 27.1176, and 5.95
    // × 5.0125 = 29.824375 as 29.8244.
    f->btnActualizeaza()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(updateDoneMessage)});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(calls(), 1);
    // the typed rate reached the server exactly; the lei prices follow the prices in euro
    // (5.41, 5.41 and 5.95 at 5.0125)
    EXPECT_EQ(prices(euro500), u"5.012500 27.1176 27.1176 29.8244"_s);
    // the currency left without a new rate keeps its articles as they were
    EXPECT_EQ(prices(dollar), dollarBefore);
}

TEST_F(ArticlePricing, AFailedRepricingIsShownAndTheCursorComesBack)
{
    Tfrmarticol_act_pret *f = form();
    f->show();
    // Dropped after the window has opened, so it is the click that fails and not the opening.
    sql(db.name(), u"drop function o_gen_actualizare_articol_pret_mon()"_s);
    f->btnActualizeaza()->click();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_NE(h.sink->texts().first(), QString::fromUtf8(updateDoneMessage));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Two programs re-price at once, each with its own work table.
TEST_F(ArticlePricing, TwoOperatorsRepriceAtOnceAndOneClosingLeavesTheOtherWorking)
{
    db::Database other;
    other.configure(Conn::pgConn, dm->db().settings(Conn::pgConn));
    // coalesce keeps a currency without a new rate in the list: a null would make the whole
    // concatenation null, and string_agg would leave that row out.
    auto otherRows = [&] {
        return other.query(Conn::pgConn, u"select string_agg(moneda || ' ' || coalesce(curs_nou::text, ''), ',' "
                                         "order by moneda) from temp_art"_s)
            .text(0, 0);
    };
    other.exec(Conn::pgConn, QString::fromUtf8(createTempArtSql));
    other.exec(Conn::pgConn, u"update temp_art set curs_nou = 4.7 where moneda = 'USD'"_s);

    Tfrmarticol_act_pret *f = form();
    f->show();
    EXPECT_EQ(h.sink->texts(), QStringList());
    EXPECT_EQ(rows(), (QStringList{u"EUR 4.9731 "_s, u"USD 4.602 "_s}));
    typeRate(u"EUR"_s, u"5.1"_s);
    f->Commit();
    f->btnActualizeaza()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(updateDoneMessage)});
    // each re-priced from its own rows: the other's dollar rate is not ours
    EXPECT_TRUE(prices(euro1kg).startsWith(u"5.100000 "_s));
    // 4.5812 is this article's own rate, below the 4.602 listed for its currency, so the listed
    // old rate was not written back to it either.
    EXPECT_TRUE(prices(dollar).startsWith(u"4.581200 "_s));
    EXPECT_EQ(otherRows(), u"EUR ,USD 4.7"_s);

    // our window closes: the other's table and work are untouched
    f->close();
    EXPECT_EQ(otherRows(), u"EUR ,USD 4.7"_s);
    // Run on the other connection, this uses that connection's rows: the dollar gets 4.7, while
    // the euro has no new rate there and keeps our 5.1.
    other.query(Conn::pgConn, QString::fromUtf8(actualizarePretMonSql));
    EXPECT_TRUE(prices(dollar).startsWith(u"4.700000 "_s));
    EXPECT_TRUE(prices(euro1kg).startsWith(u"5.100000 "_s));
    EXPECT_EQ(calls(), 2);

    // opened again while the other still works, and then the other closes first
    h.sink->shown.clear();
    f->show();
    // Reopening reads the rates again: both old rates are the ones just stored, and the 5.1 typed
    // earlier is no longer a pending new rate.
    EXPECT_EQ(rows(), (QStringList{u"EUR 5.1 "_s, u"USD 4.7 "_s}));
    other.exec(Conn::pgConn, QString::fromUtf8(dropTempArtSql));
    typeRate(u"USD"_s, u"4.8"_s);
    f->Commit();
    f->btnActualizeaza()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(updateDoneMessage)});
    EXPECT_TRUE(prices(dollar).startsWith(u"4.800000 "_s));
    f->close();
}
