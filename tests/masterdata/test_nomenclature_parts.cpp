// What a declared nomenclature form adds to the grid and its rows: checks before an assignment or a
// picker's copy, a post right after a copy, a detail grid, fixed choices, its buttons and keys, and
// how a show reads the rows.

#include "forms/all_forms.h"
#include "platform/errors.h"
#include "platform/messages.h"
#include "form_helpers.h"
#include "operator_input.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/grid_display_model.h"
#include "ui/nomenclature_decl.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testing_support::scalar;
using testing_support::select;
using testing_support::shown;
using testing_support::sql;
using testing_support::whenModal;
using ui::EditableDataset;
using ui::NomenclatureColumn;
using ui::NomenclatureForm;
using ui::NomenclatureSpec;

namespace {

// The counties with their zone chosen in the zones' picker.
NomenclatureSpec countiesSpec(const QString &className)
{
    // Tests alter single columns by position before registering: 1 is the zone with its picker, 2
    // is cod_judet. A column put in ahead of these would move their changes onto the wrong field.
    return {
        .className = className,
        .caption = u"Judete"_s,
        .data = ui::table(u"judet"_s, u"select * from judet order by judet"_s),
        .columns = {{.field = u"judet"_s, .caption = u"Judet"_s},
                    ui::pickerColumn(u"zona"_s, u"Zona"_s, u"TfrmZona"_s),
                    {.field = u"cod_judet"_s, .caption = u"CodJudet"_s},
                    ui::inactiv()},
        .translate = false,
    };
}

// A declared form, registered for one test only.
struct Declared {
    // The class name is copied because the destructor and form() both need it after the caller's
    // spec, often a temporary, is gone. Each test uses its own class name, so one declaration
    // cannot meet another in the registry.
    explicit Declared(const NomenclatureSpec &spec) : name(spec.className) { ui::registerNomenclature(spec); }
    ~Declared() { ui::FormRegistry::instance().remove(name); }
    NomenclatureForm *form() const { return ui::FormRegistry::instance().get<NomenclatureForm>(name); }
    QString name;
};

// Answers the zones' picker with a zone.
void answerZone(const QString &zone, bool ok = true)
{
    // Call this before the pick it answers, since the pick opens the modal dialog the handler acts
    // on. Zone and ok are captured by value because the handler runs after answerZone has
    // returned. The static_cast is unchecked, so the next modal dialog must be a nomenclature form
    // with a "zona" field.
    whenModal([zone, ok](QDialog *d) {
        auto *picker = static_cast<NomenclatureForm *>(d);
        select(picker, u"zona"_s, zone);
        if (ok)
            picker->okButton()->click();
        else
            d->reject();
    });
}

// Reads the table itself and not the form's dataset, so it tells a value that was written from one
// that is only pending in the grid.
QString storedZone(const QString &database, const QString &county)
{
    return scalar(database, u"select zona from judet where judet = :j"_s, {{u"j"_s, county}}).toString();
}

} // namespace

// Adds nothing to the base, which supplies h with its recorded messages and db with the test
// database. It only groups these tests under one suite name.
class NomenclatureParts : public testing_support::ConnectedTest {};

