/*
 * Checks the lookup windows that classify articles, mostly through their common base
 * NomenclatureForm. One table-driven test takes a list of windows through the same course of
 * showing, appending, closing and picking; the others cover behaviour that belongs to particular
 * windows, such as code proposals, detail rows or a colour panel. Edits are made on the form's
 * dataset, stored with Commit() or dropped with RollBack(), and usually confirmed by SQL. A modal
 * window is answered by a whenModal() handler, which has to be set up before the call that opens
 * the window.
 */
#include "forms/all_forms.h"
#include "masterdata/classification/frm_clasificare.h"
#include "platform/errors.h"
#include "form_helpers.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_decl.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace masterdata;
using namespace Qt::StringLiterals;
using testing_support::rowOf;
using testing_support::scalar;
using testing_support::select;
using testing_support::shown;
using testing_support::sql;
using testing_support::whenModal;
using ui::EditableDataset;
using ui::NomenclatureForm;

namespace {

// Windows are fetched by class name and handled through the base type, so a row of a test table
// can name its window as plain text.
NomenclatureForm *form(const QString &cls)
{
    return ui::FormRegistry::instance().get<NomenclatureForm>(cls);
}

} // namespace

// Adds nothing to ConnectedTest and only gives these tests their suite name.
class Classification : public testing_support::ConnectedTest {};

