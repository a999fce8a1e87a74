/*
 * Declares the data and the operations of the courier's SOAP service as C++ types. Each data
 * struct lists its members twice: as fields, and in soapFields, a table that pairs an XML name
 * with a pointer to the member, through which values are written to a request or read from an
 * answer. IntegrationServiceSoap has one method per operation, taking and returning these structs.
 * A caller logs in first, keeps the token itself and passes it to each later call.
 */
#pragma once

// The Urgent Curier shipping service (SOAP 1.2, document/literal, namespace "UrgentCurier"). The
// binding carries no address: every caller gives its own, read from the account's settings. Every
// operation but LoginUser takes the token LoginUser returned.

#include "services/soap/soap_client.h"

namespace couriers::urgentcurier {

// Used for the binding's namespace and as the first part of each SOAP action, so changing it
// changes both.
inline constexpr const char *serviceNamespace = "UrgentCurier";

// Gives the version, style and namespace that each request of this service starts from.
soap::Binding integrationServiceBinding();

// An address, used for the two ends of a shipment and for pickup places. County, locality and
// street each have an id and a name, and either can be left unset: awbUrgentCurier_ins gives names
// for the recipient and no ids.
struct Location {
    // A Nillable can say "no value", which a plain int can't: 0 is a value, and
    // awbUrgentCurier_ins sends it for the sender.
    soap::Nillable<int> LocationId;
    // The underscore exists only in C++; in the message the element is "Name".
    soap::Optional<QString> Name_;
    soap::Nillable<int> CountyId;
    soap::Optional<QString> CountyName;
    soap::Nillable<int> LocalityId;
    soap::Optional<QString> LocalityName;
    soap::Nillable<int> StreetId;
    soap::Optional<QString> StreetName;
    soap::Optional<QString> BuildingNumber;
    soap::Optional<QString> Address;
    soap::Optional<QString> ContactPerson;
    soap::Optional<QString> PhoneNumber;
    soap::Optional<QString> Email;

    // The name of this type on the service's side, which need not equal the C++ name.
    static constexpr const char *soapType = "Location";
    // A member missing from this table compiles but is neither sent nor read, so a new field needs
    // both its declaration and an entry here.
    static constexpr auto soapFields = std::make_tuple(
        soap::field("LocationId", &Location::LocationId), soap::field("Name", &Location::Name_),
        soap::field("CountyId", &Location::CountyId), soap::field("CountyName", &Location::CountyName),
        soap::field("LocalityId", &Location::LocalityId), soap::field("LocalityName", &Location::LocalityName),
        soap::field("StreetId", &Location::StreetId), soap::field("StreetName", &Location::StreetName),
        soap::field("BuildingNumber", &Location::BuildingNumber), soap::field("Address", &Location::Address),
        soap::field("ContactPerson", &Location::ContactPerson), soap::field("PhoneNumber", &Location::PhoneNumber),
        soap::field("Email", &Location::Email));
};

// The answer of CalculateShipping, also found inside an Awb. The totals come from the service: no
// code here adds the parts up. The amounts are doubles, unlike the Decimal amounts of Awb, so
// compare them with a tolerance.
struct ShippingCost {
    double ExtraKmCost = 0;
    double WeightCost = 0;
    double InsuranceCost = 0;
    double SpecialCost = 0;
    double Subtotal = 0;
    double Tax = 0;
    double GrandTotal = 0;

    static constexpr const char *soapType = "ShippingCost";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("ExtraKmCost", &ShippingCost::ExtraKmCost), soap::field("WeightCost", &ShippingCost::WeightCost),
        soap::field("InsuranceCost", &ShippingCost::InsuranceCost), soap::field("SpecialCost", &ShippingCost::SpecialCost),
        soap::field("Subtotal", &ShippingCost::Subtotal), soap::field("Tax", &ShippingCost::Tax),
        soap::field("GrandTotal", &ShippingCost::GrandTotal));
};

// The code and type of one parcel within an Awb.
struct ParcelCode {
    soap::Optional<QString> Code;
    // An unsigned byte, 0 to 255. Printed as a character type it may show as a symbol, so convert
    // it to int first.
    quint8 Type_ = 0;

    static constexpr const char *soapType = "ParcelCode";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("Code", &ParcelCode::Code), soap::field("Type", &ParcelCode::Type_));
};

