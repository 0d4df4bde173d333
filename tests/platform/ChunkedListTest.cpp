#include "platform/core/ChunkedList.h"

#include <gtest/gtest.h>

#include <cstddef>

using platform::ChunkedList;

// The chunks double from 16 elements to 1,024: every element stays where it was
// put across each boundary, by index and in order.
TEST(ChunkedList, HoldsEveryElementAcrossTheChunkBoundaries) {
    for (size_t count : {size_t(0), size_t(1), size_t(16), size_t(17), size_t(1007), size_t(1008),
                         size_t(1009), size_t(5000)}) {
        ChunkedList<size_t> list;
        for (size_t i = 0; i < count; ++i)
            list.push_back(i * 3);
        ASSERT_EQ(list.size(), count);
        EXPECT_EQ(list.empty(), count == 0);
        size_t seen = 0;
        for (size_t value : list) {
            ASSERT_EQ(value, seen * 3) << count;
            ASSERT_EQ(list[seen], seen * 3) << count;
            ++seen;
        }
        EXPECT_EQ(seen, count);
    }
}
