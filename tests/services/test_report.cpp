#include "platform/errors.h"
#include "platform/shell.h"
#include "services/report/frm_procedures.h"
#include "services/report/kuv_web_report.h"
#include "shell/login_state.h"
#include "shell/startup.h"
#include "soap_fakes.h"
#include "test_support.h"
#include "ui/form_registry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <gtest/gtest.h>
#include <optional>

using report::frmProcedures;
using report::TfrmProcedures;
using testing_support::FakeHttpServer;
using testing_support::FakeReportServer;

namespace {

const QDate jan31(2024, 1, 31);
// The expected text for code 31. The lone carriage return between the sentences is part of the
// comparison.
const QString text31 = QStringLiteral(
    "Nu exista nici o aplicatie asociata acestui tip de fisier\r"
    "Aceasta eroare poate aparea si daca incercati sa tipariti un fisier ce nu este tiparibil");

// Answers the hand-overs with chosen codes (then success) and records each with the file's content.
class StandInShell : public platform::Shell {
public:
    // Taken from the front, one for each hand-over; once they run out, `otherwise` is returned.
    std::deque<int> codes;
    // 42 counts as success, since only codes up to 32 are refusals.
    int otherwise = 42;
    QString root; // file names are recorded relative to it
    QStringList calls;  // "verb|parameters|file"
    // What each file held at the moment of the hand-over, so a file written too late or changed
    // afterwards is noticed.
    QList<QByteArray> contents;
    // The window named as owner in each hand-over.
    QList<QWidget *> owners;

    int execute(QWidget *owner, const QString &verb, const QString &file, const QString &parameters) override
    {
        calls << verb + QLatin1Char('|') + parameters + QLatin1Char('|') + QDir(root).relativeFilePath(file);
        QFile f(file);
        // The marker text tells a file that cannot be read from one that is empty, which some
        // tests expect.
        contents << (f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)"));
        owners << owner;
        if (codes.empty())
            return otherwise;
        const int code = codes.front();
        codes.pop_front();
        return code;
    }
};

// Sets an environment variable for the life of the object and then restores the earlier state. The
// name is kept as a pointer, so it must outlive the object, as a literal does.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const QString &value) : m_name(name)
    {
        // A variable that was not set is remembered as no value, not as an empty one, so the
        // destructor can remove it again.
        if (qEnvironmentVariableIsSet(name))
            m_old = qgetenv(name);
        qputenv(name, value.toUtf8());
    }
    ~ScopedEnv()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    std::optional<QByteArray> m_old;
};

// The access part of an expected request, with the user, password and database that pointAt() puts
// in the login state. The quote and the "<" in the password must arrive unchanged, which they do
// only if the request escapes them for XML.
QString access(const char *report)
{
    return QStringLiteral("accessPoint{dataBase=firma1;fileType=pdf;password=p'w<;reportName=%1;user=ION}")
        .arg(QLatin1String(report));
}

class Report : public ::testing::Test {
protected:
    // Declared first because the two variables below use its path. Members are destroyed in
    // reverse order, so the environment is restored before the folder is removed.
    QTemporaryDir dir;
    ScopedEnv temp{"Temp", dir.path() + QStringLiteral("/tmp")};
    // Only named here, not created: SetUp makes just "tmp", and one test needs this folder to be
    // absent.
    ScopedEnv exportDir{"KUV_EXPORT_DIR", dir.path() + QStringLiteral("/exp")};
    FakeReportServer server;
    std::shared_ptr<StandInShell> standIn = std::make_shared<StandInShell>();
    std::shared_ptr<platform::Shell> previousShell;

    void SetUp() override
    {
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
        standIn->root = dir.path();
        previousShell = platform::setShell(standIn);
        pointAt(server.hostPort());
    }
    void TearDown() override
    {
        platform::setShell(previousShell);
        // Zero lifts the short limit that the failure test sets; left in place it would cut later
        // calls.
        soap::setTimeoutCap(0);
        // The next test must get a new form: hooks that a test hangs on the form's clients refer
        // to that test's local variables.
        ui::FormRegistry::instance().remove(QStringLiteral("TfrmProcedures"));
        shell::resetLoginState();
    }

    // Clears the login state and fills in only what a report call needs. It may be called again
    // during a test to move the routines to another server.
    static void pointAt(const QString &hostPort)
    {
        shell::resetLoginState();
        shell::LoginState &g = shell::gl();
        g.glUser = QStringLiteral("ION");
        g.glUserPsw = QStringLiteral("p'w<");
        g.glSchema = QStringLiteral("firma1");
        g.glJas_protocol = QStringLiteral("http");
        g.glJas_ip = hostPort;
    }

