/*
 * Declares the C++ side of the register's messages and typed methods for its operations. Every
 * data struct pairs its members with soapType, its wire name, and soapFields, a table of element
 * names and member pointers, so that generic soap code can handle a type without knowing it.
 * QueryService ties one client, address and set of options together; its operations take plain
 * values and the credentials, and return these structs, a string or nothing. Service faults have
 * exception classes of their own, which share soap::SoapFault as a base and carry a detail struct.
 * The namespace is writable through its accessor and has to be filled in before the first call.
 */
#pragma once

// The trade register's company query service: searches companies by name, code, number or the
// people and companies behind them, and reads one company's registered data. SOAP 1.1,
// document/literal, unqualified parameters; every operation ends with the caller's credentials.

#include "services/soap/soap_client.h"

namespace bindings {

// The service namespace, from the service's description; calls raise while it is empty.
QString &queryServiceNamespace();

// company lists its administrators and associates, while administratorCompany and associateCompany
// derive from company and need it complete first. These declarations break that circle: a QList
// member may be declared over an incomplete element type, as long as the type is complete before
// the list is created, copied or destroyed.
struct companyBrief;
struct administratorPerson;
struct administratorCompany;
struct associatePerson;
struct associateCompany;

// The members stand before soapFields because a static member's initializer can only name members
// already declared. A new element needs two edits, a member and a soap::field entry; a member left
// out of the tuple still compiles, but code that walks the table does not see it.
struct address {
    soap::Optional<QString> street;
    soap::Optional<QString> city;
    soap::Optional<QString> county;
    soap::Optional<QString> sector;
    soap::Optional<QString> country;
    soap::Optional<QString> zipCode;
    soap::Optional<QString> additionalInfo;

    static constexpr const char *soapType = "address";
    // The string names the element and the pointer says where its value lives, so a member can be
    // renamed while its string stays as the service expects it. A tuple, unlike an array, lets the
    // entries have different types, as currencyValue needs for its text and its double.
    static constexpr auto soapFields = std::make_tuple(
        soap::field("street", &address::street), soap::field("city", &address::city),
        soap::field("county", &address::county), soap::field("sector", &address::sector),
        soap::field("country", &address::country), soap::field("zipCode", &address::zipCode),
        soap::field("additionalInfo", &address::additionalInfo));
};

// An amount means something only together with its currencyCode, so compare or add two of them
// only after checking that the codes agree. The amount is a binary double: 0.1 + 0.2 does not
// equal 0.3 exactly, so round before testing for equality.
struct currencyValue {
    soap::Optional<QString> currencyCode;
    double value = 0;

    static constexpr const char *soapType = "currencyValue";
    static constexpr auto soapFields = std::make_tuple(soap::field("currencyCode", &currencyValue::currencyCode),
                                                       soap::field("value", &currencyValue::value));
};

// unitPrice and total are independent values, each with its own currency. Nothing here derives
// total from itemCount times unitPrice or checks that they agree.
struct recomInfoItemPrice {
    soap::Optional<QString> itemName;
    int itemCount = 0;
    soap::Object<currencyValue> unitPrice;
    soap::Object<currencyValue> total;

    static constexpr const char *soapType = "recomInfoItemPrice";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("itemName", &recomInfoItemPrice::itemName), soap::field("itemCount", &recomInfoItemPrice::itemCount),
        soap::field("unitPrice", &recomInfoItemPrice::unitPrice), soap::field("total", &recomInfoItemPrice::total));
};

// The same struct is the result of getDataPrice and the detail of InsufficientFundsException, so
// one routine can show the price in both cases. total and accountBalance each name their own
// currency; compare the codes before the amounts.
struct recomPrice {
    QList<recomInfoItemPrice> itemPriceList;
    soap::Object<currencyValue> total;
    soap::Object<currencyValue> accountBalance;

    static constexpr const char *soapType = "recomPrice";
    static constexpr auto soapFields = std::make_tuple(soap::field("itemPriceList", &recomPrice::itemPriceList),
                                                       soap::field("total", &recomPrice::total),
                                                       soap::field("accountBalance", &recomPrice::accountBalance));
};

