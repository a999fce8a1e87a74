// Sales compared with negotiated prices: the last invoice price per legal-person customer and
// article since a date, against partener_articol, and the global insert of the missing prices.
#include "analyses/sales/frm_preturi_negociate.h"
#include "db/dm_kuv.h"
#include "platform/clock.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using analyses::sales::TfrmAnalizaVanzariCuPreturiNegociate;
using testing_support::scalar;
using testing_support::sql;

namespace {

struct FixedClock {
    explicit FixedClock(const QDate &d) { platform::setClock([d] { return QDateTime(d, QTime(10, 0)); }); }
    ~FixedClock() { platform::setClock({}); }
};

// March 2031, after every demo document. P1 bought A at 10 on 03-01, then on 03-05 on invoice
// "9" at 12 and on invoice "10" at 13; a cancelled invoice of 03-06 at 20. B last at 15 (11
// negotiated), C at 7 (nothing negotiated), D at 8 (a row without a price, in EUR at 5). E only
// on invoices that do not count: in EUR, with a quantity of 0 or less, before the date; and A
// sold to a natural person.
const char *const martie2031 = R"sql(
insert into articol (articol, cod_art, um, proc_tva, grupa_articol) values
    ('Neg A', 'NA', 'buc', 19, 'Alimentare'), ('Neg B', 'NB', 'buc', 19, 'Alimentare'),
    ('Neg C', 'NC', 'buc', 19, 'Alimentare'), ('Neg D', 'ND', 'buc', 19, 'Alimentare'),
    ('Neg E', 'NE', 'buc', 19, 'Alimentare');
insert into partener (partener, cod_cci, da_nu_persoana_juridica, politica_pret) values
    ('P1 SRL', 'RO92000001', true, null), ('Ion Fizic', null, false, null);
insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, curs, data_listare, data_anulare, emitent, operator, comisionar) values
    ('2031-03-01', 'FactCI', '5', 'P1 SRL', 'Lei', 1, '2031-03-01 10:00', null, 'KUV', 'KUV', 'ANA'),
    ('2031-03-05', 'FactCI', '9', 'P1 SRL', 'Lei', 1, '2031-03-05 10:00', null, 'KUV', 'KUV', 'ANA'),
    ('2031-03-05', 'FactCI', '10', 'P1 SRL', 'Lei', 1, '2031-03-05 11:00', null, 'ANA', 'ANA', 'ANA'),
    ('2031-03-06', 'FactCI', '11', 'P1 SRL', 'Lei', 1, '2031-03-06 10:00', '2031-03-06 12:00', 'KUV', 'KUV', 'ANA'),
    ('2031-03-02', 'FactCI', '20', 'P1 SRL', 'Lei', 1, '2031-03-02 10:00', null, 'KUV', 'KUV', null),
    ('2031-03-03', 'FactCI', '21', 'P1 SRL', 'EUR', 5, '2031-03-03 10:00', null, 'KUV', 'KUV', null),
    ('2031-03-04', 'FactCI', '22', 'P1 SRL', 'Lei', 1, '2031-03-04 10:00', null, 'KUV', 'KUV', null),
    ('2031-02-27', 'FactCI', '23', 'P1 SRL', 'Lei', 1, '2031-02-27 10:00', null, 'KUV', 'KUV', null),
    ('2031-03-07', 'FactCI', '24', 'Ion Fizic', 'Lei', 1, '2031-03-07 10:00', null, 'KUV', 'KUV', null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva) values
    ('2031-03-01', 'FactCI', '5', 1, 'Neg A', 1, 10, 19),
    ('2031-03-05', 'FactCI', '9', 1, 'Neg A', 1, 12, 19),
    ('2031-03-05', 'FactCI', '10', 1, 'Neg A', 1, 13, 19),
    ('2031-03-06', 'FactCI', '11', 1, 'Neg A', 1, 20, 19),
    ('2031-03-02', 'FactCI', '20', 1, 'Neg B', 2, 15, 19),
    ('2031-03-02', 'FactCI', '20', 2, 'Neg C', 1, 7, 19),
    ('2031-03-02', 'FactCI', '20', 3, 'Neg D', 1, 8, 19),
    ('2031-03-03', 'FactCI', '21', 1, 'Neg E', 1, 3, 19),
    ('2031-03-04', 'FactCI', '22', 1, 'Neg E', -1, 4, 19),
    ('2031-03-04', 'FactCI', '22', 2, 'Neg E', 0, 4, 19),
    ('2031-02-27', 'FactCI', '23', 1, 'Neg E', 1, 5, 19),
    ('2031-03-07', 'FactCI', '24', 1, 'Neg A', 1, 99, 19);
