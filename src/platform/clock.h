#pragma once

#include <QDate>
#include <QDateTime>
#include <functional>

namespace platform {

// The client's idea of now; tests set it.
QDateTime now();
QDate today();
void setClock(std::function<QDateTime()> clock); // empty restores the system clock

} // namespace platform
