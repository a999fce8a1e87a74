/*
 * Checks barcode encoding, price rounding, the copies question and the printing of article labels,
 * both from the bulk window and from the article card. The print tests share one path: a temporary
 * working folder supplies the label projects, setLabelPdfOutput names the PDF, a button or
 * LabelRenderer writes it, and external tools then read its page count, text and barcodes back.
 * Message texts are gathered by the harness sink and input boxes are answered by a hook. Output
 * path, hook, current folder, shell and login state are process-wide, so whoever sets one has to
 * put it back before the next test runs.
 */
#include "../services/soap_fakes.h"
#include "formats/barcode.h"
#include "masterdata/article/frm_articol_forma.h"
#include "masterdata/article/frm_articol_list.h"
#include "masterdata/article/frm_listare_etichete.h"
#include "masterdata/article/label_project.h"
#include "masterdata/article/label_renderer.h"
#include "platform/errors.h"
#include "platform/input_box.h"
#include "platform/shell.h"
#include "shell/login_state.h"
#include "test_support.h"
#include "ui/form_registry.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace masterdata;
using formats::BarcodeEncoder;
using formats::Symbology;
using testing_support::scalar;
using testing_support::sql;
using namespace Qt::StringLiterals;

namespace {

// The twelve digits 594123456789 give 29 + 3 x 34 = 131, so the check digit is 9 and the code is a
// valid EAN-13.
const QString ean13 = u"5941234567899"_s; // a company code as the barcode generator hands it out
// Seven digits weighted 3, 1, 3... give 86, so the check digit 4 makes this a valid EAN-8.
const QString ean8 = u"96385074"_s;
// Same first twelve digits as ean13, but ending in 3 where the sum calls for 9. It has the length
// of an EAN-13 without being one.
const QString badCheck = u"5941234567893"_s;
const QString code128 = u"ART-0042/b"_s;

// Runs a tool to its end and returns only its standard output; exit code and error output are not
// looked at. A program that cannot be started also makes waitForFinished return false, so a tool
// absent from the PATH shows up as "(timed out)" too.
QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return u"(timed out)"_s;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The codes zbarimg reads on every page of a PDF rasterised at a resolution, as "SYMBOLOGY:text".
QStringList decoded(const QString &pdf, int dpi)
{
    // The page images live in this folder and vanish with it on return.
    QTemporaryDir dir;
    run(u"pdftoppm"_s, {u"-r"_s, QString::number(dpi), u"-gray"_s, u"-png"_s, pdf, dir.filePath(u"p"_s)});
    QStringList pages = QDir(dir.path()).entryList({u"p*.png"_s}, QDir::Files, QDir::Name);
    QStringList codes;
    for (const QString &page : pages)
        codes << run(u"zbarimg"_s, {u"-q"_s, dir.filePath(page)}).split(u'\n', Qt::SkipEmptyParts);
    // Sorted by text, so the result does not depend on where a label sits on the page. Expected
    // lists must be written in this order: "CODE-128:" before "EAN-13:" before "EAN-8:".
    // Duplicates stay in, which lets callers compare the size with a label count.
    codes.sort();
    return codes;
}

// Reads the number after "Pages:" in pdfinfo's output. Without such a line, as when the PDF does
// not exist, the result is -1, which matches no expected count.
int pages(const QString &pdf)
{
    for (const QString &line : run(u"pdfinfo"_s, {pdf}).split(u'\n'))
        if (line.startsWith(u"Pages:"))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The final "-" sends the text to standard output, the only channel run() returns. Line breaks
// follow the layout, so a search for a long phrase may need simplified() first.
QString pdfText(const QString &pdf) { return run(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, pdf, u"-"_s}); }

// Builds one label row with the field names the reports read. Prices left out stay null variants,
// which formatDecimal prints as empty text; id is 1 in every row, so it cannot tell rows apart.
QVariantMap record(const QString &articol, const QString &cod, const QVariant &pret = {}, const QVariant &cuTva = {})
{
    return {{u"id"_s, 1}, {u"articol"_s, articol}, {u"cod_bare"_s, cod}, {u"pret"_s, pret},
            {u"pret_cu_tva"_s, cuTva}, {u"um"_s, u"buc"_s}};
}

// A working folder holding the demo's label projects under names of another case.
class WorkingFolder {
public:
    // Makes the temporary folder current, because projects are looked up as rpt_kuv/<name>
    // relative to it. With false the folder starts empty, for tests that need a project to be
    // absent or to write their own.
    explicit WorkingFolder(bool withProjects = true)
    {
        m_previous = QDir::currentPath();
        if (withProjects) {
            QDir(m_dir.path()).mkdir(u"RPT_KUV"_s);
            // The copies differ in case from the names that tests load, such as Rv_Etichete, so on
            // a case-sensitive file system they are found only if the lookup ignores case.
            QFile::copy(QStringLiteral(KUV_DEMO_DIR "/rpt_kuv/Rv_Etichete.json"), m_dir.filePath(u"RPT_KUV/rv_etichete.JSON"_s));
            QFile::copy(QStringLiteral(KUV_DEMO_DIR "/rpt_kuv/Rv_Retail.json"), m_dir.filePath(u"RPT_KUV/RV_RETAIL.json"_s));
        }
        QDir::setCurrent(m_dir.path());
    }
    // The old folder is made current again before m_dir, destroyed after this body, deletes the
    // temporary one. Clearing the PDF output keeps later prints from aiming at a path that is
    // gone.
    ~WorkingFolder()
    {
        QDir::setCurrent(m_previous);
        setLabelPdfOutput({});
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The parent folder has to exist already, since opening a file for writing does not create
    // folders. A failed assertion leaves only this helper; the calling test goes on.
    void write(const QString &name, const QByteArray &text) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace

// Auto picks an EAN only when length and check digit both fit. badCheck has 13 digits but a wrong
// last one, and 9638507 is an EAN-8 short of its check digit, so both fall back to Code 128. A
// forced symbology wins even over a valid EAN-13.
TEST(Barcode, TheSymbologyFollowsTheCodeUnlessTheLayoutForcesOne)
{
    const struct {
        QString text;
        Symbology forced, expected;
    } cases[] = {
        {ean13, Symbology::Auto, Symbology::Ean13},
        {ean8, Symbology::Auto, Symbology::Ean8},
        {badCheck, Symbology::Auto, Symbology::Code128},
        {u"9638507"_s, Symbology::Auto, Symbology::Code128},
        {code128, Symbology::Auto, Symbology::Code128},
        {ean13, Symbology::Code128, Symbology::Code128},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BarcodeEncoder::encode(c.text, c.forced).symbology, c.expected) << c.text.toStdString();
    // An EAN-13 is 3 + 42 + 5 + 42 + 3 = 95 modules wide and an EAN-8 is 3 + 28 + 5 + 28 + 3 = 67:
    // guards, two halves of seven modules a digit, and the centre. Quiet zones are not part of the
    // count.
    EXPECT_EQ(BarcodeEncoder::encode(ean13).modules.size(), 95u);
    EXPECT_EQ(BarcodeEncoder::encode(ean8).modules.size(), 67u);
}

// The message quotes the code and the symbology that was tried. Under Auto that is Code 128, the
// fallback, so both the text with Ș and the empty text name it.
TEST(Barcode, ACodeItsSymbologyCannotCarryIsNamed)
{
    const struct {
        QString text;
        Symbology forced;
        QString message;
    } cases[] = {
        {badCheck, Symbology::Ean13, u"Codul de bare \"5941234567893\" nu poate fi scris in EAN-13"_s},
        {code128, Symbology::Ean8, u"Codul de bare \"ART-0042/b\" nu poate fi scris in EAN-8"_s},
        {u"ȘURUB"_s, Symbology::Auto, u"Codul de bare \"ȘURUB\" nu poate fi scris in Code 128"_s},
        {u""_s, Symbology::Auto, u"Codul de bare \"\" nu poate fi scris in Code 128"_s},
    };
    for (const auto &c : cases) {
        try {
            BarcodeEncoder::encode(c.text, c.forced);
            // Reached only if encode() returned, so a code accepted by mistake fails the test
            // instead of passing unnoticed.
            ADD_FAILURE() << c.text.toStdString();
        } catch (const platform::KuvError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

// Halves go away from zero on both sides: 12.495 becomes 12.50 and -0.005 becomes -0.01. The
// double 12.495 has no exact binary form, yet must print like the text "12.495". -0.004 rounds to
// zero and must lose its sign, and a null value prints as nothing, not as 0.00.
TEST(LabelFormat, PricesPrintWithTwoDecimalsHalvesAwayFromZero)
{
    const struct {
        QVariant value;
        QString expected;
    } cases[] = {
        {u"12.5"_s, u"12.50"_s},   {u"12.495"_s, u"12.50"_s}, {12.495, u"12.50"_s},  {u"9.995"_s, u"10.00"_s},
        {u"-0.005"_s, u"-0.01"_s}, {u"-0.004"_s, u"0.00"_s},  {u"10.9000"_s, u"10.90"_s}, {QVariant(), u""_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatDecimal(c.value, 2), c.expected) << c.value.toString().toStdString();
}

// Separates two ways of getting no number: a bad answer shows one message, a cancelled box shows
// none, and both return nullopt. Blanks around the number are accepted, so " 3 " counts as 3.
TEST(LabelCopies, OnlyOneToNineThousandNineHundredNinetyNineIsTaken)
{
    testing_support::Harness h;
    const struct {
        std::optional<QString> answer;
        std::optional<int> copies;
        bool refused;
    } cases[] = {
        {u"1"_s, 1, false},     {u" 3 "_s, 3, false}, {u"9999"_s, 9999, false}, {u"0"_s, std::nullopt, true},
        {u"-2"_s, std::nullopt, true}, {u"10000"_s, std::nullopt, true}, {u"doi"_s, std::nullopt, true},
        {std::nullopt, std::nullopt, false},
    };
    for (const auto &c : cases) {
        QStringList asked;
        platform::setInputBoxHook([&](const QString &caption, const QString &prompt, const QString &initial) {
            asked << caption + u'|' + prompt + u'|' + initial;
            return c.answer;
        });
        // The sink keeps messages from earlier rows, so each row is judged by how many it adds.
        const size_t before = h.sink->shown.size();
        EXPECT_EQ(askLabelCopies(u"Numar Perechi ?"_s), c.copies) << c.answer.value_or(u"(cancel)"_s).toStdString();
        EXPECT_EQ(h.sink->shown.size() - before, c.refused ? 1u : 0u);
        EXPECT_EQ(asked, QStringList{u"Listare Cod Bare|Numar Perechi ?|1"_s});
    }
    // The hook refers to variables of the loop above, so it must not outlive them.
    platform::setInputBoxHook({});
}

// The four records cover each outcome of the automatic choice: valid EAN-13, valid EAN-8, plain
// text, and thirteen digits with a wrong check digit that must come back as Code 128. Reading at
// 203 dpi as well as 300 catches bars too narrow for the coarser raster.
TEST(LabelPdf, EveryCodeIsReadBackWithItsSymbologyAtBothPrinterResolutions)
{
    WorkingFolder folder;
    const QString longName = u"Cafea boabe Șerbănești și fiii "_s.repeated(9) + u"capăt"_s; // 280 characters
    // Both connection names are listed so that the same records can feed either report of the
    // project.
    const LabelData data{{u"RvdsEtichete"_s, u"RvdsNIRCod_Bare"_s},
                         {record(longName, ean13, u"10.50"_s, u"12.50"_s), record(u"Ceai verde"_s, ean8),
                          record(u"Șurub M6"_s, code128), record(u"Țeavă"_s, badCheck)}};
    const LabelProject project = LabelProject::load(u"Rv_Etichete"_s);
    for (int report = 0; report < 2; ++report) {
        const QString pdf = folder.path(u"etichete%1.pdf"_s.arg(report));
        LabelRenderer(project.reportAt(report)).writePdf(data, pdf);
        EXPECT_EQ(pages(pdf), 1);
        for (int dpi : {300, 203})
            EXPECT_EQ(decoded(pdf, dpi), (QStringList{u"CODE-128:"_s + badCheck, u"CODE-128:"_s + code128,
                                                      u"EAN-13:"_s + ean13, u"EAN-8:"_s + ean8}))
                << report << " at " << dpi;
        const QString text = pdfText(pdf).simplified();
        EXPECT_TRUE(text.contains(u"Șurub M6"_s) && text.contains(u"Țeavă"_s)) << text.toStdString();
        // "capăt" stands only at the very end of the long name, so finding it shows the name was
        // not cut off.
        EXPECT_TRUE(text.contains(u"capăt"_s)) << "the whole name is on the label: " << text.toStdString();
    }
}

// On the roll each label is a page of its own, so 3 labels give 3 pages. The first sheet report
// takes 24 labels on a page: 24 stay on one and the 25th opens a second. The other sheet report
// needs a second page at 31.
TEST(LabelPdf, LabelAndPageCountsFollowRollAndSheet)
{
    WorkingFolder folder;
    const LabelProject retail = LabelProject::load(u"Rv_Retail"_s);
    const LabelProject etichete = LabelProject::load(u"Rv_Etichete"_s);
    const struct {
        const LabelReport &report;
        QString connection;
        int labels, pages;
    } cases[] = {
        {retail.report(u"Cod_Bare"_s), u"RvdsCod_Bare"_s, 3, 3},
        {retail.report(u"Eticheta"_s), u"RvdsCod_Bare"_s, 1, 1},
        {etichete.reportAt(0), u"RvdsEtichete"_s, 24, 1},
        {etichete.reportAt(0), u"RvdsEtichete"_s, 25, 2},
        {etichete.reportAt(1), u"RvdsNIRCod_Bare"_s, 31, 2},
    };
    for (const auto &c : cases) {
        LabelData data{{c.connection}, {}};
        // every label its own code, so that each one read back counts
        for (int i = 1; i <= c.labels; ++i) {
            // Seven digits plus the check digit make an EAN-8: for i = 1 the digits 1000001 sum to
            // 6 when weighted, so the code is 10000014. All label counts used here keep the number
            // at seven digits.
            const QString digits = u"%1"_s.arg(1000000 + i);
            data.records << record(u"Articol %1"_s.arg(i), digits + QString::number(BarcodeEncoder::eanCheckDigit(digits)));
        }
        const QString pdf = folder.path(u"n.pdf"_s);
        LabelRenderer(c.report).writePdf(data, pdf);
        EXPECT_EQ(pages(pdf), c.pages) << c.report.name.toStdString() << " " << c.labels;
        EXPECT_EQ(decoded(pdf, 203).size(), c.labels) << c.report.name.toStdString() << " " << c.labels;
    }
}

// Three articles with different price and code situations. A has pret_amanunt 12.5, which must win
// over 10.00 plus 19 %, that is 11.90. B has none, so its price is computed as 10 x 1.09 = 10.90.
// C has no cod_bare and must not be listed at all.
class BulkLabels : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        ConnectedTest::SetUp();
        sql(db.name(), uR"sql(
            insert into articol (articol, cod_bare, pret_vanz_lei, pret_amanunt, proc_tva, um) values
                ('A etichetă', '5941234567899', 10.00, 12.5, 19, 'buc'),
                ('B etichetă', 'ART-0042/b', 10, null, 9, 'kg'),
                ('C etichetă', null, 7, null, 19, 'buc'))sql"_s);
        form = ui::FormRegistry::instance().get<TfrmListareArticol_etichete_cod_bare>(
            u"TfrmListareArticol_etichete_cod_bare"_s);
        ASSERT_NE(form, nullptr);
    }
    // Searches the rows by article name and returns -1 if it is not among them. Look the row up
    // again after each show() instead of keeping the index.
    int rowOf(const QString &articol)
    {
        const db::RowSet &rows = form->dsArtCodBare().rows();
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.text(r, u"articol"_s) == articol)
                return r;
        return -1;
    }
    // Joins names and codes into one string, used to compare the table before and after printing.
    // Concatenating a null code gives null, which string_agg skips, so C does not appear in it.
    QString articles() { return scalar(db.name(), u"select string_agg(articol || cod_bare, ',' order by articol) from articol"_s).toString(); }
    TfrmListareArticol_etichete_cod_bare *form = nullptr;
};

// Runs through one session of the window: tick, print both kinds of label, then hide and show. The
// table must be unchanged after printing, and the ticks must be gone after the second show.
TEST_F(BulkLabels, TickedArticlesPrintTheirPricesAndTheTicksLiveOnlyUntilTheNextShow)
{
    WorkingFolder folder;
    const QString before = articles();
    form->show();
    ASSERT_GE(rowOf(u"A etichetă"_s), 0);
    ASSERT_GE(rowOf(u"B etichetă"_s), 0);
    EXPECT_EQ(rowOf(u"C etichetă"_s), -1);
    form->dsArtCodBare().setTicked(rowOf(u"A etichetă"_s), true);
    // Ticks the second row through the model's check role, the way a view does, so both ways of
    // ticking are covered.
    form->dsArtCodBare().setData(form->dsArtCodBare().index(rowOf(u"B etichetă"_s), form->dsArtCodBare().tickColumn()),
                                 Qt::Checked, Qt::CheckStateRole);

    const QString pdf = folder.path(u"eticheta.pdf"_s);
    setLabelPdfOutput(pdf);
    form->btnListeazaEticheta()->click();
    // Stops here if a message was shown, since the checks on records and PDF below would then only
    // repeat that failure.
    ASSERT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
    QStringList prices;
    for (const QVariantMap &r : form->dsCod_bare().records)
        prices << r.value(u"articol"_s).toString() + u'=' + formatDecimal(r.value(u"pret_cu_tva"_s), 2);
    EXPECT_EQ(prices, (QStringList{u"A etichetă=12.50"_s, u"B etichetă=10.90"_s}));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"12.50 lei"_s) && text.contains(u"10.90 lei"_s)) << text.toStdString();

    // The next print writes to the same path; with the old file gone, the codes read below can
    // only come from the second button. No row is ticked again, so the ticks must have survived
    // the first print.
    QFile::remove(pdf);
    form->btnListeazaCB()->click();
    EXPECT_EQ(decoded(pdf, 300), (QStringList{u"CODE-128:ART-0042/b"_s, u"EAN-13:5941234567899"_s}));
    EXPECT_EQ(articles(), before);

    form->hide();
    form->show();
    for (int r = 0; r < form->dsArtCodBare().rowCount(); ++r)
        EXPECT_FALSE(form->dsArtCodBare().ticked(r));
    // Removed again so that the file's absence after the click proves that nothing was printed.
    QFile::remove(pdf);
    form->btnListeazaEticheta()->click();
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing ticked, nothing printed";
}

// Each row breaks printing at another point: no project at all, a project without the report named
// Eticheta, a project with one report where the barcode button needs the second, and a code with Ș
// that Code 128 cannot carry. The message counts reports from 1, while reportAt() counts from 0.
TEST_F(BulkLabels, AMissingProjectOrReportOrAnUnprintableCodeIsNamedAndNothingPrints)
{
    sql(db.name(), u"insert into articol (articol, cod_bare, pret_vanz_lei, proc_tva) values ('D șurub', 'ȘURUB-6', 1, 19)"_s);
    const struct {
        bool projects;
        QByteArray ownProject;
        QString articol;
        QPushButton *(TfrmListareArticol_etichete_cod_bare::*button)() const;
        QString message;
    } cases[] = {
        {false, {}, u"A etichetă"_s, &TfrmListareArticol_etichete_cod_bare::btnListeazaEticheta,
         u"Proiectul de etichete rpt_kuv/Rv_Etichete nu exista"_s},
        {false, R"({"reports": [{"name": "Pret", "connection": "RvdsEtichete", "geometry": {"kind": "roll", "label": [50, 30]}, "items": []}]})",
         u"A etichetă"_s, &TfrmListareArticol_etichete_cod_bare::btnListeazaEticheta,
         u"Raportul Eticheta nu exista in proiectul de etichete rpt_kuv/Rv_Etichete"_s},
        {false, R"({"reports": [{"name": "Eticheta", "connection": "RvdsEtichete", "geometry": {"kind": "roll", "label": [50, 30]}, "items": []}]})",
         u"A etichetă"_s, &TfrmListareArticol_etichete_cod_bare::btnListeazaCB,
         u"Proiectul de etichete rpt_kuv/Rv_Etichete nu are raportul cu numarul 2"_s},
        {true, {}, u"D șurub"_s, &TfrmListareArticol_etichete_cod_bare::btnListeazaCB,
         u"Codul de bare \"ȘURUB-6\" nu poate fi scris in Code 128"_s},
    };
    for (const auto &c : cases) {
        WorkingFolder folder(c.projects);
        if (!c.ownProject.isEmpty()) {
            // An empty name gives the temporary folder itself. The subfolder has to be made first
            // because write() does not create it.
            QDir(folder.path({})).mkdir(u"rpt_kuv"_s);
            folder.write(u"rpt_kuv/Rv_Etichete.json"_s, c.ownProject);
        }
        const QString pdf = folder.path(u"out.pdf"_s);
        setLabelPdfOutput(pdf);
        // Hiding and showing drops the ticks of the previous row and reads the articles again,
        // which also brings in the one inserted at the start of this test.
        form->hide();
        form->show();
        // A, whose code is printable, is ticked in every row. In the last one it stands beside the
        // bad code, so a single unprintable label must hold back the whole PDF.
        form->dsArtCodBare().setTicked(rowOf(u"A etichetă"_s), true);
        form->dsArtCodBare().setTicked(rowOf(c.articol), true);
        h.sink->shown.clear();
        (form->*c.button)()->click();
        EXPECT_EQ(h.sink->texts(), QStringList{c.message});
        EXPECT_FALSE(QFile::exists(pdf)) << c.message.toStdString();
    }
}

// The entry is looked up by its full caption, so rewording the menu text makes this test fail at
// the null check.
TEST_F(BulkLabels, TheArticleListOpensTheWindowFromItsPopup)
{
    auto *list = ui::FormRegistry::instance().get<TfrmArticol>(u"TfrmArticol"_s);
    ASSERT_NE(list, nullptr);
    QAction *entry = list->menuAction(u"Listare etichete si coduri bare pentru articole cu coduri bare"_s);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
}

namespace {

// Arms a callback for the next modal dialog. It must be called before the click that opens the
// dialog, because that click does not return until the dialog closes; the timer fires inside the
// dialog's own event loop. Polling goes on until a dialog appears, so arm it only where one is
// expected.
void whenModal(std::function<void(QDialog *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Stopped before fn runs, so that events handled inside fn cannot start the callback a
            // second time.
            timer->stop();
            timer->deleteLater();
            fn(d);
            // A callback that leaves the dialog open would block the test for good, so it is
            // closed as cancelled.
            if (d->isVisible())
                d->reject();
        }
    });
    timer->start();
}

// Stands in for the platform shell: nothing is opened, only the file name is noted. The folder is
// dropped because it is a temporary one that differs from run to run.
class OpenedFiles : public platform::Shell {
public:
    QStringList files;
    int execute(QWidget *, const QString &, const QString &file, const QString &) override
    {
        files << QFileInfo(file).fileName();
        return 42;
    }
};

} // namespace

