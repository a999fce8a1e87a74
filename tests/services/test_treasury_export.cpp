// The treasury export: receipts and payments settling the treasury system's invoices are sent to
// its import service, each document logged with the answer and the raw traffic kept.

#include "fake_http_server.h"
#include "platform/errors.h"
#include "services/http/http_client.h"
#include "services/report/frm_procedures.h"
#include "services/soap/soap_client.h"
#include "test_certificates.h"
#include "test_support.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using report::TfrmProcedures;
using testing_support::FakeHttpServer;
using testing_support::scalar;
using testing_support::sql;
using namespace Qt::StringLiterals;

namespace {

const QString tinaNs = u"urn:KuvTinaImport"_s;

// One treasury call as the service received it.
struct Call {
    // Taken from the element at depth 3, the one directly inside the Body, without its prefix.
    QString operation;
    // The raw header value, with the quotes around it, so comparisons have to include them.
    QByteArray action;
    QByteArray contentType;
    QStringList fields; // every leaf as path=text, "path[nil]" for nil, arrays' items as "item"
    // Kept undecoded beside the fields, because the choice between a single Latin-1 byte and a
    // character reference can only be seen in the bytes.
    QByteArray body;
};

// Flattens a request by depth: the envelope is 1, the Body 2, the operation 3, and anything deeper
// becomes part of a path. A docType element with the text paymentOrder inside incDocInfo is listed
// as "incDocInfo/docType=paymentOrder".
Call decode(const FakeHttpServer::Request &r)
{
    Call c;
    c.action = r.header("SOAPAction");
    c.contentType = r.header("Content-Type");
    c.body = r.body;
    // The reader gets bytes and not a string, so it applies the encoding named in the XML
    // declaration and ISO-8859-1 requests come out as proper characters.
    QXmlStreamReader x(r.body);
    QStringList path;
    QString text;
    bool leaf = false;
    int depth = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            ++depth;
            if (depth == 3)
                c.operation = x.name().toString();
            if (depth > 3)
                path << x.name().toString();
            // A nil element is recorded at its start tag, where the attribute is at hand. The end
            // tag then has to recognise this entry, or the same element would be listed a second
            // time with empty text.
            if (depth > 3 && x.attributes().value(u"http://www.w3.org/2001/XMLSchema-instance"_s, u"nil"_s) == u"true")
                c.fields << path.join(u'/') + u"[nil]"_s;
            // A start tag marks its element as a leaf until an end tag clears the mark. When a
            // parent closes, a child has just cleared it, so only elements without children are
            // listed.
            text.clear();
            leaf = true;
        } else if (x.isCharacters()) {
            // Appends because the reader may deliver the text of one element in several pieces.
            text += x.text();
        } else if (x.isEndElement()) {
            if (depth > 3) {
                if (leaf && !(c.fields.size() && c.fields.back() == path.join(u'/') + u"[nil]"_s))
                    c.fields << path.join(u'/') + u'=' + text;
                // The path shrinks under the same depth condition that made it grow, and before
                // the depth is lowered. Changing one without the other would shift the paths of
                // all later fields.
                path.removeLast();
            }
            leaf = false;
            --depth;
        }
    }
    // The loop also ends when the reader meets malformed XML, leaving a partial list of fields.
    // This check makes that a failure of its own, also when decode runs inside a responder.
    EXPECT_FALSE(x.hasError()) << x.errorString().toStdString();
    return c;
}

// The fields of a call under one path prefix, without it.
QStringList under(const Call &c, const QString &prefix)
{
    // The slash is part of the match, so a prefix covers only whole path steps, and it is cut off
    // as well: under clInvoices, "clInvoices/item/tinaId=9001" becomes "item/tinaId=9001". The
    // order of sending is kept, and an absent prefix gives an empty list.
    QStringList out;
    for (const QString &f : c.fields)
        if (f.startsWith(prefix + u'/'))
            out << f.mid(prefix.size() + 1);
    return out;
}

