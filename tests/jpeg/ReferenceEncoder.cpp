/*
 * A self-contained baseline JPEG encoder built from the Annex K tables. Its constructor turns a
 * quality value into quantisation tables, scaled DCT divisors and Huffman and magnitude lookups.
 * encode then writes SOI, APP0, one DQT with both tables, SOF0 for three unsubsampled components,
 * one DHT with four standard tables and SOS, then the entropy-coded data and EOI. Each 8×8 block
 * passes through rgb2yuv, two sets of pass calls, quantisation and processDU. processDU writes
 * bits through writeBits, which packs them most significant first and inserts a zero after each FF
 * byte. The output buffer, bit position and block buffers are members shared by these calls, so
 * one Reference serves one encode at a time.
 */
#include "ReferenceEncoder.h"

#include "jpeg/AnnexKTables.h"
#include "platform/core/NumberConversions.h"

#include <cmath>
#include <map>

namespace jpegtest {

namespace {

struct Code {
    int32_t len = 0;
    int32_t val = 0;
};

class Reference {
  public:
    // Quality is clamped to (0, 100], with non-positive values becoming 1. The scale is 5000 / q
    // below 50 and 200 - 2q from 50 up: q 25 gives 200, q 75 gives 50 and q 100 gives 0.
    explicit Reference(double quality) {
        if (quality <= 0)
            quality = 1;
        if (quality > 100)
            quality = 100;
        int32_t scale =
            quality < 50 ? platform::toInt32(5000 / quality) : platform::toInt32(200 - quality * 2);
        using namespace jpeg::annexK;
        YDC = huffman(STD_DC_LUMINANCE_NRCODES.data(), STD_DC_LUMINANCE_VALUES.data());
        UVDC = huffman(STD_DC_CHROMINANCE_NRCODES.data(), STD_DC_CHROMINANCE_VALUES.data());
        YAC = huffman(STD_AC_LUMINANCE_NRCODES.data(), STD_AC_LUMINANCE_VALUES.data());
        UVAC = huffman(STD_AC_CHROMINANCE_NRCODES.data(), STD_AC_CHROMINANCE_VALUES.data());
        // Category s covers magnitudes 2^(s-1)..2^s - 1. A positive value codes as itself in s
        // bits and a negative one as 2^s - 1 + v. For example, -5 is category 3 with bits 010, the
        // inverse of BitReader::value.
        for (int32_t s = 1; s <= 15; ++s) {
            int32_t lower = 1 << (s - 1), upper = 1 << s;
            for (int32_t v = lower; v < upper; ++v) {
                categoryOf(v) = s;
                bitcodeOf(v) = {s, v};
            }
            for (int32_t v = -(upper - 1); v <= -lower; ++v) {
                categoryOf(v) = s;
                bitcodeOf(v) = {s, upper - 1 + v};
            }
        }
        // Per-frequency scale factors of the AAN DCT in pass: a[0] and a[4] are 1, and the others
        // are √2·cos(kπ/16).
        const double a[8] = {1, 1.387039845, 1.306562965, 1.175875602,
                             1, 0.785694958, 0.5411961,   0.275899379};
        for (int32_t i = 0; i < 64; ++i) {
            double t = std::floor((K1_LUMINANCE_QUANT[i] * double(scale) + 50) / 100.0);
            // Quantisers are stored in zig-zag order, ready to write into the DQT, and clamped to
            // 1..255; at scale 0 every entry becomes 1.
            YTable[ZIG_ZAG[i]] = t < 1 ? 1 : (t > 255 ? 255 : t);
            t = std::floor((K2_CHROMINANCE_QUANT[i] * double(scale) + 50) / 100.0);
            UVTable[ZIG_ZAG[i]] = t < 1 ? 1 : (t > 255 ? 255 : t);
        }
        for (int32_t r = 0; r < 8; ++r)
            for (int32_t c = 0; c < 8; ++c) {
                int32_t i = 8 * r + c;
                // Folds the quantiser, the row and column DCT scale factors and the overall factor
                // 8 into one multiplier per natural-order position, so quantising costs one
                // multiply.
                fdtblY[i] = 1.0 / (((YTable[ZIG_ZAG[i]] * a[r]) * a[c]) * 8);
                fdtblUV[i] = 1.0 / (((UVTable[ZIG_ZAG[i]] * a[r]) * a[c]) * 8);
            }
    }

