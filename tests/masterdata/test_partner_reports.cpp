// The partner list's reports (client sheet, products sold, the partners' export), all partners'
// work points, and the article groups of the partners' web sites.

#include "formats/xlsx_reader.h"
#include "masterdata/article/frm_articol_forma.h"
#include "masterdata/partner/frm_partener_list.h"
#include "masterdata/partner/frm_partener_rapoarte.h"
#include "platform/folders.h"
#include "shell/login_state.h"
#include "form_helpers.h"
#include "other_client.h"
#include "test_support.h"
#include "ui/data_grid.h"
#include "ui/form_registry.h"

#include <QAction>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTemporaryDir>
#include <QUuid>
#include <QTimer>
#include <gtest/gtest.h>

using masterdata::TfrmPartener;
using masterdata::TfrmPartenerExportDate;
using testing_support::clickCellButton;
using testing_support::scalar;
using testing_support::sql;
using testing_support::whenModal;
using ui::EditableDataset;
using ui::NomenclatureForm;
using namespace Qt::StringLiterals;

using testing_support::OtherClient;

namespace {

// The save dialog answered with a fixed name; what it was offered is kept.
struct SaveAs {
    // Installs its own answer in place of the save dialog for as long as the object lives. The
    // callback holds a pointer to this object, so it must not be copied or moved.
    explicit SaveAs(QString name)
    {
        previous = TfrmPartenerExportDate::setSaveDialog([this, name](QWidget *, const QString &f, const QString &p) {
            filter = f;
            proposed = p;
            return name;
        });
    }
    // The hook belongs to the class, not to one window, so without this a later export would call
    // into a destroyed object.
    ~SaveAs() { TfrmPartenerExportDate::setSaveDialog(previous); }
    TfrmPartenerExportDate::SaveDialog previous;
    // Both stay empty until the export asks for a file name.
    QString filter, proposed;
};

// Marks the partner as a client.
void addPartner(const QString &database, const QString &partener, bool discontinued = false)
{
    sql(database, u"insert into partener (partener, da_nu_client, discontinued) values (:p, true, :d)"_s,
        {{u"p"_s, partener}, {u"d"_s, discontinued}});
}

// Leaves the currency and the remaining columns to the table's defaults. The value goes in as
// val_mon; positions, where a test needs them, are inserted separately.
void addDoc(const QString &database, const QString &partener, const char *date, const char *tip, const QString &nr, double val)
{
    sql(database, u"insert into doc (data_doc, tip_doc, nr_doc, partener, val_mon) values (:d, :t, :n, :p, :v)"_s,
        {{u"d"_s, QDate::fromString(QLatin1String(date), Qt::ISODate)},
         {u"t"_s, QLatin1String(tip)},
         {u"n"_s, nr},
         {u"p"_s, partener},
         {u"v"_s, val}});
}

// Turns a cell into text, so that an empty one compares as an empty string.
QString cell(const formats::XlsxSheet &s, int row, int column)
{
    return s.value(row, column).toString();
}

} // namespace

