#pragma once

#include <QString>

namespace platform {

// Text to integer as the platform converts it: the whole text must be a number in the base, else
// the conversion error "'<text>' is not a valid integer value" is raised.
int strToInt(const QString &text, int base = 10);

} // namespace platform
