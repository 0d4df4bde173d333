/*
 * Checks BitWriter against a model of a JPEG entropy segment that writes one bit at a time.
 * naiveSegment packs each code most significant bit first, appends 0x00 after every completed 0xFF
 * and pads a partial last byte with 1-bits. writtenSegment feeds the same codes through begin, a
 * reserve and Burst for each group of up to 64 codes, and finish. The two must agree byte for byte
 * on random codes, all-ones codes, odd lengths and empty codes.
 */
#include "jpeg/BitWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using jpeg::BitWriter;

namespace {

// One bit at a time, stuffing each completed 0xFF, the last byte filled with 1s.
std::vector<uint8_t> naiveSegment(const std::vector<std::pair<uint32_t, int32_t>>& codes) {
    std::vector<uint8_t> out;
    // position is the next free bit of the current byte, counting down from 7 to 0.
    int32_t byte = 0, position = 7;
    auto bit = [&](int32_t b) {
        byte |= b << position;
        if (--position < 0) {
            out.push_back(uint8_t(byte));
            if (byte == 0xFF)
                out.push_back(0);
            byte = 0;
            position = 7;
        }
    };
    for (auto [bits, len] : codes)
        for (int32_t i = len - 1; i >= 0; --i)
            bit(int32_t(bits >> i) & 1);
    // Padding runs only on a partial byte. An aligned stream gets none, and a padded byte that
    // becomes 0xFF is stuffed by bit().
    while (position != 7)
        bit(1);
    return out;
}

std::vector<uint8_t> writtenSegment(const std::vector<std::pair<uint32_t, int32_t>>& codes) {
    platform::ByteArray output;
    BitWriter writer;
    writer.begin(output);
    // Each group of 64 codes gets a fresh reserve and Burst. For example, 200000 codes make
    // exactly 3125 bursts.
    for (size_t i = 0; i < codes.size(); i += 64) {
        writer.reserve();
        BitWriter::Burst burst(writer);
        for (size_t j = i; j < std::min(codes.size(), i + 64); ++j)
            burst.put(codes[j].first, codes[j].second);
    }
    writer.finish();
    return output.bytes();
}

} // namespace

TEST(BitWriter, GivesTheBytesOfWritingOneBitAtATime) {
    std::mt19937 random(99);
    struct Case {
        const char* name;
        std::function<std::pair<uint32_t, int32_t>()> code;
        size_t count;
    };
    const Case cases[] = {
        // Mixed lengths up to 32 bits, enough to pass through the staging buffer
        // several times.
        {"random codes",
         [&] {
             int32_t len = int32_t(random() % 33);
             // Length 32 is drawn unmasked, since shifting 1u by 32 is undefined. Length 0 masks
             // to 0.
             uint32_t bits = len == 32 ? uint32_t(random()) : uint32_t(random()) & ((1u << len) - 1);
             return std::make_pair(bits, len);
         },
         200000},
        // Only 1-bits: every byte is 0xFF and is stuffed, doubling the output.
        {"all ones", [] { return std::make_pair(0xFFFFFFFFu, 32); }, 40000},
        {"ones, odd lengths", [] { return std::make_pair(0x7Fu, 7); }, 30001},
        {"nothing but empty codes", [] { return std::make_pair(0u, 0); }, 10},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<uint32_t, int32_t>> codes;
        for (size_t i = 0; i < c.count; ++i)
            codes.push_back(c.code());
        // For "ones, odd lengths", 30001 seven-bit codes make 210007 bits, 7 past a byte boundary.
        // One 1-bit of fill then completes a final 0xFF, which must be stuffed too.
        EXPECT_EQ(writtenSegment(codes), naiveSegment(codes)) << c.name;
    }
}
