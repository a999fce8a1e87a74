/*
 * Wraps a libssh connection for password-based SFTP transfers and turns library failures into
 * exceptions. The constructor connects, checks the server's key and logs in, in that order;
 * start() must then open the SFTP channel before any file operation is called. The file methods
 * share that one channel and report problems as TransferError, with the path and libssh's reason.
 * Both handles belong to the object and are released by close(), from the destructor or from a
 * constructor that fails.
 */
#include "services/sftp/sftp_session.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <libssh/libssh.h>
#include <libssh/sftp.h>

namespace services::sftp {

using namespace Qt::StringLiterals;

namespace {

// The text belongs to the session, so it is copied here and must be fetched before the session is
// freed.
QString sshError(ssh_session s)
{
    return QString::fromUtf8(ssh_get_error(s));
}

} // namespace

Session::Session(const Endpoint &endpoint)
{
    m_ssh = ssh_new();
    if (!m_ssh)
        throw ConnectError(u"Nu s-a putut crea sesiunea SSH"_s);
    try {
        const QByteArray host = endpoint.host.toUtf8();
        const QByteArray user = endpoint.user.toUtf8();
        const QByteArray knownHosts = QDir::toNativeSeparators(endpoint.knownHostsFile).toUtf8();
        // ssh_options_set takes untyped pointers, so these variables must have exactly the types
        // libssh reads: unsigned int for the port, long for the timeout.
        const unsigned int port = static_cast<unsigned int>(endpoint.port);
        const long timeout = endpoint.timeoutSeconds;
        const bool no = false;
        // the workstation's own ssh settings and known hosts play no part
        ssh_options_set(m_ssh, SSH_OPTIONS_PROCESS_CONFIG, &no);
        ssh_options_set(m_ssh, SSH_OPTIONS_HOST, host.constData());
        ssh_options_set(m_ssh, SSH_OPTIONS_PORT, &port);
        ssh_options_set(m_ssh, SSH_OPTIONS_USER, user.constData());
        ssh_options_set(m_ssh, SSH_OPTIONS_TIMEOUT, &timeout);
        ssh_options_set(m_ssh, SSH_OPTIONS_KNOWNHOSTS, knownHosts.constData());
        // Pointing the global list at the same file keeps the system-wide one from being
        // consulted.
        ssh_options_set(m_ssh, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHosts.constData());

        if (ssh_connect(m_ssh) != SSH_OK)
            throw ConnectError(sshError(m_ssh));

        const QString where = endpoint.host + u':' + QString::number(endpoint.port);
        // The key is judged before the password is sent, so a server that fails this check never
        // receives it.
        switch (ssh_session_is_known_server(m_ssh)) {
        case SSH_KNOWN_HOSTS_OK:
            break;
        // Either the file has no entry for this server or the file itself does not exist yet; the
        // folder is created because libssh needs a place to write it.
        case SSH_KNOWN_HOSTS_UNKNOWN:
        case SSH_KNOWN_HOSTS_NOT_FOUND:
            // first contact: this key is the server's from now on
            QDir().mkpath(QFileInfo(endpoint.knownHostsFile).absolutePath());
            if (ssh_session_update_known_hosts(m_ssh) != SSH_OK)
                throw HostKeyError(u"Cheia serverului "_s + where + u" nu a putut fi memorata in "_s
                                   + endpoint.knownHostsFile + u": "_s + sshError(m_ssh));
            break;
        case SSH_KNOWN_HOSTS_CHANGED:
        // The server is known by a key of another type; this is refused just like a changed key.
        case SSH_KNOWN_HOSTS_OTHER:
            throw HostKeyError(u"Cheia serverului "_s + where + u" difera de cea memorata in "_s
                               + endpoint.knownHostsFile
                               + u". Conexiunea a fost refuzata: serverul poate fi altul decat cel cunoscut. "
                                 "Daca partenerul si-a schimbat cheia, stergeti linia serverului din fisier."_s);
        case SSH_KNOWN_HOSTS_ERROR:
        default:
            throw HostKeyError(u"Cheia serverului "_s + where + u" nu a putut fi verificata: "_s + sshError(m_ssh));
        }

        const QByteArray password = endpoint.password.toUtf8();
        // The null user name makes libssh use the one set through SSH_OPTIONS_USER.
        if (ssh_userauth_password(m_ssh, nullptr, password.constData()) != SSH_AUTH_SUCCESS)
            throw ConnectError(sshError(m_ssh));
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handles must
        // be released here.
        close();
        throw;
    }
}

Session::~Session()
{
    close();
}

// The SFTP channel runs inside the SSH session and has to be freed first. Resetting the pointers
// makes a second call harmless.
void Session::close()
{
    if (m_sftp) {
        sftp_free(m_sftp);
        m_sftp = nullptr;
    }
    if (m_ssh) {
        ssh_disconnect(m_ssh);
        ssh_free(m_ssh);
        m_ssh = nullptr;
    }
}

// Always throws. If libssh has no error text, the numeric SFTP status stands in, as in "citire
// /outbox/a.xml: cod 2".
void Session::fail(const QString &what, const QString &path)
{
    QString reason = sshError(m_ssh);
    if (reason.isEmpty() && m_sftp)
        reason = u"cod "_s + QString::number(sftp_get_error(m_sftp));
    throw TransferError(what + (path.isEmpty() ? QString() : u' ' + path) + u": "_s + reason);
}

void Session::start()
{
    m_sftp = sftp_new(m_ssh);
    if (!m_sftp)
        fail(u"pornire SFTP"_s, {});
    // When this fails, m_sftp stays set and close() frees it later.
    if (sftp_init(m_sftp) != SSH_OK)
        fail(u"pornire SFTP"_s, {});
}

void Session::uploadNew(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = path.toUtf8();
    // O_EXCL makes the open fail if the name exists, so an earlier upload is never overwritten.
    sftp_file file = sftp_open(m_sftp, name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (!file)
        fail(u"scriere"_s, path);
    qsizetype done = 0;
    // A write may take fewer bytes than offered: if 6 of 10 are accepted, the next round sends 4
    // from offset 6. Empty content skips the loop and leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = sftp_write(file, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n <= 0) {
            // The reason is read before closing, since the close can change the session's error.
            const QString reason = sshError(m_ssh);
            sftp_close(file);
            throw TransferError(u"scriere "_s + path + u": "_s + reason);
        }
        done += n;
    }
    // The server may report a failed write only at this point, so the upload counts as done only
    // after a good close.
    if (sftp_close(file) != SSH_NO_ERROR)
        fail(u"scriere"_s, path);
}