// Takes each window through the same steps: which inactive rows it displays, whether it accepts a
// new row, whether it may close with that row pending, and what it returns from a pick. A new
// window of the family is covered by adding a row to the table.
TEST_F(Classification, EveryFormItsInactiveRowsEditingGuardAndAnswer)
{
    // inactive rows of the tables whose demo has none
    sql(db.name(), u"update lang set discontinued = true where lang = 'HU'; "
                   "update grupa_articol set discontinued = true where grupa_articol = 'Bio'; "
                   "update articol_culoare set discontinued = true where cod_culoare = '000000'; "
                   "update acciza set discontinued = true where acciza_id = 12"_s);
    // The text shown when closing is refused. The guard column of the table below is a different
    // thing: it only tells whether the refusal is expected.
    const QString guard = u"Apasati Commit sau RollBack.."_s;
    // What "discontinued" holds right after append(): null for Unset, false for Active. With
    // NoColumn the field is not read at all.
    enum NewRow { Unset, Active, NoColumn };
    // Read a row like this: TfrmBrand displays its inactive "Brand retras", accepts edits, refuses
    // to close while a row is pending, leaves "discontinued" null on a new row, and returns
    // "L'Atelier du Café" when that row is picked.
    const struct {
        const char *cls, *key, *inactive;
        bool inactiveShown, editable;
        const char *guard; // "" : closes with the row in edit
        NewRow newRow;
        const char *answerField, *answer;
    } cases[] = {
        {"TfrmUm", "um", "duz", false, true, "std", Active, "um", "kg"},
        {"TfrmTip_Chelt_Pr", "tip_chelt_pr", "Manipulare", false, true, "std", Active, "tip_chelt_pr", "Transport"},
        {"TfrmLang", "lang", "HU", true, true, "std", Unset, "lang", "EN"},
        {"TfrmComis_vandabilitate_articol", "comis_vandabilitate_art", "Fără comision", false, true, "std", Active,
         "comis_vandabilitate_art", "Stoc ţinut"},
        {"TfrmTarif_Vamal", "poz_tarifara", "0902 10 00", false, true, "std", Active, "poz_tarifara", "0901 21 00"},
        {"TfrmGrupa_articol", "grupa_articol", "Bio", false, true, "std", Active, "grupa_articol", "Lactate"},
        {"TfrmGrupa_articol_sup", "grupa_articol", "Bio", false, true, "std", Unset, "grupa_articol", "Cafea și ceai"},
        {"TfrmGrupa_articol_LookUp", "grupa_articol", "Bio", false, false, "", Unset, "grupa_articol", "Cafea boabe"},
        {"TfrmGrArticolPret", "gr_articol_pret", "Lichidare stoc", true, true, "", Active, "gr_articol_pret", "Promoţii"},
        {"TfrmCuloare", "cod_culoare", "000000", false, true, "", Unset, "cod_culoare", "FF0000"},
        {"TfrmGr_art_contare", "gr_art_contare", nullptr, false, true, "std", NoColumn, "gr_art_contare", "Mărfuri"},
        {"TfrmTaxa_verde", "taxa_verde", "AMB-1", false, true, "", Unset, "taxa_verde", "DEEE-2"},
        {"TfrmBrand", "brand", "Brand retras", true, true, "std", Unset, "brand", "L'Atelier du Café"},
        {"TfrmGr_articol_394", "cod_gr_articol_394", "6", false, true, "std", Unset, "cod_gr_articol_394", "2"},
        {"TfrmAcciza", "acciza_id", "12", true, true, "", Active, "acciza_id", "105"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        const QString cls = QString::fromUtf8(c.cls);
        NomenclatureForm *f = form(cls);
        ASSERT_TRUE(f);
        f->show();
        if (c.inactive) {
            // rowOf() also finds rows that the grid hides, whereas shown() lists only the
            // displayed ones. This assertion proves that the inactive row was loaded, so its
            // absence in the next check comes from hiding and not from missing data.
            ASSERT_GE(rowOf(f, QString::fromUtf8(c.key), QString::fromUtf8(c.inactive)), 0);
            EXPECT_EQ(shown(f, QString::fromUtf8(c.key)).contains(QString::fromUtf8(c.inactive)), c.inactiveShown);
        }
        h.sink->shown.clear();

        // a new row: refused, or started (active or not), then the close guard
        const bool appended = platform::guarded([&] { f->dataset().append(); });
        // guarded() gives false when the append is refused; the reason then sits in the sink and
        // is checked in the read-only branch.
        EXPECT_EQ(appended, c.editable);
        if (c.editable) {
            ASSERT_EQ(f->dataset().state(), EditableDataset::State::Insert);
            if (c.newRow != NoColumn) {
                EXPECT_EQ(f->dataset().field(u"discontinued"_s), c.newRow == Active ? QVariant(false) : QVariant());
            }
            // Drops whatever the append may have reported, so the texts compared below come from
            // close() alone.
            h.sink->shown.clear();
            f->close();
            if (*c.guard) {
                EXPECT_TRUE(f->isVisible());
                EXPECT_EQ(h.sink->texts(), QStringList{guard});
            } else {
                EXPECT_FALSE(f->isVisible());
                EXPECT_TRUE(h.sink->shown.empty());
            }
            // Needed in both cases. Where closing was refused, the pending row would block the
            // close below as well; where it was allowed, the row could stay in edit behind the
            // hidden window and disturb the pick.
            f->RollBack();
        } else {
            EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(ui::readOnlyMessage)});
            // The read-only window must refuse a change to an existing row as well as a new one,
            // and the dataset must not be left in an edit state.
            EXPECT_FALSE(platform::guarded([&] { f->dataset().setField(QString::fromUtf8(c.key), u"x"_s); }));
            EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
        }
        f->close();
        EXPECT_FALSE(f->isVisible());

        // the answer after "Ok"
        whenModal([&](QDialog *d) {
            auto *p = static_cast<NomenclatureForm *>(d);
            select(p, QString::fromUtf8(c.answerField), QString::fromUtf8(c.answer));
            p->okButton()->click();
        });
        // 1 is the value of QDialog::Accepted. The call returns only after the handler above has
        // chosen a row and pressed Ok, and the dataset must then still stand on that row.
        EXPECT_EQ(f->pick(), 1);
        EXPECT_EQ(f->dataset().field(QString::fromUtf8(c.answerField)).toString(), QString::fromUtf8(c.answer));
    }
}

