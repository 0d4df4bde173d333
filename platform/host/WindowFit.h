#pragma once

#include <optional>

namespace platform {

// The size a window opens at, as a multiple of the stage's size, chosen against
// the part of the display that windows may use (without panels and docks).
// Room for a title bar is left above the window.
struct WindowFit {
    // What a window manager's title bar is allowed, in points.
    static constexpr double TITLE_BAR = 32;
    static constexpr double MIN_SCALE = 0.25;
    static constexpr double MAX_SCALE = 8;

    // The scale to open at: the asked one when the window fits (clamped to
    // MIN_SCALE..MAX_SCALE), else the largest that fits; without one, the largest
    // whole scale that fits, or what fits where 1 does not. Never below
    // MIN_SCALE. An area with no size (unknown) lets any scale fit, and gives 1
    // when none is asked.
    double scale = 1;
    // The asked scale did not fit and was made smaller.
    bool shrunk = false;

    static WindowFit choose(std::optional<double> asked, double stageWidth, double stageHeight,
                            double usableWidth, double usableHeight);
};

} // namespace platform
