/*
 * Drives the clients of three SOAP services against a fake HTTP server and checks both directions:
 * what a call puts on the wire and what records or exceptions its answer turns into. The fixture
 * fills the three namespace settings and a timeout cap before a test and clears them afterwards,
 * because they are shared by the whole process. A test installs an answer on the server, makes a
 * call through a service object, then inspects the returned record or the recorded request.
 * Request bodies are compared as the compact text of describeBody, where the aliases shorten
 * namespaces to q, e and o. Some tests skip the server and render or decode an envelope directly.
 */
#include "services/bindings/erp_services.h"
#include "services/bindings/query_service.h"
#include "soap_fakes.h"
#include "test_support.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace bindings;
using testing_support::describeBody;
using testing_support::FakeHttpServer;

namespace {

// These three values must agree with what the answers below declare, since the fixture hands them
// to the services and the responders wrap their answers in the same constants. One fault case and
// the data set answers spell the text out and need changing along with them.
const QString recomNs = QStringLiteral("urn:test:recom");
const QString erpNs = QStringLiteral("http://test.erp/");
const QString onrcNs = QStringLiteral("urn:test:onrc");
const QMap<QString, QString> aliases{{recomNs, QStringLiteral("q")}, {erpNs, QStringLiteral("e")}, {onrcNs, QStringLiteral("o")}};

// The body is spliced in as raw XML, so callers must pass well-formed text. The xsi and xsd
// prefixes are declared here because the getCuiInfo answer marks its return value with xsi:type
// and relies on the envelope for both.
QByteArray envelope11(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<S:Body>"
           + body + "</S:Body></S:Envelope>";
}

// Unlike the 1.1 envelope this one declares no xsi prefix, so a body that uses xsi:nil has to
// declare it itself, as the nil data set does further down.
QByteArray envelope12(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
           "<soap:Body>"
           + body + "</soap:Body></soap:Envelope>";
}

// The local name of the Body's element.
QString operationOf(const QByteArray &envelope)
{
    // Skips an optional alias in braces and captures the word after it:
    // "{q}getData{recomCompanyId=78..." gives "getData". The match stops at the first character
    // that is not a word character, so parameters and attributes never become part of the name.
    static const QRegularExpression op(QStringLiteral("^(?:\\{\\w+\\})?(\\w+)"));
    return op.match(describeBody(envelope, aliases)).captured(1);
}

// The server is declared before the client, so it is built first and destroyed last, and the
// client never outlives the endpoint it talks to.
class SoapRecords : public ::testing::Test {
protected:
    // The namespace functions return references to process-wide settings, so assigning to the
    // result changes what every service object sees. They have to be filled before a call, since a
    // service with an empty namespace throws instead of sending.
    void SetUp() override
    {
        queryServiceNamespace() = recomNs;
        serviceErpNamespace() = erpNs;
        wsKuvOnrcNamespace() = onrcNs;
        soap::setTimeoutCap(3000);
    }
    // Undoes SetUp completely, so that a later test in the same process starts with empty
    // namespaces and a cap of 0, the value the treasury fixture also resets to.
    void TearDown() override
    {
        queryServiceNamespace().clear();
        serviceErpNamespace().clear();
        wsKuvOnrcNamespace().clear();
        soap::setTimeoutCap(0);
    }
    QUrl address() const { return QUrl(server.baseUrl() + QStringLiteral("/svc")); }
    // Every call answered with the operation's response element around `inner`.
    void answerQuery(const QByteArray &inner)
    {
        // The payload is captured by value because the responder runs later, during the service
        // call, when the argument of answerQuery may already be gone.
        server.setResponder([inner](const FakeHttpServer::Request &req) {
            // The operation is read from the request, which lets one responder serve any query
            // operation: a getData request is answered with an r:getDataResponse element in the
            // query namespace.
            const QByteArray op = operationOf(req.body).toUtf8();
            FakeHttpServer::Answer a;
            a.body = envelope11("<r:" + op + "Response xmlns:r=\"" + recomNs.toUtf8() + "\">" + inner + "</r:" + op
                                + "Response>");
            return a;
        });
    }

