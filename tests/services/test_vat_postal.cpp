// The VAT-payer lookup of a list of fiscal codes and the postal-code search of the library's host.

#include "fake_http_server.h"
#include "platform/errors.h"
#include "services/http/http_client.h"
#include "services/proc/frm_proc.h"
#include "services/soap/soap_client.h"
#include "test_certificates.h"
#include "test_support.h"

#include <gtest/gtest.h>

using services::frmProc;
using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

namespace {

// Both lookups run through the one frmProc() object and through process-wide HTTP settings, so a
// value changed by one test would reach the next. SetUp and TearDown therefore put back the same
// timeouts. The base addresses are not restored, because vat() and postal() set them before their
// call.
class Lookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        soap::setTimeoutCap(0);
        // The test authority has to be known here, or the servers started with goodCertificate
        // would be refused like the one with untrustedCertificate in the failure test.
        http::setCaCertificatesFile(testing_support::testCertificates().caFile);
        frmProc().anafVatTimeoutMs = 30'000;
        frmProc().postalTimeoutMs = 30'000;
    }
    void TearDown() override
    {
        soap::setTimeoutCap(0);
        http::setCaCertificatesFile({});
        frmProc().anafVatTimeoutMs = 30'000;
        frmProc().postalTimeoutMs = 30'000;
    }
    // get_by_cif_anaf reports in two ways, by exception and by out-parameters; both are kept so
    // that a test can check that they agree.
    struct VatOutcome {
        QString error; // the raised text, empty when none
        bool ok = true;
        QString errMsg, raspuns;
    };
    VatOutcome vat(FakeHttpServer &server, const QStringList &codes)
    {
        frmProc().anafVatBase = server.baseUrl() + u"/"_s;
        VatOutcome o;
        // The marker text shows whether the call wrote its out-parameters: an "old" left behind
        // fails the comparison with "fara mesaj", with the error text or with an empty answer.
        o.errMsg = o.raspuns = u"old"_s;
        try {
            frmProc().get_by_cif_anaf(codes, QDate(2024, 3, 1), o.ok, o.errMsg, o.raspuns);
        } catch (const platform::KuvError &e) {
            // Only KuvError is turned into a result; an exception of another type leaves the
            // helper and fails the test. The out-parameters keep what the call wrote before it
            // threw.
            o.error = e.message();
        }
        return o;
    }
    QStringList table()
    {
        QStringList out;
        const db::RowSet &r = frmProc().dxMemDataCodPostal();
        // A row becomes one string of five parts, so an empty sector shows as two bars together,
        // as in "010012|București|Sector 1||Aleea Alexandru".
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringList{r.text(i, u"cod_postal"_s), r.text(i, u"judet"_s), r.text(i, u"localitate"_s),
                               r.text(i, u"sector"_s), r.text(i, u"adresa"_s)}
                       .join(u'|');
        return out;
    }
    // Gives back the raised text, or an empty string when nothing was raised. The rows found stay
    // in frmProc(), where table() reads them.
    QString postal(FakeHttpServer &server, const QString &judet, const QString &localitate, const QString &strada)
    {
        frmProc().postalBase = server.baseUrl();
        try {
            frmProc().openapi_cauta_cod_postal(judet, localitate, strada);
        } catch (const platform::KuvError &e) {
            return e.message();
        }
        return {};
    }
};

// Compared as raw text, so its spacing and key order have to come through the lookup unchanged.
const QByteArray agencyAnswer = R"({"cod":200,"message":"SUCCESS","found":[{"date_generale":{"cui":123}}],"notFound":[456]})";

} // namespace

