/*
 * Helpers shared by the JPEG tests: decoding a file with libjpeg, measuring the pixel error
 * against the source bitmap, finding header markers, reading the entropy-coded scan back with the
 * standard Huffman tables, and building repeatable test bitmaps. decodeWithLibjpeg turns libjpeg's
 * fatal errors into a setjmp return and collects warnings through a custom error manager. readScan
 * locates SOF0 with findMarker and walks separately to SOS. It then removes byte stuffing and
 * decodes every block through a BitReader, using code maps built by codesOf. The bitmap generators
 * seed std::mt19937 from the caller, so the same seed gives the same pixels.
 */
#include "JpegTestSupport.h"

#include "jpeg/AnnexKTables.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace jpegtest {

std::vector<uint8_t> bytesOf(const platform::ByteArray& bytes) {
    return bytes.bytes();
}

namespace {

// base must stay the first member, because libjpeg only holds the jpeg_error_mgr pointer and the
// callbacks cast it back to ErrorManager.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    std::vector<std::string>* warnings;
};

// Replaces libjpeg's default error_exit, which exits the process, with a jump back to the setjmp
// in decodeWithLibjpeg.
void onError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Non-negative levels are trace output and are dropped. warnings must point at live storage before
// decoding starts.
void onMessage(j_common_ptr info, int level) {
    // Level -1 is a warning, such as corrupt data that the decoder worked around.
    if (level < 0) {
        char text[JMSG_LENGTH_MAX];
        info->err->format_message(info, text);
        reinterpret_cast<ErrorManager*>(info->err)->warnings->push_back(text);
    }
}

} // namespace

Decoded decodeWithLibjpeg(const std::vector<uint8_t>& file) {
    Decoded result;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.emit_message = onMessage;
    errors.warnings = &result.warnings;
    // setjmp returns nonzero only when onError jumps here. The message is formatted from the error
    // code libjpeg left in the error manager, then the decompressor is released.
    if (setjmp(errors.jump)) {
        char text[JMSG_LENGTH_MAX];
        info.err->format_message(reinterpret_cast<j_common_ptr>(&info), text);
        result.error = text;
        jpeg_destroy_decompress(&info);
        return result;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    // Forcing RGB output gives three bytes per pixel whether the file holds YCbCr or grayscale.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    result.width = int32_t(info.output_width);
    result.height = int32_t(info.output_height);
    result.rgb.resize(size_t(result.width) * size_t(result.height) * 3);
    // Reads one scanline per call, each written at its own offset in the packed RGB buffer.
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = result.rgb.data() + size_t(info.output_scanline) * size_t(result.width) * 3;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    result.ok = true;
    return result;
}

// Indexes the decoded pixels by the source's coordinates, so the decoded image must be at least as
// large as the source. The mean is taken over every channel. For example, a 2×1 source with one
// channel off by 6 gives max 6 and mean 1.
PixelError compareWithSource(const Decoded& decoded, const platform::BitmapData& source) {
    PixelError error;
    double total = 0;
    for (int32_t y = 0; y < source.height(); ++y)
        for (int32_t x = 0; x < source.width(); ++x) {
            uint32_t p = source.getPixel32(x, y);
            const uint8_t* d = decoded.rgb.data() + (size_t(y) * size_t(decoded.width) + size_t(x)) * 3;
            int32_t channels[3] = {int32_t((p >> 16) & 0xFF), int32_t((p >> 8) & 0xFF), int32_t(p & 0xFF)};
            for (int32_t c = 0; c < 3; ++c) {
                int32_t diff = std::abs(channels[c] - int32_t(d[c]));
                error.max = std::max(error.max, diff);
                total += diff;
            }
        }
    error.mean = total / (double(source.width()) * source.height() * 3);
    return error;
}

// Each segment's length field counts its own two bytes but not the marker, hence the step of 2
// plus the length. For example, SOI followed by an APP0 of length 16 puts the next marker at
// offset 20. The walk stops at SOS (0xDA), because entropy-coded data does not follow the segment
// layout.
int64_t findMarker(const std::vector<uint8_t>& file, uint8_t code) {
    // Walk the segments from SOI; stop at the scan.
    size_t at = 2;
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        if (file[at + 1] == code)
            return int64_t(at);
        if (file[at + 1] == 0xDA)
            return -1;
        at += 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    }
    return -1;
}

