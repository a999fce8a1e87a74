/*
 * Declares the messages of the Memex service as plain structs and the class that exchanges them.
 * Each struct carries its SOAP type name and a soapFields tuple pairing element names with
 * members, and each enum has a soapEnum function giving its texts; the SOAP layer works from these
 * descriptions, so a member left out of its tuple takes no part in a message. Requests are filled
 * by the caller and passed with an AuthToken to ServiceObjectSoap, which returns an answer derived
 * from Response. A returned answer may still be a refusal, so its responseCode has to be checked
 * before the rest is used.
 */
#pragma once

// The Memex shipping service (SOAP 1.2, document/literal). Its namespace comes from the service's
// description and is configured, never built in; the binding carries no address either. Every
// operation takes the account's credentials first.

#include "services/soap/soap_client.h"

namespace couriers::memex {

// The service namespace (an http URI ending in "/"); calls raise while it is empty.
QString &serviceObjectNamespace();
// Raises platform::KuvError while the namespace is empty; otherwise returns a fresh binding, so a
// changed namespace takes effect at the next call.
soap::Binding serviceObjectBinding();

enum class LabelImageFormat { PDF, ZPL, GIF, EPL, PDFA4 };
// The unnamed parameter serves just to pick the overload for this enum. The texts stand in the
// order of the enumerators, so a value added to one list must be added at the same place in the
// other.
constexpr auto soapEnum(LabelImageFormat)
{
    return soap::enumeration("LabelImageFormat", {"PDF", "ZPL", "GIF", "EPL", "PDFA4"});
}

// Package_ differs from its text "Package" by the underscore, so the enumerator names can't be
// taken as the texts sent.
enum class ParcelType { Envelope, Package_, EXPM, EXPD, Palette };
constexpr auto soapEnum(ParcelType)
{
    return soap::enumeration("ParcelType", {"Envelope", "Package", "EXPM", "EXPD", "Palette"});
}

// Unknown comes first and is also the starting value of Point::PointType.
enum class PointType { Unknown, MOB, PSD, PSP, PPP, PSF };
constexpr auto soapEnum(PointType)
{
    return soap::enumeration("PointType", {"Unknown", "MOB", "PSD", "PSP", "PPP", "PSF"});
}

// NoEu has a member of the same name, which is why the type is written memex::CurrencyCode there.
enum class CurrencyCode { PLN, EUR, USD };
constexpr auto soapEnum(CurrencyCode)
{
    return soap::enumeration("CurrencyCode", {"PLN", "EUR", "USD"});
}

enum class PurposeOfShipmentType { GIFT, NOT_SOLD, PERSONAL_EFFECTS, REPAIR_AND_RETURN, SAMPLE, SOLD };
constexpr auto soapEnum(PurposeOfShipmentType)
{
    return soap::enumeration("PurposeOfShipmentType",
                             {"GIFT", "NOT_SOLD", "PERSONAL_EFFECTS", "REPAIR_AND_RETURN", "SAMPLE", "SOLD"});
}

// With a single value, the report request and its answer both start out as CSV.
enum class ReportFormat { CSV };
constexpr auto soapEnum(ReportFormat)
{
    return soap::enumeration("ReportFormat", {"CSV"});
}

// Passed beside the request rather than inside it: ServiceObjectSoap::call adds it as the element
// "authToken" ahead of the operation's own parameter.
struct AuthToken {
    soap::Optional<QString> UserName;
    soap::Optional<QString> Password;

