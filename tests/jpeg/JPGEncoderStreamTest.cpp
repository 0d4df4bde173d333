#include "JpegTestSupport.h"

#include "jpeg/AnnexKTables.h"
#include "jpeg/JPGEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>

using jpeg::JPGEncoder;
using namespace jpegtest;
namespace annexK = jpeg::annexK;

namespace {

std::vector<uint8_t> encode(const platform::BitmapData& bitmap, double quality) {
    JPGEncoder encoder(quality);
    return bytesOf(*encoder.encode(bitmap));
}

std::vector<uint8_t> slice(const std::vector<uint8_t>& file, size_t at, size_t count) {
    return {file.begin() + int64_t(at), file.begin() + int64_t(at + count)};
}

// A grey 8 x 8 picture whose luminance holds one DCT basis function (natural index
// i = 8 v + u) around mid-grey, so the block has a single non-zero AC value.
std::shared_ptr<platform::BitmapData> basisBlock(int32_t naturalIndex) {
    const double pi = 3.14159265358979;
    int32_t u = naturalIndex % 8, v = naturalIndex / 8;
    auto bitmap = platform::BitmapData::create(8, 8, false, 0xFF000000);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) {
            double level =
                128 + 100 * std::cos((2 * x + 1) * u * pi / 16) * std::cos((2 * y + 1) * v * pi / 16);
            auto grey = uint32_t(std::lround(level));
            bitmap->setPixel32(x, y, 0xFF000000u | grey << 16 | grey << 8 | grey);
        }
    return bitmap;
}

int32_t naturalIndexOf(int32_t zigZagPosition) {
    for (int32_t i = 0; i < 64; ++i)
        if (annexK::ZIG_ZAG[size_t(i)] == zigZagPosition)
            return i;
    return -1;
}

} // namespace

