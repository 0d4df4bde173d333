/*
 * These tests check canvas events. A CanvasEvent keeps its zoom, canvas size and flags and shares
 * the rectangle it was given, but its clone is a plain Event. A CanvasObjectEvent's clone is a new
 * event with the same object and flags, and its text omits the object. An event that one
 * dispatcher's listener hands on to another arrives there still as a CanvasObjectEvent, now aimed
 * at the second dispatcher.
 */
#include "canvas/CanvasEvent.h"
#include "canvas/CanvasObject.h"
#include "canvas/CanvasObjectEvent.h"
#include "platform/events/EventDispatcher.h"

#include <gtest/gtest.h>

using canvas::CanvasEvent;
using canvas::CanvasObject;
using canvas::CanvasObjectEvent;

TEST(CanvasEvent, CarriesItsValuesAndSharesTheRectangleItWasGiven) {
    auto rect = std::make_shared<platform::Rectangle>(77.5, 80, 155, 160);
    auto event = CanvasEvent::create(CanvasEvent::ZOOM, 2, 310, 320, rect);
    EXPECT_EQ(event->type(), "zoom");
    EXPECT_EQ(event->zoom(), 2);
    EXPECT_EQ(event->canvasWidth(), 310u);
    EXPECT_EQ(event->canvasHeight(), 320u);
    EXPECT_FALSE(event->bubbles());
    EXPECT_FALSE(event->cancelable());
    // The rectangle is changed after create, and the event sees the change, so it holds the same
    // shared rectangle rather than a copy.
    rect->x = 5;
    EXPECT_EQ(event->viewableRect()->x, 5);
    EXPECT_EQ(CanvasEvent::DRAG, "drag");
}

TEST(CanvasEvent, ClonesAndPrintsAsAPlainEvent) {
    auto event = CanvasEvent::create(CanvasEvent::DRAG, 3, 10, 20, nullptr, true, false);
    auto copy = event->clone();
    // The clone is not a CanvasEvent, yet it still carries the type and the bubbles flag.
    EXPECT_EQ(std::dynamic_pointer_cast<CanvasEvent>(copy), nullptr);
    EXPECT_EQ(copy->type(), "drag");
    EXPECT_TRUE(copy->bubbles());
    // The printed phase is 2 even though the event was never dispatched.
    EXPECT_EQ(event->toString(), "[Event type=\"drag\" bubbles=true cancelable=false eventPhase=2]");
}

TEST(CanvasObjectEvent, CloneIsANewObjectEventWithTheSameObjectAndFlags) {
    auto object = CanvasObject::create();
    // A null object is tried as well: the clone carries the null pointer through unchanged.
    for (auto carried : {object, std::shared_ptr<CanvasObject>()}) {
        auto event = CanvasObjectEvent::create(carried, CanvasObjectEvent::DELETE, true, true);
        auto copy = std::dynamic_pointer_cast<CanvasObjectEvent>(event->clone());
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, event);
        EXPECT_EQ(copy->canvasObject(), carried);
        EXPECT_EQ(copy->type(), "delete");
        EXPECT_TRUE(copy->bubbles());
        EXPECT_TRUE(copy->cancelable());
    }
}

TEST(CanvasObjectEvent, PrintsItsClassTypeFlagsAndPhaseButNotTheObject) {
    auto event = CanvasObjectEvent::create(nullptr, CanvasObjectEvent::SELECT);
    EXPECT_EQ(event->toString(),
              "[CanvasObjectEvent type=\"select\" bubbles=false cancelable=false eventPhase=2]");
}

TEST(CanvasObjectEvent, RedispatchedFromAListenerArrivesAsAnObjectEvent) {
    auto object = CanvasObject::create();
    auto relay = platform::EventDispatcher::create();
    std::shared_ptr<CanvasObjectEvent> relayed;
    relay->addEventListener("exitEdit",
                            platform::listener<CanvasObjectEvent>(&relayed, [&](CanvasObjectEvent& e) {
                                relayed = std::static_pointer_cast<CanvasObjectEvent>(e.shared_from_this());
                            }));
    auto source = platform::EventDispatcher::create();
    source->addEventListener("exitEdit", platform::listener(&relay, [&](platform::Event& e) {
                                 // The relay dispatches the very event object it received, through
                                 // shared_from_this, so the relayed event keeps its dynamic type
                                 // and its canvasObject.
                                 relay->dispatchEvent(e.shared_from_this());
                             }));
    source->dispatchEvent(CanvasObjectEvent::create(object, CanvasObjectEvent::EXIT_EDIT));
    ASSERT_NE(relayed, nullptr);
    EXPECT_EQ(relayed->canvasObject(), object);
    // The target is now the relay, so dispatching again sets the target to the dispatcher that
    // sent the event last.
    EXPECT_EQ(relayed->target(), relay);
}
