/*
 * Drives the cost-object windows as an operator would, by selecting rows, answering pickers,
 * posting and rolling back, and then compares the window's dataset with what a query finds in the
 * database. The fixture opens on the connected test base, fixes the operator and drops any clock a
 * test installed. Pickers run modally, so a test prepares its answer before the call that opens
 * the window. A choice stays in the pending row until Commit, which is why the tests read the
 * dataset and the table side by side. User messages gather in the shared sink, which some tests
 * clear so that later checks see their own messages.
 */
#include "db/dm_kuv.h"
#include "form_helpers.h"
#include "masterdata/partner/frm_partener_list.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using testing_support::clickCellButton;
using testing_support::answerWith;
using testing_support::rowOf;
using testing_support::scalar;
using testing_support::select;
using testing_support::shown;
using testing_support::sql;
using testing_support::whenModal;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;

namespace {

// Looks the window up by its registered name. The names used here, such as TfrmMifix, are registry
// keys and not C++ types: they all come back as NomenclatureForm.
NomenclatureForm *form(const QString &cls)
{
    return ui::FormRegistry::instance().get<NomenclatureForm>(cls);
}


} // namespace

class CostingObjects : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        // The base goes first, and the operator is set after it so that its set-up cannot replace
        // the value.
        ConnectedTest::SetUp();
        shell::gl().glUser = u"KUV"_s;
    }
    void TearDown() override
    {
        // The clock is shared by the whole process, so one fixed to 2032 here would otherwise
        // carry over into the next test.
        platform::setClock({});
        ConnectedTest::TearDown();
    }
    // Reads the stored value, not the one in the window. The field name is pasted into the SQL
    // text, so it must be a plain column name; the key is bound. The cast to text lets numeric and
    // text columns be compared as the same kind of string, and a null comes back as an empty
    // string.
    QString storedObject(const QString &field, const QString &nrObiect = u"STIV-01"_s)
    {
        return scalar(db.name(), u"select %1::text from obiect_urm_chelt where nr_obiect = :n"_s.arg(field), {{u"n"_s, nrObiect}})
            .toString();
    }
};

TEST_F(CostingObjects, EveryWindowPicksReadsAgainAtShowAndGuardsAPendingRow)
{
    // `value` must be a row that exists before the test and `added` one that does not, because the
    // loop first checks that `added` is missing and inserts it afterwards.
    const struct {
        const char *cls, *key, *value, *added; // `added` is inserted by someone else after the first show
        const char *insert;
    } forms[] = {
        {"TfrmObiect_urm_chelt", "nr_obiect", "STIV-01", "CJ-09-NOU",
         "insert into obiect_urm_chelt (nr_obiect) values ('CJ-09-NOU')"},
        {"TfrmTip_obiect_urm_chelt", "tip_obiect_urm_chelt", "UTILAJ", "Remorcă",
         "insert into tip_obiect_urm_chelt (tip_obiect_urm_chelt) values ('Remorcă')"},
        {"TfrmTip_obiect_urm_chelt_grupa", "tip_obiect_urm_chelt_grupa", "Depozit", "Şantier",
         "insert into tip_obiect_urm_chelt_grupa (tip_obiect_urm_chelt_grupa) values ('Şantier')"},
        {"TfrmTip_obiect_urm_chelt_subgrupa", "tip_obiect_urm_chelt_subgrupa", "Persoane", "Ţevi",
         "insert into tip_obiect_urm_chelt_subgrupa (tip_obiect_urm_chelt_subgrupa) values ('Ţevi')"},
        {"TfrmMifix", "nr_inv", "1002", "2001",
         "insert into mifix (nr_inv, den_mif) values (2001, 'Compresor d''aer')"},
        {"TfrmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc", "REGIE", "ENERGIE",
         "insert into gr_chelt_ven_postc (gr_chelt_ven_postc, gr_chelt_ven_postc_sup) values ('ENERGIE', 'CHELTUIELI')"},
        {"TfrmGr_Chelt_Ven_Postc_Sup", "gr_chelt_ven_postc", "VENITURI", "CHIRII",
         "insert into gr_chelt_ven_postc (gr_chelt_ven_postc) values ('CHIRII')"},
        {"TfrmTip_Benef_taxe", "tip_benef_taxe", "Nerezident", "Persoana autorizata",
         "insert into tip_benef_taxe (tip_benef_taxe) values ('Persoana autorizata')"},
    };
    for (const auto &c : forms) {
        SCOPED_TRACE(c.cls);
        const QString cls = QString::fromLatin1(c.cls), key = QString::fromLatin1(c.key);
        const QString value = QString::fromUtf8(c.value), added = QString::fromUtf8(c.added);
        NomenclatureForm *f = form(cls);
        ASSERT_TRUE(f);
        // The sink keeps messages from earlier rounds of the loop, and the check below expects
        // exactly the two this window gives.
        h.sink->shown.clear();

        f->show();
        // rowOf answers -1 for a missing row. Without this check, finding the row later would not
        // prove that the list was read again.
        EXPECT_EQ(rowOf(f, key, added), -1);
        f->close();
        sql(db.name(), QString::fromUtf8(c.insert));

        // Shown modally it is a picker whose answer is the chosen row; the rows are read again.
        bool offered = false;
        // Must be set before pick(), which does not return until the dialog closes. The lambda
        // therefore runs inside that call, and its references to the locals are still valid.
        whenModal([&](QDialog *d) {
            auto *picker = static_cast<NomenclatureForm *>(d);
            offered = rowOf(picker, key, added) >= 0;
            select(picker, key, value);
            picker->okButton()->click();
        });
        // 1 is QDialog::Accepted. After the dialog closes, the dataset still stands on the chosen
        // row, which is how a caller reads the answer.
        EXPECT_EQ(f->pick(), 1);
        EXPECT_TRUE(offered);
        EXPECT_EQ(f->dataset().field(key).toString(), value);

        // A row in edit or insert keeps the window open with the guard's text.
        f->show();
        select(f, key, value);
        // No value is changed here: being in edit state is enough to refuse the close.
        f->dataset().edit();
        f->close();
        EXPECT_TRUE(f->isVisible());
        // Ends the edit so that the append below tests the insert state by itself.
        f->RollBack();
        f->dataset().append();
        f->close();
        EXPECT_TRUE(f->isVisible());
        // Two refused closes give two equal messages, one for the edit and one for the insert.
        EXPECT_EQ(h.sink->texts(), (QStringList{u"Apasati Commit sau RollBack.."_s, u"Apasati Commit sau RollBack.."_s}));
        // With nothing pending any more, the same close() now succeeds.
        f->RollBack();
        f->close();
        EXPECT_FALSE(f->isVisible());
    }
}

