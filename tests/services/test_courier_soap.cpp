/*
 * Checks the SOAP clients of two couriers, Urgent Curier and Memex, against a local HTTP server
 * that plays the service. A test sets the server's answer, calls a typed operation, then compares
 * the envelope and headers the server received and the values the client read back. Helpers cut
 * the request's body out or name its elements, and others wrap an answer in a SOAP 1.2 envelope.
 * The Memex namespace is a shared setting that must be filled before a Memex call, which the
 * fixture does and undoes. The last tests check number conversion without a server.
 */
#include "services/couriers/memex_soap.h"
#include "services/couriers/urgent_curier_soap.h"
#include "soap_fakes.h"
#include "test_support.h"

#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

using testing_support::FakeHttpServer;
namespace uc = couriers::urgentcurier;
namespace mx = couriers::memex;

namespace {

// The Memex namespace is configured at run time, so the tests pick their own. It must turn up in
// the request's declaration and action, and the answers are built with it too.
const QString memexNs = QStringLiteral("http://test.memex/");

// What stands between the Body's tags of an envelope this client wrote.
QString bodyXml(const QByteArray &envelope)
{
    const QString text = QString::fromUtf8(envelope);
    const qsizetype open = text.indexOf(QLatin1String("<SOAP-ENV:Body>"));
    const qsizetype close = text.indexOf(QLatin1String("</SOAP-ENV:Body>"));
    // If a tag is missing the whole text is returned, so a failed comparison prints the full
    // envelope. The second test also covers a missing closing tag, because -1 is below any valid
    // opening position.
    if (open < 0 || close < open)
        return text;
    // 15 is the length of the opening tag <SOAP-ENV:Body>, skipped at the start and taken off the
    // length.
    return text.mid(open + 15, close - open - 15);
}

// The Body's element's local name.
QByteArray operationOf(const QByteArray &envelope)
{
    // The prefix is optional and stays out of the capture: <SOAP-ENV:Body><ns1:NewAwb> gives
    // NewAwb. The pattern needs the element right after the Body tag; without a match the result
    // is empty.
    static const QRegularExpression op(QStringLiteral("<SOAP-ENV:Body><(?:\\w+:)?(\\w+)"));
    return op.match(QString::fromUtf8(envelope)).captured(1).toUtf8();
}

// The Body's element and its children's names ("{ns}op Token Awb"), all in the element's namespace.
QString parametersOf(const QByteArray &envelope)
{
    const auto doc = soap::Document::parse(envelope);
    const soap::Node *op = doc->bodyElement();
    if (!op)
        return {};
    // The operation goes in by local name alone. A child from another namespace is written as
    // {ns}name, so a comparison with plain names fails and shows which namespace was wrong.
    QStringList names{op->name.name};
    for (const soap::Node &c : op->children)
        names << (c.name.ns == op->name.ns ? c.name.name : QLatin1Char('{') + c.name.ns + QLatin1Char('}') + c.name.name);
    return names.join(QLatin1Char(' '));
}

// The answers use the prefix soap while the client writes SOAP-ENV, so the client has to recognise
// the elements by namespace and not by prefix.
QByteArray envelope12(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><soap:Body>"
           + body + "</soap:Body></soap:Envelope>";
}

// The answer of `op` in namespace ns with `result` inside its Result element.
FakeHttpServer::Answer answer(const QByteArray &ns, const QByteArray &op, const QByteArray &result)
{
    // The default namespace on the Response element covers everything inside it, so callers can
    // pass the result without prefixes. It is inserted as it stands and must already be escaped,
    // well-formed XML.
    FakeHttpServer::Answer a;
    a.contentType = "application/soap+xml; charset=utf-8";
    a.body = envelope12("<" + op + "Response xmlns=\"" + ns + "\"><" + op + "Result>" + result + "</" + op + "Result></" + op
                        + "Response>");
    return a;
}

// Each test gets its own server, client and call options, so requests counted in one test do not
// include those of another.
class CourierSoap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The namespace and the timeout cap live outside the fixture and outlast a test, so
        // TearDown clears the first and sets the second to 0.
        mx::serviceObjectNamespace() = memexNs;
        soap::setTimeoutCap(3000);
    }
    void TearDown() override
    {
        mx::serviceObjectNamespace().clear();
        soap::setTimeoutCap(0);
    }
    QUrl address() const { return QUrl(server.baseUrl() + QStringLiteral("/svc")); }
    // Every call answered with `result` inside the operation's Result element.
    void answerWith(const QByteArray &ns, const QByteArray &result)
    {
        // The lambda runs later, when a request arrives, so it copies ns and result. The
        // operation's name is taken from the request itself, which lets one responder serve
        // different calls.
        server.setResponder([ns, result](const FakeHttpServer::Request &req) { return answer(ns, operationOf(req.body), result); });
    }
    // Needs at least one received request, since back() on an empty list is undefined.
    const FakeHttpServer::Request &lastRequest() const { return server.requests().back(); }

    // Declared before the client, so it is destroyed after it.
    FakeHttpServer server;
    soap::Client client;
    soap::CallOptions options{3000, 3000};
};

