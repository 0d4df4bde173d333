#pragma once

#include <cstdint>

namespace platform {

// The string and number enumerations that Graphics takes.

// The commands of Graphics::drawPath and the number of coordinates each consumes.
struct GraphicsPathCommand {
    static constexpr int32_t NO_OP = 0;          // 0 coordinates
    static constexpr int32_t MOVE_TO = 1;        // x, y
    static constexpr int32_t LINE_TO = 2;        // x, y
    static constexpr int32_t CURVE_TO = 3;       // control x, y, anchor x, y (quadratic)
    static constexpr int32_t WIDE_MOVE_TO = 4;   // 2 ignored, then x, y
    static constexpr int32_t WIDE_LINE_TO = 5;   // 2 ignored, then x, y
    static constexpr int32_t CUBIC_CURVE_TO = 6; // control 1 x, y, control 2 x, y, anchor x, y
};

struct GraphicsPathWinding {
    static constexpr const char* EVEN_ODD = "evenOdd";
    static constexpr const char* NON_ZERO = "nonZero";
};

struct CapsStyle {
    static constexpr const char* NONE = "none";
    static constexpr const char* ROUND = "round";
    static constexpr const char* SQUARE = "square";
};

struct JointStyle {
    static constexpr const char* BEVEL = "bevel";
    static constexpr const char* MITER = "miter";
    static constexpr const char* ROUND = "round";
};

struct LineScaleMode {
    static constexpr const char* HORIZONTAL = "horizontal";
    static constexpr const char* NONE = "none";
    static constexpr const char* NORMAL = "normal";
    static constexpr const char* VERTICAL = "vertical";
};

struct GradientType {
    static constexpr const char* LINEAR = "linear";
    static constexpr const char* RADIAL = "radial";
};

struct SpreadMethod {
    static constexpr const char* PAD = "pad";
    static constexpr const char* REFLECT = "reflect";
    static constexpr const char* REPEAT = "repeat";
};

struct InterpolationMethod {
    static constexpr const char* LINEAR_RGB = "linearRGB";
    static constexpr const char* RGB = "rgb";
};

} // namespace platform
