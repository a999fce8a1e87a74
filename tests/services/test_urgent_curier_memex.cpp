// The Urgent Curier and Memex operations against a fake SOAP service on 127.0.0.1, with their
// database effects, files, shell hand-overs and messages.

#include "db/dm_kuv.h"
#include "fake_http_server.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "recording_shell.h"
#include "services/couriers/memex_soap.h"
#include "services/proc/frm_proc.h"
#include "soap_fakes.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using services::frmProc;
using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

namespace {

// Plays both sides: SetUp installs it as the client's Memex namespace, and the canned answers and
// sent() use it again. Requests, answers and expectations agree only while they all share this
// value.
const QString memexNs = u"http://test.memex/"_s;

// Wraps a body in a SOAP 1.2 envelope. The body is pasted in as it stands, so the caller must pass
// well-formed XML with its special characters already escaped.
QByteArray envelope12(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body>"
           + body + "</soap:Body></soap:Envelope>";
}

// The Body's element's local name.
QByteArray operationOf(const QByteArray &envelope)
{
    // The match needs the SOAP-ENV prefix and the operation element directly after the Body tag;
    // "<SOAP-ENV:Body><ns1:NewAwb" gives "NewAwb". Without a match the name is empty, and the
    // responder then falls back to its fault.
    static const QRegularExpression op(u"<SOAP-ENV:Body><(?:\\w+:)?(\\w+)"_s);
    return op.match(QString::fromUtf8(envelope)).captured(1).toUtf8();
}

// Builds the usual answer shape, for example LoginUserResponse holding LoginUserResult. The inside
// goes in unescaped, so it can be plain text such as a token, base64 data, or child elements such
// as responseCode.
FakeHttpServer::Answer result(const QString &ns, const QByteArray &op, const QByteArray &inside)
{
    FakeHttpServer::Answer a;
    a.contentType = "application/soap+xml; charset=utf-8";
    a.body = envelope12("<" + op + "Response xmlns=\"" + ns.toUtf8() + "\"><" + op + "Result>" + inside + "</" + op
                        + "Result></" + op + "Response>");
    return a;
}

// A SOAP 1.2 fault sent with HTTP status 500. The tests look for the Reason text in the raised or
// shown message, so it has to travel through the client unchanged.
FakeHttpServer::Answer fault(const QByteArray &text)
{
    FakeHttpServer::Answer a;
    a.status = 500;
    a.contentType = "application/soap+xml; charset=utf-8";
    a.body = envelope12("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                        "<soap:Reason><soap:Text xml:lang=\"ro\">" + text + "</soap:Text></soap:Reason></soap:Fault>");
    return a;
}

// Replaces what the operations reach outside the process: the TEMP folder, the shell, the clock
// and the two service addresses. These are process-wide settings or database rows, so SetUp must
// run before any operation and TearDown must put the settings back.
class UrgentCurierMemex : public testing_support::ConnectedTest {
protected:
    QTemporaryDir temp;
    // One server stands in for both couriers. Their requests are told apart by operation name and
    // by the path in the request target.
    FakeHttpServer courier;
    // Shared with the platform layer, so a test can read the recorded calls while the operations
    // use the same object.
    std::shared_ptr<testing_support::RecordingShell> shell = std::make_shared<testing_support::RecordingShell>();
    std::shared_ptr<platform::Shell> oldShell;
    QByteArray oldTemp;
    // The answer of each operation by name; an operation not named answers a fault.
    QHash<QByteArray, FakeHttpServer::Answer> answers;

