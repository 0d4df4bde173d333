#include "canvas/DrawingCanvas.h"

#include "canvas/CanvasObjectEvent.h"
#include "canvas/CanvasObjectManager.h"
#include "canvas/StrokeLayer.h"
#include "canvas/tools/BitmapTool.h"
#include "canvas/tools/BrushTool.h"
#include "canvas/tools/BrushType.h"
#include "canvas/tools/FillBucketTool.h"
#include "canvas/tools/LayerType.h"
#include "canvas/tools/LineTool.h"
#include "canvas/tools/SelectionTool.h"
#include "canvas/tools/ShapeTool.h"
#include "canvas/tools/ShapeType.h"
#include "canvas/tools/ToolMode.h"
#include "canvas/tools/ToolRenderType.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BlurFilter.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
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
    // The objects' own edit events do not bubble: the canvas catches them on the
    // way down and passes copies on from itself.
    for (const auto& type : {CanvasObjectEvent::ENTER_EDIT, CanvasObjectEvent::EXIT_EDIT})
        self->object_layer->addEventListener(
            type, platform::listener(self.get(), &DrawingCanvas::objectEventHandler), true, 0, true);
    self->_objectManager = CanvasObjectManager::getInstance();
    // The manager lives for the whole process; these registrations do not keep
    // the canvas alive and the destructor removes them.
    for (const auto& type :
         {CanvasObjectEvent::SELECT, CanvasObjectEvent::DESELECT, CanvasObjectEvent::DELETE})
        self->_objectManager->addEventListener(
            type, platform::listener(self.get(), &DrawingCanvas::objectEventHandler));
    // Registered once the canvas is shared-owned, so that the registrations hold it weakly.
    self->addEventListener(MouseEvent::MOUSE_DOWN,
                           platform::listener(self.get(), &DrawingCanvas::mouseHandler));
    self->addEventListener(platform::Event::ADDED_TO_STAGE,
                           platform::listener(self.get(), &DrawingCanvas::addToStageHandler));
    self->setScrollRect(platform::Rectangle(0, 0, self->_canvasWidth, self->_canvasHeight));
    // The length is kept as an int: one beyond the largest int is taken as the largest.
    self->initHistory(static_cast<int32_t>(std::min<uint32_t>(historyLength, INT32_MAX)));
    return self;
}

DrawingCanvas::DrawingCanvas(CreateKey, uint32_t width, uint32_t height)
    : _canvasWidth(width), _canvasHeight(height) {
    checkPropertyLimits();
    _tool = BrushTool::create(16, 0x000000, 1, 0, BrushType::DIAMOND);
    drawing_layer = StrokeLayer::create();
    object_layer = platform::Sprite::create();
    container = platform::Sprite::create();
    _bmp = blankBitmap(static_cast<int32_t>(_canvasWidth), static_cast<int32_t>(_canvasHeight));
    canvas = platform::Bitmap::create(_bmp, "auto", false);
    showBitmap();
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
    if (auto stage = _strokeStage.lock())
        stage->removeEventListener(MouseEvent::MOUSE_MOVE,
                                   platform::listener(this, &DrawingCanvas::dragEventUpdater));
    if (auto stage = _keyStage.lock())
        stage->removeEventListener(platform::KeyboardEvent::KEY_UP,
                                   platform::listener(this, &DrawingCanvas::keyboardShortcutHandler));
    if (_objectManager)
        for (const auto& type :
             {CanvasObjectEvent::SELECT, CanvasObjectEvent::DESELECT, CanvasObjectEvent::DELETE})
            _objectManager->removeEventListener(type,
                                                platform::listener(this, &DrawingCanvas::objectEventHandler));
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
    if (_maxZoom < _zoom && container)
        setZoom(_maxZoom);
}

void DrawingCanvas::resizeCanvas() {
    if (_bmp) {
        // A larger canvas may not hold as many raster pixels per canvas pixel.
        if (_density > maxDensity())
            setDensity(maxDensity());
        auto old = _bmp->clone();
        _bmp->dispose();
        _bmp = blankBitmap(rasterWidth(_density), rasterHeight(_density));
        _bmp->copyPixels(*old, old->rect(), Point(0, 0));
        old->dispose();
        showBitmap();
    }
    setScrollRect(platform::Rectangle(0, 0, _canvasWidth, _canvasHeight));
}

