/*
 * Runs a real sshd as a child process and lets tests reach the files it serves directly on disk.
 * The constructor lays out a folder tree, makes a host key and writes a configuration, then calls
 * start(); from then on clients use the port while path(), read(), write() and entries() work on
 * the same tree from outside the chroot. Output of successive server processes gathers in m_log,
 * and start() searches that text to learn when the server listens. Steps that go through check()
 * throw std::runtime_error when they fail.
 */
#include "sshd_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>

#include <cstdlib>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

using namespace Qt::StringLiterals;

namespace {

const QString sshd = u"/usr/sbin/sshd"_s;
// Not under /tmp: sshd wants every folder of the chroot's path owned by root and writable by no
// one else.
const QString parentFolder = u"/var/lib/kuv-sftp-test"_s;

void check(bool ok, const QString &what)
{
    if (!ok)
        throw std::runtime_error(what.toStdString());
}

int freePort()
{
    // Port 0 asks the system to pick an unused port. The probe's destructor closes the socket on
    // return, so that sshd can bind the number itself.
    QTcpServer probe;
    check(probe.listen(QHostAddress::LocalHost, 0), u"no free port"_s);
    return probe.serverPort();
}

} // namespace

QString SshdServer::user()
{
    return qEnvironmentVariable("KUV_SFTP_TEST_USER", u"kuvsftp"_s);
}

QString SshdServer::password()
{
    return qEnvironmentVariable("KUV_SFTP_TEST_PASSWORD");
}

bool SshdServer::required()
{
    // Any non-empty value counts, so "0" makes the tests required too.
    return !qEnvironmentVariableIsEmpty("KUV_SFTP_TESTS_REQUIRED");
}

QString SshdServer::unavailableReason()
{
    // The conditions are tried in turn and only the first unmet one is reported.
    if (geteuid() != 0)
        return u"the SFTP tests start sshd with a chroot, which needs root"_s;
    if (!QFileInfo(sshd).isExecutable())
        return sshd + u" is missing (package openssh-server)"_s;
    if (!getpwnam(user().toUtf8().constData()))
        return u"the test user "_s + user() + u" is missing (scripts/test creates it)"_s;
    if (password().isEmpty())
        return u"KUV_SFTP_TEST_PASSWORD is not set (scripts/test sets it)"_s;
    return {};
}

SshdServer::SshdServer()
{
    // getpwnam() returns static storage that the next lookup may overwrite. The entry is used
    // until the chown loop below, so no other user lookup may come in between.
    const passwd *pw = getpwnam(user().toUtf8().constData());
    check(pw != nullptr, u"no user "_s + user());
    ::mkdir(parentFolder.toUtf8().constData(), 0755);
    ::chmod(parentFolder.toUtf8().constData(), 0755);
    // mkdtemp() replaces the X's in place, so it needs a writable buffer, and base holds the real
    // name afterwards. It creates the folder with mode 0700, which the chmod then widens.
    QByteArray base = (parentFolder + u"/t.XXXXXX"_s).toUtf8();
    check(mkdtemp(base.data()) != nullptr, u"mkdtemp under "_s + parentFolder);
    m_base = QString::fromUtf8(base);
    ::chmod(base.constData(), 0755);
    m_root = m_base + u"/root"_s;
    check(QDir().mkpath(m_root), m_root);
    ::chmod(m_root.toUtf8().constData(), 0755);
    // The chroot itself stays root's, so the test user can create files only inside these three
    // folders, which are handed over to it.
    for (const QString &folder : {u"inbox"_s, u"outbox"_s, u"outbox_archive"_s}) {
        const QByteArray p = (m_root + u'/' + folder).toUtf8();
        check(::mkdir(p.constData(), 0755) == 0, m_root + u'/' + folder);
        check(::chown(p.constData(), pw->pw_uid, pw->pw_gid) == 0, u"chown "_s + folder);
    }
    m_hostKey = m_base + u"/host_key"_s;
    makeHostKey();
    m_port = freePort();
    m_config = m_base + u"/sshd_config"_s;
    QFile config(m_config);
    check(config.open(QIODevice::WriteOnly), m_config);
    // The first arg() fills %1; the second fills %2 to %4 in one pass, so a percent sign in a path
    // is not taken for a placeholder. internal-sftp runs within sshd, so the chroot needs no
    // programs or libraries.
    config.write(QStringLiteral("Port %1\n"
                                "ListenAddress 127.0.0.1\n"
                                "HostKey %2\n"
                                "PidFile none\n"
                                "UsePAM no\n"
                                "StrictModes no\n"
                                "PasswordAuthentication yes\n"
                                "KbdInteractiveAuthentication no\n"
                                "PubkeyAuthentication no\n"
                                "PermitRootLogin no\n"
                                "AllowUsers %3\n"
                                "LogLevel VERBOSE\n"
                                "Subsystem sftp internal-sftp\n"
                                "Match User %3\n"
                                "    ChrootDirectory %4\n"
                                "    ForceCommand internal-sftp\n"
                                "    AllowTcpForwarding no\n")
                     .arg(m_port)
                     .arg(m_hostKey, user(), m_root)
                     .toUtf8());
    // Closing flushes the text to disk; sshd is another process and would otherwise read an
    // incomplete file.
    config.close();
    // On Debian-like systems sshd will not start without this folder, which the system service
    // normally creates.
    QDir().mkpath(u"/run/sshd"_s);
    start();
}

