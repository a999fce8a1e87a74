// The client's screens as the operator sees them. Each case checks what it shows and takes a
// picture; with KUV_SCREENS_DIR set (scripts/screens, on a virtual display) the pictures are saved
// there as PNG files to be looked at.

#include "analyses/base/analysis_form.h"
#include "forms/all_forms.h"
#include "masterdata/money/frm_moneda.h"
#include "shell/frm_grid_style.h"
#include "shell/frm_menu_analiza.h"
#include "shell/startup.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/date_edit.h"
#include "ui/form_registry.h"
#include "ui/frm_export_grid.h"
#include "ui/grid_format.h"
#include "ui/nomenclature_form.h"
#include "ui/window_fit.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

#include <functional>

using analyses::AnalysisForm;
using testing_support::Harness;
using testing_support::scalar;
using testing_support::TestDb;

namespace {

// What a window may take of the smallest screen: all of it but a title bar and a task bar.
const QSize usable = ui::smallestScreen - QSize(0, 32 + 40);

bool onRealDisplay()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Lets the windows come up and paint.
void settle(int ms = 400)
{
    QApplication::processEvents();
    if (onRealDisplay())
        QTest::qWait(ms);
}

// A picture of the windows at their places: on a real display the screen itself, else each
// window drawn where it stands. Saved as NAME.png when KUV_SCREENS_DIR names a folder.
QImage picture(const QString &name, const QList<QWidget *> &windows)
{
    settle();
    QImage image;
    if (onRealDisplay()) {
        image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    } else {
        QRect area(QPoint(0, 0), ui::smallestScreen);
        for (QWidget *w : windows)
            area |= w->geometry();
        image = QImage(area.size(), QImage::Format_RGB32);
        image.fill(QColor(0x3a, 0x6e, 0xa5));
        QPainter painter(&image);
        for (QWidget *w : windows) {
            const QPixmap shot = w->grab();
            EXPECT_FALSE(shot.isNull()) << w->objectName().toStdString();
            painter.drawPixmap(w->geometry().topLeft() - area.topLeft(), shot);
        }
    }
    EXPECT_FALSE(image.isNull()) << name.toStdString();
    const QString dir = qEnvironmentVariable("KUV_SCREENS_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(image.save(QDir(dir).filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
    }
    return image;
}

// The month of the demo's newest customer invoice.
std::pair<QDate, QDate> busyMonth(const TestDb &db)
{
    const QDate last = scalar(db.name(), QStringLiteral("select max(data_doc) from doc where tip_doc = 'FactCI'")).toDate();
    const QDate start(last.year(), last.month(), 1);
    return {start, start.addMonths(1).addDays(-1)};
}

QPushButton *buttonOf(QWidget *window, const QString &text)
{
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

void choose(ui::NomenclatureForm *form, const QString &field, const QString &value)
{
    ui::EditableDataset &ds = form->dataset();
    const int col = ds.indexOf(field);
    for (int r = 0; r < ds.rowCount(); ++r)
        if (ds.value(r, col).toString() == value) {
            ds.setCurrent(r);
            return;
        }
    ADD_FAILURE() << "no row " << value.toStdString();
}

// Runs `inside` once the window `which` names is the modal window on screen with its rows read
// (the database calls of its showing let timers run before that).
void onceModal(QObject *context, const std::function<QWidget *()> &which, const std::function<void(QWidget *)> &inside)
{
    auto *timer = new QTimer(context);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, context, [timer, which, inside] {
        QWidget *w = which();
        if (!w || QApplication::activeModalWidget() != w)
            return;
        timer->stop();
        timer->deleteLater();
        inside(w);
    });
    timer->start();
}

AnalysisForm *analysis(const QString &className)
{
    return qobject_cast<AnalysisForm *>(ui::FormRegistry::instance().show(className));
}

// Form and operator as at a workstation: the demo database, operator KUV, every form registered.
class Screens : public ::testing::Test {
protected:
    void SetUp() override
    {
        forms::registerAllForms();
        session = shell::startUp(db.parameters());
        ASSERT_TRUE(session.menu);
        session.menu->setGeometry(8, 8, 320, 640);
        session.menu->show();
    }
    void TearDown() override
    {
        ui::FormRegistry::instance().destroyInstances();
        session = shell::Session();
    }
    Harness h;
    TestDb db;
    shell::Session session;
};

} // namespace

