/*
 * Asks the report web service to render documents and reports, and returns the bytes it sends
 * back. Each print operation builds a request with the caller's credentials and its own
 * parameters, then hands it to bytes(), which makes the call and decodes the result. The version
 * query decodes text and so makes its call directly. The shared binding also maps the service's
 * typed faults to the Exception class.
 */
#include "services/report/kuv_web_report.h"

namespace KuvWebReportService {
namespace {

// The detail of type "Exception" in the service namespace, by element or by xsi:type.
const soap::Node *exceptionDetail(const soap::Fault &fault)
{
    return soap::faultDetailOfType(fault, QString::fromLatin1(serviceNamespace), QLatin1String(Exception2::soapType));
}

soap::Binding makeBinding()
{
    soap::Binding b;
    b.ns = QString::fromLatin1(serviceNamespace);
    b.version = soap::Version::Soap11;
    b.style = soap::Style::DocumentLiteral;
    b.qualified = false;
    // Throws only for a fault with the service's own detail. Otherwise it returns, leaving the
    // fault to the code that called the handler.
    b.raiseFault = [](const soap::Fault &fault) {
        const soap::Node *detail = exceptionDetail(fault);
        if (!detail)
            return;
        // Exception2 is the plain record the decoder can fill; Exception is the class that is
        // thrown and also carries the whole fault.
        const Exception2 e = soap::Decoder(binding(), *fault.document).value<Exception2>(*detail);
        throw Exception(e.message.specified() ? e.message.value() : fault.text, fault);
    };
    return b;
}

} // namespace

const soap::Binding &binding()
{
    // Built on the first call and then shared. The handler inside it calls binding() again, but
    // only when a fault arrives, after this initialisation has ended.
    static const soap::Binding b = makeBinding();
    return b;
}

QByteArray KuvWebReport::bytes(const soap::Request &request)
{
    return m_client.invoke(m_address, request, m_options).result<QByteArray>();
}

QByteArray KuvWebReport::printDocFaraTip(const accessClass &accessPoint, const parametersClass &parametersClass)
{
    // From here on the parameter parametersClass hides the type of the same name.
    return bytes(soap::Request(binding(), QStringLiteral("printDocFaraTip"))
                     .add(QStringLiteral("accessPoint"), accessPoint)
                     .add(QStringLiteral("parametersClass"), parametersClass));
}

QByteArray KuvWebReport::printConfInstPlata(const accessClass &accessPoint, const parametersClassListaDocCuData &paramsCall)
{
    // Element names belong to the service's contract: this operation and printDoc name the second
    // part paramsCall, while printDocFaraTip names it parametersClass.
    return bytes(soap::Request(binding(), QStringLiteral("printConfInstPlata"))
                     .add(QStringLiteral("accessPoint"), accessPoint)
                     .add(QStringLiteral("paramsCall"), paramsCall));
}

QByteArray KuvWebReport::printDoc(const accessClass &accessPoint, const parametersClass &paramsCall)
{
    return bytes(soap::Request(binding(), QStringLiteral("printDoc"))
                     .add(QStringLiteral("accessPoint"), accessPoint)
                     .add(QStringLiteral("paramsCall"), paramsCall));
}

QByteArray KuvWebReport::printFoaieParcurs(const accessClass &accessPoint, const parametersClass &parametersClass)
{
    return bytes(soap::Request(binding(), QStringLiteral("printFoaieParcurs"))
                     .add(QStringLiteral("accessPoint"), accessPoint)
                     .add(QStringLiteral("parametersClass"), parametersClass));
}

QByteArray KuvWebReport::printRaportUnParam(const accessClass &accessPoint, const parametersClass &parametersClass)
{
    return bytes(soap::Request(binding(), QStringLiteral("printRaportUnParam"))
                     .add(QStringLiteral("accessPoint"), accessPoint)
                     .add(QStringLiteral("parametersClass"), parametersClass));
}

QByteArray KuvWebReport::printRaportDoiParam(const accessClass &accessPoint, const QString &pTitluRaport,
                                             const QString &pWhere)
{
    // The title and the condition travel as two plain strings, not inside a record.
    return bytes(soap::Request(binding(), QStringLiteral("printRaportDoiParam"))
                     .add(QStringLiteral("accessPoint"), accessPoint)
                     .add(QStringLiteral("pTitluRaport"), pTitluRaport)
                     .add(QStringLiteral("pWhere"), pWhere));
}

QByteArray KuvWebReport::printRaportDataList(const accessClass &accessPoint, const paramDataList &paramDataList)
{
    return bytes(soap::Request(binding(), QStringLiteral("printRaportDataList"))
                     .add(QStringLiteral("accessPoint"), accessPoint)
                     .add(QStringLiteral("paramDataList"), paramDataList));
}

QByteArray KuvWebReport::printRaportDataListOLD(const accessClass &accessPoint, const paramDataList &paramDataList)
{
    // Sends the same parts as printRaportDataList; only the operation name differs.
    return bytes(soap::Request(binding(), QStringLiteral("printRaportDataListOLD"))
                     .add(QStringLiteral("accessPoint"), accessPoint)
                     .add(QStringLiteral("paramDataList"), paramDataList));
}

QByteArray KuvWebReport::printSalRaportFaraParam(const accessClass &accessPoint)
{
    // The report is chosen by accessPoint alone, through its reportName.
    return bytes(soap::Request(binding(), QStringLiteral("printSalRaportFaraParam"))
                     .add(QStringLiteral("accessPoint"), accessPoint));
}

QString KuvWebReport::version()
{
    // Takes no credentials, unlike the print operations.
    return m_client.invoke(m_address, soap::Request(binding(), QStringLiteral("version")), m_options)
        .result<QString>();
}

} // namespace KuvWebReportService