    static constexpr const char *soapType = "AuthToken";
    // Each entry joins the element's name in the XML to the member holding its value. Renaming a
    // member is harmless as long as the text stays; changing the text changes the message.
    static constexpr auto soapFields =
        std::make_tuple(soap::field("UserName", &AuthToken::UserName), soap::field("Password", &AuthToken::Password));
};

// Used for sender, recipient and pickup place alike. CreateShipment fills it through locationOf,
// which leaves PointId and IsPrivatePerson unset.
struct Location {
    soap::Optional<QString> PointId;
    // The trailing underscore exists in C++ alone; the element is "Name".
    soap::Optional<QString> Name_;
    soap::Optional<QString> Address;
    soap::Optional<QString> City;
    soap::Optional<QString> PostCode;
    soap::Optional<QString> CountryCode;
    soap::Optional<QString> Person;
    soap::Optional<QString> Contact;
    soap::Optional<QString> Email;
    soap::Optional<bool> IsPrivatePerson;

    static constexpr const char *soapType = "Location";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("PointId", &Location::PointId), soap::field("Name", &Location::Name_),
        soap::field("Address", &Location::Address), soap::field("City", &Location::City),
        soap::field("PostCode", &Location::PostCode), soap::field("CountryCode", &Location::CountryCode),
        soap::field("Person", &Location::Person), soap::field("Contact", &Location::Contact),
        soap::field("Email", &Location::Email), soap::field("IsPrivatePerson", &Location::IsPrivatePerson));
};

struct Parcel {
    // Not optional, so a parcel whose type is not set counts as an envelope. CreateShipment
    // therefore sets Package_ explicitly.
    ParcelType Type_ = ParcelType::Envelope;
    // Weight and the three members after it are decimals, not floating point; CreateShipment reads
    // them straight from the text it is given.
    soap::Optional<soap::Decimal> Weight;
    soap::Optional<soap::Decimal> D;
    soap::Optional<soap::Decimal> W;
    soap::Optional<soap::Decimal> S;
    soap::Optional<bool> IsNST;

    static constexpr const char *soapType = "Parcel";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("Type", &Parcel::Type_), soap::field("Weight", &Parcel::Weight),
                        soap::field("D", &Parcel::D), soap::field("W", &Parcel::W), soap::field("S", &Parcel::S),
                        soap::field("IsNST", &Parcel::IsNST));
};

// CreateShipment sets Amount and leaves RetAccountNo unset. The same struct serves the request for
// available services.
struct COD {
    soap::Optional<soap::Decimal> Amount;
    soap::Optional<soap::Decimal> RetAccountNo;

    static constexpr const char *soapType = "COD";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("Amount", &COD::Amount), soap::field("RetAccountNo", &COD::RetAccountNo));
};

struct NoEu {
    soap::Optional<soap::Decimal> CustomsValue;
    // Written with memex:: because the member takes the type's own name; without the qualifier the
    // name would change its meaning inside the struct and not compile.
    soap::Nillable<memex::CurrencyCode> CurrencyCode;
    soap::Optional<QString> CountryCode;
    // Like the currency, this is an enum held in a Nillable, so it can be without a value instead
    // of falling back to the first enumerator, GIFT.
    soap::Nillable<PurposeOfShipmentType> PurposeOfShipment;
    soap::Optional<int> ItemsCount;

    static constexpr const char *soapType = "NoEu";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("CustomsValue", &NoEu::CustomsValue), soap::field("CurrencyCode", &NoEu::CurrencyCode),
        soap::field("CountryCode", &NoEu::CountryCode), soap::field("PurposeOfShipment", &NoEu::PurposeOfShipment),
        soap::field("ItemsCount", &NoEu::ItemsCount));
};

struct USorCA {
    soap::Optional<QString> StateCode;

    static constexpr const char *soapType = "USorCA";
    static constexpr auto soapFields = std::make_tuple(soap::field("StateCode", &USorCA::StateCode));
};

struct AdditionalService {
    soap::Optional<QString> Code;

    static constexpr const char *soapType = "AdditionalService";
    static constexpr auto soapFields = std::make_tuple(soap::field("Code", &AdditionalService::Code));
};

