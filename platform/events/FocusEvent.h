/*
 * Declares the event sent when keyboard focus enters or leaves an object. Besides the base fields,
 * it carries the object on the other side of the change (held weakly), whether Shift was down and
 * a key code. clone and toString are overridden, so a re-dispatch delivers a FocusEvent and the
 * text form lists the extra properties.
 */
#pragma once

#include "platform/events/Event.h"

#include <cstdint>

namespace platform {

class InteractiveObject;

// The keyboard focus arriving at (focusIn) or leaving (focusOut) an object.
// relatedObject is the object on the other side of the change; may be null.
class FocusEvent : public Event {
  public:
    static constexpr const char* FOCUS_IN = "focusIn";
    static constexpr const char* FOCUS_OUT = "focusOut";

    // bubbles defaults to true here, whereas Event's constructor defaults it to false.
    explicit FocusEvent(std::string type, bool bubbles = true, bool cancelable = false,
                        std::shared_ptr<InteractiveObject> relatedObject = nullptr, bool shiftKey = false,
                        uint32_t keyCode = 0);

    static std::shared_ptr<FocusEvent> create(std::string type, bool bubbles = true, bool cancelable = false,
                                              std::shared_ptr<InteractiveObject> relatedObject = nullptr,
                                              bool shiftKey = false, uint32_t keyCode = 0) {
        return std::make_shared<FocusEvent>(std::move(type), bubbles, cancelable, std::move(relatedObject),
                                            shiftKey, keyCode);
    }

    // Null both when no object was given and when the object has since died.
    std::shared_ptr<InteractiveObject> relatedObject() const { return m_relatedObject.lock(); }
    // Only a weak reference is kept, so the caller must own the object for it to stay readable.
    void setRelatedObject(const std::shared_ptr<InteractiveObject>& value) { m_relatedObject = value; }
    bool shiftKey() const { return m_shiftKey; }
    uint32_t keyCode() const { return m_keyCode; }

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

  protected:
    std::string formatProperty(std::string_view name) const override;

  private:
    // Weak, so an event kept after its dispatch does not keep the other object alive.
    std::weak_ptr<InteractiveObject> m_relatedObject;
    bool m_shiftKey = false;
    uint32_t m_keyCode = 0;
};

} // namespace platform
