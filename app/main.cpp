#include "forms/all_forms.h"
#include "platform/application.h"
#include "shell/frm_menu_analiza.h"
#include "shell/startup.h"

#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    platform::prepareEnvironment();
    platform::Application app(argc, argv);

    forms::registerAllForms();
    QStringList parameters = app.arguments();
    parameters.removeFirst();

    shell::Session session;
    if (const int status = shell::startOrReport(parameters, session))
        return status;

    shell::TfrmMenuAnaliza &menu = *session.menu;
    menu.show();

    // The demo on a machine without a screen: once the menu is up, a picture of it is saved and the
    // window is closed as the operator would close it.
    const QString snapshot = qEnvironmentVariable("KUV_DEMO_SNAPSHOT");
    if (!snapshot.isEmpty()) {
        QTimer::singleShot(1500, &menu, [&menu, snapshot] {
            const QPixmap picture = menu.screen()->grabWindow(menu.winId());
            if (!picture.save(snapshot, "PNG"))
                std::fprintf(stderr, "could not save %s\n", qPrintable(snapshot));
            menu.close();
        });
    }
    return app.exec();
}