    QByteArray read(const QString &relative) const
    {
        QFile f(dir.path() + QLatin1Char('/') + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    // Every file under the test's folder, relative to it.
    QStringList files() const
    {
        // Subfolders and hidden files are included, so a stray or temporary file shows up. The
        // list is sorted because the iterator promises no order.
        QStringList out;
        QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(dir.path()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
};

} // namespace

TEST_F(Report, EveryRoutineSendsItsOperationAndRecordWritesItsFileAndHandsItOver)
{
    // printDocNumeSlv writes here and does not create the folder itself.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("exp")));
    // In milliseconds: both limits are 20 minutes for most routines, while listCall has 10 minutes
    // as its second.
    const soap::CallOptions longCall{1200000, 1200000};
    const soap::CallOptions listCall{1200000, 600000};
    const QString duplex = QStringLiteral("-o sides=two-sided-long-edge");
    const struct {
        const char *routine;
        std::function<QString(TfrmProcedures &)> run;
        // The whole request as the fake server writes it down. The time of day is part of it:
        // printDoc and its Duplex and Slv relatives send midnight UTC, while printDocNume sends
        // noon for the same operation.
        QString body;
        // The SOAP client the routine has to use; the form has two, with separate hooks.
        const char *client;
        soap::CallOptions options;
        const char *file;
        QStringList handOvers; // "verb|parameters|file"
        // Whether the routine returns the text of a refused hand-over; the three printDocNume
        // routines return an empty text instead.
        bool reportsRefusals;
    } rows[] = {
        {"printRaportDoiParam",
         [](TfrmProcedures &f) { return f.printRaportDoiParam("Etichete", "cod = 'A1'", "R1", "eticheta", "Open", 2); },
         "{s}printRaportDoiParam{" + access("R1") + ";pTitluRaport=Etichete;pWhere=cod = 'A1'}", "HTTPRIO1", longCall,
         "tmp/eticheta.pdf", {"Open||tmp/eticheta.pdf", "Open||tmp/eticheta.pdf"}, true},
        {"printRaportDataList",
         [](TfrmProcedures &f) {
             // The first pair of dates goes out as dataIncep and dataSf, the second as the pair
             // ending in Fin and the third as the pair ending in Bal. All six differ, so a mix-up
             // would show.
             return f.printRaportDataList(QDate(2024, 1, 1), QDate(2024, 1, 31), QDate(2024, 2, 1), QDate(2024, 2, 29),
                                          QDate(2023, 12, 1), QDate(2023, 12, 31), "EUR", 4.9735, "Receptii",
                                          "gestiune = 'G1'", "R2", "nir", "print", 1);
         },
         "{s}printRaportDataList{" + access("R2") +
             ";paramDataList{cursRaportare=4.9735;dataIncep=2024-01-01T12:00:00Z;dataIncepBal=2023-12-01T12:00:00Z;"
             "dataIncepFin=2024-02-01T12:00:00Z;dataSf=2024-01-31T12:00:00Z;dataSfBal=2023-12-31T12:00:00Z;"
             "dataSfFin=2024-02-29T12:00:00Z;monedaRaportare=EUR;titluRaport=Receptii;whereClause=gestiune = 'G1'}}",
         "HTTPRIO1", listCall, "tmp/nir.pdf", {"print||tmp/nir.pdf"}, true},
        {"printDoc", [](TfrmProcedures &f) { return f.printDoc(jan31, "FactCI", "123", true, "R3"); },
         "{s}printDoc{" + access("R3") +
             ";paramsCall{dataDoc=2024-01-31T00:00:00Z;marcheazaListare=true;nrDoc=123;tipDoc=FactCI}}",
         "HTTPRIO1", longCall, "tmp/rpt.pdf", {"open||tmp/rpt.pdf"}, true},
        {"printDocNume",
         [](TfrmProcedures &f) { return f.printDocNume(jan31, "FactCI", "124", false, "R4", "a<b>c:d", "Print", 2); },
         "{s}printDoc{" + access("R4") +
             ";paramsCall{dataDoc=2024-01-31T12:00:00Z;marcheazaListare=false;nrDoc=124;tipDoc=FactCI}}",
         "HTTPRIOPrintDoc", longCall, "tmp/abcd.pdf", {"Print||tmp/abcd.pdf", "Print||tmp/abcd.pdf"}, false},
        {"printDocNumeDuplex",
         [](TfrmProcedures &f) { return f.printDocNumeDuplex(jan31, "FactCI", "125", true, "R5", "F/1*", "print", 1); },
         "{s}printDoc{" + access("R5") +
             ";paramsCall{dataDoc=2024-01-31T00:00:00Z;marcheazaListare=true;nrDoc=125;tipDoc=FactCI}}",
         "HTTPRIOPrintDoc", longCall, "tmp/F1.pdf", {"print|" + duplex + "|tmp/F1.pdf"}, false},
        {"printDocNumeSlv",
         [](TfrmProcedures &f) { return f.printDocNumeSlv(jan31, "FactCI", "126", false, "R6", "F|2?", "print", 1); },
         "{s}printDoc{" + access("R6") +
             ";paramsCall{dataDoc=2024-01-31T00:00:00Z;marcheazaListare=false;nrDoc=126;tipDoc=FactCI}}",
         "HTTPRIOPrintDoc", longCall, "exp/F2.pdf", {"print||exp/F2.pdf"}, false},
        {"printFoaieParcurs", [](TfrmProcedures &f) { return f.printFoaieParcurs(jan31, "FP7", "R7"); },
         "{s}printFoaieParcurs{" + access("R7") + ";parametersClass{dataDoc=2024-01-31T12:00:00Z;nrDoc=FP7}}",
         "HTTPRIO1", longCall, "tmp/rpt.pdf", {"open||tmp/rpt.pdf"}, true},
        {"printDocFaraTip", [](TfrmProcedures &f) { return f.printDocFaraTip(jan31, "D8", "R8"); },
         "{s}printDocFaraTip{" + access("R8") + ";parametersClass{dataDoc=2024-01-31T12:00:00Z;nrDoc=D8}}",
         "HTTPRIO1", longCall, "tmp/rpt.pdf", {"open||tmp/rpt.pdf"}, true},
        {"printRaportUnParam", [](TfrmProcedures &f) { return f.printRaportUnParam("P9", "R9", "unparam", "Open", 1); },
         "{s}printRaportUnParam{" + access("R9") + ";parametersClass{nrDoc=P9}}", "HTTPRIO1", longCall,
         "tmp/unparam.pdf", {"Open||tmp/unparam.pdf"}, true},
        {"printConfInstPlata",
         [](TfrmProcedures &f) {
             // The fourth argument must not reach the server: its text appears nowhere in the
             // expected request.
             return f.printConfInstPlata(jan31, "Lista 1", "P001", "nu se trimite", "R10", "conf", "Open", 1);
         },
         "{s}printConfInstPlata{" + access("R10") +
             ";paramsCall{dataList=2024-01-31T00:00:00Z;numeLista=Lista 1;partener=P001}}",
         "HTTPRIO1", listCall, "tmp/conf.pdf", {"Open||tmp/conf.pdf"}, true},
    };

    TfrmProcedures &form = frmProcedures();
    QStringList clients;
    QList<soap::Exchange> exchanges;
    for (const char *name : {"HTTPRIO1", "HTTPRIOPrintDoc"}) {
        soap::Client &client = QByteArray(name) == "HTTPRIO1" ? form.HTTPRIO1() : form.HTTPRIOPrintDoc();
        // Both clients note their calls in the same lists, so a routine that used the wrong
        // client, or both, is caught. The name is captured by value because it changes with the
        // loop.
        client.setBeforeExecute([&, name](const soap::Exchange &e, const QString &) {
            clients << QLatin1String(name);
            exchanges << e;
        });
    }
    const QUrl address(QStringLiteral("http://%1/JavaReportService/KuvWebReportService?WSDL").arg(server.hostPort()));
    // With every hand-over refused, the result alone shows which routines report refusals. The
    // routines with two copies also show that a refusal does not stop the second one.
    standIn->otherwise = 31; // every hand-over refused

    for (const auto &row : rows) {
        standIn->calls.clear();
        standIn->contents.clear();
        standIn->owners.clear();
        clients.clear();
        exchanges.clear();
        // Several routines write tmp/rpt.pdf, so a file left by the previous row would make the
        // check below pass by itself.
        QFile::remove(dir.path() + QLatin1Char('/') + QLatin1String(row.file));
        const QString result = row.run(form);

        // The latest request; earlier rows have left theirs in the same list.
        const FakeReportServer::Call call = server.calls().back();
        EXPECT_EQ(call.body, row.body) << row.routine;
        EXPECT_EQ(call.envelopeNs, QLatin1String(soap::soap11EnvelopeNs)) << row.routine;
        EXPECT_EQ(call.request.target, "/JavaReportService/KuvWebReportService?WSDL") << row.routine;
        // The header is sent with an empty action, as a pair of quotes, and is not left out.
        EXPECT_EQ(call.request.header("SOAPAction"), "\"\"") << row.routine;
        EXPECT_EQ(clients, QStringList{row.client}) << row.routine;
        // An ASSERT, because the next lines take the first element.
        ASSERT_EQ(exchanges.size(), 1) << row.routine;
        EXPECT_EQ(exchanges.front().address, address) << row.routine;
        EXPECT_EQ(exchanges.front().options, row.options) << row.routine;

        EXPECT_EQ(read(QLatin1String(row.file)), server.pdf) << row.routine;
        EXPECT_EQ(standIn->calls, row.handOvers) << row.routine;
        for (qsizetype i = 0; i < standIn->calls.size(); ++i) {
            EXPECT_EQ(standIn->contents[i], server.pdf) << row.routine;
            // The form itself must be the owner, so that anything the shell shows belongs to its
            // window.
            EXPECT_EQ(standIn->owners[i], &form) << row.routine;
        }
        EXPECT_EQ(result, row.reportsRefusals ? text31 : QString()) << row.routine;
    }
}

TEST_F(Report, AssignedEmptyTextsAreSentAndEveryDateOfTheListAtNoonUtc)
{
    TfrmProcedures &f = frmProcedures();
    EXPECT_EQ(f.printRaportDoiParam("", "", "R", "gol", "Open", 1), QString());
    // An empty text goes out as an empty element and is not dropped from the request.
    EXPECT_EQ(server.calls().back().body, "{s}printRaportDoiParam{" + access("R") + ";pTitluRaport=;pWhere=}");

    EXPECT_EQ(f.printRaportDataList(jan31, jan31, jan31, jan31, jan31, jan31, "", 0, "", "", "R", "lista", "Open", 1),
              QString());
    // An empty currency, title and condition are sent as well, and a rate of 0 becomes "0".
    EXPECT_EQ(server.calls().back().body,
              "{s}printRaportDataList{" + access("R") +
                  ";paramDataList{cursRaportare=0;dataIncep=2024-01-31T12:00:00Z;dataIncepBal=2024-01-31T12:00:00Z;"
                  "dataIncepFin=2024-01-31T12:00:00Z;dataSf=2024-01-31T12:00:00Z;dataSfBal=2024-01-31T12:00:00Z;"
                  "dataSfFin=2024-01-31T12:00:00Z;monedaRaportare=;titluRaport=;whereClause=}}");
}

TEST_F(Report, MissingOrNilReturnGivesAnEmptyFileThatIsStillHandedOver)
{
    for (const auto mode : {FakeReportServer::Mode::MissingReturn, FakeReportServer::Mode::NilReturn}) {
        // An earlier, longer file of the same name is replaced.
        QFile old(dir.path() + QStringLiteral("/tmp/raport.pdf"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Longer than the new, empty content, so a file opened without being cut to zero would
        // still show it.
        old.write("continut vechi");
        old.close();
        server.mode = mode;
        standIn->calls.clear();
        standIn->contents.clear();

        EXPECT_EQ(frmProcedures().printRaportDoiParam("T", "w", "R", "raport", "Open", 1), QString());
        EXPECT_EQ(read(QStringLiteral("tmp/raport.pdf")), QByteArray());
        // An answer without a PDF is no error here: the empty file is handed over like any other.
        EXPECT_EQ(standIn->calls, QStringList{"Open||tmp/raport.pdf"});
        EXPECT_EQ(standIn->contents, QList<QByteArray>{QByteArray()});
    }
}

TEST_F(Report, ServiceAndTransportFailuresRaiseWriteNothingAndHandNothingOver)
{
    using Mode = FakeReportServer::Mode;
    using Kind = soap::TransportError::Kind;
    const struct {
        const char *what;
        Mode mode;
        bool refuse;
        // Decides which exception is expected: empty means the service's own, otherwise a
        // transport error of this kind.
        std::optional<Kind> kind; // empty: the service's fault
        QString message;          // the whole message for a fault, a part of it otherwise
    } cases[] = {
        {"fault", Mode::Fault, false, {}, "Raportul nu exista: ART_ETICHETA"},
        {"HTTP error", Mode::HttpError, false, Kind::Http, "eroarea HTTP 503"},
        {"refused", Mode::Pdf, true, Kind::Connection, "nu poate fi contactat"},
        {"time-out", Mode::Silent, false, Kind::Timeout, "nu a raspuns in timpul permis (200 ms)"},
    };
    // The silent server would otherwise hold the test for the routines' own limit of 20 minutes.
    // The expected time-out message names these 200 ms.
    soap::setTimeoutCap(200);
    for (const auto &c : cases) {
        // A new server for each case, so that a refused or silent one does not affect the next;
        // pointAt() then moves the routines to it.
        FakeReportServer failing;
        failing.mode = c.mode;
        if (c.refuse)
            failing.http.refuse();
        pointAt(failing.hostPort());
        // Runs one routine and sorts the outcome by exception type. The two routines checked below
        // use different clients, so both clients are covered.
        const auto check = [&](const char *routine, const std::function<void()> &run) {
            try {
                run();
                ADD_FAILURE() << c.what << ", " << routine << ": nothing raised";
            } catch (const KuvWebReportService::Exception &e) {
                EXPECT_FALSE(c.kind) << c.what << ", " << routine;
                EXPECT_EQ(e.message(), c.message) << c.what << ", " << routine;
            } catch (const soap::TransportError &e) {
                // Also fails when a transport error comes where the service's fault was expected,
                // because an empty kind equals no real one.
                EXPECT_EQ(std::optional<Kind>(e.kind()), c.kind) << c.what << ", " << routine;
                EXPECT_TRUE(e.message().contains(c.message)) << c.what << ", " << routine << ": " << e.message().toStdString();
            }
        };
        check("printRaportDoiParam", [] { frmProcedures().printRaportDoiParam("T", "w", "R", "doi", "Open", 1); });
        check("printDocNume", [] { frmProcedures().printDocNume(jan31, "F", "1", true, "R", "nume", "Open", 1); });
        // Not even an empty file may be left, so the answer has to be complete before the file is
        // created.
        EXPECT_EQ(files(), QStringList()) << c.what;
        EXPECT_EQ(standIn->calls, QStringList()) << c.what;
    }
}

// An answer must have exactly one element in Body, with the operation's name and namespace, and at
// most one return in it. Everything else raises an error before any file is written.
TEST_F(Report, AnswersThatAreNotTheOperationsAreRefusedAndWriteNothing)
{
    using Mode = FakeReportServer::Mode;
    const struct {
        const char *what;
        Mode mode;
        QString message; // a part of the error's text
    } cases[] = {
        {"another operation's answer", Mode::OtherOperation,
         "Raspunsul nu este al operatiei printRaportDoiParam: elementul primit este {http://kuvWebReport/}printDocResponse"},
        {"the operation's name in another namespace", Mode::OtherNamespace, "elementul primit este {urn:altul}printRaportDoiParamResponse"},
        {"two returns", Mode::TwoReturns, "contine elementul return de mai multe ori in printRaportDoiParamResponse"},
        {"two answers in one Body", Mode::TwoElements, "contine 2 elemente in Body in loc de unul"},
        {"an answer nested 200,000 levels deep", Mode::Deep, "imbricate pe mai mult de 200 de niveluri"},
    };
    for (const auto &c : cases) {
        server.mode = c.mode;
        try {
            frmProcedures().printRaportDoiParam("T", "w", "R", "raport", "Open", 1);
            ADD_FAILURE() << c.what << ": nothing raised";
        } catch (const soap::SoapError &e) {
            EXPECT_TRUE(e.message().contains(c.message)) << c.what << ": " << e.message().toStdString();
        }
        // Since no case may leave a file, this needs no cleaning up between the cases.
        EXPECT_EQ(files(), QStringList()) << c.what;
        EXPECT_EQ(standIn->calls, QStringList()) << c.what;
    }
    // A nesting up to the limit is read; the answer of the operation itself still prints.
    server.mode = Mode::Deep;
    // The error text gives the limit as 200, so 196 levels are left below the first four.
    server.depth = soap::maxAnswerDepth - 4; // envelope, Body, response and return come first
    EXPECT_EQ(frmProcedures().printRaportDoiParam("T", "w", "R", "raport", "Open", 1), QString());
    // The answer is accepted and gives an empty file, like a missing return.
    EXPECT_EQ(read(QStringLiteral("tmp/raport.pdf")), QByteArray());
    server.mode = Mode::Pdf;
    // After all the refused answers the same client still prints normally.
    EXPECT_EQ(frmProcedures().printRaportDoiParam("T", "w", "R", "raport", "Open", 1), QString());
    EXPECT_EQ(read(QStringLiteral("tmp/raport.pdf")), server.pdf);
}

TEST_F(Report, ResultIsTheTextOfTheLastRefusedHandOver)
{
    const struct {
        int copies;
        // Codes returned for the hand-overs, in order.
        std::deque<int> codes;
        QString result;
    } cases[] = {
        {0, {}, ""},
        {-1, {}, ""},
        {1, {42}, ""},
        {1, {0}, "Insuficienta memorie sau insuficiente resurse pentru executarea operatiei"},
        {2, {31, 42}, text31},
        {2, {2, 31}, text31},
        {2, {31, 2}, "Fisierul solicitat nu a fost transmis sau nu a fost salvat pe hard sau"},
        {1, {4}, ""},
        {1, {12}, ""},
        {3, {5, 4, 33}, "Accesul la fisier nu este permis"},
        {1, {32}, "DLL-ul asociat utilitarului nu exista"},
    };
    // A later success does not clear an earlier refusal: 31 then 42 gives the text of 31. Of two
    // refusals the last counts, so 31 then 2 gives the text of 2. Code 4 has no text and leaves an
    // earlier one alone: 5, 4, 33 ends with the text of 5. Code 32 is still a refusal, 33 is not.
    for (const auto &c : cases) {
        // Removed so that the check below proves the file was written in this round, even with no
        // copies.
        QFile::remove(dir.path() + QStringLiteral("/tmp/copii.pdf"));
        standIn->codes = c.codes;
        standIn->calls.clear();
        const QString result = frmProcedures().printRaportDoiParam("T", "w", "R", "copii", "Open", c.copies);
        EXPECT_EQ(result, c.result) << c.copies << " copies";
        // The service was called and the file written whatever the count; one hand-over per copy.
        EXPECT_EQ(read(QStringLiteral("tmp/copii.pdf")), server.pdf) << c.copies << " copies";
        // A negative count means no hand-over, and a list cannot be built with a negative size.
        EXPECT_EQ(standIn->calls, QStringList(std::max(c.copies, 0), QStringLiteral("Open||tmp/copii.pdf")))
            << c.copies << " copies";
    }
    // The printDocNume routines ignore refusals.
    standIn->codes = {31, 2};
    // The same two codes that would give a text in printRaportDoiParam give an empty result here.
    EXPECT_EQ(frmProcedures().printDocNume(jan31, "F", "1", true, "R", "n", "Open", 2), QString());
    EXPECT_EQ(report::shellCodeText(31), text31);
}

TEST_F(Report, FileNamesStayInsideTheirFolder)
{
    const struct {
        const char *routine;
        std::function<void(TfrmProcedures &, const QString &)> run;
        const char *name;
        const char *file;
    } cases[] = {
        {"printDocNume", [](TfrmProcedures &f, const QString &n) { f.printDocNume(jan31, "F", "1", true, "R", n, "Open", 1); },
         "a<b>c:d", "tmp/abcd.pdf"},
        {"printDocNume", [](TfrmProcedures &f, const QString &n) { f.printDocNume(jan31, "F", "1", true, "R", n, "Open", 1); },
         "<>:\"/\\|?*x", "tmp/x.pdf"},
        {"printRaportDoiParam",
         [](TfrmProcedures &f, const QString &n) { f.printRaportDoiParam("T", "w", "R", n, "Open", 1); }, "a<b>c:d",
         "tmp/a<b>c:d.pdf"},
        {"printRaportDoiParam",
         [](TfrmProcedures &f, const QString &n) { f.printRaportDoiParam("T", "w", "R", n, "Open", 1); }, "../iesire",
         "tmp/..iesire.pdf"},
        {"printRaportDoiParam",
         [](TfrmProcedures &f, const QString &n) { f.printRaportDoiParam("T", "w", "R", n, "Open", 1); },
         "C:\\Windows\\x", "tmp/CWindowsx.pdf"},
        {"printRaportDataList",
         [](TfrmProcedures &f, const QString &n) {
             f.printRaportDataList(jan31, jan31, jan31, jan31, jan31, jan31, "RON", 1, "T", "w", "R", n, "Open", 1);
         },
         "sub/x", "tmp/subx.pdf"},
        {"printConfInstPlata",
         [](TfrmProcedures &f, const QString &n) { f.printConfInstPlata(jan31, "L", "P", "w", "R", n, "Open", 1); },
         "..", "tmp/...pdf"},
    };
    for (const auto &c : cases) {
        standIn->calls.clear();
        c.run(frmProcedures(), QString::fromUtf8(c.name));
        // Looks at the whole test folder, so a "../" that worked would show the file beside "tmp"
        // instead of inside it.
        EXPECT_EQ(files(), QStringList{QString::fromLatin1(c.file)}) << c.routine << " " << c.name;
        EXPECT_EQ(standIn->calls, QStringList{"Open||" + QString::fromLatin1(c.file)}) << c.routine << " " << c.name;
        // Removed so that the next round again finds exactly one file.
        QFile::remove(dir.path() + QLatin1Char('/') + QLatin1String(c.file));
    }
}

TEST_F(Report, InvoiceFolderIsNotCreated)
{
    try {
        // SetUp does not create "exp", so the file cannot be written there.
        frmProcedures().printDocNumeSlv(jan31, "FactCI", "1", true, "R", "F1", "print", 1);
        ADD_FAILURE() << "nothing raised";
    } catch (const platform::KuvError &e) {
        // The error has to name the full path, which tells the user which folder is absent.
        EXPECT_TRUE(e.message().contains(QStringLiteral("/exp/F1.pdf"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/exp")));
    // With no file written there is nothing to hand over.
    EXPECT_EQ(standIn->calls, QStringList());
}

// The treasury export and the reports share HTTPRIO1. Neither the address nor the time limits of a
// treasury call may remain for the report that follows.
TEST_F(Report, TreasuryCallOnTheSharedClientLeavesNothingToTheReportCalls)
{
    TfrmProcedures &f = frmProcedures();
    // What the treasury export's hooks do: log only the traffic of a treasury address.
    QStringList treasuryLog;
    QStringList seen;
    // Builds a hook for one client and one stage. These two are captured by value, because the
    // parameters are gone when the hook runs; the logs are captured by reference and must outlive
    // the calls.
    const auto hook = [&](const char *client, const char *stage) {
        return [&, client, stage](const soap::Exchange &e, const QString &) {
            // One line for each stage: client, stage, operation, path and the two limits. The path
            // leaves out the "?WSDL" query, so the expected lines have none.
            seen << QStringLiteral("%1 %2 %3 %4 %5/%6")
                        .arg(QLatin1String(client), QLatin1String(stage), e.operation, e.address.path())
                        .arg(e.options.sendTimeoutMs)
                        .arg(e.options.receiveTimeoutMs);
            if (e.address.toString().contains(QLatin1String("tina/plugins")))
                treasuryLog << e.operation;
        };
    };
    f.HTTPRIO1().setBeforeExecute(hook("HTTPRIO1", "before"));
    f.HTTPRIO1().setAfterExecute(hook("HTTPRIO1", "after"));
    f.HTTPRIOPrintDoc().setBeforeExecute(hook("HTTPRIOPrintDoc", "before"));
    f.HTTPRIOPrintDoc().setAfterExecute(hook("HTTPRIOPrintDoc", "after"));

    FakeHttpServer treasury;
    // A minimal valid answer for the operation called; its element name must be the operation's
    // with "Response" added.
    treasury.setAnswer({200, "text/xml",
                        "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Body>"
                        "<t:docIncasareCancelResponse xmlns:t='urn:tina'><return><errorCode>0</errorCode></return>"
                        "</t:docIncasareCancelResponse></S:Body></S:Envelope>"});
    soap::Binding tina;
    tina.ns = QStringLiteral("urn:tina");
    soap::Request cancel(tina, QStringLiteral("docIncasareCancel"));
    cancel.add(QStringLiteral("documentId"), QStringLiteral("2024-01-31OP_INC12"));
    // Its limits of 30 and 45 seconds differ from the reports' 20 minutes, so limits that stuck to
    // the client would appear in `seen`.
    f.HTTPRIO1().invoke(QUrl(QStringLiteral("http://%1/tina/plugins/ws").arg(treasury.hostPort())), cancel, {30000, 45000});
    // Logged twice, once before and once after the call, which shows that the hooks do recognise a
    // treasury address.
    EXPECT_EQ(treasuryLog, (QStringList{"docIncasareCancel", "docIncasareCancel"}));

    // Emptied so that only the report calls are judged; the hooks stay in place.
    treasuryLog.clear();
    seen.clear();
    f.printDocNume(jan31, "F", "1", true, "R", "n", "Open", 1);
    // Goes through HTTPRIO1, the client the treasury call has just used, while printDocNume uses
    // the other one.
    f.printRaportUnParam("P", "R", "u", "Open", 1);
    EXPECT_EQ(treasuryLog, QStringList());
    const QString path = QStringLiteral("/JavaReportService/KuvWebReportService");
    EXPECT_EQ(seen, (QStringList{"HTTPRIOPrintDoc before printDoc " + path + " 1200000/1200000",
                                 "HTTPRIOPrintDoc after printDoc " + path + " 1200000/1200000",
                                 "HTTPRIO1 before printRaportUnParam " + path + " 1200000/1200000",
                                 "HTTPRIO1 after printRaportUnParam " + path + " 1200000/1200000"}));
}

// Calls the service's port directly with a client of its own, since no routine of the form uses
// these operations.
TEST_F(Report, OperationsWithoutCallerSendTheirParameters)
{
    soap::Client client;
    KuvWebReportService::KuvWebReport port(
        client, QUrl(QStringLiteral("http://%1/JavaReportService/KuvWebReportService?WSDL").arg(server.hostPort())),
        {5000, 5000});
    KuvWebReportService::accessClass a;
    // The only field given a value; the others must be absent from the request, not sent empty.
    a.reportName = QStringLiteral("SAL");
    KuvWebReportService::paramDataList p;
    // Assigning even a null text marks the field as given, so it is sent as an empty element.
    p.titluRaport = QString();
    // The port sends the time as it stands; noon or midnight is chosen by the form's routines.
    p.dataSf = QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59), Qt::UTC);

    EXPECT_EQ(port.printRaportDataListOLD(a, p), server.pdf);
    EXPECT_EQ(server.calls().back().body,
              "{s}printRaportDataListOLD{accessPoint{reportName=SAL};paramDataList{dataSf=2024-03-31T23:59:59Z;titluRaport=}}");
    EXPECT_EQ(port.printSalRaportFaraParam(a), server.pdf);
    EXPECT_EQ(server.calls().back().body, "{s}printSalRaportFaraParam{accessPoint{reportName=SAL}}");
    EXPECT_EQ(port.version(), QStringLiteral("2.3"));
    // The operation has no parameters, so its element is empty.
    EXPECT_EQ(server.calls().back().body, "{s}version=");
}

TEST_F(Report, ServiceFaultMessageComesFromTheDetail)
{
    // Builds a fault whose general text is always "generic", so a different message can only have
    // come from the detail.
    const auto fault = [](const QByteArray &detail) {
        return "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Body><S:Fault>"
               "<faultcode>S:Server</faultcode><faultstring>generic</faultstring>"
            + detail + "</S:Fault></S:Body></S:Envelope>";
    };
    const struct {
        const char *what;
        QByteArray xml;
        // Whether the service's own exception is expected, or the plain SOAP fault.
        bool serviceException;
        QString message;
    } cases[] = {
        {"detail element", fault("<detail><ns2:Exception xmlns:ns2='http://kuvWebReport/'><message>x</message>"
                                 "</ns2:Exception></detail>"),
         true, "x"},
        {"detail by xsi:type", fault("<detail><e xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                                     "xmlns:k='http://kuvWebReport/' xsi:type='k:Exception'><message>y</message></e></detail>"),
         true, "y"},
        {"another namespace's Exception", fault("<detail><ns2:Exception xmlns:ns2='urn:other'><message>z</message>"
                                                "</ns2:Exception></detail>"),
         false, "generic"},
        {"no detail", fault(""), false, "generic"},
    };
    // The detail counts as the service's Exception if its element has that name in the service's
    // namespace, or if xsi:type says so whatever the element is called. The same name in another
    // namespace does not count, and the message is then the faultstring.
    for (const auto &c : cases) {
        try {
            soap::readResponse(KuvWebReportService::binding(), c.xml);
            ADD_FAILURE() << c.what;
        } catch (const KuvWebReportService::Exception &e) {
            EXPECT_TRUE(c.serviceException) << c.what;
            EXPECT_EQ(e.message(), c.message) << c.what;
        } catch (const soap::SoapFault &e) {
            EXPECT_FALSE(c.serviceException) << c.what;
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
}

TEST_F(Report, StartUpPointsTheRoutinesAtTheExternalReportAddress)
{
    testing_support::Harness h;
    testing_support::TestDb db;
    FakeHttpServer internal;
    // The internal address refuses connections, so the report can succeed only through the
    // external one.
    internal.refuse();
    testing_support::sql(db.name(), QStringLiteral("update eu set jas_ip = :i, jas_ip_ext = :e"),
                         {{"i", internal.hostPort()}, {"e", server.hostPort()}});
    // Start-up must replace the login state that SetUp filled in, including the server address.
    shell::Session s = shell::startUp(db.parameters(QStringLiteral("KUV")));

    EXPECT_EQ(frmProcedures().printRaportDoiParam("T", "w", "R", "f", "Open", 1), QString());
    // The database name and the user KUV come from start-up; values left from SetUp would show
    // firma1 and ION.
    EXPECT_EQ(server.calls().back().body,
              QStringLiteral("{s}printRaportDoiParam{accessPoint{dataBase=%1;fileType=pdf;password=parola;reportName=R;"
                             "user=KUV};pTitluRaport=T;pWhere=w}")
                  .arg(db.name()));
    EXPECT_EQ(read(QStringLiteral("tmp/f.pdf")), server.pdf);
    EXPECT_TRUE(h.sink->shown.empty());
}
