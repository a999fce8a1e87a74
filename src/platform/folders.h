#pragma once

#include <QString>

namespace platform {

// The temporary folder: the "Temp" or "TEMP" environment variable, else the system's, with a trailing '/'.
QString tempFolder();
// The operator's Documents folder, with a trailing '/'.
QString documentsFolder();
// The one folder that stands for the fixed export folders of the workstation ("c:\temp\",
// "C:\ExpFacturi\"): the KUV_EXPORT_DIR environment variable, else the temporary folder.
QString exportFolder();
// Where the windows' help pages and sample files are published: the KUV_AJUTOR environment
// variable, else a local address.
QString helpRoot();
// Maps a fixed Windows path under one of those folders to a path under exportFolder().
QString mapFixedPath(const QString &windowsPath);

} // namespace platform
