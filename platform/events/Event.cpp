/*
 * Builds, clones and formats plain events. toString passes a list of property names to
 * formatToString, which asks the virtual formatProperty for each name; the static formatValue
 * overloads render strings, Booleans and numbers. Subclasses call formatToString with their own
 * class name and add their properties in a formatProperty override that falls back to this one.
 */
#include "platform/events/Event.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace platform {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : m_type(std::move(type)), m_bubbles(bubbles), m_cancelable(cancelable) {}

std::shared_ptr<Event> Event::clone() const {
    // No dispatch state is copied: the new event starts untargeted, with phase AT_TARGET and
    // cleared flags, so dispatchEvent treats it as fresh.
    return Event::create(m_type, m_bubbles, m_cancelable);
}

std::string Event::toString() const {
    return formatToString("Event", {"type", "bubbles", "cancelable", "eventPhase"});
}

std::string Event::formatToString(const std::string& className,
                                  std::initializer_list<std::string_view> properties) const {
    std::string text = "[" + className;
    for (std::string_view name : properties) {
        std::string value = formatProperty(name);
        text += " ";
        text += name;
        text += "=";
        // An empty result means an unknown name; a known string property is never empty, because
        // formatValue always adds quotes.
        text += value.empty() ? "undefined" : value;
    }
    return text + "]";
}

std::string Event::formatProperty(std::string_view name) const {
    if (name == "type")
        return formatValue(m_type);
    if (name == "bubbles")
        return formatValue(m_bubbles);
    if (name == "cancelable")
        return formatValue(m_cancelable);
    if (name == "eventPhase")
        return formatValue(double(m_eventPhase));
    if (name == "target" || name == "currentTarget") {
        return formatObject(name == "target" ? target() != nullptr : currentTarget() != nullptr);
    }
    return {};
}

std::string Event::formatModifierKey(std::string_view name, bool ctrlKey, bool altKey, bool shiftKey) {
    if (name == "ctrlKey")
        return formatValue(ctrlKey);
    if (name == "altKey")
        return formatValue(altKey);
    if (name == "shiftKey")
        return formatValue(shiftKey);
    return {};
}

std::string Event::formatValue(const std::string& text) {
    return "\"" + text + "\"";
}

std::string Event::formatValue(bool value) {
    return value ? "true" : "false";
}

std::string Event::formatValue(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    // Whole numbers below 1e15 are printed without a fraction, so 3.0 gives 3; other finite values
    // fall through to the %g search.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        return buffer;
    }
    // The shortest form that reads back as the same number, as the runtime prints.
    char buffer[40];
    // Keeps the first precision whose text parses back to the same double. For 0.1, precision 1
    // gives "0.1" and stops; 17 digits always round-trip, so the loop ends with exact text.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

} // namespace platform
