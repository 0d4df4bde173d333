/*
 * Computes the uniform scale and centring offsets that letterbox a stage in a window; any unusable
 * size gives the default viewport.
 */
#include "platform/host/Viewport.h"

#include <algorithm>
#include <cmath>

namespace platform {

Viewport Viewport::fit(double windowWidth, double windowHeight, double stageWidth, double stageHeight) {
    bool usable = windowWidth > 0 && windowHeight > 0 && stageWidth > 0 && stageHeight > 0 &&
                  std::isfinite(windowWidth) && std::isfinite(windowHeight);
    if (!usable) {
        return {};
    }
    // Example: an 800x600 window and a 400x400 stage give scale 1.5, offset 100 across and 0 down.
    double scale = std::min(windowWidth / stageWidth, windowHeight / stageHeight);
    return {scale, (windowWidth - stageWidth * scale) / 2, (windowHeight - stageHeight * scale) / 2};
}

} // namespace platform