// The short form of a person, used for matches in search results. birthPlace is one text here,
// whereas in person it is a whole address, so the two types cannot be filled from each other
// member by member.
struct personBrief {
    soap::Optional<QString> name;
    soap::Optional<QString> birthDate;
    soap::Optional<QString> birthPlace;
    soap::Optional<QString> city;

    static constexpr const char *soapType = "personBrief";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("name", &personBrief::name), soap::field("birthDate", &personBrief::birthDate),
                        soap::field("birthPlace", &personBrief::birthPlace), soap::field("city", &personBrief::city));
};

// One row of a search result. Dates and status are kept as text, so parsing them, and coping with
// a missing or odd value, is left to the reader of the row.
struct companyBrief {
    soap::Optional<QString> recomId;
    soap::Optional<QString> name;
    soap::Optional<QString> county;
    soap::Optional<QString> country;
    soap::Optional<QString> city;
    soap::Optional<QString> fiscalCode;
    soap::Optional<QString> registrationNumber;
    soap::Optional<QString> registrationDate;
    soap::Optional<QString> legalForm;
    soap::Optional<QString> dateOfLastUpdate;
    soap::Optional<QString> status;
    // A struct cannot contain itself by value, so the nested companyBrief has to sit behind
    // soap::Object. The matched members are independent of each other: nothing here ensures that
    // exactly one is filled, so test each before using it.
    soap::Object<companyBrief> matchedCompany;
    soap::Object<personBrief> matchedPerson;
    soap::Optional<QString> matchedOldName;

    static constexpr const char *soapType = "companyBrief";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("recomId", &companyBrief::recomId), soap::field("name", &companyBrief::name),
        soap::field("county", &companyBrief::county), soap::field("country", &companyBrief::country),
        soap::field("city", &companyBrief::city), soap::field("fiscalCode", &companyBrief::fiscalCode),
        soap::field("registrationNumber", &companyBrief::registrationNumber),
        soap::field("registrationDate", &companyBrief::registrationDate),
        soap::field("legalForm", &companyBrief::legalForm),
        soap::field("dateOfLastUpdate", &companyBrief::dateOfLastUpdate), soap::field("status", &companyBrief::status),
        soap::field("matchedCompany", &companyBrief::matchedCompany),
        soap::field("matchedPerson", &companyBrief::matchedPerson),
        soap::field("matchedOldName", &companyBrief::matchedOldName));
};

// One page of results with the counters that describe it. The counters are plain ints starting at
// 0, which cannot tell a missing number from a real zero.
struct searchResults {
    int totalPageCount = 0;
    int totalResultCount = 0;
    int pageNumber = 0;
    int pageSize = 0;
    // Loop over this list by its own length: nothing here ties it to pageSize or totalResultCount,
    // and a last page is commonly shorter than the others.
    QList<companyBrief> results;

    static constexpr const char *soapType = "searchResults";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("totalPageCount", &searchResults::totalPageCount),
        soap::field("totalResultCount", &searchResults::totalResultCount),
        soap::field("pageNumber", &searchResults::pageNumber), soap::field("pageSize", &searchResults::pageSize),
        soap::field("results", &searchResults::results));
};

// Selects what getDataPrice and getData are asked for. Both flags start false, so a default-built
// request selects neither kind of information and the caller has to set at least one to ask for
// something.
struct dataRequest {
    bool requestShortInfo = false;
    bool requestExtenedInfo = false;

    static constexpr const char *soapType = "dataRequest";
    static constexpr auto soapFields = std::make_tuple(soap::field("requestShortInfo", &dataRequest::requestShortInfo),
                                                       soap::field("requestExtenedInfo", &dataRequest::requestExtenedInfo));
};

// Serves both as a company's registeredOffice and as an entry of its secondaryOfficeList.
struct office {
    soap::Optional<QString> name;
    // The type is qualified because the member has the same name: a plain address would mean the
    // struct first and the member afterwards, which C++ does not allow within one class.
    soap::Object<bindings::address> address;
    soap::Optional<QString> proof;
    soap::Optional<QString> validityDuration;

