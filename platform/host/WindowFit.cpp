/*
 * Picks the window's opening scale: the largest that fits the usable area under a title bar,
 * rounded down to hundredths and clamped, is compared with the asked scale, and a larger asked one
 * is cut down to it and flagged.
 */
#include "platform/host/WindowFit.h"

#include <algorithm>
#include <cmath>

namespace platform {

WindowFit WindowFit::choose(std::optional<double> asked, double stageWidth, double stageHeight,
                            double usableWidth, double usableHeight) {
    bool known = stageWidth > 0 && stageHeight > 0 && usableWidth > 0 && usableHeight > TITLE_BAR;
    double largest = MAX_SCALE;
    if (known)
        largest = std::min(usableWidth / stageWidth, (usableHeight - TITLE_BAR) / stageHeight);
    // Hundredths, so the size said and the size opened agree.
    largest = std::clamp(std::floor(largest * 100) / 100, MIN_SCALE, MAX_SCALE);
    if (!asked || std::isnan(*asked)) {
        if (!known)
            return {1, false};
        // Without an asked scale, a largest of 2.37 opens at 2, and 0.8 opens at 0.8.
        return {largest >= 1 ? std::floor(largest) : largest, false};
    }
    double wanted = std::clamp(*asked, MIN_SCALE, MAX_SCALE);
    // Example: asked 3 with largest 2.5 gives 2.5, shrunk.
    if (wanted > largest)
        return {largest, true};
    return {wanted, false};
}

} // namespace platform
