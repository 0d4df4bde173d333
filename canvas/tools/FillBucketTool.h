#pragma once

#include "canvas/tools/ITool.h"
#include "canvas/tools/LayerType.h"
#include "canvas/tools/ToolRenderType.h"

#include <cstdint>
#include <memory>

namespace canvas {

// The fill bucket: a "singleClick" tool of the drawing layer that only carries the
// options the canvas hands to its flood fill on a press. No option is checked.
class FillBucketTool final : public ITool {
  public:
    // fillColor 0xRRGGBB (taken as opaque) or 0xAARRGGBB.
    static std::shared_ptr<FillBucketTool> create(uint32_t fillColor, bool useEntireCanvas = false,
                                                  bool useAdvancedFill = true, int32_t smoothStrength = 8) {
        return std::shared_ptr<FillBucketTool>(
            new FillBucketTool(fillColor, useEntireCanvas, useAdvancedFill, smoothStrength));
    }

    uint32_t fillColor() const { return _fillColor; }
    void setFillColor(uint32_t value) { _fillColor = value; }
    // True finds the area on the composed canvas (overlay lines act as borders).
    bool useEntireCanvas() const { return _useEntireCanvas; }
    void setUseEntireCanvas(bool value) { _useEntireCanvas = value; }
    // True softens the edge of the filled area.
    bool useAdvancedFill() const { return _useAdvancedFill; }
    void setUseAdvancedFill(bool value) { _useAdvancedFill = value; }
    int32_t smoothStrength() const { return _smoothStrength; }
    void setSmoothStrength(int32_t value) { _smoothStrength = value; }

    std::string layerType() const override { return LAYER_TYPE; }
    std::optional<std::string> renderType() const override { return _renderType; }

  private:
    FillBucketTool(uint32_t fillColor, bool useEntireCanvas, bool useAdvancedFill, int32_t smoothStrength)
        : _fillColor(fillColor), _useEntireCanvas(useEntireCanvas), _useAdvancedFill(useAdvancedFill),
          _smoothStrength(smoothStrength) {}

    const std::string LAYER_TYPE = LayerType::DRAWING_LAYER;
    std::string _renderType = ToolRenderType::SINGLE_CLICK;
    uint32_t _fillColor;
    bool _useEntireCanvas;
    bool _useAdvancedFill;
    int32_t _smoothStrength;
};

} // namespace canvas
