/*
 * Drives the nomenclature windows the way an operator would, by picking, editing, committing and
 * closing, and checks the outcome both in the form's dataset and in the database. Forms come from
 * the registry by class name, while the fixture supplies the database and the message sink.
 * Because a picker runs modally, a test arms its reply with whenModal or answerWith before the
 * call that opens it. Values a form writes are read back with separate SQL, and rows changed by
 * SQL outside a form must appear when it is next shown.
 */
#include "db/dm_kuv.h"
#include "form_helpers.h"
#include "platform/errors.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/form_registry.h"
#include "ui/nomenclature_form.h"

#include <QDate>
#include <QPushButton>
#include <gtest/gtest.h>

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

NomenclatureForm *form(const QString &cls)
{
    return ui::FormRegistry::instance().get<NomenclatureForm>(cls);
}


} // namespace

class Structure : public testing_support::ConnectedTest {
protected:
    // The base set-up has to run first, since the insert needs db. The two rows are the ones the
    // table in EveryFormAsDeclared names as inactive for the work point and warehouse windows; the
    // inactive rows of the other windows are not added here.
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // an inactive work point and an inactive warehouse
        sql(db.name(), u"insert into eu_punct_lucru (eu_punct_lucru, tip_punct_lucru, discontinued) values ('Punct închis', 'Magazin', true); "
                       "insert into magazie (magazie, den_magazie, discontinued) values ('M99', 'Depozit vechi', true)"_s);
    }
};

TEST_F(Structure, EveryFormAsDeclared)
{
    // One row per window class. A null inactive skips the check on discontinued rows, and
    // inactiveShown is true only for TfrmEu_punct_lucru_lookup: it must offer "Punct închis",
    // which TfrmEu_punct_lucru, on the same key, must hide.
    const struct {
        const char *cls, *key, *active, *inactive;
        bool inactiveShown, editable;
        const char *guard; // empty: closes with a row in edit
    } forms[] = {
        {"TfrmEu_punct_lucru", "eu_punct_lucru", "Magazin Brașov", "Punct închis", false, true, "Apasati Commit sau RollBack.."},
        {"TfrmTip_punct_lucru", "tip_punct_lucru", "Chioşc", "Atelier vechi", false, true, ""},
        {"TfrmEu_punct_lucru_lookup", "eu_punct_lucru", "Magazin Brașov", "Punct închis", true, true, ""},
        {"TfrmMagazie", "magazie", "M02", "M99", false, true, "Apasati Commit sau RollBack.."},
        {"TfrmTip_mag", "tip_mag", "Ţesătorie", "Consignaţie", false, true, "Apasati Commit sau RollBack.."},
        {"TfrmLoc", "loc", "BV Cafenea d'Artă", "B1 Arhivă veche", false, true, "Apasati Commit sau RollBack.."},
        {"TfrmLoc_sup", "loc", "CJ Ştand târg", "B1 Arhivă veche", false, true, "Apasati Commit sau RollBack.."},
        {"TfrmActivitate", "activitate", "Cafenea d'Artă", "Producție textile", false, true, "Tastati Commit sau RollBack.."},
        {"TfrmActivitate_sup", "activitate", "Croitorie şi ţesături", "Producție textile", false, true, "Apasati Commit sau RollBack.."},
        {"TfrmEmitenti", "emitent", "ANA", nullptr, false, false, ""},
    };
    for (const auto &c : forms) {
        SCOPED_TRACE(c.cls);
        const QString cls = QString::fromLatin1(c.cls), key = QString::fromLatin1(c.key);
        const QString active = QString::fromUtf8(c.active);
        NomenclatureForm *f = form(cls);
        ASSERT_TRUE(f);
        // Emptied for each form, because the guard check further down compares the whole list of
        // messages and would otherwise also see those of the previous form.
        h.sink->shown.clear();

        // Shown modally it is a picker: the rows offered, and the chosen row after "Ok".
        QStringList offered;
        // Registered before pick(), which does not return until the dialog is closed; the lambda
        // runs while it is open and ends it with the Ok button. The offered rows are copied out by
        // reference for the checks that follow.
        whenModal([&](QDialog *d) {
            auto *picker = static_cast<NomenclatureForm *>(d);
            offered = shown(picker, key);
            select(picker, key, active);
            picker->okButton()->click();
        });
        // 1 is QDialog::Accepted. The caller then reads the choice from the form's own dataset, so
        // the current row must still be the selected one after the dialog has closed.
        EXPECT_EQ(f->pick(), 1);
        EXPECT_EQ(f->dataset().field(key).toString(), active);
        EXPECT_TRUE(offered.contains(active));
        if (c.inactive) {
            // Compares in both directions: a hidden row that shows up fails, and so does a missing
            // row that should be offered.
            EXPECT_EQ(offered.contains(QString::fromUtf8(c.inactive)), c.inactiveShown);
        }

        // Edit and append allowed or refused; with a row in edit the guard says its text or the form closes.
        f->show();
        select(f, key, active);
        // A read-only list refuses in two ways: edit() and append() throw, while setValue() just
        // returns false. None of them may leave Browse, and so the close goes through without a
        // RollBack.
        if (!c.editable) {
            EXPECT_THROW(f->dataset().edit(), platform::KuvError);
            EXPECT_THROW(f->dataset().append(), platform::KuvError);
            EXPECT_FALSE(f->dataset().setValue(f->dataset().current(), f->dataset().indexOf(key), u"X"_s));
            EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
            f->close();
            EXPECT_FALSE(f->isVisible());
            continue;
        }
        // The appended row is rolled back before edit(), so that the close below meets an existing
        // row in edit and not a pending insert.
        f->dataset().append();
        EXPECT_EQ(f->dataset().state(), EditableDataset::State::Insert);
        f->RollBack();
        f->dataset().edit();
        f->close();
        // Tests the first character, so "" means no guard. With a guard the first close must leave
        // the window visible and give exactly one message; after RollBack the second close
        // succeeds.
        if (*c.guard) {
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(c.guard)});
            f->RollBack();
            f->close();
        }
        EXPECT_FALSE(f->isVisible());
        // A form without a guard was closed while its row was in edit, so the edit is ended here
        // before the loop moves on.
        f->RollBack();
    }
}

