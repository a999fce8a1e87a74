#pragma once

#include <functional>

namespace platform {

// Ends the process at once with the given status: no window is asked and no clean-up runs.
// Tests replace the hook; a replaced hook returns, so callers return right after calling this.
void exitProcess(int status);

using ExitHook = std::function<void(int)>;
// Installs a hook; an empty one restores the real exit. Returns the previous hook.
ExitHook setExitHook(ExitHook hook);

} // namespace platform
