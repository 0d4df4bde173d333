#include "jpeg/JPGEncoder.h"

#include "jpeg/AnnexKTables.h"
#include "platform/core/NumberConversions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace jpeg {

namespace {

// Offset of value 0 in the size category and additional-bits tables.
constexpr int32_t CATEGORY_ZERO = 32767;

// Scale factors of the AAN transform, cos(k pi / 16) * sqrt(2) to nine decimals
// and 1 for k = 0; folded into the quantisation multipliers.
constexpr std::array<double, 8> AAN_SCALE = {1.0, 1.387039845, 1.306562965, 1.175875602,
                                             1.0, 0.785694958, 0.5411961,   0.275899379};

} // namespace

JPGEncoder::JPGEncoder(double quality) {
    _ZigZag = annexK::ZIG_ZAG;
    // Any quality up to 1 gives every quantiser 255. Below 1 the quotient 5000 /
    // quality would grow past the 32-bit range and wrap, so that a quality just
    // above 0 came out as the best instead of the worst: such qualities count as 1.
    if (!(quality >= 1) && !std::isnan(quality))
        quality = 1;
    if (quality > 100)
        quality = 100;
    // A NaN quality fails the tests above and the one below, giving scale 0 like
    // quality 100.
    int32_t scale = quality < 50 ? platform::toInt32(5000 / quality) : platform::toInt32(200 - quality * 2);
    initHuffmanTbl();
    initCategoryNumber();
    initQuantTables(scale);
}

void JPGEncoder::initQuantTables(int32_t scale) {
    auto scaleTable = [&](const std::array<int32_t, 64>& base, std::array<int32_t, 64>& table) {
        for (int32_t i = 0; i < 64; ++i) {
            double t = std::floor((base[i] * double(scale) + 50) / 100);
            if (t < 1)
                t = 1;
            else if (t > 255)
                t = 255;
            table[_ZigZag[i]] = platform::toInt32(t);
        }
    };
    scaleTable(annexK::K1_LUMINANCE_QUANT, _YTable);
    scaleTable(annexK::K2_CHROMINANCE_QUANT, _UVTable);

    for (int32_t row = 0; row < 8; ++row) {
        for (int32_t column = 0; column < 8; ++column) {
            int32_t i = 8 * row + column;
            _fdtbl_Y[i] = 1.0 / (((_YTable[_ZigZag[i]] * AAN_SCALE[row]) * AAN_SCALE[column]) * 8);
            _fdtbl_UV[i] = 1.0 / (((_UVTable[_ZigZag[i]] * AAN_SCALE[row]) * AAN_SCALE[column]) * 8);
        }
    }
}

// Canonical code assignment of T.81 Annex C: codes of each length follow each
// other, and moving to the next length doubles the code.
JPGEncoder::CodeTable JPGEncoder::computeHuffmanTbl(const int32_t* nrcodes, const int32_t* values) {
    CodeTable table{};
    int32_t code = 0;
    int32_t index = 0;
    for (int32_t length = 1; length <= 16; ++length) {
        for (int32_t j = 0; j < nrcodes[length]; ++j) {
            table[size_t(values[index])] = BitString{length, code};
            ++index;
            ++code;
        }
        code *= 2;
    }
    return table;
}

void JPGEncoder::initHuffmanTbl() {
    _YDC_HT =
        computeHuffmanTbl(annexK::STD_DC_LUMINANCE_NRCODES.data(), annexK::STD_DC_LUMINANCE_VALUES.data());
    _UVDC_HT = computeHuffmanTbl(annexK::STD_DC_CHROMINANCE_NRCODES.data(),
                                 annexK::STD_DC_CHROMINANCE_VALUES.data());
    _YAC_HT =
        computeHuffmanTbl(annexK::STD_AC_LUMINANCE_NRCODES.data(), annexK::STD_AC_LUMINANCE_VALUES.data());
    _UVAC_HT = computeHuffmanTbl(annexK::STD_AC_CHROMINANCE_NRCODES.data(),
                                 annexK::STD_AC_CHROMINANCE_VALUES.data());
}

