/*
 * Implements copying and text output for an event that carries a failure message. clone rebuilds
 * the event through create, and toString lists the base properties plus text. formatProperty
 * answers text itself and hands every other name to Event.
 */
#include "platform/events/IOErrorEvent.h"

namespace platform {

IOErrorEvent::IOErrorEvent(std::string type, bool bubbles, bool cancelable, std::string text)
    : Event(std::move(type), bubbles, cancelable), m_text(std::move(text)) {}

std::shared_ptr<Event> IOErrorEvent::clone() const {
    return IOErrorEvent::create(type(), bubbles(), cancelable(), m_text);
}

std::string IOErrorEvent::toString() const {
    return formatToString("IOErrorEvent", {"type", "bubbles", "cancelable", "eventPhase", "text"});
}

std::string IOErrorEvent::formatProperty(std::string_view name) const {
    if (name == "text")
        return formatValue(m_text);
    return Event::formatProperty(name);
}

} // namespace platform
