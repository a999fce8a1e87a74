#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace ui {

// Forms translate their captions through the routine the shell installs (no routine: nothing happens).
using Translator = std::function<void(QWidget *form)>;
void setTranslator(Translator translator);
// Translates the form when the operator has a language (the installed routine decides).
void translateForm(QWidget *form);

// A grid whose column captions take part in translation.
class TranslatableColumns {
public:
    virtual ~TranslatableColumns() = default;
    virtual int captionCount() const = 0;
    virtual QString caption(int column) const = 0;
    virtual void setCaption(int column, const QString &caption) = 0;
};

} // namespace ui
