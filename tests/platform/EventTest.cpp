/*
 * Checks the event classes' text form, their cloning and how dispatch reports a prevented default.
 * Each test builds events through the static create factories; the last one adds a listener to a
 * fresh EventDispatcher and reads the boolean dispatchEvent returns.
 */
#include "platform/events/Event.h"
#include "platform/events/EventDispatcher.h"
#include "platform/events/FocusEvent.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"

#include <gtest/gtest.h>

#include <typeinfo>

using namespace platform;

// A created, undispatched event prints eventPhase as the number 2. formatToString accepts any
// class name and field list, and prints a field it does not know as undefined.
TEST(Event, TextFormQuotesStringsAndShowsThePhaseNumber) {
    auto event = Event::create("select");
    EXPECT_EQ(event->toString(), "[Event type=\"select\" bubbles=false cancelable=false eventPhase=2]");
    EXPECT_EQ(event->formatToString("CanvasObjectEvent", {"type", "bubbles", "cancelable", "eventPhase"}),
              "[CanvasObjectEvent type=\"select\" bubbles=false cancelable=false eventPhase=2]");
    EXPECT_EQ(event->formatToString("X", {"nonsense"}), "[X nonsense=undefined]");
    EXPECT_EQ(IOErrorEvent::create(IOErrorEvent::IO_ERROR, false, false, "refused")->toString(),
              "[IOErrorEvent type=\"ioError\" bubbles=false cancelable=false eventPhase=2 text=\"refused\"]");
}

TEST(Event, EveryKindClonesToItsOwnClassWithItsData) {
    std::vector<std::shared_ptr<Event>> events = {
        Event::create(Event::COMPLETE, true, true),
        MouseEvent::create(MouseEvent::MOUSE_DOWN, true, false, 3, 4, nullptr, true, false, true, true),
        KeyboardEvent::create(KeyboardEvent::KEY_UP, true, false, 0, 46),
        FocusEvent::create(FocusEvent::FOCUS_OUT),
        IOErrorEvent::create(IOErrorEvent::IO_ERROR, false, false, "timeout"),
    };
    // Each clone must be a distinct object of the same dynamic class that prints the same, with no
    // target carried over.
    for (const auto& event : events) {
        auto copy = event->clone();
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, event);
        // Bound to references so typeid reports each object's dynamic class rather than Event.
        const Event& copied = *copy;
        const Event& original = *event;
        EXPECT_EQ(typeid(copied), typeid(original));
        EXPECT_EQ(copy->toString(), event->toString());
        EXPECT_EQ(copy->target(), nullptr);
    }
    // The static casts rely on the typeid check above; the values read back are the create
    // arguments, so subclass data survives the copy.
    auto mouse = std::static_pointer_cast<MouseEvent>(events[1]->clone());
    EXPECT_EQ(mouse->localX(), 3);
    EXPECT_TRUE(mouse->shiftKey());
    EXPECT_EQ(std::static_pointer_cast<KeyboardEvent>(events[2]->clone())->keyCode(), 46u);
}

TEST(Event, OnlyCancelableEventsCanBePrevented) {
    auto dispatcher = EventDispatcher::create();
    // The listener always calls preventDefault, yet dispatchEvent returns false only for the
    // cancelable event.
    dispatcher->addEventListener("x", listener(dispatcher.get(), [](Event& e) { e.preventDefault(); }));
    EXPECT_FALSE(dispatcher->dispatchEvent(Event::create("x", false, true)));
    EXPECT_TRUE(dispatcher->dispatchEvent(Event::create("x", false, false)));
}
