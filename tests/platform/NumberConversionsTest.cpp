/*
 * Checks the double-to-integer conversions: toInt32 and toUint32 truncate toward zero and wrap
 * modulo 2^32, toInt32 maps NaN and infinities to zero, and roundHalfUp sends halves upward.
 */
#include "platform/core/NumberConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::toInt32;
using platform::toUint32;

// Past the range the result wraps: 2^31 becomes INT32_MIN, and -2^31-1 becomes INT32_MAX.
TEST(NumberConversions, Int32TruncatesWrapsAndMapsNonFiniteToZero) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {
        {0.0, 0},
        {2.9, 2},
        {-2.9, -2},
        {2147483647.0, 2147483647},
        {2147483648.0, -2147483647 - 1},
        {4294967296.0 + 5, 5},
        {-2147483649.0, 2147483647},
        {1e20, toInt32(std::fmod(1e20, 4294967296.0))},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toInt32(c.in), c.out) << "input " << c.in;
}

TEST(NumberConversions, Uint32WrapsNegatives) {
    EXPECT_EQ(toUint32(-1.0), 0xFFFFFFFFu);
    // -1.5 truncates to -1 first, which then wraps to 0xFFFFFFFF.
    EXPECT_EQ(toUint32(-1.5), 0xFFFFFFFFu);
    EXPECT_EQ(toUint32(4294967295.9), 0xFFFFFFFFu);
}

TEST(NumberConversions, RoundHalfUpGoesTowardPositive) {
    EXPECT_EQ(platform::roundHalfUp(2.5), 3);
    // -2.5 goes to -2, toward positive infinity, not away from zero.
    EXPECT_EQ(platform::roundHalfUp(-2.5), -2);
    EXPECT_EQ(platform::roundHalfUp(-2.6), -3);
}