    std::vector<uint8_t> encode(const platform::BitmapData& image) {
        using namespace jpeg::annexK;
        out.clear();
        word(0xFFD8);
        for (int32_t b : {0xFF, 0xE0, 0, 16, 0x4A, 0x46, 0x49, 0x46, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0})
            out.push_back(uint8_t(b));
        word(0xFFDB);
        // 132 is the 2-byte length plus two tables of 1 id byte and 64 values each.
        word(132);
        out.push_back(0);
        for (double q : YTable)
            out.push_back(uint8_t(platform::toInt32(q)));
        out.push_back(1);
        for (double q : UVTable)
            out.push_back(uint8_t(platform::toInt32(q)));
        word(0xFFC0);
        // 17 is 2 length bytes, 1 precision byte, 4 size bytes, 1 count byte and 3 bytes for each
        // of 3 components.
        word(17);
        out.push_back(8);
        word(image.height());
        word(image.width());
        // Components 1, 2 and 3 are all sampled 1×1; component 1 uses quantisation table 0, and
        // components 2 and 3 use table 1.
        for (int32_t b : {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1})
            out.push_back(uint8_t(b));
        word(0xFFC4);
        // 0x01A2 is 418: 2 length bytes, two DC tables of 1 + 16 + 12 bytes and two AC tables of 1
        // + 16 + 162 bytes.
        word(0x01A2);
        table(0x00, STD_DC_LUMINANCE_NRCODES.data(), STD_DC_LUMINANCE_VALUES.data(), 12);
        table(0x10, STD_AC_LUMINANCE_NRCODES.data(), STD_AC_LUMINANCE_VALUES.data(), 162);
        table(0x01, STD_DC_CHROMINANCE_NRCODES.data(), STD_DC_CHROMINANCE_VALUES.data(), 12);
        table(0x11, STD_AC_CHROMINANCE_NRCODES.data(), STD_AC_CHROMINANCE_VALUES.data(), 162);
        // SOS length 12 for three components: component 1 uses Huffman tables 0/0, and components
        // 2 and 3 use 1/1. The spectral range is 0..63, with no successive approximation.
        for (int32_t b : {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0x11, 3, 0x11, 0, 0x3F, 0})
            out.push_back(uint8_t(b));

        bytenew = 0;
        bytepos = 7;
        // Each component's DC predictor starts at zero and is carried from block to block through
        // processDU's return value.
        double DCY = 0, DCU = 0, DCV = 0;
        for (int32_t top = 0; top < image.height(); top += 8)
            for (int32_t left = 0; left < image.width(); left += 8) {
                rgb2yuv(image, left, top);
                DCY = processDU(YDU, fdtblY, DCY, YDC, YAC);
                DCU = processDU(UDU, fdtblUV, DCU, UVDC, UVAC);
                DCV = processDU(VDU, fdtblUV, DCV, UVDC, UVAC);
            }
        // A partly filled byte is padded with 1 bits from bytepos down: bytepos 4 leaves 5 bits,
        // written as 11111.
        if (bytepos < 7) {
            Code fill{bytepos + 1, (1 << (bytepos + 1)) - 1};
            writeBits(fill);
        }
        word(0xFFD9);
        return out;
    }

  private:
    // Same canonical assignment as in readScan, but keyed by symbol so encoding can look up a
    // symbol's code.
    static std::map<int32_t, Code> huffman(const int32_t* counts, const int32_t* symbols) {
        std::map<int32_t, Code> codes;
        int32_t code = 0, index = 0;
        for (int32_t k = 1; k <= 16; ++k) {
            for (int32_t j = 0; j < counts[k]; ++j)
                codes[symbols[index++]] = {k, code++};
            code *= 2;
        }
        return codes;
    }

    void word(int32_t v) {
        out.push_back(uint8_t((v >> 8) & 0xFF));
        out.push_back(uint8_t(v & 0xFF));
    }

    // n must equal the sum of counts[1..16], since it sets how many symbol bytes follow the
    // counts.
    void table(int32_t id, const int32_t* counts, const int32_t* symbols, int32_t n) {
        out.push_back(uint8_t(id));
        for (int32_t k = 1; k <= 16; ++k)
            out.push_back(uint8_t(counts[k]));
        for (int32_t i = 0; i < n; ++i)
            out.push_back(uint8_t(symbols[i]));
    }

    // bytepos is the next free bit in bytenew, 7 being the top. Each complete byte is emitted, and
    // an FF byte is followed by a stuffed 00.
    void writeBits(const Code& c) {
        int32_t posval = c.len - 1;
        while (posval >= 0) {
            if (c.val & (1 << posval))
                bytenew |= 1 << bytepos;
            --posval;
            --bytepos;
            if (bytepos < 0) {
                out.push_back(uint8_t(bytenew));
                if (bytenew == 0xFF)
                    out.push_back(0);
                bytepos = 7;
                bytenew = 0;
            }
        }
    }

    // Alpha is ignored. Y is shifted down by 128, while U and V already centre on zero.
    void rgb2yuv(const platform::BitmapData& image, int32_t left, int32_t top) {
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                uint32_t p = image.getPixel32(left + x, top + y);
                double R = (p >> 16) & 0xFF, G = (p >> 8) & 0xFF, B = p & 0xFF;
                int32_t i = 8 * y + x;
                YDU[i] = ((0.299 * R + 0.587 * G) + 0.114 * B) - 128;
                UDU[i] = ((-0.16874 * R) + (-0.33126 * G)) + 0.5 * B;
                VDU[i] = ((0.5 * R) + (-0.41869 * G)) + (-0.08131 * B);
            }
    }

