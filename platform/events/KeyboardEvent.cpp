/*
 * Builds, copies and prints keyboard events. clone passes every stored field back through create,
 * and toString names the properties whose values formatProperty supplies.
 */
#include "platform/events/KeyboardEvent.h"

namespace platform {

KeyboardEvent::KeyboardEvent(std::string type, bool bubbles, bool cancelable, uint32_t charCode,
                             uint32_t keyCode, uint32_t keyLocation, bool ctrlKey, bool altKey, bool shiftKey)
    : Event(std::move(type), bubbles, cancelable), m_charCode(charCode), m_keyCode(keyCode),
      m_keyLocation(keyLocation), m_ctrlKey(ctrlKey), m_altKey(altKey), m_shiftKey(shiftKey) {}

std::shared_ptr<Event> KeyboardEvent::clone() const {
    return KeyboardEvent::create(type(), bubbles(), cancelable(), m_charCode, m_keyCode, m_keyLocation,
                                 m_ctrlKey, m_altKey, m_shiftKey);
}

std::string KeyboardEvent::toString() const {
    return formatToString("KeyboardEvent", {"type", "bubbles", "cancelable", "eventPhase", "charCode",
                                            "keyCode", "keyLocation", "ctrlKey", "altKey", "shiftKey"});
}

std::string KeyboardEvent::formatProperty(std::string_view name) const {
    // The codes are printed through formatValue as doubles, so a keyCode of 13 prints the same way
    // as any other numeric property.
    if (name == "charCode")
        return formatValue(double(m_charCode));
    if (name == "keyCode")
        return formatValue(double(m_keyCode));
    if (name == "keyLocation")
        return formatValue(double(m_keyLocation));
    // A non-empty result means the name was one of the three modifier keys; any other name falls
    // through to Event's own properties, such as type and eventPhase.
    if (std::string key = formatModifierKey(name, m_ctrlKey, m_altKey, m_shiftKey); !key.empty())
        return key;
    return Event::formatProperty(name);
}

} // namespace platform
