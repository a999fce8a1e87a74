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

} // namespace platform
