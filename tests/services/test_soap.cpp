/*
 * Checks SOAP requests as written, replies as read and whole calls over HTTP against a fake
 * server. Requests built from a sample order are flattened to text by describeBody and compared
 * with expected strings, so element order, namespaces and types are all checked at once. Reply
 * bodies are wrapped by envelope11, read through readResponse and turned back into text by show.
 * The fixture tests run a real client whose hooks record into two vectors, which a test must clear
 * before counting or testing a new call. The time-out cap is set through a free function rather
 * than on the client, so the fixture resets it after each test.
 */
#include "services/soap/soap_client.h"
#include "soap_fakes.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using testing_support::describeBody;
using testing_support::FakeHttpServer;

namespace {

// The envelopes below spell this namespace out again as urn:shop, so a change here has to be made
// there as well.
const QString ns = QStringLiteral("urn:shop");

// Element of a list field. The soapType string, not the C++ name, is what appears in encoded
// output, as in s:line.
struct Line {
    soap::Optional<QString> code;
    soap::Optional<double> qty;

    static constexpr const char *soapType = "line";
    static constexpr auto soapFields = std::make_tuple(soap::field("code", &Line::code), soap::field("qty", &Line::qty));
};

// One field for each kind of value under test, plus a list of nested records. Optional keeps apart
// unset, nil and assigned, which a plain empty value could not.
struct Order {
    soap::Optional<QString> number;
    soap::Optional<QString> note;
    soap::Optional<QString> agent;
    soap::Optional<QDateTime> when;
    soap::Optional<bool> paid;
    soap::Optional<QByteArray> scan;
    QList<Line> lines;

    static constexpr const char *soapType = "Order";
    // The tuple order is the order in which the envelope tests expect the elements, so moving an
    // entry changes the expected strings.
    static constexpr auto soapFields = std::make_tuple(
        soap::field("number", &Order::number), soap::field("note", &Order::note), soap::field("agent", &Order::agent),
        soap::field("when", &Order::when), soap::field("paid", &Order::paid), soap::field("scan", &Order::scan),
        soap::field("lines", &Order::lines));
};

// T cannot be deduced from a lambda passed as std::function, so callers name it, as in
// show<double>(...).
template <typename T>
QString show(const soap::Optional<T> &v, const std::function<QString(const T &)> &text)
{
    // Both states without a value are ruled out before the dereference at the end.
    if (!v.specified())
        return QStringLiteral("-");
    if (v.isNil())
        return QStringLiteral("nil");
    return text(*v);
}

// Every field of an order: "-" unset, "nil", or the value.
QString show(const Order &o)
{
    // The quotes keep an empty string, shown as "", apart from an unset field, shown as a bare
    // dash.
    const auto str = [](const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); };
    QStringList lines;
    // A line with code a and no quantity becomes "a"/- and a line with code b and quantity 2
    // becomes "b"/2. With no lines the result is just [].
    for (const Line &l : o.lines)
        lines << show<QString>(l.code, str) + QLatin1Char('/')
                     + show<double>(l.qty, [](double d) { return QString::number(d); });
    // The order here is fixed and matches the expected strings of the response test. Times are
    // converted to UTC first, so 14:00+02:00 prints as 12:00Z and the text does not depend on the
    // offset the reply used.
    return QStringList{show<QString>(o.number, str), show<QString>(o.note, str), show<QString>(o.agent, str),
                       show<QDateTime>(o.when, [](const QDateTime &d) { return d.toUTC().toString(Qt::ISODate); }),
                       show<bool>(o.paid, [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }),
                       show<QByteArray>(o.scan, [](const QByteArray &b) { return QString::fromLatin1(b.toHex()); }),
                       QLatin1Char('[') + lines.join(QLatin1Char(',')) + QLatin1Char(']')}
        .join(QLatin1Char(' '));
}

// Leaves raiseFault unset; the fault test adds its own to a copy.
soap::Binding binding(soap::Version v, soap::Style s, bool qualified)
{
    soap::Binding b;
    b.ns = ns;
    b.version = v;
    b.style = s;
    b.qualified = qualified;
    return b;
}

