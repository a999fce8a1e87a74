/*
 * Sends receipts, payments and their cancellations to the treasury import service and returns its
 * reply. Each operation builds a request from its arguments, and call() adds the SOAP action,
 * sends the request and decodes the one part of the answer. The binding is built on first use and
 * serves both the requests and the decoding.
 */
#include "services/report/kuv_tina_import.h"

namespace KuvTinaImport {

const soap::Binding &binding()
{
    static const soap::Binding b = [] {
        soap::Binding b;
        b.ns = QString::fromLatin1(serviceNamespace);
        b.version = soap::Version::Soap11;
        b.style = soap::Style::RpcEncoded;
        b.charset = "ISO-8859-1";
        return b;
    }();
    return b;
}

response KUV_TINA_ImportPortType::call(soap::Request &request)
{
    // The action joins namespace and operation, as in urn:KuvTinaImport#docPlataCancel. It is
    // written into the caller's request, so the operations pass a named object: a temporary would
    // not bind to the non-const reference.
    request.soapAction = QString::fromLatin1(serviceNamespace) + QLatin1Char('#') + request.operation();
    const soap::Response answer = m_client.invoke(m_address, request, m_options);
    // The one part of the answer, whatever its name.
    const soap::Node &element = answer.element();
    // An answer without a part gives a response with both strings empty; front() must not be
    // called on an empty list.
    if (element.children.empty())
        return {};
    // In RPC/encoded messages a part may refer to a value held elsewhere, so it is resolved before
    // decoding.
    const soap::Node &part = answer.document().resolve(element.children.front());
    return soap::Decoder(binding(), answer.document()).value<response>(part);
}

response KUV_TINA_ImportPortType::docIncasareInsert(const auth &auth, const incDocInfo &incDocInfo,
                                                    const clientInfo &clientInfo, const QList<clInvoice> &clInvoices)
{
    soap::Request r(binding(), QStringLiteral("docIncasareInsert"));
    r.add(QStringLiteral("auth"), auth)
        .add(QStringLiteral("incDocInfo"), incDocInfo)
        .add(QStringLiteral("clientInfo"), clientInfo)
        .add(QStringLiteral("clInvoices"), clInvoices);
    return call(r);
}

response KUV_TINA_ImportPortType::docPlataInsert(const auth &auth, const plDocInfo &plDocInfo,
                                                 const supplierInfo &supplierInfo, const QList<fnInvoice> &fnInvoices)
{
    soap::Request r(binding(), QStringLiteral("docPlataInsert"));
    r.add(QStringLiteral("auth"), auth)
        .add(QStringLiteral("plDocInfo"), plDocInfo)
        .add(QStringLiteral("supplierInfo"), supplierInfo)
        .add(QStringLiteral("fnInvoices"), fnInvoices);
    return call(r);
}

response KUV_TINA_ImportPortType::docIncasareCancel(const auth &auth, const QString &documentId)
{
    soap::Request r(binding(), QStringLiteral("docIncasareCancel"));
    r.add(QStringLiteral("auth"), auth).add(QStringLiteral("documentId"), documentId);
    return call(r);
}

response KUV_TINA_ImportPortType::docPlataCancel(const auth &auth, const QString &documentId)
{
    soap::Request r(binding(), QStringLiteral("docPlataCancel"));
    r.add(QStringLiteral("auth"), auth).add(QStringLiteral("documentId"), documentId);
    return call(r);
}

} // namespace KuvTinaImport