// Code 0 stands for an accepted document; with another code, such as the 3 used below, the message
// becomes the error text of the export. The message is inserted as raw bytes and must already be
// in ISO-8859-1.
FakeHttpServer::Answer treasuryAnswer(const QString &operation, const QByteArray &code, const QByteArray &message)
{
    // The line break after the declaration matters: the log test looks for it as CR LF between the
    // declaration and the envelope.
    const QByteArray body = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                            "<ns1:" + operation.toLatin1() + "Response xmlns:ns1=\"urn:KuvTinaImport\"><return>"
                            "<errorCode>" + code + "</errorCode><message>" + message + "</message></return></ns1:" +
                            operation.toLatin1() + "Response></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return {.contentType = "text/xml; charset=ISO-8859-1", .body = body};
}

// Accepts every document.
void acceptAll(FakeHttpServer &server)
{
    // Each answer names the operation it was asked for, so the same responder fits inserts and
    // cancellations. The byte EE in the message is "î" in ISO-8859-1, which lets a test notice an
    // answer logged without decoding.
    server.setResponder([](const FakeHttpServer::Request &r) {
        return treasuryAnswer(decode(r).operation, "0", "Document \xEEnregistrat");
    });
}

// Every test runs the export through the member f and then looks at two sides: the requests the
// fake server recorded, and the rows left in doc_web_service (one per logged document) and
// log_tina (raw traffic).
class Treasury : public testing_support::ConnectedTest {
protected:
    // The base class goes first because it prepares the database connection. The timeout cap and
    // the certificate file are process-wide, so they are reset here as well as in TearDown, which
    // runs in the opposite order.
    void SetUp() override
    {
        ConnectedTest::SetUp();
        soap::setTimeoutCap(0);
        http::setCaCertificatesFile({});
    }
    void TearDown() override
    {
        soap::setTimeoutCap(0);
        http::setCaCertificatesFile({});
        ConnectedTest::TearDown();
    }
    // The export takes its address from this row, so a test must call this after creating its
    // server and before the export. It only updates: if the row is gone, nothing is changed.
    void pointAt(const QString &address)
    {
        sql(db.name(), u"update web_service set wsdl_address = :a where web_service = 'TinaImportDocFin'"_s, {{u"a"_s, address}});
    }
    // Uses the path for which both the request and the answer are logged; other paths log less, as
    // a test below shows.
    void pointAt(const FakeHttpServer &server) { pointAt(server.baseUrl() + u"/tina/plugins/import.php"_s); }
    QStringList logRows()
    {
        QStringList out;
        // One export can log several documents, so rows may carry the same creation time. The
        // ctid, PostgreSQL's physical row position, then settles their order. The last column is
        // the error text and stays empty on success, hence the trailing bar in the expected rows.
        const db::RowSet r = sql(db.name(), u"select tip_doc, nr_doc, metoda, web_service, web_service_err from doc_web_service order by data_timp_crt, ctid"_s);
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringList{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3), r.text(i, 4)}.join(u'|');
        return out;
    }
    // Joins the kind and the document number: "C17" is the request for document 17 and "R17" its
    // answer.
    QStringList trafficKinds()
    {
        QStringList out;
        const db::RowSet r = sql(db.name(), u"select tip_cerere, nr_doc from log_tina order by id"_s);
        for (int i = 0; i < r.rowCount(); ++i)
            out << r.text(i, 0) + r.text(i, 1);
        return out;
    }
    std::vector<Call> calls(const FakeHttpServer &server)
    {
        std::vector<Call> out;
        for (const auto &r : server.requests())
            out.push_back(decode(r));
        return out;
    }
    TfrmProcedures f;
};

} // namespace

