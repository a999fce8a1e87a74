/*
 * Asks for one line of text in a modal dialog, or lets an installed hook answer in its place.
 */
#include "platform/input_box.h"

#include <QApplication>
#include <QInputDialog>

namespace platform {
namespace {

InputBoxHook &hook()
{
    static InputBoxHook h;
    return h;
}

} // namespace

std::optional<QString> inputBox(const QString &caption, const QString &prompt, const QString &initial)
{
    if (hook())
        return hook()(caption, prompt, initial);
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal,
                                               initial, &ok);
    // The flag separates a cancel from an accepted empty text, which is returned as an empty
    // string and not as nullopt.
    if (!ok)
        return std::nullopt;
    return text;
}

InputBoxHook setInputBoxHook(InputBoxHook h)
{
    InputBoxHook previous = std::move(hook());
    hook() = std::move(h);
    return previous;
}

} // namespace platform
