#pragma once

// The report web service: renders a named document or report of the operator's company database
// and sends back the file's bytes. SOAP 1.1, document/literal, unqualified parameters and fields.

#include "services/soap/soap_client.h"

namespace KuvWebReportService {

inline constexpr const char *serviceNamespace = "http://kuvWebReport/";
// Appended to the report server's protocol and address; "?WSDL" is part of the address posted to.
inline constexpr const char *servicePath = "/JavaReportService/KuvWebReportService?WSDL";

// The caller's credentials and the report to render.
struct accessClass {
    soap::Optional<QString> dataBase;
    soap::Optional<QString> fileType;
    soap::Optional<QString> password;
    soap::Optional<QString> reportName;
    soap::Optional<QString> user;

    static constexpr const char *soapType = "accessClass";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("dataBase", &accessClass::dataBase), soap::field("fileType", &accessClass::fileType),
        soap::field("password", &accessClass::password), soap::field("reportName", &accessClass::reportName),
        soap::field("user", &accessClass::user));
};

// One document, or the one parameter of a report.
struct parametersClass {
    soap::Optional<QDateTime> dataDoc;
    soap::Optional<bool> marcheazaListare;
    soap::Optional<QString> nrDoc;
    soap::Optional<QString> tipDoc;

    static constexpr const char *soapType = "parametersClass";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("dataDoc", &parametersClass::dataDoc),
        soap::field("marcheazaListare", &parametersClass::marcheazaListare),
        soap::field("nrDoc", &parametersClass::nrDoc), soap::field("tipDoc", &parametersClass::tipDoc));
};

// A dated list of documents.
struct parametersClassListaDocCuData {
    soap::Optional<QDateTime> dataList;
    soap::Optional<QString> numeLista;
    soap::Optional<QString> partener;

    static constexpr const char *soapType = "parametersClassListaDocCuData";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("dataList", &parametersClassListaDocCuData::dataList),
        soap::field("numeLista", &parametersClassListaDocCuData::numeLista),
        soap::field("partener", &parametersClassListaDocCuData::partener));
};

// A period report.
struct paramDataList {
    soap::Optional<double> cursRaportare;
    soap::Optional<QDateTime> dataIncep;
    soap::Optional<QDateTime> dataIncepBal;
    soap::Optional<QDateTime> dataIncepFin;
    soap::Optional<QDateTime> dataSf;
    soap::Optional<QDateTime> dataSfBal;
    soap::Optional<QDateTime> dataSfFin;
    soap::Optional<QString> monedaRaportare;
    soap::Optional<QString> titluRaport;
    soap::Optional<QString> whereClause;

    static constexpr const char *soapType = "paramDataList";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("cursRaportare", &paramDataList::cursRaportare), soap::field("dataIncep", &paramDataList::dataIncep),
        soap::field("dataIncepBal", &paramDataList::dataIncepBal),
        soap::field("dataIncepFin", &paramDataList::dataIncepFin), soap::field("dataSf", &paramDataList::dataSf),
        soap::field("dataSfBal", &paramDataList::dataSfBal), soap::field("dataSfFin", &paramDataList::dataSfFin),
        soap::field("monedaRaportare", &paramDataList::monedaRaportare),
        soap::field("titluRaport", &paramDataList::titluRaport),
        soap::field("whereClause", &paramDataList::whereClause));
};

// The service's fault detail (XML type "Exception") read as a plain record.
struct Exception2 {
    soap::Optional<QString> message;

    static constexpr const char *soapType = "Exception";
    static constexpr auto soapFields = std::make_tuple(soap::field("message", &Exception2::message));
};

// The service's fault: its message is the detail's "message".
class Exception : public soap::SoapFault {
public:
    Exception(QString message, soap::Fault fault) : SoapFault(std::move(message), std::move(fault)) {}
};

// Namespace, style and fault mapping of the port type.
const soap::Binding &binding();

// The port type, over a client, for calls to one address with one set of time-outs. The
// operations are declared in the service's interface order.
class KuvWebReport {
public:
    KuvWebReport(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    QByteArray printDocFaraTip(const accessClass &accessPoint, const parametersClass &parametersClass);
    QByteArray printConfInstPlata(const accessClass &accessPoint, const parametersClassListaDocCuData &paramsCall);
    QByteArray printDoc(const accessClass &accessPoint, const parametersClass &paramsCall);
    QByteArray printFoaieParcurs(const accessClass &accessPoint, const parametersClass &parametersClass);
    QByteArray printRaportUnParam(const accessClass &accessPoint, const parametersClass &parametersClass);
    QByteArray printRaportDoiParam(const accessClass &accessPoint, const QString &pTitluRaport, const QString &pWhere);
    QByteArray printRaportDataList(const accessClass &accessPoint, const paramDataList &paramDataList);
    QByteArray printRaportDataListOLD(const accessClass &accessPoint, const paramDataList &paramDataList);
    QByteArray printSalRaportFaraParam(const accessClass &accessPoint);
    QString version();

private:
    QByteArray bytes(const soap::Request &request);

    soap::Client &m_client;
    QUrl m_address;
    soap::CallOptions m_options;
};

} // namespace KuvWebReportService
