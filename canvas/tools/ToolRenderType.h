#pragma once

#include <string>

namespace canvas {

// How the canvas feeds a tool pointer input.
class ToolRenderType {
  public:
    static inline const std::string CONTINUOUS = "continuous";
    static inline const std::string CLICK_DRAG = "clickDrag";
    static inline const std::string SINGLE_CLICK = "singleClick";

    ToolRenderType() = delete;
};

} // namespace canvas
