#pragma once

#include <optional>
#include <string>

namespace canvas {

// The line styles of the line tool.
class LineType {
  public:
    static inline const std::string SOLID = "solid";
    static inline const std::string DASHED = "dashed";
    static inline const std::string DOTTED = "dotted";

    // True when value equals one of the constants above (case-sensitive); null and "" give false.
    static bool validType(const std::optional<std::string>& value);

    LineType() = delete;
};

} // namespace canvas
