/*
 * Builds the per-object event and gives it its own clone and text form, so a copy stays a
 * CanvasObjectEvent carrying the same object.
 */
#include "canvas/CanvasObjectEvent.h"

#include "canvas/CanvasObject.h"

namespace canvas {

CanvasObjectEvent::CanvasObjectEvent(std::shared_ptr<CanvasObject> canvasObject, const std::string& type,
                                     bool bubbles, bool cancelable)
    : Event(type, bubbles, cancelable), _canvasObject(std::move(canvasObject)) {}

std::shared_ptr<platform::Event> CanvasObjectEvent::clone() const {
    // The copy shares the same object pointer; the object itself is not copied.
    return create(_canvasObject, type(), bubbles(), cancelable());
}

std::string CanvasObjectEvent::toString() const {
    // Only the base fields are listed; the object is left out of the text.
    return formatToString("CanvasObjectEvent", {"type", "bubbles", "cancelable", "eventPhase"});
}

} // namespace canvas
