/*
 * Sets up the state every path tool shares: empty path lists at construction, a mode that falls
 * back to normal, and new lists with a new path serial on each resetTool.
 */
#include "canvas/tools/BitmapTool.h"

#include "canvas/tools/LayerType.h"
#include "canvas/tools/ToolMode.h"

namespace canvas {

namespace {

// The first serial is 1, so a tool that has been reset never keeps the initial 0.
uint64_t nextPathSerial() {
    static uint64_t counter = 0;
    return ++counter;
}

} // namespace

BitmapTool::BitmapTool()
    : LAYER_TYPE(LayerType::DRAWING_LAYER), _commands(std::make_shared<Commands>()),
      _drawingData(std::make_shared<DrawingData>()) {}

void BitmapTool::setMode(const std::optional<std::string>& value) {
    _mode = ToolMode::validMode(value) ? *value : ToolMode::NORMAL;
}

void BitmapTool::resetTool() {
    _commands = std::make_shared<Commands>();
    _drawingData = std::make_shared<DrawingData>();
    _pathSerial = nextPathSerial();
}

void BitmapTool::apply(const std::shared_ptr<platform::DisplayObject>&, const platform::Point&,
                       const std::optional<platform::Point>&) {}

} // namespace canvas