// Typing into the cell and copying from the picker must pass through the same check, so the cases
// run both ways over one hook and expect the same messages, value and state.
TEST_F(NomenclatureParts, AnAssignmentRefusedBeforeItIsMadeKeepsTheOldValue)
{
    Declared decl(countiesSpec(u"TestJudeteVerificate"_s));
    NomenclatureForm *f = decl.form();
    // The hook runs while the old value still stands, and throwing is how it refuses. It sees
    // every field's assignment, hence the early return for anything but the zone.
    f->dataset().beforeFieldChange = [](EditableDataset &, const QString &field, const QVariant &value) {
        if (field != u"zona"_s)
            return;
        // Here the hook shows the message itself, and SilentAbort then stops the assignment
        // without adding a second one: the case expects exactly one text.
        if (value.toString() == u"Vest"_s) {
            platform::showMessage(u"Zona refuzata"_s);
            throw platform::SilentAbort{};
        }
        // This refusal shows nothing on its own. The exception carries the text, and whoever
        // catches it has to show it, once.
        if (value.toString() == u"Sud"_s)
            throw platform::KuvError(u"eroare pe server"_s);
    };
    f->show();
    const struct {
        const char *how, *zone;
        bool taken;
        QStringList messages;
    } cases[] = {
        {"typed", "Vest", false, {"Zona refuzata"}},
        {"typed", "Sud", false, {"eroare pe server"}},
        {"picked", "Vest", false, {"Zona refuzata"}},
        {"picked", "Sud", false, {"eroare pe server"}},
        {"typed", "Centru", true, {}},
        {"picked", "Nord-Vest", true, {}},
    };
    for (const auto &c : cases) {
        const QString zone = QString::fromUtf8(c.zone);
        SCOPED_TRACE(std::string(c.how) + " " + c.zone);
        // The texts are compared as a whole list, so a message left from the case before would
        // fail this one.
        h.sink->shown.clear();
        // Iași is stored with Nord-Est, so every case starts from the same old value, and none of
        // the zones tried equals it.
        select(f, u"judet"_s, u"Iași"_s);
        ASSERT_EQ(f->dataset().state(), EditableDataset::State::Browse);
        if (QLatin1String(c.how) == QLatin1String("typed")) {
            const int col = f->grid()->columnIndex(u"zona"_s);
            // The model is addressed by shown position, not by the dataset's row number, so the
            // current row is translated through the engine first.
            const QModelIndex cell = f->grid()->model()->indexOfPosition(f->grid()->engine().positionOf(f->dataset().current()), col);
            // This is the call a cell editor ends with. It has no guard around it, so the test
            // also relies on the model turning the hook's exception into a message.
            f->grid()->model()->setData(cell, zone, Qt::EditRole);
        } else {
            answerZone(zone);
            // pickInto lets the refusal out as an exception. The guard plays the part of the
            // caller that ends it and shows the text of a KuvError.
            platform::guarded([&] { f->pickInto(u"zona"_s); });
        }
        EXPECT_EQ(h.sink->texts(), c.messages);
        EXPECT_EQ(f->dataset().field(u"zona"_s).toString(), c.taken ? zone : u"Nord-Est"_s);
        // a refused value does not even put the row into edit
        EXPECT_EQ(f->dataset().state(), c.taken ? EditableDataset::State::Edit : EditableDataset::State::Browse);
        // The two accepted cases leave the row in edit. Undoing that gives the next case its
        // Browse state and Nord-Est back.
        f->RollBack();
    }
    // Even the accepted Centru and Nord-Vest were only pending and then rolled back, so the table
    // never changed.
    EXPECT_EQ(storedZone(db.name(), u"Iași"_s), u"Nord-Est"_s);
}

