#pragma once

namespace platform {

// Waits ms milliseconds while the program keeps processing its events (windows repaint, timers
// and network answers run), as a modal wait does: the operator's input is not taken meanwhile.
void pause(int ms);

} // namespace platform