TEST_F(Classification, TheColourPanelShowsTheCodeOfEachRowItMovesTo)
{
    auto *f = ui::FormRegistry::instance().get<TfrmCuloare>(u"TfrmCuloare"_s);
    f->show();
    h.sink->shown.clear();
    // The standard button colour, taken from the palette because it depends on the style in use.
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QString notHex = u"'$ZZ' is not a valid integer value"_s;
    // The order of the moves matters. "ZZ" is visited twice, after FF0000 and after C8102E, and
    // each time the colour of the row before it is expected, so a panel that fell back to one
    // fixed colour on a bad code would fail.
    const struct {
        const char *code;
        QColor colour;
        const char *message;
    } moves[] = {
        {"FF0000", QColor(255, 0, 0), nullptr},
        {"ZZ", QColor(255, 0, 0), "'$ZZ' is not a valid integer value"}, // the previous colour stays
        {"", face, nullptr},
        {"C8102E", QColor(0xC8, 0x10, 0x2E), nullptr},
        {"ZZ", QColor(0xC8, 0x10, 0x2E), "'$ZZ' is not a valid integer value"},
        {"1E90FF", QColor(0x1E, 0x90, 0xFF), nullptr},
    };
    // If the button colour were the same red, a panel that failed to go back to it could not be
    // told from one that did.
    ASSERT_NE(face, QColor(255, 0, 0));
    for (const auto &m : moves) {
        SCOPED_TRACE(m.code);
        h.sink->shown.clear();
        select(f, u"cod_culoare"_s, QString::fromUtf8(m.code));
        // name() reduces both colours to "#rrggbb", so only the visible colour counts and not how
        // the QColor was built.
        EXPECT_EQ(f->panelColour().name(), m.colour.name());
        EXPECT_EQ(h.sink->texts(), m.message ? QStringList{QString::fromUtf8(m.message)} : QStringList{});
        // No override cursor may be left behind, not even after a code that ended in an error
        // message.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }

    // the search box on the name or on the code, the focus in it at show
    EXPECT_EQ(f->searchBox()->title(), u" Filtru "_s);
    EXPECT_EQ(f->focusWidget(), f->searchText());
    // At first the search runs on the colour's name, so this text finds the row coded ZZ although
    // the code contains none of it.
    f->searchText()->setText(u"cod gre"_s);
    EXPECT_EQ(shown(f, u"cod_culoare"_s), QStringList{u"ZZ"_s});
    f->searchCombo()->setCurrentText(u"cod_culoare"_s);
    // The same box now searches the code, and without regard to case: "ff0" finds FF0000.
    f->searchText()->setText(u"ff0"_s);
    EXPECT_EQ(shown(f, u"cod_culoare"_s), QStringList{u"FF0000"_s});
}

TEST_F(Classification, ANewExciseClassProposesTheNextCode)
{
    NomenclatureForm *f = form(u"TfrmAcciza"_s);
    // The proposal is the highest code plus one, compared as numbers. As text, "7" would rank
    // above "12" and "105", and the first case would propose 8 instead of 106. The third case adds
    // a digit, from 9999999 to 10000000.
    const struct {
        const char *codes; // besides none
        QVariant proposed;
    } cases[] = {
        {"7,12,105", QVariant(qint64(106))},
        {"7,12,105,12345678", QVariant(qint64(12345679))},
        {"9999999", QVariant(qint64(10000000))},
        {"", QVariant()}, // an empty table proposes nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.codes);
        sql(db.name(), u"delete from acciza"_s);
        // Each case supplies its codes as one comma separated parameter; unnest() turns them into
        // one row per code, all with the same name.
        sql(db.name(), u"insert into acciza (acciza_id, den_acciza) select unnest(string_to_array(:codes, ','))::bigint, 'Clasa'"_s,
            {{u"codes"_s, QString::fromUtf8(c.codes)}});
        // The window is shown only after the table has been refilled, since showing it with
        // nothing in edit is what reads the rows again. The RollBack() at the end of each case
        // keeps that true for the next one.
        f->show();
        f->dataset().append();
        EXPECT_EQ(f->dataset().field(u"acciza_id"_s), c.proposed);
        EXPECT_EQ(f->dataset().field(u"discontinued"_s), QVariant(false));
        f->RollBack();
        f->close();
    }

    // the proposal posts as it stands
    f->show();
    f->dataset().append();
    // The table is empty after the last case, so the first code is entered by hand. Once 1 is
    // stored, the next append proposes 2, and that row is committed without touching the code.
    f->dataset().setField(u"acciza_id"_s, qint64(1));
    f->dataset().setField(u"den_acciza"_s, u"Cafea"_s);
    f->Commit();
    f->dataset().append();
    EXPECT_EQ(f->dataset().field(u"acciza_id"_s), QVariant(qint64(2)));
    f->dataset().setField(u"den_acciza"_s, u"Ţuică şi rachiu"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select den_acciza from acciza where acciza_id = 2"_s).toString(), u"Ţuică şi rachiu"_s);
}

TEST_F(Classification, AnExciseRowLeftInEditSurvivesClosingAndShowing)
{
    NomenclatureForm *f = form(u"TfrmAcciza"_s);
    f->show();
    select(f, u"acciza_id"_s, u"105"_s);
    f->dataset().setField(u"den_acciza"_s, u"Ţigarete şi ţigări de foi"_s);
    // This window closes without a question while a row is in edit. The change is neither stored
    // nor lost: it stays in the dataset of the hidden form.
    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(h.sink->shown.empty());

    f->show();
    // Showing the window must not read the table again while a row is pending, because that would
    // discard the edit.
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Edit);
    EXPECT_EQ(f->dataset().field(u"acciza_id"_s), QVariant(qint64(105)));
    EXPECT_EQ(f->dataset().field(u"den_acciza"_s).toString(), u"Ţigarete şi ţigări de foi"_s);
    // The edit begun before closing can still be stored after reopening.
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select den_acciza from acciza where acciza_id = 105"_s).toString(), u"Ţigarete şi ţigări de foi"_s);

    // with nothing in edit the show reads the table again: another client's change shows
    sql(db.name(), u"update acciza set den_acciza = 'Bere blondă' where acciza_id = 7"_s);
    f->close();
    f->show();
    // rowOf() gives a row number of the dataset, so the name is read from there without moving the
    // current row.
    const int beer = rowOf(f, u"acciza_id"_s, u"7"_s);
    EXPECT_EQ(f->dataset().value(beer, f->dataset().indexOf(u"den_acciza"_s)).toString(), u"Bere blondă"_s);

    // a new row survives too, with the code it was given
    f->dataset().append();
    f->dataset().setField(u"den_acciza"_s, u"Energie electrică"_s);
    f->close();
    f->show();
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Insert);
    // 106 follows 105, the highest code in the table. The number was given at append() and must
    // not change when the window is closed and shown again.
    EXPECT_EQ(f->dataset().field(u"acciza_id"_s), QVariant(qint64(106)));
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select den_acciza from acciza where acciza_id = 106"_s).toString(), u"Energie electrică"_s);
}

