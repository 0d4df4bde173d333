#include "canvas/DrawingCanvas.h"

#include "canvas/StrokeLayer.h"
#include "canvas/tools/BitmapTool.h"
#include "canvas/tools/BrushTool.h"
#include "canvas/tools/BrushType.h"
#include "canvas/tools/LayerType.h"
#include "canvas/tools/ToolMode.h"
#include "canvas/tools/ToolRenderType.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BlurFilter.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/geom/Matrix.h"

#include <algorithm>
#include <cmath>

namespace canvas {

using platform::BitmapData;
using platform::MouseEvent;
using platform::Point;

namespace {

constexpr uint32_t TRANSPARENT_WHITE = 0x00FFFFFF;
constexpr int32_t MEDIUM_QUALITY = 2;

} // namespace

std::shared_ptr<DrawingCanvas> DrawingCanvas::create(uint32_t width, uint32_t height, uint32_t historyLength,
                                                     std::shared_ptr<platform::DisplayObject> overlay,
                                                     std::shared_ptr<platform::DisplayObject> underlay) {
    auto self = std::make_shared<DrawingCanvas>(CreateKey(), width, height);
    if (overlay) {
        self->overlay_do = std::move(overlay);
        self->container->addChild(self->overlay_do);
    }
    if (underlay) {
        self->underlay_do = std::move(underlay);
        self->container->addChildAt(self->underlay_do, 0);
    }
    self->container->addChild(self->object_layer);
    // Registered once the canvas is shared-owned, so that the registrations hold it weakly.
    self->addEventListener(MouseEvent::MOUSE_DOWN,
                           platform::listener(self.get(), &DrawingCanvas::mouseHandler));
    self->addEventListener(platform::Event::ADDED_TO_STAGE,
                           platform::listener(self.get(), &DrawingCanvas::addToStageHandler));
    self->setScrollRect(platform::Rectangle(0, 0, self->_canvasWidth, self->_canvasHeight));
    // A length beyond the largest int turns negative, as it always has; callers pass small values.
    self->initHistory(static_cast<int32_t>(historyLength));
    return self;
}

DrawingCanvas::DrawingCanvas(CreateKey, uint32_t width, uint32_t height)
    : _canvasWidth(width), _canvasHeight(height) {
    checkPropertyLimits();
    _tool = BrushTool::create(16, 0x000000, 1, 0, BrushType::DIAMOND);
    drawing_layer = StrokeLayer::create();
    object_layer = platform::Sprite::create();
    container = platform::Sprite::create();
    _bmp = BitmapData::create(static_cast<int32_t>(_canvasWidth), static_cast<int32_t>(_canvasHeight), true,
                              TRANSPARENT_WHITE);
    canvas = platform::Bitmap::create(_bmp, "auto", false);
    addChild(container);
    container->addChild(canvas);
    container->addChild(drawing_layer);
}

DrawingCanvas::~DrawingCanvas() {
    // The stroke listeners hold the canvas weakly and die with it; removing them
    // keeps the stage's lists from collecting dead entries.
    if (_prevPoint)
        stopListeningForMoves();
    if (auto stage = _strokeStage.lock())
        stage->removeEventListener(MouseEvent::MOUSE_UP,
                                   platform::listener(this, &DrawingCanvas::mouseHandler));
}

void DrawingCanvas::setCanvasWidth(uint32_t value) {
    _canvasWidth = value;
    checkPropertyLimits();
    resizeCanvas();
}

void DrawingCanvas::setCanvasHeight(uint32_t value) {
    _canvasHeight = value;
    checkPropertyLimits();
    resizeCanvas();
}

void DrawingCanvas::checkPropertyLimits() {
    // A bitmap needs at least one pixel on each side.
    _canvasWidth = std::clamp<uint32_t>(_canvasWidth, 1, MAX_WIDTH);
    _canvasHeight = std::clamp<uint32_t>(_canvasHeight, 1, MAX_HEIGHT);
    _maxZoom = MAX_BITMAP_DIM / std::max(_canvasWidth, _canvasHeight);
    // Lowering the zoom to the new maximum comes with zoom and panning; until then
    // the zoom stays 1, which every size allows.
}

void DrawingCanvas::resizeCanvas() {
    if (_bmp) {
        auto old = _bmp->clone();
        _bmp->dispose();
        _bmp = BitmapData::create(static_cast<int32_t>(_canvasWidth), static_cast<int32_t>(_canvasHeight),
                                  true, TRANSPARENT_WHITE);
        _bmp->copyPixels(*old, old->rect(), Point(0, 0));
        old->dispose();
        canvas->setBitmapData(_bmp);
    }
    setScrollRect(platform::Rectangle(0, 0, _canvasWidth, _canvasHeight));
}

void DrawingCanvas::setActiveTool(std::shared_ptr<ITool> tool) {
    _tool = std::move(tool);
    if (!_tool || _tool->layerType() != LayerType::OBJECT_LAYER) {
        object_layer->setMouseChildren(false);
        // Deselecting every canvas object comes with the object layer.
    } else {
        object_layer->setMouseChildren(true);
    }
}

void DrawingCanvas::setOverlay(std::shared_ptr<platform::DisplayObject> value) {
    if (overlay_do)
        container->removeChild(overlay_do);
    overlay_do = std::move(value);
    if (overlay_do)
        container->addChildAt(overlay_do, container->numChildren() - 1);
}

void DrawingCanvas::setUnderlay(std::shared_ptr<platform::DisplayObject> value) {
    if (underlay_do)
        container->removeChild(underlay_do);
    underlay_do = std::move(value);
    if (underlay_do)
        container->addChildAt(underlay_do, 0);
}

void DrawingCanvas::setMouseDrag(bool value) {
    _mouseDrag = value;
}

void DrawingCanvas::setCanvasEnabled(bool value) {
    _canvasEnabled = value;
    setMouseEnabled(value);
    setMouseChildren(value);
}

uint32_t DrawingCanvas::historyLength() const {
    return _history ? static_cast<uint32_t>(_history->size()) : 0;
}

void DrawingCanvas::clearCanvas() {
    _bmp->fillRect(_bmp->rect(), TRANSPARENT_WHITE);
    // Deleting the canvas objects comes with the object layer.
    if (_maxHistoryLength != 0)
        writeToHistory();
}

std::shared_ptr<BitmapData> DrawingCanvas::drawing(bool transparent) {
    auto result = BitmapData::create(static_cast<int32_t>(_canvasWidth), static_cast<int32_t>(_canvasHeight),
                                     transparent, transparent ? TRANSPARENT_WHITE : 0xFFFFFFFF);
    // The container's own zoom and position do not apply to a draw of it, so this
    // is in canvas pixels whatever the view.
    result->draw(*container);
    return result;
}

void DrawingCanvas::drawToCanvas(const std::shared_ptr<platform::DisplayObject>& source) {
    if (!source)
        return;
    _bmp->draw(*source);
    if (_maxHistoryLength != 0)
        writeToHistory();
}

void DrawingCanvas::drawToCanvas(const std::shared_ptr<BitmapData>& source) {
    if (!source || source->isDisposed())
        return;
    _bmp->draw(*source);
    if (_maxHistoryLength != 0)
        writeToHistory();
}

void DrawingCanvas::addToStageHandler(platform::Event&) {
    // Listening for the Delete key on the stage comes with the object layer.
}

void DrawingCanvas::initHistory(int32_t length) {
    _maxHistoryLength = length;
    // Snapshots come with the undo history.
}

void DrawingCanvas::writeToHistory() {
    // Snapshots come with the undo history.
}

Point DrawingCanvas::pointerPosition() const {
    return Point(container->mouseX(), container->mouseY());
}

void DrawingCanvas::mouseHandler(MouseEvent& event) {
    if (!_canvasEnabled)
        return;
    // A stroke whose tool was taken away still ends at its release.
    const bool endsStroke = _prevPoint && event.type() == MouseEvent::MOUSE_UP;
    if (!_tool && !_mouseDrag && !endsStroke)
        return;

    if (event.type() == MouseEvent::MOUSE_DOWN) {
        if (_mouseDrag) {
            // Panning comes with zoom and panning.
            return;
        }
        const auto renderType = _tool->renderType();
        if (renderType == ToolRenderType::SINGLE_CLICK) {
            // The fill bucket and the object tools act on the click itself.
            return;
        }
        auto stage = stageShared();
        if (!stage) {
            // Only the stage can deliver the moves and the release that end a stroke.
            return;
        }
        if (renderType == ToolRenderType::CLICK_DRAG)
            _prevPoint = pointerPosition();
        _strokeStage = stage;
        stage->addEventListener(MouseEvent::MOUSE_MOVE, platform::listener(this, &DrawingCanvas::drawOnMove));
        draw(nullptr);
        stage->addEventListener(MouseEvent::MOUSE_UP, platform::listener(this, &DrawingCanvas::mouseHandler));
    } else if (event.type() == MouseEvent::MOUSE_UP) {
        stopDrag();
        if (!_prevPoint) {
            if (auto stage = _strokeStage.lock())
                stage->removeEventListener(MouseEvent::MOUSE_MOVE,
                                           platform::listener(this, &DrawingCanvas::dragEventUpdater));
            // A press whose tool fed no point left its move listener behind.
            stopListeningForMoves();
        } else {
            commitStroke();
        }
        if (auto stage = _strokeStage.lock())
            stage->removeEventListener(MouseEvent::MOUSE_UP,
                                       platform::listener(this, &DrawingCanvas::mouseHandler));
    }
}

void DrawingCanvas::dragEventUpdater(MouseEvent&) {
    // Announcing the pan comes with zoom and panning.
}

void DrawingCanvas::draw(MouseEvent* event) {
    // A tool replaced mid-stroke by null or by a tool that draws no path has
    // nothing to feed; the stroke stays open and the release commits what the
    // layer already holds.
    auto tool = std::dynamic_pointer_cast<BitmapTool>(_tool);
    if (!tool)
        return;
    Point pt = pointerPosition();
    if (tool->renderType() == ToolRenderType::CLICK_DRAG)
        drawing_layer->graphics().clear();
    if (!_prevPoint) {
        tool->apply(drawing_layer, pt);
    } else {
        // Shift snapping of lines and regular shapes comes with the line and shape tools.
        tool->apply(drawing_layer, *_prevPoint, pt);
    }
    if (tool->renderType() == ToolRenderType::CONTINUOUS) {
        _prevPoint = pt;
        if (tool->mode() == ToolMode::ERASE) {
            // Erasing shows at once: each segment clears the bitmap as it is drawn,
            // and the path is emptied so that it never grows.
            commitLayer(tool->mode());
            drawing_layer->graphics().clear();
            tool->resetTool();
        }
    }
    if (event)
        event->updateAfterEvent();
}

void DrawingCanvas::commitLayer(const std::optional<std::string>& mode) {
    _bmp->draw(*drawing_layer, platform::Matrix(), std::nullopt, mode.value_or(ToolMode::NORMAL),
               std::nullopt, false);
}

void DrawingCanvas::commitStroke() {
    auto tool = std::dynamic_pointer_cast<BitmapTool>(_tool);
    if (!drawing_layer->filters().empty()) {
        // The blur is in canvas pixels while the layer is drawn at 1:1 here, so the
        // zoom that enlarged it on screen is taken out.
        double blur = 0;
        if (auto brush = std::dynamic_pointer_cast<BrushTool>(_tool)) {
            blur = brush->blur();
        } else if (auto filter =
                       std::dynamic_pointer_cast<platform::BlurFilter>(drawing_layer->filters().front())) {
            blur = filter->blurX();
        }
        drawing_layer->setFilters({platform::BlurFilter::create(blur / _zoom, blur / _zoom, MEDIUM_QUALITY)});
    }
    commitLayer(tool ? tool->mode() : std::optional<std::string>(ToolMode::NORMAL));
    drawing_layer->graphics().clear();
    if (tool)
        tool->resetTool();
    if (!drawing_layer->filters().empty())
        drawing_layer->setFilters({});
    if (_maxHistoryLength != 0)
        writeToHistory();
    _prevPoint.reset();
    stopListeningForMoves();
}

void DrawingCanvas::stopListeningForMoves() {
    if (auto stage = _strokeStage.lock())
        stage->removeEventListener(MouseEvent::MOUSE_MOVE,
                                   platform::listener(this, &DrawingCanvas::drawOnMove));
}

} // namespace canvas
