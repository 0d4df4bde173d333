#pragma once

#include <optional>
#include <string>

namespace canvas {

// The seven brush tips of BrushTool.
class BrushType {
  public:
    static inline const std::string SQUARE = "square";
    static inline const std::string ROUND = "round";
    static inline const std::string HORIZONTAL_LINE = "horizontal_line";
    static inline const std::string VERTICAL_LINE = "vertical_line";
    static inline const std::string FORWARD_LINE = "forward_line";
    static inline const std::string BACKWARD_LINE = "backward_line";
    static inline const std::string DIAMOND = "diamond";

    // True when value equals one of the constants above (case-sensitive); null and "" give false.
    static bool validType(const std::optional<std::string>& value);

    BrushType() = delete;
};

} // namespace canvas