TEST_F(Lookups, VatCodesArePostedAsOneLineOfJsonOverHttps)
{
    const auto &certs = testing_support::testCertificates();
    FakeHttpServer server(FakeHttpServer::Tls{certs.goodCertificate, certs.keyFile});
    server.setAnswer({.contentType = "application/json", .body = agencyAnswer});
    const struct {
        QStringList codes;
        QByteArray body;
    } cases[] = {
        {{u"123"_s}, R"([{"cui":123,"data":"2024-03-01"}])"},
        {{u"123"_s, u"456"_s}, R"([{"cui":123,"data":"2024-03-01"},{"cui":456,"data":"2024-03-01"}])"},
    };
    // One server serves both rounds and keeps its requests, so back() is the request of the
    // current round, and the final count of 2 shows that no extra one was made.
    for (const auto &c : cases) {
        const VatOutcome o = vat(server, c.codes);
        EXPECT_EQ(o.error, QString());
        EXPECT_TRUE(o.ok);
        EXPECT_EQ(o.errMsg, u"fara mesaj"_s);
        EXPECT_EQ(o.raspuns, QString::fromUtf8(agencyAnswer));
        const FakeHttpServer::Request &r = server.requests().back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/PlatitorTvaRest/api/v1/ws/tva");
        EXPECT_EQ(r.body, c.body);
        EXPECT_EQ(r.header("Content-Type"), "application/json");
        EXPECT_FALSE(r.hasHeader("Content-Encoding"));
    }
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(Lookups, TheAgencysOwnErrorAnswerIsReturned)
{
    FakeHttpServer server;
    const QByteArray error = R"({"cod":400,"message":"Data invalida"})";
    // The 400 stands only inside the JSON, with no HTTP status set. That is an answer to hand
    // over, unlike the HTTP 400 of the failure test, which raises.
    server.setAnswer({.contentType = "application/json", .body = error});
    const VatOutcome o = vat(server, {u"123"_s});
    EXPECT_EQ(o.error, QString());
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.raspuns, QString::fromUtf8(error));
}

