/*
 * Tests the encoder's quantisation and Huffman tables against the Annex K tables and against
 * libjpeg. The first test pins rows and a column of the natural-to-zig-zag map, and the second
 * checks that libjpeg's quality-50 defaults equal the Annex K tables. The third encodes a 1×1
 * opaque black bitmap at many qualities, cuts out the DQT payload with dqtOf, and compares it with
 * expectedDQT, which applies a per-quantiser function to both base tables. The last test checks
 * that quality above 100 encodes byte for byte like quality 100.
 */
#include "JpegTestSupport.h"

#include "jpeg/AnnexKTables.h"
#include "jpeg/JPGEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

using jpeg::JPGEncoder;
using namespace jpegtest;
namespace annexK = jpeg::annexK;

namespace {

// The 130 bytes after the DQT length: table 0 (luminance), then table 1.
std::vector<uint8_t> dqtOf(double quality) {
    JPGEncoder encoder(quality);
    std::vector<uint8_t> file = bytesOf(*encoder.encode(*flat(1, 1, 0xFF000000)));
    int64_t at = findMarker(file, 0xDB);
    EXPECT_GE(at, 0);
    // A length field of 0x0084 (132) counts its own 2 bytes plus two tables of 1 id byte and 64
    // values each, which leaves the 130-byte payload returned below.
    EXPECT_EQ(file[size_t(at) + 2], 0x00);
    EXPECT_EQ(file[size_t(at) + 3], 0x84);
    return {file.begin() + at + 4, file.begin() + at + 4 + 130};
}

// Builds the expected DQT payload: byte 0 is table 0's id byte and byte 65 is table 1's. ZIG_ZAG
// maps a natural index to its zig-zag position, and DQT values are listed in zig-zag order, so
// each base quantiser lands at 1 or 66 plus its zig-zag position. quantiser must return 1..255 for
// the uint8_t cast to hold.
std::vector<uint8_t> expectedDQT(const std::function<int32_t(int32_t)>& quantiser) {
    std::vector<uint8_t> dqt(130);
    dqt[0] = 0;
    dqt[65] = 1;
    for (int32_t i = 0; i < 64; ++i) {
        dqt[size_t(1 + annexK::ZIG_ZAG[i])] = uint8_t(quantiser(annexK::K1_LUMINANCE_QUANT[i]));
        dqt[size_t(66 + annexK::ZIG_ZAG[i])] = uint8_t(quantiser(annexK::K2_CHROMINANCE_QUANT[i]));
    }
    return dqt;
}

} // namespace

// ZIG_ZAG[8 * r + c] is the zig-zag position of row r, column c. For example ZIG_ZAG[8] == 2, so
// row 1, column 0 is the third coefficient coded.
TEST(JPGEncoderTables, ZigZagIsTheInverseOfTheZigZagSequence) {
    const std::array<int32_t, 8> firstRow = {0, 1, 5, 6, 14, 15, 27, 28};
    const std::array<int32_t, 8> lastRow = {35, 36, 48, 49, 57, 58, 62, 63};
    for (int32_t c = 0; c < 8; ++c) {
        EXPECT_EQ(annexK::ZIG_ZAG[size_t(c)], firstRow[size_t(c)]);
        EXPECT_EQ(annexK::ZIG_ZAG[size_t(56 + c)], lastRow[size_t(c)]);
    }
    // The first column runs down the edge: positions 0, 2, 3, 9, 10, 20, 21, 35.
    const std::array<int32_t, 8> firstColumn = {0, 2, 3, 9, 10, 20, 21, 35};
    for (int32_t r = 0; r < 8; ++r)
        EXPECT_EQ(annexK::ZIG_ZAG[size_t(8 * r)], firstColumn[size_t(r)]);
}

