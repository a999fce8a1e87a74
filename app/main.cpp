#include "demo_snapshot.h"
#include "forms/all_forms.h"
#include "platform/application.h"
#include "services/settings/client_settings.h"
#include "shell/frm_menu_analiza.h"
#include "shell/startup.h"

int main(int argc, char **argv)
{
    platform::prepareEnvironment();
    platform::Application app(argc, argv);

    services::applyClientSettings(services::clientSettingsFromEnvironment());
    forms::registerAllForms();
    QStringList parameters = app.arguments();
    parameters.removeFirst();

    shell::Session session;
    if (const int status = shell::startOrReport(parameters, session))
        return status;

    shell::TfrmMenuAnaliza &menu = *session.menu;
    menu.show();

    // The demo on a machine without a screen: a picture of the menu and the sales analysis, then the
    // window is closed as the operator would close it.
    const QString snapshot = qEnvironmentVariable("KUV_DEMO_SNAPSHOT");
    if (!snapshot.isEmpty())
        scheduleDemoSnapshot(menu, snapshot);
    return app.exec();
}
