#pragma once

#include <optional>
#include <string>

namespace canvas {

// What every drawing tool tells the canvas: the layer it works on (a LayerType
// value) and how the canvas feeds it pointer input (a ToolRenderType value).
class ITool {
  public:
    virtual ~ITool() = default;

    virtual std::string layerType() const = 0;
    // Null only for a tool whose constructor has not chosen a render type yet.
    virtual std::optional<std::string> renderType() const = 0;
};

} // namespace canvas