    void SetUp() override
    {
        // The base fixture goes first because the exec calls below need its database connection.
        ConnectedTest::SetUp();
        oldTemp = qgetenv("TEMP");
        // The label tests look for the PDF files in this folder, which QTemporaryDir removes along
        // with the fixture.
        qputenv("TEMP", temp.path().toUtf8());
        oldShell = platform::setShell(shell);
        // The fixed day, 5 March 2024, differs from the document date of 4 March passed by
        // createUrgent, so a mix-up of the two dates shows in the recorded row.
        platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0)); });
        couriers::memex::serviceObjectNamespace() = memexNs;
        soap::setTimeoutCap(5000);
        // These are updates, so the rows for both couriers must already exist. Urgent Curier gets
        // host and port, while Memex gets the server's base URL, each with its own path.
        exec(u"update firma_servicii_web set adresa_ip = :a where firma = 'UrgentCurier'"_s,
             {{u"a"_s, courier.hostPort() + u"/IntegrationService.asmx"_s}});
        exec(u"update firma_servicii_web set adresa_ip = :a where firma = 'Memex'"_s,
             {{u"a"_s, courier.baseUrl() + u"/ServiceObject.asmx"_s}});
        // The table is looked up when a request arrives, so a test can replace an answer between
        // two calls. An operation without an entry gets a fault naming it, which makes an
        // unplanned call recognisable in the resulting message.
        courier.setResponder([this](const FakeHttpServer::Request &r) {
            return answers.value(operationOf(r.body), fault("neasteptat: " + operationOf(r.body)));
        });
    }
    void TearDown() override
    {
        // The process-wide settings are undone before the base fixture is torn down, so that a
        // later test does not inherit this one's namespace, clock or shell.
        soap::setTimeoutCap(0);
        couriers::memex::serviceObjectNamespace().clear();
        platform::setClock({});
        platform::setShell(oldShell);
        qputenv("TEMP", oldTemp);
        ConnectedTest::TearDown();
    }
    db::RowSet sql(const QString &text, const db::Params &p = {}) { return dm->query(db::Conn::pgConn, text, p); }
    void exec(const QString &text, const db::Params &p = {}) { dm->exec(db::Conn::pgConn, text, p); }
    int count(const QString &text, const db::Params &p = {}) { return sql(text, p).value(0, 0).toInt(); }

    // Each request as "operation: body", the service namespace's prefix left out.
    QStringList sent(const QString &ns) const
    {
        QStringList out;
        // The list covers all requests since the test began, in arrival order. Only the "{s}" mark
        // of the given namespace is stripped, so the expected texts also depend on the elements
        // being in that namespace.
        for (const auto &r : courier.requests())
            out << testing_support::describeBody(r.body, {{ns, u"s"_s}}).remove(u"{s}"_s);
        return out;
    }

    // Creates one shipment with fixed data and returns the number handed back through the last
    // argument. The ampersand in "Ana & Co" and the Romanian letters must survive XML escaping and
    // UTF-8.
    QString createUrgent(double declared = 1234.5)
    {
        // Starts with a dummy value, so a returned "UC123" proves that the call overwrote the
        // argument.
        QString awb = u"x"_s;
        frmProc().awbUrgentCurier_ins(u"Vanzari"_s, u"Ana & Co"_s, u"Brașov"_s, u"Brașov"_s, u"Lungă"_s, u"5A"_s,
                                      u"bl. 3"_s, u"Ion"_s, u"0721"_s, u"ion@x.ro"_s, 2, 1, 7, declared, 99.9, 1, true,
                                      u"fragil"_s, u"carti"_s, QDate(2024, 3, 4), u"FactCI"_s, u"F-77"_s, awb);
        return awb;
    }
    void createMemex(const QString &parcels = u"3"_s)
    {
        // The country codes DE and PL are passed on purpose: the expected request has RO at both
        // ends. Weights, sizes and amounts are passed as text.
        frmProc().CreateShipment(u"38"_s, u"Ana"_s, u"Str. Lungă 5"_s, u"Brașov"_s, u"500001"_s, u"DE"_s, u"Ion"_s,
                                 u"0721"_s, u"ion@x.ro"_s, u"KUV"_s, u"Str. Scurtă 1"_s, u"Cluj"_s, u"400001"_s, u"PL"_s,
                                 u"Maria"_s, u"0744"_s, u"m@kuv.ro"_s, u"2.5"_s, u"10"_s, u"20.25"_s, u"30"_s, parcels,
                                 u"150.75"_s, u"0.10"_s, u"carti"_s);
    }
    // The log rows in order, as "actiune|xml".
    QStringList memexLog()
    {
        QStringList out;
        const db::RowSet rows = sql(u"select actiune, xml from log_soap_memex order by data_log"_s);
        for (int i = 0; i < rows.rowCount(); ++i)
            out << rows.text(i, u"actiune"_s) + u'|' + rows.text(i, u"xml"_s);
        return out;
    }
    // What the log should hold for the calls made: each request and each answer, whole.
    QStringList exchanged(const QList<QByteArray> &answerBodies) const
    {
        // Pairs the request at index i with the answer body at index i; a missing answer body
        // counts as empty. It starts from the first request of the test, so it fits only while the
        // log has not been emptied in between.
        QStringList out;
        for (size_t i = 0; i < courier.requests().size(); ++i)
            out << u"Request|"_s + QString::fromUtf8(courier.requests()[i].body)
                << u"Response|"_s + QString::fromUtf8(answerBodies.value(qsizetype(i)));
        return out;
    }
};

