// Corrections of one document's accounting: the header's account pairs and dimensions from their
// pickers, the lines' renamed and shown-only columns, the keyless entries written by version, the
// server's refusals and the window's guard.
#include "analyses/accounting/frm_contare_modif.h"
#include "form_helpers.h"
#include "other_client.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"
#include "ui/grid_display_model.h"
#include "ui/nomenclature_decl.h"
#include "ui/nomenclature_form.h"
#include "ui/record_binding.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

using analyses::accounting::TfrmContare_modif;
using testing_support::scalar;
using testing_support::sql;
using namespace Qt::StringLiterals;

namespace {

// The day of CM23-03. With the type FactFN and the number it makes up the key that form() opens by
// default and that a newly appended entry must inherit.
const QDate docDate(2023, 3, 14);
const QString pending = u"Apasati Commit sau RollBack.."_s;

// A click on the "..." of a grid cell of the dataset's current row.
void clickCellButton(ui::DataGrid *grid, const ui::EditableDataset *ds, const QString &field)
{
    // The dataset's row number is turned into a display position by the grid's engine first,
    // because the row's place in the dataset and its place on screen need not be the same.
    const QModelIndex cell =
        grid->model()->indexOfPosition(grid->engine().positionOf(ds->current()), grid->columnIndex(field));
    // visualRect() gives an empty rectangle for a cell that is not laid out on screen, so the cell
    // is scrolled into view and pending events are run before it is measured.
    grid->view()->scrollTo(cell);
    QApplication::processEvents();
    const QRect r = grid->view()->visualRect(cell);
    // The "..." sits at the right end of the cell, so the click goes 5 pixels inside the right
    // edge. A click in the middle would land on the cell's text.
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 5, r.center().y()));
}

// The operator's typing into a cell of the dataset's current row (refusals are shown, not raised).
bool typeInto(ui::DataGrid *grid, const ui::EditableDataset *ds, const QString &field, const QVariant &value)
{
    const QModelIndex cell =
        grid->model()->indexOfPosition(grid->engine().positionOf(ds->current()), grid->columnIndex(field));
    // Goes through the model as the cell editor does, so text such as "30.06.2024" is converted on
    // the way. A refused value gives false here, where setField() on the dataset would throw.
    return grid->model()->setData(cell, value, Qt::EditRole);
}

} // namespace

// Opens one document in the real form against the test database. stored() queries the database
// instead of the form's datasets, which lets a test tell a pending edit from a written one.
class ContareModif : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        // the accounts' picker stands in as a plain list of accounts
        ui::FormRegistry::instance().remove(u"TfrmConta"_s);
        ui::registerNomenclature({.className = u"TfrmConta"_s,
                                  .caption = u"Conta"_s,
                                  .data = ui::table(u"conta"_s, u"select conts, conta, den_conta from conta order by conts, conta"_s),
                                  .columns = {{.field = u"conts"_s}, {.field = u"conta"_s}},
                                  .inactiveFilter = false});
    }
    TfrmContare_modif *form(const QString &nrDoc = u"CM23-03"_s, const QDate &date = docDate,
                            const QString &tip = u"FactFN"_s)
    {
        // The form comes from the registry under its class name, and openDocument() then loads
        // header, lines and entries for the key of day, type and number.
        auto *d = ui::FormRegistry::instance().get<TfrmContare_modif>(u"TfrmContare_modif"_s);
        d->openDocument(date, tip, nrDoc);
        return d;
    }
    QString stored(const char *query) { return scalar(db.name(), QString::fromUtf8(query)).toString(); }
};

