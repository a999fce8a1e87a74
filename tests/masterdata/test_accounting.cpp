/*
 * Runs the accounting nomenclature forms against a test database and the shared reference database
 * kuv_gen. A table of cases first checks what every form lists, allows and refuses; the later
 * tests take single forms through picking, saving and rereading. Modal pickers block their caller,
 * so the operator's part is handed to whenModal before the picker is opened. Refusals are caught
 * by platform::guarded, which returns false and leaves the message in the fixture's sink, where
 * the tests read it.
 */
#include "db/dm_kuv.h"
#include "masterdata/accounting/frm_coduri_contabile.h"
#include "platform/errors.h"
#include "form_helpers.h"
#include "operator_input.h"
#include "test_support.h"
#include "ui/form_registry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testing_support::pg;
using testing_support::rowOf;
using testing_support::scalar;
using testing_support::select;
using testing_support::shown;
using testing_support::sql;
using testing_support::whenModal;
using ui::EditableDataset;
using ui::NomenclatureForm;

namespace {

const QString kuvGen = u"kuv_gen"_s;

// Gives null when the registered form is not a NomenclatureForm.
NomenclatureForm *form(const QString &cls)
{
    return qobject_cast<NomenclatureForm *>(ui::FormRegistry::instance().get(cls));
}

// Rows a test adds to the shared reference database, removed again whatever the test's outcome.
struct ReferenceRows {
    // table and key are pasted into the SQL as identifiers, so they must come from the test
    // itself; only value is bound.
    QString table, key, value;
    ~ReferenceRows()
    {
        // A destructor that lets an exception out ends the program, so a failed delete is
        // swallowed.
        try {
            sql(kuvGen, u"delete from %1 where %2 = :v"_s.arg(table, key), {{u"v"_s, value}});
        } catch (...) {
        }
    }
};

// What the operator's picker answered: the chosen row's field, or nothing after a cancel.
QString pickAnswer(const QString &cls, const QString &field, const QString &value, const ui::PickerCall &call = {})
{
    // This has to be set up before openPicker, which does not return until the dialog is closed.
    whenModal([=](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        select(f, field, value);
        f->okButton()->click();
        // If Ok left the dialog open, cancelling it keeps the test from hanging and makes the
        // answer "<cancel>".
        if (d->isVisible())
            d->reject();
    });
    NomenclatureForm *picker = ui::openPicker(cls, call);
    // The marker keeps a cancelled picker apart from a chosen row whose field is empty.
    return picker ? picker->dataset().field(field).toString() : u"<cancel>"_s;
}

} // namespace

class Accounting : public testing_support::ConnectedTest {};