// The plain members ServiceId and LabelFormat hold a value even when the caller sets nothing; the
// others are wrapped and can stay unset. CreateShipment fills both locations, the service, the
// parcels, the COD amount, the insurance and the content description.
struct ShipmentRequest {
    // Zero is just the starting value; the caller has to put a service number here, such as an ID
    // from GetAvailableServices.
    int ServiceId = 0;
    soap::Object<Location> ShipFrom;
    soap::Object<Location> ShipTo;
    // One entry for each parcel, so a shipment of three equal parcels holds three equal entries;
    // there is no separate count.
    soap::Optional<soap::Array<Parcel>> Parcels;
    // The memex:: prefix on this and the two similar members below keeps the struct's name apart
    // from the member of the same name.
    soap::Object<memex::COD> COD;
    soap::Optional<soap::Decimal> InsuranceAmount;
    soap::Object<memex::NoEu> NoEu;
    soap::Object<memex::USorCA> USorCA;
    soap::Optional<soap::Array<AdditionalService>> AdditionalServices;
    // CreateShipment doesn't set this, so its shipments ask for PDF.
    LabelImageFormat LabelFormat = LabelImageFormat::PDF;
    soap::Optional<QString> LoyaltyCardNo;
    soap::Optional<QString> RebateCoupon;
    soap::Optional<QString> ContentDescription;
    soap::Optional<QString> MPK;
    soap::Optional<QString> ReferenceNumber;

    static constexpr const char *soapType = "ShipmentRequest";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("ServiceId", &ShipmentRequest::ServiceId), soap::field("ShipFrom", &ShipmentRequest::ShipFrom),
        soap::field("ShipTo", &ShipmentRequest::ShipTo), soap::field("Parcels", &ShipmentRequest::Parcels),
        soap::field("COD", &ShipmentRequest::COD), soap::field("InsuranceAmount", &ShipmentRequest::InsuranceAmount),
        soap::field("NoEu", &ShipmentRequest::NoEu), soap::field("USorCA", &ShipmentRequest::USorCA),
        soap::field("AdditionalServices", &ShipmentRequest::AdditionalServices),
        soap::field("LabelFormat", &ShipmentRequest::LabelFormat),
        soap::field("LoyaltyCardNo", &ShipmentRequest::LoyaltyCardNo),
        soap::field("RebateCoupon", &ShipmentRequest::RebateCoupon),
        soap::field("ContentDescription", &ShipmentRequest::ContentDescription), soap::field("MPK", &ShipmentRequest::MPK),
        soap::field("ReferenceNumber", &ShipmentRequest::ReferenceNumber));
};

// One entry of GetAvailableServicesResponse. Its ID has the same type as
// ShipmentRequest::ServiceId, but is optional here and has to be unwrapped first.
struct Service {
    soap::Optional<int> ID;
    soap::Optional<QString> Name_;
    soap::Optional<soap::Decimal> Price;

    static constexpr const char *soapType = "Service";
    static constexpr auto soapFields = std::make_tuple(soap::field("ID", &Service::ID), soap::field("Name", &Service::Name_),
                                                       soap::field("Price", &Service::Price));
};

// A parcel's label.
struct Label_ {
    soap::Optional<QString> ParcelID;
    // Starts as PDF, so that value alone doesn't prove the service named a format. awbMemex_print
    // doesn't look at it and saves each label with the ending .pdf.
    LabelImageFormat MimeFormat = LabelImageFormat::PDF;
    // Held as bytes, ready to be written to a file unchanged, as awbMemex_print does.
    soap::Optional<QByteArray> MimeData;

    static constexpr const char *soapType = "Label";
    static constexpr auto soapFields = std::make_tuple(soap::field("ParcelID", &Label_::ParcelID),
                                                       soap::field("MimeFormat", &Label_::MimeFormat),
                                                       soap::field("MimeData", &Label_::MimeData));
};

// The part every answer shares.
struct Response {
    // Zero means success; the callers in memex.cpp treat other values as a refusal and show the
    // code with its description. A refusal comes as an ordinary answer, not as an exception.
    soap::Optional<int> responseCode;
    soap::Optional<QString> responseDescription;

