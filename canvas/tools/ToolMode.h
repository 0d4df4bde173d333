#pragma once

#include <optional>
#include <string>

namespace canvas {

// How a tool's stroke is committed. The values double as the blend-mode names
// the canvas passes to BitmapData::draw.
class ToolMode {
  public:
    static inline const std::string NORMAL = "normal";
    static inline const std::string ERASE = "erase";

    // True when value equals one of the constants above (case-sensitive); null and "" give false.
    static bool validMode(const std::optional<std::string>& value);

    ToolMode() = delete;
};

} // namespace canvas
