/*
 * Turns each typed operation of the Memex service into one SOAP call. The public methods differ in
 * their answer type, operation name and parameter name, and all pass through the private template
 * call, which builds the request, sends it through the shared client and reads the result element.
 * The binding is rebuilt for each call from a namespace held for the whole process, so that
 * namespace must be set before the first call.
 */
#include "services/couriers/memex_soap.h"

namespace couriers::memex {

// The static lives as long as the process, and callers get a reference to it: assigning to the
// result sets the namespace for every later call.
QString &serviceObjectNamespace()
{
    static QString ns;
    return ns;
}

// Stops a call with a clear error before anything is sent, since both the binding and the SOAP
// action depend on the namespace.
soap::Binding serviceObjectBinding()
{
    if (serviceObjectNamespace().isEmpty())
        throw platform::KuvError(QStringLiteral("Spatiul de nume al serviciului ServiceObjectSoap nu este configurat"));
    soap::Binding b;
    b.ns = serviceObjectNamespace();
    b.version = soap::Version::Soap12;
    b.style = soap::Style::DocumentLiteral;
    b.qualified = true;
    return b;
}

template <typename Answer, typename Parameter>
Answer ServiceObjectSoap::call(const char *operation, const AuthToken &authToken, const char *parameterName,
                               const Parameter *parameter)
{
    const soap::Binding b = serviceObjectBinding();
    soap::Request r(b, QString::fromLatin1(operation));
    // Plain joining, so the namespace has to end in "/"; without it the operation name would run
    // into the last part of the namespace.
    r.soapAction = b.ns + r.operation();
    r.add(QStringLiteral("authToken"), authToken);
    // A null parameter means the operation takes credentials alone; the name is not read in that
    // case.
    if (parameter)
        r.add(QString::fromLatin1(parameterName), *parameter);
    // The answer is read from an element named after the operation: "GetLabel" gives
    // "GetLabelResult". Its responseCode is not examined here, so callers must check it.
    return m_client.invoke(m_address, r, m_options).result<Answer>(r.operation() + QStringLiteral("Result"));
}

GetTrackingResponse ServiceObjectSoap::GetTracking(const AuthToken &authToken, const QString &packageNo)
{
    return call<GetTrackingResponse>("GetTracking", authToken, "packageNo", &packageNo);
}

CreateShipmentResponse ServiceObjectSoap::CreateShipment(const AuthToken &authToken, const ShipmentRequest &shipmentRequest)
{
    return call<CreateShipmentResponse>("CreateShipment", authToken, "shipmentRequest", &shipmentRequest);
}

GetLabelResponse ServiceObjectSoap::GetLabel(const AuthToken &authToken, const GetLabelRequest &getLabelRequest)
{
    return call<GetLabelResponse>("GetLabel", authToken, "getLabelRequest", &getLabelRequest);
}

GetAvailableServicesResponse ServiceObjectSoap::GetAvailableServices(const AuthToken &authToken,
                                                                     const GetAvailableServicesRequest &request)
{
    // The text is the name that travels, so it stays in full although the C++ parameter is just
    // called request.
    return call<GetAvailableServicesResponse>("GetAvailableServices", authToken, "getAvailableServicesRequest", &request);
}

CallPickupResponse ServiceObjectSoap::CallPickup(const AuthToken &authToken, const CallPickupRequest &callPickupRequest)
{
    return call<CallPickupResponse>("CallPickup", authToken, "callPickupRequest", &callPickupRequest);
}

GetManifestResponse ServiceObjectSoap::GetManifest(const AuthToken &authToken, const GetManifestRequest &getManifestRequest)
{
    return call<GetManifestResponse>("GetManifest", authToken, "getManifestRequest", &getManifestRequest);
}

CancelShipmentResponse ServiceObjectSoap::CancelShipment(const AuthToken &authToken,
                                                         const CancelShipmentRequest &cancelShipmentRequest)
{
    return call<CancelShipmentResponse>("CancelShipment", authToken, "cancelShipmentRequest", &cancelShipmentRequest);
}

GetAvailablePickupsResponse ServiceObjectSoap::GetAvailablePickups(const AuthToken &authToken,
                                                                   const GetAvailablePickupsRequest &request)
{
    return call<GetAvailablePickupsResponse>("GetAvailablePickups", authToken, "getAvailablePickupsRequest", &request);
}

GetReturnLabelResponse ServiceObjectSoap::GetReturnLabel(const AuthToken &authToken,
                                                         const GetReturnLabelRequest &getReturnLabelRequest)
{
    return call<GetReturnLabelResponse>("GetReturnLabel", authToken, "getReturnLabelRequest", &getReturnLabelRequest);
}

GetCodReportResponse ServiceObjectSoap::GetCodReport(const AuthToken &authToken, const GetCodReportRequest &getCodReportRequest)
{
    return call<GetCodReportResponse>("GetCodReport", authToken, "getCodReportRequest", &getCodReportRequest);
}

GetPointsListResponse ServiceObjectSoap::GetPointsList(const AuthToken &authToken)
{
    // A bare nullptr gives the compiler no Parameter type to deduce, so int is named as a filler.
    // No int is sent, but the type must still be one that Request::add accepts, because that
    // branch is compiled.
    return call<GetPointsListResponse, int>("GetPointsList", authToken, nullptr, nullptr);
}

} // namespace couriers::memex
