#pragma once

#include <QIcon>

namespace voltari {

// The application's icon, drawn at run time: window, task bar and tray.
QIcon AppIcon();

} // namespace voltari
