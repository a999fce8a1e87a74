#pragma once

#include <QStringList>
#include <memory>

class QWidget;

namespace db {
class TdmKUV;
}

namespace shell {

class TfrmMenuAnaliza;

// The five command-line parameters.
struct CommandLine {
    QString host;
    QString database;
    QString user;
    QString password;
    QString port;
};

inline constexpr const char *defaultHost = "127.0.0.1";

// Exactly five parameters are taken as they stand; any other number gives all the defaults.
CommandLine parseCommandLine(const QStringList &parameters);

// True when the host is written as an address of a private network (plain prefix comparison).
bool isInternalHost(const QString &host);

// What one start-up made: the data module and the main window. The window goes first.
struct Session {
    std::unique_ptr<db::TdmKUV> dm;
    std::unique_ptr<TfrmMenuAnaliza> menu;
    Session();
    Session(Session &&) noexcept;
    Session &operator=(Session &&) noexcept;
    ~Session();
};

// Removes the data_list rows of client programs that have ended (run at start-up).
void dropReportParametersOfEndedPrograms(db::TdmKUV &dm);

// Start-up up to the message loop: login state, connections, company and operator settings, the
// main window (not shown yet) and the login row. Raises on any failure outside the menu's create
// handler; nothing is logged then.
Session startUp(const QStringList &parameters);

// Start-up as the program runs it: on failure the error is shown and the exit status is returned.
int startOrReport(const QStringList &parameters, Session &session);

// Shutdown of the main window: asks the open windows, writes the logout, closes the connections
// and ends the process. Returns only when the shutdown was cancelled (or the exit hook returned).
void shutDown(db::TdmKUV &dm, const QWidget *mainWindow);

// The question asked when the logout could not be written.
inline constexpr const char *logoutFailedQuestion =
    "Iesirea nu a putut fi inregistrata in jurnalul de conectari. Inchideti totusi aplicatia?";

} // namespace shell
