#pragma once

#include <optional>
#include <string>

namespace canvas {

// The shapes of the shape tool. "square" is also a BrushType value.
class ShapeType {
  public:
    static inline const std::string RECTANGLE = "rectangle";
    static inline const std::string SQUARE = "square";
    static inline const std::string OVAL = "oval";
    static inline const std::string CIRCLE = "circle";

    // True when value equals one of the constants above (case-sensitive); null and "" give false.
    static bool validType(const std::optional<std::string>& value);

    ShapeType() = delete;
};

} // namespace canvas