// ---------------------------------------------------------------------------------------------
// Urgent Curier

TEST_F(CourierSoap, AnAwbOmitsItsUnassignedOptionalTextsAndWritesEveryRequiredValueZerosIncluded)
{
    answerWith("UrgentCurier", "2024A");
    uc::Awb awb;
    // The ampersand has to arrive as &amp;, or the envelope would not be well-formed.
    awb.Recipient.get().Name_ = QStringLiteral("Ana & Co");
    awb.Recipient.get().LocalityId = 12;
    // These 18 digits are more than a double can hold exactly, so the amount survives only if it
    // is kept as decimal text or the like throughout.
    awb.DeclaredValue = soap::Decimal::fromText(QStringLiteral("1234567890123456.05"));
    // An assigned empty text differs from an unassigned one: this gives an empty Observations
    // element, while the optional texts left alone have no element.
    awb.Observations = QStringLiteral("");
    uc::IntegrationServiceSoap service(client, address(), options);

    EXPECT_EQ(service.NewAwb(QStringLiteral("tok"), awb), QStringLiteral("2024A"));

    // The body is compared as one string, so the order of the elements counts along with their
    // values. Numbers never assigned must appear as 0 and flags as false.
    EXPECT_EQ(bodyXml(lastRequest().body),
              QStringLiteral("<ns1:NewAwb><ns1:Token>tok</ns1:Token><ns1:Awb>"
                             "<ns1:Recipient><ns1:LocationId>0</ns1:LocationId><ns1:Name>Ana &amp; Co</ns1:Name>"
                             "<ns1:CountyId>0</ns1:CountyId><ns1:LocalityId>12</ns1:LocalityId><ns1:StreetId>0</ns1:StreetId>"
                             "</ns1:Recipient>"
                             "<ns1:Parcels>0</ns1:Parcels><ns1:Envelopes>0</ns1:Envelopes><ns1:TotalWeight>0</ns1:TotalWeight>"
                             "<ns1:DeclaredValue>1234567890123456.05</ns1:DeclaredValue><ns1:CashRepayment>0</ns1:CashRepayment>"
                             "<ns1:BankRepayment>0</ns1:BankRepayment><ns1:OpenPackage>false</ns1:OpenPackage>"
                             "<ns1:PriceTableId>0</ns1:PriceTableId><ns1:ShipmentPayer>0</ns1:ShipmentPayer>"
                             "<ns1:SaturdayDelivery>false</ns1:SaturdayDelivery><ns1:Observations/>"
                             "</ns1:Awb></ns1:NewAwb>"));
    // The namespace declarations stand outside the text bodyXml returns, so they are looked up in
    // the raw request.
    EXPECT_TRUE(lastRequest().body.contains("xmlns:ns1=\"UrgentCurier\""));
    EXPECT_TRUE(lastRequest().body.contains("http://www.w3.org/2003/05/soap-envelope"));
    // SOAP 1.2 carries the action as a parameter of Content-Type, where SOAP 1.1 had a header of
    // its own.
    EXPECT_TRUE(lastRequest().header("Content-Type").contains("action=\"UrgentCurier/NewAwb\""))
        << lastRequest().header("Content-Type").constData();
}