    // One 8-point AAN forward DCT, in place, on elements o, o + s, ..., o + 7s: s is 1 for a row
    // and 8 for a column. The outputs carry the a[] scale factors, which fdtbl removes.
    static void pass(double* data, int32_t o, int32_t s) {
        double t0 = data[o] + data[o + 7 * s], t7 = data[o] - data[o + 7 * s];
        double t1 = data[o + s] + data[o + 6 * s], t6 = data[o + s] - data[o + 6 * s];
        double t2 = data[o + 2 * s] + data[o + 5 * s], t5 = data[o + 2 * s] - data[o + 5 * s];
        double t3 = data[o + 3 * s] + data[o + 4 * s], t4 = data[o + 3 * s] - data[o + 4 * s];
        double t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
        data[o] = t10 + t11;
        data[o + 4 * s] = t10 - t11;
        double z1 = (t12 + t13) * 0.707106781;
        data[o + 2 * s] = t13 + z1;
        data[o + 6 * s] = t13 - z1;
        t10 = t4 + t5;
        t11 = t5 + t6;
        t12 = t6 + t7;
        double z5 = (t10 - t12) * 0.382683433;
        double z2 = 0.5411961 * t10 + z5;
        double z4 = 1.306562965 * t12 + z5;
        double z3 = t11 * 0.707106781;
        double z11 = t7 + z3, z13 = t7 - z3;
        data[o + 5 * s] = z13 + z2;
        data[o + 3 * s] = z13 - z2;
        data[o + s] = z11 + z4;
        data[o + 7 * s] = z11 - z4;
    }

    double processDU(double* CDU, const double* fdtbl, double DC, std::map<int32_t, Code>& HTDC,
                     std::map<int32_t, Code>& HTAC) {
        Code EOB = HTAC[0x00], M16zeroes = HTAC[0xF0];
        for (int32_t r = 0; r < 8; ++r)
            pass(CDU, 8 * r, 1);
        for (int32_t c = 0; c < 8; ++c)
            pass(CDU, c, 8);
        for (int32_t i = 0; i < 64; ++i)
            CDU[i] = std::floor(CDU[i] * fdtbl[i] + 0.5);
        for (int32_t i = 0; i < 64; ++i)
            DU[jpeg::annexK::ZIG_ZAG[i]] = CDU[i];
        // Codes the DC value as the difference from the previous block of the same component. The
        // new DC is returned to become the next predictor.
        int32_t diff = platform::toInt32(DU[0] - DC);
        DC = DU[0];
        if (diff == 0) {
            writeBits(HTDC[0]);
        } else {
            writeBits(HTDC[categoryOf(diff)]);
            writeBits(bitcodeOf(diff));
        }
        // end0pos is the last nonzero AC coefficient in zig-zag order; if it is 0, every AC value
        // is zero and the block is only EOB.
        int32_t end0pos = 63;
        while (end0pos > 0 && DU[end0pos] == 0)
            --end0pos;
        if (end0pos == 0) {
            writeBits(EOB);
            return DC;
        }
        int32_t i = 1;
        while (i <= end0pos) {
            int32_t startpos = i;
            while (DU[i] == 0 && i <= end0pos)
                ++i;
            int32_t nrzeroes = i - startpos;
            // A run of 16 or more zeros emits one ZRL per full 16 and keeps the rest: a run of 20
            // becomes ZRL and then run 4.
            if (nrzeroes >= 16) {
                for (int32_t n = 1; n <= nrzeroes / 16; ++n)
                    writeBits(M16zeroes);
                nrzeroes &= 0xF;
            }
            int32_t v = platform::toInt32(DU[i]);
            // at throws if the run/category symbol has no code in the table.
            writeBits(HTAC.at(nrzeroes * 16 + categoryOf(v)));
            writeBits(bitcodeOf(v));
            ++i;
        }
        // A block whose coefficient 63 is nonzero ends without EOB.
        if (end0pos != 63)
            writeBits(EOB);
        return DC;
    }

    double YTable[64]{}, UVTable[64]{}, fdtblY[64]{}, fdtblUV[64]{};
    std::map<int32_t, Code> YDC, UVDC, YAC, UVAC;
    // Indexed by 32767 + v.
    std::vector<int32_t> categoryTable = std::vector<int32_t>(65535, 0);
    std::vector<Code> bitcodeTable = std::vector<Code>(65535);
    int32_t& categoryOf(int32_t v) { return categoryTable.at(size_t(32767 + v)); }
    Code& bitcodeOf(int32_t v) { return bitcodeTable.at(size_t(32767 + v)); }
    double DU[64]{}, YDU[64]{}, UDU[64]{}, VDU[64]{};
    int32_t bytenew = 0, bytepos = 7;
    std::vector<uint8_t> out;
};

} // namespace

// A fresh Reference per call, so no bit buffer or DC state carries over between encodes.
std::vector<uint8_t> referenceEncode(const platform::BitmapData& image, double quality) {
    return Reference(quality).encode(image);
}

} // namespace jpegtest
