#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace testing_support {

// A small HTTP/1.1 server on 127.0.0.1 at a free port, served by the test's own event loop (a
// client waiting in a local loop is answered). It records every request and answers from a script.
class FakeHttpServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // as on the request line: path and query
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        bool hasHeader(const QByteArray &name) const;
        // The first header of that name (any case), or empty.
        QByteArray header(const QByteArray &name) const;
    };

    struct Answer {
        int status = 200;
        QByteArray contentType = "text/xml; charset=utf-8";
        QByteArray body;
        int delayMs = 0;     // wait this long before answering
        bool silent = false; // read the request, never answer
        bool drop = false;   // read the request, close the connection without answering
        // Send the body in this many pieces, trickleMs apart (the headers go at once).
        int pieces = 1;
        int trickleMs = 0;
    };

    // HTTPS: the server's certificate chain and key (PEM files).
    struct Tls {
        QString certificateFile;
        QString keyFile;
    };

    FakeHttpServer();
    explicit FakeHttpServer(const Tls &tls);
    ~FakeHttpServer();
    FakeHttpServer(const FakeHttpServer &) = delete;
    FakeHttpServer &operator=(const FakeHttpServer &) = delete;

    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>"
    QString hostPort() const;
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>"
    QString baseUrl() const;

    // Answers in order, one per request; the last one is repeated.
    void setAnswers(QList<Answer> answers);
    void setAnswer(Answer answer) { setAnswers({std::move(answer)}); }
    // Computes the answer from the request instead (takes precedence over the script).
    void setResponder(std::function<Answer(const Request &)> responder) { m_responder = std::move(responder); }

    // Stops listening: from now on connections to the port are refused.
    void refuse();

    const std::vector<Request> &requests() const { return m_requests; }

private:
    void listen();
    void onConnection();
    void onData(QTcpSocket *socket);
    Answer nextAnswer(const Request &request);

    QTcpServer *m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    quint16 m_port = 0;
    bool m_tls = false;
    QList<Answer> m_answers{Answer{}};
    qsizetype m_next = 0;
    std::function<Answer(const Request &)> m_responder;
    std::vector<Request> m_requests;
};

} // namespace testing_support