    FakeHttpServer server;
    soap::Client client;
    soap::CallOptions options{3000, 3000};
};

// Pins the order of the written fields, which follows the record types and not the assignments:
// role is set first here, yet it comes out after the inherited fields.
TEST_F(SoapRecords, DerivedRecordsWriteTheirBaseFieldsFirstAndARecordHoldsItsOwnType)
{
    administratorCompany ac;
    ac.role = QStringLiteral("administrator");
    ac.name = QStringLiteral("Alfa");
    ac.mandateDuration = 4;
    company branch;
    branch.name = QStringLiteral("Filiala");
    company sub;
    sub.fiscalCode = QStringLiteral("RO2");
    branch.branchList << sub;
    ac.branchList << branch;
    // get() gives a writable nested record although none was assigned before, and using it is
    // enough for representative to appear in the output. The same holds for matchedCompany below,
    // whose type is that of the record holding it.
    ac.representative.get().name = QStringLiteral("Ion");
    companyBrief brief;
    brief.name = QStringLiteral("A");
    brief.matchedCompany.get().name = QStringLiteral("B");

    // Nothing is sent in this test. The request only renders its envelope, so the operation name
    // "x" is arbitrary.
    soap::Request r(queryServiceBinding(), QStringLiteral("x"));
    r.add(QStringLiteral("c"), ac).add(QStringLiteral("b"), brief);
    // Strings that were not set are left out, while the number of shares is written as 0 even when
    // untouched. That is why the inner branch shows fiscalCode=RO2 followed by the zero, and no
    // name.
    EXPECT_EQ(describeBody(r.envelope(), aliases),
              QStringLiteral("{q}x{c{name=Alfa;numberOfSharesOrSocialParts=0;"
                             "branchList{name=Filiala;numberOfSharesOrSocialParts=0;"
                             "branchList{fiscalCode=RO2;numberOfSharesOrSocialParts=0}};"
                             "representative{name=Ion};role=administrator;mandateDuration=4};"
                             "b{name=A;matchedCompany{name=B}}}"));
}

// Reads one answer that mixes repeated elements, nested records and lists of the record's own
// type, to show that each value lands at its own level and not in a field of the same name
// elsewhere.
TEST_F(SoapRecords, ACompanyWithABranchAndAnAdministratorCompanyIsReadBack)
{
    answerQuery("<return><recomId>77</recomId><name>Alfa SRL</name><oldNames>Alfa Veche</oldNames><oldNames>Alfa 2</oldNames>"
                "<registeredOffice><name>Sediu</name><address><city>Iasi</city><zipCode>700001</zipCode></address></registeredOffice>"
                "<subscribedCapital><currencyCode>RON</currencyCode><value>200.5</value></subscribedCapital>"
                "<numberOfSharesOrSocialParts>5000000000</numberOfSharesOrSocialParts>"
                "<administratorCompanyList><name>Beta SA</name><fiscalCode>RO9</fiscalCode>"
                "<branchList><name>Beta Cluj</name></branchList>"
                "<representative><name>Ion Pop</name><birthPlace><city>Arad</city></birthPlace></representative>"
                "<role>administrator unic</role><mandateDuration>4</mandateDuration></administratorCompanyList>"
                "<branchList><name>Filiala 1</name><branchList><name>Sub 1</name></branchList>"
                "<associatePersonList><name>Maria</name><numberOfShares>10</numberOfShares></associatePersonList></branchList>"
                "<branchList><name>Filiala 2</name></branchList>"
                "<recomPrice><itemPriceList><itemName>Date</itemName><itemCount>2</itemCount></itemPriceList>"
                "<total><currencyCode>RON</currencyCode><value>12</value></total></recomPrice></return>");
    QueryService service(client, address(), options);
    dataRequest request;
    request.requestExtenedInfo = true;
    const company c = service.getData(QStringLiteral("77"), request, QStringLiteral("u"), QStringLiteral("p"));

    EXPECT_EQ(*c.name, QStringLiteral("Alfa SRL"));
    EXPECT_EQ(c.oldNames, (QList<QString>{QStringLiteral("Alfa Veche"), QStringLiteral("Alfa 2")}));
    // ASSERT ends the test at a missing record, where EXPECT would go on and dereference a null
    // pointer in the next line. The size checks below guard the list indexes in the same way.
    ASSERT_TRUE(c.registeredOffice.ptr() && c.registeredOffice->address.ptr());
    EXPECT_EQ(*c.registeredOffice->address->city, QStringLiteral("Iasi"));
    EXPECT_EQ(c.subscribedCapital->value, 200.5);
    // Five billion is above 2147483647, the largest signed 32-bit value, so this fails if the
    // field is ever narrowed or parsed as a 32-bit integer.
    EXPECT_EQ(c.numberOfSharesOrSocialParts, 5000000000LL);
    // The answer has an address only inside registeredOffice. The company's own address must
    // therefore stay unspecified and must not pick up the nested one.
    EXPECT_FALSE(c.address.specified());
    // Four branchList elements occur in the answer, but only two are direct children of the
    // company. "Sub 1" belongs to the first branch and "Beta Cluj" to the administrator company.
    ASSERT_EQ(c.branchList.size(), 2);
    EXPECT_EQ(*c.branchList[0].name, QStringLiteral("Filiala 1"));
    ASSERT_EQ(c.branchList[0].branchList.size(), 1);
    EXPECT_EQ(*c.branchList[0].branchList[0].name, QStringLiteral("Sub 1"));
    ASSERT_EQ(c.branchList[0].associatePersonList.size(), 1);
    EXPECT_EQ(c.branchList[0].associatePersonList[0].numberOfShares, 10);
    EXPECT_EQ(*c.branchList[1].name, QStringLiteral("Filiala 2"));
    ASSERT_EQ(c.administratorCompanyList.size(), 1);
    const administratorCompany &a = c.administratorCompanyList[0];
    EXPECT_EQ(*a.name, QStringLiteral("Beta SA"));
    EXPECT_EQ(*a.fiscalCode, QStringLiteral("RO9"));
    ASSERT_EQ(a.branchList.size(), 1);
    EXPECT_EQ(*a.branchList[0].name, QStringLiteral("Beta Cluj"));
    EXPECT_EQ(*a.representative->name, QStringLiteral("Ion Pop"));
    EXPECT_EQ(*a.representative->birthPlace->city, QStringLiteral("Arad"));
    EXPECT_EQ(*a.role, QStringLiteral("administrator unic"));
    EXPECT_EQ(a.mandateDuration, 4);
    ASSERT_EQ(c.recomPrice->itemPriceList.size(), 1);
    EXPECT_EQ(c.recomPrice->itemPriceList[0].itemCount, 2);
    EXPECT_EQ(c.recomPrice->total->value, 12);

    // a copy owns its own records
    company copy = c;
    // The change is made two list levels down, and the next one inside an optional record, because
    // a copy that shared its nested records would alter the original exactly there.
    copy.branchList[0].branchList[0].name = QStringLiteral("Alta");
    copy.registeredOffice.get().name = QStringLiteral("Alt sediu");
    EXPECT_EQ(*c.branchList[0].branchList[0].name, QStringLiteral("Sub 1"));
    EXPECT_EQ(*c.registeredOffice->name, QStringLiteral("Sediu"));
}

// Every operation of the three services: the body's element and parameters, the action and the envelope.
TEST_F(SoapRecords, EveryOperationGoesOutAsItsServiceDeclares)
{
    // One responder serves all three services and picks the answer's form by operation name:
    // GETErp operations get a SOAP 1.2 envelope with a Result record, getCuiInfo a typed return
    // value, and the rest an empty response element, which the query calls have to accept without
    // throwing.
    server.setResponder([](const FakeHttpServer::Request &req) {
        const QByteArray op = operationOf(req.body).toUtf8();
        FakeHttpServer::Answer a;
        if (op.startsWith("GETErp")) {
            a.contentType = "application/soap+xml; charset=utf-8";
            a.body = envelope12("<" + op + "Response xmlns=\"" + erpNs.toUtf8() + "\"><" + op + "Result><isOK>true</isOK></"
                                + op + "Result></" + op + "Response>");
        } else if (op == "getCuiInfo") {
            a.body = envelope11("<o:getCuiInfoResponse xmlns:o=\"" + onrcNs.toUtf8()
                                + "\"><return xsi:type=\"xsd:string\">J22/1/2001</return></o:getCuiInfoResponse>");
        } else {
            a.body = envelope11("<r:" + op + "Response xmlns:r=\"" + recomNs.toUtf8() + "\"/>");
        }
        return a;
    });
    QueryService q(client, address(), options);
    ServiceERPSoap erp(client, address(), options);
    WsKUV_ONRC onrc(client, address(), options);
    // The password contains an ampersand and a less-than sign, so a client that did not escape it
    // would send XML that cannot be parsed. The expected text shows it unescaped because
    // describeBody reports parsed values.
    const QString u = QStringLiteral("u"), p = QStringLiteral("p&<");
    const QString creds = QStringLiteral("username=u;password=p&<");
    dataRequest dr;
    dr.requestShortInfo = true;
    // Both times are in UTC, which makes the expected text end in Z and keeps it independent of
    // the time zone of the machine.
    const QDateTime start(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC), stop(QDate(2024, 3, 31), QTime(23, 59, 59), Qt::UTC);
    // Here every parameter carries the service's namespace, unlike those of the query service,
    // which are expected without one. A mix-up between the two styles shows up as a missing or
    // extra alias.
    const QString erpParams = QStringLiteral("{e}webUID=w;{e}webPWD=x;{e}date_start=2024-03-01T00:00:00Z;"
                                             "{e}date_stop=2024-03-31T23:59:59Z;{e}cod_agent=A1");
    const QString soap11 = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    const QString soap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
    // The call is stored as a function and not run while the table is built, so the loop can tie
    // each request to its expectations. The lambdas capture locals by reference and must run
    // before this test returns.
    struct Case {
        std::function<void()> call;
        QString body;
        QString envelope;
        QByteArray action; // SOAPAction header (1.1) or the content type's action (1.2)
    };
    // Each entry must send exactly one request, since the loop counts them. Unset or empty
    // arguments are still written: a blank birth date appears as "birthDate=", page 0 as
    // "pageNumber=0", and the flag left unset in dr as false.
    const QList<Case> cases{
        {[&] { q.searchCompaniesByName("Alfa", "exact", "IS", 2, u, p); },
         "{q}searchCompaniesByName{name=Alfa;matchingRule=exact;county=IS;pageNumber=2;" + creds + "}", soap11, "\"\""},
        {[&] { q.getServiceVersion(u, p); }, "{q}getServiceVersion{" + creds + "}", soap11, "\"\""},
        {[&] { q.getDataPrice("77", dr, u, p); },
         "{q}getDataPrice{recomCompanyId=77;dataRequest{requestShortInfo=true;requestExtenedInfo=false};" + creds + "}",
         soap11, "\"\""},
        {[&] { q.switchDataSource(u, p); }, "{q}switchDataSource{" + creds + "}", soap11, "\"\""},
        {[&] { q.searchCompaniesByAdministratorPersonName("Ion", "like", "1970-01-02", "B", 1, u, p); },
         "{q}searchCompaniesByAdministratorPersonName{name=Ion;matchingRule=like;birthDate=1970-01-02;county=B;pageNumber=1;"
             + creds + "}",
         soap11, "\"\""},
        {[&] { q.searchCompaniesByAdministratorCompanyName("Beta", "like", "CJ", 3, u, p); },
         "{q}searchCompaniesByAdministratorCompanyName{name=Beta;matchingRule=like;county=CJ;pageNumber=3;" + creds + "}",
         soap11, "\"\""},
        {[&] { q.getDataSourceNameList(u, p); }, "{q}getDataSourceNameList{" + creds + "}", soap11, "\"\""},
        {[&] { q.getData("78", dr, u, p); },
         "{q}getData{recomCompanyId=78;dataRequest{requestShortInfo=true;requestExtenedInfo=false};" + creds + "}", soap11,
         "\"\""},
        {[&] { q.searchCompaniesByFiscalCode("RO123", u, p); }, "{q}searchCompaniesByFiscalCode{fiscalCode=RO123;" + creds + "}",
         soap11, "\"\""},
        {[&] { q.getCurrentDataSourceName(u, p); }, "{q}getCurrentDataSourceName{" + creds + "}", soap11, "\"\""},
        {[&] { q.searchCompaniesByAssociatePersonName("Ana", "exact", "", "SV", 0, u, p); },
         "{q}searchCompaniesByAssociatePersonName{name=Ana;matchingRule=exact;birthDate=;county=SV;pageNumber=0;" + creds + "}",
         soap11, "\"\""},
        {[&] { q.searchCompaniesByAssociateCompanyName("Gama", "exact", "BV", 1, u, p); },
         "{q}searchCompaniesByAssociateCompanyName{name=Gama;matchingRule=exact;county=BV;pageNumber=1;" + creds + "}", soap11,
         "\"\""},
        {[&] { q.searchCompaniesByRegistrationNumber("J22/1/2001", u, p); },
         "{q}searchCompaniesByRegistrationNumber{registrationNumber=J22/1/2001;" + creds + "}", soap11, "\"\""},
        {[&] { q.searchCompaniesByOldName("Delta", "like", "GL", 5, u, p); },
         "{q}searchCompaniesByOldName{oldName=Delta;matchingRule=like;county=GL;pageNumber=5;" + creds + "}", soap11, "\"\""},
        {[&] { EXPECT_TRUE(erp.GETErpZReport("w", "x", start, stop, "A1").isOK); }, "{e}GETErpZReport{" + erpParams + "}",
         soap12, "action=\"http://test.erp/GETErpZReport\""},
        {[&] { EXPECT_TRUE(erp.GETErpInvoice("w", "x", start, stop, "A1").isOK); }, "{e}GETErpInvoice{" + erpParams + "}",
         soap12, "action=\"http://test.erp/GETErpInvoice\""},
        {[&] { EXPECT_TRUE(erp.GETErpReceipts("w", "x", start, stop, "A1").isOK); }, "{e}GETErpReceipts{" + erpParams + "}",
         soap12, "action=\"http://test.erp/GETErpReceipts\""},
        {[&] { EXPECT_EQ(onrc.getCuiInfo("RO123", "u", "p"), QStringLiteral("J22/1/2001")); },
         "{o}getCuiInfo@env:encodingStyle=http://schemas.xmlsoap.org/soap/encoding/"
         "{cuiFirma<xsd:string>=RO123;user<xsd:string>=u;pass<xsd:string>=p}",
         soap11, "\"\""},
    };
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.body.toStdString());
        c.call();
        // All cases share one server, so after the case at index 0 there must be one request,
        // after index 1 two, and so on. This also guarantees that back() below is the request of
        // the current case and not a leftover.
        ASSERT_EQ(server.requests().size(), size_t(i + 1));
        const FakeHttpServer::Request &req = server.requests().back();
        QString envNs;
        EXPECT_EQ(describeBody(req.body, aliases, &envNs), c.body);
        EXPECT_EQ(envNs, c.envelope);
        // SOAP 1.1 sends the action in its own header, here a pair of quotes with nothing between
        // them, while 1.2 makes it a parameter of the content type. The second check uses contains
        // because the media type stands in the same header.
        if (c.envelope == soap11)
            EXPECT_EQ(req.header("SOAPAction"), c.action);
        else
            EXPECT_TRUE(req.header("Content-Type").contains(c.action)) << req.header("Content-Type").constData();
    }
}

