/*
 * These tests run the stock analysis forms against a real test database and compare the listed
 * cells with quantities and prices worked out by hand. A test seeds documents with SQL, takes its
 * form from the registry, sets the form's controls, starts a search with Cauta() and then reads
 * the rows. That order matters, because a changed date or checkbox shows in the rows only after
 * the next search. Messages the forms raise collect in h.sink, which is cleared just before a step
 * whose messages are checked.
 */
#include "analyses/base/analysis_form.h"
#include "analyses/stock/stock_forms.h"
#include "db/dm_kuv.h"
#include "test_support.h"
#include "ui/article_picture_panel.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using db::Conn;
using testing_support::sql;

namespace {

// Warehouse M01: ART-A received 10 at 10.00 and 5 at 13.00 on 2024-03-01, 4 sold on 2024-03-20; a later receipt of 7 on 2030-01-01 at a date after D. ART-Z received 5, sold 5.
// ART-C with a coefficient 4, ART-D with 0, ART-A without one.
const char *const batches = R"sql(
insert into articol (articol, cod_art, um, coef_um_coresp, pret_vanz_lei, pret_amanunt, proc_tva, cod_imagine) values
  ('ART-A', 'A1', 'buc', null, 20, 25, 0, null), ('ART-Z', 'Z1', 'buc', null, 20, 25, 0, 'ART1'),
  ('ART-C', 'C1', 'buc', 4, 20, 25, 0, null), ('ART-D', 'D1', 'buc', 0, 20, 25, 0, null);
insert into partener (partener) values ('Furnizor Stoc Test'), ('Client Stoc Test');
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_dest, moneda, curs) values
  ('2024-03-01', 'FactFI', 'ST-1', 'Furnizor Stoc Test', 'M01', 'Lei', 1),
  ('2024-03-01', 'FactFI', 'ST-2', 'Furnizor Stoc Test', 'M01', 'Lei', 1),
  ('2030-01-01', 'FactFI', 'ST-3', 'Furnizor Stoc Test', 'M01', 'Lei', 1);
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa) values
  ('2024-03-05', 'FactCI', 'SV-1', 'Client Stoc Test', 'M01'), ('2024-03-20', 'FactCI', 'SV-2', 'Client Stoc Test', 'M01');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  ('2024-03-01', 'FactFI', 'ST-1', 1, 'ART-A', 10, 10), ('2024-03-01', 'FactFI', 'ST-1', 2, 'ART-Z', 5, 10),
  ('2024-03-01', 'FactFI', 'ST-1', 3, 'ART-C', 8, 15), ('2024-03-01', 'FactFI', 'ST-1', 4, 'ART-D', 8, 15),
  ('2024-03-01', 'FactFI', 'ST-2', 1, 'ART-A', 5, 13), ('2030-01-01', 'FactFI', 'ST-3', 1, 'ART-A', 7, 99);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
  ('2024-03-05', 'FactCI', 'SV-1', 1, 'ART-Z', 5, 20, '2024-03-01', 'FactFI', 'ST-1', 2),
  ('2024-03-20', 'FactCI', 'SV-2', 1, 'ART-A', 4, 20, '2024-03-01', 'FactFI', 'ST-1', 1);
)sql";

// Finds the first row whose fields all equal the given texts, so the tests do not depend on the
// sort order of a search. One article can fill several rows, one for each receipt, and then nr_doc
// has to be part of the match to reach a certain batch.
int rowOf(const db::RowSet &rows, std::initializer_list<std::pair<const char *, QString>> match)
{
    for (int r = 0; r < rows.rowCount(); ++r) {
        bool all = true;
        // Values are compared as text, exactly as the row set renders them, so a number would have
        // to be given in that same form.
        for (const auto &[field, value] : match)
            all = all && rows.text(r, QLatin1String(field)) == value;
        if (all)
            return r;
    }
    // No match gives -1, which is why callers check for a result of at least 0 before using it as
    // a row index, and for a negative one to prove that a row is absent.
    return -1;
}

} // namespace

class Stock : public testing_support::ConnectedTest {
protected:
    // The default type is enough for searching and reading rows. A test names the concrete form
    // class only when it needs members of that class, such as stocZero(), picturePanel() or
    // showBatches().
    template <typename F = AnalysisForm>
    F *form(const char *cls) { return ui::FormRegistry::instance().get<F>(QLatin1String(cls)); }
};

