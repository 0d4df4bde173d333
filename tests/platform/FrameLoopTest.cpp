/*
 * Checks the frame loop as driven by HeadlessHost, which runs a given number of frames on demand
 * and reports the frame count and elapsed time. ENTER_FRAME reaches every listening display
 * object, whether it is on the stage, under a detached parent or alone. The network pump set on
 * FrameLoop runs once per frame after ENTER_FRAME. The frame interval follows the stage's frame
 * rate. A listener that throws has its message written to stderr, and frames and later events
 * still go on.
 */
#include "platform/host/FrameLoop.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace platform;

TEST(FrameLoop, EnterFrameReachesListenersOnAndOffTheStage) {
    HeadlessHost host;
    auto onStage = Sprite::create();
    auto offStage = Shape::create();
    auto detachedChild = Sprite::create();
    auto detachedParent = Sprite::create();
    detachedParent->addChild(detachedChild);
    host.stage()->addChild(onStage);
    int ticks[3] = {0, 0, 0};
    onStage->addEventListener(Event::ENTER_FRAME, listener(&ticks[0], [&](Event&) { ++ticks[0]; }));
    offStage->addEventListener(Event::ENTER_FRAME, listener(&ticks[1], [&](Event&) { ++ticks[1]; }));
    detachedChild->addEventListener(Event::ENTER_FRAME, listener(&ticks[2], [&](Event&) { ++ticks[2]; }));

    // Runs three frames.
    host.step(3);
    EXPECT_EQ(ticks[0], 3);
    EXPECT_EQ(ticks[1], 3);
    EXPECT_EQ(ticks[2], 3);
    EXPECT_EQ(host.frameCount(), 3u);
    // Three frames at the default interval of 40 ms give 120 ms.
    EXPECT_DOUBLE_EQ(host.time(), 120);
}

// The ticker is never added to the stage; as the first test shows, it still gets ENTER_FRAME.
TEST(FrameLoop, NetworkPumpRunsOnceAFrameAfterEnterFrame) {
    HeadlessHost host;
    std::vector<std::string> order;
    auto ticker = Sprite::create();
    ticker->addEventListener(Event::ENTER_FRAME,
                             listener(&order, [&](Event&) { order.push_back("enterFrame"); }));
    // The pump is a static setting on FrameLoop, not on this host, so it is cleared again below
    // with an empty function.
    FrameLoop::setNetworkPump([&] { order.push_back("network"); });
    host.step(2);
    FrameLoop::setNetworkPump({});
    host.step(1);
    // Each frame records enterFrame before network; the third frame, run after the pump was
    // cleared, records only enterFrame.
    EXPECT_EQ(order,
              (std::vector<std::string>{"enterFrame", "network", "enterFrame", "network", "enterFrame"}));
}

TEST(FrameLoop, FrameIntervalFollowsTheStageFrameRate) {
    HeadlessHost host;
    // The default interval of 40 ms is 25 frames a second.
    EXPECT_DOUBLE_EQ(host.loop().frameInterval(), 40);
    // At 50 frames a second the interval becomes 20 ms, so two frames advance the time to 40 ms.
    host.stage()->setFrameRate(50);
    host.step(2);
    EXPECT_DOUBLE_EQ(host.time(), 40);
}
// Neither faulty nor healthy is on the stage; only the button is, so that the click can find it.
TEST(FrameLoop, AThrowingListenerIsReportedAndTheLoopGoesOn) {
    HeadlessHost host;
    auto faulty = Sprite::create();
    auto healthy = Sprite::create();
    int healthyTicks = 0;
    int clicks = 0;
    faulty->addEventListener(Event::ENTER_FRAME,
                             listener(&faulty, [](Event&) { throw std::runtime_error("enterFrame fault"); }));
    healthy->addEventListener(Event::ENTER_FRAME, listener(&healthy, [&](Event&) { ++healthyTicks; }));

    auto button = Sprite::create();
    button->graphics().beginFill(0);
    button->graphics().drawRect(0, 0, 50, 50);
    host.stage()->addChild(button);
    button->addEventListener(MouseEvent::MOUSE_DOWN,
                             listener(&button, [](Event&) { throw std::logic_error("mouseDown fault"); }));
    button->addEventListener(MouseEvent::CLICK, listener(&clicks, [&](Event&) { ++clicks; }));

    // Listener faults are reported on stderr, which is captured here so the messages can be
    // searched.
    testing::internal::CaptureStderr();
    host.step(2);
    // The point (10, 10) lies inside the 50 x 50 button, whose MOUSE_DOWN listener throws before
    // the CLICK arrives.
    host.click(10, 10);
    host.step(1);
    std::string errors = testing::internal::GetCapturedStderr();

    // All three frames ran even though a listener threw in each of them.
    EXPECT_EQ(host.frameCount(), 3u);
    EXPECT_EQ(clicks, 1); // the press's fault did not swallow the click
    EXPECT_NE(errors.find("enterFrame fault"), std::string::npos);
    EXPECT_NE(errors.find("mouseDown fault"), std::string::npos);
    EXPECT_GE(healthyTicks, 1);
}
