/*
 * These tests run the taxpayer lookup against an HTTP server on the local machine and check both
 * sides: the exact request that leaves and the text, status or error that comes back. A fixture
 * pins the clock and resets the process-wide timeouts, certificate authority and service address,
 * since the lookup reads them from global state. Its helper points the address at the test's own
 * server, runs the lookup and turns a raised error into text, so tests can compare strings. Tests
 * that need the kind of error call the lookup directly.
 */
#include "fake_http_server.h"
#include "platform/clock.h"
#include "services/anaf/proc_verif_anaf.h"
#include "services/http/http_client.h"
#include "services/lookup/cui_open_api.h"
#include "services/settings/client_settings.h"
#include "services/soap/soap_client.h"
#include "shell/login_state.h"
#include "test_certificates.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QTimeZone>
#include <gtest/gtest.h>

using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

namespace {

// Ș and ț have no Latin-1 form, so an answer decoded as anything but UTF-8 fails the comparison
// with this text.
const QByteArray oneRecord = QByteArray(R"({"cod":200,"message":"SUCCESS","found":[{"date_generale":{"cui":123456,)"
                                        R"("denumire":"Ștefănescu Țesături SRL"}}],"notFound":[]})");
const QByteArray twoRecords = R"({"cod":200,"message":"SUCCESS","found":[{"cui":123456},{"cui":654321}],"notFound":[]})";
// This also serves as the plain answer in tests that only look at the request.
const QByteArray notFound = R"({"cod":200,"message":"SUCCESS","found":[],"notFound":[123456]})";

// The settings touched here belong to the whole process, so they are reset before and after each
// test; a value left behind would change the outcome of the next one.
class Taxpayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        soap::setTimeoutCap(0);
        anaf::setVerifAnafTimeoutMs(30'000);
        http::setCaCertificatesFile({});
        // The request carries the clock's day, so a fixed clock makes the expected body constant:
        // here "2024-03-01".
        platform::setClock([] { return QDateTime(QDate(2024, 3, 1), QTime(10, 0)); });
    }
    void TearDown() override
    {
        soap::setTimeoutCap(0);
        anaf::setVerifAnafTimeoutMs(30'000);
        http::setCaCertificatesFile({});
        platform::setClock({});
        // The address holds the port of a server that ends with its test, so it must not outlive
        // it.
        shell::gl().glUrlANAFContribuabili.clear();
    }
    // Calls the lookup on the server; the raised error's text, or empty.
    QString call(FakeHttpServer &server, const QString &cif, QString &status, QString &answer)
    {
        // The address is set again for each call because every server has its own base address.
        shell::gl().glUrlANAFContribuabili = server.baseUrl() + u"/api/PlatitorTvaRest/v9/tva"_s;
        try {
            anaf::proc_VerifANAF(status, answer, cif);
        } catch (const platform::KuvError &e) {
            // An error of another type is not caught and fails the test. status and answer keep
            // whatever the lookup had put in them before it raised.
            return e.message();
        }
        return {};
    }
};

} // namespace

TEST_F(Taxpayer, TheCodeIsReducedToItsDigitsAndSentAsTheExactBody)
{
    FakeHttpServer server;
    server.setAnswer({.contentType = "application/json", .body = notFound});
    QString status, answer;
    // Letters, dash and blanks are dropped: "RO-12 34 56" becomes 123456, written as a bare number
    // without quotes.
    EXPECT_EQ(call(server, u"RO-12 34 56"_s, status, answer), QString());
    ASSERT_EQ(server.requests().size(), 1u);
    const FakeHttpServer::Request &r = server.requests().front();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/api/PlatitorTvaRest/v9/tva");
    // The comparison is by bytes, so even the blanks after the comma and before the closing brace
    // are part of the expectation.
    EXPECT_EQ(r.body, R"([{"cui":123456, "data":"2024-03-01" }])");
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    // The body is 38 bytes long: 32 for the fixed text with the date, plus the six digits of the
    // code.
    EXPECT_EQ(r.header("Content-Length"), "38");
    EXPECT_EQ(status, QString());
    EXPECT_EQ(answer, QString::fromUtf8(notFound));

    // Ten digits is the longest code accepted; the next test shows eleven being refused.
    EXPECT_EQ(call(server, u"1234567890"_s, status, answer), QString());
    // The server keeps its requests across calls, so the second one brings the count to 2 and is
    // found at the back.
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests().back().body, R"([{"cui":1234567890, "data":"2024-03-01" }])");
}