TEST_F(CourierSoap, BarCodesTravelAsAnArrayOfStringsAndANillableIdAsNil)
{
    answerWith("UrgentCurier", "true");
    uc::IntegrationServiceSoap service(client, address(), options);

    EXPECT_TRUE(service.DeleteAwb(QStringLiteral("tok"), {QStringLiteral("A1"), QStringLiteral("A2")}));
    EXPECT_EQ(bodyXml(lastRequest().body),
              QStringLiteral("<ns1:DeleteAwb><ns1:Token>tok</ns1:Token>"
                             "<ns1:BarCodes><ns1:string>A1</ns1:string><ns1:string>A2</ns1:string></ns1:BarCodes>"
                             "</ns1:DeleteAwb>"));

    // Nil is a value to be sent and not an omission: the LocationId element stays in the request,
    // empty and marked xsi:nil="true".
    soap::Nillable<int> anyLocation;
    anyLocation.setNil();
    service.GetCurrentOrder(QStringLiteral("tok"), anyLocation);
    EXPECT_EQ(bodyXml(lastRequest().body), QStringLiteral("<ns1:GetCurrentOrder><ns1:Token>tok</ns1:Token>"
                                                          "<ns1:LocationId xsi:nil=\"true\"/></ns1:GetCurrentOrder>"));
}

TEST_F(CourierSoap, ATraceIsReadAsOneListOfParcelsPerBarCodeWithExactWeights)
{
    // The result holds two lists side by side, one for each bar code asked. The first has two
    // parcels and the second none; the second parcel also lacks Type and Events, to show how
    // missing elements are read.
    answerWith("UrgentCurier",
               "<ArrayOfPackage>"
               "<Package><Code>1</Code><Type>Colet</Type><MeasuredWeight>1.250</MeasuredWeight>"
               "<VolumetricWeight>0.1</VolumetricWeight><Events>"
               "<Event><Date>2024-03-05T10:00:00Z</Date><Description>Preluat</Description></Event>"
               "<Event><Date>2024-03-06T08:30:00Z</Date><Description>Livrat</Description><LocalityName>Iasi</LocalityName></Event>"
               "</Events></Package>"
               "<Package><Code>2</Code><MeasuredWeight>99999999999999999.99</MeasuredWeight>"
               "<VolumetricWeight>0</VolumetricWeight></Package>"
               "</ArrayOfPackage><ArrayOfPackage/>");
    uc::IntegrationServiceSoap service(client, address(), options);

    const soap::Array<soap::Array<uc::Package_>> trace = service.GetAwbTrace(QStringLiteral("tok"), {QStringLiteral("A1"), QStringLiteral("A2")});

    ASSERT_EQ(trace.size(), 2);
    ASSERT_EQ(trace[0].size(), 2);
    // An empty list keeps its place. If it were dropped, later lists would move up and no longer
    // match the position of their bar code.
    EXPECT_TRUE(trace[1].isEmpty());
    const uc::Package_ &first = trace[0][0];
    EXPECT_EQ(first.Code, 1);
    EXPECT_EQ(*first.Type_, QStringLiteral("Colet"));
    // The trailing zero is kept, which a trip through a floating-point number would lose by giving
    // 1.25.
    EXPECT_EQ(first.MeasuredWeight.text(), QStringLiteral("1.250"));
    ASSERT_EQ(first.Events->size(), 2);
    EXPECT_EQ(*first.Events->at(1).LocalityName, QStringLiteral("Iasi"));
    // The Z at the end of the text means UTC, so the expected time is built in UTC and does not
    // depend on the machine's time zone.
    EXPECT_EQ(*first.Events->at(0).Date, QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC));
    // The second parcel has no Type element, and that can be told apart from an empty one.
    EXPECT_FALSE(trace[0][1].Type_.specified());
    // A double would round this weight to a neighbouring value; the text must come back digit for
    // digit.
    EXPECT_EQ(trace[0][1].MeasuredWeight.text(), QStringLiteral("99999999999999999.99"));
}

TEST_F(CourierSoap, LabelBytesAreReadBackUnchanged)
{
    // The length 14 is given because the bytes contain a zero, at which a plain C string would
    // end. The bytes 0xff and 0xfe are not valid UTF-8, so treating the label as text would damage
    // it.
    const QByteArray pdf = QByteArray("%PDF-1.4\n\0\xff\xfe\r\n", 14) + QByteArray(300, 'x') + "%%EOF";
    answerWith("UrgentCurier", pdf.toBase64());
    uc::IntegrationServiceSoap service(client, address(), options);

    EXPECT_EQ(service.PrintLabels(QStringLiteral("tok"), {QStringLiteral("A1")}), pdf);
}

