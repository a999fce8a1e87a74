/*
 * Works out folder locations from environment variables or system settings and ends the local
 * folders with a slash, so a file name can be appended directly. mapFixedPath builds on
 * exportFolder, which in turn falls back to tempFolder.
 */
#include "platform/folders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {
namespace {

QString withSlash(QString path)
{
    path = QDir::fromNativeSeparators(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QString tempFolder()
{
    for (const char *name : {"Temp", "TEMP"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            return withSlash(value);
    }
    return withSlash(QDir::tempPath());
}

QString documentsFolder()
{
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return withSlash(docs.isEmpty() ? QDir::homePath() : docs);
}

QString helpRoot()
{
    // The variable's value is returned exactly as set, with no slash added.
    return qEnvironmentVariable("KUV_AJUTOR", QStringLiteral("http://localhost/ajutor/"));
}

QString exportFolder()
{
    const QString value = qEnvironmentVariable("KUV_EXPORT_DIR");
    return value.isEmpty() ? tempFolder() : withSlash(value);
}

QString mapFixedPath(const QString &windowsPath)
{
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Drop the drive and the first folder ("c:/temp/", "C:/ExpFacturi/"), keep the rest.
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        path = path.mid(2);
    if (path.startsWith(QLatin1Char('/')))
        path = path.mid(1);
    const int slash = path.indexOf(QLatin1Char('/'));
    path = slash >= 0 ? path.mid(slash + 1) : path;
    return exportFolder() + path;
}

} // namespace platform
