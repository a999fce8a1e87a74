#include "ui/date_edit.h"

namespace ui {

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("zz.ll.aaaa"));
    setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    setProperty("kuvNoTranslate", true);
}

QDate DateEdit::date() const
{
    return QDate::fromString(text().trimmed(), QStringLiteral("dd.MM.yyyy"));
}

void DateEdit::setDate(const QDate &date)
{
    setText(date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString());
}

bool DateEdit::isEmpty() const
{
    return text().trimmed().isEmpty();
}

} // namespace ui
