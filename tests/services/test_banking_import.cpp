/*
 * These tests import two bank reports, R38 and R39, from a SOAP 1.2 server on the local machine
 * into a database table and read the table back. Helpers build the answers from plain rows; the
 * fixture registers the server's address in the web_service table and picks each answer by the
 * operation named in the request. The tests cover the order of calls, the requests sent, the
 * table's columns and values, and a second run replacing the first. They also check that a failed
 * run leaves the database as it was.
 */
#include "db/dm_kuv.h"
#include "platform/errors.h"
#include "services/report/frm_procedures.h"
#include "services/soap/soap_client.h"
#include "soap_fakes.h"
#include "test_support.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using report::TfrmProcedures;
using testing_support::FakeHttpServer;

namespace {

const QDate june30(2024, 6, 30);
// The operations' elements are in this namespace, and the action of each request is this text
// followed directly by the operation's name.
const char *const wsdlNs = "http://schemas.xmlsoap.org/wsdl/";

// One report row: account, name, source and the twelve amounts as the service writes them
// (nullopt: the element is left out).
struct Row {
    QString cont;
    QString contNume;
    QString sursa;
    // The position links an amount to its element: amounts[i] is written under amountElements[i].
    QList<std::optional<QString>> amounts;
};

// Builds a row whose twelve amounts rise by one from first, so 0.5 gives 0.5, 1.5 and so on up to
// 11.5. Since they all differ, two swapped columns show up in the comparison.
Row row(const QString &cont, const QString &nume, const QString &sursa, double first = 1)
{
    Row r{cont, nume, sursa, {}};
    for (int i = 0; i < 12; ++i)
        r.amounts << QString::number(first + i);
    return r;
}

// The order here is also that of the table's amount columns, but the names differ: the service
// writes "euro" where the table has "eur".
const char *const amountElements[] = {"intrari_lei_pf", "intrari_usd_pf", "intrari_euro_pf", "intrari_lei_pj",
                                      "intrari_usd_pj", "intrari_euro_pj", "iesiri_lei_pf",   "iesiri_usd_pf",
                                      "iesiri_euro_pf", "iesiri_lei_pj",  "iesiri_usd_pj",   "iesiri_euro_pj"};

QByteArray escaped(const QString &s)
{
    // This replaces <, >, & and double quotes but leaves the apostrophe, so "D'ale casei" reaches
    // the import unchanged and tests the quoting of SQL text.
    return s.toHtmlEscaped().toUtf8();
}

// The "soap" prefix is declared here for the body too: faultAnswer writes its elements with it,
// and the fixture recognises a fault by the text "soap:Fault".
QByteArray envelope12(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">"
           "<soap:Body>"
           + body + "</soap:Body></soap:Envelope>";
}

// Full: the schema, then the data part holding the data set; NoDataSet: an empty data part;
// SchemaOnly: no data part.
enum class Layout { Full, NoDataSet, SchemaOnly };

// The answer of a report operation: the result holds the data set's schema, then its data.
QByteArray reportAnswer(const QString &op, const QList<Row> &rows, Layout layout = Layout::Full)
{
    QByteArray data;
    for (const Row &r : rows) {
        // Every row gets the same id and rowOrder, so only the order in the document tells the
        // rows apart.
        data += "<Table diffgr:id=\"Table1\" msdata:rowOrder=\"0\"><cont>" + escaped(r.cont) + "</cont><cont_nume>"
                + escaped(r.contNume) + "</cont_nume><sursa_nume>" + escaped(r.sursa) + "</sursa_nume>";
        // A missing amount and an empty one differ: nullopt leaves the element out, while a null
        // string writes it with no content. A list shorter than twelve also leaves the rest out,
        // because value(i) past the end gives nullopt.
        for (int i = 0; i < 12; ++i)
            if (r.amounts.value(i))
                data += QByteArray("<") + amountElements[i] + ">" + escaped(*r.amounts[i]) + "</" + amountElements[i]
                        + ">";
        data += "</Table>";
    }
    // This stays empty for SchemaOnly. NoDataSet writes the diffgram element with nothing inside,
    // so the two layouts fail at different depths.
    QByteArray dataPart;
    if (layout != Layout::SchemaOnly)
        dataPart = "<diffgr:diffgram xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\" "
                   "xmlns:diffgr=\"urn:schemas-microsoft-com:xml-diffgram-v1\">"
                   + (layout == Layout::Full ? "<NewDataSet xmlns=\"\">" + data + "</NewDataSet>" : QByteArray())
                   + "</diffgr:diffgram>";
    const QByteArray o = op.toUtf8();
    // For Get_R38 this gives Get_R38Response holding Get_R38Result. The empty xmlns on the schema
    // and on NewDataSet takes the data's elements out of the operation's namespace.
    return envelope12("<" + o + "Response xmlns=\"" + wsdlNs + "\"><" + o
                      + "Result><xs:schema id=\"NewDataSet\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                        "<xs:element name=\"NewDataSet\"/></xs:schema>"
                      + dataPart + "</" + o + "Result></" + o + "Response>");
}

// A fault in SOAP 1.2 form, with Code/Value and Reason/Text instead of the faultcode and
// faultstring of SOAP 1.1.
QByteArray faultAnswer()
{
    return envelope12("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                      "<soap:Reason><soap:Text xml:lang=\"en\">Raportul nu este disponibil</soap:Text></soap:Reason>"
                      "</soap:Fault>");
}

class BankingImport : public testing_support::ConnectedTest {
protected:
    void SetUp() override
    {
        // The base class goes first because the statement below needs its database connection;
        // teardown runs in the opposite order.
        ConnectedTest::SetUp();
        soap::setTimeoutCap(3000);
        // This is an update, so it relies on the service's row being in the test database already;
        // the import finds the server through that row.
        dm->exec(db::Conn::pgConn, QStringLiteral("update web_service set wsdl_address = :a where web_service = :w"),
                 {{QStringLiteral("a"), server.baseUrl() + QStringLiteral("/FGCR_WS.asmx")},
                  {QStringLiteral("w"), QStringLiteral("StimaSoft R38R39")}});
        answerWith(reportAnswer("Get_R38", r38), reportAnswer("Get_R39", r39));
    }
    void TearDown() override
    {
        soap::setTimeoutCap(0);
        ConnectedTest::TearDown();
    }

