/*
 * Checks JPGEncoder output in three ways: by decoding it with libjpeg, by running djpeg on a file,
 * and by comparing its bytes with referenceEncode, the plain encoder from the test support.
 * pictures supplies photo-like, gradient, noise and flat bitmaps of uneven sizes. VectorWidth caps
 * the vector width for one scope through setMaxVectorBits. The fast paths at 512, 256 and 128
 * bits, and 300 random bitmaps with random or NaN quality, must all give the reference bytes.
 */
#include "JpegTestSupport.h"
#include "ReferenceEncoder.h"

#include "jpeg/ForwardDCT.h"
#include "jpeg/JPGEncoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>

using jpeg::JPGEncoder;
using namespace jpegtest;

namespace {

// A fresh encoder for each call, so no state carries over between pictures.
std::vector<uint8_t> encode(const platform::BitmapData& bitmap, double quality) {
    JPGEncoder encoder(quality);
    return bytesOf(*encoder.encode(bitmap));
}

struct Named {
    const char* name;
    std::shared_ptr<platform::BitmapData> bitmap;
};

std::vector<Named> pictures() {
    return {
        {"photo 320x330", photoLike(320, 330, 1)}, {"photo 67x45", photoLike(67, 45, 2)},
        {"gradient 257x31", gradient(257, 31)},    {"noise 64x40", noise(64, 40, 3)},
        {"white", flat(19, 23, 0xFFFFFFFF)},       {"black", flat(19, 23, 0xFF000000)},
        {"red", flat(16, 16, 0xFFFF0000)},         {"blue", flat(9, 9, 0xFF0000FF)},
        {"grey", flat(24, 8, 0xFF808080)},         {"teal", flat(30, 17, 0xFF123456)},
    };
}

// Restores the default vector width when a test that capped it ends.
struct VectorWidth {
    explicit VectorWidth(int32_t bits) { jpeg::setMaxVectorBits(bits); }
    // The destructor restores 512 even when an ASSERT leaves the test early, so a cap never
    // reaches later tests.
    ~VectorWidth() { jpeg::setMaxVectorBits(512); }
};

} // namespace

TEST(JPGEncoderDecode, Quality100DecodesCleanlyWithinFourLevelsOfTheSource) {
    for (const Named& picture : pictures()) {
        Decoded decoded = decodeWithLibjpeg(encode(*picture.bitmap, 100));
        ASSERT_TRUE(decoded.ok) << picture.name << ": " << decoded.error;
        EXPECT_TRUE(decoded.warnings.empty()) << picture.name << ": " << decoded.warnings.front();
        ASSERT_EQ(decoded.width, picture.bitmap->width());
        ASSERT_EQ(decoded.height, picture.bitmap->height());
        PixelError error = compareWithSource(decoded, *picture.bitmap);
        // At quality 100, no level may be more than 4 away from the source, and the mean error
        // must stay below one level.
        EXPECT_LE(error.max, 4) << picture.name;
        EXPECT_LT(error.mean, 1.0) << picture.name;
    }
}

TEST(JPGEncoderDecode, LowerQualitiesDecodeCleanlyAndLoseMoreAsTheyGoDown) {
    auto picture = photoLike(96, 80, 4);
    // Qualities run downwards from zero error, so each mean must be at least the one before. For
    // example, quality 1 may not beat quality 20.
    double previous = 0;
    for (double quality : {100.0, 90.0, 75.0, 50.0, 20.0, 1.0}) {
        Decoded decoded = decodeWithLibjpeg(encode(*picture, quality));
        ASSERT_TRUE(decoded.ok) << quality << ": " << decoded.error;
        EXPECT_TRUE(decoded.warnings.empty()) << quality;
        double mean = compareWithSource(decoded, *picture).mean;
        EXPECT_GE(mean, previous) << quality;
        previous = mean;
    }
}