TEST_F(Lookups, BadCodeListsSendNothing)
{
    FakeHttpServer server;
    // Letters, a null string, a space inside a code and an empty list. In the third list "123" is
    // good, yet the one bad code holds back the whole request.
    for (const QStringList &codes : {QStringList{u"RO12"_s}, QStringList{QString()}, QStringList{u"123"_s, u"4 5"_s}, QStringList{}}) {
        const VatOutcome o = vat(server, codes);
        EXPECT_FALSE(o.error.isEmpty()) << codes.join(u',').toStdString();
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.errMsg, o.error);
        EXPECT_EQ(o.raspuns, QString());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(Lookups, FailedVatRequestsRaiseWithErrMsgSet)
{
    const auto &certs = testing_support::testCertificates();
    const struct {
        const char *name;
        FakeHttpServer::Answer answer;
        bool untrusted;
        const char *error;
    } cases[] = {
        {"400", {.status = 400, .contentType = "application/json", .body = "{}"}, false, "HTTP 400"},
        {"500", {.status = 500, .contentType = "text/html", .body = "<html/>"}, false, "HTTP 500"},
        {"silence", {.silent = true}, false, "nu a raspuns"},
        {"bad certificate", {.body = "[]"}, true, "nu poate fi contactat"},
    };
    for (const auto &c : cases) {
        // Kept short so that the silent server costs about 300 ms instead of 30 seconds; TearDown
        // puts the long value back.
        frmProc().anafVatTimeoutMs = 300;
        // The certificate is given when the server is built, so each case gets a server of its
        // own.
        const auto server = c.untrusted ? std::make_unique<FakeHttpServer>(FakeHttpServer::Tls{certs.untrustedCertificate, certs.keyFile})
                                        : std::make_unique<FakeHttpServer>(FakeHttpServer::Tls{certs.goodCertificate, certs.keyFile});
        server->setAnswer(c.answer);
        const VatOutcome o = vat(*server, {u"123"_s});
        EXPECT_TRUE(o.error.contains(QString::fromLatin1(c.error))) << c.name << ": " << o.error.toStdString();
        EXPECT_FALSE(o.ok) << c.name;
        EXPECT_EQ(o.errMsg, o.error) << c.name;
        EXPECT_EQ(o.raspuns, QString()) << c.name;
    }
}

TEST_F(Lookups, PostalCodesAreSortedCutAndKeepTheirDiacritics)
{
    FakeHttpServer server;
    server.setAnswer({.contentType = "application/json",
                      .body = R"([{"zip":"077190","county":"Ilfov","location":"Voluntari","description":"Șoseaua Pipera-Tunari nr. 1-99"},)"
                              R"({"zip":"010011","county":"București","location":"Sector 1","description":"Strada Academiei"},)"
                              R"({"zip":"010012","county":"București","location":"Sector 1","description":"Aleea Alexandru"}])"});
    EXPECT_EQ(postal(server, u"Ilfov"_s, u"A&B 50%"_s, u"Șos. C+D=E"_s), QString());
    // The rows arrive as 077190, 010011, 010012 and come out with București before Ilfov and Aleea
    // before Strada, so the zip does not set the order. "Șoseaua Pipera-Tunari nr. 1-99" is cut
    // after 20 characters, with Ș counted as one although it takes two bytes in UTF-8.
    EXPECT_EQ(table(), (QStringList{u"010012|București|Sector 1||Aleea Alexandru"_s,
                                    u"010011|București|Sector 1||Strada Academiei"_s,
                                    u"077190|Ilfov|Voluntari||Șoseaua Pipera-Tunar"_s}));
    ASSERT_EQ(server.requests().size(), 1u);
    const FakeHttpServer::Request &r = server.requests().front();
    EXPECT_EQ(r.method, "GET");
    EXPECT_FALSE(r.hasHeader("Authorization"));
    // Separators inside the values have to be escaped: a bare & in "A&B 50%" would end the
    // location early, so the value travels as A%26B%2050%25.
    EXPECT_EQ(r.target, "/api/addresses.json?description=%C8%98os.%20C%2BD%3DE&location=A%26B%2050%25&county=Ilfov");
    // each value arrives as typed
    const QList<QByteArray> items = r.target.mid(r.target.indexOf('?') + 1).split('&');
    ASSERT_EQ(items.size(), 3);
    // 9 and 12 are the lengths of "location=" and "description=", so what is left is the value
    // alone.
    EXPECT_EQ(QUrl::fromPercentEncoding(items[1].mid(9)), u"A&B 50%"_s);
    EXPECT_EQ(QUrl::fromPercentEncoding(items[0].mid(12)), u"Șos. C+D=E"_s);
}

TEST_F(Lookups, AnEmptyAnswerEmptiesTheTableAndBadAnswersKeepIt)
{
    FakeHttpServer server;
    const QByteArray one = R"([{"zip":"400001","county":"Cluj","location":"Cluj-Napoca","description":null}])";
    const QStringList oneRow{u"400001|Cluj|Cluj-Napoca||"_s};
    const struct {
        const char *name;
        FakeHttpServer::Answer answer;
        bool raises;
    } cases[] = {
        {"object", {.contentType = "application/json", .body = R"({"zip":"1"})"}, true},
        {"text", {.contentType = "text/plain", .body = "nu am gasit"}, true},
        {"not objects", {.contentType = "application/json", .body = R"([{"zip":"1"},"x"])"}, true},
        {"404", {.status = 404, .contentType = "application/json", .body = "[]"}, true},
        {"silence", {.silent = true}, true},
    };
    frmProc().postalTimeoutMs = 300;
    for (const auto &c : cases) {
        // The table is filled again before each bad answer, so the row checked afterwards is known
        // to come from the last good one.
        server.setAnswer({.contentType = "application/json", .body = one});
        ASSERT_EQ(postal(server, u"Cluj"_s, u"Cluj-Napoca"_s, u"Lunga"_s), QString());
        ASSERT_EQ(table(), oneRow);
        server.setAnswer(c.answer);
        EXPECT_EQ(postal(server, u"Cluj"_s, u"Cluj-Napoca"_s, u"Lunga"_s).isEmpty(), !c.raises) << c.name;
        // In "not objects" the first element is a JSON object, yet it does not reach the table:
        // one bad element rejects the entire answer.
        EXPECT_EQ(table(), oneRow) << c.name;
    }
    // An empty array is a valid answer and replaces the old row with nothing, unlike the 404
    // above, whose body is also an empty array.
    server.setAnswer({.contentType = "application/json", .body = "[]"});
    EXPECT_EQ(postal(server, u"Cluj"_s, u"Cluj-Napoca"_s, u"Lunga"_s), QString());
    EXPECT_EQ(table(), QStringList());
}
