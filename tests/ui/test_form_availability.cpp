/*
 * Checks that controls tied to a form class follow that class's presence in the form registry:
 * enabled while it is registered, disabled before and after. StandIn objects drive the changes by
 * scope, so each inner block is the time during which the class exists. Bindings are made once and
 * have to react to later registry changes without being bound again. The second test binds nothing
 * itself and expects NomenclatureForm to have tied the picker column's button.
 */
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/form_availability.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_form.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

using testing_support::Harness;
using ui::FormRegistry;

namespace {

db::RowSet articles()
{
    db::RowSet::Builder b;
    b.addColumn(QStringLiteral("articol"), db::ColType::Text);
    for (const char *a : {"Șurub", "Piuliță", "Cui"}) {
        b.set(0, QString::fromUtf8(a));
        b.endRow();
    }
    return b.finish();
}

// A stand-in for a form not built yet, removed again when the test ends.
struct StandIn {
    // Kept so that the destructor removes the same entry the constructor added; the registry is
    // one shared instance, and a leftover entry would reach later tests.
    QString cls;
    explicit StandIn(const QString &c) : cls(c) { FormRegistry::instance().add(cls, [] { return new QWidget; }); }
    ~StandIn() { FormRegistry::instance().remove(cls); }
};

} // namespace

TEST(FormAvailability, ControlsOfAnUnregisteredFormAreDisabledUntilItIsRegistered)
{
    Harness h;
    const QString cls = QStringLiteral("TfrmProbaNeconstruita");
    QPushButton button(QStringLiteral("..."));
    QAction action(QStringLiteral("Deschide"));
    ui::DataGrid grid;
    grid.setColumns({ui::ColumnSpec(QStringLiteral("articol"), QStringLiteral("Articol"))});
    grid.setRows(articles());
    // -1 is no row, so even a click reported for row 0 would show.
    int clicked = -1;
    grid.setCellButton(QStringLiteral("articol"), [&](int row) { clicked = row; });
    ui::enableWhenRegistered(&button, cls);
    ui::enableWhenRegistered(&action, cls);
    ui::enableWhenRegistered(&grid, QStringLiteral("articol"), cls);
    grid.resize(400, 200);
    grid.show();
    QApplication::processEvents();
    // Clicks 5 pixels inside the right edge of the cell in row 1, column 0, where the cell button
    // is hit. The grid has to be shown and laid out first, or the cell has no usable rectangle.
    const auto clickCell = [&] {
        const QRect cell = grid.view()->visualRect(grid.model()->indexOfPosition(1, 0));
        QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 5, cell.center().y()));
    };
    const auto enabled = [&] {
        return QList<bool>{button.isEnabled(), action.isEnabled(), grid.cellButtonEnabled(QStringLiteral("articol"))};
    };

    EXPECT_EQ(enabled(), (QList<bool>{false, false, false}));
    clickCell();
    EXPECT_EQ(clicked, -1);
    {
        StandIn standIn(cls);
        EXPECT_EQ(enabled(), (QList<bool>{true, true, true}));
        clickCell();
        EXPECT_EQ(clicked, 1);
        // another class registered changes nothing here
        StandIn other(QStringLiteral("TfrmAltaProba"));
        EXPECT_EQ(enabled(), (QList<bool>{true, true, true}));
    }
    EXPECT_EQ(enabled(), (QList<bool>{false, false, false}));
    // Neither the clicks nor the registry changes may leave a text in the harness's sink.
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(';').toStdString();

    // bound after the class is registered: enabled from the start
    StandIn standIn(cls);
    QPushButton later(QStringLiteral("..."));
    ui::enableWhenRegistered(&later, cls);
    EXPECT_TRUE(later.isEnabled());
}

TEST(FormAvailability, APickerButtonOfANomenclatureWaitsForItsPicker)
{
    Harness h;
    ui::NomenclatureSpec spec;
    spec.className = QStringLiteral("TfrmProbaLocalitate");
    spec.data.selectSql = QStringLiteral("select * from localitate order by localit");
    spec.data.table = QStringLiteral("localitate");
    spec.data.keys = {QStringLiteral("localit")};
    ui::NomenclatureColumn judet(QStringLiteral("judet"), QStringLiteral("Judet"));
    // This class is not registered when the form is built, so the column's button starts disabled.
    judet.picker = QStringLiteral("TfrmProbaJudet");
    spec.columns = {ui::NomenclatureColumn(QStringLiteral("localit"), QStringLiteral("Localitate")), judet};
    ui::NomenclatureForm form(spec);
    EXPECT_FALSE(form.grid()->cellButtonEnabled(QStringLiteral("judet")));
    {
        StandIn standIn(QStringLiteral("TfrmProbaJudet"));
        EXPECT_TRUE(form.grid()->cellButtonEnabled(QStringLiteral("judet")));
    }
    EXPECT_FALSE(form.grid()->cellButtonEnabled(QStringLiteral("judet")));
}
