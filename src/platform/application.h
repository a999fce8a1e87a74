#pragma once

#include <QApplication>

namespace platform {

// The application object: an exception escaping an event handler stops that handler and is shown
// by the default error handler; the program goes on.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

// The program's name as the operator reads it, the title of its message boxes. It is not Qt's
// application display name: Qt would append that to every window's title.
QString applicationTitle();

// Puts the C library's numeric locale back to "C" (the application object sets every category from
// the environment): files and statements never depend on the operator's decimal separator.
void keepCNumericLocale();

// Settings every process of the system needs before the application object is made:
// the Romanian locale, a private runtime folder, the project's ODBC driver list.
void prepareEnvironment();

// Starts the program again, once, with the C library's allocator asked to back large blocks with
// the system's 2 MB pages (GLIBC_TUNABLES glibc.malloc.hugetlb=1), unless the environment already
// says how. A million-row result and the view's line table are large blocks written once: with
// small pages the kernel stops the window to map every 4 KB of them. Returns only where the
// program goes on as it is (the setting was there, or the new start failed).
void useLargePagesForLargeBlocks(char **argv);

} // namespace platform
