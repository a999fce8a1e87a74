/*
 * Carries out "open" and "print" on a file or an address by handing it to xdg-open or lp, and
 * turns the outcome into the numeric shell codes. A file passes the checks for folder, existence
 * and readability first, so the commonest errors are told apart before a program is started. The
 * helper programs run under a local event loop with a time limit. Callers reach the implementation
 * through shell(), which returns whatever setShell() installed last, a DesktopShell by default.
 */
#include "platform/shell.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace platform {
namespace {

// Runs a program and waits up to waitMs for its exit code (the window keeps repainting, input
// waits). A program still running then is left to finish on its own and counts as exit code 0.
// Returns -1 when it could not be started, -2 when it crashed.
int runChecked(const QString &program, const QStringList &arguments, int waitMs)
{
    // Created on the heap without a parent because it may outlive this call: destroying a QProcess
    // kills the program it is running.
    auto *process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice()); // its verdict is the exit code

    bool failed = false;
    bool finished = false;
    int exitCode = 0;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    {
        // The loop is the context object of both connections and of the timer. Leaving this block
        // destroys it and so cuts them off, and the lambdas, which refer to local variables,
        // cannot run after the function has returned.
        QEventLoop loop;
        QObject::connect(process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
            // Other errors do not end the wait here; a crash also arrives through finished(), with
            // CrashExit as its status.
            if (error == QProcess::FailedToStart) {
                failed = true;
                loop.quit();
            }
        });
        QObject::connect(process, &QProcess::finished, &loop, [&](int code, QProcess::ExitStatus status) {
            finished = true;
            exitCode = code;
            exitStatus = status;
            loop.quit();
        });
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        process->start();
        // start() may report a failure before it returns. A quit() sent to a loop not yet running
        // is lost, so without this test the call would sit out the whole waitMs.
        if (!failed && !finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (failed) {
        delete process;
        return -1;
    }
    if (finished) {
        process->deleteLater();
        return exitStatus == QProcess::CrashExit ? -2 : exitCode;
    }
    // Time ran out: the object now belongs to itself and is deleted when the program ends.
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return 0;
}

std::shared_ptr<Shell> &current()
{
    static std::shared_ptr<Shell> s = std::make_shared<DesktopShell>();
    return s;
}

} // namespace

int DesktopShell::execute(QWidget *owner, const QString &verb, const QString &file, const QString &parameters)
{
    Q_UNUSED(owner);
    if (file.isEmpty())
        return shellcode::FileNotFound;
    // An address ("https://...", "mailto:...") goes to the opener as it is; a drive letter is no scheme.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    // The pattern wants at least two characters before the colon, so "mailto:" matches and "C:"
    // does not. A "file:" address is left out here and becomes a local path below.
    if (scheme.match(file).hasMatch() && !file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        if (verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0)
            return shellcode::NoAssociation;
        return runChecked(QStringLiteral("xdg-open"), {file}, m_waitMs) == 0 ? shellcode::Success
                                                                           : shellcode::NoAssociation;
    }
    const QFileInfo info(file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? QUrl(file).toLocalFile() : file);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return shellcode::PathNotFound;
    if (!info.exists())
        return shellcode::FileNotFound;
    // A folder is not probed, since QFile cannot open one.
    if (!info.isDir()) {
        // Opening it is the one true test: permission bits say nothing of ACLs or privileges.
        QFile probe(info.absoluteFilePath());
        if (!probe.open(QIODevice::ReadOnly))
            return shellcode::AccessDenied;
    }

    if (verb.compare(QLatin1String("open"), Qt::CaseInsensitive) == 0) {
        // xdg-open: 0 done, 2 file not found, 3 no tool for the type, 4 the action failed.
        switch (runChecked(QStringLiteral("xdg-open"), {info.absoluteFilePath()}, m_waitMs)) {
        case 0:
            return shellcode::Success;
        case 2:
            return shellcode::FileNotFound;
        // Also takes in the -1 and -2 of runChecked(), for an opener that did not start or
        // crashed.
        default:
            return shellcode::NoAssociation;
        }
    }
    if (verb.compare(QLatin1String("print"), Qt::CaseInsensitive) == 0) {
        // Splits at spaces outside quotes: "-o sides=two-sided-long-edge" becomes two arguments,
        // and the file follows as the last.
        QStringList arguments = QProcess::splitCommand(parameters);
        arguments << info.absoluteFilePath();
        return runChecked(QStringLiteral("lp"), arguments, m_waitMs) == 0 ? shellcode::Success
                                                                          : shellcode::NoAssociation;
    }
    return shellcode::NoAssociation;
}

Shell &shell()
{
    return *current();
}

// A reference from shell() stays valid only while someone owns that shell, so keep the returned
// pointer if the old one is still in use.
std::shared_ptr<Shell> setShell(std::shared_ptr<Shell> shell)
{
    auto previous = current();
    current() = shell ? std::move(shell) : std::make_shared<DesktopShell>();
    return previous;
}

QString shellErrorText(int code)
{
    switch (code) {
    case shellcode::OutOfResources:
        return QStringLiteral("Insuficienta memorie sau resurse system!");
    case shellcode::FileNotFound:
        return QStringLiteral("Fisier Inexistent!");
    case shellcode::PathNotFound:
        return QStringLiteral("Director Inexistent!");
    case shellcode::AccessDenied:
        return QStringLiteral("Nu aveti acces asupra fisierului!");
    case shellcode::OutOfMemory:
        return QStringLiteral("Insuficienta memorie!");
    case shellcode::SharingViolation:
        return QStringLiteral("Sharing violation!");
    case shellcode::AssociationIncomplete:
        return QStringLiteral("Aplicatie asocitata in mod eronat!");
    case shellcode::NoAssociation:
        return QStringLiteral("Nu exista nici o alplicatie asociata acestui tip de fisier!");
    default:
        return {};
    }
}

QString duplexPrintParameters()
{
#ifdef Q_OS_WIN
    return QStringLiteral("27 &l1S");
#else
    return QStringLiteral("-o sides=two-sided-long-edge");
#endif
}

} // namespace platform
