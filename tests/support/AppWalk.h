#pragma once

#include "app/MainTimeline.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"

#include <cstdint>
#include <memory>

// Walking the real main timeline on a headless host, as the app tests and the
// benchmarks do to reach a screen.
namespace testSupport {

// Plays frames, at most limit of them, until root stands at frame; whether it does.
inline bool playTo(platform::HeadlessHost& host, const app::MainTimeline& root, int32_t frame,
                   int32_t limit = 400) {
    for (int32_t k = 0; k < limit && root.currentFrame() != frame; ++k)
        host.step(1);
    return root.currentFrame() == frame;
}

// A click sent straight to target, with no pointer involved; false for none.
inline bool click(const std::shared_ptr<platform::EventDispatcher>& target) {
    if (!target)
        return false;
    target->dispatchEvent(platform::MouseEvent::create(platform::MouseEvent::CLICK));
    return true;
}

// From the start, or from the title screen, to the menu: waits for "JUGAR",
// clicks it and plays the reveal.
inline bool toMenu(platform::HeadlessHost& host, app::MainTimeline& root) {
    return playTo(host, root, 301) && click(root.jugarbt) && playTo(host, root, 351, 60);
}

} // namespace testSupport
