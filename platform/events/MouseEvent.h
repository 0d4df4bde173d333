#pragma once

#include "platform/events/Event.h"

#include <cmath>
#include <limits>

namespace platform {

class InteractiveObject;

// A pointer event. localX/localY are the pointer in the target's own coordinates,
// given by whoever makes the event (the host converts the stage position for the
// object under the pointer); stageX/stageY are derived from them through the
// target's transform at the moment they are read, NaN when the target is not a
// display object. A new event with no coordinates has NaN local coordinates.
class MouseEvent : public Event {
  public:
    static constexpr const char* CLICK = "click";
    static constexpr const char* DOUBLE_CLICK = "doubleClick";
    static constexpr const char* MOUSE_DOWN = "mouseDown";
    static constexpr const char* MOUSE_MOVE = "mouseMove";
    static constexpr const char* MOUSE_OUT = "mouseOut";
    static constexpr const char* MOUSE_OVER = "mouseOver";
    static constexpr const char* MOUSE_UP = "mouseUp";
    static constexpr const char* ROLL_OUT = "rollOut";
    static constexpr const char* ROLL_OVER = "rollOver";

    explicit MouseEvent(std::string type, bool bubbles = true, bool cancelable = false,
                        double localX = std::numeric_limits<double>::quiet_NaN(),
                        double localY = std::numeric_limits<double>::quiet_NaN(),
                        std::shared_ptr<InteractiveObject> relatedObject = nullptr, bool ctrlKey = false,
                        bool altKey = false, bool shiftKey = false, bool buttonDown = false);

    static std::shared_ptr<MouseEvent> create(std::string type, bool bubbles = true, bool cancelable = false,
                                              double localX = std::numeric_limits<double>::quiet_NaN(),
                                              double localY = std::numeric_limits<double>::quiet_NaN(),
                                              std::shared_ptr<InteractiveObject> relatedObject = nullptr,
                                              bool ctrlKey = false, bool altKey = false,
                                              bool shiftKey = false, bool buttonDown = false) {
        return std::make_shared<MouseEvent>(std::move(type), bubbles, cancelable, localX, localY,
                                            std::move(relatedObject), ctrlKey, altKey, shiftKey, buttonDown);
    }

    double localX() const { return m_localX; }
    void setLocalX(double value) { m_localX = value; }
    double localY() const { return m_localY; }
    void setLocalY(double value) { m_localY = value; }
    double stageX() const;
    double stageY() const;

    // The other object of a roll or over/out pair (the one left or entered); may be null.
    std::shared_ptr<InteractiveObject> relatedObject() const { return m_relatedObject.lock(); }
    void setRelatedObject(const std::shared_ptr<InteractiveObject>& value) { m_relatedObject = value; }

    bool ctrlKey() const { return m_ctrlKey; }
    void setCtrlKey(bool value) { m_ctrlKey = value; }
    bool altKey() const { return m_altKey; }
    void setAltKey(bool value) { m_altKey = value; }
    bool shiftKey() const { return m_shiftKey; }
    void setShiftKey(bool value) { m_shiftKey = value; }
    bool buttonDown() const { return m_buttonDown; }
    void setButtonDown(bool value) { m_buttonDown = value; }

    // Asks the host to show the display right after this event instead of at the
    // next frame. The request is counted; the host reads and resets the count.
    void updateAfterEvent();
    static bool takeUpdateAfterEventRequest();

    std::shared_ptr<Event> clone() const override;
    std::string toString() const override;

  protected:
    std::string formatProperty(std::string_view name) const override;

  private:
    // The stage point of (localX, localY) through the current target's transform.
    bool stagePoint(double& x, double& y) const;

    double m_localX = std::numeric_limits<double>::quiet_NaN();
    double m_localY = std::numeric_limits<double>::quiet_NaN();
    std::weak_ptr<InteractiveObject> m_relatedObject;
    bool m_ctrlKey = false;
    bool m_altKey = false;
    bool m_shiftKey = false;
    bool m_buttonDown = false;
};

} // namespace platform
