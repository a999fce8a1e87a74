// The Nemo Expres operations against a fake courier on 127.0.0.1.

#include "fake_http_server.h"
#include "platform/errors.h"
#include "platform/shell.h"
#include "recording_shell.h"
#include "services/http/ordered_json.h"
#include "services/proc/frm_proc.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QUrl>
#include <gtest/gtest.h>

using services::frmProc;
using testing_support::FakeHttpServer;
using namespace Qt::StringLiterals;

namespace {

// Runs the Nemo Expres create, delete, status and label calls of frmProc against a local HTTP
// server that records requests and gives prepared answers. SetUp writes that server's address into
// firma_servicii_web, where the service looks up its settings, so it has to run before the first
// call. Each test then compares the recorded method, target and decoded form body, and the values
// or the KuvError that come back. Output arguments are often seeded with "x", which shows whether
// a failed call left them alone. The key here must match the one set up for the account Vanzari.
const QString key = u"cheie-acces-demo"_s;

// The value of the form's only field "data", decoded.
QString dataField(const FakeHttpServer::Request &r)
{
    // An ampersand inside a value has to be sent as %26, so a bare one means a second field. The
    // text returned in that case matches no expected value and puts the body into the failure
    // output.
    if (!r.body.startsWith("data=") || r.body.contains('&'))
        return u"(not one field data: "_s + QString::fromUtf8(r.body) + u')';
    QByteArray value = r.body.mid(5);
    value.replace('+', ' ');
    return QUrl::fromPercentEncoding(value);
}

// The content type says JSON whatever the body is, so callers can also use it to send text that
// does not parse.
FakeHttpServer::Answer json(const QByteArray &body)
{
    return {200, "application/json; charset=utf-8", body};
}

class NemoExpres : public testing_support::ConnectedTest {
protected:
    FakeHttpServer courier;
    std::shared_ptr<testing_support::RecordingShell> shell = std::make_shared<testing_support::RecordingShell>();
    // Holds the shell that was installed before the recording one, so that TearDown can put it
    // back.
    std::shared_ptr<platform::Shell> oldShell;

    void SetUp() override
    {
        ConnectedTest::SetUp();
        oldShell = platform::setShell(shell);
        // The DPD row is redirected as well, because one test sends a DPD request first and must
        // reach the same local server.
        dm->exec(db::Conn::pgConn, u"update firma_servicii_web set adresa_ip = :a where firma in ('NemoExpres', 'DPD')"_s,
                 {{u"a"_s, courier.hostPort()}});
    }
    void TearDown() override
    {
        // The timeout belongs to an object that outlives the test, so the short value set by the
        // stalled courier test has to be undone here.
        frmProc().nemoTimeoutMs = 120'000;
        platform::setShell(oldShell);
        ConnectedTest::TearDown();
    }

    // The sample values contain characters that are easily damaged on the way: an ampersand, a
    // percent sign, a plus, quotes and a letter outside ASCII. The counts 1, 2, 0, 3 and 4 all
    // differ, so swapped arguments would show.
    void create(QString &awb, const QString &account = u"Vanzari"_s)
    {
        frmProc().awbNemoExpres_ins(account, u"A&B Impex SRL"_s, u"Ion Pop"_s, 10101, u"Str. Lungă 5, 50% etaj"_s,
                                    u"0721 000 111"_s, u"a+b@c.ro"_s, u"standard"_s, 1, 2, 0, 3, 4, u"expeditor"_s,
                                    u"cash"_s, 12.5, u"BT"_s, u"RO49AAAA1B31007593840000"_s, 1500, u"carti \"vechi\""_s,
                                    u""_s, u"fragil"_s, u"x1"_s, u"x2"_s, awb);
    }
};

} // namespace

