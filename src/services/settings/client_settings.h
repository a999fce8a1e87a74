#pragma once

#include <QString>

namespace services {

// What a workstation sets for the outside services, read from the client's environment:
//   KUV_CA_FILE       a certificate authority (PEM file) trusted beside the system's store
//   KUV_OPENAPI_BASE  the company-data service's base address ("http://host[:port]")
//   KUV_ANAF_VAT_BASE the tax agency's VAT-payer service ("https://host[:port]")
//   KUV_POSTAL_BASE   the postal-code address service ("http://host[:port]")
// An unset variable leaves the setting as it is (the store only; no company-data service).
struct ClientSettings {
    QString caFile;
    QString openApiBase;
    QString anafVatBase;
    QString postalBase;
};

ClientSettings clientSettingsFromEnvironment();
void applyClientSettings(const ClientSettings &settings);

} // namespace services
