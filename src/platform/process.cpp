/*
 * Sends every exit request through one replaceable hook; the default flushes the C streams itself,
 * because _Exit does not run destructors or atexit handlers.
 */
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

void realExit(int status)
{
    std::fflush(nullptr);
    std::_Exit(status);
}

ExitHook &hook()
{
    static ExitHook h = realExit;
    return h;
}

} // namespace

void exitProcess(int status)
{
    hook()(status);
}

ExitHook setExitHook(ExitHook h)
{
    ExitHook previous = hook();
    hook() = h ? std::move(h) : ExitHook(realExit);
    return previous;
}

} // namespace platform
