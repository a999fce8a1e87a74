// The Memex operations of the library's host: shipments and their labels over the courier's SOAP
// service, every message to and from it logged in the company database.

#include "db/dm_kuv.h"
#include "platform/convert.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "services/couriers/courier_basis.h"
#include "services/couriers/memex_soap.h"
#include "services/http/http_client.h"
#include "services/proc/frm_proc.h"

namespace services {

using namespace Qt::StringLiterals;
using namespace couriers;
namespace mx = ::couriers::memex;

namespace {

// Built anew from the settings each operation has just read, so no credentials are kept between
// calls.
mx::AuthToken authTokenOf(const CourierSettings &s)
{
    mx::AuthToken auth;
    auth.UserName = s.userName;
    auth.Password = s.userPass;
    return auth;
}

// The seven texts share one type, so the compiler can't catch two swapped arguments. The country
// is fixed as "RO" here, which is why CreateShipment leaves its country parameters unnamed;
// PointId and IsPrivatePerson stay unset.
mx::Location locationOf(const QString &name, const QString &address, const QString &city, const QString &postCode,
                        const QString &person, const QString &contact, const QString &email)
{
    mx::Location l;
    l.Name_ = name;
    l.Address = address;
    l.City = city;
    l.PostCode = postCode;
    l.CountryCode = u"RO"_s;
    l.Person = person;
    l.Contact = contact;
    l.Email = email;
    return l;
}

// Meant for an answer whose code is not zero: code 5 with the description "X" reads "CodErr: 5,
// DescriereErr: X".
QString refusalText(const mx::Response &r)
{
    return u"CodErr: "_s + QString::number(*r.responseCode) + u", DescriereErr: "_s + *r.responseDescription;
}

} // namespace

// The XML is bound as a parameter, so quotes inside it can't break the statement. The operation
// name is received but not stored.
void TfrmProc::HTTPRIO1_MemexBeforeExecute(const QString & /*MethodName*/, const QString &SOAPRequest)
{
    db::dmKUV().exec(db::Conn::pgConn, u"insert into log_soap_memex (actiune, xml) values (:actiune, :xml)"_s,
                     {{u"actiune"_s, u"Request"_s}, {u"xml"_s, SOAPRequest}});
}

void TfrmProc::HTTPRIO1_MemexAfterExecute(const QString & /*MethodName*/, const QString &SOAPResponse)
{
    db::dmKUV().exec(db::Conn::pgConn, u"insert into log_soap_memex (actiune, xml) values (:actiune, :xml)"_s,
                     {{u"actiune"_s, u"Response"_s}, {u"xml"_s, SOAPResponse}});
}

namespace {

// The service at the account's address, its messages logged through the host's hooks.
mx::ServiceObjectSoap memexService(TfrmProc &host, soap::Client &client, const CourierSettings &s, int timeoutMs)
{
    // The lambdas hold the host by reference, so it must outlive the client's use of them. They
    // are set before the service object exists, so its first call is already logged.
    client.setBeforeExecute([&host](const soap::Exchange &x, const QString &text) {
        host.HTTPRIO1_MemexBeforeExecute(x.operation, text);
    });
    client.setAfterExecute([&host](const soap::Exchange &x, const QString &text) {
        host.HTTPRIO1_MemexAfterExecute(x.operation, text);
    });
    // One timeout fills both fields of the call options.
    return mx::ServiceObjectSoap(client, s.serviceAddress(), soap::CallOptions{timeoutMs, timeoutMs});
}

} // namespace

void TfrmProc::CreateShipment(const QString &pServiceId, const QString &pShipToName, const QString &pShipToAddress,
                              const QString &pShipToCity, const QString &pShipToPostCode,
                              const QString & /*pShipToCountryCode*/, const QString &pShipToPerson,
                              const QString &pShipToContact, const QString &pShipToEmail, const QString &pShipFromName,
                              const QString &pShipFromAddress, const QString &pShipFromCity,
                              const QString &pShipFromPostCode, const QString & /*pShipFromCountryCode*/,
                              const QString &pShipFromPerson, const QString &pShipFromContact,
                              const QString &pShipFromEmail, const QString &pParcelWeight, const QString &pParcelD,
                              const QString &pParcelW, const QString &pParcelS, const QString &pNrParcels,
                              const QString &pAmount, const QString &pInsuranceAmount,
                              const QString &pContentDescription)
{
    // The account is the one stored under "Vanzari", whoever the sender is; awbMemex_print takes
    // its account from the caller instead.
    const CourierSettings s = readSettings(memex, u"Vanzari"_s);
    const mx::AuthToken auth = authTokenOf(s);

    mx::ShipmentRequest request;
    request.ShipTo = locationOf(pShipToName, pShipToAddress, pShipToCity, pShipToPostCode, pShipToPerson,
                                pShipToContact, pShipToEmail);
    request.ShipFrom = locationOf(pShipFromName, pShipFromAddress, pShipFromCity, pShipFromPostCode, pShipFromPerson,
                                  pShipFromContact, pShipFromEmail);
    request.ServiceId = platform::strToInt(pServiceId);
    mx::Parcel parcel;
    parcel.Type_ = mx::ParcelType::Package_;
    parcel.Weight = soap::Decimal::fromText(pParcelWeight);
    parcel.D = soap::Decimal::fromText(pParcelD);
    parcel.W = soap::Decimal::fromText(pParcelW);
    parcel.S = soap::Decimal::fromText(pParcelS);
    // The count repeats one parcel: "3" with weight "2" sends three equal parcels of 2 each, not 2
    // shared between them. Zero or a negative count sends an empty array.
    const int parcels = platform::strToInt(pNrParcels);
    soap::Array<mx::Parcel> all;
    for (int i = 0; i < parcels; ++i)
        all << parcel;
    request.Parcels = all;
    request.COD.get().Amount = soap::Decimal::fromText(pAmount);
    request.InsuranceAmount = soap::Decimal::fromText(pInsuranceAmount);
    request.ContentDescription = pContentDescription;

    // Declared outside the try so that the refusal check below stays outside it too; a refusal
    // thrown inside would be caught and wrapped a second time with "Eroare".
    mx::CreateShipmentResponse answer;
    try {
        mx::ServiceObjectSoap service = memexService(*this, HTTPRIO1_Memex, s, memexTimeoutMs);
        answer = service.CreateShipment(auth, request);
    } catch (const std::exception &) {
        throw CourierError(u"Eroare "_s + platform::exceptionText(std::current_exception()));
    }
    if (*answer.responseCode != 0)
        throw CourierError(refusalText(answer));
    // Both throws come before this line, so a failed call leaves the previous number in place.
    vPackageNoMemex = *answer.PackageNo;
    platform::showMessage(u"AWB: "_s + vPackageNoMemex);
}

// Unlike CreateShipment, nothing derived from std::exception leaves this method: failures end in a
// message box and a refusal in a plain message.
void TfrmProc::awbMemex_print(const QString &clientDen, const QString &awb)
{
    try {
        const CourierSettings s = readSettings(memex, clientDen);
        mx::GetLabelRequest request;
        // The service takes a list of numbers; one is sent. LabelFormat is left unset.
        request.PackageNo = soap::Array<QString>{awb};
        mx::ServiceObjectSoap service = memexService(*this, HTTPRIO1_Memex, s, memexTimeoutMs);
        const mx::GetLabelResponse answer = service.GetLabel(authTokenOf(s), request);
        if (*answer.responseCode != 0) {
            platform::showMessage(refusalText(answer));
            return;
        }
        const soap::Array<mx::Label_> labels = *answer.LabelData;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // The index keeps the labels of one answer apart: two labels become awb_memex0.pdf and
            // awb_memex1.pdf. The next print uses the same names again.
            const QString fileName = platform::tempFolder() + u"awb_memex"_s + QString::number(i) + u".pdf"_s;
            http::saveBody(*labels.at(i).MimeData, fileName);
            platform::shell().execute(nullptr, u"open"_s, fileName);
        }
    } catch (const std::exception &) {
        reportFailure(FailureStyle::MessageBox, platform::exceptionText(std::current_exception()));
    }
}

} // namespace services
