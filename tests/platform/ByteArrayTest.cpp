/*
 * Checks that writeByte keeps the low eight bits, overwrites before the end without growing, and
 * zero-fills the gap after writing past the end.
 */
#include "platform/core/ByteArray.h"

#include <gtest/gtest.h>

using platform::ByteArray;

TEST(ByteArray, WriteByteKeepsLowEightBitsAndOverwritesBeforeEnd) {
    ByteArray bytes;
    bytes.writeByte(0x1FF);
    bytes.writeByte(-1);
    bytes.writeByte(0x41);
    EXPECT_EQ(bytes.length(), 3u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFF);
    bytes.setPosition(1);
    bytes.writeByte(0x00);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes.length(), 3u);
    bytes.setPosition(5);
    bytes.writeByte(7);
    EXPECT_EQ(bytes.length(), 6u);
    EXPECT_EQ(bytes[4], 0);
}
