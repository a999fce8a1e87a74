#pragma once

#include <QRect>
#include <QScrollBar>

namespace ui {

// A grid's scroll bar. When only its value changes, it draws again only where its slider was and
// is: its whole length drawn again at every step of a long grid cost more than a millisecond, as
// the toolkit hands each tall gradient and line of it to other threads and waits for them. Any
// other change (range, size, style, the ends reached or left) draws it whole, as before.
class GridScrollBar : public QScrollBar {
public:
    explicit GridScrollBar(Qt::Orientation orientation, QWidget *parent = nullptr) : QScrollBar(orientation, parent) {}

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QRect sliderRect() const;
    static constexpr int margin = 4;
    QRect m_slider; // where the slider was last drawn; empty: not drawn yet
    bool m_atEnd = false;
};

} // namespace ui
