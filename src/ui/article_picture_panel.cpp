/*
 * Shows an article's picture on a raised panel that starts hidden. showPicture filters out a
 * missing code and hands a usable one to loadPicture, which brings the panel up before loading and
 * puts the reason in the label if that fails. A press on the image, caught by the event filter,
 * puts the panel away again.
 */
#include "ui/article_picture_panel.h"

#include "platform/messages.h"
#include "ui/procedures.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ui {

ArticlePicturePanel::ArticlePicturePanel(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelImagine"));
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("dspImage"));
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(200, 200);
    // QLabel has no click signal, so the panel watches the label's events itself.
    m_image->installEventFilter(this);
    layout->addWidget(m_image);
    resize(320, 320);
    hide();
}

bool ArticlePicturePanel::showPicture(const QVariant &codImagine)
{
    // Null and empty both count as no code. The text is not trimmed, so a code of blanks still
    // goes on to the load.
    const QString code = codImagine.isNull() ? QString() : codImagine.toString();
    if (code.isEmpty()) {
        platform::showMessage(QString::fromUtf8(noPictureCodeMessage));
        return false;
    }
    loadPicture(code);
    return true;
}

QString ArticlePicturePanel::loadPicture(const QString &codImagine)
{
    raise();
    show();
    m_image->clear();
    const QString reason = U_procedures::imgArticol(codImagine, this);
    if (!reason.isEmpty())
        m_image->setText(reason);
    return reason;
}

bool ArticlePicturePanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_image && event->type() == QEvent::MouseButtonPress) {
        hide();
        lower();
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace ui