namespace {

using CodeMap = std::map<std::pair<int32_t, int32_t>, int32_t>; // (length, code) -> symbol

// Canonical Huffman assignment: codes of one length are consecutive, and the code is doubled when
// moving to the next length. With one code of length 2 and two of length 3, the codes are 00, then
// 010 and 011. The key pairs the length with the code, so that 0 and 00 stay distinct.
CodeMap codesOf(const int32_t* counts, const int32_t* symbols) {
    CodeMap map;
    int32_t code = 0, index = 0;
    for (int32_t length = 1; length <= 16; ++length) {
        for (int32_t j = 0; j < counts[length]; ++j)
            map[{length, code++}] = symbols[index++];
        code <<= 1;
    }
    return map;
}

// Reads unstuffed scan bits most significant first and throws once the data runs out, so a
// truncated scan ends as an error, not an overread.
class BitReader {
  public:
    explicit BitReader(const std::vector<uint8_t>& data) : m_data(data) {}
    int32_t bit() {
        if (m_position >= m_data.size() * 8)
            throw std::runtime_error("scan ends inside a block");
        int32_t value = (m_data[m_position / 8] >> (7 - m_position % 8)) & 1;
        ++m_position;
        return value;
    }
    // Grows the code one bit at a time until some (length, code) pair matches. A canonical code is
    // prefix-free, so the first match is the symbol.
    int32_t decode(const CodeMap& codes) {
        int32_t code = 0;
        for (int32_t length = 1; length <= 16; ++length) {
            code = code << 1 | bit();
            auto found = codes.find({length, code});
            if (found != codes.end())
                return found->second;
        }
        throw std::runtime_error("no such code");
    }
    // JPEG's signed magnitude: a leading 1 bit means the bits are the value itself. Otherwise the
    // value is bits - (2^size - 1), so size 3 reads 101 as 5 and 010 as -5.
    int32_t value(int32_t size) {
        int32_t bits = 0;
        for (int32_t i = 0; i < size; ++i)
            bits = bits << 1 | bit();
        return bits >= (1 << (size - 1)) ? bits : bits - (1 << size) + 1;
    }
    size_t remaining() const { return m_data.size() * 8 - m_position; }

  private:
    // Holds a reference only: the vector must outlive the reader.
    const std::vector<uint8_t>& m_data;
    size_t m_position = 0;
};

} // namespace

Scan readScan(const std::vector<uint8_t>& file) {
    Scan scan;
    // findMarker returns -1 once it reaches SOS, so the SOS offset comes from the separate walk
    // below.
    int64_t sof = findMarker(file, 0xC0);
    int64_t sos = -1;
    for (size_t at = 2; at + 4 <= file.size() && file[at] == 0xFF;
         at += 2 + (size_t(file[at + 2]) << 8 | file[at + 3]))
        if (file[at + 1] == 0xDA) {
            sos = int64_t(at);
            break;
        }
    if (sof < 0 || sos < 0) {
        scan.error = "missing SOF0 or SOS";
        return scan;
    }
    // SOF0 layout after the marker is length (2 bytes), precision (1), height (2), width (2).
    int32_t height = file[size_t(sof) + 5] << 8 | file[size_t(sof) + 6];
    int32_t width = file[size_t(sof) + 7] << 8 | file[size_t(sof) + 8];
    size_t start = size_t(sos) + 2 + (size_t(file[size_t(sos) + 2]) << 8 | file[size_t(sos) + 3]);

    std::vector<uint8_t> data;
    size_t at = start;
    // FF 00 is a stuffed FF data byte. Any other FF begins a marker and ends the scan, including a
    // restart marker.
    for (; at < file.size(); ++at) {
        if (file[at] != 0xFF) {
            data.push_back(file[at]);
            continue;
        }
        if (at + 1 < file.size() && file[at + 1] == 0x00) {
            data.push_back(0xFF);
            ++at;
            continue;
        }
        break;
    }
    scan.raw.assign(file.begin() + int64_t(start), file.begin() + int64_t(at));
    // Scan data must end at an FF D9 that forms the file's last two bytes. The size check runs
    // first, so file[at + 1] is only read when it exists.
    if (at + 2 != file.size() || file[at + 1] != 0xD9) {
        scan.error = "scan not followed by FF D9 at the end of the file";
        return scan;
    }

    using namespace jpeg::annexK;
    CodeMap dc[2] = {codesOf(STD_DC_LUMINANCE_NRCODES.data(), STD_DC_LUMINANCE_VALUES.data()),
                     codesOf(STD_DC_CHROMINANCE_NRCODES.data(), STD_DC_CHROMINANCE_VALUES.data())};
    CodeMap ac[2] = {codesOf(STD_AC_LUMINANCE_NRCODES.data(), STD_AC_LUMINANCE_VALUES.data()),
                     codesOf(STD_AC_CHROMINANCE_NRCODES.data(), STD_AC_CHROMINANCE_VALUES.data())};
    BitReader reader(data);
    // Assumes one Y, one Cb and one Cr block per 8×8 MCU, with partial edge blocks rounded up. A
    // 37×21 image gives 5 × 3 × 3 = 45 blocks.
    int64_t blocks = int64_t((width + 7) / 8) * ((height + 7) / 8) * 3;
    try {
        for (int64_t b = 0; b < blocks; ++b) {
            int32_t table = b % 3 == 0 ? 0 : 1;
            int32_t size = reader.decode(dc[table]);
            std::ostringstream line;
            // A DC size of 0 means a difference of zero with no extra bits to read.
            line << "DC " << (size == 0 ? 0 : reader.value(size)) << " |";
            int32_t k = 1;
            // k is the zig-zag index of the next AC coefficient. EOB ends the block early, ZRL
            // skips 16 zeros, and run/size skips run zeros plus one coded value.
            while (k < 64) {
                int32_t symbol = reader.decode(ac[table]);
                if (symbol == 0x00) {
                    line << " EOB";
                    break;
                }
                if (symbol == 0xF0) {
                    line << " ZRL";
                    k += 16;
                    continue;
                }
                int32_t run = symbol >> 4, bits = symbol & 15;
                // The AC value bits are consumed to stay in step, but only run/size is recorded.
                reader.value(bits);
                line << ' ' << run << '/' << bits;
                k += run + 1;
            }
            // Reaching exactly 64 without EOB is valid when the last coefficient is nonzero;
            // anything past 64 overran the block.
            if (k > 64)
                throw std::runtime_error("block runs past position 63");
            scan.blocks.push_back(line.str());
        }
    } catch (const std::exception& e) {
        scan.error = e.what();
        return scan;
    }
    // Bits left after the last block are the padding of the final byte. For example, a last block
    // ending 5 bits into a byte leaves fillBits 3, and each of those bits must be 1 for
    // fillAllOnes to stay true.
    scan.fillBits = int32_t(reader.remaining());
    while (reader.remaining() > 0)
        if (reader.bit() == 0)
            scan.fillAllOnes = false;
    scan.ok = true;
    return scan;
}