// Builds the request shared by the envelope cases. It leaves agent and the second line's qty
// unassigned on purpose of the checks: neither may appear in the output, while empty, nil and
// false values must.
soap::Request submit(const soap::Binding &b)
{
    Order o;
    // Holds the characters XML treats specially, and a CR LF pair. An XML parser turns a raw CR LF
    // into a single LF, so the CR comes back only if it was written as a character reference.
    o.number = QStringLiteral("A<1>&'\"\r\nB");
    // A null QString that has been assigned still counts as set: the expected body has an empty
    // note element, not a missing or nil one.
    o.note = QString();
    o.when.setNil();
    o.paid = false;
    // The length is needed because the data starts with a zero byte, where a plain C string would
    // end. The three bytes 00 01 fe encode to AAH+.
    o.scan = QByteArray("\x00\x01\xfe", 3);
    Line first;
    first.code = QStringLiteral("L1");
    first.qty = 1.5;
    Line second;
    second.code = QStringLiteral("L2");
    o.lines = {first, second};
    soap::Request r(b, QStringLiteral("submit"));
    // A scalar and a plain list follow the record, so repeated elements are checked outside a
    // record too: the literal styles expect tags=a;tags=b.
    r.add(QStringLiteral("order"), o).add(QStringLiteral("count"), 3).add(QStringLiteral("tags"), QList<QString>{"a", "b"});
    return r;
}

// The body is inserted as it stands, so it must be well-formed by itself and may use the prefixes
// e, n, xsi and enc declared here.
QByteArray envelope11(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?><e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:n=\"urn:shop\" "
           "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\"><e:Body>"
        + body + "</e:Body></e:Envelope>";
}

} // namespace

TEST(SoapEnvelope, OnlyAssignedFieldsInDeclaredOrderForEachStyleAndVersion)
{
    using soap::Style;
    using soap::Version;
    const QString env11 = QString::fromLatin1(soap::soap11EnvelopeNs);
    const QString env12 = QString::fromLatin1(soap::soap12EnvelopeNs);
    // In the expected strings {s} marks the shop namespace, <...> the declared type and @ an
    // attribute. Unqualified literal bodies carry the namespace on the wrapper only, qualified
    // ones on the children too. Encoded arrays differ by version: 1.1 has arrayType=s:line[2], 1.2
    // has itemType=s:line with arraySize=2. The last row passes qualified as true and still
    // expects plain child names, so the flag must not affect the encoded style.
    const struct {
        const char *what;
        soap::Binding binding;
        QString envelopeNs;
        QString body;
    } cases[] = {
        {"1.1 literal, unqualified", binding(Version::Soap11, Style::DocumentLiteral, false), env11,
         "{s}submit{order{number=A<1>&'\"\r\nB;note=;when[nil=true]=;paid=false;scan=AAH+;lines{code=L1;qty=1.5};"
         "lines{code=L2}};count=3;tags=a;tags=b}"},
        {"1.1 literal, qualified", binding(Version::Soap11, Style::DocumentLiteral, true), env11,
         "{s}submit{{s}order{{s}number=A<1>&'\"\r\nB;{s}note=;{s}when[nil=true]=;{s}paid=false;{s}scan=AAH+;"
         "{s}lines{{s}code=L1;{s}qty=1.5};{s}lines{{s}code=L2}};{s}count=3;{s}tags=a;{s}tags=b}"},
        {"1.2 literal, unqualified", binding(Version::Soap12, Style::DocumentLiteral, false), env12,
         "{s}submit{order{number=A<1>&'\"\r\nB;note=;when[nil=true]=;paid=false;scan=AAH+;lines{code=L1;qty=1.5};"
         "lines{code=L2}};count=3;tags=a;tags=b}"},
        {"1.1 rpc/encoded", binding(Version::Soap11, Style::RpcEncoded, false), env11,
         "{s}submit@env:encodingStyle=http://schemas.xmlsoap.org/soap/encoding/{order<s:Order>{"
         "number<xsd:string>=A<1>&'\"\r\nB;note<xsd:string>=;when[nil=true]=;paid<xsd:boolean>=false;"
         "scan<xsd:base64Binary>=AAH+;lines<enc:Array>@enc:arrayType=s:line[2]{item<s:line>{code<xsd:string>=L1;"
         "qty<xsd:double>=1.5};item<s:line>{code<xsd:string>=L2}}};count<xsd:int>=3;"
         "tags<enc:Array>@enc:arrayType=xsd:string[2]{item<xsd:string>=a;item<xsd:string>=b}}"},
        {"1.2 rpc/encoded", binding(Version::Soap12, Style::RpcEncoded, true), env12,
         "{s}submit@env:encodingStyle=http://www.w3.org/2003/05/soap-encoding{order<s:Order>{"
         "number<xsd:string>=A<1>&'\"\r\nB;note<xsd:string>=;when[nil=true]=;paid<xsd:boolean>=false;"
         "scan<xsd:base64Binary>=AAH+;lines<enc:Array>@enc:itemType=s:line@enc:arraySize=2{item<s:line>{"
         "code<xsd:string>=L1;qty<xsd:double>=1.5};item<s:line>{code<xsd:string>=L2}}};count<xsd:int>=3;"
         "tags<enc:Array>@enc:itemType=xsd:string@enc:arraySize=2{item<xsd:string>=a;item<xsd:string>=b}}"},
    };
    for (const auto &c : cases) {
        const QByteArray xml = submit(c.binding).envelope();
        QString envelopeNs;
        // This call also fills envelopeNs, so it has to run before the next check.
        EXPECT_EQ(describeBody(xml, {{ns, QStringLiteral("s")}}, &envelopeNs), c.body) << c.what << "\n" << xml.constData();
        EXPECT_EQ(envelopeNs, c.envelopeNs) << c.what;
        // Checked on the raw bytes, since the XML declaration is not part of the flattened body.
        EXPECT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << c.what;
    }
}

