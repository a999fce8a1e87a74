/*
 * Gives the program one replaceable source of the current time, so that now() and today() follow
 * the same clock.
 */
#include "platform/clock.h"

namespace platform {
namespace {

std::function<QDateTime()> &clock()
{
    static std::function<QDateTime()> c;
    return c;
}

} // namespace

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

QDate today()
{
    return now().date();
}

void setClock(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

} // namespace platform