TEST_F(Classification, GreenTaxValuesFollowTheirClass)
{
    NomenclatureForm *f = form(u"TfrmTaxa_verde"_s);
    // a value written by another client before the show is read with the classes
    sql(db.name(), u"insert into taxa_verde_val values ('DEEE-2', date '2025-01-01', 0.7)"_s);
    f->show();
    // The pointer is fetched once and used for the whole test; its rows change as the class window
    // moves to another row.
    EditableDataset *values = f->detailDataset();
    ASSERT_TRUE(values);
    // Lists the loaded values as "class date". The class is part of the text so that a value
    // belonging to another class would be noticed.
    auto dated = [&] {
        QStringList out;
        for (int r = 0; r < values->rowCount(); ++r)
            out << values->text(r, values->indexOf(u"taxa_verde"_s)) + u' ' + values->value(r, values->indexOf(u"data_aplicare"_s)).toDate().toString(Qt::ISODate);
        return out;
    };
    // The third value of DEEE-2 is the one inserted by SQL above; it appears only if the values,
    // too, are read when the window is shown.
    const struct {
        const char *cls;
        QStringList values;
    } moves[] = {
        {"DEEE-1", {"DEEE-1 2023-01-01", "DEEE-1 2024-07-01"}},
        {"BAT", {"BAT 2024-01-01"}},
        {"DEEE-2", {"DEEE-2 2023-01-01", "DEEE-2 2024-07-01", "DEEE-2 2025-01-01"}},
    };
    for (const auto &m : moves) {
        select(f, u"taxa_verde"_s, QString::fromUtf8(m.cls));
        EXPECT_EQ(dated(), m.values) << m.cls;
    }

    // a new value belongs to the class shown above it
    select(f, u"taxa_verde"_s, u"BAT"_s);
    values->append();
    // The class code is filled in by append() itself; the test sets only the date and the value.
    EXPECT_EQ(values->field(u"taxa_verde"_s).toString(), u"BAT"_s);
    values->setField(u"data_aplicare"_s, QDate(2025, 7, 1));
    values->setField(u"val_taxa_verde"_s, u"4.5"_s);
    // The value is stored through its own dataset, before the class row is edited, so the rename
    // below already finds two values to carry along.
    values->post();

    // renamed, the class keeps its values; deleted, it takes them along
    const QString stored = u"select string_agg(taxa_verde || ' ' || data_aplicare || ' ' || val_taxa_verde, ', ' order by data_aplicare) "
                           "from taxa_verde_val where taxa_verde like 'BAT%'"_s;
    f->dataset().setField(u"taxa_verde"_s, u"BAT-P"_s);
    f->Commit();
    // Both values, the older one and the one just added, must have moved to the new code. The
    // typed "4.5" comes back as 4.5000.
    EXPECT_EQ(scalar(db.name(), stored).toString(), u"BAT-P 2024-01-01 4.0000, BAT-P 2025-07-01 4.5000"_s);
    // The confirmation has to be queued beforehand, because Delete() asks for it while it runs.
    h.sink->answers.push_back(true);
    f->Delete();
    // string_agg over no rows is null, so null means that no value is left under a code starting
    // with BAT.
    EXPECT_TRUE(scalar(db.name(), stored).isNull());
    // Two values of DEEE-1 and three of DEEE-2: deleting one class must not touch the values of
    // the others.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from taxa_verde_val where taxa_verde like 'DEEE%'"_s).toInt(), 5);
}

