#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class EventDispatcher;

// The phases of one dispatch along the display list, numbered as the runtime does.
struct EventPhase {
    static constexpr uint32_t CAPTURING_PHASE = 1;
    static constexpr uint32_t AT_TARGET = 2;
    static constexpr uint32_t BUBBLING_PHASE = 3;
};

// An event: a string type, two flags fixed at construction, and the dispatch state
// (target, current target, phase, stop flags) that EventDispatcher fills in.
//
// Events live in std::shared_ptr. Subclasses override clone() (and usually
// toString()) so that re-dispatching a received event delivers an object of the
// same class; a subclass that does not override clone() clones to a plain Event.
class Event : public std::enable_shared_from_this<Event> {
  public:
    static constexpr const char* ACTIVATE = "activate";
    static constexpr const char* ADDED = "added";
    static constexpr const char* ADDED_TO_STAGE = "addedToStage";
    static constexpr const char* CHANGE = "change";
    static constexpr const char* CLOSE = "close";
    static constexpr const char* COMPLETE = "complete";
    static constexpr const char* DEACTIVATE = "deactivate";
    static constexpr const char* ENTER_FRAME = "enterFrame";
    static constexpr const char* INIT = "init";
    static constexpr const char* OPEN = "open";
    static constexpr const char* REMOVED = "removed";
    static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
    static constexpr const char* RESIZE = "resize";
    static constexpr const char* SELECT = "select";

    explicit Event(std::string type, bool bubbles = false, bool cancelable = false);
    virtual ~Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    static std::shared_ptr<Event> create(std::string type, bool bubbles = false, bool cancelable = false) {
        return std::make_shared<Event>(std::move(type), bubbles, cancelable);
    }

    const std::string& type() const { return m_type; }
    bool bubbles() const { return m_bubbles; }
    bool cancelable() const { return m_cancelable; }

    // The dispatcher the event was dispatched from, and the one whose listeners run
    // now; null before the first dispatch (and currentTarget after it ends). Held
    // weakly: an event kept after its dispatch does not keep its target alive.
    std::shared_ptr<EventDispatcher> target() const { return m_target.lock(); }
    std::shared_ptr<EventDispatcher> currentTarget() const { return m_currentTarget.lock(); }
    // The target cast to a class; null when it is not one.
    template <class T> std::shared_ptr<T> targetAs() const { return std::dynamic_pointer_cast<T>(target()); }
    template <class T> std::shared_ptr<T> currentTargetAs() const {
        return std::dynamic_pointer_cast<T>(currentTarget());
    }

    // One of EventPhase; AT_TARGET for an event not yet dispatched, as in the runtime.
    uint32_t eventPhase() const { return m_eventPhase; }

    // A new event of the same class with the same type and flags, and no dispatch state.
    virtual std::shared_ptr<Event> clone() const;
    // "[Event type="x" bubbles=false cancelable=false eventPhase=2]".
    virtual std::string toString() const;
    // "[" className, then for each property " name=value", then "]". Strings are
    // written in double quotes, Booleans as true/false, numbers as the runtime
    // prints them; a name the event does not know is written as undefined.
    std::string formatToString(const std::string& className,
                               std::initializer_list<std::string_view> properties) const;

    // No further node gets the event; the listeners of the current node still do.
    void stopPropagation() { m_stopPropagation = true; }
    // No further listener gets the event, not even on the current node.
    void stopImmediatePropagation() {
        m_stopPropagation = true;
        m_stopImmediatePropagation = true;
    }
    // Only cancelable events can be prevented; dispatchEvent then returns false.
    void preventDefault() {
        if (m_cancelable)
            m_defaultPrevented = true;
    }
    bool isDefaultPrevented() const { return m_defaultPrevented; }

  protected:
    // The text form of one property for formatToString; subclasses add theirs and
    // fall back to this one. Returns nothing for an unknown name.
    virtual std::string formatProperty(std::string_view name) const;

    // Helpers for formatProperty overrides.
    static std::string formatValue(const std::string& text);
    static std::string formatValue(bool value);
    static std::string formatValue(double value);
    // An object reference: "[object]", or "null" when there is none.
    static std::string formatObject(bool present) { return present ? "[object]" : "null"; }
    // The modifier key among "ctrlKey", "altKey" and "shiftKey" that `name`
    // names, as true/false; nothing for any other name.
    static std::string formatModifierKey(std::string_view name, bool ctrlKey, bool altKey, bool shiftKey);

  private:
    friend class EventDispatcher;

    std::string m_type;
    bool m_bubbles = false;
    bool m_cancelable = false;
    std::weak_ptr<EventDispatcher> m_target;
    std::weak_ptr<EventDispatcher> m_currentTarget;
    uint32_t m_eventPhase = EventPhase::AT_TARGET;
    bool m_stopPropagation = false;
    bool m_stopImmediatePropagation = false;
    bool m_defaultPrevented = false;
    // Set once the event has been handed to a dispatcher: dispatching it again
    // delivers a clone, so the first delivery's state is never overwritten.
    bool m_dispatched = false;
};

} // namespace platform
