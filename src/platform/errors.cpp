/*
 * Turns a caught exception into the operator's text according to its type, and passes that text to
 * the message sink.
 */
#include "platform/errors.h"

#include "platform/messages.h"

namespace platform {

QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const SilentAbort &) {
        return {};
    } catch (const KuvError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Eroare necunoscuta");
    }
}

void handleException(std::exception_ptr error)
{
    const QString text = exceptionText(error);
    // An error whose own text is empty is therefore silenced too, just like SilentAbort.
    if (!text.isEmpty())
        messages().show(text, MessageKind::Error);
}

} // namespace platform
