/*
 * Sends HTTP requests and waits for the answer in a local event loop, and builds the bodies and
 * headers such requests carry. A request passes address checks, TLS setup and an inactivity timer
 * before its answer is copied into a Reply. Failures to get a complete answer are thrown as
 * HttpError, while HTTP error statuses such as 404 come back as ordinary replies. The path of the
 * extra CA file is shared by all sessions and guarded by a mutex.
 */
#include "services/http/http_client.h"

#include "services/soap/soap_client.h"

#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUuid>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <algorithm>

namespace http {
namespace {

QMutex g_caMutex;
QString g_caFile;

// Zero or less means "no limit" for both values. With a cap of 5000, a request for 0 or 30000
// gives 5000 and 2000 stays 2000; without a cap the request's own value is kept.
int capped(int ms)
{
    const int cap = soap::timeoutCap();
    if (cap <= 0)
        return ms;
    return ms <= 0 ? cap : std::min(ms, cap);
}

} // namespace

QSslConfiguration tlsConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    const QString file = caCertificatesFile();
    if (!file.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(file, QSsl::Pem);
        // An unreadable file and one without a PEM certificate both give an empty list. Throwing
        // here names the file, before any connection is tried.
        if (extra.isEmpty())
            throw HttpError(HttpError::Kind::Tls,
                            QStringLiteral("Certificatul autoritatii %1 nu poate fi citit").arg(file));
        tls.addCaCertificates(extra);
    }
    return tls;
}

namespace {

// UnknownNetworkError is a catch-all, so the result means something only for https; send checks
// the scheme as well.
bool isTlsFailure(QNetworkReply::NetworkError e)
{
    return e == QNetworkReply::SslHandshakeFailedError || e == QNetworkReply::UnknownNetworkError;
}

} // namespace

QByteArray Reply::mediaType() const
{
    return contentType.split(';').first().trimmed().toLower();
}

QByteArray Reply::charset() const
{
    const QList<QByteArray> parts = contentType.split(';');
    // Starts at 1 to skip the media type. For charset="UTF-8" the result is utf-8; without such a
    // parameter it is empty.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray p = parts[i].trimmed();
        if (p.toLower().startsWith("charset="))
            return p.mid(8).trimmed().replace('"', "").toLower();
    }
    return {};
}

