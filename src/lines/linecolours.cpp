/*
 * Maps a delay text to one of four fills by latency band and lays that fill over the focused-row
 * colours, giving the paint for one cell of the line tree.
 */
#include "lines/linecolours.h"

#include "lines/linerows.h"

namespace voltari {

std::optional<Rgb> DelayFill(const QString &delay)
{
    if (delay == QStringView(kDelayNotMeasured))
        return std::nullopt;
    int d = 0;
    if (!ReadDecimalInt(delay, &d))
        d = 0;
    // The bands are up to 200, 201 to 250, 251 to 300 and above 300; a negative or unreadable
    // delay falls in the first.
    if (d <= 200)
        return Rgb{170, 255, 155};
    if (d <= 250)
        return Rgb{200, 255, 150};
    if (d <= 300)
        return Rgb{225, 255, 140};
    return Rgb{240, 255, 140};
}

CellPaint LineCellPaint(const QString &delay, bool focused)
{
    CellPaint paint;
    if (focused) {
        paint.fill = kFocusedFill;
        paint.bold = true;
        paint.text = kFocusedText;
    }
    if (const auto fill = DelayFill(delay))
        paint.fill = fill;
    return paint;
}

} // namespace voltari
