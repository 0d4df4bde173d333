#pragma once

#include <cstdint>
#include <vector>

namespace app {

// Which pixels of the steam screen's mask the wipe discs already cover, so that
// a disc that would uncover nothing new need not be added. Without it every
// pointer move of a long wipe adds a display object for good, and the mask
// grows without bound; with it the number of discs is bounded by the pane's
// area, while what the screen shows stays the same.
//
// Positions are the mask's own coordinates: a disc put at (x, y) is the circle
// of diameter DISC inscribed in the square (x, y)-(x + DISC, y + DISC). Only the
// part [0, WIDTH) x [0, HEIGHT) counts: it holds every disc of a pointer on the
// stage, and discs wholly outside it are never on the screen.
class WipeCoverage {
  public:
    static constexpr double DISC = 25;
    static constexpr int32_t WIDTH = 346;  // 25 + 320 + 1: the stage and the mask's offset
    static constexpr int32_t HEIGHT = 506; // 25 + 480 + 1

    WipeCoverage();

    // True when a disc at (x, y) would uncover at least one pixel that no earlier
    // disc covers; the disc's pixels then count as covered. False for a disc
    // wholly covered already or wholly off the stage, and for NaN or infinite
    // positions; a disc off the stage is refused at once, however far it lies.
    bool addDisc(double x, double y);
    // Forgets every disc: the mask is empty again.
    void clear();

  private:
    std::vector<uint8_t> _covered;
};

} // namespace app
