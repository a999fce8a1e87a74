#pragma once

#include <QLocale>
#include <QString>

namespace platform {

// Qt's own texts (the buttons of message boxes, the file, print and print-preview dialogs, the
// edit boxes' pop-up menus) in the given language: Qt's translations as the system installs them
// and, for Romanian, which they lack, the system's own. A text without a translation stays in
// English. A second call replaces what the first installed. Returns the catalogues installed, the
// first searched first ("qtbase_de"; "ro" for the system's own).
QStringList installQtTranslations(const QLocale &locale = QLocale::system());

} // namespace platform