TEST_F(NemoExpres, CreatePostsTheShipmentAsOneFormFieldWithTheKeyInTheQuery)
{
    courier.setAnswer(json(R"({"isError":false,"results":[{"awb":"NX100","barcode":"B100"}],"messages":[]})"));
    QString awb = u"x"_s;
    create(awb);
    EXPECT_EQ(awb, u"NX100"_s);

    ASSERT_EQ(courier.requests().size(), 1u);
    const auto &r = courier.requests()[0];
    EXPECT_EQ(r.method, "POST");
    // The key travels in the address while the shipment goes in the body, so the target must hold
    // nothing besides the key.
    EXPECT_EQ(r.target, "/newawb.php?key=" + key.toUtf8());
    EXPECT_TRUE(r.header("Content-Type").startsWith("application/x-www-form-urlencoded"));

    const QString data = dataField(r);
    const std::optional<http::JsonNode> doc = http::parseOrderedJson(data.toUtf8());
    ASSERT_TRUE(doc && doc->isArray() && doc->items.size() == 1u && doc->items[0].isObject()) << data.toStdString();
    // Names and values are collected in the order they were sent, so the comparison below checks
    // the order of the members as well as their content.
    QStringList members;
    for (const auto &[name, value] : doc->items[0].members) {
        // Even counts and amounts must be JSON strings, "1" and not 1.
        EXPECT_EQ(value.kind, http::JsonNode::Kind::String) << name.toStdString();
        members << name + u'=' + value.text;
    }
    // Amounts have two decimals and a comma, so 12.5 becomes 12,50 and 1500 becomes 1500,00, while
    // weight and volume stay whole. The empty special_conditions is still sent.
    EXPECT_EQ(members, (QStringList{u"recipient=A&B Impex SRL"_s, u"contact_person=Ion Pop"_s, u"postal_code=10101"_s,
                                    u"address=Str. Lungă 5, 50% etaj"_s, u"phone=0721 000 111"_s, u"email=a+b@c.ro"_s,
                                    u"service_type=standard"_s, u"envelope_nr=1"_s, u"package_nr=2"_s,
                                    u"pallet_nr=0"_s, u"weight=3"_s, u"volume=4"_s, u"payer=expeditor"_s,
                                    u"cash_on_delivery_type=cash"_s, u"cash_on_delivery=12,50"_s, u"bank=BT"_s,
                                    u"iban=RO49AAAA1B31007593840000"_s, u"declared_value=1500,00"_s,
                                    u"content=carti \"vechi\""_s, u"special_conditions="_s, u"observations=fragil"_s,
                                    u"extra_1=x1"_s, u"extra_2=x2"_s}));
}

TEST_F(NemoExpres, CreateAnswersGiveTheNumberOrRaiseTheCouriersMessagesOrTheAnswer)
{
    const QString prefix = u"Eroare de la Nemo: "_s;
    // With several results the first number wins, NX7 here. On an error the messages are raised as
    // raw JSON, with their brackets and escapes. When they are missing or empty, the whole answer
    // is raised instead. An answer without isError is refused even though it carries a number, and
    // an HTTP error is reported by its status followed by the body.
    const struct {
        const char *label;
        FakeHttpServer::Answer answer;
        QString awb;    // the number given, or empty
        QString raised; // the error raised otherwise
    } cases[] = {
        {"results", json(R"({"isError":false,"results":[{"awb":"NX7","barcode":"B7"},{"awb":"NX8"}],"messages":null})"),
         u"NX7"_s, {}},
        {"isError true", json(R"({"isError":true,"results":null,"messages":["Cod postal invalid","Telefon \"lipsa\""]})"),
         {}, prefix + uR"(["Cod postal invalid","Telefon \"lipsa\""])"_s},
        {"results null", json(R"({"isError":false,"results":null,"messages":{"cont":"blocat","cod":3}})"), {},
         prefix + uR"({"cont":"blocat","cod":3})"_s},
        {"results empty", json(R"({"isError":false,"results":[],"messages":[]})"), {},
         prefix + uR"({"isError":false,"results":[],"messages":[]})"_s},
        {"no isError", json(R"({"results":[{"awb":"NX9"}]})"), {}, prefix + uR"({"results":[{"awb":"NX9"}]})"_s},
        {"isError true, no messages", json(R"({"isError":true})"), {}, prefix + uR"({"isError":true})"_s},
        {"html", {200, "text/html", "<html><body>Mentenanță</body></html>"}, {},
         prefix + u"<html><body>Mentenanță</body></html>"_s},
        {"http 500", {500, "text/plain", "internal"}, {}, prefix + u"HTTP 500 internal"_s},
    };
    for (const auto &c : cases) {
        courier.setAnswer(c.answer);
        QString awb = u"x"_s;
        // Each case may take either way out. Returning normally is right only when no error is
        // expected, and a throw must bring exactly the expected text and leave awb at "x".
        try {
            create(awb);
            EXPECT_TRUE(c.raised.isEmpty()) << c.label;
            EXPECT_EQ(awb, c.awb) << c.label;
        } catch (const platform::KuvError &e) {
            EXPECT_EQ(e.message(), c.raised) << c.label;
            EXPECT_EQ(awb, u"x"_s) << c.label;
        }
    }

    // An account without settings must fail before anything is sent, so the number of requests is
    // noted here and compared after the call.
    const size_t sent = courier.requests().size();
    QString awb;
    try {
        create(awb, u"Nimeni"_s);
        ADD_FAILURE() << "an account without settings";
    } catch (const platform::KuvError &e) {
        EXPECT_EQ(e.message(), u"Nu aveti configurat contul Nimeni la NemoExpres (tabela firma_servicii_web)"_s);
    }
    EXPECT_EQ(courier.requests().size(), sent);
}