TEST(JPGEncoderStream, HeaderSegmentsHaveTheirFixedBytesInOrder) {
    std::vector<uint8_t> file = encode(*flat(1, 1, 0xFFFFFFFF), 100);
    EXPECT_EQ(slice(file, 0, 2), (std::vector<uint8_t>{0xFF, 0xD8}));
    EXPECT_EQ(slice(file, 2, 18),
              (std::vector<uint8_t>{0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00,
                                    0x00, 0x01, 0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(slice(file, 20, 4), (std::vector<uint8_t>{0xFF, 0xDB, 0x00, 0x84}));
    EXPECT_EQ(slice(file, 154, 19),
              (std::vector<uint8_t>{0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x01, 0x00, 0x01, 0x03, 0x01, 0x11,
                                    0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01}));

    std::vector<uint8_t> dht = {0xFF, 0xC4, 0x01, 0xA2};
    auto appendTable = [&](uint8_t id, const auto& counts, const auto& values) {
        dht.push_back(id);
        for (int32_t length = 1; length <= 16; ++length)
            dht.push_back(uint8_t(counts[size_t(length)]));
        for (int32_t symbol : values)
            dht.push_back(uint8_t(symbol));
    };
    appendTable(0x00, annexK::STD_DC_LUMINANCE_NRCODES, annexK::STD_DC_LUMINANCE_VALUES);
    appendTable(0x10, annexK::STD_AC_LUMINANCE_NRCODES, annexK::STD_AC_LUMINANCE_VALUES);
    appendTable(0x01, annexK::STD_DC_CHROMINANCE_NRCODES, annexK::STD_DC_CHROMINANCE_VALUES);
    appendTable(0x11, annexK::STD_AC_CHROMINANCE_NRCODES, annexK::STD_AC_CHROMINANCE_VALUES);
    ASSERT_EQ(dht.size(), 420u);
    EXPECT_EQ(slice(file, 173, 420), dht);
    EXPECT_EQ(slice(file, 593, 14), (std::vector<uint8_t>{0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02,
                                                          0x11, 0x03, 0x11, 0x00, 0x3F, 0x00}));
    EXPECT_EQ(slice(file, file.size() - 2, 2), (std::vector<uint8_t>{0xFF, 0xD9}));
}

TEST(JPGEncoderStream, FrameHeaderCarriesHeightThenWidthAndTheScanCoversEveryBlock) {
    struct Case {
        int32_t width, height;
        std::vector<uint8_t> size;
        size_t blocks;
    };
    const Case cases[] = {
        {1, 1, {0x00, 0x01, 0x00, 0x01}, 3},
        {320, 330, {0x01, 0x4A, 0x01, 0x40}, 40 * 42 * 3},
        {9, 300, {0x01, 0x2C, 0x00, 0x09}, 2 * 38 * 3},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = encode(*photoLike(c.width, c.height, 3), 100);
        int64_t sof = findMarker(file, 0xC0);
        ASSERT_GE(sof, 0);
        EXPECT_EQ(slice(file, size_t(sof) + 5, 4), c.size) << c.width << " x " << c.height;
        Scan scan = readScan(file);
        ASSERT_TRUE(scan.ok) << scan.error;
        EXPECT_EQ(scan.blocks.size(), c.blocks);
    }
}

TEST(JPGEncoderStream, BlackImageSendsOneDCStepThenOnlyEndOfBlocks) {
    // 8 x 8: 9 + 11 + 4 bits of Y, 2 + 2 bits for each chroma block: exactly 32 bits,
    // so the scan ends on a byte boundary and FF D9 follows directly. The first
    // byte is 0xFF and is stuffed.
    std::vector<uint8_t> one = encode(*flat(8, 8, 0xFF000000), 100);
    Scan scan = readScan(one);
    ASSERT_TRUE(scan.ok) << scan.error;
    EXPECT_EQ(scan.blocks, (std::vector<std::string>{"DC -1024 | EOB", "DC 0 | EOB", "DC 0 | EOB"}));
    EXPECT_EQ(scan.raw, (std::vector<uint8_t>{0xFF, 0x00, 0x3F, 0xFA, 0x00}));
    EXPECT_EQ(scan.fillBits, 0);

    // A second MCU adds 14 bits: the last byte is completed with two 1-bits.
    Scan two = readScan(encode(*flat(16, 8, 0xFF000000), 100));
    ASSERT_TRUE(two.ok) << two.error;
    EXPECT_EQ(two.raw, (std::vector<uint8_t>{0xFF, 0x00, 0x3F, 0xFA, 0x00, 0x28, 0x03}));
    EXPECT_EQ(two.fillBits, 2);

    Scan many = readScan(encode(*flat(37, 29, 0xFF000000), 100));
    ASSERT_TRUE(many.ok) << many.error;
    ASSERT_EQ(many.blocks.size(), 5u * 4u * 3u);
    EXPECT_EQ(many.blocks[0], "DC -1024 | EOB");
    for (size_t b = 1; b < many.blocks.size(); ++b)
        EXPECT_EQ(many.blocks[b], "DC 0 | EOB") << "block " << b;
    EXPECT_TRUE(many.fillAllOnes);
    EXPECT_LT(many.fillBits, 8);
}

TEST(JPGEncoderStream, ZeroRunsAndTheLastPositionFollowTheEndOfBlockRules) {
    struct Case {
        int32_t position;
        const char* pattern; // the Y block's AC part
    };
    const Case cases[] = {
        {1, R"(0/\d+ EOB)"},
        {17, R"(ZRL 0/\d+ EOB)"},      // exactly sixteen zeros: a zero run, then run 0
        {21, R"(ZRL 4/\d+ EOB)"},      // twenty zeros: a zero run, then run 4
        {48, R"(ZRL ZRL 15/\d+ EOB)"}, // forty-seven zeros
        {63, R"(ZRL ZRL ZRL 14/\d+)"}, // non-zero at position 63: no end-of-block code
    };
    for (const Case& c : cases) {
        Scan scan = readScan(encode(*basisBlock(naturalIndexOf(c.position)), 25));
        ASSERT_TRUE(scan.ok) << scan.error;
        ASSERT_EQ(scan.blocks.size(), 3u);
        EXPECT_TRUE(std::regex_match(scan.blocks[0], std::regex(R"(DC -?\d+ \| )" + std::string(c.pattern))))
            << "position " << c.position << ": " << scan.blocks[0];
        EXPECT_EQ(scan.blocks[1], "DC 0 | EOB");
        EXPECT_EQ(scan.blocks[2], "DC 0 | EOB");
    }
}

TEST(JPGEncoderStream, EveryFFInTheScanIsStuffedButNotTheEndMarker) {
    std::vector<uint8_t> file = encode(*noise(64, 64, 11), 100);
    Scan scan = readScan(file); // fails on any FF in the scan not followed by 00
    ASSERT_TRUE(scan.ok) << scan.error;
    size_t stuffed = 0;
    for (size_t i = 0; i + 1 < scan.raw.size(); ++i)
        if (scan.raw[i] == 0xFF) {
            EXPECT_EQ(scan.raw[i + 1], 0x00) << "at " << i;
            ++stuffed;
            ++i;
        }
    EXPECT_GT(stuffed, 0u);
    EXPECT_NE(scan.raw.back(), 0xFF);
    EXPECT_EQ(file[file.size() - 2], 0xFF);
    EXPECT_EQ(file[file.size() - 1], 0xD9);
    EXPECT_TRUE(scan.fillAllOnes);
}

TEST(JPGEncoderStream, LastByteCompletedToFFIsStuffed) {
    // Search small pictures for a scan whose last byte is partly fill and becomes
    // 0xFF: it must be followed by a stuffed 0x00 before FF D9.
    bool found = false;
    for (uint32_t seed = 0; seed < 2000 && !found; ++seed) {
        Scan scan = readScan(encode(*noise(8, 8, seed), 100));
        ASSERT_TRUE(scan.ok) << scan.error;
        size_t n = scan.raw.size();
        if (scan.fillBits > 0 && n >= 2 && scan.raw[n - 2] == 0xFF && scan.raw[n - 1] == 0x00) {
            found = true;
            EXPECT_TRUE(scan.fillAllOnes);
        }
    }
    EXPECT_TRUE(found);
}

TEST(JPGEncoderStream, BlocksCrossingTheEdgeArePaddedWithBlack) {
    // A 1 x 1 white image codes like an 8 x 8 one that is white at (0, 0) and
    // black elsewhere, not like an all-white block.
    auto single = flat(1, 1, 0xFFFFFFFF);
    auto padded = flat(8, 8, 0xFF000000);
    padded->setPixel32(0, 0, 0xFFFFFFFF);
    EXPECT_EQ(readScan(encode(*single, 100)).raw, readScan(encode(*padded, 100)).raw);
    EXPECT_NE(readScan(encode(*single, 100)).raw, readScan(encode(*flat(8, 8, 0xFFFFFFFF), 100)).raw);

    // The same on a right and bottom edge inside a larger picture.
    auto picture = photoLike(13, 10, 5);
    auto extended = flat(16, 16, 0xFF000000);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 13; ++x)
            extended->setPixel32(x, y, picture->getPixel32(x, y));
    EXPECT_EQ(readScan(encode(*picture, 80)).raw, readScan(encode(*extended, 80)).raw);
}

TEST(JPGEncoderStream, AlphaNeverChangesTheBytes) {
    // Pixels whose reads differ only in alpha: translucent ones (stored
    // premultiplied, read back straight), and opaque copies of what they read.
    auto translucent = noise(23, 19, 4, false);
    auto opaque = platform::BitmapData::create(23, 19, false, 0xFF000000);
    auto otherAlpha = platform::BitmapData::create(23, 19, true, 0);
    for (int32_t y = 0; y < 19; ++y)
        for (int32_t x = 0; x < 23; ++x) {
            uint32_t rgb = translucent->getPixel32(x, y) & 0xFFFFFF;
            opaque->setPixel32(x, y, 0xFF000000u | rgb);
            // Alpha 255 keeps the colour exact in a transparent bitmap too.
            otherAlpha->setPixel32(x, y, 0xFF000000u | rgb);
        }
    for (double quality : {100.0, 60.0}) {
        std::vector<uint8_t> reference = encode(*opaque, quality);
        EXPECT_EQ(encode(*translucent, quality), reference);
        EXPECT_EQ(encode(*otherAlpha, quality), reference);
    }
    // A fully transparent pixel reads as 0, so it codes as black.
    EXPECT_EQ(encode(*flat(5, 5, 0x00FFFFFF), 90), encode(*flat(5, 5, 0xFF000000), 90));
}

TEST(JPGEncoderStream, EncoderGivesTheSameBytesEveryTimeAndANewArrayEachCall) {
    JPGEncoder encoder(85);
    auto picture = photoLike(45, 33, 9);
    auto first = encoder.encode(*picture);
    auto other = encoder.encode(*noise(17, 40, 2));
    auto again = encoder.encode(*picture);
    EXPECT_NE(first.get(), again.get());
    EXPECT_EQ(bytesOf(*first), bytesOf(*again));
    EXPECT_NE(bytesOf(*first), bytesOf(*other));
}

TEST(JPGEncoderStream, DisposedBitmapGivesAnEmptyByteArray) {
    auto bitmap = flat(4, 4, 0xFF336699);
    bitmap->dispose();
    JPGEncoder encoder(100);
    auto bytes = encoder.encode(*bitmap);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->length(), 0u);
}
