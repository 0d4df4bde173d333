#pragma once

#include "platform/host/InputDispatcher.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

class Stage;

// The runtime's one thread of work, shared by the window host and the headless
// host. A frame runs, in this order:
//   1. input: the host feeds queued pointer and key input to input() first;
//   2. enterFrame to every display object listening for it, on the stage or not;
//   3. the timelines advance and their frame scripts run;
//   4. network completions are delivered;
//   5. the object under a resting pointer is checked again (over/out events);
//   6. the host renders the stage.
// runFrame() does steps 2 to 5. Whatever a listener, frame script or handler
// throws is written to stderr and the frame goes on with the next step.
class FrameLoop {
  public:
    // clock gives the time in milliseconds; it times double clicks.
    FrameLoop(std::shared_ptr<Stage> stage, std::function<double()> clock);

    const std::shared_ptr<Stage>& stage() const { return m_stage; }
    InputDispatcher& input() { return m_input; }

    void runFrame();
    // Frames run so far.
    uint64_t frameCount() const { return m_frameCount; }
    // The time between frames in milliseconds, from the stage's frame rate (40 at 25 fps).
    double frameInterval() const;

    // The network layer's pump: called once a frame at step 4 to deliver the
    // completions that arrived since the last frame. One for the process; setting
    // another replaces it, an empty function removes it.
    static void setNetworkPump(std::function<void()> pump);

  private:
    std::shared_ptr<Stage> m_stage;
    InputDispatcher m_input;
    uint64_t m_frameCount = 0;
};

} // namespace platform