TEST(SoapEnvelope, ScalarsInTheirSchemaForms)
{
    const soap::Binding b = binding(soap::Version::Soap11, soap::Style::DocumentLiteral, false);
    soap::Request r(b, QStringLiteral("values"));
    // Each value probes one formatting rule. Zero milliseconds are left out, but 250 are written
    // as .250, and an offset of 3 * 3600 seconds stays +03:00 instead of being converted to UTC.
    // The id is 2^53 + 1, which a detour through double would round to ...992. The control
    // character \x01 is not allowed in XML 1.0 and is dropped, while the tab is kept.
    r.add(QStringLiteral("utcNoon"), QDateTime(QDate(2024, 1, 31), QTime(12, 0), Qt::UTC))
        .add(QStringLiteral("offset"), QDateTime(QDate(2024, 7, 1), QTime(8, 30, 5, 250), Qt::OffsetFromUTC, 3 * 3600))
        .add(QStringLiteral("day"), QDate(2024, 2, 29))
        .add(QStringLiteral("rate"), 4.9735)
        .add(QStringLiteral("big"), 1e20)
        .add(QStringLiteral("notANumber"), std::numeric_limits<double>::quiet_NaN())
        .add(QStringLiteral("yes"), true)
        .add(QStringLiteral("id"), qint64(9007199254740993))
        .add(QStringLiteral("text"), QStringLiteral("ăîșțâ\tx\x01y"));
    EXPECT_EQ(describeBody(r.envelope(), {{ns, QStringLiteral("s")}}),
              QStringLiteral("{s}values{utcNoon=2024-01-31T12:00:00Z;offset=2024-07-01T08:30:05.250+03:00;"
                             "day=2024-02-29;rate=4.9735;big=1e+20;notANumber=NaN;yes=true;id=9007199254740993;"
                             "text=ăîșțâ\txy}"));
}

