/*
 * Keeps one login state for the whole process, built on first use.
 */
#include "shell/login_state.h"

namespace shell {

LoginState &gl()
{
    static LoginState state;
    return state;
}

void resetLoginState()
{
    gl() = LoginState{};
}

} // namespace shell