QStringList Session::list(const QString &folder)
{
    const QByteArray name = folder.toUtf8();
    sftp_dir dir = sftp_opendir(m_sftp, name.constData());
    if (!dir)
        fail(u"listare"_s, folder);
    QStringList names;
    while (sftp_attributes entry = sftp_readdir(m_sftp, dir)) {
        const QString entryName = QString::fromUtf8(entry->name);
        sftp_attributes_free(entry);
        if (entryName != u"."_s && entryName != u".."_s)
            names << entryName;
    }
    // sftp_readdir returns null both at the end and on an error; only the end-of-folder flag tells
    // them apart. It must be read before the handle is closed, and without it a partial list would
    // pass as complete.
    const bool complete = sftp_dir_eof(dir);
    if (!complete) {
        const QString reason = sshError(m_ssh);
        sftp_closedir(dir);
        throw TransferError(u"listare "_s + folder + u": "_s + reason);
    }
    if (sftp_closedir(dir) != SSH_NO_ERROR)
        fail(u"listare"_s, folder);
    return names;
}

QByteArray Session::download(const QString &path)
{
    const QByteArray name = path.toUtf8();
    sftp_file file = sftp_open(m_sftp, name.constData(), O_RDONLY, 0);
    if (!file)
        fail(u"citire"_s, path);
    QByteArray bytes;
    char buffer[32 * 1024];
    for (;;) {
        const ssize_t n = sftp_read(file, buffer, sizeof buffer);
        // Zero marks the end of the file, while a negative count throws, so a partly read file is
        // never returned.
        if (n == 0)
            break;
        if (n < 0) {
            const QString reason = sshError(m_ssh);
            sftp_close(file);
            throw TransferError(u"citire "_s + path + u": "_s + reason);
        }
        bytes.append(buffer, n);
    }
    sftp_close(file);
    return bytes;
}

void Session::rename(const QString &from, const QString &to)
{
    const QByteArray a = from.toUtf8();
    const QByteArray b = to.toUtf8();
    if (sftp_rename(m_sftp, a.constData(), b.constData()) != SSH_NO_ERROR)
        fail(u"mutare"_s, from + u" -> "_s + to);
}

} // namespace services::sftp