TEST_F(NemoExpres, DeleteReadsTheStatusOfDataInSecondPlaceOrRaisesTheFirstMessage)
{
    const QString prefix = u"Mesaj de eroare="_s;
    // The position of data matters: as second member its status is read, but in first place the
    // same status is refused and the whole answer raised. A refusal raises just the first message,
    // without JSON quoting, and an answer with no usable message is raised as it came.
    const struct {
        const char *label;
        QByteArray answer;
        QString status; // the status given, or empty
        QString raised;
    } cases[] = {
        {"deleted", R"({"isError":false,"data":[{"awb":"NX7","status":"anulat"}],"messages":[]})", u"anulat"_s, {}},
        {"refused", R"({"isError":true,"messages":["AWB inexistent","altceva"]})", {}, prefix + u"AWB inexistent"_s},
        {"data first", R"({"data":[{"status":"anulat"}],"isError":false})", {},
         prefix + uR"({"data":[{"status":"anulat"}],"isError":false})"_s},
        {"data empty", R"({"isError":false,"data":[]})", {}, prefix + uR"({"isError":false,"data":[]})"_s},
        {"no messages", R"({"isError":true})", {}, prefix + uR"({"isError":true})"_s},
        {"not json", "Eroare interna", {}, prefix + u"Eroare interna"_s},
    };
    for (const auto &c : cases) {
        courier.setAnswer(json(c.answer));
        QString status = u"x"_s;
        try {
            // The space and the ampersand in the number must survive the form encoding, which the
            // decoded body below confirms.
            frmProc().awbNemoExpres_del(u"Vanzari"_s, u"NX 7&"_s, status);
            EXPECT_TRUE(c.raised.isEmpty()) << c.label;
            EXPECT_EQ(status, c.status) << c.label;
        } catch (const platform::KuvError &e) {
            EXPECT_EQ(e.message(), c.raised) << c.label;
            EXPECT_EQ(status, u"x"_s) << c.label;
        }
        // The server keeps the requests of earlier cases too, so the one just made is the last.
        const auto &r = courier.requests().back();
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/deleteawb.php?key=" + key.toUtf8());
        EXPECT_EQ(dataField(r), uR"([{"awb":"NX 7&"}])"_s);
    }
}

TEST_F(NemoExpres, StatusReadsTheFirstElementOfDataOrRaisesTheRawAnswer)
{
    const QString prefix = u"Eroare continut Mesaj status NemoExpres: "_s;
    // Only the first element of data counts, so the second status "x" is ignored. Unlike delete,
    // an error here raises the complete answer even when it contains messages.
    const struct {
        const char *label;
        QByteArray answer;
        QString status, date; // given, or both empty
        QString raised;
    } cases[] = {
        {"status", R"({"data":[{"status":"livrat","date":"2024-03-05 10:15"},{"status":"x"}]})", u"livrat"_s,
         u"2024-03-05 10:15"_s, {}},
        {"empty", R"({"data":[]})", {}, {}, prefix + uR"({"data":[]})"_s},
        {"no data", R"({"isError":true,"messages":["cheie gresita"]})", {}, {},
         prefix + uR"({"isError":true,"messages":["cheie gresita"]})"_s},
        {"html", "<html>502 Bad Gateway</html>", {}, {}, prefix + u"<html>502 Bad Gateway</html>"_s},
    };
    for (const auto &c : cases) {
        courier.setAnswer(json(c.answer));
        QString status = u"x"_s, date = u"y"_s;
        try {
            frmProc().awbNemoExpres_status(u"Vanzari"_s, u"NX7"_s, status, date);
            EXPECT_TRUE(c.raised.isEmpty()) << c.label;
            EXPECT_EQ(status, c.status) << c.label;
            EXPECT_EQ(date, c.date) << c.label;
        } catch (const platform::KuvError &e) {
            EXPECT_EQ(e.message(), c.raised) << c.label;
            EXPECT_EQ(status, u"x"_s) << c.label;
        }
        const auto &r = courier.requests().back();
        EXPECT_EQ(r.method, "POST");
        // This call carries the key in the path and not as a query parameter, so hiding it in
        // error texts needs to cover both forms.
        EXPECT_EQ(r.target, "/statusawb/" + key.toUtf8());
        EXPECT_EQ(dataField(r), uR"([{"awb":"NX7"}])"_s);
    }
}