const QString prefix = u"Mesaj eroare de la UrgentCurier la generare AWB="_s;

} // namespace

// ---------------------------------------------------------------------------------------------
// Urgent Curier

TEST_F(UrgentCurierMemex, UrgentCurierCreateSendsTheFixedShipmentWithPointDecimalsAndRecordsIt)
{
    // The token returned here must reappear in the NewAwb request, which ties the two calls
    // together in that order.
    answers.insert("LoginUser", result(u"UrgentCurier"_s, "LoginUser", "tok-1"));
    answers.insert("NewAwb", result(u"UrgentCurier"_s, "NewAwb", "UC123"));

    EXPECT_EQ(createUrgent(1234.5), u"UC123"_s);

    // Two requests are expected, login first. The values 2, 1 and 7 arrive as Parcels, Envelopes
    // and TotalWeight, and street, number and block are joined into one Address. Decimals keep the
    // point, as in 1234.5, and ValidationDate is neither the document date nor the clock's date.
    EXPECT_EQ(sent(u"UrgentCurier"_s),
              QStringList({u"LoginUser{Username=demo.urgent;Password=parola-demo}"_s,
                           u"NewAwb{Token=tok-1;Awb{"
                           "Sender{LocationId=0;CountyId=0;LocalityId=0;StreetId=0};"
                           "Recipient{LocationId=0;Name=Ana & Co;CountyId=0;CountyName=Brașov;LocalityId=0;"
                           "LocalityName=Brașov;StreetId=0;StreetName=Lungă;BuildingNumber=5A;"
                           "Address=strada Lungă, nr.5A, bl. 3;ContactPerson=Ion;PhoneNumber=0721;Email=ion@x.ro};"
                           "Parcels=2;Envelopes=1;TotalWeight=7;DeclaredValue=1234.5;CashRepayment=99.9;"
                           "BankRepayment=0;OtherRepayment=;OpenPackage=false;PriceTableId=23800;ShipmentPayer=1;"
                           "SaturdayDelivery=true;Observations=fragil;PackageContent=carti;CustomString=1;"
                           "ValidationDate=1899-12-30T00:00:00Z}}"_s}));
    // The path comes from the address stored in firma_servicii_web, so this shows that the row set
    // in SetUp was used.
    EXPECT_EQ(courier.requests()[0].target, "/IntegrationService.asmx");
    const db::RowSet row = sql(u"select awb, data_doc, tip_doc, nr_doc, data_awb, tip_flux_awb, tip_awb, loc_emitere_awb "
                               "from awb where firma_curier = 'UrgentCurier'"_s);
    ASSERT_EQ(row.rowCount(), 1);
    EXPECT_EQ(row.text(0, u"awb"_s), u"UC123"_s);
    // The document date is the argument, 4 March, while data_awb below comes from the fixed clock,
    // 5 March.
    EXPECT_EQ(row.date(0, u"data_doc"_s), QDate(2024, 3, 4));
    EXPECT_EQ(row.text(0, u"tip_doc"_s) + u'/' + row.text(0, u"nr_doc"_s), u"FactCI/F-77"_s);
    EXPECT_EQ(row.date(0, u"data_awb"_s), QDate(2024, 3, 5));
    EXPECT_EQ(row.text(0, u"tip_flux_awb"_s), u"trimitere"_s);
    EXPECT_EQ(row.text(0, u"tip_awb"_s), u""_s);
    // The column must hold an empty string and not NULL; the text comparison above is not relied
    // on to tell the two apart.
    EXPECT_FALSE(row.isNull(0, u"tip_awb"_s));
    EXPECT_EQ(row.text(0, u"loc_emitere_awb"_s), u"Vanzari"_s);
    EXPECT_TRUE(h.sink->texts().isEmpty()) << h.sink->texts().join(u'\n').toStdString();
}