namespace {

struct CategoryTables {
    std::array<uint8_t, 2 * CATEGORY_ZERO + 1> category{};
    std::array<BitString, 2 * CATEGORY_ZERO + 1> bitcode{};
};

// Size categories and additional bits of T.81 F.1.2.1.1 (Table F.1): a value of
// category s sends s extra bits, itself when positive and the low s bits of v - 1
// when negative.
const CategoryTables& categoryTables() {
    static const std::unique_ptr<const CategoryTables> tables = [] {
        auto built = std::make_unique<CategoryTables>();
        for (int32_t s = 1; s <= 15; ++s) {
            int32_t lower = 1 << (s - 1);
            int32_t upper = 1 << s;
            for (int32_t v = lower; v < upper; ++v) {
                built->category[size_t(CATEGORY_ZERO + v)] = uint8_t(s);
                built->bitcode[size_t(CATEGORY_ZERO + v)] = BitString{s, v};
            }
            for (int32_t v = -(upper - 1); v <= -lower; ++v) {
                built->category[size_t(CATEGORY_ZERO + v)] = uint8_t(s);
                built->bitcode[size_t(CATEGORY_ZERO + v)] = BitString{s, upper - 1 + v};
            }
        }
        return std::unique_ptr<const CategoryTables>(std::move(built));
    }();
    return *tables;
}

} // namespace

void JPGEncoder::initCategoryNumber() {
    const CategoryTables& tables = categoryTables();
    _category = tables.category.data();
    _bitcode = tables.bitcode.data();
}

void JPGEncoder::writeWord(int32_t value) {
    writeByte((value >> 8) & 0xFF);
    writeByte(value & 0xFF);
}

void JPGEncoder::writeAPP0() {
    writeWord(0xFFE0);
    writeWord(16);
    for (int32_t letter : {0x4A, 0x46, 0x49, 0x46, 0x00}) // "JFIF" and its terminating zero
        writeByte(letter);
    writeByte(1); // version 1.01
    writeByte(1);
    writeByte(0); // no density unit: the densities give the aspect ratio only
    writeWord(1);
    writeWord(1);
    writeByte(0); // no thumbnail
    writeByte(0);
}

void JPGEncoder::writeSOF0(int32_t width, int32_t height) {
    writeWord(0xFFC0);
    writeWord(17);
    writeByte(8); // bits per sample
    writeWord(height);
    writeWord(width);
    writeByte(3);
    // Component id, sampling factors (1 by 1: no subsampling), quantisation table.
    for (int32_t component : {0x011100, 0x021101, 0x031101}) {
        writeByte(component >> 16);
        writeByte(component >> 8);
        writeByte(component);
    }
}

void JPGEncoder::writeDQT() {
    writeWord(0xFFDB);
    writeWord(132);
    writeByte(0);
    for (int32_t q : _YTable)
        writeByte(q);
    writeByte(1);
    for (int32_t q : _UVTable)
        writeByte(q);
}

void JPGEncoder::writeDHT() {
    writeWord(0xFFC4);
    writeWord(0x01A2);
    auto writeTable = [this](int32_t classAndId, const auto& nrcodes, const auto& values) {
        writeByte(classAndId);
        for (int32_t length = 1; length <= 16; ++length)
            writeByte(nrcodes[size_t(length)]);
        for (int32_t symbol : values)
            writeByte(symbol);
    };
    writeTable(0x00, annexK::STD_DC_LUMINANCE_NRCODES, annexK::STD_DC_LUMINANCE_VALUES);
    writeTable(0x10, annexK::STD_AC_LUMINANCE_NRCODES, annexK::STD_AC_LUMINANCE_VALUES);
    writeTable(0x01, annexK::STD_DC_CHROMINANCE_NRCODES, annexK::STD_DC_CHROMINANCE_VALUES);
    writeTable(0x11, annexK::STD_AC_CHROMINANCE_NRCODES, annexK::STD_AC_CHROMINANCE_VALUES);
}

void JPGEncoder::writeSOS() {
    writeWord(0xFFDA);
    writeWord(12);
    writeByte(3);
    // Component id, then DC table (high nibble) and AC table (low nibble).
    writeByte(1);
    writeByte(0x00);
    writeByte(2);
    writeByte(0x11);
    writeByte(3);
    writeByte(0x11);
    writeByte(0);    // spectral selection start
    writeByte(0x3F); // spectral selection end
    writeByte(0);    // successive approximation
}

void JPGEncoder::RGB2YUV(const platform::BitmapData& image, int32_t top) {
    int32_t width = image.width();
    int32_t height = image.height();
    size_t stride = _pixels.size() / 8;
    for (int32_t y = 0; y < 8; ++y) {
        uint32_t* out = _pixels.data() + size_t(y) * stride;
        if (top + y >= height) {
            std::fill(out, out + stride, 0u);
            continue;
        }
        const auto* row = reinterpret_cast<const uint32_t*>(image.rowData(top + y));
        uint32_t alphas = 0xFF000000u;
        for (int32_t x = 0; x < width; ++x)
            alphas &= row[x];
        if (alphas == 0xFF000000u) {
            std::memcpy(out, row, size_t(width) * 4);
        } else {
            // The same straight colour getPixel32 would give: the bitmap stores
            // premultiplied pixels, and a fully transparent one reads black.
            for (int32_t x = 0; x < width; ++x)
                out[x] = platform::BitmapData::unpremultiply(row[x]);
        }
        std::fill(out + width, out + stride, 0u);
    }
}

