#pragma once

#include <QString>
#include <QStringList>
#include <span>

namespace shell {

// One row of the main menu's dispatch table: a menu id and the form class it opens.
struct MenuDispatch {
    const char *id;
    const char *formClass;
};

// The whole table, in its order (the first row whose id equals the node's id wins).
std::span<const MenuDispatch> menuDispatchTable();

// The form class of a menu id (exact, case-sensitive comparison); empty when none.
QString formClassForMenuId(const QString &id);

// Menu ids whose form class is not registered yet.
QStringList unbuiltMenuIds();

} // namespace shell
