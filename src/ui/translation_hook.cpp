/*
 * Keeps one routine for the whole process; setTranslator() replaces it, translateForm() runs it
 * unless empty.
 */
#include "ui/translation_hook.h"

namespace ui {
namespace {
Translator &current()
{
    static Translator t;
    return t;
}
} // namespace

void setTranslator(Translator translator)
{
    current() = std::move(translator);
}

void translateForm(QWidget *form)
{
    if (current())
        current()(form);
}

} // namespace ui