// Inlined into the scan loop so that the bit writer's state stays in registers.
[[gnu::always_inline]] inline int32_t JPGEncoder::processDU(BitWriter::Burst& out, const int32_t* DU,
                                                            int32_t lanes, uint64_t nonZero, int32_t dc,
                                                            const CodeTable& dcCodes,
                                                            const CodeTable& acCodes) {
    const BitString& EOB = acCodes[0x00];
    const BitString& M16zeroes = acCodes[0xF0];
    const uint8_t* category = _category + CATEGORY_ZERO;
    const BitString* bitcode = _bitcode + CATEGORY_ZERO;

    // Each code and its additional bits leave in one write (at most 16 + 15 bits).
    auto writeValue = [&out, bitcode](const BitString& code, int32_t value, int32_t size) {
        out.put((uint32_t(code.val) << size) | uint32_t(bitcode[value].val), code.len + size);
    };

    int32_t DC = DU[0];
    int32_t diff = DC - dc;
    if (diff == 0) {
        writeBits(out, dcCodes[0]);
    } else {
        int32_t size = category[diff];
        writeValue(dcCodes[size_t(size)], diff, size);
    }

    uint64_t remaining = nonZero & ~uint64_t(1);
    if (remaining == 0) {
        writeBits(out, EOB);
        return DC;
    }
    int32_t previous = 0;
    while (remaining != 0) {
        int32_t position = __builtin_ctzll(remaining);
        remaining &= remaining - 1;
        int32_t zeros = position - previous - 1;
        previous = position;
        for (; zeros >= 16; zeros -= 16)
            writeBits(out, M16zeroes);
        int32_t value = DU[lanes * position];
        int32_t size = category[value];
        writeValue(acCodes[size_t(zeros * 16 + size)], value, size);
    }
    // A block whose last coefficient is non-zero needs no end-of-block code.
    if (previous != 63)
        writeBits(out, EOB);
    return DC;
}

// Built twice: with BMI2's flag-free shifts where the processor has them.
__attribute__((target_clones("arch=x86-64-v3", "default"))) void
JPGEncoder::writeScan(const platform::BitmapData& image) {
    int32_t width = image.width();
    int32_t height = image.height();
    int32_t blockColumns = (width + 7) / 8;
    int32_t lanes = groupMCUs();
    int32_t groups = (blockColumns + lanes - 1) / lanes;
    size_t stride = size_t(groups) * 8 * size_t(lanes);
    _pixels.assign(8 * stride, 0);
    image.flush();

    _bits.begin(*_byteout);
    int32_t DCY = 0;
    int32_t DCU = 0;
    int32_t DCV = 0;
    for (int32_t top = 0; top < height; top += 8) {
        RGB2YUV(image, top);
        for (int32_t group = 0; group < groups; ++group) {
            forwardDCTGroup(_pixels.data() + size_t(group) * 8 * size_t(lanes), stride, _fdtbl_Y.data(),
                            _fdtbl_UV.data(), _DU);
            int32_t mcus = std::min(lanes, blockColumns - group * lanes);
            _bits.reserve();
            BitWriter::Burst out(_bits);
            for (int32_t m = 0; m < mcus; ++m) {
                DCY = processDU(out, _DU.DU[0] + m, lanes, _DU.nonZero[0][m], DCY, _YDC_HT, _YAC_HT);
                DCU = processDU(out, _DU.DU[1] + m, lanes, _DU.nonZero[1][m], DCU, _UVDC_HT, _UVAC_HT);
                DCV = processDU(out, _DU.DU[2] + m, lanes, _DU.nonZero[2][m], DCV, _UVDC_HT, _UVAC_HT);
            }
        }
    }
    _bits.finish();
}

std::shared_ptr<platform::ByteArray> JPGEncoder::encode(const platform::BitmapData& image) {
    _byteout = std::make_shared<platform::ByteArray>();
    if (image.isDisposed())
        return _byteout;

    writeWord(0xFFD8);
    writeAPP0();
    writeDQT();
    writeSOF0(image.width(), image.height());
    writeDHT();
    writeSOS();
    writeScan(image);
    // The end-of-image marker goes straight to the output, never stuffed.
    writeWord(0xFFD9);
    return _byteout;
}

} // namespace jpeg
