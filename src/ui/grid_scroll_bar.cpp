#include "ui/grid_scroll_bar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace ui {

QRect GridScrollBar::sliderRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void GridScrollBar::sliderChange(SliderChange change)
{
    // The arrows are drawn off at either end and a transient bar shows itself on a change: both
    // need the whole bar.
    const bool atEnd = value() == minimum() || value() == maximum();
    const bool whole = change != SliderValueChange || m_slider.isEmpty() || atEnd || m_atEnd
        || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
    if (whole) {
        QScrollBar::sliderChange(change);
        return;
    }
    // the style draws the slider's outline and shade a pixel or two past its rectangle
    const QRect now = sliderRect();
    update(m_slider.adjusted(-margin, -margin, margin, margin));
    update(now.adjusted(-margin, -margin, margin, margin));
}

void GridScrollBar::paintEvent(QPaintEvent *event)
{
    QScrollBar::paintEvent(event);
    m_slider = sliderRect();
    m_atEnd = value() == minimum() || value() == maximum();
}

} // namespace ui