// The checkbox swaps the list rather than extending it: unchecked, the search gives batches with
// stock left; checked, it gives the exhausted ones and ART-A's ST-1 batch disappears.
TEST_F(Stock, StocZeroSwitchesAtTheNextSearchAndCorrespondingQuantity)
{
    sql(db.name(), QLatin1String(batches));
    auto *f = form<analyses::stock::TfrmAnaliza_Stoc_map>("TfrmAnaliza_Stoc_map");
    f->show();
    f->Cauta();
    const db::RowSet &r = f->rows();
    // ST-1 holds 10 - 4 = 6 of ART-A and is listed, while ART-Z's 5 received and 5 sold leave 0
    // and keep it out.
    EXPECT_GE(rowOf(r, {{"articol", "ART-A"}, {"nr_doc", "ST-1"}}), 0);
    EXPECT_LT(rowOf(r, {{"articol", "ART-Z"}}), 0);
    // Here the batch quantity is divided by the article's coefficient: ART-C gives 8 / 4 = 2.
    // ART-D's coefficient 0 cannot divide and must give an empty cell, and ART-A without a
    // coefficient keeps its 6.
    const struct {
        const char *art, *coresp;
    } coresp[] = {{"ART-C", "2"}, {"ART-D", ""}, {"ART-A", "6"}};
    for (const auto &c : coresp) {
        const int i = rowOf(f->rows(), {{"articol", c.art}, {"nr_doc", "ST-1"}});
        ASSERT_GE(i, 0);
        // Emptiness is compared first, so that an empty cell and a 0 stay different results; the
        // number is compared only where one is expected.
        EXPECT_EQ(f->rows().text(i, QStringLiteral("cant_coresp")).isEmpty(), QLatin1String(c.coresp).isEmpty()) << c.art;
        if (*c.coresp) {
            EXPECT_DOUBLE_EQ(f->rows().toDouble(i, QStringLiteral("cant_coresp")), QString::fromLatin1(c.coresp).toDouble()) << c.art;
        }
    }
    f->stocZero()->setChecked(true);
    EXPECT_GE(rowOf(f->rows(), {{"articol", "ART-A"}}), 0) << "the switch waits for the next search";
    f->Cauta();
    EXPECT_GE(rowOf(f->rows(), {{"articol", "ART-Z"}}), 0);
    EXPECT_LT(rowOf(f->rows(), {{"articol", "ART-A"}, {"nr_doc", "ST-1"}}), 0);
}

// The search must leave the start date in data_list and the row of another client key in
// data_list_sesiune as they were, and write only the end date. Both are seeded with dates far from
// the tested ones, so an unwanted write would show.
TEST_F(Stock, StockAtADateWritesOnlyItsDateAndAveragesThePrice)
{
    sql(db.name(), QLatin1String(batches));
    // This sale on the 25th takes the last 6 of ART-A's first batch. A search for the 24th must
    // still count them, which a search of today's stock would not.
    sql(db.name(), QStringLiteral("insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa) values "
                                  "('2024-03-25', 'FactCI', 'SV-3', 'Client Stoc Test', 'M01'); "
                                  "insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, data_doc_init, tip_doc_init, nr_doc_init, scv_init) "
                                  "values ('2024-03-25', 'FactCI', 'SV-3', 1, 'ART-A', 6, 20, '2024-03-01', 'FactFI', 'ST-1', 1)"));
    db::dmKUV().exec(Conn::pgConn, QStringLiteral("update data_list set data_incep = '2001-01-01', data_sf = '2001-01-31'"));
    sql(db.name(), QStringLiteral("insert into data_list_sesiune (client_key, data_incep, data_sf) values ('set:altul', '2002-02-02', '2002-02-02')"));
    AnalysisForm *f = form("TfrmAnaliza_Stoc_La_Data_PM");
    f->show();
    f->dateBoxes()[0]->setDate(QDate(2024, 3, 24));
    f->Cauta();
    // 10 - 4 at 10.00 and 5 at 13.00: the later receipt and the sale after the date do not count.
    const int r = rowOf(f->rows(), {{"articol", "ART-A"}});
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("cant_sold")), 11.0);
    // The average is weighted by the quantity left in each batch: (6 x 10 + 5 x 13) / 11 = 125 /
    // 11 = 11.3636, shown as 11.36. A plain mean of the two prices would be 11.50.
    EXPECT_EQ(f->rows().text(r, QStringLiteral("pret_mediu_sold")), QStringLiteral("11.36"));
    const db::RowSet dl = db::dmKUV().query(Conn::pgConn, QStringLiteral("select data_incep, data_sf from data_list"));
    EXPECT_EQ(dl.date(0, QStringLiteral("data_incep")), QDate(2001, 1, 1));
    EXPECT_EQ(dl.date(0, QStringLiteral("data_sf")), QDate(2024, 3, 24));
    EXPECT_EQ(testing_support::scalar(db.name(), QStringLiteral("select data_sf from data_list_sesiune where client_key = 'set:altul'")).toDate(),
              QDate(2002, 2, 2));
    // Before the sale of the 20th: 10 at 10.00 and 5 at 13.00 average 11.00.
    f->dateBoxes()[0]->setDate(QDate(2024, 3, 12));
    f->Cauta();
    const int a = rowOf(f->rows(), {{"articol", "ART-A"}});
    ASSERT_GE(a, 0);
    EXPECT_DOUBLE_EQ(f->rows().toDouble(a, QStringLiteral("pret_mediu_sold")), 11.0);
}

