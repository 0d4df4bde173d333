/*
 * Builds the tagline clip from the embedded movie's timeline for its class, with a script that
 * loops it from frame 125 back to 76.
 */
#include "app/S_22.h"

#include "app/Movie.h"

namespace app {

S_22::S_22() : MovieClip(Movie::embedded()->timelineOfClass("brovela_fla.S_22")) {
    addFrameScript(124, [this] { frame125(); });
}

void S_22::frame125() {
    gotoAndPlay(76);
}

} // namespace app