    static constexpr const char *soapType = "Response";
    static constexpr auto soapFields = std::make_tuple(soap::field("responseCode", &Response::responseCode),
                                                       soap::field("responseDescription", &Response::responseDescription));
};

// PackageNo is the number shown to the user as the AWB, and the one GetLabel takes to fetch the
// labels later.
struct CreateShipmentResponse : Response {
    soap::Optional<QString> PackageNo;
    soap::Optional<soap::Array<Label_>> ParcelData;

    static constexpr const char *soapType = "CreateShipmentResponse";
    // extend joins the fields of Response to those named here, four in this case. With make_tuple
    // in its place the code and description would drop out of the description of this answer.
    static constexpr auto soapFields = soap::extend<Response>(soap::field("PackageNo", &CreateShipmentResponse::PackageNo),
                                                              soap::field("ParcelData", &CreateShipmentResponse::ParcelData));
};

// Takes a list, so the labels of several shipments can be asked for at once; awbMemex_print sends
// a list of one.
struct GetLabelRequest {
    soap::Optional<soap::Array<QString>> PackageNo;
    // Can go without a value, unlike the format in ShipmentRequest and GetReturnLabelRequest,
    // which starts as PDF.
    soap::Nillable<LabelImageFormat> LabelFormat;

    static constexpr const char *soapType = "GetLabelRequest";
    static constexpr auto soapFields = std::make_tuple(soap::field("PackageNo", &GetLabelRequest::PackageNo),
                                                       soap::field("LabelFormat", &GetLabelRequest::LabelFormat));
};

// LabelData may hold several labels, so a caller has to go through the whole array; awbMemex_print
// saves and opens each in turn.
struct GetLabelResponse : Response {
    soap::Optional<soap::Array<Label_>> LabelData;

    static constexpr const char *soapType = "GetLabelResponse";
    static constexpr auto soapFields = soap::extend<Response>(soap::field("LabelData", &GetLabelResponse::LabelData));
};

// Close to GetLabelRequest but not interchangeable with it: the format is called Format here, and
// both it and ConsolidateLabels hold a value from the start.
struct GetReturnLabelRequest {
    soap::Optional<soap::Array<QString>> PackageNo;
    bool ConsolidateLabels = false;
    LabelImageFormat Format = LabelImageFormat::PDF;

    static constexpr const char *soapType = "GetReturnLabelRequest";
    static constexpr auto soapFields = std::make_tuple(soap::field("PackageNo", &GetReturnLabelRequest::PackageNo),
                                                       soap::field("ConsolidateLabels", &GetReturnLabelRequest::ConsolidateLabels),
                                                       soap::field("Format", &GetReturnLabelRequest::Format));
};

// Has the same shape as GetLabelResponse but remains its own type, because soapType and the field
// pointers belong to the struct.
struct GetReturnLabelResponse : Response {
    soap::Optional<soap::Array<Label_>> LabelData;

    static constexpr const char *soapType = "GetReturnLabelResponse";
    static constexpr auto soapFields = soap::extend<Response>(soap::field("LabelData", &GetReturnLabelResponse::LabelData));
};

// Names the shipments by the numbers that CreateShipment returned. The answer has no list of its
// own, just one code and description for the whole request.
struct CancelShipmentRequest {
    soap::Optional<soap::Array<QString>> PackageNo;

    static constexpr const char *soapType = "CancelShipmentRequest";
    static constexpr auto soapFields = std::make_tuple(soap::field("PackageNo", &CancelShipmentRequest::PackageNo));
};

struct CancelShipmentResponse : Response {
    static constexpr const char *soapType = "CancelShipmentResponse";
    // Nothing is added to Response, so its tuple is reused as it is. That works because pointers
    // to members of a base also apply to objects of a derived struct.
    static constexpr auto soapFields = Response::soapFields;
};

struct GetManifestRequest {
    soap::Optional<soap::Array<QString>> PackageNo;