// The reference case in full detail. Other tests rely on the field order fixed here, picking
// values by position.
TEST_F(Treasury, ReceiptSettlingOneTreasuryInvoiceIsSentWithItsPartnerAndInvoice)
{
    FakeHttpServer server;
    acceptAll(server);
    pointAt(server);
    // An empty text means success; every failure that does not throw comes back as a message.
    EXPECT_EQ(f.docFinUpdInsTina(QDate(2024, 3, 5), u"OP_INC"_s, u"17"_s), QString());
    const auto c = calls(server);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].operation, u"docIncasareInsert"_s);
    EXPECT_EQ(c[0].action, "\"urn:KuvTinaImport#docIncasareInsert\"");
    EXPECT_EQ(c[0].contentType, "text/xml; charset=ISO-8859-1");
    EXPECT_TRUE(c[0].body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_EQ(under(c[0], u"auth"_s), (QStringList{u"username=kuv"_s, u"password=secret"_s}));
    // The document id is built from date, type and number, with no leading zero for the day: 5
    // March gives "2024-03-5OP_INC17", while docDate is written as 2024-03-05. The two formats
    // must not be unified, as the id identifies the document to the service.
    EXPECT_EQ(under(c[0], u"incDocInfo"_s),
              (QStringList{u"documentId=2024-03-5OP_INC17"_s, u"docType=paymentOrder"_s, u"docNumber=17"_s, u"docSeries="_s,
                           u"docDate=2024-03-05"_s, u"currency=RON"_s, u"value=100"_s,
                           u"bankAccount=RO49AAAA1B31007593840000"_s, u"explanations=Factura T100"_s, u"comments="_s}));
    // Markup characters in the partner's name are replaced before the XML is written. In A<B>&C
    // the ampersand becomes a hyphen and the brackets become &lt: and &gt: with colons, and this
    // is the text left after parsing. Empty fields are still sent.
    EXPECT_EQ(under(c[0], u"clientInfo"_s),
              (QStringList{u"clientType=legalEntity"_s, u"firstName="_s, u"lastName="_s, u"PNC="_s, u"alias="_s,
                           u"company=A&lt:B&gt:-C"_s, u"prefix="_s, u"suffix="_s, u"address=Str. Lunga 1"_s,
                           u"zipCode=400001"_s, u"fiscalCode=1234567"_s, u"regNo=J12/345/2015-04-02"_s,
                           u"bankAccount=RO09BCYP0000001234567890"_s}));
    EXPECT_EQ(under(c[0], u"clInvoices"_s),
              (QStringList{u"item/tinaId=9001"_s, u"item/number=T100"_s, u"item/date=2024-03-01"_s,
                           u"item/dueDate=2024-03-31"_s, u"item/totalValue=100"_s, u"item/currency=RON"_s}));
    EXPECT_EQ(logRows(), QStringList{u"OP_INC|17|docIncasareInsert|Tina|"_s});
    EXPECT_EQ(trafficKinds(), (QStringList{u"C17"_s, u"R17"_s}));
    // the logged answer is the decoded text, its lines joined by CR LF
    const QString answer = scalar(db.name(), u"select cerere from log_tina where tip_cerere = 'R'"_s).toString();
    EXPECT_TRUE(answer.contains(u"Document înregistrat"_s)) << answer.toStdString();
    EXPECT_TRUE(answer.contains(u"?>\r\n<SOAP-ENV:Envelope"_s)) << answer.toStdString();
}

// The path of the address decides what is logged: with /tina/plugins/ both directions are, with
// /tina/ alone just the answer, and otherwise neither. The export itself succeeds in all three
// cases.
TEST_F(Treasury, OnlyTheTreasurysAddressesAreLogged)
{
    const struct {
        const char *path;
        QStringList traffic;
    } cases[] = {
        {"/tina/plugins/import.php", {u"C17"_s, u"R17"_s}},
        {"/tina/import.php", {u"R17"_s}},
        {"/import.php", {}},
    };
    for (const auto &c : cases) {
        // The rows of the previous case would otherwise be counted again, since the loop stays on
        // one database.
        sql(db.name(), u"delete from log_tina"_s);
        FakeHttpServer server;
        acceptAll(server);
        pointAt(server.baseUrl() + QString::fromLatin1(c.path));
        EXPECT_EQ(f.docFinUpdInsTina(QDate(2024, 3, 5), u"OP_INC"_s, u"17"_s), QString()) << c.path;
        EXPECT_EQ(trafficKinds(), c.traffic) << c.path;
    }
}

