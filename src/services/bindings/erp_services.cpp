/*
 * Builds the SOAP requests of two services and decodes their replies. Each call makes a fresh
 * binding from the namespace configured at that moment, so the namespaces must be set beforehand;
 * an empty one raises an error before anything is sent. The client is held by reference and must
 * outlive the service objects.
 */
#include "services/bindings/erp_services.h"

namespace bindings {

// Hands out a writable reference to one value shared by the whole program, without a lock.
QString &serviceErpNamespace()
{
    static QString ns;
    return ns;
}

QString &wsKuvOnrcNamespace()
{
    static QString ns;
    return ns;
}

soap::Binding serviceErpBinding()
{
    if (serviceErpNamespace().isEmpty())
        throw platform::KuvError(QStringLiteral("Spatiul de nume al serviciului ServiceERPSoap nu este configurat"));
    soap::Binding b;
    b.ns = serviceErpNamespace();
    b.version = soap::Version::Soap12;
    b.style = soap::Style::DocumentLiteral;
    b.qualified = true;
    return b;
}

soap::Binding wsKuvOnrcBinding()
{
    if (wsKuvOnrcNamespace().isEmpty())
        throw platform::KuvError(QStringLiteral("Spatiul de nume al serviciului WsKUV_ONRC nu este configurat"));
    soap::Binding b;
    b.ns = wsKuvOnrcNamespace();
    b.version = soap::Version::Soap11;
    b.style = soap::Style::RpcEncoded;
    return b;
}

// The three exports differ only in the operation name, which also names the result element:
// "GETErpInvoice" is answered in "GETErpInvoiceResult".
Export_ ServiceERPSoap::call(const QString &operation, const QString &webUID, const QString &webPWD,
                             const QDateTime &date_start, const QDateTime &date_stop, const QString &cod_agent)
{
    const soap::Binding b = serviceErpBinding();
    soap::Request r(b, operation);
    r.add(QStringLiteral("webUID"), webUID)
        .add(QStringLiteral("webPWD"), webPWD)
        .add(QStringLiteral("date_start"), date_start)
        .add(QStringLiteral("date_stop"), date_stop)
        .add(QStringLiteral("cod_agent"), cod_agent);
    // Joined with nothing in between: the namespace "urn:x/" gives "urn:x/GETErpInvoice".
    r.soapAction = b.ns + operation;
    return m_client.invoke(m_address, r, m_options).result<Export_>(operation + QStringLiteral("Result"));
}

Export_ ServiceERPSoap::GETErpZReport(const QString &webUID, const QString &webPWD, const QDateTime &date_start,
                                      const QDateTime &date_stop, const QString &cod_agent)
{
    return call(QStringLiteral("GETErpZReport"), webUID, webPWD, date_start, date_stop, cod_agent);
}

Export_ ServiceERPSoap::GETErpInvoice(const QString &webUID, const QString &webPWD, const QDateTime &date_start,
                                      const QDateTime &date_stop, const QString &cod_agent)
{
    return call(QStringLiteral("GETErpInvoice"), webUID, webPWD, date_start, date_stop, cod_agent);
}

Export_ ServiceERPSoap::GETErpReceipts(const QString &webUID, const QString &webPWD, const QDateTime &date_start,
                                       const QDateTime &date_stop, const QString &cod_agent)
{
    return call(QStringLiteral("GETErpReceipts"), webUID, webPWD, date_start, date_stop, cod_agent);
}

// Unlike the export calls, it sets no SOAP action and names no result element, so the defaults of
// the request and the response apply.
QString WsKUV_ONRC::getCuiInfo(const QString &cuiFirma, const QString &user, const QString &pass)
{
    soap::Request r(wsKuvOnrcBinding(), QStringLiteral("getCuiInfo"));
    r.add(QStringLiteral("cuiFirma"), cuiFirma).add(QStringLiteral("user"), user).add(QStringLiteral("pass"), pass);
    return m_client.invoke(m_address, r, m_options).result<QString>();
}

} // namespace bindings