TEST_F(CostingObjects, APostedClassIsSignedByTheOperatorAndTheMoment)
{
    NomenclatureForm *f = form(u"TfrmTip_obiect_urm_chelt"_s);
    f->show();
    // Reads the stamp from the table on each call. Joining with || gives null if either part is
    // null, so a row with a user but no time would show as an empty string and not as half a
    // stamp.
    const auto stamp = [&] {
        return scalar(db.name(), u"select emitent_ultima_modif || ' ' || to_char(data_ultima_modif, 'YYYY-MM-DD HH24:MI:SS') "
                                 "from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'UTILAJ'"_s)
            .toString();
    };
    // The posts go to the same row one after the other, with a different user and moment each
    // time, so a stamp left from the previous post cannot pass for a new one.
    const struct {
        const char *user, *field;
        QVariant value;
        QDateTime at;
        const char *expected;
    } posts[] = {
        {"ANA", "den_tip_obiect_urm_chekt", u"Utilaje grele"_s, QDateTime(QDate(2031, 3, 4), QTime(10, 15, 30)),
         "ANA 2031-03-04 10:15:30"},
        // nothing but the inactive flag changed: signed all the same
        {"FARA", "discontinued", true, QDateTime(QDate(2031, 7, 1), QTime(23, 5, 2)), "FARA 2031-07-01 23:05:02"},
    };
    for (const auto &p : posts) {
        SCOPED_TRACE(p.field);
        shell::gl().glUser = QString::fromLatin1(p.user);
        // The moment is copied into the lambda, so the clock does not depend on the loop's
        // reference and keeps working after the round ends.
        platform::setClock([at = p.at] { return at; });
        select(f, u"tip_obiect_urm_chelt"_s, u"UTILAJ"_s);
        // There is no edit() call before this: setting a field on a browsed row starts the edit,
        // and Commit brings the state back to Browse.
        f->dataset().setField(QLatin1String(p.field), p.value);
        f->Commit();
        EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
        EXPECT_EQ(stamp(), QString::fromLatin1(p.expected));
    }
    // Checks that the second post kept the first one's text. PostgreSQL writes a boolean joined to
    // text as "true", which gives "Utilaje grele/true".
    EXPECT_EQ(scalar(db.name(), u"select den_tip_obiect_urm_chekt || '/' || discontinued from tip_obiect_urm_chelt "
                                "where tip_obiect_urm_chelt = 'UTILAJ'"_s).toString(),
              u"Utilaje grele/true"_s);

    // A post the server refuses stores no stamp; the row stays in edit.
    shell::gl().glUser = u"ION"_s;
    // User and time both differ from the last stored stamp, so a stamp written in spite of the
    // refusal would show.
    platform::setClock([] { return QDateTime(QDate(2032, 1, 1), QTime(8, 0)); });
    select(f, u"tip_obiect_urm_chelt"_s, u"UTILAJ"_s);
    // The window takes the value without complaint; the refusal comes at the post.
    f->dataset().setField(u"moneda"_s, u"XYZ"_s);
    h.sink->shown.clear();
    // guarded turns the error thrown by Commit into a message, hence exactly one in the sink.
    platform::guarded([f] { f->Commit(); });
    EXPECT_EQ(h.sink->shown.size(), 1u);
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Edit);
    EXPECT_EQ(stamp(), u"FARA 2031-07-01 23:05:02"_s);
    // The refused row is still in edit and has to be given up before a new one is appended.
    f->RollBack();

    // A new class is signed too.
    f->dataset().append();
    // The operator ION and the 2032 clock are still in force here. The apostrophe in the key also
    // checks that the post passes text on correctly; in the query below it is doubled because it
    // stands inside an SQL literal.
    f->dataset().setField(u"tip_obiect_urm_chelt"_s, u"Macara d'Ţară"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select emitent_ultima_modif || ' ' || to_char(data_ultima_modif, 'YYYY-MM-DD HH24:MI') "
                                "from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'Macara d''Ţară'"_s).toString(),
              u"ION 2032-01-01 08:00"_s);
}