TEST_F(Classification, TheGroupTreeViewIsReadOnlyAndItsButtonOpensTheEditor)
{
    NomenclatureForm *f = form(u"TfrmGrupa_articol_LookUp"_s);
    f->show();
    select(f, u"grupa_articol"_s, u"Cafea boabe"_s);
    // The view gives two levels above the current group: "Cafea boabe" lies under "Cafea și ceai",
    // which lies under "Alimentare".
    EXPECT_EQ(f->dataset().field(u"grupa_articol_sup"_s).toString(), u"Cafea și ceai"_s);
    EXPECT_EQ(f->dataset().field(u"grupa_articol_sup_2"_s).toString(), u"Alimentare"_s);
    const int col = f->dataset().indexOf(u"den_grupa_articol"_s);
    // Being read-only is checked three ways: the cell does not offer editing, and setting a field
    // or removing the row through the dataset is refused too.
    EXPECT_FALSE(f->dataset().isEditable(f->dataset().current(), col));
    EXPECT_FALSE(platform::guarded([&] { f->dataset().setField(u"den_grupa_articol"_s, u"x"_s); }));
    EXPECT_FALSE(platform::guarded([&] { f->dataset().remove(); }));

    auto *button = f->findChild<QPushButton *>(u"btnActualizari"_s);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), u"Actualizari grupa_articol"_s);
    QWidget *opened = nullptr;
    bool modal = false;
    whenModal([&](QDialog *d) {
        opened = d;
        modal = d->isModal();
        // The editor runs inside button->click(), which returns only once the dialog is closed.
        // What the handler saw is therefore kept in variables and checked afterwards.
        d->reject();
    });
    button->click();
    // The dialog must be the registry's own instance of the editor, not a second copy created for
    // this button.
    EXPECT_EQ(opened, ui::FormRegistry::instance().instanceOf(u"TfrmGrupa_articol"_s));
    EXPECT_TRUE(modal);
    EXPECT_EQ(f->dataset().field(u"grupa_articol"_s).toString(), u"Cafea boabe"_s);
}

TEST_F(Classification, TheUnitsWindowOpensOnTheFilterRowOfTheSecondColumn)
{
    auto *f = ui::FormRegistry::instance().get<TfrmUm>(u"TfrmUm"_s);
    f->show();
    // The cast also checks that the focus is in a line edit; without one there would be nothing to
    // type into.
    auto *box = qobject_cast<QLineEdit *>(f->focusWidget());
    ASSERT_TRUE(box);
    QTest::keyClicks(box, u"g"_s);
    // the box filters the smaller unit: only "kg" is made of grams
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown(f, u"um"_s) == QStringList{u"kg"_s}; }, 3000)) << shown(f, u"um"_s).join(u',').toStdString();
}