class PartnerReports : public testing_support::ConnectedTest {
protected:
    // Looks the form up by its class name and gives null when it is not of the type asked for,
    // which is why several tests check the pointer first.
    template <typename F = NomenclatureForm>
    F *form(const QString &cls)
    {
        return qobject_cast<F *>(ui::FormRegistry::instance().get(cls));
    }
    // The partner list on one partner, as the operator finds it.
    TfrmPartener *listOn(const QString &partener)
    {
        auto *l = form<TfrmPartener>(u"TfrmPartener"_s);
        l->show();
        l->cxTextEdit_CautaPartener()->setText(partener);
        // Runs the search directly, without a key press. The row is then selected because the
        // reports started from the menu work on the current partner.
        l->CautaPartener();
        testing_support::select(l, u"partener"_s, partener);
        return l;
    }
    // Looks at the top level of the menu only. An unknown caption triggers nothing, and the test
    // then fails at its check that the window is visible.
    void menu(TfrmPartener *l, const QString &caption)
    {
        for (QAction *a : l->popupMenu()->actions())
            if (a->text() == caption)
                a->trigger();
    }
    // The partner list opened as a picker: search, choose, "Ok".
    void pickInPartnerList(const QString &partener)
    {
        // This only arranges the answer, so it must be called before the click that opens the
        // picker. The partner's name is captured by copy because this function has returned by the
        // time the picker appears.
        testing_support::whenModalOf<TfrmPartener>([=](TfrmPartener *l) {
            QDialog *d = l;
            l->cxTextEdit_CautaPartener()->setText(partener);
            // Here the search starts from the Return key, so the edit's key handling is covered
            // too. sendEvent delivers the key before it returns.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(l->cxTextEdit_CautaPartener(), &press);
            const EditableDataset &ds = l->dataset();
            int found = -1;
            for (int r = 0; r < ds.rowCount(); ++r)
                if (ds.value(r, ds.indexOf(u"partener"_s)) == partener)
                    found = r;
            // the grid shows the rows it was handed as it is next drawn, which a busy machine may
            // put off: the choice waits until the row is shown, as an operator's does
            EXPECT_TRUE(QTest::qWaitFor([&] { return found >= 0 && l->grid()->engine().positionOf(found) >= 0; }, 10000))
                << partener.toStdString();
            // Without a match the current row is left alone and the expectation above has already
            // recorded the failure.
            if (found >= 0)
                l->grid()->setCurrentSourceRow(found);
            l->okButton()->click();
            // If "Ok" did not close the picker, it is dismissed here; otherwise its modal loop
            // would go on and the test would hang.
            if (d->isVisible())
                d->reject();
        });
    }
    // Reads the dataset rather than the grid, so a filter has no effect, and returns the formatted
    // text of the field.
    static QStringList column(NomenclatureForm *f, const QString &field)
    {
        QStringList out;
        const EditableDataset &ds = f->dataset();
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.text(r, ds.indexOf(field));
        return out;
    }
};

