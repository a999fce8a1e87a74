// The clean-up of customer prices no recent sale protects.

#include "masterdata/partner/frm_partener_articol_stergere.h"
#include "platform/errors.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QPushButton>
#include <gtest/gtest.h>

using masterdata::TfrmPartenerArticol_StergerePreturi;
using namespace Qt::StringLiterals;
using testing_support::scalar;
using testing_support::sql;

namespace {

// One customer's prices of six articles, each with its own history of sales.
struct Prices {
    // The customer that owns the six prices. listed() and stored() drop rows of other customers by
    // it.
    QString partener;
    // The position in this list is an article's identity in the tests: "3" in an expected list
    // means articole[3], whose price is the fourth row of the table in seed().
    QStringList articole;
};

// Takes the first client and the first six articles in name order, gives each article one price
// and, where the table names one, one sale. The table and the article list are matched by
// position, so a seventh row would also need a higher limit in the article query.
Prices seed(const QString &database)
{
    Prices p;
    p.partener = scalar(database, u"select partener from partener where da_nu_client order by partener limit 1"_s).toString();
    // The coalesce makes an article whose discontinued flag is null count as active.
    const db::RowSet a = sql(database, u"select articol from articol where not coalesce(discontinued, false) order by articol limit 6"_s);
    for (int r = 0; r < a.rowCount(); ++r)
        p.articole << a.value(r, 0).toString();
    // Prices the database already holds for this customer would turn up in stored() beside the
    // six, so they go first.
    sql(database, u"delete from partener_articol where partener = :p"_s, {{u"p"_s, p.partener}});
    // price entered on, the sale that may protect it (kind, currency, day)
    const struct {
        const char *entered, *tip, *moneda, *sold;
    } rows[] = {
        {"2031-03-10", nullptr, nullptr, nullptr},        // entered on date A, never sold: goes
        {"2031-03-11", nullptr, nullptr, nullptr},        // entered after date A: stays
        {"2031-01-05", "FactCI", "Lei", "2031-03-01"},    // an invoice on date B protects it
        {"2031-01-05", "FactCI", "EUR", "2031-03-05"},    // a sale in euro does not
        {"2031-01-05", "AVZ_C", "Lei", "2031-03-05"},     // nor a delivery note
        {"2031-01-05", "B_Casa", "Lei", "2031-02-28"},    // nor a receipt before date B
    };
    // Counts the rows, including those without a sale, so the documents get the numbers CLN3 to
    // CLN6.
    int n = 0;
    for (const auto &r : rows) {
        const QString articol = p.articole[n++];
        sql(database, u"insert into partener_articol (partener, articol, pret_la_client_lei, emitent, data_pret) values (:p, :a, 10, 'KUV', :d)"_s,
            {{u"p"_s, p.partener}, {u"a"_s, articol}, {u"d"_s, QDate::fromString(QString::fromLatin1(r.entered), Qt::ISODate)}});
        // A null kind marks a price that was never sold, so no document is written for it.
        if (!r.tip)
            continue;
        // One map serves both inserts. The header takes the partner and currency from it, the
        // position takes the article, and both take the date, kind and number that tie them
        // together.
        const QVariantMap key{{u"d"_s, QDate::fromString(QString::fromLatin1(r.sold), Qt::ISODate)},
                              {u"t"_s, QString::fromLatin1(r.tip)},
                              {u"n"_s, u"CLN%1"_s.arg(n)},
                              {u"p"_s, p.partener},
                              {u"m"_s, QString::fromLatin1(r.moneda)},
                              {u"a"_s, articol}};
        sql(database, u"insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs) values (:d, :t, :n, :p, :m, 1)"_s, key);
        sql(database, u"insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values (:d, :t, :n, 1, :a, 1, 9)"_s, key);
    }
    return p;
}

} // namespace

class PriceCleanup : public testing_support::ConnectedTest {
protected:
    TfrmPartenerArticol_StergerePreturi *form()
    {
        return ui::FormRegistry::instance().get<TfrmPartenerArticol_StergerePreturi>(u"TfrmPartenerArticol_StergerePreturi"_s);
    }
    // Reads the rows the grid shows, so a filter counts, and keeps the grid's order. An article
    // outside the seeded six would come out as "-1".
    QStringList listed(TfrmPartenerArticol_StergerePreturi *f, const Prices &p)
    {
        QStringList out;
        const int a = f->dataset().indexOf(u"articol"_s), c = f->dataset().indexOf(u"partener"_s);
        for (int r : f->grid()->shownSourceRows())
            if (f->dataset().value(r, c).toString() == p.partener)
                out << QString::number(p.articole.indexOf(f->dataset().value(r, a).toString()));
        return out;
    }
    // Asks the table itself, so it tells what was really deleted whatever the grid shows.
    QStringList stored(const Prices &p)
    {
        QStringList out;
        const db::RowSet rs = sql(db.name(), u"select articol from partener_articol where partener = :p"_s, {{u"p"_s, p.partener}});
        for (int r = 0; r < rs.rowCount(); ++r)
            out << QString::number(p.articole.indexOf(rs.value(r, 0).toString()));
        // The query has no order of its own. Sorting as text is enough while the positions have
        // one digit.
        out.sort();
        return out;
    }
};

