#pragma once

// One SFTP conversation with a partner's server over SSH: connect, check the server's key against
// the client's known-hosts file, log in with a password, then the few file operations the
// exchanges need. The connection (and every handle) is closed when the object goes, whatever
// happened. Every network wait ends after the time-out.

#include "platform/errors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ssh_session_struct;
struct sftp_session_struct;

namespace services::sftp {

struct Endpoint {
    QString host;
    int port = 22;
    QString user;
    QString password;
    QString knownHostsFile;   // trust on first use: an unknown server's key is recorded here
    int timeoutSeconds = 30;  // the longest wait of each network step
};

// Connecting or logging in failed; the message is the transport's own.
class ConnectError : public platform::KuvError {
public:
    using KuvError::KuvError;
};

// The server's key differs from the one recorded for it; nothing was sent.
class HostKeyError : public platform::KuvError {
public:
    using KuvError::KuvError;
};

// A file operation failed; the message names the operation, the path and the server's reason.
class TransferError : public platform::KuvError {
public:
    using KuvError::KuvError;
};

class Session {
public:
    // Connects, checks the host key (before the password leaves) and logs in.
    explicit Session(const Endpoint &endpoint);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Starts the SFTP subsystem; the file operations need it.
    void start();
    // Writes a new file; an existing one is never overwritten (the call fails instead).
    void uploadNew(const QString &path, const QByteArray &bytes);
    // The names of a folder's entries, "." and ".." left out, in the server's order.
    QStringList list(const QString &folder);
    QByteArray download(const QString &path);
    void rename(const QString &from, const QString &to);

private:
    [[noreturn]] void fail(const QString &what, const QString &path);
    void close();

    ssh_session_struct *m_ssh = nullptr;
    sftp_session_struct *m_sftp = nullptr;
};

} // namespace services::sftp
