#include "platform/application.h"

#include "platform/errors.h"
#include "platform/qt_translations.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <clocale>
#include <unistd.h>

namespace platform {

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // No display name: a window's title is its caption as the system writes it, nothing appended.
    setApplicationName(QStringLiteral("AnalizaAfacere"));
    setQuitOnLastWindowClosed(false);
    keepCNumericLocale();
    // Qt's own dialogs speak the workstation's language.
    installQtTranslations(QLocale::system());
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

QString applicationTitle()
{
    return QStringLiteral("Analiza Afacere");
}

void keepCNumericLocale()
{
    // The application object has taken the whole locale from the environment; the C libraries
    // (the spreadsheet writer, printf and strtod inside drivers) must keep writing and reading
    // numbers with a point, whatever the operator's desktop uses.
    std::setlocale(LC_NUMERIC, "C");
}

void prepareEnvironment()
{
    QLocale::setDefault(QLocale(QLocale::Romanian, QLocale::Romania));

    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/kuv-runtime-") + QString::number(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }

    // The driver manager reads the driver list from ODBCSYSINI: ours names psqlODBC by path and
    // switches its communication log off, which the system-wide list leaves on.
    if (qEnvironmentVariableIsEmpty("ODBCSYSINI")) {
        const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        const QString beside = exe.isEmpty() ? QString() : QFileInfo(exe).path() + QStringLiteral("/../odbc");
        QString dir;
        if (!beside.isEmpty() && QFileInfo::exists(beside + QStringLiteral("/odbcinst.ini")))
            dir = QDir(beside).canonicalPath();
        else if (QFileInfo::exists(QStringLiteral(KUV_ODBC_DIR "/odbcinst.ini")))
            dir = QStringLiteral(KUV_ODBC_DIR);
        if (!dir.isEmpty())
            qputenv("ODBCSYSINI", dir.toLocal8Bit());
    }
}

} // namespace platform