TEST(JPGEncoderDecode, DjpegReadsTheFileWithoutAWord) {
    std::string path = std::string(BROVELA_BINARY_DIR) + "/jpeg_encoder_djpeg_check.jpg";
    std::string errors = path + ".err";
    std::vector<uint8_t> file = encode(*photoLike(320, 330, 6), 100);
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    // The decoded image is thrown away and stderr is captured in a file, so an empty message means
    // djpeg printed no warning at all.
    std::string command = "djpeg -outfile /dev/null '" + path + "' 2> '" + errors + "'";
    int status = std::system(command.c_str());
    std::ifstream err(errors);
    std::string message((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    // Both files are removed before the expectations run, so a failure leaves nothing in the build
    // directory.
    std::remove(path.c_str());
    std::remove(errors.c_str());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(message, "");
}

TEST(JPGEncoderDecode, FastPathsGiveTheBytesOfThePlainEncoder) {
    // Both vector units, on pictures that exercise partial groups of MCUs, edges,
    // translucent pixels and a range of qualities.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::shared_ptr<platform::BitmapData> bitmap;
        double quality;
    };
    const Case cases[] = {
        {photoLike(320, 330, 1), 100}, {photoLike(131, 67, 8), 50}, {gradient(45, 99), 75},
        {noise(40, 24, 5, false), 90}, {noise(33, 9, 6), nan},      {photoLike(8, 8, 9), 3},
    };
    for (int32_t bits : {512, 256, 128}) {
        VectorWidth setting(bits);
        for (const Case& c : cases)
            EXPECT_EQ(encode(*c.bitmap, c.quality), referenceEncode(*c.bitmap, c.quality))
                << c.bitmap->width() << " x " << c.bitmap->height() << " at " << c.quality
                << " (vectors of up to " << bits << " bits)";
    }
}

TEST(JPGEncoderDecode, RandomBitmapsMatchThePlainEncoderAndDecodeToTheirSize) {
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int32_t> side(1, 67);
    std::uniform_real_distribution<double> quality(-10, 115);
    std::uniform_int_distribution<int32_t> kind(0, 5);
    for (int32_t round = 0; round < 300; ++round) {
        const int32_t width = side(random);
        const int32_t height = side(random);
        // Every 50th round uses NaN. Otherwise the quality is drawn from -10 to 115, which
        // includes negative values and values above 100.
        double q = round % 50 == 0 ? std::numeric_limits<double>::quiet_NaN() : quality(random);
        std::shared_ptr<platform::BitmapData> bitmap;
        uint32_t seed = uint32_t(random());
        switch (kind(random)) {
        case 0:
            bitmap = noise(width, height, seed, false);
            break;
        case 1:
            bitmap = photoLike(width, height, seed);
            break;
        case 2:
            bitmap = gradient(width, height);
            break;
        case 3:
            // The seed doubles as the flat colour, so any alpha, including fully transparent, can
            // occur.
            bitmap = flat(width, height, seed);
            break;
        default:
            bitmap = noise(width, height, seed);
            break;
        }
        // Each vector width in turn, so that partial groups of four and of eight
        // MCUs both meet every size.
        int32_t bits = std::array<int32_t, 3>{512, 256, 128}[size_t(round % 3)];
        std::vector<uint8_t> file;
        {
            // The cap ends with this scope, so referenceEncode and the decoder below run at the
            // default width.
            VectorWidth setting(bits);
            file = encode(*bitmap, q);
        }
        ASSERT_EQ(file, referenceEncode(*bitmap, q))
            << width << " x " << height << " at " << q << ", " << bits;
        Decoded decoded = decodeWithLibjpeg(file);
        ASSERT_TRUE(decoded.ok) << width << " x " << height << " at " << q << ": " << decoded.error;
        EXPECT_TRUE(decoded.warnings.empty()) << width << " x " << height << " at " << q;
        EXPECT_EQ(decoded.width, width);
        EXPECT_EQ(decoded.height, height);
    }
}
