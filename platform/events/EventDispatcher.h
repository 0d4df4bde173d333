#pragma once

#include "platform/events/Event.h"
#include "platform/events/EventListener.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The source of events. A dispatch from a display object runs three phases along
// the path from the stage (or the top of its branch) to the object: capture (the
// ancestors, outermost first, their capture listeners), at target (the object's
// non-capture listeners) and, for bubbling events, bubble (the ancestors again,
// innermost first, their non-capture listeners). The path is fixed when the
// dispatch starts, so listeners that move objects do not change it.
//
// At each node the listeners run by priority (higher first), then in registration
// order. The list of a node is taken when the node's turn comes: listeners added or
// removed meanwhile take effect from the next dispatch. Stop flags are checked
// before each node and, for stopImmediatePropagation, before each listener.
//
// Dispatchers live in std::shared_ptr (made with create); dispatching from one that
// is not shared-owned still works, but its events carry no target.
class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
  public:
    EventDispatcher() = default;
    virtual ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    static std::shared_ptr<EventDispatcher> create() { return std::make_shared<EventDispatcher>(); }

    // Registers listener for type in one phase (capture, or target and bubble). The
    // same type, listener and phase registered again is ignored, whatever its
    // priority. useWeakReference is accepted for the runtime's signature: no
    // registration keeps its listener's object alive (see EventListener).
    void addEventListener(const std::string& type, EventListener listener, bool useCapture = false,
                          int32_t priority = 0, bool useWeakReference = false);
    // Removes the registration with the same type, listener and phase; anything
    // else is left alone.
    void removeEventListener(const std::string& type, const EventListener& listener, bool useCapture = false);

    // Delivers event from this dispatcher. An event that was already dispatched (or
    // is being delivered now) is cloned first and the clone is delivered, with this
    // dispatcher as its target. Returns false when a listener prevented the default.
    // A null event raises ArgumentError. What a listener throws leaves the dispatch
    // and reaches the caller, the event's state reset.
    bool dispatchEvent(std::shared_ptr<Event> event);

    // A listener for type on this dispatcher itself, in either phase.
    bool hasEventListener(const std::string& type) const;
    // A listener for type on this dispatcher or any node a dispatch from here visits.
    bool willTrigger(const std::string& type) const;

    // Sends Event.ENTER_FRAME to every dispatcher that has an enter-frame listener,
    // on or off the display list, in the order they first registered one. Only the
    // at-target phase runs. Dispatchers that register during the broadcast get the
    // next one. Called by the frame loop once a frame.
    // What one dispatcher's listener throws is handed to onListenerError and
    // the broadcast goes on with the next dispatcher; without a handler it
    // leaves the broadcast.
    static void broadcastEnterFrame(const std::function<void(std::exception_ptr)>& onListenerError = {});

  protected:
    // The next node towards the root on a dispatch path; the display list supplies
    // the parent. Null for a plain dispatcher.
    virtual EventDispatcher* eventParent() const { return nullptr; }

  private:
    struct Registration {
        EventListener listener;
        int32_t priority = 0;
        bool removed = false;
    };
    using RegistrationList = std::vector<std::shared_ptr<Registration>>;

    RegistrationList* findList(const std::string& type, bool useCapture);
    const RegistrationList* findList(const std::string& type, bool useCapture) const;
    // Runs this node's listeners of one phase; returns after stopImmediatePropagation.
    void invokeListeners(const std::shared_ptr<Event>& event, bool useCapture);
    void pruneDeadListeners(const std::string& type, bool useCapture);

    std::map<std::string, RegistrationList> m_captureListeners;
    std::map<std::string, RegistrationList> m_listeners;
};

} // namespace platform
