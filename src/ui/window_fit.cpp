#include "ui/window_fit.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace ui {
namespace {

// Marks a window that fitToContent watches.
constexpr const char *fittedProperty = "kuvFitToContent";

// Room for the window icon and the minimise, maximise and close buttons of a title bar.
constexpr int titleBarChrome = 170;

QString shownTitle(const QWidget *window)
{
    // The platform window's title is the one on screen (it may carry more than the widget's).
    if (const QWindow *handle = window->windowHandle(); handle && !handle->title().isEmpty())
        return handle->title();
    return window->windowTitle();
}

void fit(QWidget *window)
{
    const int limit = smallestScreen.width();
    int width = titleBarWidth(window);
    if (const QLayout *layout = window->layout())
        width = std::max(width, layout->minimumSize().width());
    window->setMinimumWidth(std::min(width, limit));
    QSize size = window->sizeHint().expandedTo(window->minimumSize()).expandedTo(window->size());
    size = size.boundedTo(smallestScreen);
    if (size != window->size())
        window->resize(size);
}

class FitWatcher : public QObject {
public:
    explicit FitWatcher(QWidget *window) : QObject(window), m_window(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Show))
            fit(m_window);
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

int titleBarWidth(const QWidget *window)
{
    QFont font = QApplication::font();
    font.setBold(true); // title bars draw a little wider than the text of the window
    return QFontMetrics(font).horizontalAdvance(shownTitle(window)) + titleBarChrome;
}

void fitToContent(QWidget *window)
{
    if (!window->property(fittedProperty).toBool()) {
        window->setProperty(fittedProperty, true);
        new FitWatcher(window);
    }
    fit(window);
}

} // namespace ui
