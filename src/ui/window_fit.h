#pragma once

#include <QSize>

class QWidget;

namespace ui {

// The smallest screen the client is used on: every window fits it.
inline constexpr QSize smallestScreen{1366, 768};

// The width a window's title bar needs to show its whole title: the text, the window icon and the
// frame's buttons.
int titleBarWidth(const QWidget *window);

// Sizes a dialog from its content: as large as its layout asks and wide enough for its whole
// title, never larger than the smallest screen. It keeps doing so when its title changes later
// (the caption prefix, a translation) and each time it is shown.
void fitToContent(QWidget *window);

} // namespace ui
