// Encodes a PNG with our JPGEncoder, or times our encoder beside libjpeg-turbo.
//
//   bench_jpeg_encode INPUT.png QUALITY OUTPUT.jpg   encode one file
//   bench_jpeg_encode --benchmark [INPUT.png]        time both encoders
//
// The benchmark runs both encoders in this process at equivalent settings:
// quality 100, no chroma subsampling, baseline, standard Huffman tables without
// optimisation, libjpeg-turbo once with its float DCT and once with its default
// integer DCT. It prints the best time of several runs of each and the ratios.
// Without an input it uses two generated pictures: a 320 x 330 snapshot of a
// painted colouring page and a 4095 x 4095 photograph-like picture.

#include "jpeg/ForwardDCT.h"
#include "jpeg/JPGEncoder.h"
#include "platform/bitmap/BitmapData.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>
#include <png.h>

namespace {

using platform::BitmapData;

// Allocation counting for the memory figures; only while g_counting is set.
bool g_counting = false;
size_t g_allocations = 0;
size_t g_allocatedBytes = 0;

} // namespace

// The replaced operator new takes its memory from malloc, so freeing it is right;
// GCC cannot see that once the standard allocators are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    if (g_counting) {
        ++g_allocations;
        g_allocatedBytes += size;
    }
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    std::free(block);
}

namespace {

std::shared_ptr<BitmapData> readPng(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, image.message);
        return nullptr;
    }
    image.format = PNG_FORMAT_ARGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        std::fprintf(stderr, "cannot decode %s: %s\n", path, image.message);
        return nullptr;
    }
    if (image.width < 1 || image.height < 1 || image.width > uint32_t(BitmapData::MAX_SIDE) ||
        image.height > uint32_t(BitmapData::MAX_SIDE) ||
        int64_t(image.width) * image.height > BitmapData::MAX_PIXELS) {
        std::fprintf(stderr, "%s: %u x %u is larger than a bitmap can be\n", path, image.width, image.height);
        return nullptr;
    }
    auto bitmap = BitmapData::create(int32_t(image.width), int32_t(image.height), true, 0);
    bitmap->flush();
    for (uint32_t y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap->mutableRowData(int32_t(y)));
        const uint8_t* source = pixels.data() + size_t(y) * image.width * 4;
        for (uint32_t x = 0; x < image.width; ++x) {
            const uint8_t* p = source + size_t(x) * 4;
            uint32_t argb = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            row[x] = BitmapData::premultiply(argb);
        }
    }
    bitmap->markDirty();
    return bitmap;
}

// White paper, a few dozen soft-edged strokes of flat colour and black line art:
// what the paint screen's snapshot looks like.
std::shared_ptr<BitmapData> snapshotLike(int32_t width, int32_t height) {
    auto bitmap = BitmapData::create(width, height, false, 0xFFFFFFFF);
    std::mt19937 random(42);
    const uint32_t palette[] = {0xFFE53935, 0xFF1E88E5, 0xFF43A047, 0xFFFDD835, 0xFF8E24AA, 0xFFFB8C00};
    for (int32_t stroke = 0; stroke < 40; ++stroke) {
        uint32_t colour = palette[random() % 6];
        double x = random() % width, y = random() % height;
        double angle = (random() % 628) / 100.0;
        int32_t size = 2 << (random() % 3);
        for (int32_t step = 0; step < 60; ++step) {
            angle += ((int32_t(random() % 100) - 50) / 400.0);
            x += 2 * std::cos(angle);
            y += 2 * std::sin(angle);
            for (int32_t dy = -size; dy <= size; ++dy)
                for (int32_t dx = -size; dx <= size; ++dx)
                    if (std::abs(dx) + std::abs(dy) <= size) // a diamond tip
                        bitmap->setPixel32(int32_t(x) + dx, int32_t(y) + dy, colour);
        }
    }
    // Line art: circles and a wavy horizon of two-pixel black lines.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            double r1 = std::hypot(x - width * 0.3, y - height * 0.35);
            double r2 = std::hypot(x - width * 0.7, y - height * 0.6);
            double wave = height * 0.8 + 10 * std::sin(x / 15.0);
            if (std::abs(r1 - 60) < 1.2 || std::abs(r2 - 45) < 1.2 || std::abs(y - wave) < 1.2)
                bitmap->setPixel32(x, y, 0xFF000000);
        }
    return bitmap;
}

// Smooth shading, shapes with soft edges, texture and sensor noise.
std::shared_ptr<BitmapData> photographLike(int32_t width, int32_t height) {
    auto bitmap = BitmapData::create(width, height, false, 0xFF000000);
    std::mt19937 random(7);
    std::normal_distribution<double> grain(0, 2.5);
    std::vector<double> noiseTable(4096);
    for (double& n : noiseTable)
        n = grain(random);
    bitmap->flush();
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(bitmap->mutableRowData(y));
        double v = double(y) / height;
        for (int32_t x = 0; x < width; ++x) {
            double u = double(x) / width;
            double light = 0.5 + 0.5 * std::sin(9 * u + 2 * std::sin(7 * v)) * std::cos(6 * v);
            double texture = 12 * std::sin(u * 700 + 3 * std::sin(v * 300)) * std::sin(v * 500);
            double sky = v < 0.4 ? 1 - v : 0.3;
            double r = 30 + 190 * light * sky + texture;
            double g = 50 + 140 * (0.5 * light + 0.5 * u) + 0.6 * texture;
            double b = 60 + 170 * (1 - light) * v + 25 * std::cos(40 * u);
            size_t n = size_t(x * 7 + y * 13) & 4095;
            auto channel = [&](double c, size_t k) {
                return uint32_t(std::clamp(std::lround(c + noiseTable[(n + k) & 4095]), 0L, 255L));
            };
            row[x] = 0xFF000000u | channel(r, 0) << 16 | channel(g, 1021) << 8 | channel(b, 2039);
        }
    }
    bitmap->markDirty();
    return bitmap;
}