QUrl withQuery(QUrl url, const QList<std::pair<QString, QString>> &items)
{
    QByteArray query;
    for (const auto &[name, value] : items) {
        if (!query.isEmpty())
            query += '&';
        query += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    // Replaces any query the URL already had. The items are percent-encoded above, so an & inside
    // a value arrives as %26 and does not split it.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

MultipartForm::MultipartForm()
    : m_boundary("----kuv" + QUuid::createUuid().toByteArray(QUuid::Id128))
{
}

namespace {

// A name inside a quoted header parameter: quotes and line ends cannot end the header early.
QByteArray quotedParameter(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

} // namespace

// Parts are stored without their delimiter, so the boundary can still change after they are added;
// body() puts it in.
void MultipartForm::addPart(const QByteArray &disposition, const QByteArray &contentType, const QByteArray &content)
{
    QByteArray part = "Content-Disposition: form-data; " + disposition + "\r\n";
    if (!contentType.isEmpty())
        part += "Content-Type: " + contentType + "\r\n";
    part += "\r\n" + content + "\r\n";
    m_parts << part;
    const auto clashes = [this] {
        return std::any_of(m_parts.cbegin(), m_parts.cend(), [this](const QByteArray &p) { return p.contains(m_boundary); });
    };
    // A new boundary must be absent from the earlier parts too, so all are searched again. Read
    // contentType() and body() after the last part is added, or their boundaries may differ.
    while (clashes())
        m_boundary = "----kuv" + QUuid::createUuid().toByteArray(QUuid::Id128);
}

void MultipartForm::addField(const QString &name, const QString &value)
{
    addPart("name=" + quotedParameter(name), {}, value.toUtf8());
}

void MultipartForm::addFile(const QString &name, const QString &fileName, const QByteArray &content,
                            const QByteArray &contentType)
{
    addPart("name=" + quotedParameter(name) + "; filename=" + quotedParameter(fileName), contentType, content);
}

QByteArray MultipartForm::contentType() const
{
    return "multipart/form-data; boundary=" + m_boundary;
}

QByteArray MultipartForm::body() const
{
    QByteArray out;
    for (const QByteArray &part : m_parts)
        out += "--" + m_boundary + "\r\n" + part;
    out += "--" + m_boundary + "--\r\n";
    return out;
}

QByteArray formUrlEncoded(const QList<std::pair<QString, QString>> &items)
{
    const auto encode = [](const QString &text) {
        // Spaces are left out of the encoding and then become "+", while a real plus is already
        // %2B: "a b+c" gives a+b%2Bc.
        return QUrl::toPercentEncoding(text, " ").replace(' ', '+');
    };
    QByteArray out;
    for (const auto &[name, value] : items) {
        if (!out.isEmpty())
            out += '&';
        out += encode(name) + '=' + encode(value);
    }
    return out;
}

QByteArray basicAuthorization(const QString &user, const QString &password)
{
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

void saveBody(const QByteArray &body, const QString &fileName)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size() || !file.commit())
        throw platform::KuvError(QStringLiteral("Fisierul %1 nu poate fi scris: %2").arg(fileName, file.errorString()));
}

void setCaCertificatesFile(const QString &path)
{
    QMutexLocker lock(&g_caMutex);
    g_caFile = path;
}

QString caCertificatesFile()
{
    QMutexLocker lock(&g_caMutex);
    return g_caFile;
}

struct Session::Private {
    QNetworkAccessManager network;
};

Session::Session() : d(std::make_unique<Private>()) {}
Session::~Session() = default;

Reply send(const Request &request)
{
    Session session;
    return session.send(request);
}

Reply Session::send(const Request &request)
{
    const QUrl &url = request.url;
    // toDisplayString leaves out a password in the URL, which keeps it out of the error messages.
    const QString where = url.toDisplayString();
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw HttpError(HttpError::Kind::Address,
                        QStringLiteral("Adresa serviciului web nu este valida: \"%1\"").arg(where));

    QNetworkRequest http(url);
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Turns off Qt's own transfer timeout, so the timer below alone decides.
    http.setTransferTimeout(0);
    if (scheme == QLatin1String("https"))
        http.setSslConfiguration(tlsConfiguration());
    for (const auto &[name, value] : request.headers)
        http.setRawHeader(name, value);

    const int timeoutMs = capped(request.timeoutMs);
    QPointer<QNetworkReply> reply = d->network.sendCustomRequest(http, request.method, request.body);
    // Releases the reply on every way out, exceptions included. Disconnecting first stops it from
    // signalling to locals that are gone by the time it is deleted.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) {
        r->disconnect();
        r->deleteLater();
    });

    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    // Each sign of progress restarts the full time, so the limit applies to silence, not to the
    // whole transfer. At 5000 ms, a body arriving in pieces every two seconds is not cut off.
    const auto rearm = [&] {
        if (timeoutMs > 0)
            timer.start(timeoutMs);
    };
    QEventLoop loop;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        if (reply)
            reply->abort();
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, rearm);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, rearm);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, rearm);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    rearm();
    // If the reply has already finished, its signal will not come again to end the loop. User
    // input is held back meanwhile, so a click cannot start another action inside this wait.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    // Tested first, because an aborted reply also carries an error and would be reported as a
    // failed connection.
    if (timedOut)
        throw HttpError(HttpError::Kind::Timeout,
                        QStringLiteral("Serviciul web %1 nu a raspuns in timpul permis (%2 ms)").arg(where, QString::number(timeoutMs)));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const bool tls = isTlsFailure(reply->error()) && scheme == QLatin1String("https");
        throw HttpError(tls ? HttpError::Kind::Tls : HttpError::Kind::Connection,
                        QStringLiteral("Serviciul web %1 nu poate fi contactat: %2").arg(where, reply->errorString()));
    }
    // Codes below ContentAccessDenied are network and proxy errors. A connection lost in mid-body
    // is thrown even though a status 200 had arrived, while a 404 has a higher code and is
    // returned.
    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
        throw HttpError(HttpError::Kind::Connection,
                        QStringLiteral("Serviciul web %1 nu poate fi contactat: %2").arg(where, reply->errorString()));

    Reply answer;
    answer.status = status.toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.body = reply->readAll();
    answer.url = reply->url();
    return answer;
}

} // namespace http