// The holder of consigned stock is found through the warehouse: CS1 is tied to a partner's work
// point by magazie_pl, CS2 is not, so its holder stays empty although both receipts name the same
// partner.
TEST_F(Stock, ConsignmentStockOfOneArticle)
{
    sql(db.name(), QStringLiteral(R"sql(
insert into articol (articol, cod_art, um, pret_vanz_lei, pret_amanunt, isbn_carte) values ('Carte Test', 'K1', 'buc', 20, 24, '978-1'), ('Carte Zero', 'K2', 'buc', 0, 0, null);
insert into magazie (magazie, den_magazie) values ('CS1', 'Custodie 1'), ('CS2', 'Fara custode');
insert into partener (partener) values ('Librarie Test');
insert into partener_punct_lucru (partener, partener_punct_lucru, magazie_pl) values ('Librarie Test', 'Raion 1', 'CS1');
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_dest) values ('2024-01-01', 'FactFI', 'K-1', 'Librarie Test', 'CS1'), ('2024-01-01', 'FactFI', 'K-2', 'Librarie Test', 'CS2');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  ('2024-01-01', 'FactFI', 'K-1', 1, 'Carte Test', 3, 15.4), ('2024-01-01', 'FactFI', 'K-2', 1, 'Carte Test', 2, 15), ('2024-01-01', 'FactFI', 'K-1', 2, 'Carte Zero', 1, 5);
)sql"));
    QWidget *w = ui::FormRegistry::instance().get(QStringLiteral("TfrmUJ_Stoc_Curent"));
    // The form arrives as a plain QWidget, so the method is called by name through Qt's
    // meta-object system; the result is false if no such invokable method exists. The call also
    // loads the rows, so no Cauta() follows.
    ASSERT_TRUE(QMetaObject::invokeMethod(w, "showForArticle", Q_ARG(QString, QStringLiteral("Carte Test"))));
    auto *f = qobject_cast<AnalysisForm *>(w);
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(f->rows().rowCount(), 2);
    const int held = rowOf(f->rows(), {{"magazie_sursa", "CS1"}});
    const int free = rowOf(f->rows(), {{"magazie_sursa", "CS2"}});
    EXPECT_EQ(f->rows().text(held, QStringLiteral("custodie")), QStringLiteral("Librarie Test"));
    EXPECT_TRUE(f->rows().text(free, QStringLiteral("custodie")).isEmpty());
    // The discount is measured against the sale price of 20, not the retail price of 24: (20 - 15)
    // / 20 = 25 percent.
    EXPECT_EQ(f->rows().text(free, QStringLiteral("rabat")), QStringLiteral("25"));
    // 3 x 15.4 = 46.2, which the value column gives without decimals.
    EXPECT_EQ(f->rows().text(held, QStringLiteral("val")), QStringLiteral("46"));
    ui::DataGrid *g = f->grid();
    EXPECT_EQ(g->columns()[0].field, QStringLiteral("custodie"));
    // The grid is grouped by this field, so its column is present but hidden.
    EXPECT_FALSE(g->columns()[0].visible);
    EXPECT_EQ(g->column(QStringLiteral("cant_sold")).caption, QStringLiteral("Cant"));
    EXPECT_EQ(g->column(QStringLiteral("cant_sold")).displayFormat, QStringLiteral("#,##0.##"));
    // Percentages cannot be added up, so a group shows their average, and the grid's own footer
    // shows nothing for this column.
    EXPECT_EQ(g->column(QStringLiteral("rabat")).groupFooter, ui::SummaryKind::Average);
    EXPECT_EQ(g->column(QStringLiteral("rabat")).footer, ui::SummaryKind::None);
    EXPECT_EQ(g->engine().groupBy(), (QStringList{"custodie", "custodie_pl"}));
    // A second call on the same form replaces the earlier article's two rows with this one's
    // single row.
    QMetaObject::invokeMethod(w, "showForArticle", Q_ARG(QString, QStringLiteral("Carte Zero")));
    ASSERT_EQ(f->rows().rowCount(), 1);
    // A sale price of 0 leaves nothing to divide by, so the discount is empty instead of an error
    // or a 0.
    EXPECT_TRUE(f->rows().text(0, QStringLiteral("rabat")).isEmpty());
}