insert into partener_articol (partener, articol, pret_la_client_lei, emitent, data_pret, moneda, curs) values
    ('P1 SRL', 'Neg A', 13, 'ANA', '2030-01-01', 'Lei', 1),
    ('P1 SRL', 'Neg B', 11, 'ANA', '2030-01-01', 'Lei', 1),
    ('P1 SRL', 'Neg D', null, 'ANA', '2030-01-01', 'EUR', 5);
)sql";

QString key(const db::RowSet &r, int i)
{
    return r.text(i, QStringLiteral("partener")) + QLatin1Char('/') + r.text(i, QStringLiteral("articol"));
}

} // namespace

class NegotiatedPrices : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        sql(db.name(), QString::fromUtf8(martie2031));
    }
    TfrmAnalizaVanzariCuPreturiNegociate *form()
    {
        FixedClock clock(QDate(2031, 3, 31));
        auto *f = ui::FormRegistry::instance().get<TfrmAnalizaVanzariCuPreturiNegociate>(
            QStringLiteral("TfrmAnalizaVanzariCuPreturiNegociate"));
        f->show();
        return f;
    }
    QStringList pairs(const TfrmAnalizaVanzariCuPreturiNegociate &f)
    {
        QStringList out;
        for (int i = 0; i < f.rows().rowCount(); ++i)
            if (f.rows().text(i, QStringLiteral("partener")) == QStringLiteral("P1 SRL"))
                out << f.rows().text(i, QStringLiteral("articol")) + QLatin1Char('=')
                           + f.rows().text(i, QStringLiteral("pret_ultima_fact")).section(QLatin1Char('.'), 0, 0) + QLatin1Char('/')
                           + f.rows().text(i, QStringLiteral("pret_negociat")).section(QLatin1Char('.'), 0, 0);
        return out;
    }
    db::RowSet stored()
    {
        return sql(db.name(), QStringLiteral("select articol, pret_la_client_lei::text as pret, emitent, data_pret = current_date as azi,"
                                             " data_pret::text as data_pret, moneda, curs from partener_articol"
                                             " where partener = 'P1 SRL' order by articol"));
    }
};

// The newest invoice line per pair (on one day the larger number, as a number); cancelled, foreign-
// currency, natural-person, non-positive and earlier lines do not count; a pair whose price equals
// the negotiated one is left out, a missing price counts as different.
TEST_F(NegotiatedPrices, TheLastInvoicePriceBesideTheNegotiatedOne)
{
    TfrmAnalizaVanzariCuPreturiNegociate *f = form();
    EXPECT_EQ(f->dataSf()->date(), QDate(2031, 3, 1)); // today - 30 at creation
    f->btnCauta()->click();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(pairs(*f), (QStringList{"Neg B=15/11", "Neg C=7/", "Neg D=8/"}));
    EXPECT_EQ(f->rows().rowCount(), 3); // nothing of the natural person
    for (int i = 0; i < f->rows().rowCount(); ++i)
        EXPECT_EQ(f->rows().date(i, QStringLiteral("data_analiza")), QDate(2031, 3, 1)) << key(f->rows(), i).toStdString();
    for (const char *column : {"da_nu_persoana_juridica", "politica_pret", "emitent", "operator", "comisionar", "data_doc",
                               "tip_doc", "nr_doc", "scv", "pret_ultima_fact", "data_analiza", "pret_negociat"})
        EXPECT_GE(f->rows().indexOf(QLatin1String(column)), 0) << column;

    // A negotiated at 11 now: its last price is 13, from invoice "10" (not "9", nor the cancelled one).
    sql(db.name(), QStringLiteral("update partener_articol set pret_la_client_lei = 11 where articol = 'Neg A'"));
    f->btnCauta()->click();
    EXPECT_EQ(pairs(*f), (QStringList{"Neg A=13/11", "Neg B=15/11", "Neg C=7/", "Neg D=8/"}));
    EXPECT_EQ(f->rows().text(0, QStringLiteral("nr_doc")), QStringLiteral("10"));
    EXPECT_EQ(f->rows().text(0, QStringLiteral("emitent")), QStringLiteral("ANA"));

    // A later date leaves the invoice of 03-02 out; the date stays what the operator typed.
    f->dataSf()->setDate(QDate(2031, 3, 3));
    f->btnCauta()->click();
    EXPECT_EQ(pairs(*f), (QStringList{"Neg A=13/11"}));
    f->close();
    {
        FixedClock later(QDate(2031, 6, 1));
        f->show();
    }
    EXPECT_EQ(f->dataSf()->date(), QDate(2031, 3, 3));
}

