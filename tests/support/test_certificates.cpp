/*
 * Makes a set of TLS certificates by running the openssl tool in a temporary folder and hands out
 * their paths. The first call to testCertificates() does the work: two self-signed authorities,
 * one server key with its signing request, then four certificates issued from that request. Later
 * calls return the same paths, and the static folder is removed at normal process exit. A failing
 * command or file write ends the process through qFatal().
 */
#include "test_certificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace testing_support {
using namespace Qt::StringLiterals;
namespace {

void openssl(const QString &dir, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    // waitForFinished() is false both when the tool could not start and when it ran over 60 s. The
    // exit status is checked as well because an exit code means nothing after a crash.
    if (!p.waitForFinished(60'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("openssl %s failed: %s", qPrintable(args.join(u' ')), p.readAllStandardError().constData());
}

void write(const QString &file, const QByteArray &text)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(file));
}

} // namespace

const TestCertificates &testCertificates()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static TestCertificates certs;
    // The folder doubles as the mark that the certificates are already made.
    if (dir)
        return certs;
    dir = std::make_unique<QTemporaryDir>();
    const QString d = dir->path();
    const auto authority = [&](const QString &name) {
        openssl(d, {u"req"_s, u"-x509"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, name + u".key"_s,
                    u"-out"_s, name + u".pem"_s, u"-days"_s, u"30"_s, u"-subj"_s, u"/CN="_s + name,
                    u"-addext"_s, u"basicConstraints=critical,CA:TRUE"_s, u"-addext"_s,
                    u"keyUsage=critical,keyCertSign,cRLSign"_s});
    };
    authority(u"ca"_s);
    authority(u"other-ca"_s);
    openssl(d, {u"req"_s, u"-newkey"_s, u"rsa:2048"_s, u"-nodes"_s, u"-keyout"_s, u"server.key"_s, u"-out"_s,
                u"server.csr"_s, u"-subj"_s, u"/CN=server"_s});
    const auto sign = [&](const QString &name, const QString &ca, const QByteArray &altName, const QString &days) {
        // The names go into an extension file given at signing, since the request carries none.
        // Clients compare the host they connect to with subjectAltName.
        write(d + u"/"_s + name + u".ext"_s, "subjectAltName=" + altName + "\nextendedKeyUsage=serverAuth\n");
        openssl(d, {u"x509"_s, u"-req"_s, u"-in"_s, u"server.csr"_s, u"-CA"_s, ca + u".pem"_s, u"-CAkey"_s,
                    ca + u".key"_s, u"-CAcreateserial"_s, u"-out"_s, name + u".pem"_s, u"-days"_s, days,
                    u"-extfile"_s, name + u".ext"_s});
    };
    sign(u"good"_s, u"ca"_s, "IP:127.0.0.1,DNS:localhost", u"30"_s);
    sign(u"wrong-host"_s, u"ca"_s, "DNS:service.example.invalid", u"30"_s);
    // Minus one day puts the end of validity at yesterday, before its start.
    sign(u"expired"_s, u"ca"_s, "IP:127.0.0.1,DNS:localhost", u"-1"_s);
    // Differs from the good certificate only in its issuer, so a client that knows just caFile
    // rejects it for that alone.
    sign(u"untrusted"_s, u"other-ca"_s, "IP:127.0.0.1,DNS:localhost", u"30"_s);
    certs.caFile = d + u"/ca.pem"_s;
    certs.keyFile = d + u"/server.key"_s;
    certs.goodCertificate = d + u"/good.pem"_s;
    certs.wrongHostCertificate = d + u"/wrong-host.pem"_s;
    certs.expiredCertificate = d + u"/expired.pem"_s;
    certs.untrustedCertificate = d + u"/untrusted.pem"_s;
    return certs;
}

} // namespace testing_support
