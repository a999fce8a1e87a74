#pragma once

namespace db {

// Processes the events waiting now (paints, timers, and input that waits left queued), the
// operator's input among them thrown away as during a wait for the database thread. For the start
// and end of work that holds the window: what was clicked or typed meanwhile never runs after it.
void dropPendingInput();

} // namespace db