TEST_F(Accounting, EveryFormAsDeclared)
{
    const QString standard = u"Apasati Commit sau RollBack.."_s;
    // TfrmTVA, for example, must list rate 9 and hide the inactive 20, let a row be edited but
    // none be added, and refuse to close while a row is in edit.
    const struct {
        const char *cls;
        const char *key, *chosen;     // the answer after "Ok"
        const char *inactive;          // an inactive row's key; nullptr: the table has none
        bool inactiveShown;
        const char *editField;         // a field typed into, to see edits allowed or refused
        bool editable, appendable;
        bool guarded;                  // a row in edit keeps the window open with the guard's text
    } cases[] = {
        {"TfrmConta", "conta", "411.02", "411.09", false, "den_conta", false, false, false},
        {"TfrmConta_part", "conta", "411.01", "411.09", true, "den_conta", false, false, false},
        {"TfrmJurnal", "jurnal", "CASA", "VECHI", false, "den_jurnal", true, true, true},
        {"TfrmTVA", "proc_tva", "9", "20", false, "gr_tva", true, false, true},
        {"TfrmTip_tratare_tva", "tip_tratare_tva", "REDUS", "VECHE", false, "den_tip_tratare_tva", false, false, false},
        {"TfrmTip_deductibilitate", "tip_deductibilitate", "P", nullptr, false, "den_tip_deductibilitate", true, true, true},
        {"Tfrmcaen", "cod_caen", "4941", nullptr, false, "descriere", true, true, false},
        {"TfrmEu_caen", "cod_caen", "4690", nullptr, false, "cod_caen", true, true, false},
        {"TfrmSaftImobilizari", "codmiscariactive", "210", nullptr, false, "denumire_categorie_ro", true, false, false},
        {"TfrmSaftTaxe", "cod_imp", "300", nullptr, false, "denumire", false, false, false},
        {"TfrmTip_ies_mif", "tip_ies_mif", "Casare", "Donaţie (veche)", true, "saft_cod_miscari_active", true, true, false},
        {"TfrmCodNC", "cod_nc", "0409 00 00", nullptr, false, "dm_ro", true, true, false},
        {"TfrmCodCPV", "cod_cpv", "30192000-1", nullptr, false, "den_cpv_ro", true, true, false},
        {"TfrmCategorie", "categorie", "Ovine", nullptr, false, "categorie", true, true, true},
        {"TfrmGarantiiSGR", "articol", "Garantie SGR ambalaj sticlă", nullptr, false, "pret_vanz_lei", true, true, false},
        {"TfrmDrepturiAutorRegCalcul", "regula_calcul", "CASS", "R20", true, "detalii_regula_calcul_drepturi_autor", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cls);
        const QString cls = QLatin1String(c.cls), key = QString::fromUtf8(c.key), chosen = QString::fromUtf8(c.chosen);
        ASSERT_TRUE(ui::FormRegistry::instance().has(cls));
        NomenclatureForm *f = form(cls);
        ASSERT_TRUE(f);
        const bool partner = cls == u"TfrmConta_part"_s;
        // This form's query needs an account pattern and a currency. Shown directly, it gets them
        // here; opened as a picker further down, it gets the same two through contaPartCall.
        if (partner) {
            f->dataset().setParam(u"conts"_s, u"411%"_s);
            f->dataset().setParam(u"moneda"_s, u"Lei"_s);
        }
        // The sink is emptied so that the texts compared below belong to this form alone.
        h.sink->shown.clear();
        f->show();
        if (c.inactive)
            EXPECT_EQ(shown(f, key).contains(QString::fromUtf8(c.inactive)), c.inactiveShown);
        EXPECT_TRUE(shown(f, key).contains(chosen));

        select(f, key, chosen);
        // Setting a field is what puts the row into edit. On a read-only form it throws instead,
        // so edited is false and the dataset stays out of edit.
        const bool edited = platform::guarded([&] { f->dataset().setField(QLatin1String(c.editField), u"1"_s); });
        EXPECT_EQ(edited, c.editable);
        EXPECT_EQ(f->dataset().isEditing(), c.editable);
        f->close();
        EXPECT_EQ(f->isVisible(), c.guarded);
        // There are three outcomes: TfrmJurnal shows the guard's text on close, TfrmCodNC closes
        // silently although a row is in edit, and TfrmConta has only the read-only message left by
        // setField.
        EXPECT_EQ(h.sink->texts(), c.guarded ? QStringList{standard} : c.editable ? QStringList{} : QStringList{QString::fromUtf8(ui::readOnlyMessage)});
        // Dropping the edit releases a guarded form, so the second close must succeed for every
        // case.
        f->RollBack();
        f->close();
        EXPECT_FALSE(f->isVisible());

        // Adding is judged apart from editing: TfrmTVA and TfrmSaftImobilizari allow the second
        // and refuse the first.
        const bool appended = platform::guarded([&] { f->dataset().append(); });
        EXPECT_EQ(appended, c.appendable);
        // An appended row must not be left pending when the same form is opened as a picker next.
        f->RollBack();

        const ui::PickerCall call = partner ? masterdata::contaPartCall(u"411%"_s, u"Lei"_s) : ui::PickerCall{};
        EXPECT_EQ(pickAnswer(cls, key, chosen, call), chosen);
    }
}

TEST_F(Accounting, F2AnywhereInTheAccountPickerIsOk)
{
    bool filterRowFocused = false;
    whenModal([&](QDialog *d) {
        auto *f = static_cast<NomenclatureForm *>(d);
        // the focus starts in the filter row's first box
        auto *focus = qobject_cast<QLineEdit *>(f->focusWidget());
        filterRowFocused = focus && f->grid()->isAncestorOf(focus);
        select(f, u"conta"_s, u"401.02"_s);
        // keys reach the window the operator works in
        if (!QTest::qWaitForWindowActive(f)) {
            // Without an active window the key might go nowhere, so the picker is cancelled and
            // the test fails at ASSERT_TRUE(picker) instead of waiting forever.
            d->reject();
            return;
        }
        // The key is sent to the window and not to a widget, so it arrives wherever the focus is,
        // as it would for an operator.
        testing_support::operatorKey(f->grid(), Qt::Key_F2);
        if (d->isVisible())
            d->reject();
    });
    NomenclatureForm *picker = ui::openPicker(u"TfrmConta"_s);
    EXPECT_TRUE(filterRowFocused);
    ASSERT_TRUE(picker);
    // 1 is QDialog::Accepted, the same result that the Ok button gives.
    EXPECT_EQ(picker->result(), 1);
    EXPECT_EQ(picker->dataset().field(u"conts"_s).toString(), u"401"_s);
    EXPECT_EQ(picker->dataset().field(u"conta"_s).toString(), u"401.02"_s);
}