TEST_F(UrgentCurierMemex, UrgentCurierCreateFailuresRaiseWithThePrefixAndRecordNothingNew)
{
    // In the first case the courier refuses the shipment. In the second it accepts, but the number
    // UC1 is already recorded, so the failure comes from the local insert after the courier has
    // answered.
    struct Case {
        const char *name;
        FakeHttpServer::Answer newAwb;
        bool alreadyRecorded;
        QString message; // the start of the raised text
    };
    const QList<Case> cases{
        {"fault", fault("Token invalid"), false, prefix + u"Token invalid"_s},
        {"record refused", result(u"UrgentCurier"_s, "NewAwb", "UC1"), true, prefix},
    };
    answers.insert("LoginUser", result(u"UrgentCurier"_s, "LoginUser", "tok-1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the rows of the previous case have to go first.
        exec(u"delete from awb where firma_curier = 'UrgentCurier'"_s);
        // The old row carries tip_doc 'vechi', which distinguishes it from a row written by the
        // call, whose tip_doc would be 'FactCI'.
        if (c.alreadyRecorded)
            exec(u"insert into awb (awb, firma_curier, tip_doc) values ('UC1', 'UrgentCurier', 'vechi')"_s);
        answers.insert("NewAwb", c.newAwb);
        try {
            createUrgent();
            ADD_FAILURE() << "no error";
        } catch (const platform::KuvError &e) {
            EXPECT_TRUE(e.message().startsWith(c.message)) << e.message().toStdString();
            // For the refused record the expected start is the bare prefix, so this length check
            // is what demands that some cause follows it, without fixing the database's wording.
            EXPECT_GT(e.message().size(), prefix.size());
        }
        // A count of 1 could also mean that the old row was overwritten; the next check, on
        // tip_doc, rules that out.
        EXPECT_EQ(count(u"select count(*) from awb where firma_curier = 'UrgentCurier'"_s), c.alreadyRecorded ? 1 : 0);
        EXPECT_EQ(count(u"select count(*) from awb where firma_curier = 'UrgentCurier' and tip_doc = 'FactCI'"_s), 0);
    }
}

TEST_F(UrgentCurierMemex, UrgentCurierCreateShowsARefusedLoginAndSendsTheShipmentWithAnEmptyToken)
{
    // A refused login is shown and not raised. The operation carries on with an empty token, and
    // the courier's answer to NewAwb decides the outcome.
    answers.insert("LoginUser", fault("Utilizator sau parola gresita"));
    answers.insert("NewAwb", result(u"UrgentCurier"_s, "NewAwb", "UC9"));

    EXPECT_EQ(createUrgent(), u"UC9"_s);

    EXPECT_EQ(h.sink->texts(), QStringList{u"Utilizator sau parola gresita"_s});
    const QStringList calls = sent(u"UrgentCurier"_s);
    ASSERT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[1].startsWith(u"NewAwb{Token=;Awb{"_s)) << calls[1].toStdString();
    EXPECT_EQ(count(u"select count(*) from awb where firma_curier = 'UrgentCurier' and awb = 'UC9'"_s), 1);
}

