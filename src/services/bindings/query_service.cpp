/*
 * Turns each operation of the company query service into a SOAP request and decodes the answer
 * into the type the caller gets. Every method follows one path: it makes a binding from the
 * configured namespace, adds its own parameters, and passes the request to call(), which appends
 * the credentials and sends it. Faults whose detail is of a known type are raised as C++
 * exceptions by the hook that the binding carries. The namespace is shared by the whole program
 * and must be set before the first call, or every operation raises an error.
 */
#include "services/bindings/query_service.h"

namespace bindings {
namespace {

// Throws Exception when the fault carries a detail of the type Detail, and otherwise returns
// quietly so that the caller can try the next type. Detail::soapType gives the name to look for,
// in the namespace of the binding.
template <typename Exception, typename Detail>
void raiseIfDetail(const soap::Binding &binding, const soap::Fault &fault)
{
    const soap::Node *node = soap::faultDetailOfType(fault, binding.ns, QLatin1String(Detail::soapType));
    if (!node)
        return;
    // The node belongs to the fault's document, so the decoder gets that same document. The detail
    // is decoded into a value of its own, which goes into the exception along with the fault.
    const Detail detail = soap::Decoder(binding, *fault.document).value<Detail>(*node);
    // The message is the fault's text, or its code when the service sent no text, so that the
    // operator sees at least the code.
    throw Exception(fault.text.isEmpty() ? fault.code : fault.text, fault, detail);
}

const QString op(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

// The reference is writable: the configuration assigns through it. There is no lock, so set it
// before calls start on other threads.
QString &queryServiceNamespace()
{
    static QString ns;
    return ns;
}

// Built anew for each operation, so a changed namespace takes effect with the next call, while a
// request already made keeps the one it was built with.
soap::Binding queryServiceBinding()
{
    if (queryServiceNamespace().isEmpty())
        throw platform::KuvError(QStringLiteral("Spatiul de nume al serviciului QueryService nu este configurat"));
    soap::Binding b;
    b.ns = queryServiceNamespace();
    b.version = soap::Version::Soap11;
    b.style = soap::Style::DocumentLiteral;
    b.qualified = false;
    // The hook keeps its own copy of the namespace, because b is gone once this function has
    // returned. Inside it a plain binding without a hook is enough, as it serves only to find and
    // decode the detail.
    b.raiseFault = [ns = b.ns](const soap::Fault &fault) {
        soap::Binding plain;
        plain.ns = ns;
        // The types are tried in turn and the first match throws, so at most one exception comes
        // out. If none of the four matches, the hook returns normally.
        raiseIfDetail<InsufficientFundsException, InsufficientFundsException2>(plain, fault);
        raiseIfDetail<InvalidInputException, InvalidInputException2>(plain, fault);
        raiseIfDetail<LoginFailedException, LoginFailedException2>(plain, fault);
        raiseIfDetail<ProcessingErrorException, ProcessingErrorException2>(plain, fault);
    };
    return b;
}

// Adds the credentials after the parameters that the operation has already put in, so they are the
// last two elements of each request. The request itself is changed: passing the same one twice
// would add them twice.
soap::Response QueryService::call(soap::Request &request, const QString &username, const QString &password)
{
    request.add(QStringLiteral("username"), username).add(QStringLiteral("password"), password);
    return m_client.invoke(m_address, request, m_options);
}

// The template for the searches by name: the parameters go out in the order of the add() calls,
// and matchingRule, county and pageNumber are passed on as given, with no check here. One call
// fetches one page; the caller asks for further pages itself.
searchResults QueryService::searchCompaniesByName(const QString &name, const QString &matchingRule,
                                                  const QString &county, int pageNumber, const QString &username,
                                                  const QString &password)
{
    soap::Request r(queryServiceBinding(), op("searchCompaniesByName"));
    r.add(QStringLiteral("name"), name)
        .add(QStringLiteral("matchingRule"), matchingRule)
        .add(QStringLiteral("county"), county)
        .add(QStringLiteral("pageNumber"), pageNumber);
    return call(r, username, password).result<searchResults>();
}

QString QueryService::getServiceVersion(const QString &username, const QString &password)
{
    soap::Request r(queryServiceBinding(), op("getServiceVersion"));
    return call(r, username, password).result<QString>();
}

// The parameter dataRequest has the same name as its type and hides it inside the body. It goes
// into the request as a nested object, beside the company's id.
recomPrice QueryService::getDataPrice(const QString &recomCompanyId, const dataRequest &dataRequest,
                                      const QString &username, const QString &password)
{
    soap::Request r(queryServiceBinding(), op("getDataPrice"));
    r.add(QStringLiteral("recomCompanyId"), recomCompanyId).add(QStringLiteral("dataRequest"), dataRequest);
    return call(r, username, password).result<recomPrice>();
}

// The reply is dropped because there is no value to return; a failure shows only as an exception
// from call().
void QueryService::switchDataSource(const QString &username, const QString &password)
{
    soap::Request r(queryServiceBinding(), op("switchDataSource"));
    call(r, username, password);
}

// birthDate is text and is sent as it came, so the caller must already have it in the form the
// service expects.
searchResults QueryService::searchCompaniesByAdministratorPersonName(const QString &name, const QString &matchingRule,
                                                                     const QString &birthDate, const QString &county,
                                                                     int pageNumber, const QString &username,
                                                                     const QString &password)
{
    soap::Request r(queryServiceBinding(), op("searchCompaniesByAdministratorPersonName"));
    r.add(QStringLiteral("name"), name)
        .add(QStringLiteral("matchingRule"), matchingRule)
        .add(QStringLiteral("birthDate"), birthDate)
        .add(QStringLiteral("county"), county)
        .add(QStringLiteral("pageNumber"), pageNumber);
    return call(r, username, password).result<searchResults>();
}

searchResults QueryService::searchCompaniesByAdministratorCompanyName(const QString &name, const QString &matchingRule,
                                                                      const QString &county, int pageNumber,
                                                                      const QString &username, const QString &password)
{
    soap::Request r(queryServiceBinding(), op("searchCompaniesByAdministratorCompanyName"));
    r.add(QStringLiteral("name"), name)
        .add(QStringLiteral("matchingRule"), matchingRule)
        .add(QStringLiteral("county"), county)
        .add(QStringLiteral("pageNumber"), pageNumber);
    return call(r, username, password).result<searchResults>();
}

QString QueryService::getDataSourceNameList(const QString &username, const QString &password)
{
    soap::Request r(queryServiceBinding(), op("getDataSourceNameList"));
    return call(r, username, password).result<QString>();
}

// Takes the same two parameters as getDataPrice(), so one dataRequest can be priced first and then
// fetched.
company QueryService::getData(const QString &recomCompanyId, const dataRequest &dataRequest, const QString &username,
                              const QString &password)
{
    soap::Request r(queryServiceBinding(), op("getData"));
    r.add(QStringLiteral("recomCompanyId"), recomCompanyId).add(QStringLiteral("dataRequest"), dataRequest);
    return call(r, username, password).result<company>();
}

// A search by code has no matching rule, county or page number, so the whole answer comes from a
// single call.
searchResults QueryService::searchCompaniesByFiscalCode(const QString &fiscalCode, const QString &username,
                                                        const QString &password)
{
    soap::Request r(queryServiceBinding(), op("searchCompaniesByFiscalCode"));
    r.add(QStringLiteral("fiscalCode"), fiscalCode);
    return call(r, username, password).result<searchResults>();
}

QString QueryService::getCurrentDataSourceName(const QString &username, const QString &password)
{
    soap::Request r(queryServiceBinding(), op("getCurrentDataSourceName"));
    return call(r, username, password).result<QString>();
}

// Sends the same parameters as the search by administrator person; only the operation name
// differs, so a change to one usually concerns the other.
searchResults QueryService::searchCompaniesByAssociatePersonName(const QString &name, const QString &matchingRule,
                                                                 const QString &birthDate, const QString &county,
                                                                 int pageNumber, const QString &username,
                                                                 const QString &password)
{
    soap::Request r(queryServiceBinding(), op("searchCompaniesByAssociatePersonName"));
    r.add(QStringLiteral("name"), name)
        .add(QStringLiteral("matchingRule"), matchingRule)
        .add(QStringLiteral("birthDate"), birthDate)
        .add(QStringLiteral("county"), county)
        .add(QStringLiteral("pageNumber"), pageNumber);
    return call(r, username, password).result<searchResults>();
}

// The company variant has no birthDate, which leaves the parameters of searchCompaniesByName().
searchResults QueryService::searchCompaniesByAssociateCompanyName(const QString &name, const QString &matchingRule,
                                                                  const QString &county, int pageNumber,
                                                                  const QString &username, const QString &password)
{
    soap::Request r(queryServiceBinding(), op("searchCompaniesByAssociateCompanyName"));
    r.add(QStringLiteral("name"), name)
        .add(QStringLiteral("matchingRule"), matchingRule)
        .add(QStringLiteral("county"), county)
        .add(QStringLiteral("pageNumber"), pageNumber);
    return call(r, username, password).result<searchResults>();
}

// Like the search by fiscal code, it sends one parameter and the number goes out as typed, without
// any normalising.
searchResults QueryService::searchCompaniesByRegistrationNumber(const QString &registrationNumber,
                                                                const QString &username, const QString &password)
{
    soap::Request r(queryServiceBinding(), op("searchCompaniesByRegistrationNumber"));
    r.add(QStringLiteral("registrationNumber"), registrationNumber);
    return call(r, username, password).result<searchResults>();
}

// The first element is called "oldName" here, not "name" as in the other searches by name, so the
// body cannot simply be shared with them.
searchResults QueryService::searchCompaniesByOldName(const QString &oldName, const QString &matchingRule,
                                                     const QString &county, int pageNumber, const QString &username,
                                                     const QString &password)
{
    soap::Request r(queryServiceBinding(), op("searchCompaniesByOldName"));
    r.add(QStringLiteral("oldName"), oldName)
        .add(QStringLiteral("matchingRule"), matchingRule)
        .add(QStringLiteral("county"), county)
        .add(QStringLiteral("pageNumber"), pageNumber);
    return call(r, username, password).result<searchResults>();
}

} // namespace bindings