// The card's labels: its local labels over the card's row, its service label over the stored row.
class CardLabels : public testing_support::ConnectedTest {
protected:
    // Starts each test without templates and with the card on one article. Its name holds
    // apostrophes, hence the bound parameters. With pret_vanz_lei 10.50, 19 % and no pret_amanunt,
    // the price with tax is 12.495, a case that shows how halves are rounded.
    void SetUp() override
    {
        ConnectedTest::SetUp();
        shell::gl().glda_nu_adaugare_articol = true;
        sql(db.name(), u"delete from raport_tipizate"_s);
        sql(db.name(), u"insert into articol (articol, cod_bare, pret_vanz_lei, proc_tva, um) values (:a, :c, 10.50, 19, 'buc')"_s,
            {{u"a"_s, longName}, {u"c"_s, ean13}});
        card = ui::FormRegistry::instance().get<TfrmArticolForma>(u"TfrmArticolForma"_s);
        ASSERT_NE(card, nullptr);
        ASSERT_TRUE(card->loadArticol(longName, false));
    }
    // The hook set by answer() captures this fixture, so it is removed before the fixture is
    // destroyed. The login flag set in SetUp() is global and goes back to false.
    void TearDown() override
    {
        platform::setInputBoxHook({});
        shell::gl().glda_nu_adaugare_articol = false;
        ConnectedTest::TearDown();
    }
    // Replaces the whole template table. The argument is SQL text, one or more value tuples in the
    // column order below, so the fourth value marks a currency template and the fifth a
    // discontinued one. Empty text leaves the table empty.
    void templates(const QString &rows)
    {
        sql(db.name(), u"delete from raport_tipizate"_s);
        if (!rows.isEmpty())
            sql(db.name(), u"insert into raport_tipizate (raport, den_raport, tipizat, da_nu_valuta, discontinued, "
                           "r_java_service) values "_s + rows);
    }
    // Answers the copies question; every question asked is kept.
    void answer(std::optional<QString> text)
    {
        // Starts a new record, so asked holds just the questions put since the latest call.
        // Passing nullopt plays a cancelled box.
        asked.clear();
        platform::setInputBoxHook([this, text](const QString &caption, const QString &prompt, const QString &initial) {
            asked << caption + u'|' + prompt + u'|' + initial;
            return text;
        });
    }
    // Finds an image button by its object name, which here is the hint text; a name that does not
    // exist gives null.
    QToolButton *image(const QString &hint) { return card->findChild<QToolButton *>(hint); }