// Before a search: the message and nothing written. After: the pairs without a price get the
// last price with the operator, today, 'Lei' and 1; the row without a price is filled in place
// (its currency and rate kept); a second click and a date typed since add nothing.
TEST_F(NegotiatedPrices, TheGlobalInsertWritesOnlyThePairsWithoutAPrice)
{
    TfrmAnalizaVanzariCuPreturiNegociate *f = form();
    EXPECT_EQ(f->btnAdaugareGlobala()->text(), QStringLiteral("Adaugare globala preturi negociate"));
    EXPECT_EQ(f->btnAdaugareGlobala()->toolTip(),
              QStringLiteral("Adauga politica de pret cu ultimul pret de vanzare, unde nu exista preturi negociate"));
    EXPECT_EQ(f->btnPrint(), nullptr);
    EXPECT_EQ(f->btnLayout(), nullptr);
    EXPECT_FALSE(f->LabelNo()->isVisible());
    bool heading = false;
    for (QLabel *l : f->findChildren<QLabel *>())
        heading |= l->text() == QStringLiteral("Analiza Vanzari pe Clienti(persoane juridice) si Articole, comparata cu Preturi Negociate");
    EXPECT_TRUE(heading);

    const db::RowSet before = stored();
    f->btnAdaugareGlobala()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral("Nu aveti date in gridul de Analiza. Apasati butonul \"Cauta\"!")});
    EXPECT_EQ(stored().rowCount(), before.rowCount());

    // A search without rows leaves no current row either.
    h.sink->shown.clear();
    f->dataSf()->setDate(QDate(2031, 12, 1));
    f->btnCauta()->click();
    ASSERT_EQ(f->rows().rowCount(), 0);
    f->btnAdaugareGlobala()->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(analyses::sales::noAnalysisRowMessage)});
    EXPECT_EQ(stored().rowCount(), before.rowCount());

    h.sink->shown.clear();
    f->dataSf()->setDate(QDate(2031, 3, 1));
    f->btnCauta()->click();
    ASSERT_EQ(f->rows().rowCount(), 3);
    f->btnAdaugareGlobala()->click();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->rows().rowCount(), 3); // the grid is not refreshed

    const struct {
        const char *articol, *pret, *emitent;
        bool today;
        const char *moneda;
        double curs;
    } expected[] = {{"Neg A", "13.000000", "ANA", false, "Lei", 1}, {"Neg B", "11.000000", "ANA", false, "Lei", 1},
                    {"Neg C", "7.000000", "KUV", true, "Lei", 1},   {"Neg D", "8.000000", "KUV", true, "EUR", 5}};
    const auto check = [&](const char *when) {
        const db::RowSet now = stored();
        ASSERT_EQ(now.rowCount(), int(std::size(expected))) << when;
        for (int i = 0; i < now.rowCount(); ++i) {
            const auto &e = expected[i];
            EXPECT_EQ(now.text(i, QStringLiteral("articol")), QLatin1String(e.articol)) << when;
            EXPECT_DOUBLE_EQ(now.toDouble(i, QStringLiteral("pret")), QString::fromLatin1(e.pret).toDouble()) << when << " " << e.articol;
            EXPECT_EQ(now.text(i, QStringLiteral("emitent")), QLatin1String(e.emitent)) << when << " " << e.articol;
            EXPECT_EQ(now.toBool(i, QStringLiteral("azi")), e.today) << when << " " << e.articol;
            EXPECT_EQ(now.text(i, QStringLiteral("moneda")), QLatin1String(e.moneda)) << when << " " << e.articol;
            EXPECT_DOUBLE_EQ(now.toDouble(i, QStringLiteral("curs")), e.curs) << when << " " << e.articol;
        }
    };
    check("first click");

    // The date now includes E's invoice of 02-27, but the grid's rows still say 03-01.
    f->dataSf()->setDate(QDate(2031, 2, 1));
    f->btnAdaugareGlobala()->click();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    check("second click");
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from partener_articol where articol = 'Neg E' or partener = 'Ion Fizic'")).toInt(), 0);
}
