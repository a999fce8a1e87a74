// The treasury export of the procedure-library form: a receipt or payment that settles invoices
// of the treasury system is sent to it, and each document sent is logged with the answer.

#include "db/db_error.h"
#include "db/dm_kuv.h"
#include "services/http/http_client.h"
#include "services/report/frm_procedures.h"
#include "services/report/kuv_tina_import.h"

#include <QRegularExpression>

namespace report {

using namespace KuvTinaImport;
using namespace Qt::StringLiterals;

namespace {

// The export's key in web_service; without that row nothing is sent.
constexpr auto webServiceName = "TinaImportDocFin";

// The financial document types the treasury system knows.
const QStringList tinaDocTypes = {u"Ch_INC"_s, u"OP_INC"_s, u"CardINC"_s, u"BO_INC"_s, u"CEC_INC"_s,
                                  u"Ch_PL"_s,  u"OP_PL"_s,  u"CardPL"_s,  u"BO_PL"_s,  u"CEC_PL"_s,
                                  u"PVComp"_s, u"DI_Casa"_s, u"DP_Casa"_s};

// docFinUpdInsTina checks only that the row exists, while tinaWorker reads the address, user name
// and password from it.
const char *const webServiceSql = "select * from web_service where web_service = :web_service";

// Reads the document with its partner under the names tinaWorker uses. A number becomes a bigint
// only if it has 1 to 18 digits, which a bigint can hold; "AB12" gives null. The left join keeps a
// document whose partner is not found, and a missing legal-person flag counts as an individual.
// The registration text has three parts joined by slashes, with absent parts left blank: J40 and
// 123 without a date give "J40/123/", and it is null when all three are empty.
const char *const docSql =
    "select d.tip_doc as doc_type, "
    "       case when d.nr_doc ~ '^[0-9]{1,18}$' then d.nr_doc::bigint end as doc_number, "
    "       null::text as doc_series, d.data_doc as doc_date, d.moneda as currency, d.val_mon as value, "
    "       d.cont_banca_eu as bank_account_doc_info, d.reprezentind as explanation, "
    "       case when p.da_nu_persoana_juridica then 'legalEntity' else 'individual' end as client_type, "
    "       null::text as first_name, "
    "       case when not coalesce(p.da_nu_persoana_juridica, false) then replace(d.partener, '&', '-') end as last_name, "
    "       case when not coalesce(p.da_nu_persoana_juridica, false) then p.cod_cci end as pnc, "
    "       null::text as alias, "
    "       case when p.da_nu_persoana_juridica then replace(d.partener, '&', '-') end as company, "
    "       case when p.da_nu_persoana_juridica then p.adresa end as address, "
    "       case when p.da_nu_persoana_juridica then p.cod_postal_adresa end as zip_code, "
    "       case when p.da_nu_persoana_juridica then p.cod_cci end as fiscal_code, "
    "       case when p.da_nu_persoana_juridica "
    "             and (coalesce(p.reg_comert_jud, '') <> '' or coalesce(p.reg_comert_nr, '') <> '' "
    "                  or coalesce(p.reg_comert_data::text, '') <> '') "
    "            then coalesce(p.reg_comert_jud, '') || '/' || coalesce(p.reg_comert_nr, '') || '/' "
    "                 || coalesce(p.reg_comert_data::text, '') end as reg_no, "
    "       d.cont_banca as bank_account_client_info, d.operator, d.obs_txt as comments, d.doc_id_ext as tina_id "
    "  from doc d left join partener p on p.partener = d.partener "
    " where d.data_doc = :data_doc and d.tip_doc = :tip_doc and d.nr_doc = :nr_doc";

// The settlements of the treasury system's invoices, in the settled documents' order.
const char *const docFinSql =
    "select nr_doc_com, data_doc_com, data_scadenta, val_mon, moneda, tip_doc_com, doc_id_ext from ("
    " select c.nr_doc as nr_doc_com, c.data_doc as data_doc_com, c.data_scadenta, f.val_com as val_mon, c.moneda, "
    "        c.tip_doc as tip_doc_com, c.doc_id_ext "
    "   from doc_fin f "
    "   join doc c on c.data_doc = f.data_doc_com and c.tip_doc = f.tip_doc_com and c.nr_doc = f.nr_doc_com "
    "   join doc d on d.data_doc = f.data_doc_fin and d.tip_doc = f.tip_doc_fin and d.nr_doc = f.nr_doc_fin "
    "  where f.data_doc_fin = :data_doc and f.tip_doc_fin = :tip_doc and f.nr_doc_fin = :nr_doc "
    "    and c.operator = 'Tina' and d.operator is distinct from 'Tina' "
    " union "
    " select c.nr_doc, c.data_doc, c.data_scadenta, f.val_com, c.moneda, c.tip_doc, c.doc_id_ext "
    "   from view_doc_comp_as_doc_fin f "
    "   join doc c on c.data_doc = f.data_doc_com and c.tip_doc = f.tip_doc_com and c.nr_doc = f.nr_doc_com "
    "  where f.data_doc_fin = :data_doc and f.tip_doc_fin = :tip_doc and f.nr_doc_fin = :nr_doc "
    "    and c.operator = 'Tina') s "
    "order by data_doc_com, tip_doc_com, nr_doc_com";

// The settlements of this system's own invoices: only counted.
const char *const docFin1Sql =
    "select count(*) from doc_fin f "
    "  join doc c on c.data_doc = f.data_doc_com and c.tip_doc = f.tip_doc_com and c.nr_doc = f.nr_doc_com "
    "  join doc d on d.data_doc = f.data_doc_fin and d.tip_doc = f.tip_doc_fin and d.nr_doc = f.nr_doc_fin "
    " where f.data_doc_fin = :data_doc and f.tip_doc_fin = :tip_doc and f.nr_doc_fin = :nr_doc "
    "   and c.operator is distinct from 'Tina' and d.operator is distinct from 'Tina'";

// Called through a select, so logTina runs it with query() and not exec().
const char *const logSql =
    "SELECT o_genereaza_log_tina(:pdata_doc, :ptip_doc, :pnr_doc, :ptip_cerere, :pcerere)";

// One row is written for each call to the service; an accepted call has an empty web_service_err.
const char *const docWebServiceSql =
    "insert into doc_web_service (data_doc, tip_doc, nr_doc, web_service, metoda, web_service_err) "
    "values (:data_doc, :tip_doc, :nr_doc, :web_service, :metoda, :web_service_err)";

// One settled invoice. The two flags keep a null column apart from a real 0, so that invoicesOf
// can send nil for the first and 0 for the second.
struct Settlement {
    QString nr_doc_com;
    QDate data_doc_com;
    QDate data_scadenta;
    bool hasValue = false;
    double val_mon = 0;
    QString moneda;
    QString tip_doc_com;
    bool hasTinaId = false;
    qint64 doc_id_ext = 0;
};

// "Lei" becomes "RON", and any other code is only put in capitals, so "Eur" gives "EUR". The
// comparison with "Lei" is case-sensitive.
QString currencyCode(const QString &moneda)
{
    return moneda == QLatin1String("Lei") ? u"RON"_s : moneda.toUpper();
}

// The company name as the treasury system takes it: each entity ends in a colon.
QString escapedCompany(QString company)
{
    // The ampersand must go first, since the later replacements bring in ampersands of their own.
    // "A<B" becomes "A&lt:B"; with this step last it would end as "A&amp:lt:B".
    company.replace(u"&"_s, u"&amp:"_s);
    company.replace(u"\""_s, u"&quot:"_s);
    company.replace(u"'"_s, u"&apos:"_s);
    company.replace(u"<"_s, u"&lt:"_s);
    company.replace(u">"_s, u"&gt:"_s);
    return company;
}

// Gives the service's word for a document type on the side it is sent to, or an empty string when
// that side has none. In the table the first word of a pair is for receipts and the second for
// payments. "Ch_INC" gives "receipt" as a receipt and nothing as a payment.
QString docTypeFor(const QString &docType, bool receipt, bool negativ)
{
    static const QHash<QString, std::pair<QString, QString>> types = {
        {u"Ch_INC"_s, {u"receipt"_s, {}}},         {u"OP_INC"_s, {u"paymentOrder"_s, {}}},
        {u"CardINC"_s, {u"creditCard"_s, {}}},     {u"BO_INC"_s, {u"promissoryNote"_s, {}}},
        {u"CEC_INC"_s, {u"cheque"_s, {}}},         {u"PVComp"_s, {u"tradeExchange"_s, {}}},
        {u"Ch_PL"_s, {{}, u"receipt"_s}},          {u"OP_PL"_s, {{}, u"paymentOrder"_s}},
        {u"CardPL"_s, {{}, u"creditCard"_s}},      {u"BO_PL"_s, {{}, u"promissoryNote"_s}},
        {u"CEC_PL"_s, {{}, u"cheque"_s}},
    };
    // An order of payment of the other kind is one only when its amounts are turned.
    if (negativ && receipt && docType == QLatin1String("OP_PL"))
        return u"paymentOrder"_s;
    // For example, an OP_INC that settles something other than a FactCI invoice goes out as a
    // payment with turned signs, and this line gives it a type the table lacks for that side.
    if (negativ && !receipt && docType == QLatin1String("OP_INC"))
        return u"paymentOrder"_s;
    const auto it = types.constFind(docType);
    if (it == types.cend())
        return {};
    return receipt ? it->first : it->second;
}

// An invalid QDate stands for a missing one here, and the service expects nil for it.
soap::Optional<QDate> dateOrNil(const QDate &d)
{
    soap::Optional<QDate> out;
    if (d.isValid())
        out = d;
    else
        out.setNil();
    return out;
}

// Copies settlements into the invoice type of the chosen side, clInvoice or fnInvoice. The sign is
// 1 or -1 and applies only to amounts that exist: with -1, a settlement of -100 is sent as 100,
// and a missing amount stays nil.
template <typename Invoice>
QList<Invoice> invoicesOf(const QList<Settlement> &rows, double sign)
{
    QList<Invoice> out;
    for (const Settlement &s : rows) {
        Invoice inv;
        if (s.hasTinaId)
            inv.tinaId = s.doc_id_ext;
        else
            inv.tinaId.setNil();
        inv.number = s.nr_doc_com;
        inv.date = dateOrNil(s.data_doc_com);
        inv.dueDate = dateOrNil(s.data_scadenta);
        if (s.hasValue)
            inv.totalValue = s.val_mon * sign;
        else
            inv.totalValue.setNil();
        inv.currency = currencyCode(s.moneda);
        out.append(inv);
    }
    return out;
}

// A sum of amounts with two decimals, added in cents.
double sumOf(const QList<Settlement> &rows)
{
    // Whole cents avoid the drift of adding doubles: 0.10 and 0.20 become 10 and 20, and 30 / 100
    // gives 0.3, whereas the plain sum of the doubles is slightly above it.
    qint64 cents = 0;
    for (const Settlement &s : rows)
        cents += qRound64(s.val_mon * 100);
    return double(cents) / 100;
}

} // namespace

// What docFinUpdInsTina reads for one document and tinaWorker then sends. dsDocFin holds all the
// settlements; the other two lists split those with an amount by its sign, and the two sums belong
// to those lists.
struct TfrmProcedures::TinaData {
    db::RowSet dsDoc;
    QList<Settlement> dsDocFin;
    QList<Settlement> dsDocFinPozitiv;
    QList<Settlement> dsDocFinNegativ;
    double val_pozitiv = 0;
    double val_negativ = 0;
};

TfrmProcedures::~TfrmProcedures() = default;

// Entry point of the export for one document, named by date, type and number. It loads the
// document and its settlements, decides whether they go out as a receipt or a payment and with
// which sign, and lets tinaWorker send them. An empty result covers both nothing to send and an
// accepted call; otherwise the text tells what went wrong.
QString TfrmProcedures::docFinUpdInsTina(const QDate &data_doc, const QString &tip_doc, const QString &nr_doc)
{
    db::TdmKUV &dm = db::dmKUV();
    if (dm.query(db::Conn::pgConn, QString::fromLatin1(webServiceSql), {{u"web_service"_s, QString::fromLatin1(webServiceName)}})
            .isEmpty())
        return {};

    // tinaWorker and logTina take the document's key from these members and not from arguments, so
    // they must be set before any call goes out.
    lclDataDoc = data_doc;
    lclTipDoc = tip_doc;
    lclNrDoc = nr_doc;
    const db::Params key{{u"data_doc"_s, data_doc}, {u"tip_doc"_s, tip_doc}, {u"nr_doc"_s, nr_doc}};
    const QString where = u"Web_Service err(KUV): data_doc="_s + data_doc.toString(u"dd.MM.yyyy"_s) + u" tip_doc="_s +
                          tip_doc + u" nr_doc="_s + nr_doc;

    auto data = std::make_shared<TinaData>();
    data->dsDoc = dm.query(db::Conn::conKUV, QString::fromLatin1(docSql), key);
    if (data->dsDoc.isEmpty())
        return where + u" inexistent in doc"_s;
    // A document that came from the treasury system is not sent back to it.
    if (data->dsDoc.text(0, u"operator"_s) == QLatin1String("Tina"))
        return {};

    // Only invoices whose operator is "Tina" are returned. The query's union drops a row that both
    // of its sources give identically.
    const db::RowSet fin = dm.query(db::Conn::conKUV, QString::fromLatin1(docFinSql), key);
    for (int r = 0; r < fin.rowCount(); ++r) {
        Settlement s;
        s.nr_doc_com = fin.text(r, u"nr_doc_com"_s);
        s.data_doc_com = fin.date(r, u"data_doc_com"_s);
        s.data_scadenta = fin.isNull(r, u"data_scadenta"_s) ? QDate() : fin.date(r, u"data_scadenta"_s);
        // The null test comes first because the value alone could not tell a missing amount from
        // 0.
        s.hasValue = !fin.isNull(r, u"val_mon"_s);
        s.val_mon = s.hasValue ? fin.toDouble(r, u"val_mon"_s) : 0;
        s.moneda = fin.text(r, u"moneda"_s);
        s.tip_doc_com = fin.text(r, u"tip_doc_com"_s);
        s.hasTinaId = !fin.isNull(r, u"doc_id_ext"_s);
        s.doc_id_ext = s.hasTinaId ? fin.toInt(r, u"doc_id_ext"_s) : 0;
        data->dsDocFin.append(s);
    }
    const db::RowSet fin1 = dm.query(db::Conn::conKUV, QString::fromLatin1(docFin1Sql), key);
    // A document that settles only this system's own invoices does not concern the treasury. One
    // with no settlements at all goes on, and its empty lists make tinaWorker send cancellations.
    if (data->dsDocFin.isEmpty() && fin1.toInt(0, 0) > 0)
        return {};

    const QString docType = data->dsDoc.text(0, u"doc_type"_s);
    if (!tinaDocTypes.contains(docType))
        return where + u" nu se poate face conversia la tipul de document din serviciul WEB"_s;

    for (const Settlement &s : std::as_const(data->dsDocFin)) {
        // A settlement without an amount joins neither list but stays in dsDocFin. An amount of 0
        // counts as positive.
        if (!s.hasValue)
            continue;
        (s.val_mon >= 0 ? data->dsDocFinPozitiv : data->dsDocFinNegativ).append(s);
    }
    data->val_pozitiv = sumOf(data->dsDocFinPozitiv);
    data->val_negativ = sumOf(data->dsDocFinNegativ);
    // The worker reads its rows from m_tina, so it is set before the direction is chosen. The
    // local pointer is empty after the move, which is why the code below goes through the member.
    m_tina = std::move(data);

    // The query orders by date, type and number, so the earliest settled document decides the
    // direction for the whole set.
    const QString t = m_tina->dsDocFin.isEmpty() ? QString() : m_tina->dsDocFin.front().tip_doc_com;
    // "PVC" is there for PVComp, which contains neither "INC" nor "PL" and is handled like a
    // receipt.
    if (docType.contains(u"INC"_s) || docType.contains(u"PVC"_s)) {
        if (t == QLatin1String("FactCI")) {
            // sw_semn must be set before the worker runs, as it takes the sign from it. A receipt
            // settling a FactCI invoice keeps its sign.
            sw_semn = u"pozitiv"_s;
            return fncIncasare();
        }
        // Any other first invoice type, or none, sends the receipt to the payment side with its
        // amounts turned: an OP_INC settling -100 is reported as a payment of 100.
        sw_semn = u"negativ"_s;
        return fncPlati();
    }
    // The mirror of the case above: FactFI keeps a payment a payment, and anything else moves it
    // to the receipt side with turned amounts.
    if (docType.contains(u"PL"_s)) {
        if (t == QLatin1String("FactFI")) {
            sw_semn = u"pozitiv"_s;
            return fncPlati();
        }
        sw_semn = u"negativ"_s;
        return fncIncasare();
    }
    // DI_Casa and DP_Casa are accepted types but contain none of the texts tested above, so they
    // end here without a call.
    return {};
}

QString TfrmProcedures::fncIncasare()
{
    return tinaWorker(true);
}

QString TfrmProcedures::fncPlati()
{
    return tinaWorker(false);
}

// Sends the document held in m_tina as a receipt or as a payment, in one call or two, and records
// the outcome of each. It depends on m_tina, sw_semn and the key members set by docFinUpdInsTina.
// Failures of the service become an answer with code "99"; errors from the database still reach
// the caller.
QString TfrmProcedures::tinaWorker(bool receipt)
{
    if (!m_tina)
        return {};
    db::TdmKUV &dm = db::dmKUV();
    // The row is read again here because the address and credentials are not kept between methods.
    const db::RowSet ws =
        dm.query(db::Conn::pgConn, QString::fromLatin1(webServiceSql), {{u"web_service"_s, QString::fromLatin1(webServiceName)}});
    if (ws.isEmpty())
        return {};
    const QUrl address(ws.text(0, u"wsdl_address"_s));
    auth credentials;
    credentials.username = ws.text(0, u"user_name"_s);
    credentials.password = ws.text(0, u"passw"_s);

    const TinaData &d = *m_tina;
    const db::RowSet &doc = d.dsDoc;
    const bool negativ = sw_semn == QLatin1String("negativ");
    const double sign = negativ ? -1 : 1;
    // True when exactly one of the two lists has rows. With both filled, the positive and the
    // negative part go out as two documents; with both empty, two cancellations are sent, one for
    // each id those parts would have.
    const bool single = d.dsDocFinPozitiv.isEmpty() != d.dsDocFinNegativ.isEmpty();

    const QDate docDate = doc.isNull(0, u"doc_date"_s) ? QDate() : doc.date(0, u"doc_date"_s);
    // The id must come out the same each time, since a cancellation finds the document by it. The
    // month has two digits and the day is not padded: OP_INC number 17 of 5 March 2024 gives
    // "2024-03-5OP_INC17".
    const QString baseId = QString::number(docDate.year()) + u'-' + QStringLiteral("%1").arg(docDate.month(), 2, 10, QLatin1Char('0')) +
                           u'-' + QString::number(docDate.day()) + lclTipDoc + lclNrDoc;
    const QString docType = docTypeFor(doc.text(0, u"doc_type"_s), receipt, negativ);
    const bool hasNumber = !doc.isNull(0, u"doc_number"_s);
    // The 0 only fills the variable; hasNumber decides below whether a number is sent.
    const qint64 number = hasNumber ? doc.toInt(0, u"doc_number"_s) : 0;
    const QString currency = currencyCode(doc.text(0, u"currency"_s));
    const QString company = escapedCompany(doc.text(0, u"company"_s));

    // Every call is made with the treasury's own time-outs and nothing left from earlier calls.
    KUV_TINA_ImportPortType port(m_HTTPRIO1, address, soap::CallOptions{tinaTimeoutMs, tinaTimeoutMs});
    const QString metoda = receipt ? u"docIncasareInsert"_s : u"docPlataInsert"_s;

    QString result;
    const int count = single ? 1 : 2;
    for (int n = 0; n < count; ++n) {
        const bool second = n == 1;
        // A single call takes the full list, including settlements without an amount, which the
        // split lists leave out.
        const QList<Settlement> &rows = single ? d.dsDocFin : (second ? d.dsDocFinNegativ : d.dsDocFinPozitiv);
        // A single call sends the document's own amount, and a split one the sum of its part.
        // Settlements of 100, 50 and -30 with sign 1 give 150 in the first call and -30 in the
        // second; with sign -1 they give -150 and 30.
        const double value = (single ? doc.toDouble(0, u"value"_s) : (second ? d.val_negativ : d.val_pozitiv)) * sign;
        // The added 0 gives the second part an id of its own: "2024-03-5OP_INC17" becomes
        // "2024-03-5OP_INC170".
        const QString documentId = second ? baseId + u'0' : baseId;

        response answer;
        try {
            if (receipt) {
                // With nothing left to settle, the part is withdrawn under the id an insert would
                // have used.
                if (rows.isEmpty()) {
                    answer = port.docIncasareCancel(credentials, documentId);
                } else {
                    incDocInfo info;
                    info.documentId = documentId;
                    info.docType = docType;
                    // The second part's number gets a 0 at the end as its id does, by arithmetic
                    // here because the field is numeric: 1234 becomes 12340.
                    if (hasNumber)
                        info.docNumber = second ? number * 10 : number;
                    else
                        info.docNumber.setNil();
                    info.docSeries = doc.text(0, u"doc_series"_s);
                    info.docDate = dateOrNil(docDate);
                    info.currency = currency;
                    info.value = value;
                    info.bankAccount = doc.text(0, u"bank_account_doc_info"_s);
                    info.explanations = doc.text(0, u"explanation"_s);
                    // The prefix and suffix are not set and go out as empty strings.
                    clientInfo client;
                    client.clientType = doc.text(0, u"client_type"_s);
                    client.firstName = doc.text(0, u"first_name"_s);
                    client.lastName = doc.text(0, u"last_name"_s);
                    client.PNC = doc.text(0, u"pnc"_s);
                    client.alias = doc.text(0, u"alias"_s);
                    client.company = company;
                    client.address = doc.text(0, u"address"_s);
                    client.zipCode = doc.text(0, u"zip_code"_s);
                    client.fiscalCode = doc.text(0, u"fiscal_code"_s);
                    client.regNo = doc.text(0, u"reg_no"_s);
                    client.bankAccount = doc.text(0, u"bank_account_client_info"_s);
                    answer = port.docIncasareInsert(credentials, info, client, invoicesOf<clInvoice>(rows, sign));
                }
            } else {
                if (rows.isEmpty()) {
                    answer = port.docPlataCancel(credentials, documentId);
                } else {
                    plDocInfo info;
                    info.documentId = documentId;
                    info.docType = docType;
                    // The same numbering as for receipts, done on text: 1234 becomes "12340" for
                    // the second part. Without a usable number the first part's text is empty.
                    info.docNumber = (hasNumber ? QString::number(number) : QString()) + (second ? u"0"_s : QString());
                    info.docDate = dateOrNil(docDate);
                    info.currency = currency;
                    info.value = value;
                    info.bankAccount = doc.text(0, u"bank_account_doc_info"_s);
                    info.explanations = doc.text(0, u"explanation"_s);
                    // A supplier record has no personal fields, so the query's last name and
                    // personal code are not passed on here.
                    supplierInfo supplier;
                    supplier.alias = doc.text(0, u"alias"_s);
                    supplier.company = company;
                    supplier.address = doc.text(0, u"address"_s);
                    supplier.zipCode = doc.text(0, u"zip_code"_s);
                    supplier.fiscalCode = doc.text(0, u"fiscal_code"_s);
                    supplier.regNo = doc.text(0, u"reg_no"_s);
                    supplier.bankAccount = doc.text(0, u"bank_account_client_info"_s);
                    answer = port.docPlataInsert(credentials, info, supplier, invoicesOf<fnInvoice>(rows, sign));
                }
            }
        } catch (const soap::TransportError &e) {
            // A failed call is turned into a refusal, so it is recorded like one and the loop
            // still makes the second call. The handlers below do the same for the other kinds of
            // error.
            answer = {u"99"_s, e.message()};
        } catch (const soap::SoapFault &e) {
            answer = {u"99"_s, e.message()};
        } catch (const soap::SoapError &e) {
            answer = {u"99"_s, e.message()};
        } catch (const http::HttpError &e) {
            answer = {u"99"_s, e.message()};
        }

        const bool accepted = answer.errorCode == QLatin1String("0");
        // After two calls the returned text is that of the second; the first one's stays in its
        // doc_web_service row.
        result = accepted ? QString() : answer.message;
        // Written after every call, accepted or not, under the document's own key, so a split
        // document gets two rows with the same key.
        dm.exec(db::Conn::conKUV, QString::fromLatin1(docWebServiceSql),
                {{u"data_doc"_s, lclDataDoc},
                 {u"tip_doc"_s, lclTipDoc},
                 {u"nr_doc"_s, lclNrDoc},
                 {u"web_service"_s, u"Tina"_s},
                 {u"metoda"_s, metoda},
                 {u"web_service_err"_s, result}});
    }
    return result;
}

void TfrmProcedures::logTina(const QString &kind, const QString &text)
{
    // The text as lines joined by CR LF, whatever line ends it came with.
    static const QRegularExpression lineEnd(u"\r\n|\n|\r"_s);
    // CR LF stands first in the pattern, so the pair counts as one line end; taken as two, it
    // would add a blank line. "a", CR LF, "b", LF, "c" gives three lines.
    const QString lines = text.split(lineEnd).join(u"\r\n"_s);
    db::dmKUV().query(db::Conn::pgConn, QString::fromLatin1(logSql),
                      {{u"pdata_doc"_s, lclDataDoc},
                       {u"ptip_doc"_s, lclTipDoc},
                       {u"pnr_doc"_s, lclNrDoc},
                       {u"ptip_cerere"_s, kind},
                       {u"pcerere"_s, lines}});
}

// Logs the request text as kind "C", and only for addresses containing "tina/plugins". The log
// entry goes under the document whose key was stored last.
void TfrmProcedures::HTTPRIO1BeforeExecute(const soap::Exchange &exchange, const QString &SOAPRequest)
{
    if (exchange.address.toString().contains(u"tina/plugins"_s))
        logTina(u"C"_s, SOAPRequest);
}

// The counterpart for answers, logged as kind "R" when the address contains "/tina/".
void TfrmProcedures::HTTPRIO1AfterExecute(const soap::Exchange &exchange, const QString &SOAPResponse)
{
    if (exchange.address.toString().contains(u"/tina/"_s))
        logTina(u"R"_s, SOAPResponse);
}

} // namespace report