TEST_F(Treasury, TheRoutesAndShapesOfTheDocuments)
{
    // a receipt of a supplier invoice, a receipt settling nothing, a type passing the list and
    // routed nowhere, a type outside the list
    sql(db.name(), u"insert into tip_doc (tip_doc) values ('INC');"
                   "insert into doc (data_doc, tip_doc, nr_doc, partener, moneda, val_mon, operator) values "
                   "('2024-03-10', 'OP_INC', '22', 'A<B>&C', 'EUR', 100, 'kuv'), ('2024-03-11', 'OP_INC', '23', 'A<B>&C', 'Lei', 5, 'kuv'), "
                   "('2024-03-12', 'DI_Casa', '24', 'A<B>&C', 'Lei', 5, 'kuv'), ('2024-03-12', 'INC', '25', 'A<B>&C', 'Lei', 5, 'kuv');"
                   "insert into doc_fin (data_doc_fin, tip_doc_fin, nr_doc_fin, data_doc_com, tip_doc_com, nr_doc_com, val_fin, val_com) "
                   "values ('2024-03-10', 'OP_INC', '22', '2024-03-01', 'FactFI', 'T200', 100, 100);"
                   "update doc set moneda = 'eur' where nr_doc = 'T200'"_s);
    // Receipt 18 goes out as two documents, the second with a 0 appended to its id and number (18
    // and 180). Receipt 23 settles nothing, so both possible ids are cancelled. Receipt 22 pays a
    // supplier invoice and becomes a payment with the sign turned, 100 to -100. The currency
    // stored as "eur" is expected as EUR.
    const struct {
        QDate date;
        const char *type, *number, *result;
        // A cancellation carries only an id, so its entry stops after the second part.
        QStringList operations;   // operation:documentId:docNumber:value:docType
        // An invoice reads as id, total and currency, such as "9005=100 RON". Cancellations add no
        // entry, so the list can be shorter than the operations.
        QStringList invoiceTotals; // per call, joined
        // The cancellations of receipt 23 are logged under docPlataInsert, not under the operation
        // sent. Cases that send nothing leave no row, even when they return an error text.
        QStringList log;
    } cases[] = {
        {QDate(2024, 11, 20), "OP_INC", "18", "",
         {u"docIncasareInsert:2024-11-20OP_INC18:18:100:paymentOrder"_s, u"docIncasareInsert:2024-11-20OP_INC180:180:-30:paymentOrder"_s},
         {u"9005=100 RON"_s, u"9002=-30 RON"_s},
         {u"OP_INC|18|docIncasareInsert|Tina|"_s, u"OP_INC|18|docIncasareInsert|Tina|"_s}},
        {QDate(2024, 3, 10), "OP_INC", "22", "", {u"docPlataInsert:2024-03-10OP_INC22:22:-100:paymentOrder"_s}, {u"9003=-100 EUR"_s},
         {u"OP_INC|22|docPlataInsert|Tina|"_s}},
        {QDate(2024, 3, 7), "OP_PL", "20", "", {u"docPlataInsert:2024-03-7OP_PL20:20:250:paymentOrder"_s}, {u"9003=250 EUR"_s},
         {u"OP_PL|20|docPlataInsert|Tina|"_s}},
        {QDate(2024, 3, 11), "OP_INC", "23", "", {u"docPlataCancel:2024-03-11OP_INC23"_s, u"docPlataCancel:2024-03-11OP_INC230"_s}, {},
         {u"OP_INC|23|docPlataInsert|Tina|"_s, u"OP_INC|23|docPlataInsert|Tina|"_s}},
        {QDate(2024, 3, 6), "OP_INC", "19", "", {}, {}, {}},
        {QDate(2024, 3, 12), "DI_Casa", "24", "", {}, {}, {}},
        {QDate(2024, 3, 1), "FactCI", "T100", "", {}, {}, {}},
        {QDate(2024, 3, 12), "INC", "25",
         "Web_Service err(KUV): data_doc=12.03.2024 tip_doc=INC nr_doc=25 nu se poate face conversia la tipul de document din serviciul WEB",
         {}, {}, {}},
        {QDate(2024, 3, 5), "OP_INC", "99", "Web_Service err(KUV): data_doc=05.03.2024 tip_doc=OP_INC nr_doc=99 inexistent in doc", {},
         {}, {}},
    };
    for (const auto &c : cases) {
        const std::string name = std::string(c.type) + ' ' + c.number;
        // Each case compares the whole log, so it has to start empty.
        sql(db.name(), u"delete from doc_web_service"_s);
        FakeHttpServer server;
        acceptAll(server);
        pointAt(server);
        EXPECT_EQ(f.docFinUpdInsTina(c.date, QString::fromLatin1(c.type), QString::fromLatin1(c.number)), QString::fromUtf8(c.result))
            << name;
        QStringList operations, totals;
        for (const Call &call : calls(server)) {
            // The header must name the same operation as the body, for cancellations too.
            EXPECT_EQ(call.action, "\"urn:KuvTinaImport#" + call.operation.toLatin1() + '"') << name;
            // Receipts and payments use different element names for the same content, incDocInfo
            // with clInvoices against plDocInfo with fnInvoices, so the operation's prefix selects
            // which pair to read.
            const bool receipt = call.operation.startsWith(u"docIncasare"_s);
            const QString info = receipt ? u"incDocInfo"_s : u"plDocInfo"_s;
            const QStringList i = under(call, info);
            if (call.operation.endsWith(u"Cancel"_s)) {
                // The id of a cancellation stands directly under the operation, without an info
                // element. The 11 characters dropped are the length of "documentId=".
                operations << call.operation + u':' + call.fields.filter(QRegularExpression(u"^documentId="_s)).join(u',').mid(11);
                EXPECT_EQ(under(call, u"auth"_s), (QStringList{u"username=kuv"_s, u"password=secret"_s})) << name;
                continue;
            }
            // Positions 0, 1 and 2 are the id, the type and the number, in the order of the first
            // test. Taking everything after the first equals sign keeps values that contain one
            // themselves, and value() yields an empty text instead of failing when a field is
            // missing.
            operations << QStringList{call.operation, i.value(0).section(u'=', 1), i.value(2).section(u'=', 1),
                                      i.filter(u"value="_s).value(0).section(u'=', 1), i.value(1).section(u'=', 1)}
                              .join(u':');
            const QStringList inv = under(call, receipt ? u"clInvoices"_s : u"fnInvoices"_s);
            QStringList t;
            // An invoice takes six consecutive fields, of which 0 is the id, 4 the total and 5 the
            // currency. The k + 5 bound skips an incomplete last group. A field added to the
            // invoice element changes this step.
            for (int k = 0; k + 5 < inv.size(); k += 6)
                t << inv[k].section(u'=', 1) + u'=' + inv[k + 4].section(u'=', 1) + u' ' + inv[k + 5].section(u'=', 1);
            totals << t.join(u',');
        }
        EXPECT_EQ(operations, c.operations) << name;
        EXPECT_EQ(totals, c.invoiceTotals) << name;
        EXPECT_EQ(logRows(), c.log) << name;
    }
}

