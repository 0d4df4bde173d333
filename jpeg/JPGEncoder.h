#pragma once

#include "jpeg/BitString.h"
#include "jpeg/BitWriter.h"
#include "jpeg/ForwardDCT.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/core/ByteArray.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace jpeg {

// Encodes bitmaps as baseline sequential JPEG files (ITU-T T.81, Huffman coded,
// JFIF 1.01 header): Y, Cb and Cr at full resolution in one interleaved scan, the
// Annex K tables with the quantisers scaled by the quality, no restart intervals.
//
// The constructor builds every table; encode() can then be called any number of
// times and gives the same bytes for the same pixels. One encoder serves one
// encode at a time.
class JPGEncoder {
  public:
    // quality runs from 1 (smallest file) to 100 (best picture); below 1 counts
    // as 1 (every quantiser 255), above 100 as 100, and NaN behaves like 100.
    explicit JPGEncoder(double quality = 50);

    // Returns a new byte array holding one complete JPEG file of image. Only the
    // red, green and blue of each pixel as getPixel32 reads it count; alpha is
    // ignored. Blocks crossing the right or bottom edge are padded with black.
    // A disposed bitmap, which has no pixels to encode, gives an empty byte array
    // rather than a file that no decoder would accept.
    std::shared_ptr<platform::ByteArray> encode(const platform::BitmapData& image);

  private:
    // Table of codes indexed by symbol; symbols without a code hold len 0.
    using CodeTable = std::array<BitString, 256>;

    void initQuantTables(int32_t scale);
    static CodeTable computeHuffmanTbl(const int32_t* nrcodes, const int32_t* values);
    void initHuffmanTbl();
    void initCategoryNumber();

    static void writeBits(BitWriter::Burst& out, const BitString& code) {
        out.put(uint32_t(code.val), code.len);
    }
    void writeByte(int32_t value) { _byteout->writeByte(value); }
    void writeWord(int32_t value);

    void writeAPP0();
    void writeSOF0(int32_t width, int32_t height);
    void writeDQT();
    void writeDHT();
    void writeSOS();

    // Fills _pixels with the straight pixels of the eight rows starting at top,
    // black outside the image.
    void RGB2YUV(const platform::BitmapData& image, int32_t top);
    // Codes one block of quantised coefficients and returns the new DC predictor.
    // DU[lanes * k] is the coefficient at zig-zag position k; bit k of nonZero
    // tells whether it is not 0.
    int32_t processDU(BitWriter::Burst& out, const int32_t* DU, int32_t lanes, uint64_t nonZero, int32_t dc,
                      const CodeTable& dcCodes, const CodeTable& acCodes);
    void writeScan(const platform::BitmapData& image);

    std::array<int32_t, 64> _ZigZag{};
    std::array<int32_t, 64> _YTable{};
    std::array<int32_t, 64> _UVTable{};
    std::array<double, 64> _fdtbl_Y{};
    std::array<double, 64> _fdtbl_UV{};
    CodeTable _YDC_HT{};
    CodeTable _UVDC_HT{};
    CodeTable _YAC_HT{};
    CodeTable _UVAC_HT{};
    // Size category and additional bits of every v from -32767 to 32767, at
    // index 32767 + v (the entry of 0 is unused). The tables never change, so all
    // encoders share one copy, built the first time an encoder is made.
    const BitString* _bitcode = nullptr;
    const uint8_t* _category = nullptr;

    std::shared_ptr<platform::ByteArray> _byteout;
    BitWriter _bits;

    // Per-image working memory, reused for every block: eight rows of pixels,
    // padded to whole groups of MCUs, and the coefficients of one group.
    std::vector<uint32_t> _pixels;
    CoefficientGroup _DU{};
};

} // namespace jpeg
