/*
 * Turns each operation of the courier's SOAP service into one typed call. An operation builds a
 * request from the shared binding, adds its parameters under their XML names and passes it to
 * invoke, which sends it to the object's address and reads the result as the type asked for. The
 * object remembers no token: LoginUser returns it and the caller hands it to the other operations.
 * Parameters are sent as given, with no check here, and errors from the client pass through to the
 * caller.
 */
#include "services/couriers/urgent_curier_soap.h"

namespace couriers::urgentcurier {

// Built anew on each call and returned by value, so a caller may change its copy without touching
// other requests.
soap::Binding integrationServiceBinding()
{
    soap::Binding b;
    b.ns = QString::fromLatin1(serviceNamespace);
    b.version = soap::Version::Soap12;
    b.style = soap::Style::DocumentLiteral;
    // Puts the parameter elements in the service's namespace along with the operation; in
    // document/literal SOAP an element with the wrong namespace is a different element.
    b.qualified = true;
    return b;
}

namespace {

// Starts the request for one operation. The name given here also decides the action and, in
// invoke, the result's element, so it must match the service's spelling, capitals included.
soap::Request request(const char *operation)
{
    soap::Request r(integrationServiceBinding(), QString::fromLatin1(operation));
    // The action is the namespace, a slash and the operation: "UrgentCurier/LoginUser" for
    // LoginUser.
    r.soapAction = QString::fromLatin1(serviceNamespace) + QLatin1Char('/') + r.operation();
    return r;
}

// The element name shared by the operations that take a token. XML names are case-sensitive, so
// "token" would be another element.
const QString kToken = QStringLiteral("Token");

} // namespace

// Sends the request and reads the element named after the operation plus "Result", such as
// "LoginUserResult", as the type Result. The type is given by hand at each call, and nothing at
// compile time ties it to the operation's name.
template <typename Result>
Result IntegrationServiceSoap::invoke(soap::Request &request)
{
    return m_client.invoke(m_address, request, m_options).result<Result>(request.operation() + QStringLiteral("Result"));
}

// The one operation without a Token element. The string it returns is what the others expect as
// their first parameter.
QString IntegrationServiceSoap::LoginUser(const QString &Username, const QString &Password)
{
    soap::Request r = request("LoginUser");
    // The element names are spelled out here, apart from the C++ parameters, so renaming a
    // parameter doesn't change the message.
    r.add(QStringLiteral("Username"), Username).add(QStringLiteral("Password"), Password);
    return invoke<QString>(r);
}

// Asks the service each time; no earlier answer is kept.
bool IntegrationServiceSoap::CheckToken(const QString &Token)
{
    soap::Request r = request("CheckToken");
    r.add(kToken, Token);
    return invoke<bool>(r);
}

soap::Array<Country> IntegrationServiceSoap::GetCountries(const QString &Token)
{
    soap::Request r = request("GetCountries");
    r.add(kToken, Token);
    return invoke<soap::Array<Country>>(r);
}

// The country can be given by id, by name or by both. Both elements are added as they come, and
// nothing here checks that they agree.
soap::Array<County> IntegrationServiceSoap::GetCounties(const QString &Token, const soap::Nillable<int> &CountryId,
                                                        const QString &CountryName)
{
    soap::Request r = request("GetCounties");
    r.add(kToken, Token).add(QStringLiteral("CountryId"), CountryId).add(QStringLiteral("CountryName"), CountryName);
    return invoke<soap::Array<County>>(r);
}

// Four values narrow the search, county before country. Two are ids and two are names, so the
// compiler won't notice the names being swapped.
soap::Array<Locality> IntegrationServiceSoap::GetLocalities(const QString &Token, const soap::Nillable<int> &CountyId,
                                                            const QString &CountyName, const soap::Nillable<int> &CountryId,
                                                            const QString &CountryName)
{
    soap::Request r = request("GetLocalities");
    r.add(kToken, Token)
        .add(QStringLiteral("CountyId"), CountyId)
        .add(QStringLiteral("CountyName"), CountyName)
        .add(QStringLiteral("CountryId"), CountryId)
        .add(QStringLiteral("CountryName"), CountryName);
    return invoke<soap::Array<Locality>>(r);
}

// Takes names alone, with no id, and returns one Locality instead of a list.
Locality IntegrationServiceSoap::GetLocalityDetails(const QString &Token, const QString &CountyName,
                                                    const QString &LocalityName)
{
    soap::Request r = request("GetLocalityDetails");
    r.add(kToken, Token).add(QStringLiteral("CountyName"), CountyName).add(QStringLiteral("LocalityName"), LocalityName);
    return invoke<Locality>(r);
}

// Streets are asked for by locality id alone; GetLocalities and GetLocalityDetails return that id.
soap::Array<Street> IntegrationServiceSoap::GetStreets(const QString &Token, const soap::Nillable<int> &LocalityId)
{
    soap::Request r = request("GetStreets");
    r.add(kToken, Token).add(QStringLiteral("LocalityId"), LocalityId);
    return invoke<soap::Array<Street>>(r);
}

// Returns Location, the same type an Awb uses for its sender and recipient.
soap::Array<Location> IntegrationServiceSoap::GetPickupLocations(const QString &Token)
{
    soap::Request r = request("GetPickupLocations");
    r.add(kToken, Token);
    return invoke<soap::Array<Location>>(r);
}

// Prices a shipment without an Awb: the values that matter are passed one by one, under the names
// the Awb members have. Three neighbouring integers and three neighbouring decimals share their
// types, so a swapped pair compiles and gives the cost of another shipment.
ShippingCost IntegrationServiceSoap::CalculateShipping(
    const QString &Token, const soap::Nillable<int> &FromLocalityId, const QString &FromCountyName,
    const QString &FromLocalityName, const soap::Nillable<int> &ToLocalityId, const QString &ToCountyName,
    const QString &ToLocalityName, int Parcels, int Envelopes, int TotalWeight, const soap::Decimal &DeclaredValue,
    const soap::Decimal &CashRepayment, const soap::Decimal &BankRepayment, const QString &OtherRepayment,
    bool OpenPackage, const soap::Nillable<int> &PriceTableId)
{
    soap::Request r = request("CalculateShipping");
    r.add(kToken, Token)
        .add(QStringLiteral("FromLocalityId"), FromLocalityId)
        .add(QStringLiteral("FromCountyName"), FromCountyName)
        .add(QStringLiteral("FromLocalityName"), FromLocalityName)
        .add(QStringLiteral("ToLocalityId"), ToLocalityId)
        .add(QStringLiteral("ToCountyName"), ToCountyName)
        .add(QStringLiteral("ToLocalityName"), ToLocalityName)
        .add(QStringLiteral("Parcels"), Parcels)
        .add(QStringLiteral("Envelopes"), Envelopes)
        .add(QStringLiteral("TotalWeight"), TotalWeight)
        .add(QStringLiteral("DeclaredValue"), DeclaredValue)
        .add(QStringLiteral("CashRepayment"), CashRepayment)
        .add(QStringLiteral("BankRepayment"), BankRepayment)
        .add(QStringLiteral("OtherRepayment"), OtherRepayment)
        .add(QStringLiteral("OpenPackage"), OpenPackage)
        .add(QStringLiteral("PriceTableId"), PriceTableId);
    return invoke<ShippingCost>(r);
}

// The PriceTableId of an entry is the kind of id that CalculateShipping and Awb carry.
soap::Array<PriceTable> IntegrationServiceSoap::GetPriceTables(const QString &Token)
{
    soap::Request r = request("GetPriceTables");
    r.add(kToken, Token);
    return invoke<soap::Array<PriceTable>>(r);
}

// Sends the whole Awb as one nested element. awbUrgentCurier_ins takes the returned string as the
// shipment's number.
QString IntegrationServiceSoap::NewAwb(const QString &Token, const Awb &Awb)
{
    soap::Request r = request("NewAwb");
    // Inside the body Awb means the parameter, which hides the type of that name.
    r.add(kToken, Token).add(QStringLiteral("Awb"), Awb);
    return invoke<QString>(r);
}

// NewAwb with a pickup interval added. The two dates aren't compared here, so an end before the
// start is sent as it is.
QString IntegrationServiceSoap::NewAwbPickup(const QString &Token, const Awb &Awb, const QDateTime &PickupStartDate,
                                             const QDateTime &PickupEndDate)
{
    soap::Request r = request("NewAwbPickup");
    r.add(kToken, Token)
        .add(QStringLiteral("Awb"), Awb)
        .add(QStringLiteral("PickupStartDate"), PickupStartDate)
        .add(QStringLiteral("PickupEndDate"), PickupEndDate);
    return invoke<QString>(r);
}

// One bool answers for the whole list, so with several codes a false doesn't tell which one was
// refused. awbUrgentCurier_del passes a single code.
bool IntegrationServiceSoap::DeleteAwb(const QString &Token, const soap::Array<QString> &BarCodes)
{
    soap::Request r = request("DeleteAwb");
    r.add(kToken, Token).add(QStringLiteral("BarCodes"), BarCodes);
    return invoke<bool>(r);
}

// LocationId may be left nil, while both ends of the pickup interval are plain values the caller
// has to supply.
int IntegrationServiceSoap::SendOrder(const QString &Token, const soap::Nillable<int> &LocationId,
                                      const QDateTime &PickupStartDate, const QDateTime &PickupEndDate)
{
    soap::Request r = request("SendOrder");
    r.add(kToken, Token)
        .add(QStringLiteral("LocationId"), LocationId)
        .add(QStringLiteral("PickupStartDate"), PickupStartDate)
        .add(QStringLiteral("PickupEndDate"), PickupEndDate);
    return invoke<int>(r);
}

// The bytes of one document for all the codes passed. awbUrgentCurier_print saves them unchanged
// as a PDF file.
QByteArray IntegrationServiceSoap::PrintLabels(const QString &Token, const soap::Array<QString> &BarCodes)
{
    soap::Request r = request("PrintLabels");
    r.add(kToken, Token).add(QStringLiteral("BarCodes"), BarCodes);
    return invoke<QByteArray>(r);
}

// Works from an order's id, where PrintLabels takes bar codes.
QByteArray IntegrationServiceSoap::PrintSummary(const QString &Token, int OrderId)
{
    soap::Request r = request("PrintSummary");
    r.add(kToken, Token).add(QStringLiteral("OrderId"), OrderId);
    return invoke<QByteArray>(r);
}

// Returns the shipments themselves; GetCurrentOrders returns order summaries and takes no
// location.
soap::Array<Awb> IntegrationServiceSoap::GetCurrentOrder(const QString &Token, const soap::Nillable<int> &LocationId)
{
    soap::Request r = request("GetCurrentOrder");
    r.add(kToken, Token).add(QStringLiteral("LocationId"), LocationId);
    return invoke<soap::Array<Awb>>(r);
}

soap::Array<AwbOrder> IntegrationServiceSoap::GetCurrentOrders(const QString &Token)
{
    soap::Request r = request("GetCurrentOrders");
    r.add(kToken, Token);
    return invoke<soap::Array<AwbOrder>>(r);
}

// Returns one page per call, so a caller that wants the full history has to ask again with another
// PageNumber.
soap::Array<AwbOrder> IntegrationServiceSoap::GetOrderHistory(const QString &Token, int ItemsPerPage, int PageNumber,
                                                              const soap::Nillable<int> &LocationId)
{
    soap::Request r = request("GetOrderHistory");
    r.add(kToken, Token)
        .add(QStringLiteral("ItemsPerPage"), ItemsPerPage)
        .add(QStringLiteral("PageNumber"), PageNumber)
        .add(QStringLiteral("LocationId"), LocationId);
    return invoke<soap::Array<AwbOrder>>(r);
}

// Gives the shipments behind an AwbOrder, which carries only their count.
soap::Array<Awb> IntegrationServiceSoap::GetAwbsByOrderId(const QString &Token, int OrderId)
{
    soap::Request r = request("GetAwbsByOrderId");
    r.add(kToken, Token).add(QStringLiteral("OrderId"), OrderId);
    return invoke<soap::Array<Awb>>(r);
}

// Takes one code as a plain string, not the array that DeleteAwb, PrintLabels and GetAwbTrace
// expect.
Awb IntegrationServiceSoap::GetAwbByBarcode(const QString &Token, const QString &BarCode)
{
    soap::Request r = request("GetAwbByBarcode");
    r.add(kToken, Token).add(QStringLiteral("BarCode"), BarCode);
    return invoke<Awb>(r);
}

// The nested array keeps the parcels of each shipment together, so the outer size counts shipments
// and the inner one parcels.
soap::Array<soap::Array<Package_>> IntegrationServiceSoap::GetAwbTrace(const QString &Token,
                                                                       const soap::Array<QString> &BarCodes)
{
    soap::Request r = request("GetAwbTrace");
    r.add(kToken, Token).add(QStringLiteral("BarCodes"), BarCodes);
    return invoke<soap::Array<soap::Array<Package_>>>(r);
}

} // namespace couriers::urgentcurier
