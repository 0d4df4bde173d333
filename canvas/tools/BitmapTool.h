#pragma once

#include "canvas/tools/ITool.h"
#include "platform/geom/Point.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DisplayObject;
}

namespace canvas {

// Base of the tools that build a vector path on the canvas's stroke layer (brush,
// line, shape). It holds the path in the runtime's drawPath coding: `commands`
// (1 move to, 2 line to, 3 curve to) and `drawingData`, the coordinates they consume.
class BitmapTool : public ITool {
  public:
    using Commands = std::vector<int32_t>;
    using DrawingData = std::vector<double>;

    virtual ~BitmapTool() = default;

    std::optional<std::string> renderType() const override { return _renderType; }

    // The tool's kind (a BrushType, LineType or ShapeType value). The base setter
    // stores any value unchecked; every subclass validates and falls back to its default.
    virtual std::optional<std::string> type() const { return _type; }
    virtual void setType(const std::optional<std::string>& value) { _type = value; }

    std::string layerType() const override { return LAYER_TYPE; }

    // A ToolMode value, also the blend mode of the commit; null or invalid gives "normal".
    virtual std::optional<std::string> mode() const { return _mode; }
    virtual void setMode(const std::optional<std::string>& value);

    // Starts a new path: both lists are replaced by new empty ones. Whoever still
    // holds the old lists keeps their contents. Nothing else changes.
    virtual void resetTool();

    // Appends to the path and draws it into target (the canvas's stroke layer, a
    // Sprite); no second point means a single point. The base version does nothing.
    virtual void apply(const std::shared_ptr<platform::DisplayObject>& target, const platform::Point& first,
                       const std::optional<platform::Point>& second = std::nullopt);

    // The current path lists; shared so that a reader keeps a list across resetTool.
    std::shared_ptr<const Commands> commands() const { return _commands; }
    std::shared_ptr<const DrawingData> drawingData() const { return _drawingData; }

    static std::shared_ptr<BitmapTool> create() { return std::shared_ptr<BitmapTool>(new BitmapTool()); }

  protected:
    BitmapTool();

    const std::string LAYER_TYPE;
    std::optional<std::string> _renderType;
    std::optional<std::string> _mode;
    std::optional<std::string> _type;
    std::shared_ptr<Commands> _commands;
    std::shared_ptr<DrawingData> _drawingData;
    // Names the current path among every path of every tool in the process; a new
    // one comes with every resetTool.
    uint64_t _pathSerial = 0;
};

} // namespace canvas
