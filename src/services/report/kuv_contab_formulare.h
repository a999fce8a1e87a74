#pragma once

// The accounting-forms web service: renders the company's statutory forms (the short balance
// sheet) and sends back the file's bytes. SOAP 1.1, document/literal, unqualified parameters.

#include "services/report/kuv_web_report.h"

namespace KuvContabFormulareWebService1 {

inline constexpr const char *serviceNamespace = "http://formulare.contab.kuv/";
inline constexpr const char *servicePath = "/KuvContabFormulare/KuvContabFormulareWebService?wsdl";
inline constexpr int servicePort = 8080;

// The service's fault: its message is the detail's "message" (XML type "Exception").
class Exception : public soap::SoapFault {
public:
    Exception(QString message, soap::Fault fault) : SoapFault(std::move(message), std::move(fault)) {}
};

const soap::Binding &binding();

// The port type over a client, for calls to one address with one set of time-outs.
class KuvContabFormulareWebService {
public:
    KuvContabFormulareWebService(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    QString hello(const QString &name);
    QByteArray bilantScurt(const QString &user, const QString &pass, const QString &dataBase, int an,
                           const QString &perioada);

private:
    soap::Client &m_client;
    QUrl m_address;
    soap::CallOptions m_options;
};

// The host of the service, "host" or "host:port" (port 8080 when none); empty: the report
// server's host on port 8080. The path is fixed.
QString &serviceHost();
// http://<host>:8080/KuvContabFormulare/KuvContabFormulareWebService?wsdl
QUrl serviceAddress();

} // namespace KuvContabFormulareWebService1
