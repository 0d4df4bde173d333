/*
 * Builds the view-change event: type and flags go to the base Event, and zoom, canvas size and the
 * visible rectangle are stored as given.
 */
#include "canvas/CanvasEvent.h"

namespace canvas {

CanvasEvent::CanvasEvent(const std::string& type, double zoom, uint32_t canvasWidth, uint32_t canvasHeight,
                         std::shared_ptr<platform::Rectangle> viewableRect, bool bubbles, bool cancelable)
    : Event(type, bubbles, cancelable), _canvasZoom(zoom), _canvasWidth(canvasWidth),
      _canvasHeight(canvasHeight), _viewableRect(std::move(viewableRect)) {}

} // namespace canvas