TEST_F(Stock, DepletionDaysAndTheSelectedRowsBatches)
{
    // Dates are counted back from current_date, so the age of each sale, and with it the expected
    // result, stays the same on whatever day the test runs.
    sql(db.name(), QStringLiteral(R"sql(
insert into articol (articol, cod_art, um) values ('Epuizare 30', 'E1', 'buc'), ('Epuizare Veche', 'E2', 'buc'), ('Epuizare Fara', 'E3', 'buc');
insert into partener (partener) values ('Client Epuizare');
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_dest, magazie_sursa) values
  (current_date - 100, 'FactFI', 'EP-R', 'Client Epuizare', 'M01', null),
  (current_date - 5, 'FactCI', 'EP-1', 'Client Epuizare', null, 'M01'), (current_date - 50, 'FactCI', 'EP-2', 'Client Epuizare', null, 'M01'),
  (current_date - 6, 'FactCI', 'EP-3', 'Client Epuizare', null, 'M01');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
  (current_date - 100, 'FactFI', 'EP-R', 1, 'Epuizare 30', 90, 1, null, null, null, null),
  (current_date - 100, 'FactFI', 'EP-R', 2, 'Epuizare Veche', 10, 1, null, null, null, null),
  (current_date - 5, 'FactCI', 'EP-1', 1, 'Epuizare 30', 60, 2, current_date - 100, 'FactFI', 'EP-R', 1),
  (current_date - 50, 'FactCI', 'EP-2', 1, 'Epuizare Veche', 3, 2, current_date - 100, 'FactFI', 'EP-R', 2),
  (current_date - 6, 'FactCI', 'EP-3', 1, 'Epuizare Fara', 3, 2, null, null, null, null);
)sql"));
    auto *f = form<analyses::stock::TfrmAnalizaEpuizareStoc>("TfrmAnalizaEpuizareStoc");
    f->show();
    h.sink->shown.clear();
    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    const int a = rowOf(f->rows(), {{"articol", "Epuizare 30"}});
    const int b = rowOf(f->rows(), {{"articol", "Epuizare Veche"}});
    const int c = rowOf(f->rows(), {{"articol", "Epuizare Fara"}});
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_GE(c, 0) << "sales without stock are listed";
    // 90 received less 60 sold leaves 30. The 60 sold spread over 30 days make 2 a day, and 30 / 2
    // gives 15 days.
    EXPECT_DOUBLE_EQ(f->rows().toDouble(a, QStringLiteral("nr_zile_disponibiltate")), 15.0);
    // This article still has 7 in stock, but its only sale is 50 days old and does not count
    // towards a rate, so no number of days can be given.
    EXPECT_TRUE(f->rows().text(b, QStringLiteral("nr_zile_disponibiltate")).isEmpty());
    // The argument is a row index in the form's rows. The article has a single receipt line, so
    // the detail grid must show exactly one batch.
    f->showBatches(a);
    ASSERT_EQ(f->detailGrid()->visibleRowCount(), 1);
}

