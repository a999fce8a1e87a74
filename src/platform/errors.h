#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

// An error whose text is shown to the operator as it stands.
class KuvError : public std::exception {
public:
    explicit KuvError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// Stops the current handler without any message.
struct SilentAbort {};

// The text the default handler shows for an exception; empty for a silent abort.
QString exceptionText(std::exception_ptr error);

// The platform's default error handler: shows the exception's text (nothing for a silent abort).
void handleException(std::exception_ptr error);

// Runs fn; an exception is shown by the default handler. Returns false when fn raised.
template <typename Fn>
bool guarded(Fn &&fn)
{
    try {
        fn();
        return true;
    } catch (...) {
        handleException(std::current_exception());
        return false;
    }
}

} // namespace platform
