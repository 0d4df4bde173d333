#pragma once

#include "canvas/DrawingCanvas.h"
#include "canvas/tools/BitmapTool.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace canvastest {

constexpr uint32_t TRANSPARENT_WHITE = 0x00FFFFFF;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000;
// A fully transparent pixel reads back as 0 whatever colour it was filled with:
// premultiplied storage keeps no colour without alpha.
constexpr uint32_t CLEAR = 0;

inline uint32_t alphaOf(uint32_t argb) {
    return argb >> 24;
}

// A stage with a canvas on it at the stage origin, and pointer input.
struct StageWithCanvas {
    platform::HeadlessHost host;
    std::shared_ptr<platform::Stage> stage = host.stage();
    std::shared_ptr<canvas::DrawingCanvas> drawingCanvas;

    explicit StageWithCanvas(uint32_t width = 310, uint32_t height = 320, uint32_t historyLength = 0)
        : drawingCanvas(canvas::DrawingCanvas::create(width, height, historyLength)) {
        stage->addChild(drawingCanvas);
    }

    void press(double x, double y) { host.pointerDown(x, y); }
    void move(double x, double y) { host.pointerMove(x, y); }
    void release(double x, double y) { host.pointerUp(x, y); }

    // The committed bitmap, read through a transparent snapshot with nothing in progress.
    std::shared_ptr<platform::BitmapData> snapshot() { return drawingCanvas->drawing(true); }

    std::shared_ptr<platform::Sprite> container() const {
        return std::dynamic_pointer_cast<platform::Sprite>(drawingCanvas->getChildAt(0));
    }
    std::shared_ptr<platform::Sprite> strokeLayer() const {
        // Bottom to top: [underlay], bitmap, stroke layer, [overlay], objects.
        auto box = container();
        for (int32_t i = 0; i < box->numChildren(); ++i) {
            if (std::dynamic_pointer_cast<platform::Bitmap>(box->getChildAt(i)))
                return std::dynamic_pointer_cast<platform::Sprite>(box->getChildAt(i + 1));
        }
        return nullptr;
    }
};

// A path tool that records what the canvas feeds it and draws nothing.
class RecordingTool : public canvas::BitmapTool {
  public:
    struct Call {
        platform::Point first;
        std::optional<platform::Point> second;
        bool operator==(const Call&) const = default;
    };

    static std::shared_ptr<RecordingTool> create(const std::string& renderType) {
        auto tool = std::shared_ptr<RecordingTool>(new RecordingTool());
        tool->_renderType = renderType;
        tool->setMode(std::nullopt);
        return tool;
    }
    void apply(const std::shared_ptr<platform::DisplayObject>&, const platform::Point& first,
               const std::optional<platform::Point>& second) override {
        calls.push_back({first, second});
    }
    void resetTool() override {
        ++resets;
        BitmapTool::resetTool();
    }

    std::vector<Call> calls;
    int resets = 0;
};

// A tool that works on something other than a path.
class PlainTool : public canvas::ITool {
  public:
    PlainTool(std::string layer, std::string render)
        : m_layer(std::move(layer)), m_render(std::move(render)) {}
    std::string layerType() const override { return m_layer; }
    std::optional<std::string> renderType() const override { return m_render; }

  private:
    std::string m_layer;
    std::string m_render;
};

} // namespace canvastest
