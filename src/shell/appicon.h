#pragma once

#include <QIcon>
#include <QImage>

namespace voltari {

// The application's icon, drawn at run time: window, task bar and tray.
QIcon AppIcon();

// The same drawing as a square image of the given side; the packaged PNG icons are made
// from it. Needs no application object.
QImage AppIconImage(int size);

} // namespace voltari