// A shipment, used in both directions: filled in for NewAwb and returned by GetAwbByBarcode and
// the order queries. awbUrgentCurier_ins leaves BarCode, ParcelCodes, ShippingCost and Status
// unassigned.
struct Awb {
    // Wrapped in soap::Object, so the address is either assigned whole, as the sender is, or
    // filled through get(), as the recipient is.
    soap::Object<Location> Sender;
    soap::Object<Location> Recipient;
    // Plain numbers with no unset state: a count nobody fills in reads as 0, the same as a real
    // zero.
    int Parcels = 0;
    int Envelopes = 0;
    int TotalWeight = 0;
    // Decimal keeps amounts as exact decimal text where a double would not: 0.1 has no exact
    // binary form. Callers holding a double convert it first, as decimalOf does.
    soap::Decimal DeclaredValue;
    soap::Decimal CashRepayment;
    soap::Decimal BankRepayment;
    soap::Optional<QString> OtherRepayment;
    bool OpenPackage = false;
    soap::Nillable<int> PriceTableId;
    int ShipmentPayer = 0;
    bool SaturdayDelivery = false;
    soap::Optional<QString> Observations;
    soap::Optional<QString> PackageContent;
    soap::Optional<QString> CustomString;
    soap::Optional<QString> BarCode;
    // Two kinds of empty are possible: no list assigned, and an assigned list with no elements.
    soap::Optional<soap::Array<ParcelCode>> ParcelCodes;
    // Written once assigned: an empty date-time is no value the service reads.
    soap::Optional<QDateTime> ValidationDate;
    // The type is qualified because the member has the same name; inside the struct the plain name
    // would refer to the member.
    soap::Object<urgentcurier::ShippingCost> ShippingCost;
    soap::Optional<QString> Status;

    static constexpr const char *soapType = "Awb";
    // The table follows the order of the members above. Keep the two in step when adding one, as
    // XML Schema sequences depend on order.
    static constexpr auto soapFields = std::make_tuple(
        soap::field("Sender", &Awb::Sender), soap::field("Recipient", &Awb::Recipient), soap::field("Parcels", &Awb::Parcels),
        soap::field("Envelopes", &Awb::Envelopes), soap::field("TotalWeight", &Awb::TotalWeight),
        soap::field("DeclaredValue", &Awb::DeclaredValue), soap::field("CashRepayment", &Awb::CashRepayment),
        soap::field("BankRepayment", &Awb::BankRepayment), soap::field("OtherRepayment", &Awb::OtherRepayment),
        soap::field("OpenPackage", &Awb::OpenPackage), soap::field("PriceTableId", &Awb::PriceTableId),
        soap::field("ShipmentPayer", &Awb::ShipmentPayer), soap::field("SaturdayDelivery", &Awb::SaturdayDelivery),
        soap::field("Observations", &Awb::Observations), soap::field("PackageContent", &Awb::PackageContent),
        soap::field("CustomString", &Awb::CustomString), soap::field("BarCode", &Awb::BarCode),
        soap::field("ParcelCodes", &Awb::ParcelCodes), soap::field("ValidationDate", &Awb::ValidationDate),
        soap::field("ShippingCost", &Awb::ShippingCost), soap::field("Status", &Awb::Status));
};

// One entry of GetCountries. Its CountryId is what GetCounties and GetLocalities accept to narrow
// their lists.
struct Country {
    int CountryId = 0;
    soap::Optional<QString> Name_;
    soap::Optional<QString> Abbreviation;

    static constexpr const char *soapType = "Country";
    static constexpr auto soapFields = std::make_tuple(soap::field("CountryId", &Country::CountryId),
                                                       soap::field("Name", &Country::Name_),
                                                       soap::field("Abbreviation", &Country::Abbreviation));
};

// One entry of GetCounties, linked to its country by CountryId.
struct County {
    int CountyId = 0;
    soap::Optional<QString> Name_;
    soap::Optional<QString> Abbreviation;
    int CountryId = 0;

    static constexpr const char *soapType = "County";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("CountyId", &County::CountyId), soap::field("Name", &County::Name_),
        soap::field("Abbreviation", &County::Abbreviation), soap::field("CountryId", &County::CountryId));
};