    static constexpr const char *soapType = "office";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("name", &office::name), soap::field("address", &office::address),
                        soap::field("proof", &office::proof), soap::field("validityDuration", &office::validityDuration));
};

// Primary and secondary activities share this type, so an entry does not say by itself which kind
// it is; only the list in company that holds it does.
struct companyActivity {
    soap::Optional<QString> activityCode;
    int activityPriority = 0;

    static constexpr const char *soapType = "companyActivity";
    static constexpr auto soapFields = std::make_tuple(soap::field("activityCode", &companyActivity::activityCode),
                                                       soap::field("activityPriority", &companyActivity::activityPriority));
};

// Figures of a single year; a company holds a list of them. No order of years is promised here, so
// look a report up by its year and not by its position.
struct annualBalanceReport {
    int year = 0;
    soap::Object<currencyValue> turnover;
    int numberOfEmployees = 0;
    soap::Object<currencyValue> grossProfit;

    static constexpr const char *soapType = "annualBalanceReport";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("year", &annualBalanceReport::year), soap::field("turnover", &annualBalanceReport::turnover),
        soap::field("numberOfEmployees", &annualBalanceReport::numberOfEmployees),
        soap::field("grossProfit", &annualBalanceReport::grossProfit));
};

// Describes associates as totals, with no names, unlike associatePerson and associateCompany,
// which describe them one by one. Nothing here says whether the totals overlap those lists, so do
// not add the two together blindly.
struct associateGroup {
    int totalNumber = 0;
    soap::Object<currencyValue> totalContributionToCapital;
    double totalPercentageShareInBenefitsAndLosses = 0;
    soap::Optional<QString> legalForm;
    qint64 totalNumberOfShares = 0;

    static constexpr const char *soapType = "associateGroup";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("totalNumber", &associateGroup::totalNumber),
        soap::field("totalContributionToCapital", &associateGroup::totalContributionToCapital),
        soap::field("totalPercentageShareInBenefitsAndLosses", &associateGroup::totalPercentageShareInBenefitsAndLosses),
        soap::field("legalForm", &associateGroup::legalForm),
        soap::field("totalNumberOfShares", &associateGroup::totalNumberOfShares));
};

// The full record that getData returns. It is a tree of values: branches are companies, and
// administrators or associates that are companies carry all these members too, so code that visits
// every company has to recurse.
struct company {
    soap::Optional<QString> recomId;
    soap::Optional<QString> name;
    QList<QString> oldNames;
    soap::Object<office> registeredOffice;
    soap::Object<bindings::address> address;
    soap::Optional<QString> legalForm;
    soap::Optional<QString> fiscalCode;
    soap::Optional<QString> registrationNumber;
    soap::Optional<QString> registrationDate;
    soap::Optional<QString> companyAge;
    soap::Optional<QString> status;
    soap::Optional<QString> warningSignals;
    QList<companyActivity> primaryActivities;
    QList<companyActivity> secondaryActivities;
    soap::Optional<QString> dateOfLastUpdate;
    soap::Object<currencyValue> subscribedCapital;
    soap::Object<currencyValue> paidUpCapital;
    // The currency is in the member's name and also in the value's currencyCode; nothing here
    // checks that the two agree.
    soap::Object<currencyValue> foreignCapitalRON;
    soap::Object<currencyValue> foreignCapitalUSD;
    // 64 bits wide, so do not narrow it to int: a count of 3,000,000,000 fits here but exceeds the
    // int limit of 2,147,483,647.
    qint64 numberOfSharesOrSocialParts = 0;
    soap::Object<currencyValue> valueOfOneShareOrSocialPart;
    // Persons and companies are kept in separate lists because their element types have different
    // bases. A complete set of administrators or associates therefore means reading both lists.
    QList<administratorPerson> administratorPersonList;
    QList<administratorCompany> administratorCompanyList;
    QList<associatePerson> associatePersonList;
    QList<associateCompany> associateCompanyList;
    QList<associateGroup> associateGroupList;
    // A company may list further companies because QList stores its elements outside the object; a
    // plain member of the type itself would be impossible. An empty list ends the recursion.
    QList<company> branchList;
    QList<office> secondaryOfficeList;
    QList<annualBalanceReport> annualBalanceReportList;
    // Qualified for the same reason as address: the member's name would otherwise change the
    // meaning of the type's name inside this struct.
    soap::Object<bindings::recomPrice> recomPrice;

