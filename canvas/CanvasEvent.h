#pragma once

#include "platform/events/Event.h"
#include "platform/geom/Rectangle.h"

#include <cstdint>
#include <memory>
#include <string>

namespace canvas {

// Tells a listener that the view of a canvas changed: "zoom" after a zoom change,
// "drag" on every pointer move of a pan. It carries the zoom factor, the canvas
// size in canvas pixels and the visible part of the canvas in canvas pixels.
//
// It keeps the base event's clone() and toString() on purpose: a re-dispatched copy
// is a plain Event without the four values, and the text form names "Event".
class CanvasEvent : public platform::Event {
  public:
    static inline const std::string ZOOM = "zoom";
    static inline const std::string DRAG = "drag";

    // viewableRect is held, not copied (may be null): changing the rectangle later
    // changes what viewableRect() returns.
    static std::shared_ptr<CanvasEvent> create(const std::string& type, double zoom, uint32_t canvasWidth,
                                               uint32_t canvasHeight,
                                               std::shared_ptr<platform::Rectangle> viewableRect,
                                               bool bubbles = false, bool cancelable = false) {
        return std::make_shared<CanvasEvent>(type, zoom, canvasWidth, canvasHeight, std::move(viewableRect),
                                             bubbles, cancelable);
    }

    CanvasEvent(const std::string& type, double zoom, uint32_t canvasWidth, uint32_t canvasHeight,
                std::shared_ptr<platform::Rectangle> viewableRect, bool bubbles = false,
                bool cancelable = false);

    double zoom() const { return _canvasZoom; }
    uint32_t canvasWidth() const { return _canvasWidth; }
    uint32_t canvasHeight() const { return _canvasHeight; }
    std::shared_ptr<platform::Rectangle> viewableRect() const { return _viewableRect; }

  private:
    double _canvasZoom;
    uint32_t _canvasWidth;
    uint32_t _canvasHeight;
    std::shared_ptr<platform::Rectangle> _viewableRect;
};

} // namespace canvas
