#pragma once

#include <QFrame>
#include <QVariant>

class QLabel;

namespace ui {

inline constexpr const char *noPictureCodeMessage = "Nu aveti asociat cod_imagine !";

// A panel over a form showing an article's picture "KUV_JPG/<cod_imagine>.JPG" in its image
// "dspImage"; a click on the image hides the panel and sends it to the back.
class ArticlePicturePanel : public QFrame {
    Q_OBJECT
public:
    explicit ArticlePicturePanel(QWidget *parent = nullptr);
    QLabel *dspImage() const { return m_image; }
    // Without a picture code: the message, and nothing else. Otherwise as `loadPicture`.
    // Returns whether the panel was shown.
    bool showPicture(const QVariant &codImagine);
    // The panel comes to the front and loads the picture of `codImagine`; a missing or unreadable
    // file empties the image and shows the reason in its place, never the previous picture.
    // Returns the reason ("" when the picture is shown).
    QString loadPicture(const QString &codImagine);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_image = nullptr;
};

} // namespace ui
