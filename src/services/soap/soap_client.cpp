/*
 * Sends one SOAP call as an HTTP POST and blocks the caller in a nested event loop until the reply
 * finishes or a timer expires. The headers follow the binding's SOAP version and charset, and one
 * timer serves first the send limit, then the receive limit. Afterwards the outcome is sorted in a
 * fixed order: time-out, connection failure, successful answer, fault inside an error status,
 * plain HTTP error. The hooks see the text before the post and before the answer is parsed. A
 * process-wide cap shortens the limits of every client.
 */
#include "services/soap/soap_client.h"

#include "services/http/http_client.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <atomic>

namespace soap {
namespace {

// Atomic, so one thread may set the cap while another is starting a call; 0 means no cap.
std::atomic<int> g_timeoutCap{0};

int capped(int ms)
{
    const int cap = g_timeoutCap.load();
    if (cap <= 0)
        return ms;
    // No limit counts as longer than the cap: with a cap of 500, 0 and 2000 both give 500, while
    // 200 stays 200.
    return ms <= 0 ? cap : std::min(ms, cap);
}

// Relies on the numeric order of Qt's error codes: HostNotFoundError (3) is below
// ContentAccessDenied (201), ContentNotFoundError (203) is not.
bool isNetworkFailure(QNetworkReply::NetworkError e)
{
    // Connection, network-layer and proxy failures; content, protocol and server errors come with
    // an HTTP status.
    return e != QNetworkReply::NoError && e < QNetworkReply::ContentAccessDenied;
}

} // namespace

void setTimeoutCap(int ms)
{
    g_timeoutCap.store(ms > 0 ? ms : 0);
}

int timeoutCap()
{
    return g_timeoutCap.load();
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the full type to destroy it.
Client::Client() = default;
Client::~Client() = default;

QNetworkAccessManager &Client::network()
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    return *m_network;
}

Response Client::invoke(const QUrl &address, const Request &request, const CallOptions &options)
{
    const Exchange exchange{address, request.operation(), options};
    const Binding &binding = request.binding();
    const QByteArray body = request.envelope();
    const QByteArray charset = isLatin1(binding.charset) ? QByteArrayLiteral("ISO-8859-1") : QByteArrayLiteral("utf-8");
    if (m_before)
        m_before(exchange, decodeXmlText(body, charset));

    QNetworkRequest http(address);
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // HTTPS trusts what the HTTP client trusts: the system's store and the configured authority.
    if (address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
        http.setSslConfiguration(::http::tlsConfiguration());
    // SOAP 1.1 sends the action in its own quoted header, even when empty; otherwise it is a
    // parameter of the content type and is left out when empty.
    if (binding.version == Version::Soap11) {
        http.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=" + charset);
        http.setRawHeader("SOAPAction", '"' + request.soapAction.toUtf8() + '"');
    } else {
        QByteArray type = "application/soap+xml; charset=" + charset;
        if (!request.soapAction.isEmpty())
            type += "; action=\"" + request.soapAction.toUtf8() + '"';
        http.setHeader(QNetworkRequest::ContentTypeHeader, type);
    }

    const int sendMs = capped(options.sendTimeoutMs);
    const int receiveMs = capped(options.receiveTimeoutMs);
    QPointer<QNetworkReply> reply = network().post(http, body);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply.data(), [](QNetworkReply *r) {
        r->disconnect();
        r->deleteLater();
    });

    bool sending = true;
    bool timedOut = false;
    int expiredMs = 0;
    QTimer timer;
    timer.setSingleShot(true);
    const auto arm = [&](int ms) {
        if (ms > 0)
            timer.start(ms);
        else
            timer.stop();
    };
    // Each sign of an answer restarts the receive limit, so it bounds the silence between pieces,
    // not the whole download.
    const auto answering = [&] {
        sending = false;
        arm(receiveMs);
    };
    QEventLoop loop;
    // The flag is set before abort, because an aborted reply carries a cancel error that would
    // otherwise count as a connection failure.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        expiredMs = sending ? sendMs : receiveMs;
        if (reply)
            reply->abort();
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, [&](qint64 sent, qint64 total) {
        if (sending && total > 0 && sent >= total)
            answering();
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, answering);
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, answering);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    arm(sendMs);
    // A reply that is already finished emits no further signal to end the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();

    const QString where = address.toDisplayString();
    if (timedOut)
        throw TransportError(TransportError::Kind::Timeout,
                             QStringLiteral("Serviciul web nu a raspuns in timpul permis (%1 ms) la %2: %3")
                                 .arg(expiredMs)
                                 .arg(request.operation(), where));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (isNetworkFailure(reply->error()) || !status.isValid())
        throw TransportError(TransportError::Kind::Connection,
                             QStringLiteral("Serviciul web %1 nu poate fi contactat: %2").arg(where, reply->errorString()));

    const QByteArray answer = reply->readAll();
    if (m_after) {
        const QByteArray contentType = reply->rawHeader("Content-Type");
        QByteArray answerCharset;
        for (const QByteArray &part : contentType.split(';'))
            if (part.trimmed().toLower().startsWith("charset="))
                answerCharset = part.trimmed().mid(8).replace('"', "");
        m_after(exchange, decodeXmlText(answer, answerCharset));
    }

    const int code = status.toInt();
    if (code >= 200 && code < 300)
        return readResponse(binding, request.operation(), answer);
    // An error status that carries a SOAP fault is the fault; anything else is the HTTP error.
    try {
        // Called for what it throws: a SoapError is swallowed and leads to the HTTP error below,
        // other exceptions reach the caller.
        readResponse(binding, answer);
    } catch (const SoapError &) {
    }
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    throw TransportError(TransportError::Kind::Http,
                         QStringLiteral("Serviciul web %1 a raspuns cu eroarea HTTP %2 %3").arg(where).arg(code).arg(reason).trimmed(),
                         code);
}

} // namespace soap
