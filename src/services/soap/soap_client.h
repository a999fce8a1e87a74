#pragma once

// The SOAP transport: posts one request envelope over HTTP and waits for the answer in a local
// event loop that keeps the window painted but takes no user input.

#include "services/soap/soap.h"

#include <QUrl>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace soap {

// The time-outs of one call, in milliseconds (0: no limit). Send covers connecting and sending
// the request; receive is the longest silence while waiting for and reading the answer.
struct CallOptions {
    int sendTimeoutMs = 0;
    int receiveTimeoutMs = 0;
    bool operator==(const CallOptions &) const = default;
};

// The address, operation and time-outs of one call, as its hooks see them.
struct Exchange {
    QUrl address;
    QString operation;
    CallOptions options;
};

// The transport failed: no connection, an HTTP error status without a SOAP fault, or a time-out.
class TransportError : public platform::KuvError {
public:
    enum class Kind { Connection, Http, Timeout };
    TransportError(Kind kind, QString message, int httpStatus = 0)
        : KuvError(std::move(message)), m_kind(kind), m_httpStatus(httpStatus)
    {
    }
    Kind kind() const { return m_kind; }
    int httpStatus() const { return m_httpStatus; }

private:
    Kind m_kind;
    int m_httpStatus;
};

// One SOAP client. It keeps no address and no time-outs between calls: every call names its own.
class Client {
public:
    Client();
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // Hooks on the raw text: before sending (the request) and after an answer arrived (the
    // response, also a fault; not after a transport failure). Each sees its own call's exchange.
    using Hook = std::function<void(const Exchange &exchange, const QString &text)>;
    void setBeforeExecute(Hook hook) { m_before = std::move(hook); }
    void setAfterExecute(Hook hook) { m_after = std::move(hook); }

    // Posts the request to the address and returns the answer. Raises TransportError, SoapError,
    // SoapFault or the binding's fault class.
    Response invoke(const QUrl &address, const Request &request, const CallOptions &options);

private:
    QNetworkAccessManager &network();

    std::unique_ptr<QNetworkAccessManager> m_network;
    Hook m_before;
    Hook m_after;
};

// An upper bound on every time-out of every call (0: none), so that tests need not wait long.
void setTimeoutCap(int ms);
int timeoutCap();

} // namespace soap