TEST_F(Treasury, NamesOutsideLatin1TravelAsReferencesAndMissingValuesAsNil)
{
    // Prepares three things at once: a name with one letter outside Latin-1 and one inside it, an
    // invoice amount with a fraction, and an invoice without a due date.
    sql(db.name(), u"update partener set partener = 'Ștefan Â SRL' where partener = 'A<B>&C';"
                   "update doc_fin set val_com = 100.5 where nr_doc_fin = '17';"
                   "update doc set data_scadenta = null where nr_doc = 'T100'"_s);
    FakeHttpServer server;
    acceptAll(server);
    pointAt(server);
    EXPECT_EQ(f.docFinUpdInsTina(QDate(2024, 3, 5), u"OP_INC"_s, u"17"_s), QString());
    const auto c = calls(server);
    ASSERT_EQ(c.size(), 1u);
    // "Ș" as a reference, "Â" as its one byte
    EXPECT_TRUE(c[0].body.contains("&#536;tefan \xC2 SRL")) << c[0].body.toStdString();
    // After parsing, the reference and the single byte both read as ordinary letters, so the
    // service receives the full name in either form.
    EXPECT_TRUE(under(c[0], u"clientInfo"_s).contains(u"company=Ștefan Â SRL"_s));
    // The missing due date is sent as nil, which differs from an empty element: that would be
    // listed as "item/dueDate=". The total of 100.5 shows that it comes from val_com, the column
    // changed above.
    EXPECT_EQ(under(c[0], u"clInvoices"_s),
              (QStringList{u"item/tinaId=9001"_s, u"item/number=T100"_s, u"item/date=2024-03-01"_s,
                           u"item/dueDate[nil]"_s, u"item/totalValue=100.5"_s, u"item/currency=RON"_s}));
    // the hook logs the request as it went, decoded
    EXPECT_TRUE(scalar(db.name(), u"select cerere from log_tina where tip_cerere = 'C'"_s).toString().contains(u"&#536;tefan Â SRL"_s));
}