TEST_F(Stock, PictureOfTheCurrentArticle)
{
    sql(db.name(), QLatin1String(batches));
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("KUV_JPG"));
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(dir.filePath(QStringLiteral("KUV_JPG/ART1.jpg")), "JPG"));
    // The picture is looked up in KUV_JPG under the current directory. That directory belongs to
    // the whole process, so the old one is kept here and put back at the end for the tests that
    // follow.
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    auto *f = form<analyses::stock::TfrmAnaliza_Stoc_map>("TfrmAnaliza_Stoc_map");
    f->show();

    // "Imagine" on ART-Z's row (exhausted stock, picture code ART1) shows that picture.
    f->stocZero()->setChecked(true);
    f->Cauta();
    const int z = rowOf(f->rows(), {{"articol", "ART-Z"}});
    ASSERT_GE(z, 0);
    f->grid()->setCurrentSourceRow(z);
    h.sink->shown.clear();
    f->findChild<QPushButton *>(QStringLiteral("btnImagine"))->click();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f->picturePanel()->isVisible());
    const QImage shown = f->picturePanel()->dspImage()->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());
    // JPEG is lossy, so the red may come back slightly changed; the centre pixel is checked
    // against wide limits instead of the exact colour.
    const QColor pixel = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_GT(pixel.red(), 200);
    EXPECT_LT(pixel.green(), 60);
    // A click on the picture puts the panel away.
    QTest::mouseClick(f->picturePanel()->dspImage(), Qt::LeftButton);
    EXPECT_FALSE(f->picturePanel()->isVisible());

    // A row without a picture code: the message, and no panel.
    f->stocZero()->setChecked(false);
    // ART-A has stock left, so it can be selected only after the checkbox is cleared and the
    // search has run again.
    f->Cauta();
    const int noCode = rowOf(f->rows(), {{"articol", "ART-A"}});
    ASSERT_GE(noCode, 0);
    f->grid()->setCurrentSourceRow(noCode);
    h.sink->shown.clear();
    f->findChild<QPushButton *>(QStringLiteral("btnImagine"))->click();
    EXPECT_EQ(h.sink->texts(), QStringList{QStringLiteral("Nu aveti asociat cod_imagine !")});
    EXPECT_FALSE(f->picturePanel()->isVisible());
    QDir::setCurrent(before);
}

// A failing search must raise one message that names the view, not a series of them, and must
// clean up after itself.
TEST_F(Stock, ADroppedViewIsShownAndTheCursorRestored)
{
    db::dmKUV().exec(Conn::pgConn, QStringLiteral("drop view view_stoc_curent_map_link"));
    auto *f = form<analyses::stock::TfrmAnaliza_Stoc_map>("TfrmAnaliza_Stoc_map");
    f->show();
    h.sink->shown.clear();
    f->Cauta();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(QStringLiteral("view_stoc_curent_map_link")));
    EXPECT_FALSE(f->Panel1()->isVisible());
    // Override cursors form a stack for the whole application, so an hourglass left behind by the
    // failed search would stay over every window. A null pointer means that the stack is empty.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ART-A's ordered quantity adds up both lines of CO-1, 3 + 2 = 5. The other orders carry 7, 11, 13