TEST_F(Structure, ANewClosurePeriodCarriesTheWorkPointAndTheOperator)
{
    // Set before the append below, which is expected to put this name into emitent.
    shell::gl().glUser = u"ANA"_s;
    NomenclatureForm *f = form(u"TfrmEu_punct_lucru"_s);
    f->show();
    EditableDataset *periods = f->detailDataset();
    ASSERT_TRUE(periods);
    // Reads the detail rows afresh at each call, in dataset order, so the comparisons check the
    // order of the periods as well as their dates.
    auto periodStarts = [&] {
        QStringList out;
        for (int r = 0; r < periods->rowCount(); ++r)
            out << periods->value(r, periods->indexOf(u"data_incep_covid"_s)).toDate().toString(Qt::ISODate);
        return out;
    };
    // Prices per work point are not typed in this grid.
    for (const ui::ColumnSpec &c : f->grid()->columns())
        EXPECT_EQ(c.editable, c.field != u"da_nu_pret_pe_punct_lucru"_s) << c.field.toStdString();
    // Moving the work point must swap the periods. Both work points have one starting 2020-03-23,
    // so it is the second date, 2021-11-01, that tells the two lists apart.
    select(f, u"eu_punct_lucru"_s, u"Magazin Brașov"_s);
    EXPECT_EQ(periodStarts(), (QStringList{u"2020-03-23"_s, u"2021-11-01"_s}));
    select(f, u"eu_punct_lucru"_s, u"Magazin Cluj"_s);
    EXPECT_EQ(periodStarts(), QStringList{u"2020-03-23"_s});

    // Only the dates are set by hand: the work point comes from the current master row and the
    // operator from glUser.
    periods->append();
    EXPECT_EQ(periods->field(u"eu_punct_lucru"_s).toString(), u"Magazin Cluj"_s);
    EXPECT_EQ(periods->field(u"emitent"_s).toString(), u"ANA"_s);
    periods->setField(u"data_incep_covid"_s, QDate(2021, 1, 4));
    periods->setField(u"data_sf_covid"_s, QDate(2021, 1, 10));

    // A period in edit holds the work point where it is, and the window open.
    const int brasov = rowOf(f, u"eu_punct_lucru"_s, u"Magazin Brașov"_s);
    // Asks the grid itself to move, as a click would. The move is refused with a message and the
    // new period stays in Insert.
    f->grid()->setCurrentSourceRow(brasov);
    EXPECT_EQ(f->dataset().field(u"eu_punct_lucru"_s).toString(), u"Magazin Cluj"_s);
    EXPECT_EQ(periods->state(), EditableDataset::State::Insert);
    f->close();
    EXPECT_TRUE(f->isVisible());
    // Two identical texts, one for the refused row change and one for the refused close.
    EXPECT_EQ(h.sink->texts(), (QStringList{u"Apasati Commit sau RollBack.."_s, u"Apasati Commit sau RollBack.."_s}));

    periods->post();
    // In SQL, joining with || gives null if either side is null, so this one comparison proves
    // that both the work point and the operator were stored.
    EXPECT_EQ(scalar(db.name(), u"select eu_punct_lucru || '/' || emitent from eu_punct_lucru_perioade_covid where data_incep_covid = '2021-01-04'"_s)
                  .toString(),
              u"Magazin Cluj/ANA"_s);

    // A work point in edit leaves its row posted; the periods follow.
    f->dataset().setField(u"cod_postal"_s, u"400115"_s);
    // Unlike the period above, a changed work point does not block the move: leaving the row posts
    // it, which the cod_postal query confirms without any Commit.
    select(f, u"eu_punct_lucru"_s, u"Magazin Brașov"_s);
    EXPECT_EQ(periodStarts(), (QStringList{u"2020-03-23"_s, u"2021-11-01"_s}));
    EXPECT_EQ(scalar(db.name(), u"select cod_postal from eu_punct_lucru where eu_punct_lucru = 'Magazin Cluj'"_s).toString(), u"400115"_s);

    // A show reads both grids again.
    f->close();
    // Stops the test if the window is still open, since the steps below depend on a real
    // reopening.
    ASSERT_FALSE(f->isVisible());
    sql(db.name(), u"insert into eu_punct_lucru_perioade_covid (eu_punct_lucru, data_incep_covid, emitent) values ('Magazin Brașov', '2022-02-01', 'KUV'); "
                   "update eu_punct_lucru set gln_pl = '5940000000099' where eu_punct_lucru = 'Magazin Brașov'"_s);
    // No row is selected again before the checks, so the form must come back on Magazin Brașov.
    // Its periods now include 2022-02-01; the 2021-01-04 one belongs to Magazin Cluj and stays
    // out.
    f->show();
    EXPECT_EQ(f->dataset().field(u"gln_pl"_s).toString(), u"5940000000099"_s);
    EXPECT_EQ(periodStarts(), (QStringList{u"2020-03-23"_s, u"2021-11-01"_s, u"2022-02-01"_s}));
}

