#pragma once

#include "platform/core/Errors.h"
#include "platform/events/Event.h"

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

namespace platform {

// A listener with an identity, so that registering it twice registers it once and
// removing it needs an equal listener.
//
// - A member function: listener(object, &Class::method). The identity is the
//   object's address and the member function. The method takes the event as
//   `E&` or `const std::shared_ptr<E>&`, E being Event or a subclass; an event
//   of another class reaching it raises ArgumentError (a type coercion failure).
// - A free function: listener(&function), identified by the function's address.
// - Anything callable: listener(key, callable), identified by the key, an address
//   the caller chooses (e.g. the object the lambda belongs to, or a static). A
//   callable taking a subclass names it: listener<MouseEvent>(key, callable).
//
// When the object is shared-owned (it derives from std::enable_shared_from_this
// and already lives in a shared_ptr), the listener remembers it weakly: a
// registration never keeps its object alive, a dead object's registrations are
// skipped and dropped, and the object is held for the length of each call. The
// runtime's collector would free cycles such as a component listening to its own
// child; reference counting cannot, so no registration owns its listener.
// An object that registers before it is shared-owned (inside its constructor) is
// remembered by address only and must remove its registrations before it dies.
class EventListener {
  public:
    using Function = std::function<void(const std::shared_ptr<Event>&)>;

    EventListener() = default;

    // A keyed callable; see the class comment.
    EventListener(const void* key, Function function) : m_object(key), m_function(std::move(function)) {}

    bool sameAs(const EventListener& other) const {
        return m_object == other.m_object && m_methodType == other.m_methodType &&
               (m_methodType == nullptr || m_method == other.m_method);
    }
    bool operator==(const EventListener& other) const { return sameAs(other); }

    bool isEmpty() const { return !m_function; }
    // False once a shared-owned object has died.
    bool isAlive() const { return !m_hasOwner || !m_owner.expired(); }

    // Calls the listener, keeping its object alive for the call. Does nothing when
    // the object has died.
    void operator()(const std::shared_ptr<Event>& event) const {
        std::shared_ptr<void> keep;
        if (m_hasOwner) {
            keep = m_owner.lock();
            if (!keep)
                return;
        }
        if (m_function)
            m_function(event);
    }

    // Implementation of listener(); use that helper instead.
    template <class O, class M> static EventListener fromMember(O* object, M method, Function function) {
        static_assert(sizeof(M) <= sizeof(MethodBytes), "member function pointer too large");
        EventListener result;
        if constexpr (std::is_polymorphic_v<O>)
            result.m_object = dynamic_cast<const void*>(object);
        else
            result.m_object = object;
        std::memcpy(result.m_method.data(), &method, sizeof(M));
        result.m_methodType = &typeid(M);
        if constexpr (requires { object->weak_from_this(); }) {
            std::weak_ptr<void> owner = object->weak_from_this();
            result.m_hasOwner = !owner.expired();
            result.m_owner = owner;
        }
        result.m_function = std::move(function);
        return result;
    }

    // Casts a delivered event to the class a listener expects.
    template <class E> static std::shared_ptr<E> cast(const std::shared_ptr<Event>& event) {
        if constexpr (std::is_same_v<E, Event>) {
            return event;
        } else {
            auto typed = std::dynamic_pointer_cast<E>(event);
            if (event && !typed)
                throw ArgumentError("listener expects another event class than the one of \"" +
                                    event->type() + "\"");
            return typed;
        }
    }

  private:
    using MethodBytes = std::array<unsigned char, 2 * sizeof(void*)>;

    const void* m_object = nullptr;
    MethodBytes m_method{};
    const std::type_info* m_methodType = nullptr;
    std::weak_ptr<void> m_owner;
    bool m_hasOwner = false;
    Function m_function;
};

template <class O, class C, class E>
requires std::is_base_of_v<C, O> && std::is_base_of_v<Event, E>
    EventListener listener(O* object, void (C::*method)(E&)) {
    C* self = object;
    return EventListener::fromMember(object, method, [self, method](const std::shared_ptr<Event>& event) {
        auto typed = EventListener::cast<E>(event);
        (self->*method)(*typed);
    });
}

template <class O, class C, class E>
requires std::is_base_of_v<C, O> && std::is_base_of_v<Event, E>
    EventListener listener(O* object, void (C::*method)(const std::shared_ptr<E>&)) {
    C* self = object;
    return EventListener::fromMember(object, method, [self, method](const std::shared_ptr<Event>& event) {
        (self->*method)(EventListener::cast<E>(event));
    });
}

template <class E>
requires std::is_base_of_v<Event, E> EventListener listener(void (*function)(E&)) {
    return EventListener(
        reinterpret_cast<const void*>(function),
        [function](const std::shared_ptr<Event>& event) { function(*EventListener::cast<E>(event)); });
}

template <class F>
requires std::is_invocable_v<F, Event&> EventListener listener(const void* key, F function) {
    return EventListener(key, [function = std::move(function)](const std::shared_ptr<Event>& event) mutable {
        function(*event);
    });
}

// A keyed callable that takes a subclass of Event: listener<MouseEvent>(key, f).
// An event of another class reaching it raises ArgumentError.
template <class E, class F>
requires std::is_base_of_v<Event, E> &&(!std::is_same_v<E, Event>)&&std::is_invocable_v<F, E&> EventListener
    listener(const void* key, F function) {
    return EventListener(key, [function = std::move(function)](const std::shared_ptr<Event>& event) mutable {
        function(*EventListener::cast<E>(event));
    });
}

} // namespace platform
