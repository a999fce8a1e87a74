/*
 * Reads four service settings from the environment and copies the non-empty ones into state that
 * the service code shares. An empty field means "keep the current value", and because of the
 * trimming a variable holding only spaces counts as unset.
 */
#include "services/settings/client_settings.h"

#include "services/http/http_client.h"
#include "services/lookup/cui_open_api.h"
#include "services/proc/frm_proc.h"

namespace services {

ClientSettings clientSettingsFromEnvironment()
{
    return {.caFile = qEnvironmentVariable("KUV_CA_FILE").trimmed(),
            .openApiBase = qEnvironmentVariable("KUV_OPENAPI_BASE").trimmed(),
            .anafVatBase = qEnvironmentVariable("KUV_ANAF_VAT_BASE").trimmed(),
            .postalBase = qEnvironmentVariable("KUV_POSTAL_BASE").trimmed()};
}

void applyClientSettings(const ClientSettings &settings)
{
    if (!settings.caFile.isEmpty())
        http::setCaCertificatesFile(settings.caFile);
    if (!settings.openApiBase.isEmpty()) {
        QString base = settings.openApiBase;
        // The path is added with its own slash.
        while (base.endsWith(u'/'))
            base.chop(1);
        lookup::openApiBase() = base;
    }
    if (!settings.anafVatBase.isEmpty())
        frmProc().anafVatBase = settings.anafVatBase;
    if (!settings.postalBase.isEmpty())
        frmProc().postalBase = settings.postalBase;
}

} // namespace services