// Follows a pick from button to table, once for the header and once for a line: the dataset takes
// both columns at once and goes into edit, while the table keeps its old value until post().
TEST_F(ContareModif, AnAccountPickerFillsBothColumnsOfItsPairAndNothingIsWrittenBeforePost)
{
    TfrmContare_modif *d = form();
    EXPECT_TRUE(d->isVisible());
    EXPECT_FALSE(d->isModal());
    ASSERT_EQ(d->dsdoc()->rowCount(), 1);
    EXPECT_EQ(d->dsdoc_poz()->rowCount(), 2);
    EXPECT_EQ(d->dsDoc_contare()->rowCount(), 3);

    // the header's "Cont_doc"
    testing_support::answerWith(u"conta"_s, u"401.02"_s);
    // The answer has to be prepared before the click, because click() comes back only when the
    // picker has been answered and the fields are filled.
    d->header()->pickerButton(u"conts_doc"_s)->click();
    EXPECT_EQ(d->dsdoc()->field(u"conts_doc"_s).toString(), u"401"_s);
    EXPECT_EQ(d->dsdoc()->field(u"conta_doc"_s).toString(), u"401.02"_s);
    EXPECT_EQ(d->dsdoc()->state(), ui::EditableDataset::State::Edit);
    // At this moment the dataset says 401.02 and the table still 401.01, so the pick alone has
    // written nothing.
    EXPECT_EQ(stored("select conta_doc from doc where nr_doc = 'CM23-03'"), u"401.01"_s);
    d->dsdoc()->post();
    EXPECT_EQ(stored("select conts_doc || '/' || conta_doc from doc where nr_doc = 'CM23-03'"), u"401/401.02"_s);

    // a line's revenue account
    ui::EditableDataset *poz = d->dsdoc_poz();
    // Rows count from 0, so this is the second line, scv 2. The final query returns the scv too
    // and so proves which line was written.
    poz->setCurrent(1);
    testing_support::answerWith(u"conta"_s, u"704.01"_s);
    clickCellButton(d->gridPoz(), poz, u"conts_venit"_s);
    EXPECT_EQ(poz->field(u"conts_venit"_s).toString(), u"704"_s);
    EXPECT_EQ(poz->field(u"conta_venit"_s).toString(), u"704.01"_s);
    EXPECT_TRUE(poz->isEditing());
    // Counts over the whole table: until post() no line of any document has a revenue account.
    EXPECT_EQ(stored("select count(*) from doc_poz where conta_venit is not null"), u"0"_s);
    poz->post();
    EXPECT_EQ(stored("select scv || ':' || conts_venit || '/' || conta_venit from doc_poz "
                     "where nr_doc = 'CM23-03' and conta_venit is not null"),
              u"2:704/704.01"_s);
}

// Checks the buttons twice on the same open form, before and after the pickers leave the registry.
// They must follow the registry without the document being opened again.
TEST_F(ContareModif, EachPickerButtonWorksOnlyOnceItsFormIsRegistered)
{
    TfrmContare_modif *d = form();
    const struct {
        const char *field;
        const char *picker;
    } buttons[] = {{"conts_doc", "TfrmConta"},           {"conts_avans", "TfrmConta"},
                   {"com_int", "TfrmCom_int"},           {"loc", "TfrmLoc"},
                   {"activitate", "TfrmActivitate"},     {"tip_tratare_tva", "TfrmTip_tratare_tva"},
                   {"gr_chelt_ven_postc", "TfrmGr_Chelt_Ven_Postc"}};
    for (const auto &b : buttons) {
        QToolButton *button = d->header()->pickerButton(QString::fromLatin1(b.field));
        ASSERT_TRUE(button) << b.field;
        EXPECT_TRUE(button->isEnabled()) << b.field;
    }
    // All removals come before the second check. TfrmConta serves two buttons and is therefore
    // removed twice, the second time when it is already gone.
    for (const auto &b : buttons)
        ui::FormRegistry::instance().remove(QString::fromLatin1(b.picker));
    for (const auto &b : buttons)
        EXPECT_FALSE(d->header()->pickerButton(QString::fromLatin1(b.field))->isEnabled()) << b.field;
}

