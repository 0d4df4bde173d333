/*
 * Implements pointer events whose stage position is computed on demand from the local point and
 * the current target. It also keeps a file-wide counter through which handlers ask the host for an
 * immediate redraw. clone goes through relatedObject(), so a related object that has expired is
 * copied as null.
 */
#include "platform/events/MouseEvent.h"

#include "platform/display/DisplayObject.h"
#include "platform/display/InteractiveObject.h"

namespace platform {

namespace {
// Shared by every MouseEvent. updateAfterEvent only increments it, and takeUpdateAfterEventRequest
// reads it and clears it, so several requests made before one read collapse into one.
int updateAfterEventRequests = 0;
}

MouseEvent::MouseEvent(std::string type, bool bubbles, bool cancelable, double localX, double localY,
                       std::shared_ptr<InteractiveObject> relatedObject, bool ctrlKey, bool altKey,
                       bool shiftKey, bool buttonDown)
    : Event(std::move(type), bubbles, cancelable), m_localX(localX), m_localY(localY),
      m_relatedObject(relatedObject), m_ctrlKey(ctrlKey), m_altKey(altKey), m_shiftKey(shiftKey),
      m_buttonDown(buttonDown) {}

bool MouseEvent::stagePoint(double& x, double& y) const {
    // Returns false when the current target is not a DisplayObject, and leaves the caller's NaN
    // values untouched.
    auto object = targetAs<DisplayObject>();
    if (!object)
        return false;
    Point global = object->localToGlobal({m_localX, m_localY});
    x = global.x;
    y = global.y;
    return true;
}

double MouseEvent::stageX() const {
    // Starts at NaN because stagePoint writes nothing when it fails. y is computed only because
    // the conversion produces both coordinates at once.
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = x;
    stagePoint(x, y);
    return x;
}

double MouseEvent::stageY() const {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = x;
    stagePoint(x, y);
    return y;
}

void MouseEvent::updateAfterEvent() {
    ++updateAfterEventRequests;
}

bool MouseEvent::takeUpdateAfterEventRequest() {
    // Any count above zero means a single request; resetting the count here means the next frame
    // starts with none.
    bool requested = updateAfterEventRequests > 0;
    updateAfterEventRequests = 0;
    return requested;
}

std::shared_ptr<Event> MouseEvent::clone() const {
    return MouseEvent::create(type(), bubbles(), cancelable(), m_localX, m_localY, relatedObject(), m_ctrlKey,
                              m_altKey, m_shiftKey, m_buttonDown);
}

std::string MouseEvent::toString() const {
    return formatToString("MouseEvent",
                          {"type", "bubbles", "cancelable", "eventPhase", "localX", "localY", "stageX",
                           "stageY", "relatedObject", "ctrlKey", "altKey", "shiftKey", "buttonDown"});
}

std::string MouseEvent::formatProperty(std::string_view name) const {
    if (name == "localX")
        return formatValue(m_localX);
    if (name == "localY")
        return formatValue(m_localY);
    if (name == "stageX")
        return formatValue(stageX());
    if (name == "stageY")
        return formatValue(stageY());
    if (name == "relatedObject")
        return formatObject(relatedObject() != nullptr);
    if (std::string key = formatModifierKey(name, m_ctrlKey, m_altKey, m_shiftKey); !key.empty())
        return key;
    if (name == "buttonDown")
        return formatValue(m_buttonDown);
    return Event::formatProperty(name);
}

} // namespace platform