    // 280 characters, diacritics and an apostrophe: more than either label record of old held
    const QString longName = u"Ceai de munte 'Bunica' Șerbănești "_s.repeated(8) + u"capăt"_s.rightJustified(8, u'.');
    TfrmArticolForma *card = nullptr;
    QStringList asked;
};

// The number of usable COD_B templates decides the path. With none, the plain barcode label
// prints; with one, its report is taken without asking; with two, a chooser opens, and cancelling
// it ends the print. Discontinued and currency templates are left out before counting, so three
// rows with one usable template open no chooser.
TEST_F(CardLabels, BarcodeLabelsTakeTheirReportFromTheCodBTemplates)
{
    const QString name = longName;
    enum class Chooser { None, Cancel, Second };
    using enum Chooser;
    const struct {
        QString templates;
        Chooser chooser;
        std::optional<QString> copies;
        int labels;              // 0: nothing printed
        bool priced;             // the price label printed, not the barcode label
        QString message;
    } cases[] = {
        {{}, None, u"3"_s, 3, false, {}},
        {u"('Eticheta', 'Eticheta pret', 'COD_B', false, false, null)"_s, None, u"2"_s, 2, true, {}},
        {u"('CB_MIC', 'Cod mic', 'COD_B', false, false, null)"_s, None, u"1"_s, 0, false,
         u"Raportul CB_MIC nu exista in proiectul de etichete rpt_kuv/Rv_Retail"_s},
        // inactive and currency templates are not offered
        {u"('Eticheta', 'Eticheta pret', 'COD_B', false, false, null), ('CB_V', 'Vechi', 'COD_B', false, true, null), "
         "('CB_E', 'Valuta', 'COD_B', true, false, null)"_s,
         None, u"1"_s, 1, true, {}},
        {u"('Cod_Bare', 'A cod', 'COD_B', false, false, null), ('Eticheta', 'B eticheta', 'COD_B', false, false, null)"_s,
         Cancel, u"3"_s, 0, false, {}},
        {u"('Cod_Bare', 'A cod', 'COD_B', false, false, null), ('Eticheta', 'B eticheta', 'COD_B', false, false, null)"_s,
         Second, u"1"_s, 1, true, {}},
        {{}, None, std::nullopt, 0, false, {}},
        {{}, None, u"0"_s, 0, false, u"Numarul de etichete trebuie sa fie intre 1 si 9999"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.templates.toStdString() + " " + c.copies.value_or(u"(cancel)"_s).toStdString());
        WorkingFolder folder;
        const QString pdf = folder.path(u"card.pdf"_s);
        setLabelPdfOutput(pdf);
        templates(c.templates);
        answer(c.copies);
        bool chooserShown = false;
        // Armed before the click below, which blocks while the chooser is open. The callback works
        // on locals of this iteration by reference, so it has to run before the iteration ends.
        if (c.chooser != Chooser::None)
            whenModal([&](QDialog *d) {
                chooserShown = true;
                auto *f = static_cast<ui::NomenclatureForm *>(d);
                if (c.chooser == Chooser::Cancel) {
                    d->reject();
                    return;
                }
                const int col = f->dataset().indexOf(u"den_raport"_s);
                // The row is found by its den_raport text, so the test does not depend on how the
                // chooser sorts its rows.
                for (int r = 0; r < f->dataset().rowCount(); ++r)
                    if (f->dataset().value(r, col) == u"B eticheta"_s)
                        f->grid()->setCurrentSourceRow(r);
                f->okButton()->click();
            });
        h.sink->shown.clear();
        image(u"Print Cod_bare"_s)->click();
        EXPECT_EQ(chooserShown, c.chooser != Chooser::None);
        // A template naming a report that the project lacks, CB_MIC, still gets the copies
        // question; the missing report is then the only message.
        EXPECT_EQ(h.sink->texts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        // the copies are asked only once the report is known
        EXPECT_EQ(asked, c.chooser == Chooser::Cancel ? QStringList{} : QStringList{u"Listare Cod Bare|Numar Exemplare ?|1"_s});
        if (c.labels == 0) {
            EXPECT_FALSE(QFile::exists(pdf));
            continue;
        }
        ASSERT_TRUE(QFile::exists(pdf));
        // These labels go on the roll, one to a page, so pages, barcodes and records must all
        // equal the number of copies.
        EXPECT_EQ(pages(pdf), c.labels);
        EXPECT_EQ(decoded(pdf, 300).size(), c.labels);
        EXPECT_EQ(pdfText(pdf).contains(u"12.50 lei"_s), c.priced);
        const QVector<QVariantMap> &records = card->dsCod_Bare().records;
        ASSERT_EQ(records.size(), c.labels);
        for (int i = 0; i < records.size(); ++i) {
            // Every copy is a record of its own, numbered from 1. This button leaves pret and um
            // null and fills only the price with tax, even when the chosen template is the price
            // label.
            EXPECT_EQ(records[i].value(u"id"_s).toInt(), i + 1);
            EXPECT_EQ(records[i].value(u"articol"_s).toString(), name) << "the whole name";
            EXPECT_EQ(records[i].value(u"cod_bare"_s).toString(), ean13);
            EXPECT_TRUE(records[i].value(u"pret"_s).isNull());
            EXPECT_TRUE(records[i].value(u"um"_s).isNull());
            EXPECT_EQ(formatDecimal(records[i].value(u"pret_cu_tva"_s), 2), u"12.50"_s);
        }
    }
}

// The same article is printed from the card and then from the bulk window, and both must show
// 12.50 lei. The two windows have to agree on the tax calculation and on the rounding, so a change
// to one needs the same change in the other.
TEST_F(CardLabels, PriceLabelsCarryThePriceAndUnitAndPrintTheSamePriceAsTheBulkWindow)
{
    WorkingFolder folder;
    const QString pdf = folder.path(u"pret.pdf"_s);
    setLabelPdfOutput(pdf);
    answer(u"2"_s);
    image(u"Print Eticheta"_s)->click();
    ASSERT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
    EXPECT_EQ(asked, QStringList{u"Listare Cod Bare|Numar Perechi ?|1"_s});
    ASSERT_EQ(card->dsCod_Bare().records.size(), 2);
    for (const QVariantMap &r : card->dsCod_Bare().records) {
        EXPECT_EQ(formatDecimal(r.value(u"pret"_s), 2), u"10.50"_s);
        EXPECT_EQ(r.value(u"um"_s).toString(), u"buc"_s);
        // 10.50 x 1.19 is 12.495 exactly: its half goes up
        EXPECT_EQ(formatDecimal(r.value(u"pret_cu_tva"_s), 3), u"12.495"_s);
        // The record keeps the unrounded 12.495; the two decimals appear only when the value is
        // formatted for the label.
        EXPECT_EQ(formatDecimal(r.value(u"pret_cu_tva"_s), 2), u"12.50"_s);
    }
    EXPECT_EQ(pages(pdf), 2);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"12.50 lei"_s) && text.contains(u"Pret fara TVA: 10.50 lei"_s)) << text.toStdString();

    // the bulk window prints the same price for the same article
    auto *bulk = ui::FormRegistry::instance().get<TfrmListareArticol_etichete_cod_bare>(
        u"TfrmListareArticol_etichete_cod_bare"_s);
    ASSERT_NE(bulk, nullptr);
    bulk->show();
    const db::RowSet &rows = bulk->dsArtCodBare().rows();
    // Sets every row explicitly, ticking the one article and unticking the rest, so exactly one
    // record is expected below.
    for (int r = 0; r < rows.rowCount(); ++r)
        bulk->dsArtCodBare().setTicked(r, rows.text(r, u"articol"_s) == longName);
    QFile::remove(pdf);
    bulk->btnListeazaEticheta()->click();
    ASSERT_EQ(bulk->dsCod_bare().records.size(), 1);
    EXPECT_EQ(formatDecimal(bulk->dsCod_bare().records[0].value(u"pret_cu_tva"_s), 2), u"12.50"_s);
    EXPECT_TRUE(pdfText(pdf).contains(u"12.50 lei"_s));
    // The form comes from the shared registry, so it is hidden again before the test goes on with
    // the card.
    bulk->hide();

    // cancelling the question prints nothing
    QFile::remove(pdf);
    answer(std::nullopt);
    image(u"Print Eticheta"_s)->click();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(h.sink->texts().isEmpty());
}