// The main menu, its branches open.
TEST_F(Screens, MainMenu)
{
    session.menu->resize(420, 640);
    QTreeWidget *tree = session.menu->tree();
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        (*it)->setExpanded(true);
    tree->scrollToTop();
    EXPECT_GT(tree->topLevelItemCount(), 0);
    picture(QStringLiteral("meniu"), {session.menu.get()});
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
}

// "Curs" in the currency picker of an analysis: the rates come up over the picker and take input
// at once; closing them returns to the picker, whose "Ok" hands the currency to the analysis.
TEST_F(Screens, RatesOverTheCurrencyPicker)
{
    AnalysisForm *form = analysis(QStringLiteral("TfrmAnaliza_Vanzari"));
    ASSERT_NE(form, nullptr);
    form->setGeometry(340, 8, 1000, 640);
    bool ran = false;
    onceModal(form, [] { return ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmMoneda")); }, [&](QWidget *w) {
        auto *moneda = qobject_cast<masterdata::TfrmMoneda *>(w);
        ASSERT_NE(moneda, nullptr);
        struct Leave {
            QWidget *w;
            ~Leave()
            {
                if (w->isVisible())
                    static_cast<QDialog *>(w)->done(0);
            }
        } leave{moneda};
        ran = true;
        moneda->setGeometry(420, 80, 760, 520);
        choose(moneda, QStringLiteral("moneda"), QStringLiteral("EUR"));
        QPushButton *cursButton = buttonOf(moneda, QStringLiteral("Curs"));
        ASSERT_NE(cursButton, nullptr);
        EXPECT_TRUE(cursButton->isEnabled());
        cursButton->click();
        auto *curs = qobject_cast<masterdata::TfrmCurs *>(ui::FormRegistry::instance().instanceOf(QStringLiteral("TfrmCurs")));
        ASSERT_NE(curs, nullptr);
        curs->move(560, 200);
        settle();
        EXPECT_TRUE(curs->isVisible());
        EXPECT_EQ(curs->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), moneda);
        EXPECT_GT(curs->dataset().rowCount(), 0);
        picture(QStringLiteral("moneda_curs"), {session.menu.get(), form, moneda, curs});

        curs->close();
        settle();
        EXPECT_FALSE(curs->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), moneda);
        EXPECT_TRUE(moneda->isVisible());
        moneda->okButton()->click();
    });
    form->pickCurrency();
    EXPECT_TRUE(ran);
    EXPECT_EQ(form->Edit2()->text(), QStringLiteral("EUR"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
}

// The export dialog over an analysis: its whole title, "E&xporta" and "Renunta".
TEST_F(Screens, ExportDialog)
{
    AnalysisForm *form = analysis(QStringLiteral("TfrmAnaliza_Vanzari"));
    ASSERT_NE(form, nullptr);
    form->setGeometry(340, 8, 1000, 640);
    ui::Tfrm_Export_Grid *dialog = ui::frm_Export_Grid();
    bool ran = false;
    onceModal(form, [dialog] { return dialog; }, [&](QWidget *) {
        ran = true;
        settle();
        dialog->move(form->geometry().center() - QPoint(dialog->width() / 2, dialog->height() / 2));
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        EXPECT_GE(dialog->width(), ui::titleBarWidth(dialog)) << dialog->windowTitle().toStdString();
        EXPECT_LE(dialog->width(), usable.width());
        EXPECT_TRUE(dialog->btnRenunta()->isVisible());
        picture(QStringLiteral("export"), {session.menu.get(), form, dialog});
        dialog->btnRenunta()->click();
    });
    form->exportBar()->btnExportGrid()->click();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(form->exportBar()->lastFile(), QString());
}

// "Analiza Vanzari" and the product sales with their markup boxes after a search of the demo
// month: the boxes read as the grid does, and the quick filter holds a bar code.
TEST_F(Screens, SalesAnalysesAfterASearch)
{
    const auto [start, end] = busyMonth(db);
    const struct {
        const char *form, *picture;
    } cases[] = {{"TfrmAnaliza_Vanzari", "analiza_vanzari"}, {"TfrmAnaliza_Vanzari_Produse", "analiza_vanzari_produse"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.form);
        AnalysisForm *form = analysis(QLatin1String(c.form));
        ASSERT_NE(form, nullptr);
        form->setGeometry(340, 8, 1010, 680);
        form->dataIncep()->setDate(start);
        form->dataSf()->setDate(end);
        form->Cauta();
        ASSERT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
        ASSERT_GT(form->rows().rowCount(), 0);
        form->grid()->setGroupBy({QStringLiteral("partener")});
        form->grid()->view()->expand(form->grid()->model()->indexOfGroup(0));
        settle();
        const QLineEdit *filter = form->Edit1();
        ASSERT_NE(filter, nullptr);
        EXPECT_GE(filter->width(), filter->fontMetrics().horizontalAdvance(QStringLiteral("5940000000000")) + 8);
        // Every date shows whole.
        for (const QLineEdit *date : {static_cast<QLineEdit *>(form->dataIncep()), static_cast<QLineEdit *>(form->dataSf())})
            EXPECT_GE(date->width(), date->fontMetrics().horizontalAdvance(date->text()) + 8) << date->text().toStdString();
        for (const analyses::TotalsBox &b : form->spec().totals.boxes) {
            const QLineEdit *box = form->totalsBox(b.field);
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->text().isEmpty()) << b.caption.toStdString();
            EXPECT_FALSE(box->text().contains(QLocale().decimalPoint() == QLatin1String(",") ? QLatin1Char('.') : QLatin1Char(',')))
                << box->text().toStdString();
            EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->text())) << box->text().toStdString();
        }
        picture(QLatin1String(c.picture), {session.menu.get(), form});
        form->close();
    }
}

