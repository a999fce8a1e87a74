#pragma once

// A real OpenSSH server for the SFTP tests: sshd on a free 127.0.0.1 port with a configuration and
// a throwaway host key of its own, serving only internal-sftp, chrooted for the test user to a
// tree of its own with the folders inbox, outbox and outbox_archive. It needs root (sshd, the
// chroot) and the password user that scripts/test creates; unavailableReason() says why not.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

namespace testing_support {

class SshdServer {
public:
    // The user and password of the tests (KUV_SFTP_TEST_USER, KUV_SFTP_TEST_PASSWORD).
    static QString user();
    static QString password();
    // Empty when a server can run here; else the reason (not root, no sshd, no user).
    static QString unavailableReason();
    // True when the SFTP tests must run (KUV_SFTP_TESTS_REQUIRED set, as scripts/test does).
    static bool required();

    SshdServer();
    ~SshdServer();

    int port() const { return m_port; }
    // Server-side path of a file in the user's tree ("/outbox/a.xml" -> its place on disk).
    QString path(const QString &chrootPath) const;
    QByteArray read(const QString &chrootPath) const;
    void write(const QString &chrootPath, const QByteArray &bytes) const;
    // The entries of a folder of the tree, sorted.
    QStringList entries(const QString &chrootFolder) const;

    void stop();
    void start();
    // A new host key, the server restarted on the same port with it.
    void replaceHostKey();
    // The server's log so far (its stderr).
    QString log() const;

private:
    void makeHostKey();

    QString m_base;   // root-owned folder holding the chroot tree and the configuration
    QString m_root;   // the chroot
    QString m_config;
    QString m_hostKey;
    int m_port = 0;
    std::unique_ptr<QProcess> m_process;
    mutable QString m_log;
};

} // namespace testing_support
