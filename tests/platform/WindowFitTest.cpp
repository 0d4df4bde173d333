/*
 * Checks WindowFit::choose for a 320 by 480 stage against a table of cases. Each case gives an
 * asked scale or none, the usable area, and the scale and shrunk flag expected. Where the area is
 * known and the scale is above the floor, it also checks that the window fits, with the title bar
 * counted in its height.
 */
#include "platform/host/WindowFit.h"

#include <gtest/gtest.h>

#include <optional>

using platform::WindowFit;

TEST(WindowFit, OpensAtAScaleThatFitsTheUsableArea) {
    struct Case {
        const char* what;
        // nullopt means no scale was asked for.
        std::optional<double> asked;
        double usableWidth, usableHeight;
        double scale;
        bool shrunk;
    };
    const Case cases[] = {
        {"1080p, no scale: the largest whole one", std::nullopt, 1920, 1080, 2, false},
        {"1080p under a panel", std::nullopt, 1920, 1040, 2, false},
        {"1440p", std::nullopt, 2560, 1440, 2, false},
        {"4K", std::nullopt, 3840, 2160, 4, false},
        {"a small laptop", std::nullopt, 1366, 740, 1, false},
        {"a display too small for scale 1", std::nullopt, 1024, 400, 0.76, false},
        {"a tiny display: the floor", std::nullopt, 50, 50, 0.25, false},
        {"unknown area", std::nullopt, 0, 0, 1, false},
        {"scale 1 asked", 1.0, 1920, 1080, 1, false},
        {"scale 3 on 1080p: as tall as fits", 3.0, 1920, 1080, 2.18, true},
        {"scale 8 on 1080p", 8.0, 1920, 1080, 2.18, true},
        {"too wide for a narrow display", 3.0, 700, 2000, 2.18, true},
        {"scale 2 that just fits", 2.0, 640, 992, 2, false},
        {"out of range asked", 20.0, 0, 0, 8, false},
    };
    for (const Case& c : cases) {
        WindowFit fit = WindowFit::choose(c.asked, 320, 480, c.usableWidth, c.usableHeight);
        EXPECT_DOUBLE_EQ(fit.scale, c.scale) << c.what;
        EXPECT_EQ(fit.shrunk, c.shrunk) << c.what;
        // Skipped at the floor or on an unknown area, where the window may be larger than the
        // area: at 50 by 50 the scale is 0.25, and 320 times 0.25 is 80.
        if (c.usableWidth > 0 && fit.scale > WindowFit::MIN_SCALE) {
            EXPECT_LE(320 * fit.scale, c.usableWidth) << c.what;
            EXPECT_LE(480 * fit.scale + WindowFit::TITLE_BAR, c.usableHeight) << c.what;
        }
    }
}