TEST_F(NemoExpres, TheLabelAddressGoesToTheShellWithoutTheKey)
{
    frmProc().awbNemoExpres_print(u"Vanzari"_s, u"NX7"_s);
    // The label address names the shipment and the output options but no key, as it is handed to a
    // program outside this one.
    EXPECT_EQ(shell->calls,
              QStringList{u"open http://"_s + courier.hostPort() + u"/label.php?code=NX7&awb-only=true&output=pdf"_s});
    EXPECT_FALSE(shell->calls.join(u' ').contains(key));
    // The address is passed on without being fetched, so the courier sees no request.
    EXPECT_TRUE(courier.requests().empty());
}

TEST_F(NemoExpres, ARequestAfterADpdCallCarriesNoCredentialsOfIt)
{
    // One server plays both couriers and picks the answer by path: a new shipment number for
    // /newawb.php, a DPD style status for the rest.
    courier.setResponder([](const FakeHttpServer::Request &r) {
        return r.target.startsWith("/newawb.php")
                   ? json(R"({"isError":false,"results":[{"awb":"NX1"}],"messages":[]})")
                   : json(R"({"status":"ok","errlog":"","parcels":"1"})");
    });
    QString status, errLog, transferred, awb;
    // The DPD call has to come first, since the point is whether anything of it is left over in
    // the request that follows.
    frmProc().awbDPD_dataSend(u"Vanzari"_s, status, errLog, transferred);
    create(awb);
    EXPECT_EQ(awb, u"NX1"_s);
    ASSERT_EQ(courier.requests().size(), 2u);
    // Without this check the two absences below would prove nothing, because the DPD call might
    // have sent no credentials at all.
    EXPECT_TRUE(courier.requests()[0].hasHeader("Authorization")); // the DPD call had them
    const auto &nemo = courier.requests()[1];
    EXPECT_FALSE(nemo.hasHeader("Authorization"));
    EXPECT_FALSE(nemo.hasHeader("Cookie"));
    // Credentials could also leak outside the headers, so the address and the body are searched
    // too.
    EXPECT_FALSE(nemo.target.contains("parola-demo") || nemo.body.contains("parola-demo"));
}

TEST_F(NemoExpres, AStalledOrDownCourierEndsInAnErrorThatHidesTheKey)
{
    // The normal limit is 120000 ms, far too long to wait for a courier that does not answer.
    frmProc().nemoTimeoutMs = 300;
    courier.setAnswer({.silent = true});
    QElapsedTimer clock;
    clock.start();
    QString awb = u"x"_s, date;
    // A call passes only if it throws, the key is missing from the text and "***" is there. The
    // last condition shows that the key was masked, and not that the message simply said nothing
    // about the request.
    const auto expectHidden = [&](const char *label, const std::function<void()> &call) {
        try {
            call();
            ADD_FAILURE() << label;
        } catch (const platform::KuvError &e) {
            EXPECT_FALSE(e.message().contains(key)) << label << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(u"***"_s)) << label << ": " << e.message().toStdString();
        }
    };
    expectHidden("create stalled", [&] { create(awb); });
    // Well above the 300 ms limit to allow for a slow machine, yet far below the normal one, so a
    // timeout setting that was ignored would be noticed.
    EXPECT_LT(clock.elapsed(), 5000);
    // From here on the connection itself fails, which takes another error path than a request that
    // was sent and got no reply.
    courier.refuse();
    expectHidden("create refused", [&] { create(awb); });
    expectHidden("status refused", [&] { frmProc().awbNemoExpres_status(u"Vanzari"_s, u"NX7"_s, awb, date); });
    // awb was the output of both create calls and also the status argument of the last one, so the
    // untouched "x" covers all three failures.
    EXPECT_EQ(awb, u"x"_s);
}