SshdServer::~SshdServer()
{
    // The server ends first, so nothing uses the tree while it is deleted.
    stop();
    if (!m_base.isEmpty())
        QDir(m_base).removeRecursively();
}

void SshdServer::makeHostKey()
{
    // ssh-keygen asks before overwriting an existing key, and nobody is here to answer.
    QFile::remove(m_hostKey);
    QFile::remove(m_hostKey + u".pub"_s);
    QProcess keygen;
    keygen.start(u"ssh-keygen"_s, {u"-q"_s, u"-t"_s, u"ed25519"_s, u"-N"_s, u""_s, u"-f"_s, m_hostKey});
    check(keygen.waitForFinished(30'000) && keygen.exitCode() == 0,
          u"ssh-keygen: "_s + QString::fromUtf8(keygen.readAllStandardError()));
}

void SshdServer::start()
{
    // m_log keeps the text of earlier runs, which already holds a "Server listening on". If 900
    // characters were logged before a restart, the search below starts at 900 and finds only the
    // new server's line.
    const qsizetype logged = log().size();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // -D keeps sshd in the foreground, so the child QProcess watches is the server itself; -e
    // sends its log to stderr, which the merged channels bring into readAll().
    m_process->start(sshd, {u"-D"_s, u"-e"_s, u"-f"_s, m_config});
    check(m_process->waitForStarted(10'000), u"sshd did not start"_s);
    // ready once it says so (a probing connection would show in the log as a client's)
    QElapsedTimer waited;
    waited.start();
    while (log().indexOf(u"Server listening on"_s, logged) < 0) {
        if (m_process->state() != QProcess::Running || waited.elapsed() > 15'000)
            throw std::runtime_error(("sshd is not listening: " + log()).toStdString());
        m_process->waitForReadyRead(100);
    }
}

void SshdServer::stop()
{
    if (!m_process)
        return;
    log();
    m_process->terminate();
    if (!m_process->waitForFinished(10'000)) {
        m_process->kill();
        m_process->waitForFinished(5'000);
    }
    // Takes what the server printed while shutting down, before reset() discards the process and
    // its buffer.
    m_log += QString::fromUtf8(m_process->readAll());
    m_process.reset();
}

void SshdServer::replaceHostKey()
{
    // sshd loads its key at startup, hence the restart. The configuration is not rewritten, so
    // port and key path stay as they were.
    stop();
    makeHostKey();
    start();
}

QString SshdServer::log() const
{
    // readAll() empties the process's buffer, so each piece of output is appended once.
    if (m_process)
        m_log += QString::fromUtf8(m_process->readAll());
    return m_log;
}

QString SshdServer::path(const QString &chrootPath) const
{
    // Plain joining: chrootPath must begin with a slash.
    return m_root + chrootPath;
}

QByteArray SshdServer::read(const QString &chrootPath) const
{
    QFile f(path(chrootPath));
    // The marker tells a file that cannot be opened from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void SshdServer::write(const QString &chrootPath, const QByteArray &bytes) const
{
    QFile f(path(chrootPath));
    check(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), path(chrootPath));
    f.close();
    // The file was created by root; the test user becomes its owner, as if it had uploaded the
    // file.
    const passwd *pw = getpwnam(user().toUtf8().constData());
    check(pw && ::chown(path(chrootPath).toUtf8().constData(), pw->pw_uid, pw->pw_gid) == 0,
          u"chown "_s + chrootPath);
}

QStringList SshdServer::entries(const QString &chrootFolder) const
{
    return QDir(path(chrootFolder)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace testing_support
