/*
 * Drives the sales analysis forms against a demo database: a test opens a form from the menu or
 * the form registry, sets a period, runs the search and compares grid, footers, quick filter and
 * stored layouts with figures it reads or works out itself. Problems reach the tests as messages
 * in the harness's sink, so an empty sink after a search stands for success. The data module, the
 * operator's name and the accounting dates are shared state that must be in place before the forms
 * that use them are shown or searched. Form instances live in a process-wide registry and are
 * destroyed after each test.
 */
#include "menu_helpers.h"
#include "analyses/sales/sales_forms.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "formats/xlsx_reader.h"
#include "shell/frm_grid_style.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/startup.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/busy_bar.h"
#include "ui/frm_export_grid.h"
#include "ui/grid_format.h"

#include <chrono>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

using analyses::AnalysisForm;
using shell::gl;
using testing_support::Harness;
using testing_support::pg;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;

namespace {

using testing_support::findById;
using testing_support::clickMenuItem;

// Sends a real mouse click to the menu entry with this id. The ASSERT leaves this helper but not
// the calling test, so callers check afterwards that the form really opened.
void click(shell::TfrmMenuAnaliza &menu, const QString &id)
{
    QTreeWidgetItem *item = findById(menu.tree(), id);
    ASSERT_NE(item, nullptr);
    // An item under a collapsed parent has no rectangle on screen, so its ancestors are opened
    // before the click position is worked out.
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    // visualItemRect gives viewport coordinates; without scrolling first, the centre of a far
    // entry could lie outside the viewport and the click would miss it.
    menu.tree()->scrollToItem(item);
    QTest::mouseClick(menu.tree()->viewport(), Qt::LeftButton, {}, menu.tree()->visualItemRect(item).center());
}

// The month of the demo's newest customer invoice.
std::pair<QDate, QDate> busyMonth(const TestDb &db)
{
    // Taking the period from the data keeps the searches on a month that has at least one invoice,
    // whatever dates the demo holds.
    const QDate last = scalar(db.name(), QStringLiteral("select max(data_doc) from doc where tip_doc = 'FactCI'")).toDate();
    const QDate start(last.year(), last.month(), 1);
    // The last day is the first of the next month less one day, which handles all month lengths:
    // from 1 February 2024 to 1 March, back to 29 February.
    return {start, start.addMonths(1).addDays(-1)};
}

} // namespace

// Common ground of the tests. GoogleTest builds a new fixture for each test, so the sink and the
// database handle are not carried over from one to the next.
class Sales : public ::testing::Test {
protected:
    void SetUp() override { forms::registerAllForms(); }
    // TearDown runs before the members are destroyed, so the forms go while the sink and the
    // database object still exist.
    void TearDown() override { ui::FormRegistry::instance().destroyInstances(); }
    // Declared before db and therefore destroyed after it; messages can still be collected while
    // the database goes away.
    Harness h;
    TestDb db;
};

