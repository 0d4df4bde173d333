/*
 * Checks the host's translation helpers: each SDL key must map to the right runtime key code and
 * to a character code with and without shift, and the viewport fit must letterbox the 320 x 480
 * stage inside any window. A point taken from stage to window must come back to where it started.
 * A window with no area must fall back to an identity mapping. A viewport scaled by pixel density
 * must scale its offsets along with its scale.
 */
#include "platform/host/KeyCodes.h"
#include "platform/host/Viewport.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

using namespace platform;

// Letters take the key code of their capital letter but type lowercase unless shifted. Keys that
// type nothing, such as arrows, modifiers, function keys and keypad 5, expect a character code of
// 0. Keys with no runtime code, like volume up, expect 0 for all three codes.
TEST(KeyCodes, SdlKeysMapToTheRuntimeCodes) {
    struct Case {
        int32_t sdl;
        uint32_t keyCode;
        uint32_t charCode;
        uint32_t shiftedCharCode;
    } cases[] = {
        {SDLK_a, 65, 'a', 'A'},      {SDLK_z, 90, 'z', 'Z'},        {SDLK_0, 48, '0', '0'},
        {SDLK_9, 57, '9', '9'},      {SDLK_DELETE, 46, 127, 127},   {SDLK_BACKSPACE, 8, 8, 8},
        {SDLK_RETURN, 13, 13, 13},   {SDLK_KP_ENTER, 13, 13, 13},   {SDLK_ESCAPE, 27, 27, 27},
        {SDLK_SPACE, 32, ' ', ' '},  {SDLK_LEFT, 37, 0, 0},         {SDLK_UP, 38, 0, 0},
        {SDLK_RIGHT, 39, 0, 0},      {SDLK_DOWN, 40, 0, 0},         {SDLK_HOME, 36, 0, 0},
        {SDLK_END, 35, 0, 0},        {SDLK_LSHIFT, 16, 0, 0},       {SDLK_RCTRL, 17, 0, 0},
        {SDLK_KP_5, 101, 0, 0},      {SDLK_F1, 112, 0, 0},          {SDLK_F12, 123, 0, 0},
        {SDLK_MINUS, 189, '-', '-'}, {SDLK_QUOTE, 222, '\'', '\''}, {SDLK_VOLUMEUP, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The SDL key name is streamed into each failure so a broken row can be found at once.
        EXPECT_EQ(keyCodeFromSdl(c.sdl), c.keyCode) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(charCodeFromSdl(c.sdl, false), c.charCode) << SDL_GetKeyName(c.sdl);
        EXPECT_EQ(charCodeFromSdl(c.sdl, true), c.shiftedCharCode) << SDL_GetKeyName(c.sdl);
    }
}

TEST(Viewport, FitsTheStageLetterboxedAndMapsPointsBothWays) {
    struct Case {
        double windowWidth, windowHeight;
        double scale, offsetX, offsetY;
    } cases[] = {
        {320, 480, 1, 0, 0},     // exact fit
        {640, 960, 2, 0, 0},     // --scale 2
        {1000, 480, 1, 340, 0},  // wide window: bars left and right
        {320, 1000, 1, 0, 260},  // tall window: bars above and below
        {160, 480, 0.5, 0, 120}, // narrower than the stage
    };
    // The expected values agree with a scale equal to the smaller of the two ratios and offsets
    // that centre the stage. For example, 1000 x 480 gives min(1000/320, 480/480) = 1 and offsetX
    // = (1000 - 320) / 2 = 340.
    for (const auto& c : cases) {
        Viewport v = Viewport::fit(c.windowWidth, c.windowHeight, 320, 480);
        EXPECT_DOUBLE_EQ(v.scale, c.scale) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_DOUBLE_EQ(v.offsetX, c.offsetX) << c.windowWidth << "x" << c.windowHeight;
        EXPECT_DOUBLE_EQ(v.offsetY, c.offsetY) << c.windowWidth << "x" << c.windowHeight;
        // The stage's corners land on the window and come back.
        Point corner = v.toWindow().transformPoint(Point(320, 480));
        Point back = v.toStage(corner.x, corner.y);
        EXPECT_NEAR(back.x, 320, 1e-9);
        EXPECT_NEAR(back.y, 480, 1e-9);
    }
}

TEST(Viewport, AWindowWithNoAreaDoesNotDivideByZero) {
    // Zero and negative sizes both expect scale 1 and no offset, so toStage returns the point
    // unchanged.
    for (auto [w, h] : {std::pair{0.0, 480.0}, {320.0, 0.0}, {-5.0, 10.0}}) {
        Viewport v = Viewport::fit(w, h, 320, 480);
        EXPECT_EQ(v.scale, 1);
        Point p = v.toStage(10, 20);
        EXPECT_EQ(p.x, 10);
        EXPECT_EQ(p.y, 20);
    }
}

TEST(Viewport, PixelDensityScalesTheWholeMapping) {
    Viewport points = Viewport::fit(1000, 480, 320, 480);
    Viewport pixels = points.scaled(2);
    EXPECT_DOUBLE_EQ(pixels.scale, 2);
    // The 340-point bar of the 1000 x 480 fit doubles to 680 pixels, so offsets are multiplied by
    // the density too, not only the scale.
    EXPECT_DOUBLE_EQ(pixels.offsetX, 680);
    EXPECT_DOUBLE_EQ(pixels.offsetY, 0);
}
