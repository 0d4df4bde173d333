/*
 * Constructs, clones and formats focus events. clone copies the type, flags, related object, shift
 * state and key code into a new FocusEvent. formatProperty answers the three focus-specific names
 * and passes any other name to Event's version.
 */
#include "platform/events/FocusEvent.h"

#include "platform/display/InteractiveObject.h"

namespace platform {

FocusEvent::FocusEvent(std::string type, bool bubbles, bool cancelable,
                       std::shared_ptr<InteractiveObject> relatedObject, bool shiftKey, uint32_t keyCode)
    : Event(std::move(type), bubbles, cancelable), m_relatedObject(relatedObject), m_shiftKey(shiftKey),
      m_keyCode(keyCode) {}

std::shared_ptr<Event> FocusEvent::clone() const {
    // relatedObject() locks the weak reference, so the clone of an event whose related object has
    // died carries null.
    return FocusEvent::create(type(), bubbles(), cancelable(), relatedObject(), m_shiftKey, m_keyCode);
}

std::string FocusEvent::toString() const {
    return formatToString("FocusEvent", {"type", "bubbles", "cancelable", "eventPhase", "relatedObject",
                                         "shiftKey", "keyCode"});
}

std::string FocusEvent::formatProperty(std::string_view name) const {
    if (name == "relatedObject")
        return formatObject(relatedObject() != nullptr);
    if (name == "shiftKey")
        return formatValue(m_shiftKey);
    if (name == "keyCode")
        return formatValue(double(m_keyCode));
    return Event::formatProperty(name);
}

} // namespace platform