TEST_F(UrgentCurierMemex, UrgentCurierDeleteNeverRaisesAndForgetsTheShipmentOnlyWhenTheCourierAgrees)
{
    // Covers the three outcomes: agreement, which is silent; a "false" answer, which gives a fixed
    // text with the number; and a fault, whose own text is shown.
    struct Case {
        const char *name;
        FakeHttpServer::Answer answer;
        bool forgotten;
        QStringList shown;
    };
    const QList<Case> cases{
        {"true", result(u"UrgentCurier"_s, "DeleteAwb", "true"), true, {}},
        {"false", result(u"UrgentCurier"_s, "DeleteAwb", "false"), false, {u"UrgentCurier nu mai permite stergerea AWB=UC1"_s}},
        {"fault", fault("AWB predat"), false, {u"AWB predat"_s}},
    };
    answers.insert("LoginUser", result(u"UrgentCurier"_s, "LoginUser", "tok-1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(u"delete from awb where firma_curier = 'UrgentCurier'"_s);
        // Undoes the link left by a case in which the shipment was kept, so that the count of
        // linked rows starts again from zero.
        exec(u"update doc_poz set awb = null, firma_curier = null where firma_curier = 'UrgentCurier'"_s);
        // UC2 is a bystander that must outlive the deletion of UC1 in all cases.
        exec(u"insert into awb (awb, firma_curier) values ('UC1', 'UrgentCurier'), ('UC2', 'UrgentCurier')"_s);
        // Links exactly one document row to UC1. The ctid is PostgreSQL's physical row address, so
        // the subquery with limit 1 can pick a single row without a key; it is looked up afresh
        // for each case because an update changes it.
        exec(u"update doc_poz set awb = 'UC1', firma_curier = 'UrgentCurier' where ctid = "
             "(select ctid from doc_poz where awb is null order by data_doc, nr_doc, scv limit 1)"_s);
        h.sink->shown.clear();
        // The server keeps the requests of earlier cases, so the count is taken relative to this
        // point.
        const size_t before = courier.requests().size();
        answers.insert("DeleteAwb", c.answer);

        // Called without a try block: an exception escaping from here would fail the test, which
        // is how "never raises" is checked.
        frmProc().awbUrgentCurier_del(u"Vanzari"_s, u"UC1"_s);

        EXPECT_EQ(h.sink->texts(), c.shown);
        // Two more requests per deletion, a login and the DeleteAwb itself, so the token is
        // fetched anew for each deletion.
        ASSERT_EQ(courier.requests().size(), before + 2);
        EXPECT_EQ(sent(u"UrgentCurier"_s).last(), u"DeleteAwb{Token=tok-1;BarCodes{string=UC1}}"_s);
        EXPECT_EQ(count(u"select count(*) from awb where firma_curier = 'UrgentCurier' and awb = 'UC1'"_s), c.forgotten ? 0 : 1);
        // Forgetting a shipment also means releasing the document row that pointed to it, not just
        // removing the awb row.
        EXPECT_EQ(count(u"select count(*) from doc_poz where firma_curier = 'UrgentCurier' and awb = 'UC1'"_s),
                  c.forgotten ? 0 : 1);
        EXPECT_EQ(count(u"select count(*) from awb where firma_curier = 'UrgentCurier' and awb = 'UC2'"_s), 1);
    }
}

TEST_F(UrgentCurierMemex, UrgentCurierLabelIsWrittenWholeAndOpenedOnceAndAFailureIsShown)
{
    // The explicit length of 14 keeps the bytes after the embedded NUL, where a plain C string
    // would end. The NUL, the bytes invalid in UTF-8 and the line endings would expose truncation
    // or any treatment as text.
    const QByteArray pdf = QByteArray("%PDF-1.4\n\0\xff\xfe\r\n", 14) + QByteArray(300, 'x') + "%%EOF";
    const QString file = QDir(temp.path()).filePath(u"awb_urgent.pdf"_s);
    {
        // A leftover file of 1000 bytes is longer than the new label's 319, so writing without
        // truncation would leave a tail of 'o' bytes. The enclosing block closes the file before
        // the label is printed.
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(1000, 'o'));
    }
    answers.insert("LoginUser", result(u"UrgentCurier"_s, "LoginUser", "tok-1"));
    answers.insert("PrintLabels", result(u"UrgentCurier"_s, "PrintLabels", pdf.toBase64()));

    frmProc().awbUrgentCurier_print(u"Vanzari"_s, u"UC1"_s);

    EXPECT_EQ(sent(u"UrgentCurier"_s).last(), u"PrintLabels{Token=tok-1;BarCodes{string=UC1}}"_s);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), pdf);
    EXPECT_EQ(shell->calls, QStringList{u"open "_s + file});
    EXPECT_TRUE(h.sink->texts().isEmpty());

    // The second print fails, so its text is shown and the shell count stays at 1: the file left
    // by the first print is not opened again.
    answers.insert("PrintLabels", fault("AWB inexistent"));
    frmProc().awbUrgentCurier_print(u"Vanzari"_s, u"UC1"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{u"AWB inexistent"_s});
    EXPECT_EQ(shell->calls.size(), 1);
}

