// The Urgent Curier operations of the library's host: shipments, their labels and their deletion
// over the courier's SOAP service, each call made with the token of a fresh login.

#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/messages.h"
#include "platform/shell.h"
#include "services/couriers/courier_basis.h"
#include "services/couriers/urgent_curier_soap.h"
#include "services/http/http_client.h"
#include "services/proc/frm_proc.h"

#include <QLocale>

namespace services {

using namespace Qt::StringLiterals;
using namespace couriers;
namespace uc = ::couriers::urgentcurier;

namespace {

// The service at the account's address, every wait bounded.
uc::IntegrationServiceSoap urgentService(soap::Client &client, const CourierSettings &s, int timeoutMs)
{
    // One limit fills both members of CallOptions. The returned object keeps a reference to
    // client, which must outlive it.
    return uc::IntegrationServiceSoap(client, s.address(QString()), soap::CallOptions{timeoutMs, timeoutMs});
}

// An amount as a decimal with "." whatever the process locale: the shortest text that reads back
// as the same number ("1234.5", "0.1", "0").
soap::Decimal decimalOf(double value)
{
    // The 'f' format never writes an exponent, which an XML Schema decimal doesn't allow:
    // 0.0000001 stays "0.0000001" where 'g' would give "1e-07".
    return soap::Decimal::fromText(QString::number(value, 'f', QLocale::FloatingPointShortest));
}

} // namespace

// Logs in, fills a shipment, sends it and records the number returned. Settings are read outside
// both try blocks, so their errors pass on unchanged, while a failure from building the shipment
// onward is raised as a CourierError with the courier's prefix.
void TfrmProc::awbUrgentCurier_ins(const QString &clientDen, const QString &partener, const QString &judet,
                                   const QString &localitate, const QString &strada, const QString &nrStrada,
                                   const QString &adresa, const QString &persoanaContact,
                                   const QString &persoanaContactTel, const QString &persoanaContactEmail,
                                   int nrColete, int nrPlicuri, int greutateTotala, double valoareDeclarata,
                                   double valoareRamburs, int cinePlateste, bool seLivreazaSambata, const QString &obs,
                                   const QString &continutPachet, const QDate &dataDoc, const QString &tipDoc,
                                   const QString &nrDoc, QString &awb)
{
    // Cleared first, so a failure before the service answers leaves no number from an earlier
    // call.
    awb.clear();
    const CourierSettings s = readSettings(urgentCurier, clientDen);
    uc::IntegrationServiceSoap service = urgentService(HTTPRIO_UrgentCurier, s, urgentCurierTimeoutMs);

    // A refused login is only shown: the shipment still goes, with an empty token.
    QString token;
    try {
        token = service.LoginUser(s.userName, s.userPass);
    } catch (const std::exception &) {
        platform::showMessage(platform::exceptionText(std::current_exception()));
    }

    try {
        uc::Awb shipment;
        uc::Location sender;
        // The sender carries nothing but this id; its name, county and street members stay
        // unassigned.
        sender.LocationId = 0;
        shipment.Sender = sender;
        // A reference into the shipment: the assignments below fill the recipient in place, with
        // no copy back as for the sender.
        uc::Location &to = shipment.Recipient.get();
        to.Name_ = partener;
        to.CountyName = judet;
        to.LocalityName = localitate;
        to.StreetName = strada;
        to.BuildingNumber = nrStrada;
        // The street and number go twice, in their own members and in this line: "Florilor", "5"
        // and "ap. 3" give "strada Florilor, nr.5, ap. 3".
        to.Address = u"strada "_s + strada + u", nr."_s + nrStrada + u", "_s + adresa;
        to.ContactPerson = persoanaContact;
        to.PhoneNumber = persoanaContactTel;
        to.Email = persoanaContactEmail;
        shipment.Parcels = nrColete;
        shipment.Envelopes = nrPlicuri;
        shipment.TotalWeight = greutateTotala;
        shipment.DeclaredValue = decimalOf(valoareDeclarata);
        // The whole repayment amount is sent as cash; the bank repayment is a fixed zero.
        shipment.CashRepayment = decimalOf(valoareRamburs);
        shipment.BankRepayment = soap::Decimal(0);
        shipment.OtherRepayment = QString();
        // The same id goes with each shipment, whichever account clientDen selects.
        shipment.PriceTableId = 23800;
        shipment.ShipmentPayer = cinePlateste;
        shipment.SaturdayDelivery = seLivreazaSambata;
        shipment.Observations = obs;
        shipment.PackageContent = continutPachet;
        shipment.CustomString = u"1"_s;
        // The service needs a date here and sets its own on validation: the day zero of the
        // workstation's dates, always the same, never the clock.
        shipment.ValidationDate = QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);

        awb = service.NewAwb(token, shipment);
        // Recorded only once the courier has returned a number. An exception here is reported with
        // the same prefix as a refused shipment, though awb is already set.
        recordShipment({awb, urgentCurier, dataDoc, tipDoc, nrDoc, platform::today(), fluxTrimitere, QString(), clientDen});
    } catch (const std::exception &) {
        throw CourierError(u"Mesaj eroare de la UrgentCurier la generare AWB="_s + platform::exceptionText(std::current_exception()));
    }
}

// Login, label, file, then the shell, in that order: the file must be written before it is opened.
// Here a refused login ends the operation, unlike in awbUrgentCurier_ins. Errors go to
// reportFailure as a message box.
void TfrmProc::awbUrgentCurier_print(const QString &clientDen, const QString &awb)
{
    try {
        const CourierSettings s = readSettings(urgentCurier, clientDen);
        uc::IntegrationServiceSoap service = urgentService(HTTPRIO_UrgentCurier, s, urgentCurierTimeoutMs);
        const QString token = service.LoginUser(s.userName, s.userPass);
        const QByteArray label = service.PrintLabels(token, {awb});
        // The name is fixed, so each label replaces the one before it in the temporary folder.
        const QString fileName = platform::tempFolder() + u"awb_urgent.pdf"_s;
        http::saveBody(label, fileName);
        platform::shell().execute(nullptr, u"open"_s, fileName);
    } catch (const std::exception &) {
        reportFailure(FailureStyle::MessageBox, platform::exceptionText(std::current_exception()));
    }
}

// The local record follows the courier's answer: it is dropped only when DeleteAwb returns true.
// On false the user gets a message and the record stays; an exception from the login or the call
// also leaves it in place.
void TfrmProc::awbUrgentCurier_del(const QString &clientDen, const QString &awb)
{
    try {
        const CourierSettings s = readSettings(urgentCurier, clientDen);
        uc::IntegrationServiceSoap service = urgentService(HTTPRIO_UrgentCurier, s, urgentCurierTimeoutMs);
        const QString token = service.LoginUser(s.userName, s.userPass);
        // The service takes a list of codes; the braces make one of a single element.
        if (service.DeleteAwb(token, {awb}))
            forgetShipment(urgentCurier, awb);
        else
            platform::showMessage(u"UrgentCurier nu mai permite stergerea AWB="_s + awb);
    } catch (const std::exception &) {
        reportFailure(FailureStyle::MessageBox, platform::exceptionText(std::current_exception()));
    }
}

} // namespace services