TEST_F(Classification, PriceGroupsHaveTheirTitleLine)
{
    NomenclatureForm *f = form(u"TfrmGrArticolPret"_s);
    // Asserted first, since the label is dereferenced in the next line.
    ASSERT_TRUE(f->titleLabel());
    EXPECT_EQ(f->titleLabel()->text(), u"Grupe articol pret"_s);
}

TEST_F(Classification, PickersOfTheFamilyCopyTheirKeyWithoutPosting)
{
    // column is the field to fill in the calling window, pickerField the one to choose by in the
    // window that opens. They may differ: for the group "Bio" the picker's grupa_articol goes into
    // grupa_articol_sup.
    const struct {
        const char *cls, *rowKey, *rowValue, *column, *pickerField, *chosen, *stored;
    } cases[] = {
        {"TfrmAcciza", "acciza_id", "7", "um", "um", "kg", "select um from acciza where acciza_id = 7"},
        {"TfrmGrupa_articol", "grupa_articol", "Bio", "grupa_articol_sup", "grupa_articol", "Băcănie",
         "select grupa_articol_sup from grupa_articol where grupa_articol = 'Bio'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        NomenclatureForm *f = form(QString::fromUtf8(c.cls));
        f->show();
        select(f, QString::fromUtf8(c.rowKey), QString::fromUtf8(c.rowValue));
        // Read before the pick, so that the stored value can be shown to stay the same until
        // Commit().
        const QVariant before = scalar(db.name(), QString::fromUtf8(c.stored));
        whenModal([&](QDialog *d) {
            auto *p = static_cast<NomenclatureForm *>(d);
            select(p, QString::fromUtf8(c.pickerField), QString::fromUtf8(c.chosen));
            p->okButton()->click();
        });
        // Picks into one field of the current row: the dataset holds the choice at once, but the
        // table must not change yet.
        f->pickInto(QString::fromUtf8(c.column));
        EXPECT_EQ(f->dataset().field(QString::fromUtf8(c.column)).toString(), QString::fromUtf8(c.chosen));
        EXPECT_EQ(scalar(db.name(), QString::fromUtf8(c.stored)), before);
        f->Commit();
        EXPECT_EQ(scalar(db.name(), QString::fromUtf8(c.stored)).toString(), QString::fromUtf8(c.chosen));
        f->close();
    }
}

TEST_F(Classification, NamesWithDiacriticsAndApostrophesRoundTrip)
{
    // Holds Ş and ţ with a cedilla as well as ș and ț with a comma below. These are different
    // characters, so the comparison fails if either form is replaced by the other on the way. The
    // apostrophe tests the quoting.
    const QString name = u"Ştiinţă, știință d'Or"_s;
    // Only windows whose table has the same name as its key column fit here, because the query
    // below uses key for both.
    const struct {
        const char *cls, *key;
    } cases[] = {{"TfrmBrand", "brand"}, {"TfrmTip_Chelt_Pr", "tip_chelt_pr"}, {"TfrmLang", "lang"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        NomenclatureForm *f = form(QString::fromUtf8(c.cls));
        f->show();
        f->dataset().append();
        f->dataset().setField(QString::fromUtf8(c.key), name);
        f->Commit();
        f->close();
        // Showing the window again reads the table, so the name found below has been through the
        // database and is not just what the dataset still held.
        f->show();
        EXPECT_TRUE(shown(f, QString::fromUtf8(c.key)).contains(name));
        // arg() replaces both occurrences of %1, the table and the column. The name itself is
        // passed as a bound parameter and needs no escaping.
        const QString stored = u"select count(*) from %1 where %1 = :v"_s.arg(QString::fromUtf8(c.key));
        EXPECT_EQ(scalar(db.name(), stored, {{u"v"_s, name}}).toInt(), 1);
        f->close();
    }
}