TEST_F(PartnerReports, TheExportListsEachActivePartnerOncePerAccountAndNamesTheFileItWrote)
{
    // partner, its accounts (bank, account, currency), inactive, the rows expected (bank, currency)
    const struct {
        // The inactive partner has an account as well, so its absence from the export can come
        // only from its flag. A partner without an account still gets one row, with bank and
        // currency empty, which reads as a single space.
        QString partener;
        QList<QStringList> conturi;
        bool inactiv;
        QStringList expected;
    } cases[] = {
        {u"Export Două Conturi SRL"_s,
         {{u"Banca Ț"_s, u"RO49AAAA1B31007593840000"_s, u"EUR"_s}, {u"Banca Ș"_s, u"RO49AAAA1B31007593840001"_s, u"Lei"_s}},
         false,
         {u"Banca Ș Lei"_s, u"Banca Ț EUR"_s}},
        {u"Export Fără Cont SRL"_s, {}, false, {u" "_s}},
        {u"Export Inactiv SRL"_s, {{u"Banca Ș"_s, u"RO49AAAA1B31007593840002"_s, u"Lei"_s}}, true, {}},
    };
    // The two accounts are inserted with Banca Ț first and expected with Banca Ș first. Ordering
    // by account number or by currency would put Ț first, so the expected order is that of the
    // bank.
    for (const auto &c : cases) {
        addPartner(db.name(), c.partener, c.inactiv);
        for (const QStringList &a : c.conturi)
            sql(db.name(), u"insert into partener_banca (partener, banca, cont_banca, moneda) values (:p, :b, :c, :m)"_s,
                {{u"p"_s, c.partener}, {u"b"_s, a[0]}, {u"c"_s, a[1]}, {u"m"_s, a[2]}});
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(u"x.xlsx"_s);
    auto *w = form<TfrmPartenerExportDate>(u"TfrmPartenerExportDate"_s);
    ASSERT_TRUE(w);
    {
        // The block limits the replaced save dialog to this one click.
        SaveAs answer(file);
        w->btnExport()->click();
        EXPECT_EQ(answer.filter, u"*.xlsx"_s);
        // The proposed name carries no extension; the filter above names it.
        EXPECT_EQ(answer.proposed, platform::tempFolder() + u"ExportClientiBanca"_s);
    }
    EXPECT_EQ(h.sink->texts(), QStringList{u" Export reusit in "_s + file});
    // The export leaves its dataset closed, so the next one has to read the data afresh.
    EXPECT_FALSE(w->dataset().isOpen());

    // Reads the written file back, so the check covers the file's contents and not just the
    // message.
    const formats::XlsxSheet s = formats::readXlsxFirstSheet(file);
    // Maps each caption in the first row to its column, so the test does not depend on the order
    // of the columns.
    QHash<QString, int> at;
    for (int c = 0; c < s.columnCount(); ++c)
        at.insert(cell(s, 0, c), c);
    // Must stop the test here: the lookups below use operator[], which for a missing caption would
    // insert 0 and quietly read the first column.
    ASSERT_TRUE(at.contains(u"partener"_s) && at.contains(u"banca"_s) && at.contains(u"moneda"_s));
    for (const auto &c : cases) {
        QStringList rows;
        // Starts at 1 to skip the captions. Rows of other partners are passed over, so the
        // database may hold more of them.
        for (int r = 1; r < s.rowCount(); ++r)
            if (cell(s, r, at[u"partener"_s]) == c.partener)
                rows << cell(s, r, at[u"banca"_s]) + u' ' + cell(s, r, at[u"moneda"_s]);
        // Compares whole lists, so a doubled row or a wrong order fails as well as a missing one.
        EXPECT_EQ(rows, c.expected) << c.partener.toStdString();
    }
}

TEST_F(PartnerReports, AnExportThatCannotBeWrittenSaysWhyAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folders nu/exista are never created, so the file cannot be opened for writing.
    const QString file = dir.filePath(u"nu/exista/x.xlsx"_s);
    auto *w = form<TfrmPartenerExportDate>(u"TfrmPartenerExportDate"_s);
    {
        SaveAs answer(file);
        w->btnExport()->click();
    }
    // One message means that no success text follows the error.
    ASSERT_EQ(h.sink->shown.size(), 1u);
    const QString text = h.sink->shown[0].text;
    EXPECT_TRUE(text.startsWith(u" Eroare la export in xlsx EFCreateError cu mesajul:  Nu se poate crea fisierul"_s))
        << text.toStdString();
    // The message shows the path with the platform's own separators, so the expected path is
    // converted before the comparison.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
    EXPECT_FALSE(QFile::exists(file));
}

// Two connections build a sheet for different partners, and each must go on reading its own.
TEST_F(PartnerReports, EachClientProgramReadsTheClientSheetItBuilt)
{
    const QString a = u"Fișă Client A SRL"_s, b = u"Fișă Client B SRL"_s;
    addPartner(db.name(), a);
    addPartner(db.name(), b);
    addDoc(db.name(), a, "2031-02-01", "FactCI", u"FSA1"_s, 100);
    // The payment of 40 dated nine days after the invoice; the doc_fin row below sets it against
    // FSA1.
    addDoc(db.name(), a, "2031-02-10", "ExtrInc", u"FSA2"_s, 40);
    addDoc(db.name(), a, "2031-02-03", "FactCI", u"FSA3"_s, 9);
    sql(db.name(), u"update doc set data_anulare = localtimestamp where nr_doc = 'FSA3'"_s); // cancelled: left out
    sql(db.name(), u"insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin) "
                   "values ('2031-02-10', 'ExtrInc', 'FSA2', '2031-02-01', 'FactCI', 'FSA1', 40)"_s);
    addDoc(db.name(), b, "2031-02-05", "FactCI", u"FSB1"_s, 70);

    // The second connection builds its sheet for partner B before ours exists, so a shared sheet
    // would show up in the very first comparison.
    OtherClient other(db.name());
    other.exec(u"select o_fisa_client('%1')"_s.arg(b));

    menu(listOn(a), u"FisaClient"_s);
    auto *sheet = form(u"TfrmFisaClientS"_s);
    ASSERT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->isModal());
    // The second figure is the balance after the payment: 100 - 40 = 60. Had the cancelled FSA3
    // counted, there would be a third row and the balance would be 9 higher.
    const QStringList ours = {u"FSA1 100.00"_s, u"FSA2 60.00"_s};
    // Names a row by its payment number or, when that is empty, by its invoice number, and adds
    // the balance. The columns are read again at each call, so the same lambda serves after the
    // refresh.
    auto rows = [&] {
        QStringList out;
        const QStringList inc = column(sheet, u"nr_doc_inc"_s), doc = column(sheet, u"nr_doc"_s), sold = column(sheet, u"sold"_s);
        for (int r = 0; r < doc.size(); ++r)
            out << (inc[r].isEmpty() ? doc[r] : inc[r]) + u' ' + QString::number(QString(sold[r]).replace(u',', u'.').toDouble(), 'f', 2);
        return out;
    };
    EXPECT_EQ(rows(), ours);

    // the other program's sheet is its own, and stays so after ours is built again
    QSqlQuery q = other.exec(u"select nr_doc from fisa_client order by rand"_s);
    QStringList theirs;
    while (q.next())
        theirs << q.value(0).toString();
    // Our sheet for partner A has been built since, yet the other connection still finds its own
    // single invoice.
    EXPECT_EQ(theirs, QStringList{u"FSB1"_s});
    other.exec(u"select o_fisa_client('%1')"_s.arg(b));
    // Reads our sheet again after the other side has rebuilt its own; FSB1 would appear here if
    // the two shared rows.
    sheet->dataset().refresh();
    EXPECT_EQ(rows(), ours);
    sheet->close();
}

