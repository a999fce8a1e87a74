#include "services/settings/client_settings.h"

#include "services/http/http_client.h"
#include "services/lookup/cui_open_api.h"

namespace services {

ClientSettings clientSettingsFromEnvironment()
{
    return {.caFile = qEnvironmentVariable("KUV_CA_FILE").trimmed(),
            .openApiBase = qEnvironmentVariable("KUV_OPENAPI_BASE").trimmed()};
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
}

} // namespace services
