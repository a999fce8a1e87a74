#include "analyses/sales/sales_forms.h"
#include "db/dm_kuv.h"
#include "forms/all_forms.h"
#include "platform/xlsx_reader.h"
#include "shell/frm_grid_style.h"
#include "shell/frm_menu_analiza.h"
#include "shell/login_state.h"
#include "shell/startup.h"
#include "test_support.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/grid_format.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using analyses::sales::SalesAnalysis;
using shell::gl;
using testing_support::Harness;
using testing_support::pg;
using testing_support::scalar;
using testing_support::sql;
using testing_support::TestDb;

namespace {

QTreeWidgetItem *findById(QTreeWidget *tree, const QString &id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (shell::TfrmMenuAnaliza::nodeId(*it) == id)
            return *it;
    return nullptr;
}

void click(shell::TfrmMenuAnaliza &menu, const QString &id)
{
    QTreeWidgetItem *item = findById(menu.tree(), id);
    ASSERT_NE(item, nullptr);
    for (QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        p->setExpanded(true);
    menu.tree()->scrollToItem(item);
    QTest::mouseClick(menu.tree()->viewport(), Qt::LeftButton, {}, menu.tree()->visualItemRect(item).center());
}

// The month of the demo's newest customer invoice.
std::pair<QDate, QDate> busyMonth(const TestDb &db)
{
    const QDate last = scalar(db.name(), QStringLiteral("select max(data_doc) from doc where tip_doc = 'FactCI'")).toDate();
    const QDate start(last.year(), last.month(), 1);
    return {start, start.addMonths(1).addDays(-1)};
}

} // namespace

class Sales : public ::testing::Test {
protected:
    void SetUp() override { forms::registerAllForms(); }
    void TearDown() override { ui::FormRegistry::instance().destroyInstances(); }
    Harness h;
    TestDb db;
};

TEST_F(Sales, MenuSearchGroupExportLayoutAndBackAgain)
{
    sql(db.name(), QStringLiteral("delete from grid_style where grid_name = 'vanzari'"));
    shell::Session s = shell::startUp(db.parameters());
    s.menu->show();
    click(*s.menu, QStringLiteral("Analiza Vanzari"));
    auto *form = qobject_cast<SalesAnalysis *>(ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmAnaliza_Vanzari")));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->isVisible());
    // The accounting month of the database, "Lei" at 1.
    EXPECT_EQ(form->dataIncep()->date(), scalar(db.name(), QStringLiteral("select data_co from aplicatie where aplicatie = 'Contabilitate'")).toDate());
    EXPECT_EQ(form->Edit2()->text(), QStringLiteral("Lei"));

    const auto [start, end] = busyMonth(db);
    form->dataIncep()->setDate(start);
    form->dataSf()->setDate(end);
    form->btnCauta()->click();
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    const int lines = form->rows().rowCount();
    ASSERT_GT(lines, 0);
    EXPECT_EQ(form->LabelNo()->text(), QStringLiteral("Nr.Inregistrari:%1").arg(lines));
    // The footer sums what the grid shows.
    double total = 0;
    for (int r = 0; r < lines; ++r)
        total += form->rows().toDouble(r, QStringLiteral("val_poz_lei"));
    const QVariant footer = form->grid()->footerValue(form->grid()->columnIndex(QStringLiteral("val_poz_lei")));
    EXPECT_NEAR(footer.toDouble(), total, 0.005);

    form->grid()->setGroupBy({QStringLiteral("partener")});
    ASSERT_FALSE(form->grid()->engine().groups().empty());
    if (qEnvironmentVariableIsSet("KUV_SAVE_SHOTS")) {
        form->grid()->view()->expand(form->grid()->model()->indexOfGroup(0));
        QApplication::processEvents();
        form->grab().save(qEnvironmentVariable("KUV_SAVE_SHOTS") + QStringLiteral("/vanzari.png"));
    }

    // Export to a spreadsheet, collapsed groups as shown.
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("vanzari"));
    auto previous = ui::Tfrm_Export_Grid::setSaveDialog([&](QWidget *, const QString &, const QString &) { return chosen; });
    ui::Tfrm_Export_Grid *dialog = ui::frm_Export_Grid();
    dialog->ExpGrid = form->grid();
    dialog->btnExportaClick();
    ui::Tfrm_Export_Grid::setSaveDialog(previous);
    const platform::XlsxSheet sheet = platform::readXlsxFirstSheet(chosen + QStringLiteral(".xlsx"));
    EXPECT_GT(sheet.rowCount(), int(form->grid()->engine().topGroups().size()));

    // The layout, saved under the form's key, survives hiding and showing again.
    form->Edit1()->setText(QStringLiteral("x"));
    shell::showGridStyle(QStringLiteral("vanzari"), form->grid());
    shell::frmGridStyle().Salveaza();
    EXPECT_EQ(scalar(db.name(), QStringLiteral("select count(*) from grid_style where grid_name = 'vanzari' and emitent = 'KUV'")).toInt(), 1);
    form->close();
    EXPECT_FALSE(form->isVisible());
    click(*s.menu, QStringLiteral("Analiza Vanzari"));
    EXPECT_EQ(ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmAnaliza_Vanzari")), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->grid()->engine().groupBy(), QStringList{"partener"});
    EXPECT_EQ(form->Edit1()->text(), QStringLiteral("x"));
    EXPECT_EQ(form->grid()->source()->rowCount(), 0); // its query was closed when hidden
    // Another operator's layout store call finds it as the newest of the key.
    EXPECT_TRUE(shell::newestLayout(QStringLiteral("vanzari"), QStringLiteral("KUV")).has_value());
    for (const auto &m : h.sink->shown)
        EXPECT_TRUE(m.text.startsWith(QStringLiteral(" Export reusit in "))) << m.text.toStdString();
}

TEST_F(Sales, EveryFormSearchesItsPeriodAndKeepsOrClosesItsQueryWhenHidden)
{
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    dm->configureKuvGen(pg().host, pg().port);
    gl().glUser = QStringLiteral("KUV");
    const auto [start, end] = busyMonth(db);
    gl().glData_co = QDateTime(start, QTime(0, 0));
    gl().glData_co_incep = gl().glData_co;
    gl().glData_co_sf = QDateTime(end, QTime(0, 0));

    const QStringList closing{"TfrmAnaliza_Vanzari", "TfrmAnaliza_Vanzari_Produse", "TfrmAnaliza_Vanzari_Produse_Nou",
                              "TfrmAnaliza_Vanzari_Produse_Cumulat", "TfrmAnaliza_Vanzari_Produse_Cumulat_CifraAfaceri",
                              "TfrmAnalizaVanzariCumulatePeMagazineProduse", "TfrmAnalizaLivrariInPerioada"};
    const QStringList forms = analyses::sales::salesFormClasses();
    EXPECT_EQ(forms.size(), 17);
    for (const QString &cls : forms) {
        auto *f = qobject_cast<SalesAnalysis *>(ui::FormRegistry::instance().get(cls));
        ASSERT_NE(f, nullptr) << cls.toStdString();
        f->show();
        f->dataIncep()->setDate(start);
        f->dataSf()->setDate(end);
        f->Cauta();
        EXPECT_TRUE(h.sink->shown.empty()) << cls.toStdString() << ": " << h.sink->texts().join(QLatin1Char('|')).toStdString();
        h.sink->shown.clear();
        // every footer sum names a column the query returns
        for (const QString &sum : f->spec().footerSums)
            EXPECT_GE(f->rows().indexOf(sum), 0) << cls.toStdString() << " " << sum.toStdString();
        // no percentage is summed; a ratio divides columns the query returns
        for (const ui::ColumnSpec &c : f->grid()->columns()) {
            if (!c.field.startsWith(QLatin1String("proc_")) && !c.field.contains(QLatin1String("_proc_")))
                continue;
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
        EXPECT_EQ(f->grid()->source()->rowCount(), closing.contains(cls) ? 0 : rows) << cls.toStdString();
    }
    ui::FormRegistry::instance().destroyInstances();
}

TEST_F(Sales, MarkupBoxesSharedLayoutKeyAndTheCustomersAgeStart)
{
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    gl().glUser = QStringLiteral("KUV");
    const auto [start, end] = busyMonth(db);
    auto &registry = ui::FormRegistry::instance();

    auto *produse = qobject_cast<SalesAnalysis *>(registry.get(QStringLiteral("TfrmAnaliza_Vanzari_Produse")));
    produse->show();
    produse->dataIncep()->setDate(start);
    produse->dataSf()->setDate(end);
    produse->Cauta();
    ASSERT_NE(produse->markupStock(), nullptr);
    // The boxes show the totals of the whole period, computed from the summed amounts.
    const db::RowSet totals = dm->query(db::Conn::pgConnGrid, QStringLiteral(
        "select round(sum(val_adaos_lei) / nullif(sum(val_stoc_pret_intrare_lei), 0) * 100, 2)::text, "
        "round(sum(val_adaos_lei) / nullif(sum(val_stoc_pret_vinzare_lei), 0) * 100, 2)::text from view_adaos_sum_art_7"));
    EXPECT_EQ(produse->markupStock()->text(), totals.text(0, 0));
    EXPECT_EQ(produse->markupSales()->text(), totals.text(0, 1));
    EXPECT_FALSE(produse->markupStock()->text().isEmpty());

    // Forms 2 and 4 share their layout key.
    EXPECT_EQ(produse->spec().layoutKey, QStringLiteral("vanzari_produse"));
    EXPECT_EQ(analyses::sales::salesSpec(QStringLiteral("TfrmAnaliza_Vanzari_Produse_Nou")).layoutKey, QStringLiteral("vanzari_produse"));
    EXPECT_EQ(analyses::sales::salesSpec(QStringLiteral("TfrmAnalizaVanzariProdusepePoliticidePret")).layoutKey,
              QStringLiteral("vanzari_produse_politici_pret"));

    // The customers' age form: the start keeps the operator's value, first 1 January 2012.
    auto *age = qobject_cast<SalesAnalysis *>(registry.get(QStringLiteral("TfrmAnalizaVanzariClientiPeDataVechimeClient")));
    age->show();
    EXPECT_EQ(age->dataIncep()->date(), QDate(2012, 1, 1));
    EXPECT_EQ(age->dataSf()->date(), QDate::currentDate());
    age->dataIncep()->setDate(QDate(2020, 5, 1));
    age->close();
    age->show();
    EXPECT_EQ(age->dataIncep()->date(), QDate(2020, 5, 1));

    // Quick-filter fields as the forms list them.
    auto *cumulat = qobject_cast<SalesAnalysis *>(registry.get(QStringLiteral("TfrmAnaliza_Vanzari_Produse_Cumulat")));
    EXPECT_EQ(cumulat->ComboBox1()->currentText(), QStringLiteral("articol"));
    EXPECT_EQ(cumulat->ComboBox1()->count(), 4);
    registry.destroyInstances();
}

TEST_F(Sales, NewProductSalesFootersShowTheMarkupOfTheirRows)
{
    auto dm = std::make_unique<db::TdmKUV>();
    dm->configureConnections(pg().host, db.name(), pg().port);
    gl().glUser = QStringLiteral("KUV");
    const auto [start, end] = busyMonth(db);
    auto *f = qobject_cast<SalesAnalysis *>(ui::FormRegistry::instance().get(QStringLiteral("TfrmAnaliza_Vanzari_Produse_Nou")));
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
    ASSERT_FALSE(markup.isEmpty());
    for (int r = 1; r < rows.rowCount(); ++r)
        ASSERT_EQ(rows.text(r, QStringLiteral("total_proc_adaos_brut")), markup);
    const QString shown = ui::formatDecimal(markup, QStringLiteral(",0.00;-,0.00"));
    EXPECT_EQ(grid->footerText(total), shown);
    EXPECT_EQ(grid->footerText(line), shown);

    // Each partner's group footer: that partner's margin over its cost.
    grid->setGroupBy({QStringLiteral("partener")});
    grid->setGroupFootersVisible(true);
    for (int g : grid->engine().topGroups()) {
        const ui::GridGroup &group = grid->engine().groups()[size_t(g)];
        double margin = 0, cost = 0;
        for (int i = group.first; i < group.last; ++i) {
            const int r = grid->engine().rows()[size_t(i)];
            margin += rows.toDouble(r, QStringLiteral("val_adaos_lei"));
            if (!rows.isNull(r, rows.indexOf(QStringLiteral("val_stoc_lei"))))
                cost += rows.toDouble(r, QStringLiteral("val_stoc_lei"));
        }
        const QVariant v = grid->groupFooterValue(g, line);
        if (cost == 0) {
            EXPECT_FALSE(v.isValid()) << group.value.toString().toStdString();
            continue;
        }
        EXPECT_NEAR(v.toDouble(), margin / cost * 100, 1e-6) << group.value.toString().toStdString();
    }
    ui::FormRegistry::instance().destroyInstances();
}
