/*
 * Runs steps 2 to 5 of a frame for one stage and guards each step, so an error is reported and the
 * next step still runs. The network pump lives in a function-local static that every FrameLoop in
 * the process shares.
 */
#include "platform/host/FrameLoop.h"

#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/events/EventDispatcher.h"
#include "platform/host/ErrorReporting.h"

namespace platform {

namespace {

std::function<void()>& networkPump() {
    static std::function<void()> pump;
    return pump;
}

} // namespace

FrameLoop::FrameLoop(std::shared_ptr<Stage> stage, std::function<double()> clock)
    : m_stage(stage), m_input(std::move(stage), std::move(clock)) {}

void FrameLoop::setNetworkPump(std::function<void()> pump) {
    networkPump() = std::move(pump);
}

double FrameLoop::frameInterval() const {
    return 1000.0 / m_stage->frameRate();
}

void FrameLoop::runFrame() {
    // The count goes up before any step runs, so listeners in the first frame see frameCount 1.
    ++m_frameCount;
    EventDispatcher::broadcastEnterFrame(
        [](std::exception_ptr error) { reportUncaught("enterFrame", error); });
    runGuarded("timelines", [&] { MovieClip::advanceTimelines(*m_stage); });
    if (auto& pump = networkPump()) {
        runGuarded("network completion", [&] { pump(); });
    }
    m_input.refreshHover();
}

} // namespace platform