TEST_F(NomenclatureParts, APickerCheckMayRefuseTheCopyAndACopyMayBeWrittenAtOnce)
{
    NomenclatureSpec spec = countiesSpec(u"TestJudeteScrisLaAlegere"_s);
    // The check gets both forms and reads the row chosen in the picker, before anything is copied
    // to the target. Throwing leaves the target untouched and in Browse.
    spec.columns[1].beforeCopy = [](NomenclatureForm &, NomenclatureForm &picker) {
        if (picker.dataset().field(u"zona"_s).toString() == u"Sud"_s) {
            platform::showMessage(u"Nu in Sud"_s);
            throw platform::SilentAbort{};
        }
    };
    // With this set, the copy is followed by a post, so the row goes back to Browse without a
    // Commit. In the test above, an accepted pick stays in Edit.
    spec.columns[1].postAfterCopy = true;
    Declared decl(spec);
    NomenclatureForm *f = decl.form();
    f->show();
    select(f, u"judet"_s, u"Cluj"_s);

    answerZone(u"Sud"_s);
    platform::guarded([&] { f->pickInto(u"zona"_s); });
    EXPECT_EQ(h.sink->texts(), QStringList{u"Nu in Sud"_s});
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
    EXPECT_EQ(f->dataset().field(u"zona"_s).toString(), u"Nord-Vest"_s);

    // The zone offered differs from the stored one, so a copy made in spite of the cancel would
    // show.
    answerZone(u"Centru"_s, false); // cancelled: nothing at all
    f->pickInto(u"zona"_s);
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
    EXPECT_EQ(storedZone(db.name(), u"Cluj"_s), u"Nord-Vest"_s);

    answerZone(u"Centru"_s);
    f->pickInto(u"zona"_s);
    // written at once, seen by another connection, and the window closes without a question
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
    EXPECT_EQ(storedZone(db.name(), u"Cluj"_s), u"Centru"_s);
    // "Nu in Sud" is still recorded from the first pick. It is cleared so that an empty list
    // afterwards means the close itself asked nothing.
    h.sink->shown.clear();
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(NomenclatureParts, ADetailGridHoldsTheRowsOfTheCurrentRowAndItsPendingRowHoldsTheWindow)
{
    // The master field "zona" feeds the :zona parameter of the detail's select, and the same field
    // is filled in on a new detail row. The names therefore have to agree in the spec's
    // masterFields, the select and the detail table.
    Declared decl(NomenclatureSpec{
        .className = u"TestZoneCuJudete"_s,
        .caption = u"Zone"_s,
        .data = ui::table(u"zona"_s, u"select * from zona order by zona"_s),
        .columns = {{.field = u"zona"_s, .caption = u"Zona"_s}, ui::inactiv()},
        .translate = false,
        .detail = {.data = {.selectSql = u"select * from judet where zona = :zona order by judet"_s, .table = u"judet"_s, .keys = {u"judet"_s}},
                   .columns = {{.field = u"judet"_s, .caption = u"Judet"_s}, {.field = u"zona"_s, .caption = u"Zona"_s}},
                   .masterFields = {u"zona"_s}},
    });
    NomenclatureForm *f = decl.form();
    f->show();
    ASSERT_NE(f->detailDataset(), nullptr);
    EditableDataset &counties = *f->detailDataset();
    // Walks the engine's rows, which are dataset row numbers in the order shown, and reads each
    // from the dataset. It is evaluated afresh at each call, so it follows the master row.
    auto listed = [&] {
        QStringList out;
        const int c = counties.indexOf(u"judet"_s);
        for (int r : f->detailGrid()->engine().rows())
            out << counties.value(r, c).toString();
        return out;
    };
    select(f, u"zona"_s, u"Vest"_s);
    EXPECT_EQ(listed(), (QStringList{u"Arad"_s, u"Timiș"_s}));
    select(f, u"zona"_s, u"Centru"_s);
    // "ALBA" and "Alba" are two separate rows that differ only in case, and both must be listed.
    EXPECT_EQ(listed(), (QStringList{u"ALBA"_s, u"Alba"_s, u"Brașov"_s, u"Sibiu"_s}));

    // a new detail row takes the master's key; while it is pending the window keeps its row and stays open
    counties.append();
    EXPECT_EQ(counties.field(u"zona"_s).toString(), u"Centru"_s);
    counties.setField(u"judet"_s, u"Covasna"_s);
    f->close();
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
    h.sink->shown.clear();
    // The move to Vest would replace the detail rows under the pending one, so it is refused: the
    // master stays on Centru and the same message appears as for the close.
    f->grid()->setCurrentSourceRow(testing_support::rowOf(f, u"zona"_s, u"Vest"_s));
    EXPECT_EQ(f->dataset().field(u"zona"_s).toString(), u"Centru"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{u"Apasati Commit sau RollBack.."_s});
    // Only the county's name was set by hand, so the Centru found in the table came from the
    // master row. With nothing pending, the next close succeeds.
    counties.post();
    EXPECT_EQ(storedZone(db.name(), u"Covasna"_s), u"Centru"_s);
    f->close();
    EXPECT_FALSE(f->isVisible());

    // a show reads both grids again
    sql(db.name(), u"insert into judet(judet, zona, discontinued) values ('Harghita', 'Centru', false)"_s);
    f->show();
    EXPECT_TRUE(listed().contains(u"Harghita"_s));
}

TEST_F(NomenclatureParts, ACellWithFixedChoicesOffersThemAndStoresTheChosenOne)
{
    NomenclatureSpec spec = countiesSpec(u"TestJudeteCuAlegeri"_s);
    spec.columns[2].choices = {u"AA"_s, u"BB"_s};
    Declared decl(spec);
    NomenclatureForm *f = decl.form();
    f->show();
    select(f, u"judet"_s, u"Arad"_s);
    QTreeView *view = f->grid()->view();
    const QModelIndex cell = f->grid()->model()->indexOfPosition(f->grid()->engine().positionOf(f->dataset().current()),
                                                                 f->grid()->columnIndex(u"cod_judet"_s));
    QAbstractItemDelegate *delegate = view->itemDelegateForIndex(cell);
    QStyleOptionViewItem option;
    // The delegate is driven by hand in the order a view uses: create the editor, load it from the
    // cell, then write it back to the model.
    QWidget *editor = delegate->createEditor(view->viewport(), option, cell);
    auto *combo = qobject_cast<QComboBox *>(editor);
    ASSERT_NE(combo, nullptr);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    EXPECT_EQ(items, (QStringList{u"AA"_s, u"BB"_s}));
    delegate->setEditorData(editor, cell);
    EXPECT_EQ(combo->currentIndex(), -1); // "AR" is none of them
    combo->setCurrentText(u"BB"_s);
    delegate->setModelData(editor, f->grid()->model(), cell);
    // The view did not open this editor and will not close it, so the test deletes it.
    delete editor;
    EXPECT_EQ(f->dataset().field(u"cod_judet"_s).toString(), u"BB"_s);
    // Writing back the editor only changes the pending row. The table has "BB" after the commit.
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select cod_judet from judet where judet = 'Arad'"_s).toString(), u"BB"_s);

    // a column without choices is typed freely
    const QModelIndex free = f->grid()->model()->indexOfPosition(0, f->grid()->columnIndex(u"judet"_s));
    QWidget *plain = view->itemDelegateForIndex(free)->createEditor(view->viewport(), option, free);
    EXPECT_EQ(qobject_cast<QComboBox *>(plain), nullptr);
    delete plain;
}

TEST_F(NomenclatureParts, CaptionsButtonsAndTheOkKeyOfADeclaredForm)
{
    NomenclatureSpec spec = countiesSpec(u"TestJudeteCuButoane"_s);
    spec.searchColumns = {u"judet"_s};
    spec.searchCaption = u" Caut Judet "_s;
    spec.titleLabel = u"Judetele tarii"_s;
    spec.queryButton = true;
    spec.cancelButton = true;
    spec.okKey = Qt::Key_F2;
    spec.filterRow = true;
    spec.filterRowFocusOnShow = true;
    // The search box and the filter row can both ask for the focus at show, so the search box is
    // told not to, leaving it to the filter row.
    spec.searchFocusOnShow = false;
    Declared decl(spec);
    NomenclatureForm *f = decl.form();
    EXPECT_EQ(f->searchBox()->title(), u" Caut Judet "_s);
    ASSERT_NE(f->titleLabel(), nullptr);
    EXPECT_EQ(f->titleLabel()->text(), u"Judetele tarii"_s);

    // at show the focus is in the filter row, on the first column's box
    f->show();
    QWidget *focus = f->focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->parentWidget()->objectName(), u"FilterRow"_s);
    // The box is recognised by its place: its left edge must match that of the first column's
    // header section.
    EXPECT_EQ(focus->geometry().left(), f->grid()->view()->header()->sectionViewportPosition(0));

    // "Query" reads the table again
    sql(db.name(), u"insert into judet(judet, zona, discontinued) values ('Covasna', 'Centru', false)"_s);
    EXPECT_FALSE(shown(f, u"judet"_s).contains(u"Covasna"_s));
    f->queryButton()->click();
    EXPECT_TRUE(shown(f, u"judet"_s).contains(u"Covasna"_s));
    f->close();

    // modal: "Cancel" answers no row, F2 wherever the focus is answers like "Ok"
    whenModal([](QDialog *d) { static_cast<NomenclatureForm *>(d)->cancelButton()->click(); });
    EXPECT_EQ(f->pick(), 0);
    whenModal([](QDialog *d) {
        auto *picker = static_cast<NomenclatureForm *>(d);
        picker->activateWindow();
        // Focus changes and key presses need an active window, so the handler waits for it before
        // going on.
        EXPECT_TRUE(QTest::qWaitForWindowActive(picker));
        // the focus leaves the filter row first, then the row is chosen
        picker->grid()->view()->setFocus();
        QApplication::processEvents();
        select(picker, u"judet"_s, u"Dolj"_s);
        // The key goes to the grid and not to the button, which shows that it works away from
        // "Ok".
        testing_support::operatorKey(picker->grid()->view(), Qt::Key_F2);
        // Without this way out, a dead key would leave the modal loop running for ever. Rejecting
        // makes pick() return 0, and the check for 1 below fails instead.
        if (picker->isVisible())
            picker->reject(); // the key did nothing: the answer below says so
    });
    EXPECT_EQ(f->pick(), 1);
    EXPECT_EQ(f->dataset().field(u"judet"_s).toString(), u"Dolj"_s);
}