// ---------------------------------------------------------------------------------------------
// Memex

TEST_F(UrgentCurierMemex, MemexCreateSendsIdenticalPackagesFromRomaniaToRomaniaAndLogsBothMessages)
{
    answers.insert("CreateShipment", result(memexNs, "CreateShipment", "<responseCode>0</responseCode><PackageNo>M1</PackageNo>"));

    createMemex(u"3"_s);

    // The number is not returned by CreateShipment; it is kept and read through a separate
    // frmProc() call. Success is also announced to the user, unlike with Urgent Curier.
    EXPECT_EQ(frmProc().packageNoMemex(), u"M1"_s);
    EXPECT_EQ(h.sink->texts(), QStringList{u"AWB: M1"_s});
    // A parcel count of "3" becomes three equal Parcel elements in the request; the weight and
    // sizes are repeated for each one and not divided.
    const QString parcel = u"Parcel{Type=Package;Weight=2.5;D=10;W=20.25;S=30}"_s;
    // There is no login call: the credentials travel inside the request as authToken. Amounts keep
    // their text form, so "0.10" retains its trailing zero, and both country codes are RO despite
    // the DE and PL passed in.
    EXPECT_EQ(sent(memexNs),
              QStringList{u"CreateShipment{authToken{UserName=demo.memex;Password=parola-demo};shipmentRequest{"
                          "ServiceId=38;"
                          "ShipFrom{Name=KUV;Address=Str. Scurtă 1;City=Cluj;PostCode=400001;CountryCode=RO;"
                          "Person=Maria;Contact=0744;Email=m@kuv.ro};"
                          "ShipTo{Name=Ana;Address=Str. Lungă 5;City=Brașov;PostCode=500001;CountryCode=RO;"
                          "Person=Ion;Contact=0721;Email=ion@x.ro};"
                          "Parcels{"_s
                          + parcel + u';' + parcel + u';' + parcel
                          + u"};COD{Amount=150.75};InsuranceAmount=0.10;LabelFormat=PDF;ContentDescription=carti}}"_s});
    EXPECT_EQ(courier.requests()[0].target, "/ServiceObject.asmx");
    // The log must hold the request and the answer in full, envelope included, not just the
    // extracted fields.
    EXPECT_EQ(memexLog(), exchanged({answers.value("CreateShipment").body}));
}

