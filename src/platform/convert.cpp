#include "platform/convert.h"

#include "platform/errors.h"

namespace platform {

int strToInt(const QString &text, int base)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, base);
    if (!ok || text.trimmed().isEmpty())
        throw KuvError(QStringLiteral("'%1' is not a valid integer value").arg(base == 16 ? QLatin1Char('$') + text : text));
    return value;
}

} // namespace platform