// Both service buttons send a report request to the server, which works on the stored row. The
// stages build on each other: no template of the right kind, then a valid one, then an edited card
// that has to be posted or rolled back first. The server's call count shows at each stage whether
// a request went out.
TEST_F(CardLabels, TheServiceLabelOfBothButtonsPrintsTheStoredRowAndWaitsForUnpostedChanges)
{
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("Temp");
    // Temp points to a throwaway folder while the test runs; the former value is put back at the
    // end, as is the former shell.
    qputenv("Temp", temp.path().toUtf8());
    testing_support::FakeReportServer server;
    auto opened = std::make_shared<OpenedFiles>();
    auto previous = platform::setShell(opened);
    shell::LoginState &g = shell::gl();
    // The login state supplies the connection details for report requests, here aimed at the fake
    // server on its own host and port.
    g.glUserPsw = u"p"_s;
    g.glSchema = u"firma1"_s;
    g.glJas_protocol = u"http"_s;
    g.glJas_ip = server.hostPort();
    sql(db.name(), u"insert into articol (articol) values ('O''Brien carte')"_s);
    ASSERT_TRUE(card->loadArticol(u"O'Brien carte"_s, false));
    card->show();
    const QString refusal = u"In tabela raport_tipizate trebuie sa aveti un singur raport activ cu numele EtichetaArt"_s;

    // no active template of the card's kind (the list's kind does not count)
    templates(u"('CB', 'Cod bare', 'CodBareArt', false, false, 'ART_CB')"_s);
    card->button(u"PrintCodB"_s)->click();
    EXPECT_EQ(h.sink->texts(), QStringList{refusal});
    EXPECT_TRUE(server.calls().isEmpty());

    templates(u"('CB', 'Cod bare', 'CodBareArt', false, false, 'ART_CB'), "
              "('ET', 'Eticheta', 'EtichetaArt', false, false, 'ART_ET')"_s);
    h.sink->shown.clear();
    card->button(u"PrintCodB"_s)->click();
    card->button(u"PrintEticheta"_s)->click();
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'|').toStdString();
    ASSERT_EQ(server.calls().size(), 2);
    // The report title comes from r_java_service of the EtichetaArt row, not from raport. The
    // apostrophe in O'Brien is doubled so that the name stays one SQL literal inside the filter.
    for (const auto &call : server.calls())
        EXPECT_TRUE(call.body.contains(u"pTitluRaport=ART_ET;pWhere= where articol = 'O''Brien carte' }"_s))
            << call.body.toStdString();
    EXPECT_EQ(opened->files, (QStringList{u"ART_ET.pdf"_s, u"ART_ET.pdf"_s}));

    // a renamed, unposted article: the server would print the stored one
    auto *box = qobject_cast<QLineEdit *>(card->binding().editor(u"articol"_s));
    ASSERT_NE(box, nullptr);
    box->setFocus();
    // Typed into the card's own editor so that the dataset enters edit state as it would for a
    // user; the assertion below confirms it before the buttons are tried.
    QTest::keyClicks(box, u" nou"_s);
    ASSERT_TRUE(card->dsArticol().isEditing());
    for (const char *caption : {"PrintCodB", "PrintEticheta"})
        card->button(QLatin1String(caption))->click();
    EXPECT_EQ(h.sink->texts(), (QStringList{u"Apasati Commit sau RollBack.."_s, u"Apasati Commit sau RollBack.."_s}));
    // Still the two calls from before the edit, so neither refused click reached the server.
    EXPECT_EQ(server.calls().size(), 2);
    // Drops the typed change, so the card is not hidden in the middle of an edit.
    card->RollBack();
    card->hide();
    platform::setShell(previous);
    qputenv("Temp", oldTemp);
    ui::FormRegistry::instance().remove(u"TfrmProcedures"_s);
}
