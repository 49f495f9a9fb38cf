#pragma once

// Cell colours of the line tree, by latency and focus.

#include <QString>

#include <optional>

namespace voltari {

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb &) const = default;
};

struct CellPaint {
    std::optional<Rgb> fill; // none: the tree's own background
    bool bold = false;
    std::optional<Rgb> text; // none: the tree's own text colour
};

inline constexpr Rgb kFocusedFill{100, 200, 255};
inline constexpr Rgb kFocusedText{0, 0, 255};

// The latency colour of a delay text; none for "NA". A text that is not a number counts as 0.
std::optional<Rgb> DelayFill(const QString &delay);

// The focused row is bold blue on light blue; a measured delay then paints over that fill.
CellPaint LineCellPaint(const QString &delay, bool focused);

} // namespace voltari
