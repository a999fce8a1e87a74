#pragma once

#include <QString>

namespace shell {
class TfrmMenuAnaliza;
}

// The demo on a machine without a screen: once the menu is up, the menu is opened on the sales
// branch, "Analiza Vanzari" is opened on its default month and searched, its lines are grouped by
// partner, a picture of the screen is saved and the menu window is closed as the operator would.
void scheduleDemoSnapshot(shell::TfrmMenuAnaliza &menu, const QString &path);
