// Pictures of the grid's windows as the operator sees them (written to $KUV_SCREENS_DIR, by default
// build/screens), with the checks that the pictures are meant to show.

#include "analyses/base/analysis_form.h"
#include "masterdata/money/frm_moneda.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTreeView>
#include <gtest/gtest.h>

using analyses::AnalysisForm;
using testing_support::ConnectedTest;
using testing_support::scalar;

namespace {

// An unset and an empty variable both lead to the fallback, which starts from the test program's
// own folder and not from the working directory. It needs the application object to exist.
QString screensDir()
{
    QString dir = qEnvironmentVariable("KUV_SCREENS_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../screens");
    // Creates missing parent folders too, and an existing folder is no error, so it can run for
    // each picture.
    QDir().mkpath(dir);
    return dir;
}

void save(QWidget *w, const QString &name)
{
    // Pending layout and paint events are handled first, so that the picture shows the window's
    // current state.
    QApplication::processEvents();
    const QString file = QDir(screensDir()).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(w->grab().save(file)) << file.toStdString();
}

// The header above the filter row, both in sight.
void expectCaptionsAboveFilterRow(ui::DataGrid *g)
{
    auto *filterRow = g->findChild<QWidget *>(QStringLiteral("FilterRow"));
    // An ASSERT here leaves the helper alone; the test that called it goes on.
    ASSERT_NE(filterRow, nullptr);
    ASSERT_TRUE(filterRow->isVisible());
    const QRect header = g->view()->header()->geometry();
    EXPECT_TRUE(g->view()->header()->isVisible());
    EXPECT_FALSE(header.intersects(filterRow->geometry()));
    // QRect::bottom() is the last pixel line inside the rectangle: a row at y 24 that is 22 high
    // has bottom 45 and passes above a viewport starting at 46.
    EXPECT_LE(filterRow->geometry().bottom(), g->view()->viewport()->geometry().top());
}

// "Analiza Vanzari" searched on the month of the demo's newest customer invoice.
AnalysisForm *searchedSales(const QString &dbName)
{
    // The result is null when the registry yields no form of this type, so callers check it before
    // use.
    auto *form = qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().get(QStringLiteral("TfrmAnaliza_Vanzari")));
    if (!form)
        return nullptr;
    const QDate last = scalar(dbName, QStringLiteral("select max(data_doc) from doc where tip_doc = 'FactCI'")).toDate();
    // A newest invoice of 17 February 2024 gives 1 February as start and, one month on and one day
    // back, 29 February as end.
    const QDate start(last.year(), last.month(), 1);
    form->resize(1280, 720);
    form->show();
    form->dataIncep()->setDate(start);
    form->dataSf()->setDate(start.addMonths(1).addDays(-1));
    form->Cauta();
    QApplication::processEvents();
    return form;
}

} // namespace

class GridScreens : public ConnectedTest {};

TEST_F(GridScreens, CurrencyRatesWithTheFilterRow)
{
    // the rates of the currency list's current row, as its "Curs" button shows them
    auto *moneda = ui::FormRegistry::instance().get<masterdata::TfrmMoneda>(QStringLiteral("TfrmMoneda"));
    ASSERT_NE(moneda, nullptr);
    moneda->show();
    auto *curs = ui::FormRegistry::instance().get<masterdata::TfrmCurs>(QStringLiteral("TfrmCurs"));
    ASSERT_NE(curs, nullptr);
    curs->followMaster(moneda->dataset(), {QStringLiteral("moneda")});
    curs->resize(900, 600);
    curs->show();
    QApplication::processEvents();
    // isVisible() is true only when the parents are shown as well, so the window has to be up
    // before the helper checks the row.
    curs->grid()->setFilterRowVisible(true);
    expectCaptionsAboveFilterRow(curs->grid());
    save(curs, QStringLiteral("grid_curs_filter_row"));
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridScreens, SalesAfterAHeaderDroppedOnTheGroupByBox)
{
    AnalysisForm *form = searchedSales(db.name());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    ui::DataGrid *g = form->grid();
    QHeaderView *header = g->view()->header();
    const int partener = g->columnIndex(QStringLiteral("partener"));
    ASSERT_GE(partener, 0);
    // The section is scrolled to the left edge so that the press lands on a visible part of it.
    // The call takes a visual index, while columnIndex() is used as a logical one.
    header->setOffsetToSectionPosition(header->visualIndex(partener));
    QApplication::processEvents();

    // Picked up, dragged along the header and up onto the box, dropped there.
    QWidget *vp = header->viewport();
    // Twenty pixels in, the press is clear of the section's border, where it would start a resize.
    const QPoint start(header->sectionViewportPosition(partener) + 20, vp->height() / 2);
    auto *box = g->findChild<QWidget *>(QStringLiteral("GroupByBox"));
    ASSERT_NE(box, nullptr);
    // During a drag Qt keeps sending mouse events to the widget that was pressed, so the drop
    // point is given in the header viewport's coordinates although it lies outside it.
    const QPoint overBox = vp->mapFrom(g, box->geometry().center());
    // Follows Qt's convention: a move names no button but lists the held one, and a release names
    // the button but no longer lists it.
    auto send = [&](QEvent::Type type, const QPoint &p, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(vp->mapToGlobal(p)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(60, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(120, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, overBox, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, overBox, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();

    EXPECT_EQ(g->engine().groupBy(), QStringList{QStringLiteral("partener")});
    // Whatever the header showed on its viewport during the drag, such as a section indicator,
    // must be gone after the drop.
    for (QWidget *w : vp->findChildren<QWidget *>())
        EXPECT_FALSE(w->isVisible()) << w->metaObject()->className();
    g->view()->expand(g->model()->indexOfGroup(0));
    header->setOffset(0);
    save(form, QStringLiteral("grid_vanzari_grouped_by_drag"));
}

TEST_F(GridScreens, SalesPrintPreview)
{
    AnalysisForm *form = searchedSales(db.name());
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('\n')).toStdString();
    ui::DataGrid *g = form->grid();
    ASSERT_GT(g->visibleColumnOrder().size(), 40);

    QPrinter printer(QPrinter::HighResolution);
    // Starting from portrait makes the landscape result below the grid's own choice and not the
    // printer's default.
    printer.setPageOrientation(QPageLayout::Portrait);
    const ui::PrintPagePlan plan = g->printPlan(&printer);
    EXPECT_TRUE(plan.landscape);
    EXPECT_GT(plan.pagesAcross.size(), 1);
    EXPECT_EQ(g->printTitle(), form->spec().componentName);

    // The preview does not own the printer, so the printer is declared first and outlives it.
    QPrintPreviewWidget preview(&printer);
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, g, [g](QPrinter *p) { g->print(p); });
    preview.resize(1100, 800);
    preview.show();
    // Emits paintRequested and so runs the grid's print(); the page count and orientation mean
    // something only after this.
    preview.updatePreview();
    preview.fitInView();
    QApplication::processEvents();
    // Each band of rows takes the full set of pages across: 3 across and 4 down make 12 pages, and
    // 12 % 3 is 0.
    EXPECT_EQ(preview.pageCount() % plan.pagesAcross.size(), 0);
    EXPECT_EQ(preview.orientation(), QPageLayout::Landscape);
    save(&preview, QStringLiteral("grid_vanzari_print_preview_1"));
    // Preview pages count from 1, so this is the second sheet.
    preview.setCurrentPage(2);
    QApplication::processEvents();
    save(&preview, QStringLiteral("grid_vanzari_print_preview_2"));
}