// Every pixel is computed from sine and cosine shading of its normalised position plus Gaussian
// grain (σ 3), rounded and clamped to 0..255, with alpha always 0xFF.
std::shared_ptr<platform::BitmapData> photoLike(int32_t width, int32_t height, uint32_t seed) {
    // Smooth shapes, soft shading and a little sensor noise: content that codes like
    // a photograph rather than like pure noise or flat paint.
    auto bitmap = platform::BitmapData::create(width, height, false, 0xFF000000);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    double fx = 2 + 6 * unit(random), fy = 2 + 6 * unit(random), phase = 6.28 * unit(random);
    std::normal_distribution<double> grain(0, 3);
    // Rows are written straight into pixel memory between flush and markDirty, while the other
    // generators go through setPixel32.
    bitmap->flush();
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap->mutableRowData(y));
        for (int32_t x = 0; x < width; ++x) {
            double u = double(x) / width, v = double(y) / height;
            double light = 0.5 + 0.5 * std::sin(fx * u * 3.1416 + phase) * std::cos(fy * v * 3.1416);
            double r = 40 + 180 * light * (1 - v) + 30 * std::sin(37 * u * v);
            double g = 60 + 150 * (0.6 * light + 0.4 * u);
            double b = 50 + 160 * (1 - light) * v + 20 * std::cos(23 * u);
            auto channel = [&](double c) {
                return uint32_t(std::clamp(std::lround(c + grain(random)), 0L, 255L));
            };
            row[x] = 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
        }
    }
    bitmap->markDirty();
    return bitmap;
}

// Draws 32 random bits per pixel; unless opaque, the alpha byte is random too and the bitmap is
// created transparent.
std::shared_ptr<platform::BitmapData> noise(int32_t width, int32_t height, uint32_t seed, bool opaque) {
    auto bitmap = platform::BitmapData::create(width, height, !opaque, 0xFF000000);
    std::mt19937 random(seed);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            bitmap->setPixel32(x, y, uint32_t(random()) | (opaque ? 0xFF000000u : 0));
    return bitmap;
}

// Red rises left to right, green top to bottom, and blue falls with their average. The max(1, ...)
// keeps a width or height of 1 from dividing by zero; such an edge is 0.
std::shared_ptr<platform::BitmapData> gradient(int32_t width, int32_t height) {
    auto bitmap = platform::BitmapData::create(width, height, false, 0xFF000000);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t r = uint32_t(255 * x / std::max(1, width - 1));
            uint32_t g = uint32_t(255 * y / std::max(1, height - 1));
            uint32_t b = uint32_t(255 - (r + g) / 2);
            bitmap->setPixel32(x, y, 0xFF000000u | r << 16 | g << 8 | b);
        }
    return bitmap;
}

// The bitmap is created transparent whenever the alpha byte is anything but 0xFF.
std::shared_ptr<platform::BitmapData> flat(int32_t width, int32_t height, uint32_t argb) {
    return platform::BitmapData::create(width, height, (argb >> 24) != 0xFF, argb);
}

} // namespace jpegtest