    static constexpr const char *soapType = "GetManifestRequest";
    static constexpr auto soapFields = std::make_tuple(soap::field("PackageNo", &GetManifestRequest::PackageNo));
};

struct GetManifestResponse : Response {
    // Text here, whereas Label_ uses LabelImageFormat and the COD report uses ReportFormat, so it
    // can't be compared with those enums directly.
    soap::Optional<QString> MimeFormat;
    soap::Optional<QByteArray> MimeData;

    static constexpr const char *soapType = "GetManifestResponse";
    static constexpr auto soapFields = soap::extend<Response>(soap::field("MimeFormat", &GetManifestResponse::MimeFormat),
                                                              soap::field("MimeData", &GetManifestResponse::MimeData));
};

// The shipments can be given by number in PackageNo or described in Parcels; the struct itself
// enforces neither, nor does it check the totals against the parcels.
struct CallPickupRequest {
    soap::Object<Location> PickupLocation;
    soap::Optional<QDateTime> ReadyDate;
    soap::Optional<QDateTime> MaxPickupDate;
    soap::Optional<soap::Array<QString>> PackageNo;
    soap::Optional<soap::Array<Parcel>> Parcels;
    soap::Optional<soap::Decimal> TotalWeight;
    soap::Optional<int> TotalQuantity;

    static constexpr const char *soapType = "CallPickupRequest";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("PickupLocation", &CallPickupRequest::PickupLocation), soap::field("ReadyDate", &CallPickupRequest::ReadyDate),
        soap::field("MaxPickupDate", &CallPickupRequest::MaxPickupDate), soap::field("PackageNo", &CallPickupRequest::PackageNo),
        soap::field("Parcels", &CallPickupRequest::Parcels), soap::field("TotalWeight", &CallPickupRequest::TotalWeight),
        soap::field("TotalQuantity", &CallPickupRequest::TotalQuantity));
};

// PickupNo is a number of its own, separate from the PackageNo of the shipments.
struct CallPickupResponse : Response {
    soap::Optional<QString> PickupNo;

    static constexpr const char *soapType = "CallPickupResponse";
    static constexpr auto soapFields = soap::extend<Response>(soap::field("PickupNo", &CallPickupResponse::PickupNo));
};

// Shares its three members with CallPickupRequest, so one location and one set of parcels can fill
// both requests.
struct GetAvailablePickupsRequest {
    soap::Object<Location> PickupLocation;
    soap::Optional<soap::Array<QString>> PackageNo;
    soap::Optional<soap::Array<Parcel>> Parcels;

    static constexpr const char *soapType = "GetAvailablePickupsRequest";
    static constexpr auto soapFields = std::make_tuple(soap::field("PickupLocation", &GetAvailablePickupsRequest::PickupLocation),
                                                       soap::field("PackageNo", &GetAvailablePickupsRequest::PackageNo),
                                                       soap::field("Parcels", &GetAvailablePickupsRequest::Parcels));
};

// These members are plain values, so a date the service left out can't be told from an unset one
// by an empty wrapper; a default QDateTime is invalid, which isValid() shows.
struct AvailablePickupDay {
    QDateTime Date;
    QDateTime MinReadyDate;
    QDateTime MaxPickupDate;
    int MinimumInterval = 0;

    static constexpr const char *soapType = "AvailablePickupDay";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("Date", &AvailablePickupDay::Date), soap::field("MinReadyDate", &AvailablePickupDay::MinReadyDate),
        soap::field("MaxPickupDate", &AvailablePickupDay::MaxPickupDate),
        soap::field("MinimumInterval", &AvailablePickupDay::MinimumInterval));
};

struct GetAvailablePickupsResponse : Response {
    soap::Optional<soap::Array<AvailablePickupDay>> AvailablePickupDays;

    static constexpr const char *soapType = "GetAvailablePickupsResponse";
    static constexpr auto soapFields =
        soap::extend<Response>(soap::field("AvailablePickupDays", &GetAvailablePickupsResponse::AvailablePickupDays));
};

