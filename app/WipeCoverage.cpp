#include "app/WipeCoverage.h"

#include <algorithm>
#include <cmath>

namespace app {

WipeCoverage::WipeCoverage() : _covered(static_cast<size_t>(WIDTH) * HEIGHT, 0) {}

void WipeCoverage::clear() {
    std::fill(_covered.begin(), _covered.end(), 0);
}

// A pixel belongs to a disc when its centre does, as when the disc is drawn;
// only the antialiased rim of a skipped disc is lost, a fraction of a pixel.
bool WipeCoverage::addDisc(double x, double y) {
    const double radius = DISC / 2;
    const double cx = x + radius;
    const double cy = y + radius;
    const double reach = radius;
    // Refuse a disc off the area before any conversion to int: a far position
    // (or NaN, which fails every comparison) has no int32_t to become.
    const bool reachesArea = cx + reach >= 0 && cx - reach < WIDTH && cy + reach >= 0 && cy - reach < HEIGHT;
    if (!reachesArea)
        return false;
    const int32_t left = static_cast<int32_t>(std::max(0.0, std::floor(cx - reach)));
    const int32_t top = static_cast<int32_t>(std::max(0.0, std::floor(cy - reach)));
    const int32_t right = static_cast<int32_t>(std::min<double>(WIDTH - 1, std::ceil(cx + reach)));
    const int32_t bottom = static_cast<int32_t>(std::min<double>(HEIGHT - 1, std::ceil(cy + reach)));

    const double touch = reach * reach;
    bool uncovers = false;
    for (int32_t py = top; py <= bottom && !uncovers; ++py) {
        for (int32_t px = left; px <= right; ++px) {
            double dx = px + 0.5 - cx;
            double dy = py + 0.5 - cy;
            if (dx * dx + dy * dy <= touch && !_covered[static_cast<size_t>(py) * WIDTH + px]) {
                uncovers = true;
                break;
            }
        }
    }
    if (!uncovers)
        return false;

    for (int32_t py = top; py <= bottom; ++py) {
        for (int32_t px = left; px <= right; ++px) {
            double dx = px + 0.5 - cx;
            double dy = py + 0.5 - cy;
            if (dx * dx + dy * dy <= touch)
                _covered[static_cast<size_t>(py) * WIDTH + px] = 1;
        }
    }
    return true;
}

} // namespace app