    // Sets the answers for R38 and R39 until the next call. The responder keeps its own copies, so
    // the arguments may be temporaries.
    void answerWith(QByteArray a38, QByteArray a39)
    {
        server.setResponder([a38, a39](const FakeHttpServer::Request &req) {
            FakeHttpServer::Answer a;
            a.contentType = "application/soap+xml; charset=utf-8";
            // Any request that does not mention Get_R38 gets the second answer.
            a.body = req.body.contains("Get_R38") ? a38 : a39;
            // SOAP over HTTP sends a fault with status 500, so the status follows from the body
            // and a test only has to choose the answer.
            a.status = a.body.contains("soap:Fault") ? 500 : 200;
            return a;
        });
    }

    // The table's rows in insertion order, one line each.
    QStringList tableRows(const QString &table = QStringLiteral("stima_r"))
    {
        // The table has no column that records the order of rows. ctid is a row's physical place,
        // which follows insertion as long as rows are only added to a new table. The name is
        // joined into the text because SQL cannot bind a table name as a parameter.
        const db::RowSet rs = dm->query(db::Conn::pgConn, QStringLiteral("select * from ") + table + QStringLiteral(" order by ctid"));
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < rs.columnCount(); ++c)
                cells << rs.value(r, c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    bool tableExists(const QString &name)
    {
        // to_regclass gives null for an unknown table instead of an error, so a missing table
        // simply reads as false.
        return dm->query(db::Conn::pgConn, QStringLiteral("select to_regclass(:n) is not null as e"), {{QStringLiteral("n"), name}})
            .value(0, QStringLiteral("e"))
            .toBool();
    }

    FakeHttpServer server;
    // Each row tests something of its own: blanks around the texts, an apostrophe with fractional
    // amounts, and negative amounts. The account and the source are stored trimmed, "  5121 " as
    // "5121", while the account's name keeps its blanks.
    QList<Row> r38{row(QStringLiteral("  5121 "), QStringLiteral(" Conturi la banci "), QStringLiteral(" BT "), 1),
                   row(QStringLiteral("5124"), QStringLiteral("D'ale casei"), QStringLiteral("BCR"), 0.5),
                   row(QStringLiteral("5125"), QStringLiteral("Avansuri"), QStringLiteral("ING"), -2)};
    QList<Row> r39{row(QStringLiteral("461"), QStringLiteral("Debitori"), QStringLiteral("BRD"), 100)};
    TfrmProcedures procs;
};

TEST_F(BankingImport, BothReportsOfTheEndDateFillTheTableR38First)
{
    QList<soap::CallOptions> options;
    // The hook is set before the import and adds one entry per call, so the list also counts the
    // calls. It sees the requested 600'000, not the fixture's cap of 3000.
    procs.HttprioStima().setBeforeExecute([&](const soap::Exchange &e, const QString &) { options << e.options; });
    procs.StimaGetR38R39(june30, QStringLiteral("stima_r"));
    EXPECT_EQ(options, (QList<soap::CallOptions>(2, {600'000, 600'000})));

    ASSERT_EQ(server.requests().size(), 2u);
    // The end date travels as a date with time, at midnight local time; its written form may
    // depend on the machine's zone, so the expected text comes from the same writer.
    const QDateTime midnight(june30, QTime(0, 0), Qt::LocalTime);
    for (int i = 0; i < 2; ++i) {
        const FakeHttpServer::Request &req = server.requests()[i];
        const QString op = i == 0 ? QStringLiteral("Get_R38") : QStringLiteral("Get_R39");
        QString envNs;
        EXPECT_EQ(testing_support::describeBody(req.body, {{QString::fromLatin1(wsdlNs), QStringLiteral("w")}}, &envNs),
                  QStringLiteral("{w}%1{{w}dataEnd=%2}").arg(op, soap::Xsd<QDateTime>::write(midnight)));
        EXPECT_EQ(envNs, QStringLiteral("http://www.w3.org/2003/05/soap-envelope"));
        // SOAP 1.2 carries the action as a parameter of Content-Type, not in a SOAPAction header.
        EXPECT_TRUE(req.header("Content-Type").contains(QByteArray("action=\"") + wsdlNs + op.toUtf8() + "\""))
            << req.header("Content-Type").constData();
    }
    // The expectation above uses the client's own writer, so this line checks the date against a
    // fixed text.
    EXPECT_TRUE(soap::Xsd<QDateTime>::write(midnight).startsWith(QStringLiteral("2024-06-30T00:00:00")));

    // The types matter as well as the names: amounts must be numbers and data_end a date. data_end
    // is not in the answers; it is filled from the date passed to the import.
    const db::RowSet cols = dm->query(db::Conn::pgConn,
                                      QStringLiteral("select string_agg(column_name || ' ' || data_type, ',' order by ordinal_position) as c "
                                                     "from information_schema.columns where table_name = 'stima_r'"));
    EXPECT_EQ(cols.value(0, QStringLiteral("c")).toString(),
              QStringLiteral("stima_cont character varying,stima_cont_nume character varying,stima_sursa character varying,"
                             "intrari_lei_pf double precision,intrari_usd_pf double precision,intrari_eur_pf double precision,"
                             "intrari_lei_pj double precision,intrari_usd_pj double precision,intrari_eur_pj double precision,"
                             "iesiri_lei_pf double precision,iesiri_usd_pf double precision,iesiri_eur_pf double precision,"
                             "iesiri_lei_pj double precision,iesiri_usd_pj double precision,iesiri_eur_pj double precision,"
                             "data_end date"));
    EXPECT_EQ(tableRows(), (QStringList{QStringLiteral("5121| Conturi la banci |BT|1|2|3|4|5|6|7|8|9|10|11|12|2024-06-30"),
                                        QStringLiteral("5124|D'ale casei|BCR|0.5|1.5|2.5|3.5|4.5|5.5|6.5|7.5|8.5|9.5|10.5|11.5|2024-06-30"),
                                        QStringLiteral("5125|Avansuri|ING|-2|-1|0|1|2|3|4|5|6|7|8|9|2024-06-30"),
                                        QStringLiteral("461|Debitori|BRD|100|101|102|103|104|105|106|107|108|109|110|111|2024-06-30")}));
    EXPECT_TRUE(h.sink->shown.empty());
}

TEST_F(BankingImport, ASecondRunReplacesTheRowsOfTheFirst)
{
    procs.StimaGetR38R39(june30, QStringLiteral("stima_r"));
    // Adding to the old table would give five rows, the first run's four and this one. The empty
    // R39 also shows that a report without rows is accepted.
    answerWith(reportAnswer("Get_R38", {row(QStringLiteral("5311"), QStringLiteral("Casa"), QStringLiteral("X"), 7)}),
               reportAnswer("Get_R39", {}));
    procs.StimaGetR38R39(QDate(2024, 7, 31), QStringLiteral("stima_r"));
    EXPECT_EQ(tableRows(), QStringList{QStringLiteral("5311|Casa|X|7|8|9|10|11|12|13|14|15|16|17|18|2024-07-31")});
}

// Whatever goes wrong after a first good run, the table keeps the first run's rows.
TEST_F(BankingImport, AFailedRunKeepsThePreviousTable)
{
    procs.StimaGetR38R39(june30, QStringLiteral("stima_r"));
    const QStringList previous = tableRows();
    // Three rows of R38 and one of R39. Without this check, two empty lists could compare as equal
    // below.
    ASSERT_EQ(previous.size(), 4);

    // The faulty row comes after a good one, so the import meets the problem with valid rows
    // already read. Index 4 is the element intrari_usd_pj.
    const auto withAmount = [this](const std::optional<QString> &amount) {
        Row bad = row(QStringLiteral("462"), QStringLiteral("Creditori"), QStringLiteral("BRD"));
        bad.amounts[4] = amount;
        return reportAnswer("Get_R39", {r39.first(), bad});
    };
    struct Case {
        const char *name;
        QByteArray a38, a39;
        bool raises;       // else a message box
        QString message;   // the message box's text
    };
    // Faults and bad amounts raise an error; an answer without its data shows a message box that
    // names the element concerned. In most cases R38 is good and R39 is not, so a table replaced
    // after the first report would be noticed. The last amount would end the insert and drop a
    // table if it were pasted into SQL as text.
    const QList<Case> cases{
        {"R39 fault", reportAnswer("Get_R38", r38), faultAnswer(), true, {}},
        {"R38 fault", faultAnswer(), reportAnswer("Get_R39", r39), true, {}},
        {"no data set", reportAnswer("Get_R38", r38), reportAnswer("Get_R39", r39, Layout::NoDataSet), false,
         QStringLiteral("NewDataSet")},
        {"no data part", reportAnswer("Get_R38", r38, Layout::SchemaOnly), reportAnswer("Get_R39", r39), false,
         QStringLiteral("Get_R38Result")},
        {"text amount", reportAnswer("Get_R38", r38), withAmount(QStringLiteral("abc")), true, {}},
        {"empty amount", reportAnswer("Get_R38", r38), withAmount(QString()), true, {}},
        {"missing amount", reportAnswer("Get_R38", r38), withAmount(std::nullopt), true, {}},
        {"statement as amount", reportAnswer("Get_R38", r38), withAmount(QStringLiteral("1); drop table doc; --")), true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one message sink, so the previous case's box must be removed first.
        h.sink->shown.clear();
        answerWith(c.a38, c.a39);
        bool raised = false;
        try {
            // The date differs from the first run's, so any row written by this run would show in
            // data_end.
            procs.StimaGetR38R39(QDate(2024, 7, 31), QStringLiteral("stima_r"));
        } catch (const platform::KuvError &) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(h.sink->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(tableRows(), previous);
        EXPECT_TRUE(tableExists(QStringLiteral("doc")));
    }
}

TEST_F(BankingImport, AFaultLeavesNoTableWhenThereWasNone)
{
    // R38 succeeds here, so a table left behind would come from the first report alone.
    answerWith(reportAnswer("Get_R38", r38), faultAnswer());
    EXPECT_THROW(procs.StimaGetR38R39(june30, QStringLiteral("stima_r")), soap::SoapFault);
    EXPECT_FALSE(tableExists(QStringLiteral("stima_r")));
}

TEST_F(BankingImport, NothingIsCalledForABadTableNameOrAMissingService)
{
    // The service is still configured during this loop, so each error comes from the name: a
    // statement, nothing, a leading digit, and a name with a schema.
    for (const QString &name : {QStringLiteral("x; drop table doc"), QString(), QStringLiteral("1abc"), QStringLiteral("doc.x")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(procs.StimaGetR38R39(june30, name), platform::KuvError);
    }
    // From here on the name is valid and only the service's row is missing.
    dm->exec(db::Conn::pgConn, QStringLiteral("delete from web_service where web_service = 'StimaSoft R38R39'"));
    try {
        procs.StimaGetR38R39(june30, QStringLiteral("stima_r"));
        ADD_FAILURE() << "no error";
    } catch (const platform::KuvError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("In tabela web_service nu este configurat serviciul \"StimaSoft R38R39\"."));
    }
    // This covers both parts: the name and the service's row are checked before the first request
    // goes out.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(tableExists(QStringLiteral("doc")));
    EXPECT_FALSE(tableExists(QStringLiteral("stima_r")));
}

} // namespace
