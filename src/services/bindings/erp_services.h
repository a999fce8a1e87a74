#pragma once

// Two services no window of this system calls yet:
// - the point-of-sale ERP export (SOAP 1.2, document/literal, qualified): the Z reports, invoices
//   and receipts of an agent over a period, as a data set;
// - the suite's fiscal-code information service (SOAP 1.1, RPC/encoded): a company's data by code.

#include "services/soap/soap_client.h"

namespace bindings {

// The services' namespaces, from their descriptions; calls raise while one is empty.
QString &serviceErpNamespace();
QString &wsKuvOnrcNamespace();

// A data set as the service writes it: its schema and its data, kept as they arrived.
struct dataSet {
    soap::RawXml schema;

    static constexpr const char *soapType = "dataSet";
    static constexpr auto soapFields = std::make_tuple(soap::field("schema", &dataSet::schema));
};

struct Export_ {
    bool isOK = false;
    soap::Optional<QString> error;
    soap::Object<bindings::dataSet> dataSet;

    static constexpr const char *soapType = "Export";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("isOK", &Export_::isOK), soap::field("error", &Export_::error), soap::field("dataSet", &Export_::dataSet));
};

soap::Binding serviceErpBinding();
soap::Binding wsKuvOnrcBinding();

class ServiceERPSoap {
public:
    ServiceERPSoap(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    Export_ GETErpZReport(const QString &webUID, const QString &webPWD, const QDateTime &date_start,
                          const QDateTime &date_stop, const QString &cod_agent);
    Export_ GETErpInvoice(const QString &webUID, const QString &webPWD, const QDateTime &date_start,
                          const QDateTime &date_stop, const QString &cod_agent);
    Export_ GETErpReceipts(const QString &webUID, const QString &webPWD, const QDateTime &date_start,
                           const QDateTime &date_stop, const QString &cod_agent);

private:
    Export_ call(const QString &operation, const QString &webUID, const QString &webPWD, const QDateTime &date_start,
                 const QDateTime &date_stop, const QString &cod_agent);

    soap::Client &m_client;
    QUrl m_address;
    soap::CallOptions m_options;
};

class WsKUV_ONRC {
public:
    WsKUV_ONRC(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    QString getCuiInfo(const QString &cuiFirma, const QString &user, const QString &pass);

private:
    soap::Client &m_client;
    QUrl m_address;
    soap::CallOptions m_options;
};

} // namespace bindings
