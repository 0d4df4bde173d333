/*
 * Checks the size limits BitmapData accepts, straight-alpha round trips and zero reads outside it
 * through getPixel32 and setPixel32, fillRect clipping, and that clone and dispose act alike on
 * small and large pictures.
 */
#include "platform/bitmap/BitmapData.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

using namespace platform;

// 8192 wide fails and 8191 passes; 4096 x 4096 = 16,777,216 pixels fails while 4095 x 4097 =
// 16,777,215 passes, so the pixel count is capped as well as each side.
TEST(BitmapData, RejectsImpossibleSizesWithClearError) {
    EXPECT_THROW(BitmapData(0, 10), ArgumentError);
    EXPECT_THROW(BitmapData(10, -1), ArgumentError);
    EXPECT_THROW(BitmapData(8192, 1), ArgumentError);
    EXPECT_THROW(BitmapData(4096, 4096), ArgumentError);
    EXPECT_NO_THROW(BitmapData(8191, 1));
    EXPECT_NO_THROW(BitmapData(4095, 4097));
}

TEST(BitmapData, PixelsRoundTripStraightAlphaAndOutsideReadsZero) {
    // Zero alpha keeps no colour: a fill of 0x00FFFFFF reads back as 0.
    BitmapData bmp(4, 3, true, 0x00FFFFFF);
    EXPECT_EQ(bmp.getPixel32(0, 0), 0u);
    bmp.setPixel32(1, 1, 0xFF123456);
    EXPECT_EQ(bmp.getPixel32(1, 1), 0xFF123456u);
    bmp.setPixel32(2, 1, 0x80FF0000);
    EXPECT_EQ(bmp.getPixel32(2, 1), 0x80FF0000u);
    EXPECT_EQ(bmp.getPixel32(-1, 0), 0u);
    EXPECT_EQ(bmp.getPixel32(4, 0), 0u);
    bmp.setPixel32(99, 99, 0xFFFFFFFF); // ignored
}

TEST(BitmapData, OpaqueBitmapForcesFullAlpha) {
    BitmapData bmp(2, 2, false, 0x00112233);
    EXPECT_EQ(bmp.getPixel32(0, 0), 0xFF112233u);
}

TEST(BitmapData, FillRectClipsAndCloneCopies) {
    BitmapData bmp(4, 4, true, 0);
    // Rectangle(-2, 2, 4, 10) is clipped to x 0 and 1, y 2 and 3.
    bmp.fillRect(Rectangle(-2, 2, 4, 10), 0xFF00FF00);
    EXPECT_EQ(bmp.getPixel32(0, 3), 0xFF00FF00u);
    EXPECT_EQ(bmp.getPixel32(1, 2), 0xFF00FF00u);
    EXPECT_EQ(bmp.getPixel32(2, 2), 0u);
    EXPECT_EQ(bmp.getPixel32(0, 1), 0u);
    auto copy = bmp.clone();
    bmp.dispose();
    EXPECT_EQ(copy->getPixel32(0, 3), 0xFF00FF00u);
    // After dispose the bitmap reports width 0 and reads 0, while the clone taken before it keeps
    // its pixels.
    EXPECT_EQ(bmp.width(), 0);
    EXPECT_EQ(bmp.getPixel32(0, 3), 0u);
}

// Large pictures keep their pixels in memory of their own: they must start
// transparent, draw, copy and go away like any other.
TEST(BitmapData, ALargePictureStartsClearAndDrawsCopiesAndDisposesLikeASmallOne) {
    BitmapData large(4095, 700, true, 0);
    EXPECT_EQ(large.getPixel32(4094, 699), 0u);
    // The fill reaches past the right and bottom edges and is clipped there; column 3999, just
    // left of it, stays clear.
    large.fillRect(Rectangle(4000, 600, 200, 200), 0xFF336699);
    EXPECT_EQ(large.getPixel32(4094, 699), 0xFF336699u);
    EXPECT_EQ(large.getPixel32(3999, 699), 0u);
    auto copy = large.clone();
    large.dispose();
    EXPECT_EQ(copy->getPixel32(4094, 699), 0xFF336699u);
    BitmapData opaque(3000, 1000, false, 0xFF00FF00);
    EXPECT_EQ(opaque.getPixel32(2999, 999), 0xFF00FF00u);
}
