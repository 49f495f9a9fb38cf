#pragma once

namespace voltari {

// The application font: a CJK font when one is installed, so Chinese captions never fall
// back to boxes, at the size the window layout is made for.
void InstallAppLook();

} // namespace voltari