// For a person the whole name goes into lastName and the personal code into PNC, while company and
// fiscalCode stay empty but present.
TEST_F(Treasury, AnIndividualIsSentByNameAndPersonalCode)
{
    FakeHttpServer server;
    acceptAll(server);
    pointAt(server);
    EXPECT_EQ(f.docFinUpdInsTina(QDate(2024, 3, 8), u"Ch_INC"_s, u"21"_s), QString());
    const auto c = calls(server);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(under(c[0], u"clientInfo"_s),
              (QStringList{u"clientType=individual"_s, u"firstName="_s, u"lastName=Popescu Ion"_s, u"PNC=1800101123456"_s,
                           u"alias="_s, u"company="_s, u"prefix="_s, u"suffix="_s, u"address="_s, u"zipCode="_s,
                           u"fiscalCode="_s, u"regNo="_s, u"bankAccount="_s}));
    // The document type Ch_INC maps to "receipt", where OP_INC gives "paymentOrder".
    EXPECT_TRUE(under(c[0], u"incDocInfo"_s).contains(u"docType=receipt"_s));
}

TEST_F(Treasury, WithoutItsServiceNothingIsSentNorLogged)
{
    FakeHttpServer server;
    acceptAll(server);
    pointAt(server);
    // The row is removed after pointAt, and the server would accept a document, so an empty
    // request list can only mean that the export chose not to send. A missing service counts as
    // nothing to do and returns no error.
    sql(db.name(), u"delete from web_service where web_service = 'TinaImportDocFin'"_s);
    EXPECT_EQ(f.docFinUpdInsTina(QDate(2024, 3, 5), u"OP_INC"_s, u"17"_s), QString());
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(logRows(), QStringList());
}