TEST_F(CourierSoap, EveryUrgentCurierOperationGoesOutUnderItsOwnActionAndReadsItsOwnResult)
{
    // The answers carry no Result: each call gives its result type's empty value.
    server.setResponder([](const FakeHttpServer::Request &req) {
        const QByteArray op = operationOf(req.body);
        FakeHttpServer::Answer a;
        a.contentType = "application/soap+xml; charset=utf-8";
        // Just the empty Response element goes back, in the service's namespace and named after
        // the operation that was asked.
        a.body = envelope12("<" + op + "Response xmlns=\"UrgentCurier\"/>");
        return a;
    });
    uc::IntegrationServiceSoap s(client, address(), options);
    const QString t = QStringLiteral("tok");
    const QDateTime at(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC);
    struct Case {
        const char *operation;
        std::function<void()> call;
        const char *parameters; // the local names, in order
    };
    // The calls capture the locals by reference and run further down while these are still alive.
    // In CalculateShipping the empty OtherRepayment still counts as given, so its name is expected
    // in the list.
    const QList<Case> cases{
        {"LoginUser", [&] { s.LoginUser("u", "p"); }, "Username Password"},
        {"CheckToken", [&] { s.CheckToken(t); }, "Token"},
        {"GetCountries", [&] { s.GetCountries(t); }, "Token"},
        {"GetCounties", [&] { s.GetCounties(t, 1, "RO"); }, "Token CountryId CountryName"},
        {"GetLocalities", [&] { s.GetLocalities(t, 1, "IS", 2, "RO"); }, "Token CountyId CountyName CountryId CountryName"},
        {"GetLocalityDetails", [&] { s.GetLocalityDetails(t, "IS", "Iasi"); }, "Token CountyName LocalityName"},
        {"GetStreets", [&] { s.GetStreets(t, 5); }, "Token LocalityId"},
        {"GetPickupLocations", [&] { s.GetPickupLocations(t); }, "Token"},
        {"CalculateShipping",
         [&] { s.CalculateShipping(t, 1, "IS", "Iasi", 2, "B", "Buc", 1, 0, 3, 10, 0, 0, "", true, 4); },
         "Token FromLocalityId FromCountyName FromLocalityName ToLocalityId ToCountyName ToLocalityName Parcels Envelopes "
         "TotalWeight DeclaredValue CashRepayment BankRepayment OtherRepayment OpenPackage PriceTableId"},
        {"GetPriceTables", [&] { s.GetPriceTables(t); }, "Token"},
        {"NewAwb", [&] { s.NewAwb(t, uc::Awb()); }, "Token Awb"},
        {"NewAwbPickup", [&] { s.NewAwbPickup(t, uc::Awb(), at, at); }, "Token Awb PickupStartDate PickupEndDate"},
        {"DeleteAwb", [&] { s.DeleteAwb(t, {"A"}); }, "Token BarCodes"},
        {"SendOrder", [&] { s.SendOrder(t, 3, at, at); }, "Token LocationId PickupStartDate PickupEndDate"},
        {"PrintLabels", [&] { s.PrintLabels(t, {"A"}); }, "Token BarCodes"},
        {"PrintSummary", [&] { s.PrintSummary(t, 9); }, "Token OrderId"},
        {"GetCurrentOrder", [&] { s.GetCurrentOrder(t, 3); }, "Token LocationId"},
        {"GetCurrentOrders", [&] { s.GetCurrentOrders(t); }, "Token"},
        {"GetOrderHistory", [&] { s.GetOrderHistory(t, 20, 1, 3); }, "Token ItemsPerPage PageNumber LocationId"},
        {"GetAwbsByOrderId", [&] { s.GetAwbsByOrderId(t, 9); }, "Token OrderId"},
        {"GetAwbByBarcode", [&] { s.GetAwbByBarcode(t, "A"); }, "Token BarCode"},
        {"GetAwbTrace", [&] { s.GetAwbTrace(t, {"A"}); }, "Token BarCodes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        // Counting before the call shows that it sent exactly one request, and so that
        // lastRequest() below belongs to this case and not to the one before.
        const size_t before = server.requests().size();
        // The returned value is dropped. An exception while reading the empty answer would end the
        // test.
        c.call();
        ASSERT_EQ(server.requests().size(), before + 1);
        // The closing quote is part of the search, so the action of GetCurrentOrders cannot pass
        // for that of GetCurrentOrder, nor NewAwbPickup for NewAwb.
        EXPECT_TRUE(lastRequest().header("Content-Type").contains("action=\"UrgentCurier/" + QByteArray(c.operation) + '"'));
        // Names are compared in order, so two swapped parameters are noticed even when their
        // values have the same type.
        EXPECT_EQ(parametersOf(lastRequest().body), QString::fromLatin1(c.operation) + QLatin1Char(' ') + c.parameters);
    }
}

TEST_F(CourierSoap, AFaultIsRaisedWithTheServiceText)
{
    server.setResponder([](const FakeHttpServer::Request &) {
        FakeHttpServer::Answer a;
        // Over HTTP a SOAP fault comes with an error status. The client has to read the body all
        // the same, or the service's own text would be lost behind a bare 500.
        a.status = 500;
        a.contentType = "application/soap+xml; charset=utf-8";
        a.body = envelope12("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                            "<soap:Reason><soap:Text xml:lang=\"en\">Token invalid</soap:Text></soap:Reason></soap:Fault>");
        return a;
    });
    uc::IntegrationServiceSoap service(client, address(), options);
    try {
        service.NewAwb(QStringLiteral("x"), uc::Awb());
        FAIL() << "no error";
    } catch (const soap::SoapFault &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Token invalid"));
    }
}

// ---------------------------------------------------------------------------------------------
// Memex

TEST_F(CourierSoap, AShipmentWritesItsParcelTypesAndTheDefaultLabelFormatAsText)
{
    answerWith(memexNs.toUtf8(), "<responseCode>0</responseCode><PackageNo>MX1</PackageNo>");
    mx::AuthToken auth;
    auth.UserName = QStringLiteral("u");
    auth.Password = QStringLiteral("p");
    mx::ShipmentRequest shipment;
    shipment.ServiceId = 38;
    mx::Parcel parcel;
    // Package_ is the name in C++; in the request the type is the text Package.
    parcel.Type_ = mx::ParcelType::Package_;
    parcel.Weight = soap::Decimal::fromText(QStringLiteral("2.5"));
    // Left as constructed on purpose: its type is still written, as Envelope, while its weight was
    // never assigned and has no element.
    mx::Parcel envelope;
    shipment.Parcels = soap::Array<mx::Parcel>{parcel, envelope};
    shipment.InsuranceAmount = soap::Decimal::fromText(QStringLiteral("0.10"));
    mx::ServiceObjectSoap service(client, address(), options);

    const mx::CreateShipmentResponse r = service.CreateShipment(auth, shipment);

    EXPECT_EQ(*r.PackageNo, QStringLiteral("MX1"));
    EXPECT_EQ(*r.responseCode, 0);
    // LabelFormat was not set above, yet PDF is expected, so the request must bring its default
    // along. The amount 0.10 keeps its last zero.
    EXPECT_EQ(bodyXml(lastRequest().body),
              QStringLiteral("<ns1:CreateShipment>"
                             "<ns1:authToken><ns1:UserName>u</ns1:UserName><ns1:Password>p</ns1:Password></ns1:authToken>"
                             "<ns1:shipmentRequest><ns1:ServiceId>38</ns1:ServiceId><ns1:Parcels>"
                             "<ns1:Parcel><ns1:Type>Package</ns1:Type><ns1:Weight>2.5</ns1:Weight></ns1:Parcel>"
                             "<ns1:Parcel><ns1:Type>Envelope</ns1:Type></ns1:Parcel></ns1:Parcels>"
                             "<ns1:InsuranceAmount>0.10</ns1:InsuranceAmount><ns1:LabelFormat>PDF</ns1:LabelFormat>"
                             "</ns1:shipmentRequest></ns1:CreateShipment>"));
    EXPECT_TRUE(lastRequest().body.contains("xmlns:ns1=\"http://test.memex/\""));
    EXPECT_TRUE(lastRequest().header("Content-Type").contains("action=\"http://test.memex/CreateShipment\""));
}

TEST_F(CourierSoap, LabelsAreReadBackWithTheirFormatAndBytes)
{
    // Explicit lengths again: the first label has a zero byte in the middle and would otherwise be
    // cut to four bytes.
    const QByteArray first("%PDF\0\x01\xff", 7), second("ZPL^XA", 6);
    answerWith(memexNs.toUtf8(), "<responseCode>0</responseCode><LabelData>"
                                 "<Label><ParcelID>P1</ParcelID><MimeFormat>PDF</MimeFormat><MimeData>"
                                     + first.toBase64() + "</MimeData></Label>"
                                 "<Label><ParcelID>P2</ParcelID><MimeFormat>ZPL</MimeFormat><MimeData>"
                                     + second.toBase64() + "</MimeData></Label></LabelData>");
    mx::GetLabelRequest request;
    request.PackageNo = soap::Array<QString>{QStringLiteral("MX1")};
    mx::ServiceObjectSoap service(client, address(), options);

    const mx::GetLabelResponse r = service.GetLabel(mx::AuthToken(), request);

    // An empty token still sends its authToken element, without the name and password that were
    // not assigned. The package numbers travel as an array of string elements.
    EXPECT_EQ(bodyXml(lastRequest().body),
              QStringLiteral("<ns1:GetLabel><ns1:authToken/><ns1:getLabelRequest>"
                             "<ns1:PackageNo><ns1:string>MX1</ns1:string></ns1:PackageNo><ns1:LabelFormat>PDF</ns1:LabelFormat>"
                             "</ns1:getLabelRequest></ns1:GetLabel>"));
    ASSERT_EQ(r.LabelData->size(), 2);
    EXPECT_EQ(*r.LabelData->at(0).MimeData, first);
    // The format is read from its text into the enumeration separately for each label, so one
    // answer can mix PDF and ZPL.
    EXPECT_EQ(r.LabelData->at(1).MimeFormat, mx::LabelImageFormat::ZPL);
    EXPECT_EQ(*r.LabelData->at(1).MimeData, second);
}

TEST_F(CourierSoap, UnreadableAnswersAreClearErrors)
{
    struct Case {
        QByteArray result;
        QString error;
    };
    // Two causes of failure: a format the enumeration does not know, which includes pdf because
    // case matters, and a list holding an element of another name. The message has to name the
    // type or list and the offending text.
    const QList<Case> cases{
        {"<LabelData><Label><MimeFormat>TIFF</MimeFormat></Label></LabelData>",
         "Valoare necunoscuta pentru LabelImageFormat in raspuns: \"TIFF\""},
        {"<LabelData><Label><MimeFormat>pdf</MimeFormat></Label></LabelData>",
         "Valoare necunoscuta pentru LabelImageFormat in raspuns: \"pdf\""},
        {"<LabelData><Parcel/></LabelData>", "Raspunsul contine elementul Parcel in lista LabelData in loc de Label"},
    };
    // One service object serves all the cases, so a failed read must not spoil the next call.
    mx::ServiceObjectSoap service(client, address(), options);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result.constData());
        answerWith(memexNs.toUtf8(), c.result);
        try {
            service.GetLabel(mx::AuthToken(), mx::GetLabelRequest());
            // ADD_FAILURE records the failure and goes on, where FAIL would leave the test and
            // skip the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const soap::SoapError &e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
}

TEST_F(CourierSoap, EveryMemexOperationTakesTheCredentialsFirstUnderItsOwnAction)
{
    server.setResponder([](const FakeHttpServer::Request &req) {
        const QByteArray op = operationOf(req.body);
        FakeHttpServer::Answer a;
        a.contentType = "application/soap+xml; charset=utf-8";
        a.body = envelope12("<" + op + "Response xmlns=\"" + memexNs.toUtf8() + "\"/>");
        return a;
    });
    mx::ServiceObjectSoap s(client, address(), options);
    // The credentials are left empty, but their element is still expected as the first child in
    // each request.
    const mx::AuthToken a;
    struct Case {
        const char *operation;
        std::function<void()> call;
        const char *parameter;
    };
    // The braces pass a request built with defaults, since what is checked here is the element's
    // name and not its content. GetPointsList takes the credentials alone, so its parameter is
    // empty.
    const QList<Case> cases{
        {"GetTracking", [&] { s.GetTracking(a, "MX1"); }, "packageNo"},
        {"CreateShipment", [&] { s.CreateShipment(a, {}); }, "shipmentRequest"},
        {"GetLabel", [&] { s.GetLabel(a, {}); }, "getLabelRequest"},
        {"GetAvailableServices", [&] { s.GetAvailableServices(a, {}); }, "getAvailableServicesRequest"},
        {"CallPickup", [&] { s.CallPickup(a, {}); }, "callPickupRequest"},
        {"GetManifest", [&] { s.GetManifest(a, {}); }, "getManifestRequest"},
        {"CancelShipment", [&] { s.CancelShipment(a, {}); }, "cancelShipmentRequest"},
        {"GetAvailablePickups", [&] { s.GetAvailablePickups(a, {}); }, "getAvailablePickupsRequest"},
        {"GetReturnLabel", [&] { s.GetReturnLabel(a, {}); }, "getReturnLabelRequest"},
        {"GetCodReport", [&] { s.GetCodReport(a, {}); }, "getCodReportRequest"},
        {"GetPointsList", [&] { s.GetPointsList(a); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operation);
        const size_t before = server.requests().size();
        c.call();
        ASSERT_EQ(server.requests().size(), before + 1);
        EXPECT_TRUE(lastRequest().header("Content-Type").contains("action=\"http://test.memex/" + QByteArray(c.operation) + '"'));
        // For GetPointsList the joined text would end in a space, "GetPointsList authToken ",
        // which trimmed() removes.
        EXPECT_EQ(parametersOf(lastRequest().body),
                  (QString::fromLatin1(c.operation) + QStringLiteral(" authToken ") + QString::fromLatin1(c.parameter)).trimmed());
    }
}

TEST_F(CourierSoap, WithoutItsNamespaceMemexSendsNothing)
{
    // Undoes what SetUp did, to show the state in which no namespace was configured.
    mx::serviceObjectNamespace().clear();
    mx::ServiceObjectSoap service(client, address(), options);
    try {
        service.GetPointsList(mx::AuthToken());
        FAIL() << "no error";
    } catch (const platform::KuvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Spatiul de nume al serviciului ServiceObjectSoap nu este configurat"));
    }
    // The error has to come before anything is sent; a request with an empty namespace must not
    // reach the service.
    EXPECT_TRUE(server.requests().empty());
}

// ---------------------------------------------------------------------------------------------
// Values

TEST(SoapValues, DecimalsAreWrittenAndReadExactlyWithAPoint)
{
    // Blanks around the number are dropped, while the zero at its end is kept.
    EXPECT_EQ(soap::Xsd<soap::Decimal>::read(QStringLiteral(" 0.10 ")).text(), QStringLiteral("0.10"));
    // This is -(2^53 + 1), the first whole number a double cannot hold; passing through one would
    // give ...992.
    EXPECT_EQ(soap::Xsd<soap::Decimal>::write(soap::Decimal(qint64(-9007199254740993))), QStringLiteral("-9007199254740993"));
    // A decimal comma, an exponent, no text, a second point, letters and a double sign are all
    // refused. Nothing is read as zero or up to the first bad character.
    for (const char *bad : {"1,5", "1e3", "", "1.2.3", "abc", "--1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(soap::Xsd<soap::Decimal>::read(QString::fromLatin1(bad)), soap::SoapError);
        // The same texts are refused outside an answer too, where the error is expected as a
        // KuvError.
        EXPECT_THROW(soap::Decimal::fromText(QString::fromLatin1(bad)), platform::KuvError);
    }
}

TEST(SoapValues, BytesHoldZeroTo255)
{
    EXPECT_EQ(soap::Xsd<quint8>::read(QStringLiteral("255")), 255);
    // quint8 is a character type in C++, so the check makes sure that 7 is written as a digit and
    // not as the character with that code.
    EXPECT_EQ(soap::Xsd<quint8>::write(7), QStringLiteral("7"));
    // The first two lie just outside the range. A plain narrowing conversion would turn 256 into 0
    // and -1 into 255 without an error.
    for (const char *bad : {"256", "-1", "x", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(soap::Xsd<quint8>::read(QString::fromLatin1(bad)), soap::SoapError);
    }
}

} // namespace
