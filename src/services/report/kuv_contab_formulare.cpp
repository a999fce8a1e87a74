/*
 * Calls the accounting-forms web service over SOAP and builds the address its requests go to. Each
 * operation puts its arguments into a request under the shared binding, sends it through the
 * client and decodes the result. A fault whose detail has the service's Exception type becomes a
 * C++ exception in the binding's fault handler. The address is made from the host kept in
 * serviceHost(), or from the login state while that is empty.
 */
#include "services/report/kuv_contab_formulare.h"

#include "shell/login_state.h"

namespace KuvContabFormulareWebService1 {
namespace {

struct ExceptionDetail {
    soap::Optional<QString> message;

    static constexpr const char *soapType = "Exception";
    static constexpr auto soapFields = std::make_tuple(soap::field("message", &ExceptionDetail::message));
};

const soap::Node *exceptionDetail(const soap::Fault &fault)
{
    return soap::faultDetailOfType(fault, QString::fromLatin1(serviceNamespace), QLatin1String(ExceptionDetail::soapType));
}

soap::Binding makeBinding()
{
    soap::Binding b;
    b.ns = QString::fromLatin1(serviceNamespace);
    b.version = soap::Version::Soap11;
    b.style = soap::Style::DocumentLiteral;
    b.qualified = false;
    b.raiseFault = [](const soap::Fault &fault) {
        const soap::Node *detail = exceptionDetail(fault);
        if (!detail)
            return;
        // binding() is called when a fault arrives, by which time its static is built; calling it
        // while makeBinding() still runs would re-enter that initialisation.
        const ExceptionDetail e = soap::Decoder(binding(), *fault.document).value<ExceptionDetail>(*detail);
        // A detail without a message falls back to the fault's own text.
        throw Exception(e.message.specified() ? e.message.value() : fault.text, fault);
    };
    return b;
}

} // namespace

const soap::Binding &binding()
{
    static const soap::Binding b = makeBinding();
    return b;
}

QString KuvContabFormulareWebService::hello(const QString &name)
{
    return m_client.invoke(m_address, soap::Request(binding(), QStringLiteral("hello")).add(QStringLiteral("name"), name),
                           m_options)
        .result<QString>();
}

QByteArray KuvContabFormulareWebService::bilantScurt(const QString &user, const QString &pass, const QString &dataBase,
                                                     int an, const QString &perioada)
{
    return m_client
        .invoke(m_address,
                soap::Request(binding(), QStringLiteral("bilantScurt"))
                    .add(QStringLiteral("user"), user)
                    .add(QStringLiteral("pass"), pass)
                    .add(QStringLiteral("dataBase"), dataBase)
                    .add(QStringLiteral("an"), an)
                    .add(QStringLiteral("perioada"), perioada),
                m_options)
        .result<QByteArray>();
}

QString &serviceHost()
{
    // Callers set the host through the returned reference; service objects already built keep the
    // address they were given.
    static QString host;
    return host;
}

QUrl serviceAddress()
{
    QUrl url;
    if (serviceHost().isEmpty()) {
        // the report server's host, without its port
        url = QUrl(QStringLiteral("http://") + shell::gl().glJas_ip);
        url.setPort(-1);
    } else {
        url = QUrl(QStringLiteral("http://") + serviceHost());
    }
    url.setScheme(QStringLiteral("http"));
    // A host of "srv" gets port 8080 here, while "srv:9090" keeps 9090.
    if (url.port() < 0)
        url.setPort(servicePort);
    const QString path = QString::fromLatin1(servicePath);
    // Path and query are set apart because setPath would encode the "?" as %3F.
    url.setPath(path.section(QLatin1Char('?'), 0, 0));
    url.setQuery(path.section(QLatin1Char('?'), 1));
    return url;
}

} // namespace KuvContabFormulareWebService1
