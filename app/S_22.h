#pragma once

#include "platform/display/MovieClip.h"

#include <memory>

namespace app {

// The tagline clip of the logo intro, 125 frames: the line fades in over frames
// 1 to 74 and a highlight passes over it on 100 to 125. Its last frame sends it
// back to frame 76, so after one full pass it repeats 76 to 125.
class S_22 : public platform::MovieClip {
  public:
    S_22();
    static std::shared_ptr<S_22> create() { return std::make_shared<S_22>(); }

    void frame125();
};

} // namespace app