TEST_F(Structure, TheProcessingWorkPointIsStoredAsItsNameReads)
{
    NomenclatureForm *f = form(u"TfrmEu_punct_lucru"_s);
    f->show();
    select(f, u"eu_punct_lucru"_s, u"Depozit Chitila"_s);

    // Cancel leaves the row as it was, not even in edit.
    whenModal([](QDialog *d) {
        // A row other than the stored one is selected before rejecting, so a cancelled picker that
        // still copied its current row would be noticed.
        select(static_cast<NomenclatureForm *>(d), u"eu_punct_lucru"_s, u"Magazin Brașov"_s);
        d->reject();
    });
    f->pickInto(u"eu_punct_lucru_procesare"_s);
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
    EXPECT_EQ(f->dataset().field(u"eu_punct_lucru_procesare"_s).toString(), u"Sediu București"_s);

    // Each showing reads the list again.
    sql(db.name(), u"insert into eu_punct_lucru (eu_punct_lucru) values ('Sediu Ţânţăreni')"_s);
    bool offered = false;
    whenModal([&offered](QDialog *d) {
        auto *lookup = static_cast<NomenclatureForm *>(d);
        // This row was inserted after the first showing, so finding it proves the list was not
        // kept from then. The result is carried out of the lambda and checked once the picker has
        // closed.
        offered = rowOf(lookup, u"eu_punct_lucru"_s, u"Sediu Ţânţăreni"_s) >= 0;
        select(lookup, u"eu_punct_lucru"_s, u"Magazin Brașov"_s);
        lookup->okButton()->click();
    });
    f->pickInto(u"eu_punct_lucru_procesare"_s);
    EXPECT_TRUE(offered);
    EXPECT_EQ(f->dataset().field(u"eu_punct_lucru_procesare"_s).toString(), u"Magazin Brașov"_s);
    f->Commit();
    // Used three times after the Commit: through the test's own access, through the conKUV
    // connection, and as a subquery that must match exactly one work point, so the stored text
    // equals a real key.
    const QString stored = u"select eu_punct_lucru_procesare from eu_punct_lucru where eu_punct_lucru = 'Depozit Chitila'"_s;
    EXPECT_EQ(scalar(db.name(), stored).toString(), u"Magazin Brașov"_s);
    EXPECT_EQ(dm->query(db::Conn::conKUV, stored).value(0, 0).toString(), u"Magazin Brașov"_s);
    EXPECT_EQ(scalar(db.name(), u"select count(*) from eu_punct_lucru where eu_punct_lucru = ("_s + stored + u")"_s).toInt(), 1);
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(Structure, AnInactiveActivityIsInNeitherActivityWindowWhateverTheFilter)
{
    NomenclatureForm *activitate = form(u"TfrmActivitate"_s);
    NomenclatureForm *superioara = form(u"TfrmActivitate_sup"_s);
    // Filters are cleared and switched off first, so that a row missing later is missing because
    // of the form's own selection. Both windows have also been shown before Logistica is made
    // inactive, hence the close and show in the second loop.
    for (NomenclatureForm *f : {activitate, superioara}) {
        f->show();
        f->grid()->setFilter({});
        f->grid()->setFilterActive(false);
    }
    sql(db.name(), u"update activitate set discontinued = true where activitate = 'Logistica'"_s);
    for (NomenclatureForm *f : {activitate, superioara}) {
        SCOPED_TRACE(f->spec().className.toStdString());
        f->close();
        f->show();
        const QStringList names = shown(f, u"activitate"_s);
        // Retail is the control: without it, an empty list would pass the two checks for absence.
        EXPECT_TRUE(names.contains(u"Retail"_s));
        EXPECT_FALSE(names.contains(u"Producție textile"_s));
        EXPECT_FALSE(names.contains(u"Logistica"_s));
    }
    superioara->close();

    // The parent comes from the list read through the other connection; the post writes it, no read-back.
    activitate->dataset().append();
    activitate->dataset().setField(u"activitate"_s, u"Ştergătoare d'ţesături"_s);
    answerWith(u"activitate"_s, u"Croitorie şi ţesături"_s);
    activitate->pickInto(u"activitate_superioara"_s);
    activitate->Commit();
    // The joined "false" shows that the database row has a value for discontinued, while the
    // dataset's field is still null after the same Commit. The apostrophe in the name is doubled
    // because it stands inside an SQL literal.
    EXPECT_EQ(scalar(db.name(), u"select activitate_superioara || '/' || discontinued from activitate where activitate = 'Ştergătoare d''ţesături'"_s)
                  .toString(),
              u"Croitorie şi ţesături/false"_s);
    EXPECT_TRUE(activitate->dataset().field(u"discontinued"_s).isNull());
}

TEST_F(Structure, APlaceMayBeItsOwnParent)
{
    NomenclatureForm *loc = form(u"TfrmLoc"_s);
    loc->show();
    select(loc, u"loc"_s, u"BV Magazin"_s);
    EXPECT_TRUE(loc->grid()->cellButtonEnabled(u"loc_sup"_s));
    EXPECT_TRUE(loc->grid()->cellButtonEnabled(u"com_int"_s)); // the internal orders pick the order

    whenModal([](QDialog *d) {
        // Another place is selected and then rejected: loc_sup must stay null and the row must not
        // enter edit.
        select(static_cast<NomenclatureForm *>(d), u"loc"_s, u"CJ Magazin"_s);
        d->reject();
    });
    loc->pickInto(u"loc_sup"_s);
    EXPECT_EQ(loc->dataset().state(), EditableDataset::State::Browse);
    EXPECT_TRUE(loc->dataset().field(u"loc_sup"_s).isNull());

    // The picker is answered with the very place being edited, so it must offer that row and the
    // post must accept loc_sup equal to loc.
    answerWith(u"loc"_s, u"BV Magazin"_s);
    loc->pickInto(u"loc_sup"_s);
    loc->Commit();
    EXPECT_EQ(scalar(db.name(), u"select loc_sup from loc where loc = 'BV Magazin'"_s).toString(), u"BV Magazin"_s);
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(Structure, AWarehouseChoosesAmongAllOperators)
{
    // "FARA" is no commission agent: the operator list is offered whole.
    NomenclatureForm *magazie = form(u"TfrmMagazie"_s);
    magazie->show();
    for (const char *field : {"gestionar", "operator_blocare"}) {
        const QString f = QString::fromLatin1(field);
        // Selected on each pass, so both picks fill the same warehouse row whatever the previous
        // Commit did to the position.
        select(magazie, u"magazie"_s, u"M02"_s);
        answerWith(u"emitent"_s, u"FARA"_s);
        magazie->pickInto(f);
        magazie->Commit();
        EXPECT_EQ(scalar(db.name(), u"select "_s + f + u" from magazie where magazie = 'M02'"_s).toString(), u"FARA"_s) << field;
    }
}

TEST_F(Structure, NamesWithDiacriticsAndApostrophesRoundTrip)
{
    // The names mix the cedilla letters (Ţ, ş) with the comma-below ones (Ț, ș), which are
    // different characters in Unicode. A conversion that folded one into the other would make the
    // exact comparisons below fail.
    const struct {
        const char *cls, *key, *name;
    } cases[] = {
        {"TfrmTip_mag", "tip_mag", "Ţ'ş ș ț Ş Ț"},
        {"TfrmTip_punct_lucru", "tip_punct_lucru", "Chioșc d'Ţară"},
        {"TfrmLoc", "loc", "Loc d'Ştefan ţ ș ț"},
        {"TfrmEu_punct_lucru", "eu_punct_lucru", "Punct O'Brien Ţânţăreni Șoș."},
        {"TfrmEu_punct_lucru_lookup", "eu_punct_lucru", "Lookup d'Ţară șţ"},
        {"TfrmActivitate_sup", "activitate", "Vânzări d'import şi ţesături"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        const QString key = QString::fromLatin1(c.key), name = QString::fromUtf8(c.name);
        NomenclatureForm *f = form(QString::fromLatin1(c.cls));
        f->show();
        f->dataset().append();
        f->dataset().setField(key, name);
        f->Commit();
        // The name is bound as :n, so its apostrophes need no doubling; only the table and key
        // names are joined into the text. The count must be 1, so neither a lost nor a doubled row
        // passes.
        EXPECT_EQ(scalar(db.name(), u"select count(*) from "_s + f->dataset().spec().table + u" where "_s + key + u" = :n"_s, {{u"n"_s, name}}).toInt(), 1);
        // Closed and shown again so that the row is looked for in a freshly read list, and not in
        // the one still holding what was typed.
        f->close();
        f->show();
        EXPECT_GE(rowOf(f, key, name), 0);
        f->close();
    }
    EXPECT_TRUE(h.sink->shown.empty());
}