// In libjpeg, quality 50 gives a scale of 100 percent, so its scaled quantisers equal the base
// tables. force_baseline TRUE limits them to 1..255.
TEST(JPGEncoderTables, StandardTablesMatchThoseLibjpegShipsWith) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 50, TRUE);

    for (int32_t i = 0; i < 64; ++i) {
        EXPECT_EQ(info.quant_tbl_ptrs[0]->quantval[i], annexK::K1_LUMINANCE_QUANT[size_t(i)]) << i;
        EXPECT_EQ(info.quant_tbl_ptrs[1]->quantval[i], annexK::K2_CHROMINANCE_QUANT[size_t(i)]) << i;
    }
    // libjpeg's bits[] is indexed by code length 1..16, and so are the count arrays here, so index
    // 0 is never compared.
    auto expectTable = [](const JHUFF_TBL* table, const auto& counts, const auto& values) {
        for (int32_t length = 1; length <= 16; ++length)
            EXPECT_EQ(table->bits[length], counts[size_t(length)]) << "length " << length;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(table->huffval[i], values[i]) << "symbol " << i;
    };
    expectTable(info.dc_huff_tbl_ptrs[0], annexK::STD_DC_LUMINANCE_NRCODES, annexK::STD_DC_LUMINANCE_VALUES);
    expectTable(info.ac_huff_tbl_ptrs[0], annexK::STD_AC_LUMINANCE_NRCODES, annexK::STD_AC_LUMINANCE_VALUES);
    expectTable(info.dc_huff_tbl_ptrs[1], annexK::STD_DC_CHROMINANCE_NRCODES,
                annexK::STD_DC_CHROMINANCE_VALUES);
    expectTable(info.ac_huff_tbl_ptrs[1], annexK::STD_AC_CHROMINANCE_NRCODES,
                annexK::STD_AC_CHROMINANCE_VALUES);
    jpeg_destroy_compress(&info);
}

// Quality maps to a percentage scale applied to each base quantiser as (k * scale + 50) / 100,
// clamped to 1..255. At 75 the scale is 50, giving (k + 1) / 2. At 100 the scale is 0, so every
// quantiser rounds to 0 and clamps to 1. The cases expect 49.9 to act like 50, NaN and qualities
// above 100 to act like 100, and qualities at or below 1 (0, negatives, tiny positives) to
// saturate every entry at 255.
TEST(JPGEncoderTables, QualityScalesTheQuantisersAsWrittenInTheDQT) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    auto unchanged = [](int32_t k) { return k; };
    auto halved = [](int32_t k) { return (k + 1) / 2; };
    auto ones = [](int32_t) { return 1; };
    auto coarsest = [](int32_t) { return 255; };
    struct Case {
        double quality;
        std::function<int32_t(int32_t)> quantiser;
    };
    const Case cases[] = {
        {50, unchanged}, {49.9, unchanged}, {75, halved},     {100, ones},        {nan, ones},
        {250, ones},     {inf, ones},       {1, coarsest},    {0, coarsest},      {-5, coarsest},
        {0.5, coarsest}, {-inf, coarsest},  {1e-9, coarsest}, {1e-300, coarsest},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dqtOf(c.quality), expectedDQT(c.quantiser)) << "quality " << c.quality;

    // Scales between the fixed points: quality 10 gives scale 500, quality 90 scale 20.
    EXPECT_EQ(dqtOf(10), expectedDQT([](int32_t k) { return std::min(255, (k * 500 + 50) / 100); }));
    EXPECT_EQ(dqtOf(90), expectedDQT([](int32_t k) { return std::max(1, (k * 20 + 50) / 100); }));
}

// 37×21 is not a multiple of 8 in either direction, so partial edge blocks are part of the
// comparison.
TEST(JPGEncoderTables, QualityAbove100EncodesExactlyAsQuality100) {
    auto picture = photoLike(37, 21, 7);
    JPGEncoder best(100);
    JPGEncoder beyond(250);
    EXPECT_EQ(bytesOf(*best.encode(*picture)), bytesOf(*beyond.encode(*picture)));
}