// Each fault of the query service arrives as its own class with its detail.
TEST_F(SoapRecords, EachFaultIsItsOwnClassWithItsDetail)
{
    // Turns whichever exception arrives into text, so that a table can compare class and content
    // at once. Handlers are tried in order, so SoapFault has to stay last or it would also take
    // the classes derived from it.
    const auto caught = [this]() -> QString {
        QueryService q(client, address(), options);
        try {
            q.getServiceVersion(QStringLiteral("u"), QStringLiteral("p"));
        } catch (const InsufficientFundsException &e) {
            // A balance of 3.5 RON gives "InsufficientFunds:mesaj:3.5/RON". If the detail was not
            // decoded, the text carries -1 and an empty currency, and the comparison fails without
            // a null dereference.
            return QStringLiteral("InsufficientFunds:%1:%2/%3")
                .arg(e.message())
                .arg(e.detail().recomPrice.ptr() ? e.detail().recomPrice->accountBalance->value : -1)
                .arg(e.detail().recomPrice.ptr() ? *e.detail().recomPrice->accountBalance->currencyCode : QString());
        } catch (const InvalidInputException &e) {
            return QStringLiteral("InvalidInput:") + e.message();
        } catch (const LoginFailedException &e) {
            return QStringLiteral("LoginFailed:") + e.message();
        } catch (const ProcessingErrorException &e) {
            return QStringLiteral("ProcessingError:") + e.message();
        } catch (const soap::SoapFault &e) {
            return QStringLiteral("SoapFault:") + e.message();
        }
        return QStringLiteral("no fault");
    };
    // The last two entries show that a fault class is chosen by namespace and local name together:
    // an unknown name in the right namespace and a known name in another one both end as a plain
    // SoapFault.
    const QList<std::pair<QByteArray, QString>> cases{
        {"<r:InsufficientFundsException xmlns:r=\"urn:test:recom\"><recomPrice><accountBalance><currencyCode>RON</currencyCode>"
         "<value>3.5</value></accountBalance></recomPrice></r:InsufficientFundsException>",
         "InsufficientFunds:mesaj:3.5/RON"},
        {"<r:InvalidInputException xmlns:r=\"urn:test:recom\"/>", "InvalidInput:mesaj"},
        {"<r:LoginFailedException xmlns:r=\"urn:test:recom\"/>", "LoginFailed:mesaj"},
        {"<r:ProcessingErrorException xmlns:r=\"urn:test:recom\"/>", "ProcessingError:mesaj"},
        {"<r:Altceva xmlns:r=\"urn:test:recom\"/>", "SoapFault:mesaj"},
        {"<x:LoginFailedException xmlns:x=\"urn:alt\"/>", "SoapFault:mesaj"},
    };
    for (const auto &[detail, expected] : cases) {
        SCOPED_TRACE(detail.constData());
        FakeHttpServer::Answer a;
        // Faults are sent with status 500, so the client has to read the body of a failed HTTP
        // answer instead of reporting only the status.
        a.status = 500;
        a.body = envelope11("<S:Fault><faultcode>S:Server</faultcode><faultstring>mesaj</faultstring><detail>" + detail
                            + "</detail></S:Fault>");
        server.setAnswer(a);
        EXPECT_EQ(caught(), expected);
    }
}