TEST(SoapResponse, RecordsListsNilMissingAndReferences)
{
    const soap::Binding literal = binding(soap::Version::Soap11, soap::Style::DocumentLiteral, false);
    const soap::Binding encoded = binding(soap::Version::Soap11, soap::Style::RpcEncoded, false);
    // The literal row also covers 1 as a true boolean and a line break inside base64. In the
    // encoded row the return points to id0, whose first array item points on to id1, so references
    // must be followed at more than one level; the second item is inline. A missing and a nil
    // return both give an order with nothing set.
    const struct {
        const char *what;
        // A reference, so the bindings declared above must outlive the table.
        const soap::Binding &binding;
        QByteArray body;
        QString order;
    } cases[] = {
        {"literal", literal,
         "<n:getResponse><return><number>N1</number><when xsi:nil='true'/><paid>1</paid><scan>AA\r\nH+</scan>"
         "<lines><code>a</code></lines><lines><code>b</code><qty>2</qty></lines></return></n:getResponse>",
         "\"N1\" - - nil true 0001fe [\"a\"/-,\"b\"/2]"},
        {"literal, qualified fields and a dateTime with offset", literal,
         "<n:getResponse><return><n:note></n:note><n:when>2024-01-31T14:00:00+02:00</n:when></return></n:getResponse>",
         "- \"\" - 2024-01-31T12:00:00Z - - []"},
        {"encoded with multi-references", encoded,
         "<n:getResponse><return href='#id0'/></n:getResponse>"
         "<multiRef id='id0' xsi:type='n:Order'><number xsi:type='xsd:string'>N2</number>"
         "<lines xsi:type='enc:Array' enc:arrayType='n:line[2]'><item href='#id1'/><item><code>d</code></item></lines>"
         "</multiRef><multiRef id='id1' xsi:type='n:line'><code>c</code><qty>0.25</qty></multiRef>",
         "\"N2\" - - - - - [\"c\"/0.25,\"d\"/-]"},
        {"missing return", literal, "<n:getResponse/>", "- - - - - - []"},
        {"nil return", literal, "<n:getResponse><return xsi:nil='1'/></n:getResponse>", "- - - - - - []"},
    };
    for (const auto &c : cases) {
        const soap::Response r = soap::readResponse(c.binding, envelope11(c.body));
        // Comparing the text form checks all seven fields at once, including those that must have
        // stayed unset.
        EXPECT_EQ(show(r.result<Order>()), c.order) << c.what;
    }

    const soap::Response nil = soap::readResponse(literal, envelope11("<n:r><return xsi:nil='true'/></n:r>"));
    // Qt treats null and empty byte arrays as equal, so this asks only for no bytes, not for a
    // null array.
    EXPECT_EQ(nil.result<QByteArray>(), QByteArray());
    const soap::Response bytes = soap::readResponse(literal, envelope11("<n:r><return>JVBERg==</return></n:r>"));
    EXPECT_EQ(bytes.result<QByteArray>(), QByteArray("%PDF"));

    // Reading and converting sit in one expression, so the error may come from either step. The
    // cases are a bad boolean, bad base64, a dangling reference, a repeated single-value field and
    // a repeated return. Repetition is legal only for a list field, as lines shows above.
    for (const QByteArray &bad : {QByteArray("<n:r><return><paid>maybe</paid></return></n:r>"),
                                 QByteArray("<n:r><return><scan>not base64!</scan></return></n:r>"),
                                 QByteArray("<n:r><return href='#nowhere'/></n:r>"),
                                 QByteArray("<n:r><return><number>N1</number><number>N2</number></return></n:r>"),
                                 QByteArray("<n:r><return><number>N1</number></return><return/></n:r>")})
        EXPECT_THROW(soap::readResponse(literal, envelope11(bad)).result<Order>(), soap::SoapError) << bad.constData();
    // Here readResponse alone must throw: an HTML page, text that is not XML, and an Envelope in
    // the wrong namespace are refused before any result is asked for.
    for (const QByteArray &bad : {QByteArray("<html>Eroare</html>"), QByteArray("nu este xml"),
                                 QByteArray("<?xml version='1.0'?><e:Envelope xmlns:e='urn:other'><e:Body/></e:Envelope>")})
        EXPECT_THROW(soap::readResponse(literal, bad), soap::SoapError) << bad.constData();
}