    static constexpr const char *soapType = "company";
    static constexpr auto soapFields = std::make_tuple(
        soap::field("recomId", &company::recomId), soap::field("name", &company::name),
        soap::field("oldNames", &company::oldNames), soap::field("registeredOffice", &company::registeredOffice),
        soap::field("address", &company::address), soap::field("legalForm", &company::legalForm),
        soap::field("fiscalCode", &company::fiscalCode), soap::field("registrationNumber", &company::registrationNumber),
        soap::field("registrationDate", &company::registrationDate), soap::field("companyAge", &company::companyAge),
        soap::field("status", &company::status), soap::field("warningSignals", &company::warningSignals),
        soap::field("primaryActivities", &company::primaryActivities),
        soap::field("secondaryActivities", &company::secondaryActivities),
        soap::field("dateOfLastUpdate", &company::dateOfLastUpdate),
        soap::field("subscribedCapital", &company::subscribedCapital),
        soap::field("paidUpCapital", &company::paidUpCapital),
        soap::field("foreignCapitalRON", &company::foreignCapitalRON),
        soap::field("foreignCapitalUSD", &company::foreignCapitalUSD),
        soap::field("numberOfSharesOrSocialParts", &company::numberOfSharesOrSocialParts),
        soap::field("valueOfOneShareOrSocialPart", &company::valueOfOneShareOrSocialPart),
        soap::field("administratorPersonList", &company::administratorPersonList),
        soap::field("administratorCompanyList", &company::administratorCompanyList),
        soap::field("associatePersonList", &company::associatePersonList),
        soap::field("associateCompanyList", &company::associateCompanyList),
        soap::field("associateGroupList", &company::associateGroupList), soap::field("branchList", &company::branchList),
        soap::field("secondaryOfficeList", &company::secondaryOfficeList),
        soap::field("annualBalanceReportList", &company::annualBalanceReportList),
        soap::field("recomPrice", &company::recomPrice));
};

// Base of administratorPerson and associatePerson, holding what both have in common. It has to be
// complete before them, as a base class must be.
struct person {
    soap::Optional<QString> name;
    soap::Optional<QString> birthDate;
    // Qualified although this member has another name: the member address further down would still
    // change what a plain address means in the class.
    soap::Object<bindings::address> birthPlace;
    soap::Optional<QString> citizenship;
    soap::Object<bindings::address> address;

    static constexpr const char *soapType = "person";
    static constexpr auto soapFields =
        std::make_tuple(soap::field("name", &person::name), soap::field("birthDate", &person::birthDate),
                        soap::field("birthPlace", &person::birthPlace), soap::field("citizenship", &person::citizenship),
                        soap::field("address", &person::address));
};

// A company in the role of administrator: the whole company record plus its mandate. Copying one
// into a plain company compiles but cuts off the members added here, so keep it in its own type.
struct administratorCompany : company {
    soap::Object<person> representative;
    soap::Optional<QString> role;
    soap::Optional<QString> abilities;
    soap::Optional<QString> mandateInstatementDate;
    soap::Optional<QString> mandateExpirationDate;
    int mandateDuration = 0;

    static constexpr const char *soapType = "administratorCompany";
    // This table hides the one inherited from company, so it has to bring the base's fields in
    // through soap::extend; with std::make_tuple alone the name, codes and other inherited members
    // would be missing from it.
    static constexpr auto soapFields = soap::extend<company>(
        soap::field("representative", &administratorCompany::representative),
        soap::field("role", &administratorCompany::role), soap::field("abilities", &administratorCompany::abilities),
        soap::field("mandateInstatementDate", &administratorCompany::mandateInstatementDate),
        soap::field("mandateExpirationDate", &administratorCompany::mandateExpirationDate),
        soap::field("mandateDuration", &administratorCompany::mandateDuration));
};

