#pragma once

#include <QDate>
#include <QLineEdit>

namespace ui {

// A date typed as dd.mm.yyyy that may also be left empty. Left with a text that is no date
// (31.02.2026), the box refuses it: it says so and takes the focus back.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
    // The date typed; invalid when the box is empty or the text is not a date.
    QDate date() const;
    void setDate(const QDate &date);
    bool isEmpty() const;
    // A month box: shows its month as "MMMyyyy" in the display language (nov.2026) and takes that,
    // "ll.aaaa" or a whole date; its date is the first day of the month.
    void setMonthFormat(bool month);
    bool isMonthFormat() const { return m_month; }
    // A text that is no date was left behind and the box has not said so yet.
    bool refusalPending() const { return m_refusalPending; }

    // The message of a text that is no date.
    static QString invalidDateMessage(const QString &text);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void refuse();

    bool m_refusalPending = false;
    bool m_month = false;
};

} // namespace ui
