#pragma once

#include <QString>
#include <memory>

class QWidget;

namespace platform {

// The desktop shell's verbs on a file ("Open", "Print"), answered with the shell's numeric codes:
// a value above 32 is success, the others are the error codes below.
namespace shellcode {
constexpr int OutOfResources = 0;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int OutOfMemory = 8;
constexpr int SharingViolation = 26;
constexpr int AssociationIncomplete = 27;
constexpr int NoAssociation = 31;
constexpr int Success = 42;
} // namespace shellcode

class Shell {
public:
    virtual ~Shell() = default;
    // Performs the verb (matched without regard to case) on the file; parameters go to the program
    // that performs it. owner is the window asking (may be null).
    virtual int execute(QWidget *owner, const QString &verb, const QString &file, const QString &parameters = {}) = 0;
};

// The workstation's shell: the folder, the file and read access are checked first; "open" hands the
// file to xdg-open, "print" to lp (parameters are extra lp options such as "-o sides=two-sided-long-edge").
// An address with a scheme other than "file:" (a web page, a mail address) only opens.
class DesktopShell : public Shell {
public:
    // waitMs: how long to wait for the opener's verdict; an opener still running after that (one
    // that stays with the program it started) counts as success and is left running.
    explicit DesktopShell(int waitMs = 3000) : m_waitMs(waitMs) {}
    int execute(QWidget *owner, const QString &verb, const QString &file, const QString &parameters = {}) override;

private:
    int m_waitMs;
};

// The parameters that make a "print" hand-over print on both sides of the sheet.
QString duplexPrintParameters();

// The shell in use; tests install a stand-in. Returns the previous one; nullptr restores the desktop shell.
Shell &shell();
std::shared_ptr<Shell> setShell(std::shared_ptr<Shell> shell);

// The operator's message for a shell error code of opening a file; empty for success and for codes
// without a message.
QString shellErrorText(int code);

} // namespace platform
