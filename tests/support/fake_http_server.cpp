/*
 * Serves scripted HTTP or HTTPS answers to tests on a loopback port. Both constructors end in
 * listen(), whose signals lead to onConnection(); each socket gets its own buffer, which onData()
 * fills until a whole request is there. The request is recorded, nextAnswer() picks the reply, and
 * the connection is closed after it unless the answer is silent. The work runs in signal handlers
 * and timers, so the server's thread must run an event loop.
 */
#include "fake_http_server.h"

#include <QFile>
#include <QHostAddress>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace testing_support {
namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// A chunked body starting at from: the decoded body and where it ends, or -1 while incomplete.
qsizetype dechunk(const QByteArray &buffer, qsizetype from, QByteArray &body)
{
    // Starts over on each call, so the caller can pass a growing buffer. With from 0,
    // "4\r\nWiki\r\n0\r\n\r\n" reads size 4, copies bytes 3 to 6, finds size 0 at byte 9 and
    // returns 14.
    qsizetype pos = from;
    body.clear();
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return -1;
        bool ok = false;
        // The size is hexadecimal and anything after a semicolon is dropped: "1A;x=y" gives 26.
        const qsizetype size = buffer.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return -1;
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
            return trailerEnd < 0 ? -1 : trailerEnd + 2;
        }
        // The 2 is the CRLF after the chunk's data; it must have arrived too before pos moves past
        // it.
        if (buffer.size() < pos + size + 2)
            return -1;
        body += buffer.mid(pos, size);
        pos += size + 2;
    }
}

} // namespace

bool FakeHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QByteArray FakeHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[n, v] : headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

FakeHttpServer::FakeHttpServer() : m_server(new QTcpServer)
{
    listen();
}

FakeHttpServer::FakeHttpServer(const Tls &tls)
{
    auto *server = new QSslServer;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QFile certFile(tls.certificateFile);
    QFile keyFile(tls.keyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
        qFatal("fake HTTPS server: cannot read the certificate or the key");
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    if (chain.isEmpty())
        qFatal("fake HTTPS server: no certificate");
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa, QSsl::Pem));
    // On the server side this means no certificate is requested from the client.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(config);
    m_server = server;
    m_tls = true;
    listen();
}

void FakeHttpServer::listen()
{
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qFatal("fake HTTP server: cannot listen on 127.0.0.1");
    m_port = m_server->serverPort();
    // Both signals may fire for one connection; the later call finds the queue empty and does
    // nothing.
    QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { onConnection(); });
    // a TLS server hands a connection over once its handshake is done
    QObject::connect(m_server, &QTcpServer::pendingConnectionAvailable, m_server, [this] { onConnection(); });
}

FakeHttpServer::~FakeHttpServer()
{
    // Done in the destructor's body, while m_buffers still exists, because closing sockets can
    // still run the disconnected handler that uses it.
    delete m_server; // and its sockets
}

QString FakeHttpServer::hostPort() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString FakeHttpServer::baseUrl() const
{
    return (m_tls ? QStringLiteral("https://") : QStringLiteral("http://")) + hostPort();
}

void FakeHttpServer::setAnswers(QList<Answer> answers)
{
    // Keeps m_answers from being empty, which nextAnswer() relies on when it takes size() - 1.
    m_answers = answers.isEmpty() ? QList<Answer>{Answer{}} : std::move(answers);
    m_next = 0;
}

void FakeHttpServer::refuse()
{
    // m_port is kept, so baseUrl() still gives the address that now refuses.
    m_server->close();
}

void FakeHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

FakeHttpServer::Answer FakeHttpServer::nextAnswer(const Request &request)
{
    if (m_responder)
        return m_responder(request);
    // With two answers, requests 1, 2 and 3 use indexes 0, 1 and 1.
    const Answer a = m_answers.at(std::min(m_next, m_answers.size() - 1));
    ++m_next;
    return a;
}

void FakeHttpServer::onData(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;

    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
    }
    const qsizetype bodyStart = headEnd + 4;
    qsizetype end;
    if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
        end = dechunk(buffer, bodyStart, request.body);
        if (end < 0)
            return;
    } else {
        // A missing header converts to 0, so a request without a body is complete at the end of
        // its head.
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < bodyStart + length)
            return;
        request.body = buffer.mid(bodyStart, length);
        end = bodyStart + length;
    }
    // Drops this request so that later data is not parsed together with it. Don't use buffer
    // further down: abort() runs the disconnected handler, which removes the entry it refers to.
    buffer.remove(0, end);

    // Recorded before the answer is chosen, so silent and dropped requests are listed too.
    m_requests.push_back(request);
    const Answer answer = nextAnswer(request);
    if (answer.silent)
        return;
    if (answer.drop) {
        socket->abort();
        return;
    }
    // Captures a copy of the answer, since with delayMs it runs after onData() has returned.
    const auto send = [socket, answer] {
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
        if (!answer.contentType.isEmpty())
            head += "Content-Type: " + answer.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        if (answer.pieces <= 1 || answer.trickleMs <= 0) {
            socket->write(head + answer.body);
            socket->disconnectFromHost();
            return;
        }
        socket->write(head);
        // Rounds up so the pieces cover the body: 10 bytes in 4 pieces give size 3, sent as 3, 3,
        // 3 and 1.
        const qsizetype size = (answer.body.size() + answer.pieces - 1) / answer.pieces;
        for (int i = 0; i < answer.pieces; ++i) {
            // With the socket as context, pieces still waiting are not sent once the socket has
            // been deleted.
            QTimer::singleShot((i + 1) * answer.trickleMs, socket, [socket, piece = answer.body.mid(i * size, size),
                                                                    last = i + 1 == answer.pieces] {
                socket->write(piece);
                if (last)
                    socket->disconnectFromHost();
            });
        }
    };
    if (answer.delayMs > 0)
        QTimer::singleShot(answer.delayMs, socket, send);
    else
        send();
}

} // namespace testing_support
