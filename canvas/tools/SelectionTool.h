#pragma once

#include "canvas/tools/ITool.h"
#include "canvas/tools/LayerType.h"
#include "canvas/tools/ToolRenderType.h"

#include <memory>

namespace canvas {

// Puts the canvas into selecting and dragging its objects; carries no options.
class SelectionTool final : public ITool {
  public:
    static std::shared_ptr<SelectionTool> create() {
        return std::shared_ptr<SelectionTool>(new SelectionTool());
    }

    std::string layerType() const override { return LAYER_TYPE; }
    std::optional<std::string> renderType() const override { return _renderType; }

  private:
    SelectionTool() = default;

    const std::string LAYER_TYPE = LayerType::OBJECT_LAYER;
    std::string _renderType = ToolRenderType::SINGLE_CLICK;
};

} // namespace canvas
