/*
 * Sends the banking service's three operations over one shared SOAP binding. Calls start in
 * request() and go out through the caller's client, which is held by reference and must outlive
 * this object. The typed results have no fields, so report data must be taken from the raw answer
 * by a hook on that client.
 */
#include "services/report/fgcr_ws.h"

namespace FGCR_WS {

const soap::Binding &binding()
{
    static const soap::Binding b = [] {
        soap::Binding b;
        b.ns = QString::fromLatin1(serviceNamespace);
        b.version = soap::Version::Soap12;
        b.style = soap::Style::DocumentLiteral;
        b.qualified = true;
        return b;
    }();
    return b;
}

soap::Request FGCR_WSSoap::request(const QString &operation) const
{
    soap::Request r(binding(), operation);
    // The namespace ends in a slash, so plain joining gives an action ending in "/Get_R38".
    r.soapAction = binding().ns + operation;
    return r;
}

soap::Optional<Get_R38Result> FGCR_WSSoap::Get_R38(const QDateTime &dataEnd)
{
    soap::Request r = request(QStringLiteral("Get_R38"));
    r.add(QStringLiteral("dataEnd"), dataEnd);
    return m_client.invoke(m_address, r, m_options).result<soap::Optional<Get_R38Result>>(QStringLiteral("Get_R38Result"));
}

soap::Optional<Get_R39Result> FGCR_WSSoap::Get_R39(const QDateTime &dataEnd)
{
    soap::Request r = request(QStringLiteral("Get_R39"));
    r.add(QStringLiteral("dataEnd"), dataEnd);
    return m_client.invoke(m_address, r, m_options).result<soap::Optional<Get_R39Result>>(QStringLiteral("Get_R39Result"));
}

soap::Optional<GetDataResult> FGCR_WSSoap::GetData()
{
    const soap::Request r = request(QStringLiteral("GetData"));
    return m_client.invoke(m_address, r, m_options).result<soap::Optional<GetDataResult>>(QStringLiteral("GetDataResult"));
}

} // namespace FGCR_WS
