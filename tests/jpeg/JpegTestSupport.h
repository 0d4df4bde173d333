#pragma once

#include "platform/bitmap/BitmapData.h"
#include "platform/core/ByteArray.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jpegtest {

std::vector<uint8_t> bytesOf(const platform::ByteArray& bytes);

// What libjpeg-turbo makes of a file: RGB pixels, size, and every warning it gave.
struct Decoded {
    bool ok = false;
    std::string error;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;
    std::vector<std::string> warnings;
};
Decoded decodeWithLibjpeg(const std::vector<uint8_t>& file);

// Largest and mean absolute difference between the decoded channels and the
// bitmap's colours as getPixel32 reads them.
struct PixelError {
    int32_t max = 0;
    double mean = 0;
};
PixelError compareWithSource(const Decoded& decoded, const platform::BitmapData& source);

// Offset of the first marker FF <code> in the header part of the file, or -1.
int64_t findMarker(const std::vector<uint8_t>& file, uint8_t code);

// The entropy-coded data read back symbol by symbol with the standard tables.
// Each block becomes a line such as "DC -1024 | 0/5 ZRL 4/2 EOB": the DC
// difference, then "run/size" for each AC value, ZRL for a run of sixteen zeros,
// EOB for an end-of-block code.
struct Scan {
    bool ok = false;
    std::string error;
    std::vector<std::string> blocks; // MCU order: Y, Cb, Cr, Y, Cb, Cr, ...
    std::vector<uint8_t> raw;        // the scan's bytes as written, stuffing included
    int32_t fillBits = 0;            // bits after the last block
    bool fillAllOnes = true;
};
Scan readScan(const std::vector<uint8_t>& file);

// Bitmaps of the kinds the tests and the benchmark use; the same seed gives the
// same pixels.
std::shared_ptr<platform::BitmapData> photoLike(int32_t width, int32_t height, uint32_t seed);
std::shared_ptr<platform::BitmapData> noise(int32_t width, int32_t height, uint32_t seed, bool opaque = true);
std::shared_ptr<platform::BitmapData> gradient(int32_t width, int32_t height);
std::shared_ptr<platform::BitmapData> flat(int32_t width, int32_t height, uint32_t argb);

} // namespace jpegtest