TEST_F(Taxpayer, CodesWithTooManyOrTooFewDigitsSendNothing)
{
    FakeHttpServer server;
    // One digit counts as no code at all: "7" gets the same status as "RO" and the empty text.
    // These refusals are reported through status and raise nothing.
    const struct {
        QString cif;
        QString status;
    } cases[] = {
        {u"12345678901"_s, u"(proc_VerifANAF) - CIF-ul are mai mult de 10 cifre."_s},
        {u"RO"_s, u"(proc_VerifANAF) - Nu exista CIF pentru verificare."_s},
        {QString(), u"(proc_VerifANAF) - Nu exista CIF pentru verificare."_s},
        {u"7"_s, u"(proc_VerifANAF) - Nu exista CIF pentru verificare."_s},
    };
    for (const auto &c : cases) {
        // The old texts show that the lookup overwrites both outputs: status with the reason,
        // answer with nothing.
        QString status = u"old"_s, answer = u"old"_s;
        EXPECT_EQ(call(server, c.cif, status, answer), QString()) << c.cif.toStdString();
        EXPECT_EQ(status, c.status) << c.cif.toStdString();
        EXPECT_EQ(answer, QString()) << c.cif.toStdString();
    }
    // One server serves all four cases, so a single request from any of them would show here.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Taxpayer, TheDateIsTheDayOfTheLocalClock)
{
    // 23:30 UTC on 29 February is already 1 March in Bucharest
    platform::setClock([] { return QDateTime(QDate(2024, 2, 29), QTime(23, 30), Qt::UTC).toLocalTime(); });
    FakeHttpServer server;
    server.setAnswer({.contentType = "application/json", .body = notFound});
    QString status, answer;
    call(server, u"123456"_s, status, answer);
    ASSERT_EQ(server.requests().size(), 1u);
    // Bucharest is two hours ahead of UTC in winter, so 23:30 becomes 01:30 on 1 March there. On a
    // machine running in UTC the day stays 29 February, so the expected text follows the machine's
    // zone.
    const QByteArray day = QTimeZone::systemTimeZoneId() == "Europe/Bucharest" ? "2024-03-01" : "2024-02-29";
    EXPECT_EQ(server.requests().front().body, R"([{"cui":123456, "data":")" + day + R"(" }])");
}

TEST_F(Taxpayer, EachAnswerIsReturnedOrRaisedWithItsText)
{
    // The HTTP status and the content type decide between return and error, not the body: valid
    // JSON sent as text/plain is raised, while cut-off JSON and an empty body sent as
    // application/json are returned as they are. The type is matched regardless of letter case and
    // of a charset parameter.
    const struct {
        const char *name;
        FakeHttpServer::Answer answer;
        QString answerText; // returned
        QString error;      // or raised (a prefix)
    } cases[] = {
        {"diacritics", {.contentType = "application/json", .body = oneRecord}, QString::fromUtf8(oneRecord), {}},
        {"two records", {.contentType = "application/json", .body = twoRecords}, QString::fromUtf8(twoRecords), {}},
        {"not found", {.contentType = "application/json", .body = notFound}, QString::fromUtf8(notFound), {}},
        {"charset", {.contentType = "Application/JSON; charset=utf-8", .body = oneRecord}, QString::fromUtf8(oneRecord), {}},
        {"500 json", {.status = 500, .contentType = "application/json", .body = R"({"cod":500})"}, {},
         uR"(EROARE - Raspuns ANAF (HTTP 500) = {"cod":500})"_s},
        {"404 json", {.status = 404, .contentType = "application/json", .body = R"({"cod":404})"}, {},
         uR"(EROARE - Raspuns ANAF (HTTP 404) = {"cod":404})"_s},
        {"html", {.contentType = "text/html", .body = "<html>proxy</html>"}, {},
         u"EROARE - Raspuns ANAF = <html>proxy</html>"_s},
        {"json as text", {.contentType = "text/plain", .body = notFound}, {},
         u"EROARE - Raspuns ANAF = "_s + QString::fromUtf8(notFound)},
        {"malformed json", {.contentType = "application/json", .body = "{\"cod\":"}, u"{\"cod\":"_s, {}},
        {"empty", {.contentType = "application/json", .body = ""}, QString(), {}},
        {"dropped", {.drop = true}, {}, u"Serviciul web http://127.0.0.1:"_s},
    };
    for (const auto &c : cases) {
        // A new server for each case keeps the request count at the end of the loop per case.
        FakeHttpServer server;
        server.setAnswer(c.answer);
        QString status, answer;
        const QString error = call(server, u"123456"_s, status, answer);
        // Every text starts with the empty prefix, so the second half is needed: with no error
        // expected, the actual error must be empty too. Only a prefix is compared because the
        // dropped connection's message goes on with a port that varies.
        EXPECT_TRUE(error.startsWith(c.error) && (c.error.isEmpty() == error.isEmpty())) << c.name << ": " << error.toStdString();
        EXPECT_EQ(answer, c.answerText) << c.name;
        EXPECT_EQ(status, QString()) << c.name;
        // a connection dropped before any answer is tried once more by the network layer
        EXPECT_EQ(server.requests().size(), c.answer.drop ? 2u : 1u) << c.name;
    }
}

TEST_F(Taxpayer, AnEmptyAddressGivesTheClientsOwnError)
{
    shell::gl().glUrlANAFContribuabili.clear();
    QString status, answer;
    try {
        // The helper would fill in a server's address, so the lookup is called directly here.
        anaf::proc_VerifANAF(status, answer, u"123456"_s);
        FAIL() << "no error";
    } catch (const http::HttpError &e) {
        EXPECT_EQ(e.kind(), http::HttpError::Kind::Address);
        EXPECT_EQ(e.message(), u"Adresa serviciului web nu este valida: \"\""_s);
    }
}

TEST_F(Taxpayer, ASilentServiceEndsOnTime)
{
    FakeHttpServer server;
    server.setAnswer({.silent = true});
    // The lower bound of 350 ms below shows that the lookup really waited, with 50 ms left for
    // timer rounding; the upper bound leaves room for a slow machine.
    anaf::setVerifAnafTimeoutMs(400);
    QElapsedTimer t;
    t.start();
    QString status, answer;
    const QString error = call(server, u"123456"_s, status, answer);
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_GE(t.elapsed(), 350);
    EXPECT_TRUE(error.contains(u"nu a raspuns in timpul permis (400 ms)"_s)) << error.toStdString();

    // the common cap shortens it too
    anaf::setVerifAnafTimeoutMs(30'000);
    // The shorter limit wins: with 30 000 ms for the lookup and a cap of 300 ms, the call must end
    // well before the 3000 ms checked below.
    soap::setTimeoutCap(300);
    t.restart();
    EXPECT_FALSE(call(server, u"123456"_s, status, answer).isEmpty());
    EXPECT_LT(t.elapsed(), 3000);
}

TEST_F(Taxpayer, OverHttpsATrustedCertificateIsAnsweredAndCertificateProblemsSendNoBody)
{
    const auto &certs = testing_support::testCertificates();
    // The authority must be set before the first call, or the good certificate would be refused,
    // as the end of this test shows.
    http::setCaCertificatesFile(certs.caFile);
    {
        FakeHttpServer server(FakeHttpServer::Tls{certs.goodCertificate, certs.keyFile});
        server.setAnswer({.contentType = "application/json; charset=utf-8", .body = oneRecord});
        QString status, answer;
        EXPECT_EQ(call(server, u"123456"_s, status, answer), QString());
        EXPECT_EQ(answer, QString::fromUtf8(oneRecord));
        EXPECT_EQ(server.requests().size(), 1u);
    }
    // Each certificate fails for a different reason while the authority stays configured, so the
    // refusal comes from the certificate itself.
    for (const QString &cert : {certs.untrustedCertificate, certs.wrongHostCertificate, certs.expiredCertificate}) {
        FakeHttpServer server(FakeHttpServer::Tls{cert, certs.keyFile});
        server.setAnswer({.contentType = "application/json", .body = oneRecord});
        QString status, answer;
        try {
            // The helper returns only the error's text; the kind is needed here to tell a
            // certificate problem from another failure.
            shell::gl().glUrlANAFContribuabili = server.baseUrl() + u"/tva"_s;
            anaf::proc_VerifANAF(status, answer, u"123456"_s);
            // Unlike FAIL, this does not leave the test, so the remaining certificates are still
            // tried.
            ADD_FAILURE() << "no error for " << cert.toStdString();
        } catch (const http::HttpError &e) {
            EXPECT_EQ(e.kind(), http::HttpError::Kind::Tls) << cert.toStdString() << ": " << e.message().toStdString();
        }
        // The connection ends during the TLS handshake, before any HTTP data is sent, so the
        // taxpayer's code never leaves the client.
        EXPECT_TRUE(server.requests().empty()) << cert.toStdString();
        EXPECT_EQ(answer, QString());
    }
    // without the configured authority the good certificate is not trusted either
    http::setCaCertificatesFile({});
    // This is the certificate that was accepted in the first block; only the authority setting
    // differs.
    FakeHttpServer server(FakeHttpServer::Tls{certs.goodCertificate, certs.keyFile});
    QString status, answer;
    EXPECT_FALSE(call(server, u"123456"_s, status, answer).isEmpty());
    EXPECT_TRUE(server.requests().empty());
}

// The workstation's settings: the authority named by KUV_CA_FILE is trusted, and the company-data
// lookup goes to KUV_OPENAPI_BASE (a trailing slash or blanks are not doubled into the path).
TEST_F(Taxpayer, TheWorkstationSettingsNameTheAuthorityAndTheCompanyDataAddress)
{
    const auto &certs = testing_support::testCertificates();
    FakeHttpServer tls(FakeHttpServer::Tls{certs.goodCertificate, certs.keyFile});
    tls.setAnswer({.contentType = "application/json", .body = oneRecord});
    FakeHttpServer companies;
    companies.setAnswer({.contentType = "application/xml", .body = "<company><name>Alfa</name></company>"});

    qputenv("KUV_CA_FILE", certs.caFile.toUtf8());
    // The blanks and the slash around the address must be removed: the target checked below starts
    // with a single slash.
    qputenv("KUV_OPENAPI_BASE", (u" "_s + companies.baseUrl() + u"/ "_s).toUtf8());
    const services::ClientSettings settings = services::clientSettingsFromEnvironment();
    // The variables are removed as soon as they are read, so the second read at the end of the
    // test finds them unset.
    qunsetenv("KUV_CA_FILE");
    qunsetenv("KUV_OPENAPI_BASE");
    // The fixture does not reset this address, so the test keeps a copy and puts it back itself.
    const QString before = lookup::openApiBase();
    services::applyClientSettings(settings);

    QString status, answer;
    // Setup cleared the authority, so this HTTPS call succeeds only if the applied settings named
    // it.
    EXPECT_EQ(call(tls, u"123456"_s, status, answer), QString());
    EXPECT_EQ(tls.requests().size(), 1u);

    lookup::CuiOpenApiRaspuns r;
    lookup::cuiOpenApi(u"123"_s, r);
    ASSERT_EQ(companies.requests().size(), 1u);
    EXPECT_EQ(companies.requests().front().target, "/api/companies/123.xml");
    EXPECT_EQ(r.raspunsNume, u"Alfa"_s);

    // unset variables change nothing
    services::applyClientSettings(services::clientSettingsFromEnvironment());
    // Applying settings read without the variables must keep the authority, not clear it.
    EXPECT_EQ(http::caCertificatesFile(), certs.caFile);
    lookup::openApiBase() = before;
}