TEST_F(Treasury, FailedCallsAreLoggedWithTheirTextAndReturnIt)
{
    const auto &certs = testing_support::testCertificates();
    const QByteArray fault = "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\"><SOAP-ENV:Body>"
                             "<SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>Baza TINA indisponibila</faultstring>"
                             "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    // Rejected is a normal answer with a non-zero code and Fault a SOAP fault with status 500. The
    // other three never yield an answer: the connection is refused, the server stays silent, or
    // its certificate does not come from the configured authority.
    enum class How { Rejected, Fault, Refused, Silent, Untrusted };
    const struct {
        const char *name;
        How how;
        // Only the beginning is compared, because the rest of a transport error depends on the
        // platform.
        QString expected; // the start of the returned text
        // The request is logged in all five cases, the answer only when one came back, so the last
        // three show C17 alone.
        QStringList traffic;
    } cases[] = {
        {"rejected", How::Rejected, u"Factura 9001 nu exista"_s, {u"C17"_s, u"R17"_s}},
        {"fault", How::Fault, u"Baza TINA indisponibila"_s, {u"C17"_s, u"R17"_s}},
        {"refused", How::Refused, u"Serviciul web"_s, {u"C17"_s}},
        {"silent", How::Silent, u"Serviciul web nu a raspuns"_s, {u"C17"_s}},
        {"untrusted", How::Untrusted, u"Serviciul web"_s, {u"C17"_s}},
    };
    // With the test authority configured, the untrusted case fails because of its certificate and
    // not because no authority was set.
    http::setCaCertificatesFile(certs.caFile);
    for (const auto &c : cases) {
        sql(db.name(), u"delete from doc_web_service; delete from log_tina"_s);
        std::unique_ptr<FakeHttpServer> server =
            c.how == How::Untrusted ? std::make_unique<FakeHttpServer>(FakeHttpServer::Tls{certs.untrustedCertificate, certs.keyFile})
                                    : std::make_unique<FakeHttpServer>();
        // The short cap applies to the silent server alone, where the call has to run into its
        // timeout; 300 keeps that wait brief.
        soap::setTimeoutCap(c.how == How::Silent ? 300 : 0);
        if (c.how == How::Rejected)
            server->setAnswer(treasuryAnswer(u"docIncasareInsert"_s, "3", "Factura 9001 nu exista"));
        else if (c.how == How::Fault)
            server->setAnswer({.status = 500, .body = fault});
        else if (c.how == How::Silent)
            server->setAnswer({.silent = true});
        // The address is stored before refuse() is called, so the export still has a proper target
        // and fails on connecting.
        pointAt(*server);
        if (c.how == How::Refused)
            server->refuse();
        const QString result = f.docFinUpdInsTina(QDate(2024, 3, 5), u"OP_INC"_s, u"17"_s);
        EXPECT_TRUE(result.startsWith(c.expected)) << c.name << ": " << result.toStdString();
        // The logged error must be the complete returned text, which also covers the part the
        // prefix check above leaves open.
        EXPECT_EQ(logRows(), QStringList{u"OP_INC|17|docIncasareInsert|Tina|"_s + result}) << c.name;
        EXPECT_EQ(trafficKinds(), c.traffic) << c.name;
    }
}

// The counterpart of the untrusted case above: the same authority file, but a certificate it
// accepts, so the document goes through and is logged without an error.
TEST_F(Treasury, HttpsTrustsTheConfiguredAuthority)
{
    const auto &certs = testing_support::testCertificates();
    http::setCaCertificatesFile(certs.caFile);
    FakeHttpServer server(FakeHttpServer::Tls{certs.goodCertificate, certs.keyFile});
    acceptAll(server);
    pointAt(server);
    EXPECT_EQ(f.docFinUpdInsTina(QDate(2024, 3, 5), u"OP_INC"_s, u"17"_s), QString());
    EXPECT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(logRows(), QStringList{u"OP_INC|17|docIncasareInsert|Tina|"_s});
}

TEST_F(Treasury, DatabaseErrorsOfTheLogReachTheCaller)
{
    FakeHttpServer server;
    acceptAll(server);
    pointAt(server);
    // Replaces the database function that writes the traffic log with one that always raises, so
    // the very first log entry, that of the request, fails.
    sql(db.name(), u"create or replace function o_genereaza_log_tina(pdata_doc date, ptip_doc text, pnr_doc text, ptip_cerere text, "
                   "pcerere text) returns boolean "
                   "language plpgsql as $$ begin raise exception 'jurnal plin'; end $$"_s);
    // A failing log is not turned into a returned text like a failing service; it leaves the
    // export as an exception.
    EXPECT_THROW(f.docFinUpdInsTina(QDate(2024, 3, 5), u"OP_INC"_s, u"17"_s), platform::KuvError);
    // The request is logged before it is sent, so the error stops the export ahead of any traffic
    // and no document row is written either.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(logRows(), QStringList());
}