// A company in the role of associate. It has no share count, unlike associatePerson, so code that
// handles both kinds can rely only on the contribution and the percentage.
struct associateCompany : company {
    soap::Object<currencyValue> contributionToCapital;
    double percentageShareInBenefitsAndLosses = 0;

    static constexpr const char *soapType = "associateCompany";
    static constexpr auto soapFields = soap::extend<company>(
        soap::field("contributionToCapital", &associateCompany::contributionToCapital),
        soap::field("percentageShareInBenefitsAndLosses", &associateCompany::percentageShareInBenefitsAndLosses));
};

// A person with the same mandate members as administratorCompany, but without a representative.
// The two share no base that holds them, so a change to the mandate has to be made in both structs
// and both tables.
struct administratorPerson : person {
    soap::Optional<QString> role;
    soap::Optional<QString> abilities;
    soap::Optional<QString> mandateInstatementDate;
    soap::Optional<QString> mandateExpirationDate;
    int mandateDuration = 0;

    static constexpr const char *soapType = "administratorPerson";
    static constexpr auto soapFields = soap::extend<person>(
        soap::field("role", &administratorPerson::role), soap::field("abilities", &administratorPerson::abilities),
        soap::field("mandateInstatementDate", &administratorPerson::mandateInstatementDate),
        soap::field("mandateExpirationDate", &administratorPerson::mandateExpirationDate),
        soap::field("mandateDuration", &administratorPerson::mandateDuration));
};

// A person in the role of associate, with the person's own data inherited and listed through
// soap::extend.
struct associatePerson : person {
    soap::Object<currencyValue> contributionToCapital;
    double percentageShareInBenefitsAndLosses = 0;
    // Widen this to qint64 before adding: two holders with 1,500,000,000 shares each make
    // 3,000,000,000, which overflows an int, while the totals in company and associateGroup are
    // 64-bit.
    int numberOfShares = 0;

    static constexpr const char *soapType = "associatePerson";
    static constexpr auto soapFields = soap::extend<person>(
        soap::field("contributionToCapital", &associatePerson::contributionToCapital),
        soap::field("percentageShareInBenefitsAndLosses", &associatePerson::percentageShareInBenefitsAndLosses),
        soap::field("numberOfShares", &associatePerson::numberOfShares));
};

// The faults' details, named on the wire as their faults.
struct InsufficientFundsException2 {
    // Carries the price and the balance with the fault, so a handler can show both without asking
    // for the price again. Check that it is present before reading it.
    soap::Object<bindings::recomPrice> recomPrice;

    // The wire name has no 2. The suffix exists only in C++, where the exception class further
    // down already takes the plain name in this namespace.
    static constexpr const char *soapType = "InsufficientFundsException";
    static constexpr auto soapFields = std::make_tuple(soap::field("recomPrice", &InsufficientFundsException2::recomPrice));
};
// A detail without members. The empty tuple still gives generic code a table to walk, and the type
// itself keeps this fault's template instance apart from the others.
struct InvalidInputException2 {
    static constexpr const char *soapType = "InvalidInputException";
    static constexpr auto soapFields = std::make_tuple();
};
struct LoginFailedException2 {
    static constexpr const char *soapType = "LoginFailedException";
    static constexpr auto soapFields = std::make_tuple();
};
struct ProcessingErrorException2 {
    static constexpr const char *soapType = "ProcessingErrorException";
    static constexpr auto soapFields = std::make_tuple();
};

// The service's faults: the fault's text, with the detail as it arrived.
template <typename Detail>
class QueryServiceFault : public soap::SoapFault {
public:
    // Takes its arguments by value and moves them on: the text and the raw fault go to the base,
    // the detail stays here. A handler for soap::SoapFault therefore still gets the message of any
    // of these faults.
    QueryServiceFault(QString message, soap::Fault fault, Detail detail)
        : SoapFault(std::move(message), std::move(fault)), m_detail(std::move(detail))
    {
    }
    // The reference points into the exception object, so copy the detail if it is needed after the
    // handler ends.
    const Detail &detail() const { return m_detail; }

private:
    Detail m_detail;
};