// Mostly the same members as ShipmentRequest, which lets a caller ask with the data of a planned
// shipment and then put the chosen Service ID in ServiceId. ReadyDate exists just here.
struct GetAvailableServicesRequest {
    soap::Optional<QDateTime> ReadyDate;
    soap::Object<Location> ShipFrom;
    soap::Object<Location> ShipTo;
    soap::Optional<soap::Array<Parcel>> Parcels;
    soap::Object<memex::COD> COD;
    soap::Optional<soap::Decimal> InsuranceAmount;
    soap::Optional<soap::Array<AdditionalService>> AdditionalServices;

    static constexpr const char *soapType = "GetAvailableServicesRequest";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("ReadyDate", &GetAvailableServicesRequest::ReadyDate),
        soap::field("ShipFrom", &GetAvailableServicesRequest::ShipFrom), soap::field("ShipTo", &GetAvailableServicesRequest::ShipTo),
        soap::field("Parcels", &GetAvailableServicesRequest::Parcels), soap::field("COD", &GetAvailableServicesRequest::COD),
        soap::field("InsuranceAmount", &GetAvailableServicesRequest::InsuranceAmount),
        soap::field("AdditionalServices", &GetAvailableServicesRequest::AdditionalServices));
};

struct GetAvailableServicesResponse : Response {
    soap::Optional<soap::Array<Service>> AvailableServices;

    static constexpr const char *soapType = "GetAvailableServicesResponse";
    static constexpr auto soapFields =
        soap::extend<Response>(soap::field("AvailableServices", &GetAvailableServicesResponse::AvailableServices));
};

// Both dates start as invalid QDateTime values and are not optional, so the caller must set them
// before the call.
struct GetCodReportRequest {
    ReportFormat Format = ReportFormat::CSV;
    QDateTime StartDate;
    QDateTime EndDate;

    static constexpr const char *soapType = "GetCodReportRequest";
    static constexpr auto soapFields = std::make_tuple(soap::field("Format", &GetCodReportRequest::Format),
                                                       soap::field("StartDate", &GetCodReportRequest::StartDate),
                                                       soap::field("EndDate", &GetCodReportRequest::EndDate));
};

// MimeData holds the report as raw bytes; turning them into text is left to the caller.
struct GetCodReportResponse : Response {
    ReportFormat MimeFormat = ReportFormat::CSV;
    soap::Optional<QByteArray> MimeData;

    static constexpr const char *soapType = "GetCodReportResponse";
    static constexpr auto soapFields = soap::extend<Response>(soap::field("MimeFormat", &GetCodReportResponse::MimeFormat),
                                                              soap::field("MimeData", &GetCodReportResponse::MimeData));
};

// Used twice in GetTrackingResponse: as the entries of Status and as CurrentStatus.
struct OrderStatus {
    soap::Optional<QString> PackageNo;
    soap::Optional<QString> Code;
    soap::Optional<QString> Description;
    soap::Optional<QString> DescriptionEN;
    // Nillable, so an event without a time is possible; check for a value before sorting or
    // showing by it.
    soap::Nillable<QDateTime> EventTimestamp;
    soap::Optional<QString> EventParam;

    static constexpr const char *soapType = "OrderStatus";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("PackageNo", &OrderStatus::PackageNo), soap::field("Code", &OrderStatus::Code),
        soap::field("Description", &OrderStatus::Description), soap::field("DescriptionEN", &OrderStatus::DescriptionEN),
        soap::field("EventTimestamp", &OrderStatus::EventTimestamp), soap::field("EventParam", &OrderStatus::EventParam));
};

struct Carrier {
    soap::Optional<QString> CarrierName;
    soap::Optional<QString> CarrierNumber;

    static constexpr const char *soapType = "Carrier";
    static constexpr auto soapFields = std::make_tuple(soap::field("CarrierName", &Carrier::CarrierName),
                                                       soap::field("CarrierNumber", &Carrier::CarrierNumber));
};