void DrawingCanvas::setActiveTool(std::shared_ptr<ITool> tool) {
    _tool = std::move(tool);
    if (!_tool || _tool->layerType() != LayerType::OBJECT_LAYER) {
        object_layer->setMouseChildren(false);
        _objectManager->deselectAll();
    } else {
        object_layer->setMouseChildren(true);
        if (std::dynamic_pointer_cast<SelectionTool>(_tool) && _objectManager->areObjectsBeingEdited())
            _objectManager->exitEditAll();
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

void DrawingCanvas::setCanvasEnabled(bool value) {
    _canvasEnabled = value;
    setMouseEnabled(value);
    setMouseChildren(value);
}

void DrawingCanvas::clearCanvas() {
    _bmp->fillRect(_bmp->rect(), TRANSPARENT_WHITE);
    _objectManager->selectAll();
    _objectManager->deleteSelected();
    if (_maxHistoryLength != 0)
        writeToHistory();
}

std::shared_ptr<BitmapData> DrawingCanvas::drawing(bool transparent) {
    // No selection frame belongs in the picture.
    _objectManager->deselectAll();
    return composed(transparent, 1);
}

void DrawingCanvas::drawToCanvas(const std::shared_ptr<platform::DisplayObject>& source) {
    if (!source)
        return;
    _bmp->draw(*source, toRaster());
    if (_maxHistoryLength != 0)
        writeToHistory();
}

void DrawingCanvas::drawToCanvas(const std::shared_ptr<BitmapData>& source) {
    if (!source || source->isDisposed())
        return;
    _bmp->draw(*source, toRaster());
    if (_maxHistoryLength != 0)
        writeToHistory();
}

void DrawingCanvas::addToStageHandler(platform::Event&) {
    removeEventListener(platform::Event::ADDED_TO_STAGE,
                        platform::listener(this, &DrawingCanvas::addToStageHandler));
    if (auto stage = stageShared()) {
        _keyStage = stage;
        stage->addEventListener(platform::KeyboardEvent::KEY_UP,
                                platform::listener(this, &DrawingCanvas::keyboardShortcutHandler));
    }
}

Point DrawingCanvas::pointerPosition() const {
    return Point(container->mouseX(), container->mouseY());
}

void DrawingCanvas::mouseHandler(MouseEvent& event) {
    if (event.type() == MouseEvent::MOUSE_UP) {
        endPress();
        return;
    }
    if (event.type() != MouseEvent::MOUSE_DOWN || !_canvasEnabled || (!_tool && !_mouseDrag))
        return;

    if (_mouseDrag) {
        startPan();
        return;
    }
    const auto renderType = _tool->renderType();
    if (renderType == ToolRenderType::SINGLE_CLICK) {
        if (auto bucket = std::dynamic_pointer_cast<FillBucketTool>(_tool))
            fill(pointerPosition(), bucket->fillColor(), bucket->useEntireCanvas(), bucket->useAdvancedFill(),
                 bucket->smoothStrength());
        else
            objectPress(event);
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
}

void DrawingCanvas::endPress() {
    // A drag or a pan ends at its release whatever became of the tool, pan mode or
    // the input gate meanwhile: nothing else would ever end it. A stroke on a
    // disabled canvas stays open until a release on the enabled canvas, as documented.
    if (!_canvasEnabled && !_dragInProgress)
        return;
    stopDrag();
    _dragInProgress = false;
    auto stage = _strokeStage.lock();
    if (stage)
        stage->removeEventListener(MouseEvent::MOUSE_MOVE,
                                   platform::listener(this, &DrawingCanvas::dragEventUpdater));
    if (!_prevPoint) {
        // A press whose tool fed no point left its move listener behind.
        stopListeningForMoves();
    } else if (_canvasEnabled) {
        commitStroke();
    }
    if (stage && !_prevPoint)
        stage->removeEventListener(MouseEvent::MOUSE_UP,
                                   platform::listener(this, &DrawingCanvas::mouseHandler));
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
        if (event && event->shiftKey() && std::dynamic_pointer_cast<LineTool>(tool))
            snapLine(pt);
        else if (event && std::dynamic_pointer_cast<ShapeTool>(tool))
            adjustShapeType(event->shiftKey());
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

void DrawingCanvas::snapLine(Point& pt) const {
    const Point& p = *_prevPoint;
    const double dx = pt.x - p.x;
    const double dy = pt.y - p.y;
    const double adx = std::abs(dx);
    const double ady = std::abs(dy);
    if (adx > ady * 0.5 && adx * 0.5 < ady) {
        const double step = std::min(adx, ady);
        pt.x = p.x + (dx < 0 ? -step : step);
        pt.y = p.y + (dy < 0 ? -step : step);
    } else if (adx >= ady) {
        pt.y = p.y;
    } else {
        pt.x = p.x;
    }
}

void DrawingCanvas::adjustShapeType(bool shiftKey) {
    auto shape = std::dynamic_pointer_cast<ShapeTool>(_tool);
    if (shiftKey) {
        if (shape->type() == ShapeType::OVAL)
            shape->setType(ShapeType::CIRCLE);
        else if (shape->type() == ShapeType::RECTANGLE)
            shape->setType(ShapeType::SQUARE);
        _shiftKeyWasDown = true;
    } else if (_shiftKeyWasDown) {
        _shiftKeyWasDown = false;
        if (shape->type() == ShapeType::CIRCLE)
            shape->setType(ShapeType::OVAL);
        else if (shape->type() == ShapeType::SQUARE)
            shape->setType(ShapeType::RECTANGLE);
    }
}

void DrawingCanvas::commitLayer(const std::optional<std::string>& mode) {
    _bmp->draw(*drawing_layer, toRaster(), std::nullopt, mode.value_or(ToolMode::NORMAL), std::nullopt,
               false);
}

void DrawingCanvas::commitStroke() {
    auto tool = std::dynamic_pointer_cast<BitmapTool>(_tool);
    if (!drawing_layer->filters().empty()) {
        // The blur is in canvas pixels while the layer is drawn at the bitmap's
        // density here, so the zoom that enlarged it on screen is taken out.
        double blur = 0;
        if (auto brush = std::dynamic_pointer_cast<BrushTool>(_tool)) {
            blur = brush->blur();
        } else if (auto filter =
                       std::dynamic_pointer_cast<platform::BlurFilter>(drawing_layer->filters().front())) {
            blur = filter->blurX();
        }
        drawing_layer->setFilters(
            {platform::BlurFilter::create(blur * _density / _zoom, blur * _density / _zoom, MEDIUM_QUALITY)});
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