// Both articles are sold on the same invoice in the same quantity, so the stock flag is the one
// thing that can separate them.
TEST_F(PartnerReports, ProductsSoldListsThePartnersStockArticlesOnly)
{
    const QString p = u"Produse Vândute SRL"_s;
    addPartner(db.name(), p);
    // Both are stock articles at first; the second loses its flag below.
    const db::RowSet arts = sql(db.name(), u"select articol from articol where da_nu_stocabil order by articol limit 2"_s);
    // The next statement reads the second row, so the test cannot go on with fewer than two.
    ASSERT_EQ(arts.rowCount(), 2);
    sql(db.name(), u"update articol set da_nu_stocabil = false where articol = :a"_s, {{u"a"_s, arts.value(1, 0)}});
    addDoc(db.name(), p, "2031-02-01", "FactCI", u"PV1"_s, 0);
    for (int i = 0; i < 2; ++i)
        sql(db.name(), u"insert into doc_poz (data_doc, tip_doc, nr_doc, scv, articol, cant, pret) values ('2031-02-01', 'FactCI', 'PV1', :s, :a, 3, 5)"_s,
            {{u"s"_s, i + 1}, {u"a"_s, arts.value(i, 0)}});

    menu(listOn(p), u"ProduseVandute"_s);
    auto *f = form(u"TfrmProduseVandute"_s);
    ASSERT_TRUE(f->isVisible());
    EXPECT_EQ(column(f, u"articol"_s), QStringList{arts.value(0, 0).toString()});
    const QStringList sold = column(f, u"cant_vandut"_s);
    // Guards the access to the first element below.
    ASSERT_EQ(sold.size(), 1);
    EXPECT_EQ(sold[0].toDouble(), 3.0);
    f->close();
}

// The list is opened without choosing a partner, since this window shows the same brackets whoever
// is selected.
TEST_F(PartnerReports, CommissionsByDaysLateOpenWithoutOkAndShowEveryRow)
{
    auto *l = form<TfrmPartener>(u"TfrmPartener"_s);
    l->show();
    menu(l, u"ComisioanePeZileIntarziere"_s);
    auto *f = form(u"TfrmComisNrZileInt"_s);
    ASSERT_TRUE(f->isVisible());
    // Unlike the client sheet, this window does not block the list, and without "Ok" it cannot be
    // taken for a picker.
    EXPECT_FALSE(f->isModal());
    EXPECT_FALSE(f->okButton()->isVisible());
    EXPECT_EQ(testing_support::shown(f, u"nr_zile_int"_s), (QStringList{u"30"_s, u"60"_s, u"90"_s, u"180"_s}));
    f->close();
}

