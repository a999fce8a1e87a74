/*
 * Shows messages and yes/no questions through a replaceable sink, which starts out as message
 * boxes. setMessageSink hands back the previous sink so that it can be restored. A reference from
 * messages() should not be kept across a swap, because the replaced sink lives only while someone
 * holds its pointer.
 */
#include "platform/messages.h"

#include "platform/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

class DialogSink : public MessageSink {
public:
    void show(const QString &text, MessageKind kind) override
    {
        QWidget *parent = QApplication::activeWindow();
        const QString title = applicationTitle();
        switch (kind) {
        case MessageKind::Information:
            QMessageBox::information(parent, title, text);
            break;
        case MessageKind::Warning:
            QMessageBox::warning(parent, title, text);
            break;
        case MessageKind::Error:
            QMessageBox::critical(parent, title, text);
            break;
        }
    }

    bool ask(const QString &text) override
    {
        QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::NoButton,
                        QApplication::activeWindow());
        QPushButton *yes = box.addButton(QStringLiteral("Da"), QMessageBox::YesRole);
        QPushButton *no = box.addButton(QStringLiteral("Nu"), QMessageBox::NoRole);
        // "Nu" is both the default and the escape button, so pressing Enter at once or closing the
        // box counts as a refusal.
        box.setDefaultButton(no);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
};

std::shared_ptr<MessageSink> &current()
{
    static std::shared_ptr<MessageSink> sink = std::make_shared<DialogSink>();
    return sink;
}

} // namespace

MessageSink &messages()
{
    return *current();
}

std::shared_ptr<MessageSink> setMessageSink(std::shared_ptr<MessageSink> sink)
{
    auto previous = current();
    // A null sink brings the dialogs back, which keeps the pointer that messages() dereferences
    // from becoming null.
    current() = sink ? std::move(sink) : std::make_shared<DialogSink>();
    return previous;
}

} // namespace platform