TEST(SoapResponse, FaultsOfBothVersionsAndTheBindingsOwnClass)
{
    // Derives from SoapFault, so callers that catch the base class still see it.
    struct DetailFault : soap::SoapFault {
        using SoapFault::SoapFault;
    };
    soap::Binding plain = binding(soap::Version::Soap11, soap::Style::DocumentLiteral, false);
    soap::Binding own = plain;
    // Throws only when the detail holds a reason. Returning normally leaves the raising to the
    // reader, which then throws the plain SoapFault, as the row without detail expects.
    own.raiseFault = [](const soap::Fault &f) {
        if (f.detail && f.detail->child(u"reason"))
            throw DetailFault(f.detail->child(u"reason")->text, f);
    };
    const QByteArray fault11 = envelope11(
        "<e:Fault><faultcode>e:Server</faultcode><faultstring>Eroare generala</faultstring>"
        "<detail><reason>Document inexistent</reason></detail></e:Fault>");
    const QByteArray fault11NoDetail =
        envelope11("<e:Fault><faultcode>e:Client</faultcode><faultstring>Cerere invalida</faultstring></e:Fault>");
    // This 1.2 reply is read with the 1.1 binding in the table below, so a fault must be
    // recognised whatever version the binding names. The code comes from env:Value and the message
    // from env:Text.
    const QByteArray fault12 =
        "<env:Envelope xmlns:env='http://www.w3.org/2003/05/soap-envelope'><env:Body><env:Fault>"
        "<env:Code><env:Value>env:Receiver</env:Value></env:Code><env:Reason><env:Text xml:lang='ro'>Server oprit"
        "</env:Text></env:Reason></env:Fault></env:Body></env:Envelope>";

    const struct {
        const char *what;
        const soap::Binding &binding;
        QByteArray xml;
        bool own;
        QString message;
        QString code;
    } cases[] = {
        {"1.1, plain binding", plain, fault11, false, "Eroare generala", "e:Server"},
        {"1.1, binding's class from the detail", own, fault11, true, "Document inexistent", "e:Server"},
        {"1.1 without detail, binding's class not raised", own, fault11NoDetail, false, "Cerere invalida", "e:Client"},
        {"1.2", plain, fault12, false, "Server oprit", "env:Receiver"},
    };
    for (const auto &c : cases) {
        // The derived class must be caught first; after a SoapFault handler its own would never be
        // reached, and the two kinds could not be told apart.
        try {
            soap::readResponse(c.binding, c.xml);
            // Reached only when nothing was thrown; without it such a row would pass silently.
            ADD_FAILURE() << c.what << ": no fault raised";
        } catch (const DetailFault &e) {
            EXPECT_TRUE(c.own) << c.what;
            EXPECT_EQ(e.message(), c.message) << c.what;
        } catch (const soap::SoapFault &e) {
            EXPECT_FALSE(c.own) << c.what;
            EXPECT_EQ(e.message(), c.message) << c.what;
            EXPECT_EQ(e.fault().code, c.code) << c.what;
        }
    }
}

// Gives each test a fresh server, client and pair of recordings, as gtest builds a new fixture
// object per test.
class SoapClient : public ::testing::Test {
protected:
    FakeHttpServer server;
    soap::Client client;
    std::vector<std::pair<soap::Exchange, QString>> before, after;

    void SetUp() override
    {
        // The hooks capture this and append, so the vectors grow with each call until a test
        // clears them.
        client.setBeforeExecute([this](const soap::Exchange &e, const QString &t) { before.emplace_back(e, t); });
        client.setAfterExecute([this](const soap::Exchange &e, const QString &t) { after.emplace_back(e, t); });
    }
    // A test may end with a cap of 120 ms in force. Left in place, it could cut short later calls
    // that are meant to wait longer, such as one allowed 3000 ms.
    void TearDown() override { soap::setTimeoutCap(0); }

    // The path needs its leading slash, as nothing is put between it and the port.
    QUrl url(const char *path) const { return QUrl(QStringLiteral("http://%1%2").arg(server.hostPort(), QLatin1String(path))); }
    static QByteArray answer(const QByteArray &inner) { return envelope11("<n:opResponse>" + inner + "</n:opResponse>"); }
};

