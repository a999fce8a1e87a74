#pragma once

// The banking reports service: the periodic reports R38 and R39 up to an end date. SOAP 1.2,
// document/literal, qualified, SOAP action = namespace + operation. The answers are read from their
// raw text (see TfrmProcedures::StimaGetR38R39); the result types carry no fields.

#include "services/soap/soap_client.h"

namespace FGCR_WS {

inline constexpr const char *serviceNamespace = "http://schemas.xmlsoap.org/wsdl/";

struct Get_R38Result {
    static constexpr const char *soapType = "Get_R38Result";
    static constexpr auto soapFields = std::make_tuple();
};
struct Get_R39Result {
    static constexpr const char *soapType = "Get_R39Result";
    static constexpr auto soapFields = std::make_tuple();
};
struct GetDataResult {
    static constexpr const char *soapType = "GetDataResult";
    static constexpr auto soapFields = std::make_tuple();
};

const soap::Binding &binding();

class FGCR_WSSoap {
public:
    FGCR_WSSoap(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    soap::Optional<Get_R38Result> Get_R38(const QDateTime &dataEnd);
    soap::Optional<Get_R39Result> Get_R39(const QDateTime &dataEnd);
    soap::Optional<GetDataResult> GetData();

private:
    soap::Request request(const QString &operation) const;

    soap::Client &m_client;
    QUrl m_address;
    soap::CallOptions m_options;
};

} // namespace FGCR_WS
