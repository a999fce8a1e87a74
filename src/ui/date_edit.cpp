/*
 * A line edit that holds no date of its own: date() parses the text on each call and setDate()
 * writes the text. When the focus leaves, focusOutEvent() tests the text and queues refuse(),
 * which tests it again, shows the error and takes the focus back. m_refusalPending is set between
 * those two steps so that a second loss of focus queues nothing more.
 */
#include "ui/date_edit.h"

#include "platform/messages.h"

#include <QFocusEvent>
#include <QLocale>
#include <QTimer>

namespace ui {

DateEdit::DateEdit(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("zz.ll.aaaa"));
    // As wide as a whole date, however crowded the row it stands in.
    setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 16);
    setProperty("kuvNoTranslate", true);
}

QDate DateEdit::date() const
{
    const QString t = text().trimmed();
    const QDate whole = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
    if (!m_month)
        return whole;
    // A whole date typed in a month box counts for its month: 15.11.2026 gives 01.11.2026.
    if (whole.isValid())
        return QDate(whole.year(), whole.month(), 1);
    for (const QDate d : {QLocale().toDate(t, QStringLiteral("MMMyyyy")), QDate::fromString(t, QStringLiteral("MM.yyyy")),
                          QDate::fromString(t, QStringLiteral("M.yyyy"))})
        if (d.isValid())
            return QDate(d.year(), d.month(), 1);
    return {};
}

void DateEdit::setDate(const QDate &date)
{
    if (!date.isValid())
        setText(QString());
    else if (m_month)
        setText(QLocale().toString(date, QStringLiteral("MMMyyyy")));
    else
        setText(date.toString(QStringLiteral("dd.MM.yyyy")));
}

void DateEdit::setMonthFormat(bool month)
{
    // The date is read before m_month changes because date() parses by that flag. A text that is
    // no date is cleared here, and a day lost to the month format does not come back: 15.11.2026
    // returns as 01.11.2026.
    const QDate d = date();
    m_month = month;
    setPlaceholderText(month ? QStringLiteral("ll.aaaa") : QStringLiteral("zz.ll.aaaa"));
    setDate(d);
}

bool DateEdit::isEmpty() const
{
    return text().trimmed().isEmpty();
}

QString DateEdit::invalidDateMessage(const QString &text)
{
    return QStringLiteral("'%1' is not a valid date").arg(text.trimmed());
}

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // Going to another window or a pop-up is not leaving the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    if (isEmpty() || date().isValid() || m_refusalPending)
        return;
    // Said once the focus has settled, not inside its move.
    m_refusalPending = true;
    QTimer::singleShot(0, this, [this] { refuse(); });
}

void DateEdit::refuse()
{
    m_refusalPending = false;
    // The text may have been set or cleared, or the box hidden, since the timer was queued.
    if (isEmpty() || date().isValid() || !isVisible())
        return;
    platform::messages().show(invalidDateMessage(text()), platform::MessageKind::Error);
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

} // namespace ui