struct GetTrackingResponse : Response {
    soap::Optional<soap::Array<OrderStatus>> Status;
    // DatePicked and DateDelivered can both be without a value, so neither may be read without a
    // check.
    soap::Nillable<QDateTime> DatePicked;
    soap::Nillable<QDateTime> DateDelivered;
    // Held apart from the Status array, so the current state needn't be worked out from the order
    // of its entries.
    soap::Object<OrderStatus> CurrentStatus;
    soap::Optional<QString> Recipient;
    soap::Object<memex::Carrier> Carrier;

    static constexpr const char *soapType = "GetTrackingResponse";
    static constexpr auto soapFields = soap::extend<Response>(
        soap::field("Status", &GetTrackingResponse::Status), soap::field("DatePicked", &GetTrackingResponse::DatePicked),
        soap::field("DateDelivered", &GetTrackingResponse::DateDelivered),
        soap::field("CurrentStatus", &GetTrackingResponse::CurrentStatus),
        soap::field("Recipient", &GetTrackingResponse::Recipient), soap::field("Carrier", &GetTrackingResponse::Carrier));
};

// The plain members (Id, the coordinates, PointType and the four flags) hold a value even if the
// answer gave none, so zero, Unknown or false may simply mean unset. The texts are optional and
// tell the two apart.
struct Point {
    int Id = 0;
    soap::Optional<QString> ExternalId;
    soap::Optional<QString> PostalCode;
    soap::Optional<QString> AddressLine;
    soap::Optional<QString> Name_;
    soap::Optional<QString> Province;
    soap::Optional<QString> District;
    soap::Optional<QString> City;
    soap::Decimal Longitude;
    soap::Decimal Latitude;
    memex::PointType PointType = memex::PointType::Unknown;
    // Fourteen optional texts follow, a start and an end for each day from Monday to Sunday. They
    // are not parsed here, so comparing them as times needs a conversion first.
    soap::Optional<QString> OpenHoursMoStart;
    soap::Optional<QString> OpenHoursMoEnd;
    soap::Optional<QString> OpenHoursTuStart;
    soap::Optional<QString> OpenHoursTuEnd;
    soap::Optional<QString> OpenHoursWeStart;
    soap::Optional<QString> OpenHoursWeEnd;
    soap::Optional<QString> OpenHoursThStart;
    soap::Optional<QString> OpenHoursThEnd;
    soap::Optional<QString> OpenHoursFrStart;
    soap::Optional<QString> OpenHoursFrEnd;
    soap::Optional<QString> OpenHoursSaStart;
    soap::Optional<QString> OpenHoursSaEnd;
    soap::Optional<QString> OpenHoursSuStart;
    soap::Optional<QString> OpenHoursSuEnd;
    bool IsDeleted = false;
    soap::Optional<QString> DestinationCode;
    soap::Optional<QString> PSD;
    bool Available = false;
    bool CashOnDelivery = false;
    // A text, not the Location struct: inside Point this member hides the type of the same name,
    // and a use of the struct here would need memex::Location.
    soap::Optional<QString> Location;
    bool Overloaded = false;