// Follows one form through a whole session: open, search, filter, group, export, save the layout,
// hide and reopen. The steps build on each other, since the grouping set for the export is also
// what the saved layout and the reopened grid are checked for.
TEST_F(Sales, MenuSearchGroupExportLayoutAndBackAgain)
{
    // Removes the stored layouts of this key, so the count of 1 checked after saving can come from
    // this test's own save alone.
    sql(db.name(), QStringLiteral("delete from grid_style where grid_name = 'vanzari'"));
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    click(*s.menu, QStringLiteral("Analiza Vanzari"));
    auto *form = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmAnaliza_Vanzari")));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    // The accounting month of the database, "Lei" at 1.
    EXPECT_EQ(form->dataIncep()->date(), scalar(db.name(), QStringLiteral("select data_co from aplicatie where aplicatie = 'Contabilitate'")).toDate());
    EXPECT_EQ(form->Edit2()->text(), QStringLiteral("Lei"));

    const auto [start, end] = busyMonth(db);
    form->dataIncep()->setDate(start);
    form->dataSf()->setDate(end);
    form->btnCauta()->click();
    // The ASSERT stops here on a failed search and prints the collected messages, because the
    // checks below read row 0 and need a result.
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    const int lines = form->rows().rowCount();
    ASSERT_GT(lines, 0);
    EXPECT_EQ(form->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:%1").arg(lines));
    // The footer sums what the grid shows.
    double total = 0;
    // Adds the result's rows independently of the grid, so the footer is compared with a second
    // calculation and not with itself.
    for (int r = 0; r < lines; ++r)
        total += form->rows().toDouble(r, QStringLiteral("val_poz_lei"));
    const QVariant footer = form->grid()->footerValue(form->grid()->columnIndex(QStringLiteral("val_poz_lei")));
    // Half of the second decimal is allowed, which absorbs rounding in the footer and in the
    // floating-point sum.
    EXPECT_NEAR(footer.toDouble(), total, 0.005);

    // The quick filter on a date column looks at the date as the grid shows it.
    int dateField = -1;
    // Stops at the first filter entry that is both a column of the result and of type Date; an
    // entry missing from the result gives index -1 and is passed over.
    for (int i = 0; i < form->ComboBox1()->count() && dateField < 0; ++i) {
        const int col = form->rows().indexOf(form->ComboBox1()->itemText(i));
        if (col >= 0 && form->rows().columnType(col) == db::ColType::Date)
            dateField = i;
    }
    ASSERT_GE(dateField, 0) << "no date column in the quick filter";
    form->ComboBox1()->setCurrentIndex(dateField);
    const int dateCol = form->rows().indexOf(form->ComboBox1()->itemText(dateField));
    // Using the date of an existing row guarantees that the filter has at least one match.
    const QDate day = form->rows().date(0, dateCol);
    int ofThatDay = 0;
    for (int r = 0; r < lines; ++r)
        ofThatDay += form->rows().date(r, dateCol) == day;
    form->Edit1()->setText(day.toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(form->grid()->visibleRowCount(), ofThatDay) << day.toString(Qt::ISODate).toStdString();
    // A shorter text can only widen the match: rows shown for "05.03.2031" also fit "05.03",
    // together with those of other years, hence "at least" and not "equal".
    form->Edit1()->setText(day.toString(QStringLiteral("dd.MM")));
    EXPECT_GE(form->grid()->visibleRowCount(), ofThatDay);
    form->Edit1()->clear();
    EXPECT_EQ(form->grid()->visibleRowCount(), lines);

    form->grid()->setGroupBy({QStringLiteral("partener")});
    ASSERT_FALSE(form->grid()->engine().groups().empty());
    // Optional picture for looking at by eye, written when the variable names a folder. The
    // pending events are processed first so that the expanded group is laid out before the grab.
    if (qEnvironmentVariableIsSet("KUV_SAVE_SHOTS")) {
        form->grid()->view()->expand(form->grid()->model()->indexOfGroup(0));
        QApplication::processEvents();
        form->grab().save(qEnvironmentVariable("KUV_SAVE_SHOTS") + QStringLiteral("/vanzari.png"));
    }

    // Export to a spreadsheet, collapsed groups as shown.
    QTemporaryDir dir;
    // The name has no extension, while the file is read back with ".xlsx" added, so the check also
    // relies on the export appending it.
    const QString chosen = dir.filePath(QStringLiteral("vanzari"));
    // Replaces the file dialog, which would otherwise wait for a user, by a function that answers
    // with the chosen path. The one in force before is kept for putting back.
    auto previous = ui::Tfrm_Export_Grid::setSaveDialog([&](QWidget *, const QString &, const QString &) { return chosen; });
    ui::Tfrm_Export_Grid *dialog = ui::frm_Export_Grid();
    dialog->ExpGrid = form->grid();
    dialog->btnExportaClick();
    // The replacement refers to the local variable chosen, so it has to be taken out before this
    // test ends.
    ui::Tfrm_Export_Grid::setSaveDialog(previous);
    const formats::XlsxSheet sheet = formats::readXlsxFirstSheet(chosen + QStringLiteral(".xlsx"));
    // One line for each top group would only equal this number; the sheet must hold at least one
    // row more.
    EXPECT_GT(sheet.rowCount(), int(form->grid()->engine().topGroups().size()));

    // The layout, saved under the form's key, survives hiding and showing again.
    form->Edit1()->setText(QStringLiteral("x"));
    // The store is first pointed at this key and grid, then told to save, so the order of the two
    // calls matters.
    shell::showGridStyle(QStringLiteral("vanzari"), form->grid());
    shell::frmGridStyle().Salveaza();
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from grid_style where grid_name = 'vanzari' and emitent = 'KUV'")).toInt(), 1);
    form->close();
    EXPECT_FALSE(form->isVisible());
    click(*s.menu, QStringLiteral("Analiza Vanzari"));
    // The same pointer shows that reopening brought back the hidden instance and did not build a
    // second one. That is why grouping and filter text are still there below.
    EXPECT_EQ(ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmAnaliza_Vanzari")), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->grid()->engine().groupBy(), QStringList{"partener"});
    EXPECT_EQ(form->Edit1()->text(), QStringLiteral("x"));
    EXPECT_EQ(form->grid()->source()->rowCount(), 0); // its query was closed when hidden
    // Another operator's layout store call finds it as the newest of the key.
    EXPECT_TRUE(shell::newestLayout(QStringLiteral("vanzari"), QStringLiteral("KUV")).has_value());
    // The sink is no longer expected to be empty, as the export reports its success there. Any
    // message with another beginning fails the test.
    for (const auto &m : h.sink->shown)
        EXPECT_TRUE(m.text.startsWith(QStringLiteral(" Export reusit in "))) << m.text.toStdString();
}

// Runs the same search on each sales form and checks its specification against the columns that
// really come back, then whether the rows outlive hiding.
TEST_F(Sales, EveryFormSearchesItsPeriodAndKeepsOrClosesItsQueryWhenHidden)
{
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    dm->configureKuvGen(pg().host, pg().port);
    gl().glUser = QStringLiteral("KUV");
    const auto [start, end] = busyMonth(db);
    // The accounting dates are set by hand because this test builds the data module directly and
    // does not go through the program's start-up.
    gl().glData_co = QDateTime(start, QTime(0, 0));
    gl().glData_co_incep = gl().glData_co;
    gl().glData_co_sf = QDateTime(end, QTime(0, 0));

    // The forms whose rows are gone after being hidden and shown again. A form missing here is
    // expected to keep its row count.
    const QStringList closing{"TfrmAnaliza_Vanzari", "TfrmAnaliza_Vanzari_Produse", "TfrmAnaliza_Vanzari_Produse_Nou",
                              "TfrmAnaliza_Vanzari_Produse_Cumulat", "TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri",
                              "TfrmAnalizaVanzariCumulatePeMagazineProduse", "TfrmAnalizaLivrariInPerioada"};
    const QStringList forms = analyses::sales::salesFormClasses();
    // Adding or removing a form fails here. A new one must also be entered in the list above if it
    // drops its rows when hidden.
    EXPECT_EQ(forms.size(), 17);
    for (const QString &cls : forms) {
        auto *f = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().get(cls));
        ASSERT_NE(f, nullptr) << cls.toStdString();
        f->show();
        // The period is set after show(), because showing can fill in the form's default dates and
        // would overwrite values set earlier.
        f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        f->Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << cls.toStdString() << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        // The check above does not stop the loop, so the sink is emptied to keep one form's
        // message from being counted against the next.
        h.sink->shown.clear();
        // every footer sum names a column the query returns
        for (const QString &sum : f->spec().footerSums)
            EXPECT_GE(f->rows().indexOf(sum), 0) << cls.toStdString() << " " << sum.toStdString();
        // no percentage is summed; a ratio divides columns the query returns
        for (const ui::ColumnSpec &c : f->grid()->columns()) {
            // Percentages are recognised by their field name: "proc_adaos_brut" matches by its
            // beginning and "total_proc_adaos_brut" by its middle. Other columns are skipped.
            if (!c.field.startsWith(QLatin1String("proc_")) && !c.field.contains(QLatin1String("_proc_")))
                continue;
            // Percentages do not add up. Margins of 20 on a cost of 80 and 20 on a cost of 10 are
            // 25 % and 200 %, yet together they make 40 on 90, which is 44.44 % and not 225 %.
            EXPECT_NE(c.footer, ui::SummaryKind::Sum) << cls.toStdString() << " " << c.field.toStdString();
            EXPECT_NE(c.groupFooter, ui::SummaryKind::Sum) << cls.toStdString() << " " << c.field.toStdString();
        }
        for (const analyses::FooterRatio &r : f->spec().footerRatios) {
            EXPECT_GE(f->rows().indexOf(r.numerator), 0) << cls.toStdString() << " " << r.numerator.toStdString();
            EXPECT_GE(f->rows().indexOf(r.denominator), 0) << cls.toStdString() << " " << r.denominator.toStdString();
        }
        const int rows = f->grid()->source()->rowCount();
        f->close();
        f->show();
        // The row count was taken after the search and before closing, so forms outside the list
        // must show exactly the same number again without a new search.
        EXPECT_EQ(f->grid()->source()->rowCount(), closing.contains(cls) ? 0 : rows) << cls.toStdString();
    }
    // Done here and not left to TearDown, because dm is local to the test and is already gone when
    // TearDown runs.
    ui::FormRegistry::instance().destroyInstances();
}

// Checks figures against invoices of its own, placed in a period the demo does not use, and then
// the layout keys and start values of several forms.
TEST_F(Sales, MarkupBoxesSharedLayoutKeyAndTheCustomersAgeStart)
{
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    gl().glUser = QStringLiteral("KUV");
    auto &registry = ui::FormRegistry::instance();

    // March 2031, after the demo's year: an invoice sold at 100 lei what cost 80, a cash receipt
    // sold at 30 what cost 10, and an invoice issued and then cancelled counts for nothing.
    sql(db.name(), QStringLiteral(R"sql(
insert into articol (articol, cod_art, um, proc_tva, da_nu_stocabil) values ('Articol adaos test', 'AT1', 'buc', 19, true);
insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon, data_listare, data_anulare) values
    ('2031-03-05', 'FactCI', 'MK1', 'Client persoană fizică', 119, '2031-03-05 10:00', null),
    ('2031-03-06', 'B_Casa', 'MK2', 'Client persoană fizică', 35.70, '2031-03-06 10:00', null),
    ('2031-03-07', 'FactCI', 'MK3', 'Client persoană fizică', 1190, '2031-03-07 10:00', '2031-03-07 11:00');
insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret, proc_tva, pret_stoc) values
    ('2031-03-05', 'FactCI', 'MK1', 1, 'Articol adaos test', 2, 50, 19, 40),
    ('2031-03-06', 'B_Casa', 'MK2', 1, 'Articol adaos test', 1, 30, 19, 10),
    ('2031-03-07', 'FactCI', 'MK3', 1, 'Articol adaos test', 1, 1000, 19, 1);
)sql"));
    // Margin 40 on cost 90 and on sales 130.
    const struct {
        const char *form;
        QDate start, end;
        // Margin as a percentage of cost and of sales. The margin is (50 - 40) * 2 + (30 - 10) * 1
        // = 40 for the month; on 5 March alone it is 20, on a cost of 80 and sales of 100, giving
        // 25 and 20. No value means that the box must be empty.
        std::optional<double> stock, sales;
    } cases[] = {
        {"TfrmAnaliza_Vanzari_Produse", {2031, 3, 1}, {2031, 3, 31}, 44.44, 30.77},
        {"TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri", {2031, 3, 1}, {2031, 3, 31}, 44.44, 30.77},
        {"TfrmAnaliza_Vanzari_Produse", {2031, 3, 5}, {2031, 3, 5}, 25, 20},
        {"TfrmAnaliza_Vanzari_Produse", {2031, 3, 7}, {2031, 3, 8}, std::nullopt, std::nullopt},   // nothing sold: empty boxes
    };
    // A box's percentage, whichever decimal separator it shows; nullopt when empty.
    auto percent = [](const QLineEdit *box) -> std::optional<double> {
        // An empty box is a valid answer and is kept apart from 0; text that is not a number fails
        // the check further down.
        if (box->text().isEmpty())
            return std::nullopt;
        bool ok = false;
        const double v = QString(box->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        EXPECT_TRUE(ok) << box->text().toStdString();
        return v;
    };
    for (const auto &c : cases) {
        auto *f = qobject_cast<AnalysisForm *>(registry.get(QLatin1String(c.form)));
        ASSERT_NE(f, nullptr) << c.form;
        f->show();
        ASSERT_NE(f->totalsBox(QStringLiteral("proc_adaos_stoc")), nullptr) << c.form;
        f->dataIncep()->setDate(c.start);
        f->dataSf()->setDate(c.end);
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << c.form << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        // Comparing for equality works because the box holds the percentage already rounded to two
        // decimals, and two empty values are equal as well.
        EXPECT_EQ(percent(f->totalsBox(QStringLiteral("proc_adaos_stoc"))), c.stock) << c.form << ' ' << c.start.toString().toStdString();
        EXPECT_EQ(percent(f->totalsBox(QStringLiteral("proc_adaos_fact"))), c.sales) << c.form << ' ' << c.start.toString().toStdString();
    }
    auto *produse = qobject_cast<AnalysisForm *>(registry.get(QStringLiteral("TfrmAnaliza_Vanzari_Produse")));

    // Forms 2 and 4 share their layout key.
    EXPECT_EQ(produse->spec().layoutKey, QStringLiteral("vanzari_produse"));
    // The specification can be read by class name, so no window has to be created to compare keys.
    EXPECT_EQ(analyses::sales::salesSpec(QStringLiteral("TfrmAnaliza_Vanzari_Produse_Nou")).layoutKey, QStringLiteral("vanzari_produse"));
    EXPECT_EQ(analyses::sales::salesSpec(QStringLiteral("TfrmAnalizaVanzariProdusepePoliticidePret")).layoutKey,
              QStringLiteral("vanzari_produse_politici_pret"));

    // The customers' age form: the start keeps the operator's value, first 1 January 2012.
    auto *age = qobject_cast<AnalysisForm *>(registry.get(QStringLiteral("TfrmAnalizaVanzariClientiPeDataVechimeClient")));
    age->show();
    EXPECT_EQ(age->dataIncep()->date(), QDate(2012, 1, 1));
    EXPECT_EQ(age->dataSf()->date(), QDate::currentDate());
    // A date different from the initial one is needed; otherwise a form that resets its start on
    // every show would pass as well.
    age->dataIncep()->setDate(QDate(2020, 5, 1));
    age->close();
    age->show();
    EXPECT_EQ(age->dataIncep()->date(), QDate(2020, 5, 1));

    // Quick-filter fields as the forms list them.
    auto *cumulat = qobject_cast<AnalysisForm *>(registry.get(QStringLiteral("TfrmAnaliza_Vanzari_Produse_Cumulat")));
    EXPECT_EQ(cumulat->ComboBox1()->currentText(), QStringLiteral("articol"));
    // No search has run on this form here, so the list is still complete. After a search only
    // three entries remain, as the quick-filter test below expects.
    EXPECT_EQ(cumulat->ComboBox1()->count(), 4);
    registry.destroyInstances();
}

// The quick filter offers only the listed fields that the form's result has: forms 6 and 7 list
// "moneda" (and form 7 "partener") but do not return them.
TEST_F(Sales, QuickFilterOffersOnlyFieldsTheResultHas)
{
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    gl().glUser = QStringLiteral("KUV");
    const auto [start, end] = busyMonth(db);
    gl().glData_co = QDateTime(start, QTime(0, 0));
    gl().glData_co_incep = gl().glData_co;
    gl().glData_co_sf = QDateTime(end, QTime(0, 0));
    const struct {
        const char *form;
        QStringList offered;
    } cases[] = {
        {"TfrmAnaliza_Vanzari_Produse_Cumulat", {"partener", "articol", "cod_bare"}},
        {"TfrmAnaliza_Vanzari_Produse_Cumulat_Furnizori", {"articol", "cod_bare"}},
        {"TfrmAnaliza_Vanzari", {"nr_doc", "data_doc", "partener", "moneda", "cod_bare", "articol", "cod_art"}},
    };
    for (const auto &c : cases) {
        auto *f = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().get(QLatin1String(c.form)));
        ASSERT_NE(f, nullptr) << c.form;
        f->show();
        f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        // Chosen before the search, so that the check further down can tell whether narrowing the
        // list to the result's fields keeps the selection.
        f->ComboBox1()->setCurrentText(QStringLiteral("cod_bare"));
        f->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << c.form << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_GT(f->rows().rowCount(), 1) << c.form;
        QStringList items;
        for (int i = 0; i < f->ComboBox1()->count(); ++i)
            items << f->ComboBox1()->itemText(i);
        // Comparing the lists as a whole covers the order of the entries too, not just their
        // presence.
        EXPECT_EQ(items, c.offered) << c.form;
        EXPECT_EQ(f->ComboBox1()->currentText(), QStringLiteral("cod_bare")) << c.form;   // the operator's choice stays
        // A text field offered filters: the last row's value keeps the rows that start with it.
        for (const QString &field : {QStringLiteral("partener"), QStringLiteral("articol")}) {
            if (!c.offered.contains(field))
                continue;
            f->ComboBox1()->setCurrentText(field);
            // Taken from the last row, so at least that row must remain visible under the filter.
            const QString value = f->rows().text(f->rows().rowCount() - 1, field);
            f->Edit1()->setText(value);
            size_t expected = 0;
            // Works out the expected count with the rule the filter should follow: beginning of
            // the text, upper and lower case alike.
            for (int r = 0; r < f->rows().rowCount(); ++r)
                expected += f->rows().text(r, field).startsWith(value, Qt::CaseInsensitive) ? 1 : 0;
            EXPECT_EQ(f->grid()->engine().rows().size(), expected) << c.form << ' ' << field.toStdString();
            // At least one row must drop out; otherwise a filter that does nothing would pass. An
            // empty value in the last row would fail here too, since every text starts with it.
            EXPECT_LT(expected, size_t(f->rows().rowCount())) << c.form << ' ' << field.toStdString();
            // Without this the next field would be tested with the previous field's text still in
            // the filter.
            f->Edit1()->clear();
        }
    }
}

// Default periods on show: form 3 from the accounting date to the end of its month, form 4 the
// month before the accounting date.
TEST_F(Sales, AccountingPeriodsOfTheMarkupForms)
{
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    const struct {
        const char *form;
        QDate co;
        QDate start, end;
    } cases[] = {
        {"Tfrm_Analiza_Vanz_Adaos_Com", {2025, 7, 15}, {2025, 7, 15}, {2025, 7, 31}},
        {"TfrmAnaliza_Vanzari_Produse_Nou", {2025, 7, 1}, {2025, 6, 1}, {2025, 6, 30}},
    };
    for (const auto &c : cases) {
        // The globals are set before show(), since the default period is worked out from them at
        // that moment.
        gl().glData_co = QDateTime(c.co, QTime(0, 0));
        gl().glData_co_incep = gl().glData_co;
        // For 15 July this gives 14 August, while the first form is expected to end on 31 July.
        // Its end therefore has to follow the calendar month of the accounting date and not this
        // global.
        gl().glData_co_sf = QDateTime(c.co.addMonths(1).addDays(-1), QTime(0, 0));
        auto *f = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().get(QLatin1String(c.form)));
        ASSERT_NE(f, nullptr) << c.form;
        f->show();
        EXPECT_EQ(f->dataIncep()->date(), c.start) << c.form;
        EXPECT_EQ(f->dataSf()->date(), c.end) << c.form;
        f->close();
    }
}