TEST_F(SoapClient, HeadersOfEachVersionAndHooksOnTheRawText)
{
    const QByteArray reply11 = answer("<return>ok</return>");
    const QByteArray reply12 = "<env:Envelope xmlns:env='http://www.w3.org/2003/05/soap-envelope'><env:Body>"
                               "<n:opResponse xmlns:n='urn:shop'><return>ok</return></n:opResponse></env:Body></env:Envelope>";
    // In 1.1 the action travels in a SOAPAction header, sent as a pair of quotes even when empty.
    // In 1.2 it becomes a parameter of Content-Type, left out when empty, and the header must not
    // appear.
    const struct {
        soap::Version version;
        const char *action;
        QByteArray contentType;
        QByteArray soapAction; // "(none)" when the header must be absent
    } cases[] = {
        {soap::Version::Soap11, "", "text/xml; charset=utf-8", "\"\""},
        {soap::Version::Soap11, "urn:shop/op", "text/xml; charset=utf-8", "\"urn:shop/op\""},
        {soap::Version::Soap12, "", "application/soap+xml; charset=utf-8", "(none)"},
        {soap::Version::Soap12, "urn:shop/op", "application/soap+xml; charset=utf-8; action=\"urn:shop/op\"", "(none)"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        const QByteArray reply = c.version == soap::Version::Soap11 ? reply11 : reply12;
        server.setAnswer({200, "text/xml; charset=utf-8", reply});
        soap::Request r(binding(c.version, soap::Style::DocumentLiteral, false), QStringLiteral("op"));
        r.add(QStringLiteral("p"), QStringLiteral("v"));
        r.soapAction = QString::fromLatin1(c.action);
        // The values differ per row, for example 1002 and 2002 for the third, so options left over
        // from an earlier call would be noticed in the hooks.
        const soap::CallOptions options{1000 + int(i), 2000 + int(i)};
        // The size checks below expect exactly one entry from this call alone.
        before.clear();
        after.clear();
        EXPECT_EQ(client.invoke(url("/svc/Port?WSDL"), r, options).result<QString>(), QStringLiteral("ok"));

        const FakeHttpServer::Request &got = server.requests().back();
        EXPECT_EQ(got.method, "POST");
        EXPECT_EQ(got.target, "/svc/Port?WSDL");
        EXPECT_EQ(got.header("Content-Type"), c.contentType) << i;
        EXPECT_EQ(got.hasHeader("SOAPAction") ? got.header("SOAPAction") : QByteArray("(none)"), c.soapAction) << i;
        // The hooks see exactly what went over the wire, and their own call.
        ASSERT_EQ(before.size(), 1u);
        // ASSERT rather than EXPECT: it leaves the test on failure, so front() is never called on
        // an empty vector.
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(before.front().second.toUtf8(), got.body);
        EXPECT_EQ(after.front().second.toUtf8(), reply);
        // Both hooks must describe the same call, so the same three checks run on each recorded
        // exchange.
        for (const soap::Exchange &e : {before.front().first, after.front().first}) {
            EXPECT_EQ(e.address, url("/svc/Port?WSDL"));
            EXPECT_EQ(e.operation, QStringLiteral("op"));
            EXPECT_EQ(e.options, options);
        }
    }
}

TEST_F(SoapClient, FaultsHttpErrorsRefusalsAndTimeOuts)
{
    const soap::Request r(binding(soap::Version::Soap11, soap::Style::DocumentLiteral, false), QStringLiteral("op"));
    const QByteArray fault = envelope11("<e:Fault><faultcode>e:Server</faultcode><faultstring>Refuzat</faultstring></e:Fault>");
    using Kind = soap::TransportError::Kind;
    // A status of 500 alone does not decide the outcome: with a fault in the body it is reported
    // as a fault, with an HTML page as an HTTP error. The after hook is expected whenever a reply
    // arrived, even an error, and not after a refusal or time-out.
    const struct {
        const char *what;
        FakeHttpServer::Answer answer;
        bool refuse;
        soap::CallOptions options;
        // In milliseconds, with 0 for the rows that run on their own time-outs. In the last row
        // 120 replaces 1200000, and the message must name the reduced value.
        int cap;
        const char *error; // "fault", or the transport failure
        const char *message;
        bool answered; // the after hook ran
    } cases[] = {
        {"fault with status 500", {500, "text/xml", fault}, false, {5000, 5000}, 0, "fault", "Refuzat", true},
        {"HTML page with status 500", {500, "text/html", "<html>oops</html>"}, false, {5000, 5000}, 0, "http",
         "eroarea HTTP 500 Internal Server Error", true},
        {"status 404", {404, "text/plain", "no"}, false, {5000, 5000}, 0, "http", "eroarea HTTP 404 Not Found", true},
        {"refused", {}, true, {5000, 5000}, 0, "connection", "nu poate fi contactat", false},
        {"no answer within the call's receive time-out", {200, "text/xml", answer(""), 0, true}, false, {5000, 150}, 0,
         "timeout", "(150 ms)", false},
        {"no answer, long time-outs capped", {200, "text/xml", answer(""), 0, true}, false, {1200000, 1200000}, 120,
         "timeout", "(120 ms)", false},
    };
    for (const auto &c : cases) {
        // A server per row keeps a refusing or silent one from affecting the next row.
        FakeHttpServer local;
        local.setAnswer(c.answer);
        if (c.refuse)
            local.refuse();
        // Set for each row, including those with 0, so no row inherits the cap of the one before.
        soap::setTimeoutCap(c.cap);
        after.clear();
        QElapsedTimer clock;
        clock.start();
        // Both stay empty if invoke returns normally, so a call that wrongly succeeds fails the
        // comparison of kind below.
        QString kind, message;
        try {
            client.invoke(QUrl(QStringLiteral("http://%1/x").arg(local.hostPort())), r, c.options);
        } catch (const soap::SoapFault &e) {
            kind = QStringLiteral("fault");
            message = e.message();
        } catch (const soap::TransportError &e) {
            kind = e.kind() == Kind::Http ? QStringLiteral("http")
                   : e.kind() == Kind::Timeout ? QStringLiteral("timeout")
                                               : QStringLiteral("connection");
            message = e.message();
        }
        EXPECT_EQ(kind, QLatin1String(c.error)) << c.what;
        // Only a fragment is compared, which leaves the rest of the wording free.
        EXPECT_TRUE(message.contains(QLatin1String(c.message))) << c.what << ": " << message.toStdString();
        EXPECT_EQ(!after.empty(), c.answered) << c.what;
        // Lies below the 5000 ms given to most rows, so a call that waited out a full long
        // time-out fails even if it reports the right error.
        EXPECT_LT(clock.elapsed(), 4000) << c.what;
    }
}

TEST_F(SoapClient, EveryCallUsesItsOwnTimeOuts)
{
    const soap::Request r(binding(soap::Version::Soap11, soap::Style::DocumentLiteral, false), QStringLiteral("op"));
    // The 500 lies between the receive time-outs used below, so the same answer is too late for
    // 100 ms and in time for 3000 ms.
    server.setAnswer({200, "text/xml", answer("<return>late</return>"), 500});
    // A short time-out on one call...
    EXPECT_THROW(client.invoke(url("/a"), r, {5000, 100}), soap::TransportError);
    // ...is not left behind for the next call on the same client, nor is a longer one kept after it.
    EXPECT_EQ(client.invoke(url("/b"), r, {5000, 3000}).result<QString>(), QStringLiteral("late"));
    // Repeats the short time-out after the long one has succeeded, which covers the change in the
    // other direction.
    EXPECT_THROW(client.invoke(url("/c"), r, {5000, 100}), soap::TransportError);
    // The receive time-out is the longest silence: a slow answer whose pieces keep coming is read
    // whole, one that stops for longer is not.
    const QByteArray slow = answer("<return>" + QByteArray(4000, 'A') + "</return>");
    // Eight pieces 80 ms apart take more than 500 ms in all, over the 300 ms allowed, yet no
    // single pause comes near that limit. A time-out on the total would fail here.
    FakeHttpServer::Answer trickle{200, "text/xml", slow};
    trickle.pieces = 8;
    trickle.trickleMs = 80;
    server.setAnswer(trickle);
    // Each four base64 characters A decode to three zero bytes, so 4000 characters give 3000
    // bytes; a reply cut short would give fewer.
    EXPECT_EQ(client.invoke(url("/d"), r, {5000, 300}).result<QByteArray>(), QByteArray(3000, '\0'));
    trickle.pieces = 2;
    // Now a single pause of 600 ms exceeds the 300 ms allowed, so the call must fail although part
    // of the answer has been sent.
    trickle.trickleMs = 600;
    server.setAnswer(trickle);
    EXPECT_THROW(client.invoke(url("/e"), r, {5000, 300}), soap::TransportError);
}