// The dataset's data_tina is stored as data_expirare and its decont_tina as locatie_magazie. A
// post must translate these names back and leave the shown-only columns out of the update.
TEST_F(ContareModif, ALineWritesItsRenamedColumnsAndNeverItsShownOnlyOnes)
{
    TfrmContare_modif *d = form();
    ui::EditableDataset *poz = d->dsdoc_poz();
    EXPECT_EQ(poz->field(u"data_tina"_s).toDate(), QDate(2024, 3, 14));
    EXPECT_EQ(poz->field(u"decont_tina"_s).toString(), u"Raft A3"_s);
    EXPECT_TRUE(typeInto(d->gridPoz(), poz, u"data_tina"_s, u"30.06.2024"_s));
    EXPECT_TRUE(typeInto(d->gridPoz(), poz, u"decont_tina"_s, u"Raft B1"_s));
    poz->post();
    EXPECT_EQ(stored("select data_expirare || '|' || locatie_magazie from doc_poz where nr_doc = 'CM23-03' and scv = 1"),
              u"2024-06-30|Raft B1"_s);
    // After the post the value is still found under the dataset's own name, now as a date and not
    // as the typed text.
    EXPECT_EQ(poz->field(u"data_tina"_s).toDate(), QDate(2024, 6, 30));

    // Both ways in are closed: the grid cell is not editable, and setField() throws for code that
    // bypasses the grid.
    for (const QString &f : {u"scv"_s, u"cant"_s, u"pret"_s}) {
        EXPECT_FALSE(poz->isEditable(0, poz->indexOf(f))) << f.toStdString();
        EXPECT_THROW(poz->setField(f, 1), platform::KuvError) << f.toStdString();
    }
    for (const QString &f : {u"data_doc"_s, u"tip_doc"_s, u"nr_doc"_s, u"partener"_s, u"reprezentind"_s, u"emitent"_s,
                             u"moneda"_s}) {
        // The cast gives null if the editor is missing or of another kind, and the ASSERT stops
        // the test before it is dereferenced.
        auto *box = qobject_cast<QLineEdit *>(d->header()->editor(f));
        ASSERT_TRUE(box) << f.toStdString();
        EXPECT_TRUE(box->isReadOnly()) << f.toStdString();
        EXPECT_THROW(d->dsdoc()->setField(f, u"x"_s), platform::KuvError) << f.toStdString();
    }
    // The refusals must come before the dataset enters edit, otherwise a rejected change would
    // leave the header pending and block closing.
    EXPECT_FALSE(d->dsdoc()->isEditing());
    EXPECT_EQ(stored("select string_agg(cant || '*' || pret, ',' order by scv) from doc_poz where nr_doc = 'CM23-03'"),
              u"20.0000*5.000000,10.0000*4.000000"_s);
}

// The two entries with scv 1 have equal contents, so an update that searched by values would hit
// both and give "Corectat,Corectat". Only the row's version tells them apart.
TEST_F(ContareModif, OfTwoIdenticalEntriesOnlyTheEditedOneChangesAndAChangedOneIsRefused)
{
    TfrmContare_modif *d = form();
    ui::EditableDataset *entries = d->dsDoc_contare();
    entries->setCurrent(1);
    EXPECT_TRUE(typeInto(d->gridContare(), entries, u"explicatie"_s, u"Corectat"_s));
    entries->post();
    EXPECT_EQ(stored("select string_agg(explicatie, ',' order by explicatie) from doc_contare "
                     "where nr_doc = 'CM23-03' and scv = 1"),
              u"Corectat,Marfă martie"_s);

    // another program changes the entry meanwhile: the base's refusal, the edit kept, nothing written over
    sql(db.name(), u"update doc_contare set jurnal = 'BANCA' where nr_doc = 'CM23-03' and explicatie = 'Corectat'"_s);
    // The dataset still holds the version it read before the other program's update, so this post
    // no longer finds its row.
    entries->setField(u"explicatie"_s, u"Peste"_s);
    try {
        entries->post();
        ADD_FAILURE() << "written over";
    } catch (const platform::KuvError &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(ui::changedSinceReadMessage));
    }
    EXPECT_TRUE(entries->isEditing());
    EXPECT_EQ(stored("select count(*) from doc_contare where explicatie = 'Peste'"), u"0"_s);
    entries->cancel();

    // a new entry takes the document's key
    entries->append();
    // Only scv and the text are set by hand; day, type and number must come from the open
    // document.
    entries->setField(u"scv"_s, 2);
    entries->setField(u"explicatie"_s, u"Nou"_s);
    entries->post();
    EXPECT_EQ(stored("select data_doc || '|' || tip_doc || '|' || nr_doc from doc_contare where explicatie = 'Nou'"),
              u"2023-03-14|FactFN|CM23-03"_s);
}

