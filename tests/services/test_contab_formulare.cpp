/*
 * These tests drive the accounting-forms client over SOAP 1.1 against a server on the local
 * machine, first through the service's port and then through the procedure that saves the balance
 * sheet as a file. The fixture puts the server's host and port into the client's global host
 * setting and fills in the login that the procedure sends. The tests compare the address, the
 * request bodies and the returned bytes, and check what happens to the file on a fault or on
 * silence.
 */
#include "fake_http_server.h"
#include "services/report/frm_procedures.h"
#include "services/report/kuv_contab_formulare.h"
#include "services/soap/soap_client.h"
#include "shell/login_state.h"
#include "soap_fakes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

namespace {

QByteArray envelope(const QByteArray &body)
{
    return "<?xml version='1.0' encoding='UTF-8'?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
           "<S:Body>" + body + "</S:Body></S:Envelope>";
}

const QByteArray bilant = QByteArray("%PDF-1.4\n\0\xff bilant", 17);

// The accounting-forms service on 127.0.0.1: answers its two operations, a fault or nothing.
class AccountingForms : public ::testing::Test {
protected:
    FakeHttpServer server;
    QTemporaryDir dir;
    void SetUp() override
    {
        // serviceHost returns a reference, so assigning to it redirects every later serviceAddress
        // call. A host given with a port keeps that port, which is how the random port of the test
        // server is reached.
        KuvContabFormulareWebService1::serviceHost() = server.hostPort();
        shell::gl().glUser = u"KUV"_s;
        shell::gl().glUserPsw = u"parola"_s;
        shell::gl().glSchema = u"kuv1"_s;
    }
    void TearDown() override
    {
        // While this is set it takes precedence over the address in glJas_ip, so it must be
        // emptied for later tests.
        KuvContabFormulareWebService1::serviceHost().clear();
        soap::setTimeoutCap(0);
    }
    QUrl address() const { return KuvContabFormulareWebService1::serviceAddress(); }
    // ret goes into the XML unescaped, so it must be plain text or base64. The response element is
    // in the service's namespace, but "return" is in none.
    void answer(const QByteArray &op, const QByteArray &ret)
    {
        server.setAnswer({.body = envelope("<ns2:" + op + "Response xmlns:ns2=\"http://formulare.contab.kuv/\"><return>"
                                           + ret + "</return></ns2:" + op + "Response>")});
    }
};

} // namespace

TEST_F(AccountingForms, TheAddressIsTheConfiguredHostOnPort8080)
{
    KuvContabFormulareWebService1::serviceHost() = u"127.0.0.1"_s;
    EXPECT_EQ(KuvContabFormulareWebService1::serviceAddress().toString(),
              u"http://127.0.0.1:8080/KuvContabFormulare/KuvContabFormulareWebService?wsdl"_s);
    KuvContabFormulareWebService1::serviceHost().clear();
    shell::gl().glJas_ip = u"10.0.0.20:8081"_s;
    EXPECT_EQ(KuvContabFormulareWebService1::serviceAddress().toString(),
              u"http://10.0.0.20:8080/KuvContabFormulare/KuvContabFormulareWebService?wsdl"_s);
    shell::gl().glJas_ip.clear();
}

TEST_F(AccountingForms, HelloAndTheShortBalanceSheetGoOutAsTheServiceDeclaresThem)
{
    soap::Client client;
    KuvContabFormulareWebService1::KuvContabFormulareWebService port(client, address(), {5000, 5000});
    answer("hello", "Salut, KUV");
    EXPECT_EQ(port.hello(u"KUV"_s), u"Salut, KUV"_s);
    // Only the operation carries the alias s; the missing alias on name shows that parameters are
    // sent without a namespace.
    EXPECT_EQ(testing_support::describeBody(server.requests().back().body, {{u"http://formulare.contab.kuv/"_s, u"s"_s}}),
              u"{s}hello{name=KUV}"_s);

    // The bytes contain a NUL, which XML cannot hold, so they travel as base64 and the port must
    // decode them.
    answer("bilantScurt", bilant.toBase64());
    EXPECT_EQ(port.bilantScurt(u"KUV"_s, u"p"_s, u"kuv1"_s, 2024, u"S1"_s), bilant);
    EXPECT_EQ(testing_support::describeBody(server.requests().back().body, {{u"http://formulare.contab.kuv/"_s, u"s"_s}}),
              u"{s}bilantScurt{user=KUV;pass=p;dataBase=kuv1;an=2024;perioada=S1}"_s);
}

TEST_F(AccountingForms, TheBalanceSheetFileHoldsTheServicesBytesOrIsNotWritten)
{
    const QString file = dir.filePath(u"bilant.pdf"_s);
    report::TfrmProcedures p;
    answer("bilantScurt", bilant.toBase64());
    EXPECT_TRUE(p.fisierBilantScurt(2024, u"12"_s, file));
    EXPECT_EQ(server.requests().back().target, "/KuvContabFormulare/KuvContabFormulareWebService?wsdl");
    // User, password and schema come from the login state set by the fixture; only the year and
    // the period are arguments.
    EXPECT_EQ(testing_support::describeBody(server.requests().back().body, {{u"http://formulare.contab.kuv/"_s, u"s"_s}}),
              u"{s}bilantScurt{user=KUV;pass=parola;dataBase=kuv1;an=2024;perioada=12}"_s);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bilant);
    f.close();

    // a fault keeps the earlier file and says the service's message
    server.setAnswer({.status = 500,
                      .body = envelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>java.lang.Exception</faultstring>"
                                       "<detail><ns2:Exception xmlns:ns2=\"http://formulare.contab.kuv/\"><message>"
                                       "Perioada nu este inchisa</message></ns2:Exception></detail></S:Fault>")});
    try {
        // The same path is used again, so the bytes read below show that the file was not emptied
        // before the answer arrived.
        p.fisierBilantScurt(2024, u"13"_s, file);
        ADD_FAILURE() << "no fault";
    } catch (const KuvContabFormulareWebService1::Exception &e) {
        // The message comes from the fault's detail; the faultstring holds only
        // "java.lang.Exception".
        EXPECT_EQ(e.message(), u"Perioada nu este inchisa"_s);
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bilant);
    f.close();

    // silence ends on time
    server.setAnswer({.silent = true});
    soap::setTimeoutCap(300);
    QElapsedTimer t;
    t.start();
    // A new name is used here, so even an empty file created before the answer would be found.
    EXPECT_THROW(p.fisierBilantScurt(2024, u"12"_s, dir.filePath(u"altul.pdf"_s)), soap::TransportError);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_FALSE(QFile::exists(dir.filePath(u"altul.pdf"_s)));
}
