#pragma once

#include <cstdint>
#include <vector>

// Finding a 4-connected area one horizontal run at a time (a scanline seed
// fill): each run is found once, and the rows above and below are searched only
// where the run reaches, the row it came from only where the run sticks out
// beyond its parent. Used by BitmapData::floodFill and by fills that find their
// area on one picture and paint another.
namespace platform::spanFill {

// Calls paintRun(y, left, right) (right exclusive) once for every maximal run of
// the 4-connected area of a width x height grid that holds (x, y) and in which
// inside(x, y) is true. paintRun must make inside false on its run. Nothing
// happens when (x, y) lies outside the grid or is not inside.
template <class Inside, class PaintRun>
void fillArea(int32_t x, int32_t y, int32_t width, int32_t height, Inside inside, PaintRun paintRun) {
    if (x < 0 || y < 0 || x >= width || y >= height || !inside(x, y))
        return;
    // Search row y between left and right for runs touching the run of row parentY.
    struct Seed {
        int32_t y;
        int32_t left;
        int32_t right;
        int32_t parentY;
    };
    std::vector<Seed> pending;
    int32_t left = x, right = x;
    while (left > 0 && inside(left - 1, y))
        --left;
    while (right + 1 < width && inside(right + 1, y))
        ++right;
    paintRun(y, left, right + 1);
    pending.push_back({y - 1, left, right, y});
    pending.push_back({y + 1, left, right, y});
    while (!pending.empty()) {
        const Seed seed = pending.back();
        pending.pop_back();
        if (seed.y < 0 || seed.y >= height)
            continue;
        const int32_t row = seed.y;
        int32_t at = seed.left;
        while (at <= seed.right) {
            if (!inside(at, row)) {
                ++at;
                continue;
            }
            int32_t runLeft = at;
            if (at == seed.left)
                while (runLeft > 0 && inside(runLeft - 1, row))
                    --runLeft;
            int32_t runRight = at;
            while (runRight + 1 < width && inside(runRight + 1, row))
                ++runRight;
            paintRun(row, runLeft, runRight + 1);
            // Onward, away from the parent, over the whole run.
            pending.push_back({row + (row - seed.parentY), runLeft, runRight, row});
            // Back towards the parent, only where the run reaches past the parent's
            // run and its two bounding pixels.
            if (runLeft < seed.left - 1)
                pending.push_back({seed.parentY, runLeft, seed.left - 2, row});
            if (runRight > seed.right + 1)
                pending.push_back({seed.parentY, seed.right + 2, runRight, row});
            at = runRight + 2;
        }
    }
}

} // namespace platform::spanFill