TEST_F(ContareModif, AServerRefusalIsShownAndKeepsTheRowInEdit)
{
    TfrmContare_modif *d = form();
    ui::EditableDataset *entries = d->dsDoc_contare();
    // The server does not accept this place for an entry, so the row is refused at the post and
    // not while it is being set.
    entries->setField(u"loc"_s, u"Nicăieri"_s);
    // Several navigators have a button named Post, and last() relies on the entries' navigator
    // being the last one found in the form.
    auto *post = d->findChildren<QPushButton *>(u"Post"_s).last(); // the entries' navigator
    h.sink->shown.clear();
    // Clicked, not called: the button's path shows the refusal in the sink, while a direct post()
    // throws it to the caller.
    post->click();
    ASSERT_EQ(h.sink->shown.size(), 1u);
    EXPECT_TRUE(h.sink->shown[0].text.contains(u"doc_contare"_s)) << h.sink->shown[0].text.toStdString();
    EXPECT_TRUE(entries->isEditing());
    EXPECT_EQ(entries->field(u"loc"_s).toString(), u"Nicăieri"_s);
    EXPECT_EQ(stored("select count(*) from doc_contare where loc = 'Nicăieri'"), u"0"_s);
}

TEST_F(ContareModif, ARowInEditKeepsTheWindowAndItsDocument)
{
    // The second document has neither lines nor entries, so row counts of 0 show later that all
    // three datasets moved to it.
    sql(db.name(), u"insert into doc (data_doc, tip_doc, nr_doc, partener, emitent) "
                   u"values ('2023-03-15', 'FactFN', 'CM23-04', 'ALFA COMERȚ SRL', 'KUV')"_s);
    // a change in each of the three: closing and another document are refused, the change stays
    const struct {
        const char *what;
        // Makes one unposted change and returns the dataset that holds it, so that the loop can
        // check and cancel exactly that one.
        std::function<ui::EditableDataset *(TfrmContare_modif *)> edit;
    } cases[] = {
        {"header", [](TfrmContare_modif *d) { d->dsdoc()->setField(u"nr_nir_client"_s, u"MT-1"_s); return d->dsdoc(); }},
        {"line", [](TfrmContare_modif *d) { d->dsdoc_poz()->setField(u"lot"_s, u"L-9"_s); return d->dsdoc_poz(); }},
        {"entry", [](TfrmContare_modif *d) { d->dsDoc_contare()->setField(u"jurnal"_s, u"CASA"_s); return d->dsDoc_contare(); }},
    };
    for (const auto &c : cases) {
        TfrmContare_modif *d = form();
        ui::EditableDataset *ds = c.edit(d);
        h.sink->shown.clear();
        d->close();
        EXPECT_TRUE(d->isVisible()) << c.what;
        d->openDocument(QDate(2023, 3, 15), u"FactFN"_s, u"CM23-04"_s);
        // One message from close() and one from openDocument(), each refused separately.
        ASSERT_EQ(h.sink->shown.size(), 2u) << c.what;
        EXPECT_EQ(h.sink->shown[0].text, pending);
        EXPECT_EQ(h.sink->shown[1].text, pending);
        EXPECT_TRUE(ds->isEditing()) << c.what;
        EXPECT_EQ(d->dsdoc()->field(u"nr_doc"_s).toString(), u"CM23-03"_s) << c.what;
        EXPECT_TRUE(ds->modified()) << c.what;
        // With the edit cancelled nothing is pending, and the same openDocument() and close() now
        // go through.
        ds->cancel();
        d->openDocument(QDate(2023, 3, 15), u"FactFN"_s, u"CM23-04"_s);
        EXPECT_EQ(d->dsdoc()->field(u"nr_doc"_s).toString(), u"CM23-04"_s) << c.what;
        EXPECT_EQ(d->dsdoc_poz()->rowCount(), 0) << c.what;
        EXPECT_EQ(d->dsDoc_contare()->rowCount(), 0) << c.what;
        d->close();
        EXPECT_FALSE(d->isVisible()) << c.what;
    }
    EXPECT_EQ(stored("select count(*) from doc_contare where jurnal = 'CASA'"), u"0"_s);
}
