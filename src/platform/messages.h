#pragma once

#include <QString>
#include <memory>

namespace platform {

enum class MessageKind { Information, Warning, Error };

// Every message box of the system goes through one sink, so tests can replace it.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(const QString &text, MessageKind kind) = 0;
    // A yes/no question; true for "yes".
    virtual bool ask(const QString &text) = 0;
};

MessageSink &messages();
// Installs a sink; nullptr restores the default message boxes. Returns the previous one.
std::shared_ptr<MessageSink> setMessageSink(std::shared_ptr<MessageSink> sink);

// Shorthands.
inline void showMessage(const QString &text) { messages().show(text, MessageKind::Information); }
inline bool askYesNo(const QString &text) { return messages().ask(text); }

} // namespace platform