// One entry of GetLocalities, or the single answer of GetLocalityDetails. It refers to its county
// and country by plain ids, where Location has Nillable ones, so an id that was never filled in
// reads as 0.
struct Locality {
    int LocalityId = 0;
    soap::Optional<QString> Name_;
    // The parent is held as an id and a name, not as a nested Locality; going up the chain takes
    // another lookup.
    int ParentId = 0;
    soap::Optional<QString> ParentName;
    int ExtraKm = 0;
    bool InNetwork = false;
    int CountyId = 0;
    int CountryId = 0;
    soap::Optional<QString> PostalCode;
    // Held as text, not as a time, so it must be parsed before it can be compared with one.
    soap::Optional<QString> MaxHour;

    static constexpr const char *soapType = "Locality";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("LocalityId", &Locality::LocalityId), soap::field("Name", &Locality::Name_),
        soap::field("ParentId", &Locality::ParentId), soap::field("ParentName", &Locality::ParentName),
        soap::field("ExtraKm", &Locality::ExtraKm), soap::field("InNetwork", &Locality::InNetwork),
        soap::field("CountyId", &Locality::CountyId), soap::field("CountryId", &Locality::CountryId),
        soap::field("PostalCode", &Locality::PostalCode), soap::field("MaxHour", &Locality::MaxHour));
};

// One entry of GetStreets. It doesn't name its locality, so the caller must remember which
// LocalityId it asked for.
struct Street {
    int StreetId = 0;
    soap::Optional<QString> Name_;

    static constexpr const char *soapType = "Street";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("StreetId", &Street::StreetId), soap::field("Name", &Street::Name_));
};

// One entry of GetPriceTables: an id to send and a name to show.
struct PriceTable {
    int PriceTableId = 0;
    soap::Optional<QString> Name_;

    static constexpr const char *soapType = "PriceTable";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("PriceTableId", &PriceTable::PriceTableId), soap::field("Name", &PriceTable::Name_));
};

// One step in a parcel's trace. Any of its three members may be unset, so check Date before
// sorting by it.
struct Event {
    soap::Optional<QDateTime> Date;
    soap::Optional<QString> Description;
    soap::Optional<QString> LocalityName;

    static constexpr const char *soapType = "Event";
    static constexpr auto soapFields = std::make_tuple(soap::field("Date", &Event::Date),
                                                       soap::field("Description", &Event::Description),
                                                       soap::field("LocalityName", &Event::LocalityName));
};

// A parcel's trace: its code, type, weights and events.
struct Package_ {
    // A number here, while ParcelCode holds its Code as text; matching the two needs a conversion.
    int Code = 0;
    // Text in a trace, but a byte in ParcelCode, so the two types can't be compared directly.
    soap::Optional<QString> Type_;
    soap::Decimal MeasuredWeight;
    soap::Decimal VolumetricWeight;
    // Check that a list was assigned before going through it: a parcel can come with no Events at
    // all.
    soap::Optional<soap::Array<Event>> Events;

    // The service's name has no underscore; the C++ name does.
    static constexpr const char *soapType = "Package";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("Code", &Package_::Code), soap::field("Type", &Package_::Type_),
        soap::field("MeasuredWeight", &Package_::MeasuredWeight), soap::field("VolumetricWeight", &Package_::VolumetricWeight),
        soap::field("Events", &Package_::Events));
};

// The summary of an order: its dates, pickup place and totals, but not its shipments. Pass OrderId
// to GetAwbsByOrderId for those, or to PrintSummary for the document.
struct AwbOrder {
    int OrderId = 0;
    // The dates here are Nillable, so an order that hasn't reached a stage can come without that
    // date; test for a value before using one.
    soap::Nillable<QDateTime> DateCreated;
    soap::Nillable<QDateTime> DateValidated;
    soap::Nillable<QDateTime> DateProcessed;
    soap::Optional<QString> OrderStatus;
    soap::Nillable<int> PickupLocationId;
    soap::Optional<QString> PickupLocationName;
    soap::Nillable<QDateTime> PickupStartDate;
    soap::Nillable<QDateTime> PickupEndDate;
    // Totals as the service reports them. They have no link in code to a list of Awb, so a list
    // fetched later may not match them.
    int AwbCount = 0;
    int ParcelCount = 0;
    int EnvelopeCount = 0;
    int TotalWeight = 0;