// and 17, so a wrongly counted one would change the sum recognisably.
TEST_F(Stock, OrderedQuantitiesAreTheOpenCustomerOrdersWithADeliveryDate)
{
    sql(db.name(), QLatin1String(batches));
    // Only CO-1 is an open customer order with a delivery date: closed, cancelled, undated orders
    // and an offer request do not count.
    sql(db.name(), QStringLiteral(R"sql(
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa, data_livrare, data_inchidere, data_anulare) values
  ('2024-04-01', 'Cmd_C', 'CO-1', 'Client Stoc Test', 'M01', '2024-04-10', null, null),
  ('2024-04-01', 'Cmd_C', 'CO-2', 'Client Stoc Test', 'M01', '2024-04-10', '2024-04-12', null),
  ('2024-04-01', 'Cmd_C', 'CO-3', 'Client Stoc Test', 'M01', '2024-04-10', null, '2024-04-02'),
  ('2024-04-01', 'Cmd_C', 'CO-4', 'Client Stoc Test', 'M01', null, null, null),
  ('2024-04-01', 'CerOfC', 'CO-5', 'Client Stoc Test', 'M01', '2024-04-10', null, null);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  ('2024-04-01', 'Cmd_C', 'CO-1', 1, 'ART-A', 3, 20), ('2024-04-01', 'Cmd_C', 'CO-1', 2, 'ART-A', 2, 20),
  ('2024-04-01', 'Cmd_C', 'CO-1', 3, 'ART-C', 1, 20),
  ('2024-04-01', 'Cmd_C', 'CO-2', 1, 'ART-A', 7, 20), ('2024-04-01', 'Cmd_C', 'CO-3', 1, 'ART-A', 11, 20),
  ('2024-04-01', 'Cmd_C', 'CO-4', 1, 'ART-A', 13, 20), ('2024-04-01', 'CerOfC', 'CO-5', 1, 'ART-A', 17, 20);
)sql"));
    AnalysisForm *f = form("TfrmAnalizaStocCurentInPretDeVanzare");
    f->show();
    h.sink->shown.clear();
    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    // The corresponding unit is the stock times the coefficient: ART-C's 4, ART-D's 0, ART-A's none
    // (counted as 1). ART-D is ordered by nobody: its ordered quantity is empty, not 0.
    const struct {
        const char *articol, *ordered;
        double stock;
        const char *coresp;
    } cases[] = {{"ART-A", "5", 18, "18"}, {"ART-C", "1", 8, "32"}, {"ART-D", "", 8, "0"}};
    // This form gives one row for an article in a warehouse, over all its batches: ART-A has 6 + 5
    // + 7 = 18, the receipt dated 2030 included. The coefficient multiplies here, 8 x 4 = 32 for
    // ART-C, while the form in the first test divides by it.
    for (const auto &c : cases) {
        const int r = rowOf(f->rows(), {{"magazie_sursa", "M01"}, {"articol", QLatin1String(c.articol)}});
        ASSERT_GE(r, 0) << c.articol;
        EXPECT_EQ(f->rows().text(r, QStringLiteral("cant_comandata")).isEmpty(), !*c.ordered) << c.articol;
        if (*c.ordered) {
            EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("cant_comandata")), QString::fromLatin1(c.ordered).toDouble()) << c.articol;
        }
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("cant_sold")), c.stock) << c.articol << ": orders move no stock";
        // ART-D's expected value is a real 0, so the cell is first shown to be filled; otherwise
        // an empty one could pass for it.
        ASSERT_FALSE(f->rows().text(r, QStringLiteral("cant_coresp")).isEmpty()) << c.articol;
        EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("cant_coresp")), QString::fromLatin1(c.coresp).toDouble()) << c.articol;
    }
}

TEST_F(Stock, StockAtADateWithNoQuantityLeftHasNoAveragePrice)
{
    // Two batches of one receipt: the first sold past its 5 (-3), the second still holds 3.
    sql(db.name(), QStringLiteral(R"sql(
insert into articol (articol, cod_art, um, pret_vanz_lei, proc_tva) values ('ART-N', 'N1', 'buc', 20, 0);
insert into partener (partener) values ('Furnizor Zero Test');
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_dest, moneda, curs) values
  ('2024-03-01', 'FactFI', 'NZ-1', 'Furnizor Zero Test', 'M01', 'Lei', 1);
insert into doc (data_doc, tip_doc, nr_doc, partener, magazie_sursa) values ('2024-03-05', 'FactCI', 'NZ-2', 'Furnizor Zero Test', 'M01');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values
  ('2024-03-01', 'FactFI', 'NZ-1', 1, 'ART-N', 5, 10), ('2024-03-01', 'FactFI', 'NZ-1', 2, 'ART-N', 3, 12);
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, data_doc_init, tip_doc_init, nr_doc_init, scv_init) values
  ('2024-03-05', 'FactCI', 'NZ-2', 1, 'ART-N', 8, 20, '2024-03-01', 'FactFI', 'NZ-1', 1);
)sql"));
    AnalysisForm *f = form("TfrmAnaliza_Stoc_La_Data_PM");
    f->show();
    f->dateBoxes()[0]->setDate(QDate(2024, 3, 24));
    h.sink->shown.clear();
    f->Cauta();
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    const int r = rowOf(f->rows(), {{"articol", "ART-N"}});
    ASSERT_GE(r, 0);
    EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("cant_sold")), 0.0);
    // The value is summed by batch and does not vanish with the quantity: -3 x 10 + 3 x 12 = 6,
    // while -3 + 3 = 0.
    EXPECT_DOUBLE_EQ(f->rows().toDouble(r, QStringLiteral("valoare_sold")), 6.0);
    // An average would be 6 / 0, so both price columns must be null, and the search must get there
    // without a database error, which the empty message list above confirms.
    EXPECT_TRUE(f->rows().isNull(r, f->rows().indexOf(QStringLiteral("pret_mediu_sold"))));
    EXPECT_TRUE(f->rows().isNull(r, f->rows().indexOf(QStringLiteral("pret_mediu_sold_tva"))));
}