TEST_F(PriceCleanup, OnlyPricesNoLeiInvoiceOrReceiptProtectsAreListedAndBothDatesAreAskedFor)
{
    const Prices p = seed(db.name());
    TfrmPartenerArticol_StergerePreturi *f = form();
    f->show();
    // both dates, in this order
    f->btnCauta()->click();
    // With date A filled and date B still empty, the next click must complain about date B alone.
    f->edDataInsArt()->setDate(QDate(2031, 3, 10));
    f->btnCauta()->click();
    EXPECT_EQ(h.sink->texts(), (QStringList{u"Va rugam sa completati data pana la care s-au inserat articolele in Partener Articlol!"_s,
                                            u"Va rugam sa completati data pana la care articolele au avut vanzari!"_s}));
    // Neither refused search may have read any rows.
    EXPECT_FALSE(f->dataset().isOpen());
    f->edDataVanz()->setDate(QDate(2031, 3, 1));
    f->btnCauta()->click();
    // Date A is 10.03 and date B is 01.03. Price 0 was entered on date A itself, so the limit is
    // inclusive; price 1 came a day later. Price 2 has a Lei invoice exactly on date B and is
    // protected. The sales of 3, 4 and 5 protect nothing.
    EXPECT_EQ(listed(f, p), (QStringList{u"0"_s, u"3"_s, u"4"_s, u"5"_s}));
    // every show empties the dates
    f->close();
    f->show();
    EXPECT_TRUE(f->edDataInsArt()->isEmpty());
    EXPECT_TRUE(f->edDataVanz()->isEmpty());
}

TEST_F(PriceCleanup, OnlyTheRowsShownGoAfterTheQuestionAndByTheDatesItNames)
{
    const Prices p = seed(db.name());
    TfrmPartenerArticol_StergerePreturi *f = form();
    f->show();
    f->edDataInsArt()->setDate(QDate(2031, 3, 10));
    f->edDataVanz()->setDate(QDate(2031, 3, 1));
    // no search yet: nothing to delete
    f->btnStergePreturi()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{u"Nu exista articole de sters!"_s});
    f->btnCauta()->click();

    // "Nu": nothing goes
    h.sink->shown.clear();
    // The sink hands this out as the reply to the next question; false stands for "Nu".
    h.sink->answers = {false};
    f->btnStergePreturi()->click();
    // The question names date A, not date B.
    EXPECT_EQ(h.sink->questions, QStringList{u"Sigur doriti stergerea preturilor inserate in tabela partener_articol pana la data  : 10.03.2031"_s});
    EXPECT_EQ(stored(p), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));

    // the filter row hides one of them; date A moved back after the search keeps the price of the 10th
    f->grid()->setFilter({{u"articol"_s, ui::FilterOp::NotEqual, p.articole[3]}});
    // Price 0 is still in the list from the earlier search, so it can survive only if the deletion
    // looks at the date field again.
    f->edDataInsArt()->setDate(QDate(2031, 3, 9));
    h.sink->answers = {true};
    f->btnStergePreturi()->click();
    // The refused question is still in the list of questions, so the newest one is compared.
    EXPECT_EQ(h.sink->questions.last(), u"Sigur doriti stergerea preturilor inserate in tabela partener_articol pana la data  : 09.03.2031"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{u"Articolele s-au sters cu succes!"_s});
    // Price 3 is hidden by the filter and price 0 was entered after the new date A, so just 4 and
    // 5 go. In the list read again, 0 falls outside the date and 3 is still filtered out, which
    // leaves nothing.
    EXPECT_EQ(stored(p), (QStringList{u"0"_s, u"1"_s, u"2"_s, u"3"_s}));
    // the list is read again
    EXPECT_EQ(listed(f, p), QStringList{});
}

// The deletions made before the error must last, so they cannot share one transaction that the
// refusal would roll back.
TEST_F(PriceCleanup, AServerErrorStopsTheDeletionsAndKeepsWhatWentBefore)
{
    const Prices p = seed(db.name());
    // the server refuses to delete one of the prices
    sql(db.name(), u"create table pret_blocat (articol varchar(300)); "
                   "create function refuza_stergere() returns trigger language plpgsql as $$ begin "
                   "if exists (select 1 from pret_blocat where articol = old.articol) then raise exception 'pretul este blocat'; end if; "
                   "return old; end $$; "
                   "create trigger refuza_stergere before delete on partener_articol for each row execute function refuza_stergere()"_s);
    // Article 4 is one of the listed prices and the trigger raises its exception for it alone.
    sql(db.name(), u"insert into pret_blocat values (:a)"_s, {{u"a"_s, p.articole[4]}});
    TfrmPartenerArticol_StergerePreturi *f = form();
    f->show();
    f->edDataInsArt()->setDate(QDate(2031, 3, 10));
    f->edDataVanz()->setDate(QDate(2031, 3, 1));
    f->btnCauta()->click();
    // Taken before the deletion, because the rows go in the order shown and the expected remainder
    // depends on where article 4 stands.
    const QStringList order = listed(f, p);
    h.sink->answers = {true};
    f->btnStergePreturi()->click();
    // A single message: the error, with no success text after it.
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"pretul este blocat"_s));
    // the rows before the refused one are gone, the refused one and those after it stay
    QStringList expected{u"1"_s, u"2"_s};
    // With the order 0, 3, 4, 5 this adds 4 and 5 to the never listed 1 and 2, so 0 and 3 must be
    // gone.
    for (qsizetype i = order.indexOf(u"4"_s); i < order.size(); ++i)
        expected << order[i];
    expected.sort();
    EXPECT_EQ(stored(p), expected);
    // Prices 1 and 2 are stored but do not meet the search, hence two fewer rows in the list.
    EXPECT_EQ(listed(f, p).size(), expected.size() - 2);
}
