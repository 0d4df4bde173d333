#pragma once

#include "canvas/tools/ITool.h"
#include "canvas/tools/LayerType.h"
#include "canvas/tools/TextSettings.h"
#include "canvas/tools/ToolRenderType.h"

#include <memory>

namespace canvas {

// Places text boxes: a press on an empty spot of the object layer makes the canvas
// create a text box with these settings. The settings are held, not copied: every
// box made with the tool gets this very object. Null is accepted.
class TextTool final : public ITool {
  public:
    static std::shared_ptr<TextTool> create(std::shared_ptr<TextSettings> textSettings) {
        return std::shared_ptr<TextTool>(new TextTool(std::move(textSettings)));
    }

    std::string layerType() const override { return LAYER_TYPE; }
    std::optional<std::string> renderType() const override { return _renderType; }

    std::shared_ptr<TextSettings> textSettings() const { return _textSettings; }
    void setTextSettings(std::shared_ptr<TextSettings> value) { _textSettings = std::move(value); }

  private:
    explicit TextTool(std::shared_ptr<TextSettings> textSettings) : _textSettings(std::move(textSettings)) {}

    const std::string LAYER_TYPE = LayerType::OBJECT_LAYER;
    std::string _renderType = ToolRenderType::SINGLE_CLICK;
    std::shared_ptr<TextSettings> _textSettings;
};

} // namespace canvas