    static constexpr const char *soapType = "Point";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("Id", &Point::Id), soap::field("ExternalId", &Point::ExternalId),
        soap::field("PostalCode", &Point::PostalCode), soap::field("AddressLine", &Point::AddressLine),
        soap::field("Name", &Point::Name_), soap::field("Province", &Point::Province),
        soap::field("District", &Point::District), soap::field("City", &Point::City),
        soap::field("Longitude", &Point::Longitude), soap::field("Latitude", &Point::Latitude),
        soap::field("PointType", &Point::PointType), soap::field("OpenHoursMoStart", &Point::OpenHoursMoStart),
        soap::field("OpenHoursMoEnd", &Point::OpenHoursMoEnd), soap::field("OpenHoursTuStart", &Point::OpenHoursTuStart),
        soap::field("OpenHoursTuEnd", &Point::OpenHoursTuEnd), soap::field("OpenHoursWeStart", &Point::OpenHoursWeStart),
        soap::field("OpenHoursWeEnd", &Point::OpenHoursWeEnd), soap::field("OpenHoursThStart", &Point::OpenHoursThStart),
        soap::field("OpenHoursThEnd", &Point::OpenHoursThEnd), soap::field("OpenHoursFrStart", &Point::OpenHoursFrStart),
        soap::field("OpenHoursFrEnd", &Point::OpenHoursFrEnd), soap::field("OpenHoursSaStart", &Point::OpenHoursSaStart),
        soap::field("OpenHoursSaEnd", &Point::OpenHoursSaEnd), soap::field("OpenHoursSuStart", &Point::OpenHoursSuStart),
        soap::field("OpenHoursSuEnd", &Point::OpenHoursSuEnd), soap::field("IsDeleted", &Point::IsDeleted),
        soap::field("DestinationCode", &Point::DestinationCode), soap::field("PSD", &Point::PSD),
        soap::field("Available", &Point::Available), soap::field("CashOnDelivery", &Point::CashOnDelivery),
        soap::field("Location", &Point::Location), soap::field("Overloaded", &Point::Overloaded));
};

// GetPointsList takes no filter, so choosing points by city, or leaving out those marked
// IsDeleted, falls to the caller.
struct GetPointsListResponse : Response {
    soap::Optional<soap::Array<Point>> Points;
    QDateTime LastSynchronization;

    static constexpr const char *soapType = "GetPointsListResponse";
    static constexpr auto soapFields =
        soap::extend<Response>(soap::field("Points", &GetPointsListResponse::Points),
                               soap::field("LastSynchronization", &GetPointsListResponse::LastSynchronization));
};

// The service at one address. Faults and transport failures are raised (soap::SoapFault carries
// the service's text).
class ServiceObjectSoap {
public:
    // The client is kept by reference and must outlive this object, while the address and options
    // are stored as its own. Hooks set on the client therefore apply to calls made through any
    // service object sharing it.
    ServiceObjectSoap(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    // Takes a single number as text, where the label, manifest and cancel operations take a
    // request struct with a list.
    GetTrackingResponse GetTracking(const AuthToken &authToken, const QString &packageNo);
    CreateShipmentResponse CreateShipment(const AuthToken &authToken, const ShipmentRequest &shipmentRequest);
    GetLabelResponse GetLabel(const AuthToken &authToken, const GetLabelRequest &getLabelRequest);
    GetAvailableServicesResponse GetAvailableServices(const AuthToken &authToken,
                                                      const GetAvailableServicesRequest &getAvailableServicesRequest);
    CallPickupResponse CallPickup(const AuthToken &authToken, const CallPickupRequest &callPickupRequest);
    GetManifestResponse GetManifest(const AuthToken &authToken, const GetManifestRequest &getManifestRequest);
    CancelShipmentResponse CancelShipment(const AuthToken &authToken, const CancelShipmentRequest &cancelShipmentRequest);
    GetAvailablePickupsResponse GetAvailablePickups(const AuthToken &authToken,
                                                    const GetAvailablePickupsRequest &getAvailablePickupsRequest);
    GetReturnLabelResponse GetReturnLabel(const AuthToken &authToken, const GetReturnLabelRequest &getReturnLabelRequest);
    GetCodReportResponse GetCodReport(const AuthToken &authToken, const GetCodReportRequest &getCodReportRequest);
    GetPointsListResponse GetPointsList(const AuthToken &authToken);

private:
    // Defined in memex_soap.cpp, so it can be instantiated there alone. A new operation needs its
    // public method declared here and defined in that file beside the others.
    template <typename Answer, typename Parameter>
    Answer call(const char *operation, const AuthToken &authToken, const char *parameterName, const Parameter *parameter);

    soap::Client &m_client;
    QUrl m_address;
    soap::CallOptions m_options;
};

} // namespace couriers::memex