// The search of "Analiza Vanzari" while another session holds the sales lines for a second: the
// bar in Panel1 keeps being drawn, the hourglass shows and the search button takes no click; then
// the panel is hidden, the bar gone and the cursor restored.
TEST_F(Sales, BusyBarIsDrawnWhileTheSearchWaitsForTheServer)
{
    // The main thread searches while a second thread holds the table lock, and a timer on the main
    // thread looks at the form in between.
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    gl().glUser = QStringLiteral("KUV");
    auto *f = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().get(QStringLiteral("TfrmAnaliza_Vanzari")));
    ASSERT_NE(f, nullptr);
    f->show();
    const auto [start, end] = busyMonth(db);
    f->dataIncep()->setDate(start);
    f->dataSf()->setDate(end);
    dm->query(db::Conn::pgConnGrid, QStringLiteral("select 1"));   // connected beforehand

    // Means that the other thread has finished trying, not that it holds the lock; it is set after
    // a failed connection too, so the wait below cannot hang.
    std::atomic<bool> locked{false};
    // Stays 0 when the connection could not be opened, which is how a later check tells a missing
    // lock from a short wait.
    std::atomic<qint64> lockedAtMs{0}; // steady clock: the search cannot end before a second after it
    // The database name is copied into the thread, so the thread does not touch the fixture's
    // object.
    std::thread other([&, name = db.name()] {
        {
            // A Qt database connection may be used only in the thread that created it, hence a
            // separate named one. The surrounding block destroys it and its query before the name
            // is removed.
            QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("blocker"));
            c.setHostName(pg().host);
            c.setPort(pg().port.toInt());
            c.setDatabaseName(name);
            c.setUserName(QStringLiteral("kuv"));
            c.setPassword(QStringLiteral("tizvab"));
            if (c.open()) {
                QSqlQuery q(c);
                q.exec(QStringLiteral("begin"));
                // This lock mode blocks even plain reads, and PostgreSQL holds it until the
                // transaction ends. Without the explicit begin it would be released at once.
                q.exec(QStringLiteral("lock table doc_poz in access exclusive mode"));
                // Taken once the lock is granted and before the sleep, so the commit comes at
                // least a second after this moment.
                lockedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
                // Set after the time, so whoever sees the flag also sees the stored time.
                locked = true;
                q.exec(QStringLiteral("select pg_sleep(1)"));
                q.exec(QStringLiteral("commit"));
                c.close();
            }
            locked = true;
        }
        QSqlDatabase::removeDatabase(QStringLiteral("blocker"));
    });
    while (!locked)
        QThread::msleep(5);

    // What one look at the form found. A frame count of -1 means there was no bar in the panel at
    // that moment.
    struct Sample {
        bool panel, hourglass, buttonEnabled;
        int frames;
    };
    std::vector<Sample> samples;
    // The click below does not return until the search is over, so this timer can fire during the
    // wait only if the search keeps processing events.
    QTimer probe;
    probe.setInterval(100);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto *bar = f->Panel1()->findChild<ui::TAnimationThread *>();
        const QCursor *cursor = QApplication::overrideCursor();
        samples.push_back({f->Panel1()->isVisible(), cursor && cursor->shape() == Qt::WaitCursor, f->btnCauta()->isEnabled(),
                           bar ? bar->framesPainted() : -1});
        // Were the button still active, this click would start another search inside the running
        // one.
        QTest::mouseClick(f->btnCauta(), Qt::LeftButton);   // refused while the search runs
    });
    probe.start();
    f->btnCauta()->click();
    // from the lock, not from the click: a loaded machine may start the search late
    const qint64 waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count()
                          - lockedAtMs;
    probe.stop();
    // Joined before the first ASSERT: a failing one leaves the test, and destroying a thread that
    // is still joinable ends the whole program.
    other.join();

    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_GT(lockedAtMs.load(), 0) << "the blocker took no lock";
    EXPECT_GE(waited, 900);
    // The last look may come after the panel was hidden, in the pending events processed at the end.
    std::vector<Sample> waiting;
    for (const Sample &s : samples) {
        EXPECT_TRUE(s.hourglass);
        EXPECT_FALSE(s.buttonEnabled);
        // Looks taken after the panel was hidden are left out of the frame checks, but hourglass
        // and button must be right in them too.
        if (s.panel)
            waiting.push_back(s);
    }
    // A look every 100 ms gives about ten in a second; half of that is enough on a busy machine.
    // The check also protects front() and back() below.
    ASSERT_GE(waiting.size(), 5u);
    for (const Sample &s : waiting)
        EXPECT_GE(s.frames, 1);
    // 25 ms a frame: a second of waiting draws dozens of frames, not one.
    EXPECT_GE(waiting.back().frames, 20);
    // The count has to grow between the first and last look, so a bar drawn in a burst and then
    // frozen is not enough.
    EXPECT_GT(waiting.back().frames, waiting.front().frames);

    EXPECT_GT(f->rows().rowCount(), 0);
    EXPECT_FALSE(f->Panel1()->isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f->btnCauta()->isEnabled());
    // Objects given to deleteLater go away when this event is handled. No event loop runs at this
    // point of the test, so the events are sent by hand before looking for leftovers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f->Panel1()->findChildren<ui::TAnimationThread *>().isEmpty());
}

