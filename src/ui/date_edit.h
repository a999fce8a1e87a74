#pragma once

#include <QDate>
#include <QLineEdit>

namespace ui {

// A date typed as dd.mm.yyyy that may also be left empty.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget *parent = nullptr);
    // The date typed; invalid when the box is empty or the text is not a date.
    QDate date() const;
    void setDate(const QDate &date);
    bool isEmpty() const;
};

} // namespace ui
