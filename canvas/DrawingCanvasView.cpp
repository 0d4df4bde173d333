// Zoom and panning of DrawingCanvas: the container is scaled by the zoom and moved
// so that its content always covers the canvas's window.
#include "canvas/CanvasEvent.h"
#include "canvas/CanvasObjectManager.h"
#include "canvas/DrawingCanvas.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <cmath>

namespace canvas {

void DrawingCanvas::setZoom(double value) {
    // Zooms outside the range are ignored; the negated test also turns away NaN.
    if (!(_minZoom <= value && value <= _maxZoom))
        return;
    // The content point at the window's centre, in unscaled units. With x = -100, a window 400
    // wide and zoom 2, cx = (100 + 200) / 2 = 150; at zoom 4 x becomes 200 - 600 = -400, which
    // again puts 150 in the centre.
    const double cx = (std::abs(container->x()) + _canvasWidth / 2.0) / _zoom;
    const double cy = (std::abs(container->y()) + _canvasHeight / 2.0) / _zoom;
    _zoom = value;
    container->setScaleX(value);
    container->setScaleY(value);
    container->setX(_canvasWidth / 2.0 - value * cx);
    container->setY(_canvasHeight / 2.0 - value * cy);
    clampContainer();
    dispatchCanvasEvent(CanvasEvent::ZOOM);
}

// Keeps the content's left and top edges from entering the window and its right and bottom edges
// from falling short of it. Content narrower than the window meets both; the later checks win and
// align it to the right or bottom.
void DrawingCanvas::clampContainer() {
    if (container->x() > 0)
        container->setX(0);
    if (container->y() > 0)
        container->setY(0);
    if (_canvasWidth > container->x() + container->width())
        container->setX(_canvasWidth - container->width());
    if (_canvasHeight > container->y() + container->height())
        container->setY(_canvasHeight - container->height());
}

void DrawingCanvas::setCanvasPos(const platform::Point& pos) {
    container->setX(pos.x);
    container->setY(pos.y);
    clampContainer();
}

platform::Rectangle DrawingCanvas::getViewableRect() const {
    // The window's rectangle in content units, taking the scroll offset from the container's
    // position.
    return platform::Rectangle(std::abs(container->x()) / _zoom, std::abs(container->y()) / _zoom,
                               _canvasWidth / _zoom, _canvasHeight / _zoom);
}

void DrawingCanvas::dispatchCanvasEvent(const std::string& type) {
    dispatchEvent(CanvasEvent::create(type, _zoom, _canvasWidth, _canvasHeight,
                                      std::make_shared<platform::Rectangle>(getViewableRect())));
}

void DrawingCanvas::setMouseDrag(bool value) {
    if (value)
        _objectManager->deselectAll();
    _mouseDrag = value;
}

void DrawingCanvas::startPan() {
    auto stage = stageShared();
    if (!stage)
        return;
    // The drag rectangle spans x from -w to 0 and y from -h to 0, the positions where the content
    // still covers the window.
    const double w = container->width() - _canvasWidth;
    const double h = container->height() - _canvasHeight;
    container->startDrag(false, platform::Rectangle(-w, -h, w, h));
    _strokeStage = stage;
    _dragInProgress = true;
    stage->addEventListener(platform::MouseEvent::MOUSE_UP,
                            platform::listener(this, &DrawingCanvas::mouseHandler));
    // Each move during the pan reports the viewable rectangle again through a DRAG event.
    stage->addEventListener(platform::MouseEvent::MOUSE_MOVE,
                            platform::listener(this, &DrawingCanvas::dragEventUpdater));
}

void DrawingCanvas::dragEventUpdater(platform::MouseEvent&) {
    dispatchCanvasEvent(CanvasEvent::DRAG);
}

} // namespace canvas
