/*
 * Keeps each dispatcher's listeners in two maps keyed by event type, one for capture and one for
 * target and bubble, with each list sorted by priority. A dispatch follows the ancestor path that
 * eventParent gives. A process-wide registry records dispatchers with enter-frame listeners for
 * broadcastEnterFrame. Registrations whose object has died are skipped when called and pruned when
 * the list is next added to, or after a pass that met one. Event dispatch state is written here
 * through friendship, and the current target is cleared when each dispatch or broadcast step ends.
 */
#include "platform/events/EventDispatcher.h"

#include <algorithm>
#include <unordered_set>

namespace platform {

namespace {

// Dispatchers that ever had an enter-frame listener, in the order of their first
// one, for the frame loop's broadcast. Entries leave when their dispatcher dies.
// Dispatchers destroyed during static destruction, after the registry, leave it alone.
struct EnterFrameRegistry {
    // order gives the broadcast sequence; members answers membership quickly and keeps a
    // dispatcher from being appended twice.
    std::vector<EventDispatcher*> order;
    std::unordered_set<EventDispatcher*> members;
    // Constant-initialized, so destructors can read it both before the registry is built and after
    // it is destroyed; it is false in both cases.
    static inline bool alive = false;

    EnterFrameRegistry() { alive = true; }
    ~EnterFrameRegistry() { alive = false; }
    EnterFrameRegistry(const EnterFrameRegistry&) = delete;
    EnterFrameRegistry& operator=(const EnterFrameRegistry&) = delete;
};

EnterFrameRegistry& enterFrameRegistry() {
    static EnterFrameRegistry registry;
    return registry;
}

// Runs a clean-up when a scope ends, also by an exception.
template <class F> class ScopeExit {
  public:
    explicit ScopeExit(F function) : m_function(std::move(function)) {}
    ~ScopeExit() { m_function(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

  private:
    F m_function;
};

} // namespace

EventDispatcher::~EventDispatcher() {
    // Before the registry exists no dispatcher can be in it, and after it is destroyed it must not
    // be touched.
    if (!EnterFrameRegistry::alive)
        return;
    auto& registry = enterFrameRegistry();
    // The linear scan of order runs only when the dispatcher was actually a member.
    if (registry.members.erase(this) > 0)
        registry.order.erase(std::remove(registry.order.begin(), registry.order.end(), this),
                             registry.order.end());
}

EventDispatcher::RegistrationList* EventDispatcher::findList(const std::string& type, bool useCapture) {
    // Returns null for an absent type instead of inserting, unlike operator[], so lookups never
    // create empty lists.
    auto& map = useCapture ? m_captureListeners : m_listeners;
    auto found = map.find(type);
    return found == map.end() ? nullptr : &found->second;
}

const EventDispatcher::RegistrationList* EventDispatcher::findList(const std::string& type,
                                                                   bool useCapture) const {
    const auto& map = useCapture ? m_captureListeners : m_listeners;
    auto found = map.find(type);
    return found == map.end() ? nullptr : &found->second;
}

void EventDispatcher::addEventListener(const std::string& type, EventListener listener, bool useCapture,
                                       int32_t priority, bool /*useWeakReference*/) {
    if (listener.isEmpty())
        throw ArgumentError("addEventListener: empty listener for \"" + type + "\"");
    // Dropping dead registrations first keeps a new object at a dead one's address from matching
    // it in sameAs and being taken for a duplicate.
    pruneDeadListeners(type, useCapture);
    auto& list = (useCapture ? m_captureListeners : m_listeners)[type];
    for (const auto& registration : list) {
        if (registration->listener.sameAs(listener))
            return;
    }
    auto registration = std::make_shared<Registration>();
    registration->listener = std::move(listener);
    registration->priority = priority;
    // Higher priorities first; equal ones keep their registration order.
    auto position = std::find_if(list.begin(), list.end(),
                                 [priority](const auto& existing) { return existing->priority < priority; });
    list.insert(position, std::move(registration));

    // A dispatcher joins the registry at its first enter-frame registration and leaves only when
    // destroyed, not when its listeners are removed.
    if (type == Event::ENTER_FRAME) {
        auto& registry = enterFrameRegistry();
        if (registry.members.insert(this).second)
            registry.order.push_back(this);
    }
}

void EventDispatcher::removeEventListener(const std::string& type, const EventListener& listener,
                                          bool useCapture) {
    RegistrationList* list = findList(type, useCapture);
    if (!list)
        return;
    auto found = std::find_if(list->begin(), list->end(), [&listener](const auto& registration) {
        return registration->listener.sameAs(listener);
    });
    if (found != list->end()) {
        (*found)->removed = true;
        list->erase(found);
    }
    // Empty lists are erased, so a list found in either map always holds at least one
    // registration.
    if (list->empty())
        (useCapture ? m_captureListeners : m_listeners).erase(type);
}

void EventDispatcher::pruneDeadListeners(const std::string& type, bool useCapture) {
    RegistrationList* list = findList(type, useCapture);
    if (!list)
        return;
    std::erase_if(*list, [](const auto& registration) { return !registration->listener.isAlive(); });
    if (list->empty())
        (useCapture ? m_captureListeners : m_listeners).erase(type);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
    // A list that holds only dead registrations counts as no listener.
    for (bool useCapture : {false, true}) {
        if (const RegistrationList* list = findList(type, useCapture)) {
            for (const auto& registration : *list) {
                if (registration->listener.isAlive())
                    return true;
            }
        }
    }
    return false;
}

bool EventDispatcher::willTrigger(const std::string& type) const {
    // Counts listeners of either phase on every node of the path, whether or not the event
    // bubbles.
    for (const EventDispatcher* node = this; node; node = node->eventParent()) {
        if (node->hasEventListener(type))
            return true;
    }
    return false;
}

void EventDispatcher::invokeListeners(const std::shared_ptr<Event>& event, bool useCapture) {
    const RegistrationList* list = findList(event->type(), useCapture);
    if (!list)
        return;
    // The node's list as it stands now: what listeners add or remove meanwhile
    // takes effect from the next dispatch.
    const RegistrationList snapshot = *list;
    // Empty when this dispatcher is not shared-owned.
    event->m_currentTarget = weak_from_this();
    bool sawDead = false;
    for (const auto& registration : snapshot) {
        // Checked before each listener; stopImmediatePropagation also sets the flag that
        // dispatchEvent checks between nodes.
        if (event->m_stopImmediatePropagation)
            break;
        if (!registration->listener.isAlive()) {
            sawDead = true;
            continue;
        }
        registration->listener(event);
    }
    // Pruning looks the list up again, because the live list may have changed or been erased
    // during the calls.
    if (sawDead)
        pruneDeadListeners(event->type(), useCapture);
}

bool EventDispatcher::dispatchEvent(std::shared_ptr<Event> event) {
    if (!event)
        throw ArgumentError("dispatchEvent: the event is null");
    // A listener that re-dispatches the event it received sends a copy, so the original's target
    // and phase stay intact for the rest of its own delivery.
    if (event->m_dispatched) {
        event = event->clone();
        // Rejects a clone override that returns null or hands back an already dispatched event.
        if (!event || event->m_dispatched)
            throw ArgumentError("dispatchEvent: the event's clone gave no fresh event");
    }
    event->m_dispatched = true;
    event->m_target = weak_from_this();

    // The path is fixed now; holding the nodes keeps them alive while listeners
    // rearrange the display list.
    std::vector<EventDispatcher*> ancestors;
    // Nodes that are not shared-owned are kept only as raw pointers.
    std::vector<std::shared_ptr<EventDispatcher>> keepAlive;
    for (EventDispatcher* node = eventParent(); node; node = node->eventParent()) {
        ancestors.push_back(node);
        if (auto held = node->weak_from_this().lock())
            keepAlive.push_back(std::move(held));
    }
    // Keeps this dispatcher alive if a listener drops its last other owner.
    auto self = weak_from_this().lock();

    // A dispatch that ends leaves no current target, also when a listener throws.
    ScopeExit clearCurrentTarget([&event] { event->m_currentTarget.reset(); });
    event->m_eventPhase = EventPhase::CAPTURING_PHASE;
    // ancestors runs innermost first. For stage > sprite > button dispatched from button,
    // ancestors is [sprite, stage]; capture visits stage then sprite, the target step visits
    // button, and bubbling visits sprite then stage.
    for (auto node = ancestors.rbegin(); node != ancestors.rend(); ++node) {
        if (event->m_stopPropagation)
            break;
        (*node)->invokeListeners(event, true);
    }
    if (!event->m_stopPropagation) {
        event->m_eventPhase = EventPhase::AT_TARGET;
        // Only the target's non-capture listeners run; its own capture listeners are not called.
        invokeListeners(event, false);
    }
    if (event->bubbles()) {
        for (EventDispatcher* node : ancestors) {
            if (event->m_stopPropagation)
                break;
            event->m_eventPhase = EventPhase::BUBBLING_PHASE;
            node->invokeListeners(event, false);
        }
    }
    // m_defaultPrevented can be set only on cancelable events, so any other event returns true.
    return !event->m_defaultPrevented;
}

void EventDispatcher::broadcastEnterFrame(const std::function<void(std::exception_ptr)>& onListenerError) {
    auto& registry = enterFrameRegistry();
    // Iterating a copy means dispatchers registering during the broadcast are reached next frame.
    const std::vector<EventDispatcher*> snapshot = registry.order;
    for (EventDispatcher* dispatcher : snapshot) {
        // A listener may have destroyed a later dispatcher.
        if (!registry.members.count(dispatcher))
            continue;
        // Null for a dispatcher that is not shared-owned; then nothing holds it during its
        // listeners.
        auto keep = dispatcher->weak_from_this().lock();
        // Skips dispatchers whose enter-frame listeners were all removed; such dispatchers stay in
        // the registry.
        if (!dispatcher->findList(Event::ENTER_FRAME, false))
            continue;
        auto event = Event::create(Event::ENTER_FRAME);
        // Marked dispatched so that re-dispatching it delivers a clone; the phase keeps its
        // initial AT_TARGET and no ancestors are visited.
        event->m_dispatched = true;
        event->m_target = dispatcher->weak_from_this();
        ScopeExit clearCurrentTarget([&event] { event->m_currentTarget.reset(); });
        // Without a handler, an exception leaves the broadcast and the remaining dispatchers miss
        // this frame; clearCurrentTarget still runs.
        if (!onListenerError) {
            dispatcher->invokeListeners(event, false);
            continue;
        }
        try {
            dispatcher->invokeListeners(event, false);
        } catch (...) {
            onListenerError(std::current_exception());
        }
    }
}

} // namespace platform