size_t encodeWithLibjpeg(const BitmapData& bitmap, J_DCT_METHOD method) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* output = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &output, &size);
    info.image_width = JDIMENSION(bitmap.width());
    info.image_height = JDIMENSION(bitmap.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRA; // cairo's ARGB32 in little-endian memory
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 100, TRUE);
    for (int32_t c = 0; c < 3; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    info.dct_method = method;
    info.optimize_coding = FALSE;
    jpeg_start_compress(&info, TRUE);
    bitmap.flush();
    while (info.next_scanline < info.image_height) {
        auto row = const_cast<JSAMPROW>(bitmap.rowData(int32_t(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::free(output);
    return size;
}

struct Timing {
    double best = 1e300; // milliseconds
    size_t bytes = 0;
    void add(const std::function<size_t()>& encode) {
        auto start = std::chrono::steady_clock::now();
        bytes = encode();
        std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min(best, elapsed.count());
    }
};

bool benchmark(const char* name, const BitmapData& bitmap, int32_t runs) {
    // The encoders take turns, so that a busy moment of the machine does not
    // fall on one of them only; each keeps its best time.
    Timing ours, floatDct, integerDct;
    for (int32_t i = 0; i < runs; ++i) {
        ours.add([&] { return jpeg::JPGEncoder(100).encode(bitmap)->length(); });
        floatDct.add([&] { return encodeWithLibjpeg(bitmap, JDCT_FLOAT); });
        integerDct.add([&] { return encodeWithLibjpeg(bitmap, JDCT_ISLOW); });
    }
    double floatRatio = ours.best / floatDct.best;
    double integerRatio = ours.best / integerDct.best;
    std::printf("%s (%d x %d, quality 100, 4:4:4, best of %d)\n", name, bitmap.width(), bitmap.height(),
                runs);
    std::printf("  JPGEncoder                   %9.3f ms  %9zu bytes\n", ours.best, ours.bytes);
    std::printf("  libjpeg-turbo float DCT      %9.3f ms  %9zu bytes  ratio %.3f (limit 1.0)\n",
                floatDct.best, floatDct.bytes, floatRatio);
    std::printf("  libjpeg-turbo integer DCT    %9.3f ms  %9zu bytes  ratio %.3f (limit 1.5)\n",
                integerDct.best, integerDct.bytes, integerRatio);

    // The narrower vector units, for processors without AVX-512 or AVX2.
    for (int32_t bits : {256, 128}) {
        jpeg::setMaxVectorBits(bits);
        Timing narrow;
        for (int32_t i = 0; i < std::max(1, runs / 2); ++i)
            narrow.add([&] { return jpeg::JPGEncoder(100).encode(bitmap)->length(); });
        jpeg::setMaxVectorBits(512);
        std::printf("  JPGEncoder, %3d-bit vectors  %9.3f ms  %9zu bytes  ratio %.3f to float DCT\n", bits,
                    narrow.best, narrow.bytes, narrow.best / floatDct.best);
    }

    // Memory: what one encode allocates, against the size of its output.
    g_allocations = 0;
    g_allocatedBytes = 0;
    g_counting = true;
    size_t length = jpeg::JPGEncoder(100).encode(bitmap)->length();
    g_counting = false;
    std::printf("  one encode allocates %zu blocks, %.2f MB in all, for %.2f MB of output\n", g_allocations,
                double(g_allocatedBytes) / 1e6, double(length) / 1e6);
    return floatRatio <= 1.0 && integerRatio <= 1.5;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--benchmark") == 0) {
        bool withinLimits = true;
        if (argc >= 3) {
            auto bitmap = readPng(argv[2]);
            if (!bitmap)
                return 2;
            withinLimits &= benchmark(argv[2], *bitmap, 9);
        } else {
            withinLimits &= benchmark("snapshot-like", *snapshotLike(320, 330), 300);
            withinLimits &= benchmark("photograph-like", *photographLike(4095, 4095), 9);
        }
        std::printf("%s\n", withinLimits ? "within limits" : "OVER LIMIT");
        return withinLimits ? 0 : 1;
    }
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s INPUT.png QUALITY OUTPUT.jpg\n"
                     "       %s --benchmark [INPUT.png]\n",
                     argv[0], argv[0]);
        return 2;
    }
    auto bitmap = readPng(argv[1]);
    if (!bitmap)
        return 2;
    char* end = nullptr;
    double quality = std::strtod(argv[2], &end);
    if (end == argv[2] || *end != '\0') {
        std::fprintf(stderr, "quality must be a number, not %s\n", argv[2]);
        return 2;
    }
    auto bytes = jpeg::JPGEncoder(quality).encode(*bitmap);
    std::FILE* out = std::fopen(argv[3], "wb");
    if (!out || std::fwrite(bytes->data(), 1, bytes->length(), out) != bytes->length() ||
        std::fclose(out) != 0) {
        std::fprintf(stderr, "cannot write %s\n", argv[3]);
        return 1;
    }
    std::printf("%s: %d x %d at quality %g, %zu bytes\n", argv[3], bitmap->width(), bitmap->height(), quality,
                bytes->length());
    return 0;
}