TEST_F(NomenclatureParts, AShowReadsTheRowsAsDeclared)
{
    // Static, so the hook can read it without a capture and sees the value set just before each
    // show.
    static QString zone;
    const struct {
        const char *name;
        ui::ShowRead read;
        bool secondShowSeesNewRow;
    } cases[] = {
        {"Refresh", ui::ShowRead::Refresh, true},
        {"OpenOnly", ui::ShowRead::OpenOnly, false},
        {"Reopen", ui::ShowRead::Reopen, true},
    };
    // Keeps the cases apart: the first declares TestJudeteCitite0 and adds Caraș0, the second
    // TestJudeteCitite1 and Caraș1.
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the county added by the previous case. Otherwise the second case's first show
        // would list Caraș0 beside Arad and Timiș.
        sql(db.name(), u"delete from judet where judet like 'Caraș%'"_s);
        NomenclatureSpec spec = countiesSpec(u"TestJudeteCitite"_s + QString::number(n));
        spec.data.selectSql = u"select * from judet where zona = :pzona order by judet"_s;
        spec.showRead = c.read;
        // the parameter is taken right before each reading
        spec.beforeShowRead = [](NomenclatureForm &form) { form.dataset().setParam(u"pzona"_s, zone); };
        Declared decl(spec);
        NomenclatureForm *f = decl.form();
        zone = u"Vest"_s;
        f->show();
        EXPECT_EQ(shown(f, u"judet"_s), (QStringList{u"Arad"_s, u"Timiș"_s}));
        f->close();
        const QString county = u"Caraș"_s + QString::number(n++);
        // The row is added while the form is closed, so only a show that reads again can find it.
        // OpenOnly still lists the rows of its first show.
        sql(db.name(), u"insert into judet(judet, zona, discontinued) values (:j, 'Vest', false)"_s, {{u"j"_s, county}});
        f->show();
        EXPECT_EQ(shown(f, u"judet"_s).contains(county), c.secondShowSeesNewRow);
        f->close();
        // The rest depends on a second reading with a new zone, which OpenOnly does not make.
        if (c.read == ui::ShowRead::OpenOnly)
            continue;
        zone = u"Sud-Vest"_s;
        f->show();
        EXPECT_EQ(shown(f, u"judet"_s), QStringList{u"Dolj"_s});
        // a row in edit is not lost by the next show's reading
        select(f, u"judet"_s, u"Dolj"_s);
        f->dataset().setField(u"cod_judet"_s, u"DX"_s);
        // Hidden and not closed, because the edit has to be still pending when the next show
        // comes.
        f->hide();
        f->show();
        EXPECT_EQ(f->dataset().state(), EditableDataset::State::Edit);
        EXPECT_EQ(f->dataset().field(u"cod_judet"_s).toString(), u"DX"_s);
        // Drops the pending "DX", so the form closes with nothing open and Dolj keeps its code for
        // the next case.
        f->RollBack();
        f->close();
    }
}