TEST_F(Accounting, PartnerAccountsOfTheCallersCurrencyAndLei)
{
    // Opens the picker, notes the accounts it lists and cancels. The handler runs while openPicker
    // is still blocking, so capturing rows by reference is sound.
    auto listed = [&](const QString &conts, const QString &moneda) {
        QStringList rows;
        whenModal([&](QDialog *d) {
            rows = shown(static_cast<NomenclatureForm *>(d), u"conta"_s);
            d->reject();
        });
        ui::openPicker(u"TfrmConta_part"_s, masterdata::contaPartCall(conts, moneda));
        return rows;
    };
    // the inactive Lei account is offered too: this list has no inactive filter
    EXPECT_EQ(listed(u"411%"_s, u"EUR"_s), (QStringList{u"411.01"_s, u"411.02"_s, u"411.09"_s}));
    EXPECT_EQ(listed(u"40%"_s, u"USD"_s), (QStringList{u"401.01"_s, u"401.03"_s, u"408.01"_s}));
    // The new USD account must appear at the next opening, in its place between 401.03 and 408.01,
    // which shows that the list is read again each time.
    sql(db.name(), u"insert into conta (conts, conta, moneda, den_conta) values ('404', '404.03', 'USD', 'Furnizori de imobilizări')"_s);
    EXPECT_EQ(listed(u"40%"_s, u"USD"_s), (QStringList{u"401.01"_s, u"401.03"_s, u"404.03"_s, u"408.01"_s}));
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(Accounting, TheCompanysActivityCodesHoldOnlyItsFiscalCode)
{
    NomenclatureForm *f = form(u"TfrmEu_caen"_s);
    f->show();
    EditableDataset &ds = f->dataset();
    ds.append();
    // The test has set nothing yet: append itself fills in the company's fiscal code.
    EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"RO12345678"_s);
    whenModal([](QDialog *d) {
        auto *caen = static_cast<NomenclatureForm *>(d);
        select(caen, u"cod_caen"_s, u"4941"_s);
        caen->okButton()->click();
    });
    // The picked code lands in the row being inserted, and Commit is what stores it.
    f->pickInto(u"cod_caen"_s);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select count(*) from eu_caen where cod_cci = 'RO12345678' and cod_caen = '4941'"_s).toInt(), 1);
    // the description joined from the activity codes is read back with the row
    EXPECT_EQ(ds.field(u"descriere"_s).toString(), u"Transporturi rutiere de mărfuri"_s);

    // another fiscal code, typed or emptied: the message, and the row stays as it was
    select(f, u"cod_caen"_s, u"4690"_s);
    const int col = ds.indexOf(u"cod_cci"_s);
    // The second value is a null of string type, as a box that was emptied would give.
    for (const QVariant &other : {QVariant(u"RO99999999"_s), QVariant(QMetaType::fromType<QString>())}) {
        h.sink->shown.clear();
        EXPECT_FALSE(platform::guarded([&] { ds.setValue(ds.current(), col, other); }));
        EXPECT_EQ(h.sink->texts(), QStringList{QString::fromUtf8(masterdata::euCaenOtherCodeMessage)});
        EXPECT_EQ(ds.field(u"cod_cci"_s).toString(), u"RO12345678"_s);
        // Browse shows that the refusal came before the row went into edit, so there is nothing to
        // roll back.
        EXPECT_EQ(ds.state(), EditableDataset::State::Browse);
    }
    // the same code passes
    EXPECT_TRUE(platform::guarded([&] { ds.setValue(ds.current(), col, u"RO12345678"_s); }));
    f->RollBack();
    // The distinct codes are joined with commas, so a single foreign code anywhere in the table
    // would change the text.
    EXPECT_EQ(scalar(db.name(), u"select string_agg(cod_cci, ',') from (select distinct cod_cci from eu_caen) x"_s).toString(), u"RO12345678"_s);
}