// Every window of the client fits a 1366x768 screen as it opens, and can be made that small.
TEST_F(Screens, EveryWindowFitsTheSmallestScreen)
{
    QList<QWidget *> windows{session.menu.get(), ui::frm_Export_Grid(), &shell::frmGridStyle()};
    for (const QString &cls : ui::FormRegistry::instance().classNames())
        if (QWidget *w = ui::FormRegistry::instance().get(cls))
            windows << w;
    // The rates open for the currency chosen in the currency list.
    if (auto *curs = ui::FormRegistry::instance().get<masterdata::TfrmCurs>(QStringLiteral("TfrmCurs")))
        curs->dataset().setParam(QStringLiteral("moneda"), QStringLiteral("EUR"));
    for (QWidget *w : windows) {
        SCOPED_TRACE(w->objectName().toStdString());
        w->show();
        settle(50);
        const QSize shown = w->frameGeometry().size();
        EXPECT_LE(shown.width(), usable.width());
        EXPECT_LE(shown.height(), usable.height());
        EXPECT_LE(w->minimumSizeHint().width(), usable.width());
        EXPECT_LE(w->minimumSizeHint().height(), usable.height());
        EXPECT_LE(w->minimumWidth(), usable.width());
        EXPECT_LE(w->minimumHeight(), usable.height());
        if (w != session.menu.get())
            w->hide();
    }
    EXPECT_TRUE(h.sink->shown.empty()) << h.sink->texts().join(QLatin1Char('|')).toStdString();
}