TEST_F(UrgentCurierMemex, MemexCreateFailuresRaiseTheirTextsAndStillLogBothMessages)
{
    struct Case {
        const char *name;
        FakeHttpServer::Answer answer;
        QString message;
    };
    // A refusal is an ordinary answer with a nonzero responseCode, and its code and description
    // form the message. A fault instead gives its text after "Eroare ".
    const QList<Case> cases{
        {"refused", result(memexNs, "CreateShipment", "<responseCode>7</responseCode><responseDescription>bad</responseDescription>"),
         u"CodErr: 7, DescriereErr: bad"_s},
        {"fault", fault("Serviciu indisponibil"), u"Eroare Serviciu indisponibil"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec(u"delete from log_soap_memex"_s);
        const size_t before = courier.requests().size();
        answers.insert("CreateShipment", c.answer);
        try {
            createMemex();
            ADD_FAILURE() << "no error";
        } catch (const platform::KuvError &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        ASSERT_EQ(courier.requests().size(), before + 1);
        const QStringList log = memexLog();
        ASSERT_EQ(log.size(), 2);
        // Compared with the latest request directly, because the log is emptied for each case
        // while the server's list keeps growing, so exchanged() would not line up in the second
        // case.
        EXPECT_EQ(log[0], u"Request|"_s + QString::fromUtf8(courier.requests().back().body));
        EXPECT_EQ(log[1], u"Response|"_s + QString::fromUtf8(c.answer.body));
        // The error reaches the caller as an exception and must not be shown as well.
        EXPECT_TRUE(h.sink->texts().isEmpty());
    }
}

TEST_F(UrgentCurierMemex, ARefusedLogRowStopsEveryMemexCallBeforeItIsSent)
{
    // The trigger makes any insert into the log table fail, which simulates a log that cannot be
    // written.
    exec(u"create function refuza_log() returns trigger language plpgsql as "
         "$$ begin raise exception 'jurnal inchis'; end $$"_s);
    exec(u"create trigger refuza_log before insert on log_soap_memex for each row execute function refuza_log()"_s);
    // A good answer is ready, so the absence of requests below can only come from the failed log
    // row and not from a courier refusal.
    answers.insert("CreateShipment", result(memexNs, "CreateShipment", "<responseCode>0</responseCode><PackageNo>M1</PackageNo>"));

    try {
        createMemex();
        ADD_FAILURE() << "no error";
    } catch (const platform::KuvError &e) {
        EXPECT_TRUE(e.message().startsWith(u"Eroare "_s)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(u"jurnal inchis"_s)) << e.message().toStdString();
    }
    // The same failure is raised by the creation but shown by the printing, so this call needs no
    // try block.
    frmProc().awbMemex_print(u"Vanzari"_s, u"M1"_s);

    EXPECT_TRUE(courier.requests().empty());
    // Exactly one message, the one from printing; the creation's error was raised and left nothing
    // in the sink.
    ASSERT_EQ(h.sink->texts().size(), 1);
    EXPECT_TRUE(h.sink->texts()[0].contains(u"jurnal inchis"_s)) << h.sink->texts()[0].toStdString();
    EXPECT_TRUE(shell->calls.isEmpty());
}

TEST_F(UrgentCurierMemex, MemexLabelsAreWrittenAndOpenedOnceEachAndARefusalIsShown)
{
    // The first label has 10 bytes with an embedded NUL, the second 506 bytes. Different contents
    // and lengths reveal a swap or one label overwriting the other.
    const QByteArray first("%PDF-1\0\xff\r\n", 10), second = QByteArray("%PDF-2", 6) + QByteArray(500, 'y');
    answers.insert("GetLabel", result(memexNs, "GetLabel",
                                      "<responseCode>0</responseCode><LabelData>"
                                      "<Label><ParcelID>P1</ParcelID><MimeFormat>PDF</MimeFormat><MimeData>"
                                          + first.toBase64() + "</MimeData></Label>"
                                      "<Label><ParcelID>P2</ParcelID><MimeFormat>PDF</MimeFormat><MimeData>"
                                          + second.toBase64() + "</MimeData></Label></LabelData>"));

    frmProc().awbMemex_print(u"Vanzari"_s, u"M1"_s);

    // One GetLabel request fetches all labels of the shipment; the two files below come from the
    // two Label elements of its answer.
    EXPECT_EQ(sent(memexNs),
              QStringList{u"GetLabel{authToken{UserName=demo.memex;Password=parola-demo};"
                          "getLabelRequest{PackageNo{string=M1};LabelFormat=PDF}}"_s});
    const QDir dir(temp.path());
    // Files are numbered from 0 in the order of the answer, and each is opened once in that same
    // order.
    EXPECT_EQ(shell->calls, QStringList({u"open "_s + dir.filePath(u"awb_memex0.pdf"_s),
                                         u"open "_s + dir.filePath(u"awb_memex1.pdf"_s)}));
    for (const auto &[name, bytes] : {std::pair{u"awb_memex0.pdf"_s, first}, std::pair{u"awb_memex1.pdf"_s, second}}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(f.readAll(), bytes) << name.toStdString();
    }
    EXPECT_TRUE(h.sink->texts().isEmpty());
    EXPECT_EQ(memexLog(), exchanged({answers.value("GetLabel").body}));

    // Emptied so that the check at the end sees only what the refused print does.
    shell->calls.clear();
    answers.insert("GetLabel", result(memexNs, "GetLabel",
                                      "<responseCode>5</responseCode><responseDescription>AWB inexistent</responseDescription>"));
    frmProc().awbMemex_print(u"Vanzari"_s, u"M2"_s);
    // A refusal during printing has the same wording as one during creation, but it is shown
    // instead of raised, and no file is opened.
    EXPECT_EQ(h.sink->texts(), QStringList{u"CodErr: 5, DescriereErr: AWB inexistent"_s});
    EXPECT_TRUE(shell->calls.isEmpty());
}