TEST_F(PartnerReports, TheWorkPointsPickersCopyTheirFields)
{
    auto *f = form(u"TfrmPartener_punct_lucru"_s);
    f->show();
    ASSERT_GT(f->dataset().rowCount(), 0);
    // These two values identify the work point in the table. They are taken before any picker runs
    // and serve to read the stored row back.
    const QString partener = f->dataset().field(u"partener"_s).toString();
    const QString punct = f->dataset().field(u"partener_punct_lucru"_s).toString();

    // the button's column, its picker, the picker's fields and where they go
    const struct {
        QString field, picker;
        // The lists are paired by position: the picker's from[i] goes into the work point's to[i].
        // The locality picker fills four columns at once, and its cod_judet lands in
        // adr_pl_cod_iso_judet.
        QStringList from, to;
    } cases[] = {
        {u"adr_pl_localitate"_s, u"Tfrmlocalitate_judet_tara"_s,
         {u"localitate"_s, u"cod_iso_tara"_s, u"cod_judet"_s, u"judet"_s},
         {u"adr_pl_localitate"_s, u"adr_pl_cod_iso_tara"_s, u"adr_pl_cod_iso_judet"_s, u"adr_pl_judet"_s}},
        {u"magazie_pl"_s, u"TfrmMagazie"_s, {u"magazie"_s}, {u"magazie_pl"_s}},
        {u"localit_punct_lucru"_s, u"TfrmLocalitate"_s, {u"localit"_s}, {u"localit_punct_lucru"_s}},
        {u"gr_partener_pl"_s, u"TfrmGr_Partener"_s, {u"gr_partener"_s}, {u"gr_partener_pl"_s}},
    };
    for (const auto &c : cases) {
        // Filled by the answer below with the values of the row it chose; it stays empty if no row
        // was suitable.
        QStringList chosen;
        // The picker reads its rows as it is shown, and the wait for them lets timers run: the
        // answer waits until the rows are there, as an operator does.
        std::function<void(QDialog *, int)> answer = [&](QDialog *d, int tries) {
            auto *p = qobject_cast<NomenclatureForm *>(d);
            ASSERT_TRUE(p) << c.picker.toStdString();
            // Gives up waiting after 1000 tries of 10 ms, about ten seconds. The timer is bound to
            // the dialog, so it cannot fire once the dialog is destroyed, and answer outlives it
            // because the click below does not return while the dialog is open.
            if (p->grid()->engine().rows().empty() && tries < 1000) {
                QTimer::singleShot(10, d, [&answer, d, tries] { answer(d, tries + 1); });
                return;
            }
            EXPECT_EQ(p->spec().className, c.picker);
            // a shown row with every copied field filled and the first unlike the work point's
            const EditableDataset &ds = p->dataset();
            for (int r : p->grid()->engine().rows()) {
                QStringList values;
                for (const QString &from : c.from)
                    values << ds.text(r, ds.indexOf(from));
                // A blank value would not prove that its field was copied, and a first value equal
                // to the present one would hide a copy that never happened. So if the work point
                // is already in a given locality, rows of that locality are skipped.
                if (!values.contains(QString()) && values[0] != f->dataset().field(c.to[0]).toString()) {
                    p->grid()->setCurrentSourceRow(r);
                    chosen = values;
                    break;
                }
            }
            p->okButton()->click();
            if (d->isVisible())
                d->reject();
        };
        // Has to be set before the click, which blocks until the picker is closed.
        whenModal([&](QDialog *d) { answer(d, 0); });
        clickCellButton(f, c.field);
        // Fails both when no row was suitable and when the picker never opened. It is needed here
        // because an ASSERT inside the callback leaves the callback alone, not the test.
        ASSERT_FALSE(chosen.isEmpty()) << c.picker.toStdString();
        // The copied fields are only in the dataset until this writes them, and the check below
        // reads the table.
        f->Commit();
        QStringList stored;
        // A column name cannot be a bound value, so it is put into the text; it comes from the
        // fixed table above.
        for (const QString &to : c.to)
            stored << scalar(db.name(), u"select %1 from partener_punct_lucru where partener = :p and partener_punct_lucru = :w"_s.arg(to),
                             {{u"p"_s, partener}, {u"w"_s, punct}})
                          .toString();
        EXPECT_EQ(stored, chosen) << c.field.toStdString();
    }

    // the partner comes from the partner list's choice
    const QString other = u"Alt Partener Punct SRL"_s;
    addPartner(db.name(), other);
    pickInPartnerList(other);
    clickCellButton(f, u"partener"_s);
    f->Commit();
    // The query finds a row only if the work point now stands under the new partner. Otherwise the
    // result is empty and differs from the name.
    EXPECT_EQ(scalar(db.name(), u"select partener from partener_punct_lucru where partener_punct_lucru = :w and partener = :p"_s,
                     {{u"w"_s, punct}, {u"p"_s, other}})
                  .toString(),
              other);
}

