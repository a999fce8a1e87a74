#pragma once

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// Asks the operator for one line of text: the caption of the box, the prompt above the edit and
// the text it starts with. nullopt when the operator cancels.
std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &initial);

// Tests answer the box instead of the operator; an empty function restores the dialog.
using InputBoxHook = std::function<std::optional<QString>(const QString &caption, const QString &prompt,
                                                          const QString &initial)>;
InputBoxHook setInputBoxHook(InputBoxHook hook);

} // namespace platform