// A data set comes back as the service wrote it: prefixes, references, comments and all.
TEST_F(SoapRecords, ADataSetIsKeptAsSent)
{
    // Gathers what parsing and writing again would tend to change: outer whitespace, single
    // quotes, a prefix used before its declaration, a comment, entity and character references, a
    // CDATA section and an empty element. The bytes c4 83 are a plain UTF-8 letter next to the
    // reference to another one.
    const QByteArray content =
        "\n  <xs:schema id=\"NewDataSet\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
        "<xs:element name=\"NewDataSet\" msdata:IsDataSet='true' xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\"/>"
        "</xs:schema><!-- rows --><diffgr:diffgram xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\">"
        "<NewDataSet xmlns=\"\"><Z><nr>1</nr><total>10.50</total><obs>A &amp; B &#537; \xc4\x83 <![CDATA[<x>]]></obs><e/></Z>"
        "</NewDataSet></diffgr:diffgram>\n";
    server.setResponder([content](const FakeHttpServer::Request &) {
        FakeHttpServer::Answer a;
        a.contentType = "application/soap+xml; charset=utf-8";
        a.body = envelope12("<GETErpZReportResponse xmlns=\"http://test.erp/\"><GETErpZReportResult><isOK>false</isOK>"
                            "<error>Agent necunoscut \xc8\x98</error><dataSet>"
                            + content + "</dataSet></GETErpZReportResult></GETErpZReportResponse>");
        return a;
    });
    ServiceERPSoap erp(client, address(), options);
    // Null dates will do here, as only the answer is examined. An answer with isOK false is
    // returned as an ordinary record with its error text and does not throw.
    const Export_ e = erp.GETErpZReport("w", "x", QDateTime(), QDateTime(), "A1");
    EXPECT_FALSE(e.isOK);
    EXPECT_EQ(*e.error, QString::fromUtf8("Agent necunoscut \xc8\x98"));
    ASSERT_TRUE(e.dataSet.ptr());
    // The schema member holds the whole inner text of the dataSet element, with the comment, the
    // diffgram and the line breaks at both ends, and not just the xs:schema part.
    EXPECT_EQ(e.dataSet->schema.xml, QString::fromUtf8(content));

    // written back unchanged
    soap::Request r(serviceErpBinding(), QStringLiteral("x"));
    r.add(QStringLiteral("export"), e);
    const QByteArray written = r.envelope();
    // The opening tag must end right where the content starts and the closing tag must follow it
    // directly, so added whitespace, or an extra attribute on dataSet, breaks the match.
    EXPECT_TRUE(written.contains(":dataSet>" + content + "</")) << written.constData();
    const auto doc = soap::Document::parse(written);
    const soap::Node *exported = doc->bodyElement()->child(u"export");
    ASSERT_TRUE(exported);
    EXPECT_EQ(soap::Decoder(serviceErpBinding(), *doc).value<Export_>(*exported).dataSet->schema.xml,
              QString::fromUtf8(content));

    // the record's type is "Export" on the wire; a nil data set reads as nil
    soap::Request encoded(wsKuvOnrcBinding(), QStringLiteral("x"));
    // In a default record only isOK is written, as false; the unset error and data set are left
    // out. This binding also adds a type to each value, which is where the name on the wire
    // becomes visible.
    encoded.add(QStringLiteral("export"), Export_{});
    EXPECT_TRUE(describeBody(encoded.envelope(), aliases).startsWith(QStringLiteral("{o}x@env:encodingStyle=")));
    EXPECT_TRUE(describeBody(encoded.envelope(), aliases).contains(QStringLiteral("{export<o:Export>{isOK<xsd:boolean>=false}}")))
        << describeBody(encoded.envelope(), aliases).toStdString();
    const auto nilDoc = soap::Document::parse(envelope12(
        "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><isOK>true</isOK><dataSet xsi:nil=\"true\"/></r>"));
    // The body element itself is decoded as the record, so no response wrapper is needed around
    // its fields.
    const Export_ nilSet = soap::Decoder(serviceErpBinding(), *nilDoc).value<Export_>(*nilDoc->bodyElement());
    EXPECT_TRUE(nilSet.isOK);
    EXPECT_TRUE(nilSet.dataSet.isNil());
}

TEST_F(SoapRecords, AServiceWithoutItsNamespaceSendsNothing)
{
    // Each lambda builds its service object when called, after the loop has cleared the setting,
    // so no namespace can be carried over from an earlier construction.
    const QList<std::pair<QString *, std::function<void()>>> cases{
        {&queryServiceNamespace(), [this] { QueryService(client, address(), options).getServiceVersion("u", "p"); }},
        {&serviceErpNamespace(), [this] { ServiceERPSoap(client, address(), options).GETErpInvoice("u", "p", {}, {}, "a"); }},
        {&wsKuvOnrcNamespace(), [this] { WsKUV_ONRC(client, address(), options).getCuiInfo("1", "u", "p"); }},
    };
    for (const auto &[setting, call] : cases) {
        // The value is put back after each case, so exactly one namespace is missing at a time.
        // EXPECT_THROW records a failure without leaving the test, so the restore runs in either
        // case.
        const QString kept = *setting;
        setting->clear();
        EXPECT_THROW(call(), platform::KuvError);
        *setting = kept;
    }
    // The exception alone would not show when the check happens. An empty request list proves that
    // the call stops before anything reaches the network.
    EXPECT_TRUE(server.requests().empty());
}

} // namespace