// Checks that the markup in the footers is a ratio of totals, first for the whole result and then
// for each partner's group.
TEST_F(Sales, NewProductSalesFootersShowTheMarkupOfTheirRows)
{
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    gl().glUser = QStringLiteral("KUV");
    const auto [start, end] = busyMonth(db);
    auto *f = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().get(QStringLiteral("TfrmAnaliza_Vanzari_Produse_Nou")));
    ASSERT_NE(f, nullptr);
    f->show();
    f->dataIncep()->setDate(start);
    f->dataSf()->setDate(end);
    f->Cauta();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
    const db::RowSet &rows = f->rows();
    ASSERT_GT(rows.rowCount(), 1);
    ui::DataGrid *grid = f->grid();
    const int total = grid->columnIndex(QStringLiteral("total_proc_adaos_brut"));
    const int line = grid->columnIndex(QStringLiteral("proc_adaos_brut"));
    // Every row holds the markup of the whole result; the footers show it, not the rows' sum.
    const QString markup = rows.text(0, QStringLiteral("total_proc_adaos_brut"));
    // An empty markup in all rows would make the comparisons below pass without showing anything.
    ASSERT_FALSE(markup.isEmpty());
    for (int r = 1; r < rows.rowCount(); ++r)
        ASSERT_EQ(rows.text(r, QStringLiteral("total_proc_adaos_brut")), markup);
    // The footers are compared as text, so the expected value has to go through a number format
    // first.
    const QString shown = ui::formatDecimal(markup, QStringLiteral(",0.00;-,0.00"));
    EXPECT_EQ(grid->footerText(total), shown);
    EXPECT_EQ(grid->footerText(line), shown);

    // Each partner's group footer: that partner's margin over its cost.
    grid->setGroupBy({QStringLiteral("partener")});
    grid->setGroupFootersVisible(true);
    for (int g : grid->engine().topGroups()) {
        // A group covers the positions from first up to, but not including, last in the grid's
        // current row order.
        const ui::GridGroup &group = grid->engine().groups()[size_t(g)];
        double margin = 0, cost = 0;
        for (int i = group.first; i < group.last; ++i) {
            // Positions in the grid are not row numbers of the result once it is grouped; this
            // step translates one into the other.
            const int r = grid->engine().rows()[size_t(i)];
            margin += rows.toDouble(r, QStringLiteral("val_adaos_lei"));
            // A row without a cost adds nothing to the divisor, although its margin still counts
            // in the sum above.
            if (!rows.isNull(r, rows.indexOf(QStringLiteral("val_stoc_lei"))))
                cost += rows.toDouble(r, QStringLiteral("val_stoc_lei"));
        }
        const QVariant v = grid->groupFooterValue(g, line);
        // Without a cost there is no markup, and the footer must have no value at all; a 0 would
        // be wrong as well.
        if (cost == 0) {
            EXPECT_FALSE(v.isValid()) << group.value.toString().toStdString();
            continue;
        }
        // A margin of 20 on a cost of 80 gives 25. The tolerance covers only floating-point
        // differences, as the value is compared before rounding for display.
        EXPECT_NEAR(v.toDouble(), margin / cost * 100, 1e-6) << group.value.toString().toStdString();
    }
    ui::FormRegistry::instance().destroyInstances();
}