TEST_F(Accounting, TheSaftCategoryOfAnExitTypeIsWrittenAtOnceACancelChangesNothing)
{
    NomenclatureForm *f = form(u"TfrmTip_ies_mif"_s);
    f->show();
    EXPECT_TRUE(f->queryButton());
    EXPECT_TRUE(f->cancelButton());
    EXPECT_EQ(f->okButton()->text(), u"OK"_s);
    // The dash makes a null column visible as a value of its own.
    const QString stored = u"select coalesce(saft_cod_miscari_active, '-') from tip_ies_mif where tip_ies_mif = :t"_s;

    select(f, u"tip_ies_mif"_s, u"Vânzare"_s);
    // Code 100 is selected but the dialog is cancelled, so the row must keep its 200 both on
    // screen and in the table.
    whenModal([](QDialog *d) {
        select(static_cast<NomenclatureForm *>(d), u"codmiscariactive"_s, u"100"_s);
        d->reject();
    });
    f->pickInto(u"saft_cod_miscari_active"_s);
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
    EXPECT_EQ(f->dataset().field(u"saft_cod_miscari_active"_s).toString(), u"200"_s);
    EXPECT_EQ(scalar(db.name(), stored, {{u"t"_s, u"Vânzare"_s}}).toString(), u"200"_s);

    select(f, u"tip_ies_mif"_s, u"Transfer între gestiuni"_s);
    whenModal([](QDialog *d) {
        auto *saft = static_cast<NomenclatureForm *>(d);
        select(saft, u"codmiscariactive"_s, u"110"_s);
        saft->okButton()->click();
    });
    f->pickInto(u"saft_cod_miscari_active"_s);
    // No Commit is called here: the row is already back in Browse, and the table holds 110.
    EXPECT_EQ(f->dataset().state(), EditableDataset::State::Browse);
    EXPECT_EQ(scalar(db.name(), stored, {{u"t"_s, u"Transfer între gestiuni"_s}}).toString(), u"110"_s);
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(Accounting, CustomsCodesAreSharedByEveryCompany)
{
    // kuv_gen is shared, so the test database's name goes into the code to keep it apart from rows
    // of other tests.
    const QString code = u"T-"_s + db.name();
    // Declared before the insert, so the row is removed even when an assertion leaves the test
    // early.
    ReferenceRows cleanup{u"nc"_s, u"cod_nc"_s, code};
    sql(kuvGen, u"insert into nc (cod_nc, dm_ro, dm_en) values (:c, 'Cod de probă', 'Test code')"_s, {{u"c"_s, code}});

    NomenclatureForm *f = form(u"TfrmCodNC"_s);
    f->show();
    // in the nomenclature's own order, not the codes'
    const QStringList codes = shown(f, u"cod_nc"_s);
    ASSERT_GE(codes.size(), 3);
    EXPECT_EQ(codes.mid(0, 3), (QStringList{u"0901 21 00"_s, u"0902 10 00"_s, u"0409 00 00"_s}));

    // The apostrophe and the two forms of ș and ț, with comma and with cedilla, must all come back
    // unchanged.
    const QString text = u"Ceai d'munte: ș ț ş ţ"_s;
    select(f, u"cod_nc"_s, code);
    f->dataset().setField(u"dm_ro"_s, text);
    f->Commit();
    EXPECT_EQ(scalar(kuvGen, u"select dm_ro from nc where cod_nc = :c"_s, {{u"c"_s, code}}).toString(), text);

    // a client of another company reads the same list
    testing_support::TestDb other(u"t2"_s);
    // The forms are destroyed before the data module whose connections they work over.
    ui::FormRegistry::instance().destroyInstances();
    // Assigning alone would build the new module while the old one still existed; the reset makes
    // sure there is only one at a time.
    dm.reset();
    dm = std::make_unique<db::TdmKUV>();
    // Only the company database changes; the reference database is the same one, which is why the
    // edited text must be found there.
    dm->configureConnections(pg().host, other.name(), pg().port);
    dm->configureKuvGen(pg().host, pg().port);
    NomenclatureForm *there = form(u"TfrmCodNC"_s);
    there->show();
    const int r = rowOf(there, u"cod_nc"_s, code);
    ASSERT_GE(r, 0);
    EXPECT_EQ(there->dataset().value(r, there->dataset().indexOf(u"dm_ro"_s)).toString(), text);
    // The second database's object ends with this function, before the fixture's teardown, so the
    // forms and connections that use it are closed first.
    ui::FormRegistry::instance().destroyInstances();
    dm.reset();
}

TEST_F(Accounting, SaftTaxCodesAreReadAtTheFirstShowingOnly)
{
    const QString code = u"T-"_s + db.name();
    ReferenceRows cleanup{u"saft_taxe"_s, u"cod_imp"_s, code};
    NomenclatureForm *f = form(u"TfrmSaftTaxe"_s);
    EXPECT_EQ(f->okButton()->text(), u"OK"_s);
    f->show();
    EXPECT_TRUE(shown(f, u"cod_imp"_s).contains(u"300"_s));
    f->close();
    sql(kuvGen, u"insert into saft_taxe (cod_imp, denumire) values (:c, 'Taxă de probă')"_s, {{u"c"_s, code}});
    // Showing the form again must not query again, so the row just inserted stays unseen until
    // refresh.
    f->show();
    EXPECT_FALSE(shown(f, u"cod_imp"_s).contains(code));
    f->dataset().refresh();
    EXPECT_TRUE(shown(f, u"cod_imp"_s).contains(code));
}

TEST_F(Accounting, NamesRoundTripAndASyntheticAccountHasSevenCharacters)
{
    const QString name = u"Jurnal 'special' ș ț ş ţ"_s;
    NomenclatureForm *f = form(u"TfrmJurnal"_s);
    f->show();
    f->dataset().append();
    f->dataset().setField(u"jurnal"_s, u"SPEC"_s);
    f->dataset().setField(u"den_jurnal"_s, name);
    f->Commit();
    EXPECT_EQ(scalar(db.name(), u"select den_jurnal from jurnal where jurnal = 'SPEC'"_s).toString(), name);
    f->close();
    // With the instances gone, form() has to build a new one, so the name read below comes from
    // the database and not from the old form's memory.
    ui::FormRegistry::instance().destroyInstances();
    f = form(u"TfrmJurnal"_s);
    f->show();
    const int r = rowOf(f, u"jurnal"_s, u"SPEC"_s);
    ASSERT_GE(r, 0);
    EXPECT_EQ(f->dataset().value(r, f->dataset().indexOf(u"den_jurnal"_s)).toString(), name);
    NomenclatureForm *conta = form(u"TfrmConta"_s);
    conta->show();
    EXPECT_TRUE(shown(conta, u"den_conta"_s).contains(u"Protocol - partea 'nedeductibilă'"_s));
    EXPECT_TRUE(shown(conta, u"den_conta"_s).contains(u"Decontări între unităţi - Braşov"_s));

    // the accounts table takes no eighth character in a synthetic account: the server's error, row kept
    EditableDataset accounts(ui::DatasetSpec{.selectSql = u"select * from conta order by conts, conta"_s,
                                             .table = u"conta"_s, .keys = {u"conts"_s, u"conta"_s}});
    // The account form refuses edits, so the table's limit is tried through a dataset of its own.
    accounts.open();
    accounts.append();
    accounts.setField(u"conts"_s, u"4111234"_s);
    accounts.setField(u"conta"_s, u"4111234.01"_s);
    // 4111234 has exactly seven characters and is accepted, which sets the limit against the eight
    // of 41112345 below.
    accounts.post();
    EXPECT_EQ(accounts.state(), EditableDataset::State::Browse);
    accounts.append();
    accounts.setField(u"conts"_s, u"41112345"_s);
    accounts.setField(u"conta"_s, u"41112345.01"_s);
    h.sink->shown.clear();
    EXPECT_FALSE(platform::guarded([&] { accounts.post(); }));
    // The count is asserted first because front() on an empty list would be undefined.
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->texts().front().contains(u"character varying(7)"_s)) << h.sink->texts().front().toStdString();
    // A failed post leaves the row in Insert with its values, so the operator can correct it and
    // try again.
    EXPECT_EQ(accounts.state(), EditableDataset::State::Insert);
    EXPECT_EQ(accounts.field(u"conts"_s).toString(), u"41112345"_s);
    // The pattern would match 41112345 too, so a count of 1 proves that only the seven-character
    // account was stored.
    EXPECT_EQ(scalar(db.name(), u"select count(*) from conta where conts like '4111234%'"_s).toInt(), 1);
}
