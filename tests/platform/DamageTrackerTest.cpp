// DamageTracker::merge: boxes that overlap or touch become one, and too many
// become their bounding box.
#include "platform/render/DamageTracker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

using platform::DamageTracker;
using platform::PixelRect;

namespace {

// Puts boxes in one fixed order by their edges, so results are compared whatever order merge
// returns them in.
std::vector<PixelRect> sorted(std::vector<PixelRect> boxes) {
    std::sort(boxes.begin(), boxes.end(), [](const PixelRect& a, const PixelRect& b) {
        return std::tie(a.left, a.top, a.right, a.bottom) < std::tie(b.left, b.top, b.right, b.bottom);
    });
    return boxes;
}

} // namespace

TEST(DamageTracker, MergeJoinsBoxesThatOverlapOrTouchAndCapsTheirNumber) {
    struct Case {
        const char* name;
        std::vector<PixelRect> boxes;
        size_t maxBoxes;
        std::vector<PixelRect> merged;
    };
    // Boxes are left, top, right, bottom with right and bottom excluded, as the cases show: 10
    // meeting 10 joins, 10 beside 11 does not; a box with right ≤ left or bottom ≤ top is empty
    // and dropped.
    const Case cases[] = {
        {"empty boxes are dropped", {{0, 0, 0, 5}, {3, 3, 3, 3}, {5, 5, 4, 9}}, 4, {}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, 4, {{0, 0, 15, 15}}},
        {"touching side by side", {{0, 0, 10, 10}, {10, 0, 20, 10}}, 4, {{0, 0, 20, 10}}},
        {"touching one above the other", {{0, 0, 10, 10}, {0, 10, 10, 12}}, 4, {{0, 0, 10, 12}}},
        {"touching at a corner", {{0, 0, 10, 10}, {10, 10, 20, 20}}, 4, {{0, 0, 20, 20}}},
        {"a pixel apart", {{0, 0, 10, 10}, {11, 0, 20, 10}}, 4, {{0, 0, 10, 10}, {11, 0, 20, 10}}},
        {"a pixel apart below", {{0, 0, 10, 10}, {0, 11, 10, 20}}, 4, {{0, 0, 10, 10}, {0, 11, 10, 20}}},
        {"a box that bridges two others", {{0, 0, 5, 5}, {20, 0, 25, 5}, {4, 0, 21, 2}}, 4, {{0, 0, 25, 5}}},
        {"a merged box that reaches another",
         {{0, 0, 5, 5}, {12, 0, 20, 5}, {4, 0, 10, 5}, {9, 0, 13, 1}},
         4,
         {{0, 0, 20, 5}}},
        {"as many apart as allowed",
         {{0, 0, 1, 1}, {10, 0, 11, 1}, {20, 0, 21, 1}, {30, 0, 31, 1}},
         4,
         {{0, 0, 1, 1}, {10, 0, 11, 1}, {20, 0, 21, 1}, {30, 0, 31, 1}}},
        {"one more than allowed",
         {{0, 0, 1, 1}, {10, 0, 11, 1}, {20, 0, 21, 1}, {30, 0, 31, 1}, {40, 5, 41, 6}},
         4,
         {{0, 0, 41, 6}}},
        {"no more than one is one", {{0, 0, 1, 1}, {10, 10, 11, 11}}, 0, {{0, 0, 11, 11}}},
    };
    // The input list and the limit go in as given; only the merged set is checked.
    for (const Case& c : cases)
        EXPECT_EQ(sorted(DamageTracker::merge(c.boxes, c.maxBoxes)), sorted(c.merged)) << c.name;
}