// Every layout the demo holds restores onto the grid of the form that keeps layouts under its key,
// and the one of the earlier kind (text only) moves into the layout column as it is restored.
TEST_F(Sales, EveryDemoLayoutRestoresAndTheLegacyOneMigrates)
{
    // Reads all layouts before any is restored. For a legacy row the binary column is null, so
    // coalesce takes the text column; that text is what the migrated layout is compared with
    // later.
    const db::RowSet demo = sql(db.name(), QStringLiteral(
        "select grid_name, style_name, grid_style_bytea is null as legacy, "
        "coalesce(convert_from(grid_style_bytea, 'UTF8'), grid_style_string) as layout "
        "from grid_style where grid_name <> 'ArticolUpdate' order by grid_name, style_name"));
    // (the article update grid's layout is restored by every window's opening in the screens test)
    ASSERT_GT(demo.rowCount(), 0);
    int legacyRows = 0;
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    for (int r = 0; r < demo.rowCount(); ++r) {
        const QString key = demo.text(r, QStringLiteral("grid_name"));
        const QString name = demo.text(r, QStringLiteral("style_name"));
        const std::string what = (key + QLatin1Char('/') + name).toStdString();
        QString formClass;
        // Finds the form from the layout key. The loop does not stop at a match, so where two
        // forms share a key, as with "vanzari_produse", the later one in the list is used.
        for (const QString &cls : analyses::sales::salesFormClasses())
            if (analyses::sales::salesSpec(cls).layoutKey == key)
                formClass = cls;
        ASSERT_FALSE(formClass.isEmpty()) << what << ": no form keeps layouts under this key";
        auto *form = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().get(formClass));
        ASSERT_NE(form, nullptr) << what;
        form->show();
        form->btnCauta()->click();
        ASSERT_TRUE(h.sink->shown.empty()) << what << ": " << h.sink->texts().join(QLatin1Char('\n')).toStdString();
        // Clears the grouping, so that the one checked after the restore must come from the stored
        // layout and not from an earlier round.
        form->grid()->setGroupBy({});

        ASSERT_TRUE(shell::showGridStyle(key, form->grid())) << what;
        shell::TfrmGridStyle &store = shell::frmGridStyle();
        // The store lists the layouts of the key, and there may be several; the wanted one is
        // picked by its style name.
        int row = -1;
        for (int i = 0; i < store.rows()->rowCount(); ++i)
            if (store.rows()->record(i).styleName.toString() == name)
                row = i;
        ASSERT_GE(row, 0) << what;
        store.setCurrentRow(row);
        store.restoreButton()->click();
        EXPECT_TRUE(h.sink->shown.empty()) << what << ": " << h.sink->texts().join(QLatin1Char('\n')).toStdString();
        QStringList grouped;
        // The expected grouping is read straight from the stored JSON. Text that cannot be parsed
        // gives an empty list, which the ASSERT below reports.
        for (const QJsonValue &v : QJsonDocument::fromJson(demo.text(r, QStringLiteral("layout")).toUtf8())
                                       .object().value(QStringLiteral("groupBy")).toArray())
            grouped << v.toString();
        ASSERT_FALSE(grouped.isEmpty()) << what;
        EXPECT_EQ(form->grid()->engine().groupBy(), grouped) << what;
        EXPECT_TRUE(form->grid()->groupFootersVisible()) << what;

        // The restore itself has to move the old layout, so the row is read again from the
        // database right after it.
        if (demo.toBool(r, QStringLiteral("legacy"))) {
            ++legacyRows;
            const db::RowSet after = sql(db.name(), QStringLiteral(
                "select grid_style_string, discontinued, convert_from(grid_style_bytea, 'UTF8') as layout "
                "from grid_style where grid_name = :k and style_name = :n"), {{"k", key}, {"n", name}});
            ASSERT_EQ(after.rowCount(), 1) << what;
            // After the move the text column holds a single space, neither null nor empty.
            EXPECT_EQ(after.text(0, QStringLiteral("grid_style_string")), QStringLiteral(" ")) << what;
            EXPECT_FALSE(after.isNull(0, QStringLiteral("discontinued"))) << what;
            EXPECT_FALSE(after.toBool(0, QStringLiteral("discontinued"))) << what;
            // The content must arrive unchanged, character for character; only the column it is
            // kept in differs.
            EXPECT_EQ(after.text(0, QStringLiteral("layout")), demo.text(r, QStringLiteral("layout"))) << what;
        }
        store.close();
        form->close();
    }
    // Shows that the migration branch really ran; without a legacy row in the demo its checks
    // would be skipped silently.
    EXPECT_EQ(legacyRows, 1);
}
