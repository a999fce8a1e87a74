// The banking-report import: reports R38 and R39 of the banking system into a company table.

#include "services/report/fgcr_ws.h"
#include "services/report/frm_procedures.h"

#include "db/dm_kuv.h"
#include "platform/messages.h"

#include <QRegularExpression>

namespace report {

using namespace Qt::StringLiterals;

namespace {

// The key of the row in web_service that holds the address; the error for a missing row quotes it
// too.
const QString webServiceName = u"StimaSoft R38R39"_s;
const QString webServiceSql = u"select wsdl_address from web_service where web_service = :pWebService"_s;

// The twelve amounts of a row, as elements of the answer and as columns of the table.
constexpr std::pair<const char *, const char *> amounts[] = {
    {"intrari_lei_pf", "intrari_lei_pf"}, {"intrari_usd_pf", "intrari_usd_pf"}, {"intrari_euro_pf", "intrari_eur_pf"},
    {"intrari_lei_pj", "intrari_lei_pj"}, {"intrari_usd_pj", "intrari_usd_pj"}, {"intrari_euro_pj", "intrari_eur_pj"},
    {"iesiri_lei_pf", "iesiri_lei_pf"},   {"iesiri_usd_pf", "iesiri_usd_pf"},   {"iesiri_euro_pf", "iesiri_eur_pf"},
    {"iesiri_lei_pj", "iesiri_lei_pj"},   {"iesiri_usd_pj", "iesiri_usd_pj"},   {"iesiri_euro_pj", "iesiri_eur_pj"},
};

// Table names are joined into the SQL text, because an identifier cannot be a bound parameter.
// Every name is therefore checked before a statement is built from it.
void checkTableName(const QString &name)
{
    // One leading letter or underscore and up to 62 more characters make 63, PostgreSQL's default
    // limit for an identifier.
    static const QRegularExpression plainName(u"^[A-Za-z_][A-Za-z0-9_]{0,62}$"_s);
    if (!plainName.match(name).hasMatch())
        throw platform::KuvError(u"Numele tabelei \"%1\" nu este valid: se folosesc doar litere, cifre si _"_s.arg(name));
}

// Sixteen columns: three texts, the twelve amounts and the date. insertSql names no columns, so
// its values must keep this order; both functions loop over the same array for the amounts.
QString createSql(const QString &table)
{
    QString sql = u"create table "_s + table
                  + u" (stima_cont character varying(20), stima_cont_nume character varying(500), "
                    "stima_sursa character varying(100), "_s;
    for (const auto &[element, column] : amounts)
        sql += QLatin1String(column) + u" double precision, "_s;
    return sql + u"data_end date);"_s;
}

// Amounts travel as text and become numbers in the server, which refuses anything else.
QString insertSql(const QString &table)
{
    QString sql = u"insert into "_s + table + u" values(:pCont, :pContNume, :pSursa, "_s;
    // Parameters are named after the column, not the element: intrari_euro_pf is bound as
    // :p_intrari_eur_pf.
    for (const auto &[element, column] : amounts)
        sql += u"cast(:p_%1 as double precision), "_s.arg(QLatin1String(column));
    return sql + u":pDataEnd)"_s;
}

// The child at a position among the node's elements; a missing one names the node.
const soap::Node &nthChild(const soap::Node &node, size_t index)
{
    if (node.children.size() <= index)
        throw StimaStructureError(node.qualifiedName());
    return node.children[index];
}

QString childText(const soap::Node &row, const char *name)
{
    // An absent child gives a null string instead of an error, unlike the positional nthChild.
    const soap::Node *n = row.child(QString::fromLatin1(name));
    return n ? n->text : QString();
}

} // namespace

// Keeps the raw answer under the name of the method called, for StimaGetR38R39 to import
// afterwards. Answers to other methods are ignored.
void TfrmProcedures::HttprioStimaAfterExecute(const QString &MethodName, const QString &SOAPResponse)
{
    if (MethodName == u"Get_R38"_s)
        XMLDocStimaR38 = SOAPResponse;
    else if (MethodName == u"Get_R39"_s)
        XMLDocStimaR39 = SOAPResponse;
}

// Parses one answer and inserts its rows into a table that must already exist. It opens no
// transaction of its own, so a failure halfway relies on the caller's rollback.
void TfrmProcedures::FGCR_Stima_UmplereTabelaTemp(const QString &pXmlDoc, const QString &pNumeTabelaTemp,
                                                  const QDate &pDataEnd)
{
    checkTableName(pNumeTabelaTemp);
    if (pXmlDoc.trimmed().isEmpty())
        throw StimaStructureError(u"nu exista noduri"_s);
    std::shared_ptr<const soap::Document> doc;
    try {
        doc = soap::Document::parseText(pXmlDoc);
    } catch (const soap::SoapError &) {
        // Text that does not parse is reported with the same error as empty text.
        throw StimaStructureError(u"nu exista noduri"_s);
    }
    const soap::Node &envelope = doc->root();
    const soap::Node &answer = nthChild(nthChild(envelope, 0), 0);
    // A SOAP fault in the envelope's namespace adds no rows and raises no error.
    if (answer.name.name == u"Fault"_s && answer.name.ns == envelope.name.ns)
        return;
    // The walk goes by position: the answer's first child, then that element's second child, whose
    // first child holds the rows.
    const soap::Node &data = nthChild(nthChild(answer, 0), 1);
    if (data.children.empty())
        throw StimaStructureError(u"NewDataSet"_s);
    const soap::Node &dataSet = data.children.front();

    const QString insert = insertSql(pNumeTabelaTemp);
    db::TdmKUV &dm = db::dmKUV();
    for (const soap::Node &row : dataSet.children) {
        db::Params params{{u"pCont"_s, childText(row, "cont").trimmed()},
                          {u"pContNume"_s, childText(row, "cont_nume")},
                          {u"pSursa"_s, childText(row, "sursa_nume").trimmed()},
                          {u"pDataEnd"_s, pDataEnd}};
        // Bound under the column name while read under the element name, to match insertSql.
        for (const auto &[element, column] : amounts)
            params.insert(u"p_"_s + QLatin1String(column), childText(row, element));
        dm.exec(db::Conn::pgConn, insert, params);
    }
}

void TfrmProcedures::StimaGetR38R39(const QDate &pDataEnd, const QString &pNumeTabelaTemp)
{
    checkTableName(pNumeTabelaTemp);
    const QDateTime dataEnd38(pDataEnd, QTime(0, 0), Qt::LocalTime);
    const QDateTime dataEnd39(pDataEnd, QTime(0, 0), Qt::LocalTime);

    db::TdmKUV &dm = db::dmKUV();
    const db::RowSet dsWebService = dm.query(db::Conn::pgConn, webServiceSql, {{u"pWebService"_s, webServiceName}});
    if (dsWebService.rowCount() == 0)
        throw platform::KuvError(u"In tabela web_service nu este configurat serviciul \"%1\"."_s.arg(webServiceName));
    const QUrl address(dsWebService.value(0, u"wsdl_address"_s).toString());

    // Faults and failed calls reach the caller here, before the table is touched.
    XMLDocStimaR38.clear();
    // With old answers cleared, a call that stores nothing leaves empty text, which the import
    // rejects instead of loading an earlier report again.
    XMLDocStimaR39.clear();
    FGCR_WS::FGCR_WSSoap service(m_HttprioStima, address, {stimaTimeoutMs, stimaTimeoutMs});
    service.Get_R38(dataEnd38);
    service.Get_R39(dataEnd39);

    const db::Conn c = db::Conn::pgConn;
    // PostgreSQL can roll back drop and create, so the former table survives unless both reports
    // load.
    dm.exec(c, u"begin"_s);
    try {
        dm.exec(c, u"drop table if exists "_s + pNumeTabelaTemp + u";"_s);
        dm.exec(c, createSql(pNumeTabelaTemp));
        FGCR_Stima_UmplereTabelaTemp(XMLDocStimaR38, pNumeTabelaTemp, pDataEnd);
        FGCR_Stima_UmplereTabelaTemp(XMLDocStimaR39, pNumeTabelaTemp, pDataEnd);
        dm.exec(c, u"commit"_s);
    } catch (const StimaStructureError &e) {
        dm.exec(c, u"rollback"_s);
        // A structure error ends here with a message; the caller gets a normal return.
        platform::showMessage(e.message());
    } catch (...) {
        try {
            // A failing rollback is swallowed so that the original error is the one rethrown.
            dm.exec(c, u"rollback"_s);
        } catch (...) {
        }
        throw;
    }
}

} // namespace report