TEST_F(CostingObjects, EachPickerCopiesIntoTheRowAndNothingIsStoredUntilThePost)
{
    NomenclatureForm *f = form(u"TfrmObiect_urm_chelt"_s);
    f->show();
    // `picker` and `pickerKey` name the window and the column in which `choice` is looked up;
    // `copied` lists what must reach the cost object. Either account cell fills both account
    // fields: choosing 623.01 gives 623 and 623.01. The partner list has a null `pickerKey`
    // because it is answered through its own search box.
    const struct {
        const char *field, *picker, *pickerKey, *choice;
        std::vector<std::pair<const char *, const char *>> copied; // field of the cost object, value
    } cases[] = {
        {"conts_urm_chelt", "TfrmConta", "conta", "623.01", {{"conts_urm_chelt", "623"}, {"conta_urm_chelt", "623.01"}}},
        {"conta_urm_chelt", "TfrmConta", "conta", "6022.01", {{"conts_urm_chelt", "6022"}, {"conta_urm_chelt", "6022.01"}}},
        {"tip_obiect_urm_chelt", "TfrmTip_obiect_urm_chelt", "tip_obiect_urm_chelt", "UTILAJ", {{"tip_obiect_urm_chelt", "UTILAJ"}}},
        {"tip_obiect_urm_chelt_grupa", "TfrmTip_obiect_urm_chelt_grupa", "tip_obiect_urm_chelt_grupa", "Transport",
         {{"tip_obiect_urm_chelt_grupa", "Transport"}}},
        {"tip_obiect_urm_chelt_subgrupa", "TfrmTip_obiect_urm_chelt_subgrupa", "tip_obiect_urm_chelt_subgrupa", "Persoane",
         {{"tip_obiect_urm_chelt_subgrupa", "Persoane"}}},
        {"magazie", "TfrmMagazie", "magazie", "M02", {{"magazie", "M02"}}},
        {"loc", "TfrmLoc", "loc", "BV Magazin", {{"loc", "BV Magazin"}}},
        {"gr_chelt_ven_postc", "TfrmGr_Chelt_Ven_Postc", "gr_chelt_ven_postc", "REGIE", {{"gr_chelt_ven_postc", "REGIE"}}},
        {"nr_inv", "TfrmMifix", "nr_inv", "100000000000123", {{"nr_inv", "100000000000123"}}},
        {"emitent", "TfrmEmitenti", "emitent", "ANA", {{"emitent", "ANA"}}},
        {"partener", "TfrmPartener", nullptr, "Brașov Trans SRL", {{"partener", "Brașov Trans SRL"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        h.sink->shown.clear();
        select(f, u"nr_obiect"_s, u"STIV-01"_s);
        // Holds because the previous round ended with RollBack; a pending row here would mix one
        // case with the next.
        ASSERT_EQ(f->dataset().state(), EditableDataset::State::Browse);
        // Taken from the table before the pick, in the order of `copied`, so that it can be
        // compared by position afterwards.
        QStringList before;
        for (const auto &[field, value] : c.copied)
            before << storedObject(QLatin1String(field));
        EXPECT_TRUE(f->grid()->cellButtonEnabled(QLatin1String(c.field)));

        QString picker;
        whenModal([&](QDialog *d) {
            // For the windows built on NomenclatureForm the Qt class name does not tell them
            // apart, so it is replaced below with the name from the form's spec.
            picker = QString::fromLatin1(d->metaObject()->className());
            if (auto *list = qobject_cast<masterdata::TfrmPartener *>(d)) {
                // The text is typed in lower case, while the partner expected is "Brașov Trans
                // SRL".
                list->cxTextEdit_CautaPartener()->setText(u"brașov trans"_s);
                list->cxComboBox_Cauta()->setCurrentText(u"Mijloc"_s);
                list->CautaPartener();
                list->okButton()->click();
            } else if (auto *p = qobject_cast<NomenclatureForm *>(d)) {
                picker = p->spec().className;
                select(p, QLatin1String(c.pickerKey), QString::fromUtf8(c.choice));
                p->okButton()->click();
            }
            if (d->isVisible())
                d->reject(); // refused: the test fails below instead of waiting
        });
        clickCellButton(f, QLatin1String(c.field));
        // The partner case is left out here, as its window is already identified by the cast in
        // the lambda.
        if (c.pickerKey) {
            EXPECT_EQ(picker, QLatin1String(c.picker));
        }
        EXPECT_EQ(f->dataset().state(), EditableDataset::State::Edit);
        // Filling in the fields must not move the list away from the row that was being edited.
        EXPECT_EQ(f->dataset().field(u"nr_obiect"_s).toString(), u"STIV-01"_s);
        QStringList after;
        int i = 0;
        // For each copied field the window must hold the new value while the table still holds the
        // old one; `i` keeps step with `before`.
        for (const auto &[field, value] : c.copied) {
            EXPECT_EQ(f->dataset().field(QLatin1String(field)).toString(), QString::fromUtf8(value)) << field;
            EXPECT_EQ(storedObject(QLatin1String(field)), before[i++]) << field;
        }
        EXPECT_EQ(h.sink->texts(), QStringList{});
        // Gives up the choice, so that the next case starts from the stored row.
        f->RollBack();
    }

    // Internal orders are chosen in their own window, once it exists.
    EXPECT_EQ(f->grid()->cellButtonEnabled(u"com_int"_s), ui::FormRegistry::instance().has(u"TfrmCom_int"_s));

    // The asset and the owner chosen are stored by the post, the asset's number exactly.
    select(f, u"nr_obiect"_s, u"STIV-01"_s);
    // Each answer is prepared just before the pick that uses it. Both picks land in the same
    // pending row, and one Commit stores them together.
    answerWith(u"nr_inv"_s, u"100000000000123"_s);
    f->pickInto(u"nr_inv"_s);
    answerWith(u"tip_obiect_urm_chelt_subgrupa"_s, u"Persoane"_s);
    f->pickInto(u"tip_obiect_urm_chelt_subgrupa"_s);
    f->Commit();
    // Compared as text, digit by digit: a number written with six significant digits would read
    // 1e+14 here.
    EXPECT_EQ(storedObject(u"nr_inv"_s) + u"/"_s + storedObject(u"tip_obiect_urm_chelt_subgrupa"_s),
              u"100000000000123/Persoane"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{});
}

TEST_F(CostingObjects, AClassChoosesItsCurrency)
{
    NomenclatureForm *f = form(u"TfrmTip_obiect_urm_chelt"_s);
    f->show();
    // AUTO starts with Lei. After the pick the window shows EUR and the table still Lei; after
    // Commit both hold EUR.
    select(f, u"tip_obiect_urm_chelt"_s, u"AUTO"_s);
    answerWith(u"moneda"_s, u"EUR"_s);
    f->pickInto(u"moneda"_s);
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Edit);
    EXPECT_EQ(f->dataset().field(u"moneda"_s).toString(), u"EUR"_s);
    EXPECT_EQ(scalar(db.name(), u"select moneda from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'AUTO'"_s).toString(), u"Lei"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select moneda from tip_obiect_urm_chelt where tip_obiect_urm_chelt = 'AUTO'"_s).toString(), u"EUR"_s);
}

TEST_F(CostingObjects, AGroupMayBeItsOwnParentAndIsFoundByTheFilter)
{
    NomenclatureForm *f = form(u"TfrmGr_Chelt_Ven_Postc"_s);
    f->show();

    // the search box on the group or on its parent, the focus in it at show
    EXPECT_EQ(f->searchBox()->title(), u" Filtru "_s);
    // The operator can type a filter straight after the window opens, without clicking first.
    EXPECT_EQ(f->focusWidget(), f->searchText());
    QStringList columns;
    for (int i = 0; i < f->searchCombo()->count(); ++i)
        columns << f->searchCombo()->itemText(i);
    EXPECT_EQ(columns, (QStringList{u"gr_chelt_ven_postc"_s, u"gr_chelt_ven_postc_sup"_s}));
    EXPECT_EQ(f->searchCombo()->currentText(), u"gr_chelt_ven_postc"_s);
    // Typing is enough to filter, with no button pressed, and "regi" finds REGIE in spite of the
    // letter case.
    f->searchText()->setText(u"regi"_s);
    EXPECT_EQ(shown(f, u"gr_chelt_ven_postc"_s), QStringList{u"REGIE"_s});
    f->searchCombo()->setCurrentText(u"gr_chelt_ven_postc_sup"_s);
    // The filter now looks at the parent: VANZARI_MARFA is listed because its parent matches
    // "venit", not because of its own name.
    f->searchText()->setText(u"venit"_s);
    EXPECT_EQ(shown(f, u"gr_chelt_ven_postc"_s), QStringList{u"VANZARI_MARFA"_s});
    // Brings the hidden rows back; LOGISTICA, selected next, does not match "venit".
    f->searchText()->clear();

    // Cancel leaves the row as it was; the parent list offers the group itself.
    select(f, u"gr_chelt_ven_postc"_s, u"LOGISTICA"_s);
    // Moves to another row before cancelling, so the test shows that merely standing on a row is
    // no choice.
    whenModal([](QDialog *d) {
        select(static_cast<NomenclatureForm *>(d), u"gr_chelt_ven_postc"_s, u"REGIE"_s);
        d->reject();
    });
    f->pickInto(u"gr_chelt_ven_postc_sup"_s);
    // A cancelled pick does not even start an edit, so the operator has nothing to roll back.
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
    EXPECT_EQ(f->dataset().field(u"gr_chelt_ven_postc_sup"_s).toString(), u"CHELTUIELI"_s);

    // The answer is given in the picker's own key column, while the pick fills the parent column
    // of the edited row.
    answerWith(u"gr_chelt_ven_postc"_s, u"LOGISTICA"_s);
    f->pickInto(u"gr_chelt_ven_postc_sup"_s);
    // Until the post the table keeps the old parent CHELTUIELI; after it LOGISTICA is its own
    // parent.
    EXPECT_EQ(scalar(db.name(), u"select gr_chelt_ven_postc_sup from gr_chelt_ven_postc where gr_chelt_ven_postc = 'LOGISTICA'"_s)
                  .toString(),
              u"CHELTUIELI"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select gr_chelt_ven_postc_sup from gr_chelt_ven_postc where gr_chelt_ven_postc = 'LOGISTICA'"_s)
                  .toString(),
              u"LOGISTICA"_s);
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(CostingObjects, TheAssetListHoldsTheAssetsInUseOnly)
{
    NomenclatureForm *f = form(u"TfrmMifix"_s);
    f->show();
    // 1003 is in the table but not listed. The order is numeric: sorted as text, 100000000000123
    // would come before 1001.
    EXPECT_EQ(shown(f, u"nr_inv"_s), (QStringList{u"1001"_s, u"1002"_s, u"100000000000123"_s}));

    // disposed of since: gone at the next show; an asset brought back into use: listed again
    sql(db.name(), u"update mifix set data_doc_ies = current_date where nr_inv = 1002; "
                   "update mifix set data_doc_ies = null where nr_inv = 1003"_s);
    // The list is read at show, so the window has to be closed and shown again to pick up the two
    // updates.
    f->close();
    f->show();
    EXPECT_EQ(shown(f, u"nr_inv"_s), (QStringList{u"1001"_s, u"1003"_s, u"100000000000123"_s}));

    // edited in place through its own connection
    select(f, u"nr_inv"_s, u"1001"_s);
    f->dataset().setField(u"producator"_s, u"Dacia d'Ţară"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select producator from mifix where nr_inv = 1001"_s).toString(), u"Dacia d'Ţară"_s);
    EXPECT_TRUE(h.sink->shown.empty());
}
