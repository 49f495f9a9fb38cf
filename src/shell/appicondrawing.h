#pragma once

#include <array>

// The application icon as data: the windows paint it and the packaged SVG is written from
// it, so both always show the same drawing. Coordinates are on a 64 x 64 canvas.
namespace voltari::appicondrawing {

struct Rgb {
    int red, green, blue;
};

struct Point {
    double x, y;
};

inline constexpr double kCanvas = 64;

// A rounded square filled with a gradient from the top left corner to the bottom right one.
inline constexpr Rgb kGradientFrom{11, 79, 124};
inline constexpr Rgb kGradientTo{55, 180, 232};
inline constexpr double kSquareInset = 2;
inline constexpr double kSquareSide = 60;
inline constexpr double kCornerRadius = 14;

// A white lightning bolt: the accelerator.
inline constexpr std::array<Point, 6> kBolt{
    {{36, 8}, {16, 36}, {30, 36}, {26, 56}, {48, 26}, {34, 26}}};

} // namespace voltari::appicondrawing