    static constexpr const char *soapType = "AwbOrder";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("OrderId", &AwbOrder::OrderId), soap::field("DateCreated", &AwbOrder::DateCreated),
        soap::field("DateValidated", &AwbOrder::DateValidated), soap::field("DateProcessed", &AwbOrder::DateProcessed),
        soap::field("OrderStatus", &AwbOrder::OrderStatus), soap::field("PickupLocationId", &AwbOrder::PickupLocationId),
        soap::field("PickupLocationName", &AwbOrder::PickupLocationName),
        soap::field("PickupStartDate", &AwbOrder::PickupStartDate), soap::field("PickupEndDate", &AwbOrder::PickupEndDate),
        soap::field("AwbCount", &AwbOrder::AwbCount), soap::field("ParcelCount", &AwbOrder::ParcelCount),
        soap::field("EnvelopeCount", &AwbOrder::EnvelopeCount), soap::field("TotalWeight", &AwbOrder::TotalWeight));
};

// The service at one address. Faults and transport failures are raised (soap::SoapFault carries
// the service's text).
class IntegrationServiceSoap {
public:
    // The client is kept by reference and must outlive this object; the address and options become
    // the object's own. Nothing is sent until an operation is called.
    IntegrationServiceSoap(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    // The token is returned and not stored, so two logins on one object don't disturb each other.
    QString LoginUser(const QString &Username, const QString &Password);
    bool CheckToken(const QString &Token);
    soap::Array<Country> GetCountries(const QString &Token);
    soap::Array<County> GetCounties(const QString &Token, const soap::Nillable<int> &CountryId, const QString &CountryName);
    soap::Array<Locality> GetLocalities(const QString &Token, const soap::Nillable<int> &CountyId, const QString &CountyName,
                                        const soap::Nillable<int> &CountryId, const QString &CountryName);
    Locality GetLocalityDetails(const QString &Token, const QString &CountyName, const QString &LocalityName);
    soap::Array<Street> GetStreets(const QString &Token, const soap::Nillable<int> &LocalityId);
    soap::Array<Location> GetPickupLocations(const QString &Token);
    ShippingCost CalculateShipping(const QString &Token, const soap::Nillable<int> &FromLocalityId,
                                   const QString &FromCountyName, const QString &FromLocalityName,
                                   const soap::Nillable<int> &ToLocalityId, const QString &ToCountyName,
                                   const QString &ToLocalityName, int Parcels, int Envelopes, int TotalWeight,
                                   const soap::Decimal &DeclaredValue, const soap::Decimal &CashRepayment,
                                   const soap::Decimal &BankRepayment, const QString &OtherRepayment, bool OpenPackage,
                                   const soap::Nillable<int> &PriceTableId);
    soap::Array<PriceTable> GetPriceTables(const QString &Token);
    // The second parameter has the name of its type. That is legal, but after it the plain name
    // Awb means the parameter for the rest of the declaration.
    QString NewAwb(const QString &Token, const Awb &Awb);
    QString NewAwbPickup(const QString &Token, const Awb &Awb, const QDateTime &PickupStartDate,
                         const QDateTime &PickupEndDate);
    // False is an answer of the service, not a failure of the call; failures arrive as exceptions,
    // so a caller has to handle both.
    bool DeleteAwb(const QString &Token, const soap::Array<QString> &BarCodes);
    int SendOrder(const QString &Token, const soap::Nillable<int> &LocationId, const QDateTime &PickupStartDate,
                  const QDateTime &PickupEndDate);
    QByteArray PrintLabels(const QString &Token, const soap::Array<QString> &BarCodes);
    QByteArray PrintSummary(const QString &Token, int OrderId);
    soap::Array<Awb> GetCurrentOrder(const QString &Token, const soap::Nillable<int> &LocationId);
    soap::Array<AwbOrder> GetCurrentOrders(const QString &Token);
    soap::Array<AwbOrder> GetOrderHistory(const QString &Token, int ItemsPerPage, int PageNumber,
                                          const soap::Nillable<int> &LocationId);
    soap::Array<Awb> GetAwbsByOrderId(const QString &Token, int OrderId);
    Awb GetAwbByBarcode(const QString &Token, const QString &BarCode);
    // One trace per bar code asked, each the list of its parcels.
    soap::Array<soap::Array<Package_>> GetAwbTrace(const QString &Token, const soap::Array<QString> &BarCodes);

private:
    // Defined in the .cpp file, where each instantiation is made. Being private, it can't be
    // called from a file that lacks the definition.
    template <typename Result>
    Result invoke(soap::Request &request);

    // A reference member rules out assigning one service object to another, though copying one is
    // possible, and the copies share the client.
    soap::Client &m_client;
    // Fixed at construction: a second account needs a second object.
    QUrl m_address;
    soap::CallOptions m_options;
};

} // namespace couriers::urgentcurier
