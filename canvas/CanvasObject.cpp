/*
 * Implements setEditing, which reports a change of edit mode from the object itself before storing
 * the new flag.
 */
#include "canvas/CanvasObject.h"

#include "canvas/CanvasObjectEvent.h"

namespace canvas {

void CanvasObject::setEditing(bool value) {
    if (value != _editing) {
        // The event's object is null when weak_from_this finds no shared_ptr owning this object.
        auto self = std::dynamic_pointer_cast<CanvasObject>(weak_from_this().lock());
        dispatchEvent(CanvasObjectEvent::create(self, value ? CanvasObjectEvent::ENTER_EDIT
                                                            : CanvasObjectEvent::EXIT_EDIT));
    }
    _editing = value;
}

} // namespace canvas
