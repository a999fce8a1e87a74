#pragma once

// The plain HTTP(S) client of the outside services. It waits as the SOAP transport does: in a local
// event loop that keeps the window painted but takes no user input, with the time-outs of its own
// call (shortened for every call by soap::setTimeoutCap). TLS uses the system's certificate store
// plus an optional configured authority; certificate errors are never ignored.

#include "platform/errors.h"

#include <QByteArray>
#include <QList>
#include <QSslConfiguration>
#include <QUrl>
#include <memory>
#include <utility>

namespace http {

// The request failed before an answer arrived: a bad address, no connection, a TLS failure or
// a time-out. The message names the address and the reason.
class HttpError : public platform::KuvError {
public:
    enum class Kind { Address, Connection, Tls, Timeout };
    HttpError(Kind kind, QString message) : KuvError(std::move(message)), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

struct Request {
    QByteArray method = "GET";
    QUrl url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int timeoutMs = 30'000; // connecting and sending, then the longest silence while answering
};

struct Reply {
    int status = 0;
    QByteArray contentType; // the header as sent
    QByteArray body;
    QUrl url; // after redirects

    bool isSuccess() const { return status >= 200 && status < 300; }
    // The media type of the content type, lower-cased, without parameters ("application/json").
    QByteArray mediaType() const;
    // The charset parameter of the content type (lower-cased), or empty.
    QByteArray charset() const;
};

// Sends the request and waits for the whole answer; any HTTP status is an answer.
Reply send(const Request &request);

// Requests that share cookies, as one browser visit does.
class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    Reply send(const Request &request);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The TLS settings of every HTTPS request: the system's store plus the configured authority.
// Raises HttpError when the configured file holds no certificate.
QSslConfiguration tlsConfiguration();

// The address with a query of these names and values, in order: each value percent-encoded once
// as UTF-8, every character but letters, digits and "-._~" ("&", "+", "%", "=" and blanks too).
QUrl withQuery(QUrl url, const QList<std::pair<QString, QString>> &items);

// A multipart/form-data body: the fields and files in the order they are added, texts as UTF-8.
class MultipartForm {
public:
    MultipartForm(); // a boundary of its own, never found in the parts
    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QString &fileName, const QByteArray &content,
                 const QByteArray &contentType = "application/octet-stream");
    // "multipart/form-data; boundary=..."
    QByteArray contentType() const;
    QByteArray body() const;

private:
    void addPart(const QByteArray &disposition, const QByteArray &contentType, const QByteArray &content);
    QByteArray m_boundary;
    QList<QByteArray> m_parts;
};

// An application/x-www-form-urlencoded body of these names and values, in order (UTF-8, blanks as "+").
QByteArray formUrlEncoded(const QList<std::pair<QString, QString>> &items);

// The "Authorization" header's value of basic authentication: "Basic " + base64 of user:password (UTF-8).
QByteArray basicAuthorization(const QString &user, const QString &password);

// Writes the answer's body to the file: into a staged file beside it, renamed over the old one
// only once wholly written. Raises platform::KuvError with the file's name when it cannot be written.
void saveBody(const QByteArray &body, const QString &fileName);

// A certificate authority (PEM file) trusted beside the system's store; empty: the store only.
void setCaCertificatesFile(const QString &path);
QString caCertificatesFile();

} // namespace http