// The using line stands in the private part of the class, yet the constructor stays public,
// because inherited constructors keep the access they have in the base.
class InsufficientFundsException : public QueryServiceFault<InsufficientFundsException2> {
    using QueryServiceFault::QueryServiceFault;
};
class InvalidInputException : public QueryServiceFault<InvalidInputException2> {
    using QueryServiceFault::QueryServiceFault;
};
// Its own class lets a caller catch refused credentials apart from other faults; such a handler
// has to come before one for soap::SoapFault, which would match first.
class LoginFailedException : public QueryServiceFault<LoginFailedException2> {
    using QueryServiceFault::QueryServiceFault;
};
class ProcessingErrorException : public QueryServiceFault<ProcessingErrorException2> {
    using QueryServiceFault::QueryServiceFault;
};

// The binding of the configured namespace; raises while none is configured.
soap::Binding queryServiceBinding();

// The port type over a client, for calls to one address with one set of time-outs.
class QueryService {
public:
    // The client is kept by reference and has to outlive this object; the address and options are
    // the object's own, so later changes to the caller's variables do not reach it.
    QueryService(soap::Client &client, QUrl address, soap::CallOptions options)
        : m_client(client), m_address(std::move(address)), m_options(options)
    {
    }

    // Returns one page per call; reading further pages means calling again with another pageNumber
    // and the same criteria. The credentials are passed each time and not stored, so one object
    // can serve several accounts.
    searchResults searchCompaniesByName(const QString &name, const QString &matchingRule, const QString &county,
                                        int pageNumber, const QString &username, const QString &password);
    QString getServiceVersion(const QString &username, const QString &password);
    // Takes the same company id and dataRequest as getData, so passing identical arguments to both
    // prices exactly what is then fetched.
    recomPrice getDataPrice(const QString &recomCompanyId, const dataRequest &dataRequest, const QString &username,
                            const QString &password);
    // Takes no source name and returns nothing, so the caller can neither choose the source here
    // nor learn which one is in use; getCurrentDataSourceName is the call that asks for it.
    void switchDataSource(const QString &username, const QString &password);
    // The searches by person add birthDate, which those by company name lack. Name, rule, date and
    // county are all strings, so the compiler does not notice two of them swapped.
    searchResults searchCompaniesByAdministratorPersonName(const QString &name, const QString &matchingRule,
                                                           const QString &birthDate, const QString &county,
                                                           int pageNumber, const QString &username,
                                                           const QString &password);
    searchResults searchCompaniesByAdministratorCompanyName(const QString &name, const QString &matchingRule,
                                                            const QString &county, int pageNumber,
                                                            const QString &username, const QString &password);
    // Gives a single string, not a list, despite its name; splitting it is up to the caller.
    QString getDataSourceNameList(const QString &username, const QString &password);
    company getData(const QString &recomCompanyId, const dataRequest &dataRequest, const QString &username,
                    const QString &password);
    // Has no matching rule, county or page number, but still returns searchResults, so callers can
    // share the code that reads a page.
    searchResults searchCompaniesByFiscalCode(const QString &fiscalCode, const QString &username,
                                              const QString &password);
    QString getCurrentDataSourceName(const QString &username, const QString &password);
    searchResults searchCompaniesByAssociatePersonName(const QString &name, const QString &matchingRule,
                                                       const QString &birthDate, const QString &county, int pageNumber,
                                                       const QString &username, const QString &password);
    searchResults searchCompaniesByAssociateCompanyName(const QString &name, const QString &matchingRule,
                                                        const QString &county, int pageNumber,
                                                        const QString &username, const QString &password);
    searchResults searchCompaniesByRegistrationNumber(const QString &registrationNumber, const QString &username,
                                                      const QString &password);
    searchResults searchCompaniesByOldName(const QString &oldName, const QString &matchingRule, const QString &county,
                                           int pageNumber, const QString &username, const QString &password);

private:
    // Takes the request by non-const reference, so it may change it; build a fresh request for
    // each call instead of reusing one.
    soap::Response call(soap::Request &request, const QString &username, const QString &password);

    // A reference member also rules out assigning one QueryService to another; a copy can be made
    // and shares the same client.
    soap::Client &m_client;
    QUrl m_address;
    soap::CallOptions m_options;
};

} // namespace bindings
