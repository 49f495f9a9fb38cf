#pragma once

class QLabel;

namespace voltari {

// A label of the connection panel in red, or back in the system's window-text colour.
void SetFontRed(QLabel *label, bool red);

} // namespace voltari