TEST_F(PartnerReports, TheSiteGroupPickerFillsBothColumnsOfTheArticlesRow)
{
    // This flag is part of the global login state, which outlives the test, so the last statement
    // sets it back.
    shell::gl().glda_nu_adaugare_articol = true;
    const QString articol = scalar(db.name(), u"select articol from articol order by articol desc limit 1"_s).toString();
    // Leaves the article without groups, so the single row found at the end must be the one added
    // here.
    sql(db.name(), u"delete from articol_site_gr_art where articol = :a"_s, {{u"a"_s, articol}});
    auto *card = ui::FormRegistry::instance().get<masterdata::TfrmArticolForma>(u"TfrmArticolForma"_s);
    ASSERT_TRUE(card->loadArticol(articol, false));
    card->show();

    // Kept outside the callbacks so that both windows can be examined after they have closed.
    NomenclatureForm *groups = nullptr, *window = nullptr;
    // Set by the last steps of the outer callback. A failed ASSERT in there returns from the
    // callback only, and this flag lets the test body notice it.
    bool worked = false;
    // The callbacks are nested as the windows are: the outer one runs while the groups window is
    // open and prepares the answer to the picker before clicking the button that opens it.
    whenModal([&](QDialog *d) {
        auto *w = window = qobject_cast<NomenclatureForm *>(d);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->spec().className, u"TfrmArticolGrupaLaPartener"_s);
        whenModal([&](QDialog *p) {
            groups = qobject_cast<NomenclatureForm *>(p);
            ASSERT_TRUE(groups);
            testing_support::select(groups, u"gr_art"_s, u"Papetărie"_s);
            groups->okButton()->click();
        });
        // The picker writes into the current row, so there must be a new one to receive the
        // partner and the group.
        w->dataset().append(); // the navigator's "+"
        clickCellButton(w, u"partener"_s);
        w->Commit();
        worked = true;
        // Closing the window ends its modal loop and lets the click on the card's button return.
        d->close();
    });
    card->button(u"GrLaPartener"_s)->click();
    ASSERT_TRUE(worked);
    const db::RowSet row = sql(db.name(), u"select partener, gr_art from articol_site_gr_art where articol = :a"_s, {{u"a"_s, articol}});
    ASSERT_EQ(row.rowCount(), 1);
    // The test never names this partner to the picker: it chose a row by its group, and the
    // partner came along with it.
    EXPECT_EQ(row.value(0, 0).toString(), u"ALFA COMERȚ SRL"_s);
    EXPECT_EQ(row.value(0, 1).toString(), u"Papetărie"_s);
    // both lists are read again when next opened
    ASSERT_TRUE(groups);
    EXPECT_FALSE(groups->dataset().isOpen());
    EXPECT_FALSE(window->dataset().isOpen());
    shell::gl().glda_nu_adaugare_articol = false;
}
