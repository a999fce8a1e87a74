/*
 * Declares the records exchanged with the treasury import service and the class that sends them.
 * Each record carries its XML type name and a table pairing element names with members, which the
 * SOAP layer uses to write or read it. For an insert, a caller fills the credentials, a document
 * record, a partner record and a list of invoices; a cancel needs only the credentials and the
 * document's id. Both kinds of call return the same response record.
 */
#pragma once

// The treasury system's import service: receives receipts and payments with the invoices they
// settle, or withdraws them. SOAP 1.1, RPC/encoded, ISO-8859-1.

#include "services/soap/soap_client.h"

namespace KuvTinaImport {

inline constexpr const char *serviceNamespace = "urn:KuvTinaImport";

// Every field of every record is always written; a missing date or number is nil.
struct auth {
    QString username;
    QString password;
    static constexpr const char *soapType = "auth";
    // The table is separate from the members above it, so a new member also needs an entry here to
    // have an element name.
    static constexpr auto soapFields =
        std::make_tuple(soap::field("username", &auth::username), soap::field("password", &auth::password));
};

// The treasury export takes an errorCode of "0" as acceptance and any other text as refusal. It
// also fills this record itself, with code "99", when a call throws.
struct response {
    QString errorCode;
    QString message;
    static constexpr const char *soapType = "response";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("errorCode", &response::errorCode), soap::field("message", &response::message));
};

struct incDocInfo {
    QString documentId;
    QString docType;
    // Numeric here but text in plDocInfo. The export sets nil when the document's number is not
    // made of digits alone, and leaves the payment's text empty in the same case.
    soap::Optional<qint64> docNumber;
    QString docSeries;
    soap::Optional<QDate> docDate;
    QString currency;
    // A plain double cannot be nil, so an amount left unset is 0.
    double value = 0;
    QString bankAccount;
    QString explanations;
    QString comments;
    static constexpr const char *soapType = "incDocInfo";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("documentId", &incDocInfo::documentId), soap::field("docType", &incDocInfo::docType),
        soap::field("docNumber", &incDocInfo::docNumber), soap::field("docSeries", &incDocInfo::docSeries),
        soap::field("docDate", &incDocInfo::docDate), soap::field("currency", &incDocInfo::currency),
        soap::field("value", &incDocInfo::value), soap::field("bankAccount", &incDocInfo::bankAccount),
        soap::field("explanations", &incDocInfo::explanations), soap::field("comments", &incDocInfo::comments));
};

// Differs from incDocInfo in having no docSeries and in carrying docNumber as text.
struct plDocInfo {
    QString documentId;
    QString docType;
    QString docNumber;
    soap::Optional<QDate> docDate;
    QString currency;
    double value = 0;
    QString bankAccount;
    QString explanations;
    QString comments;
    static constexpr const char *soapType = "plDocInfo";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("documentId", &plDocInfo::documentId), soap::field("docType", &plDocInfo::docType),
        soap::field("docNumber", &plDocInfo::docNumber), soap::field("docDate", &plDocInfo::docDate),
        soap::field("currency", &plDocInfo::currency), soap::field("value", &plDocInfo::value),
        soap::field("bankAccount", &plDocInfo::bankAccount), soap::field("explanations", &plDocInfo::explanations),
        soap::field("comments", &plDocInfo::comments));
};

// The export fills lastName and PNC for an individual, and company, address, zipCode, fiscalCode
// and regNo for a legal entity. The fields of the other kind come from null columns.
struct clientInfo {
    QString clientType, firstName, lastName, PNC, alias, company, prefix, suffix, address, zipCode, fiscalCode, regNo,
        bankAccount;
    static constexpr const char *soapType = "clientInfo";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("clientType", &clientInfo::clientType), soap::field("firstName", &clientInfo::firstName),
        soap::field("lastName", &clientInfo::lastName), soap::field("PNC", &clientInfo::PNC),
        soap::field("alias", &clientInfo::alias), soap::field("company", &clientInfo::company),
        soap::field("prefix", &clientInfo::prefix), soap::field("suffix", &clientInfo::suffix),
        soap::field("address", &clientInfo::address), soap::field("zipCode", &clientInfo::zipCode),
        soap::field("fiscalCode", &clientInfo::fiscalCode), soap::field("regNo", &clientInfo::regNo),
        soap::field("bankAccount", &clientInfo::bankAccount));
};

// Has no clientType, personal names or PNC, so an individual's name from the export's query has no
// field here.
struct supplierInfo {
    QString alias, company, prefix, suffix, address, zipCode, fiscalCode, regNo, bankAccount;
    static constexpr const char *soapType = "supplierInfo";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("alias", &supplierInfo::alias), soap::field("company", &supplierInfo::company),
        soap::field("prefix", &supplierInfo::prefix), soap::field("suffix", &supplierInfo::suffix),
        soap::field("address", &supplierInfo::address), soap::field("zipCode", &supplierInfo::zipCode),
        soap::field("fiscalCode", &supplierInfo::fiscalCode), soap::field("regNo", &supplierInfo::regNo),
        soap::field("bankAccount", &supplierInfo::bankAccount));
};

// A settled invoice; clInvoice and fnInvoice differ only in their type name.
template <const char *TypeName>
struct invoice {
    // Taken from the settled document's doc_id_ext, and nil when that column is null.
    soap::Optional<qint64> tinaId;
    QString number;
    soap::Optional<QDate> date;
    soap::Optional<QDate> dueDate;
    // Nil means the amount is unknown, which differs from an amount of 0.
    soap::Optional<double> totalValue;
    QString currency;
    static constexpr const char *soapType = TypeName;
    static constexpr auto soapFields = std::make_tuple(
        soap::field("tinaId", &invoice::tinaId), soap::field("number", &invoice::number),
        soap::field("date", &invoice::date), soap::field("dueDate", &invoice::dueDate),
        soap::field("totalValue", &invoice::totalValue), soap::field("currency", &invoice::currency));
};
// A string literal cannot be a template argument, so the names are arrays with static storage.
// Being inline, each array is one object across all translation units, which keeps clInvoice and
// fnInvoice the same types everywhere.
inline constexpr char clInvoiceName[] = "clInvoice";
inline constexpr char fnInvoiceName[] = "fnInvoice";
using clInvoice = invoice<clInvoiceName>;
using fnInvoice = invoice<fnInvoiceName>;

// Namespace, style and character set of the port type.
const soap::Binding &binding();

// The port type KUV-TINA ImportPortType over a client, for calls to one address.
class KUV_TINA_ImportPortType {
public:
    // The client is held by reference and must outlive this object; the address and options are
    // held by value.
    KUV_TINA_ImportPortType(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    // The two insert operations take different invoice types, so the compiler refuses a list built
    // for the other side.
    response docIncasareInsert(const auth &auth, const incDocInfo &incDocInfo, const clientInfo &clientInfo,
                               const QList<clInvoice> &clInvoices);
    response docPlataInsert(const auth &auth, const plDocInfo &plDocInfo, const supplierInfo &supplierInfo,
                            const QList<fnInvoice> &fnInvoices);
    // The export builds this id by the same rule as the id of an insert, so that both name the
    // same document.
    response docIncasareCancel(const auth &auth, const QString &documentId);
    response docPlataCancel(const auth &auth, const QString &documentId);

private:
    response call(soap::Request &request);

    soap::Client &m_client;
    QUrl m_address;
    soap::CallOptions m_options;
};

} // namespace KuvTinaImport
