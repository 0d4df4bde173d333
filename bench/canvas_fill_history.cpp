// The canvas operations that touch whole bitmaps: the plain and the soft-edged
// flood fill, on the bitmap and on the composed canvas, at the paint screen's
// 310 x 320 and at the largest canvas, 4095 x 4095; the bitmap operations a fill
// is made of, one by one; a history write and undo. Beside them the yardsticks a
// fill is held to: a memcpy of the canvas's bytes and a scanline fill of the same
// area on a plain pixel array. A fill is one press, so at 310 x 320 anything under
// a frame (40 ms at 25 fps) shows at once; the soft fill should take under 2 ms
// there. On 4095 x 4095 the plain fill should take under 60 ms, the soft fill
// under 250 ms, and a fill should add at most three canvas-sized buffers to the
// peak memory (the "extra_peak_MB" counter, read once per fill size).
#include "canvas/DrawingCanvas.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/GradientGlowFilter.h"
#include "platform/bitmap/SpanFill.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

// The fills cover the canvas up to a black wall at 15/16 of its width: nearly
// the whole canvas, the worst case, with an edge to soften.
int32_t wallAt(int32_t width) {
    return width - width / 16;
}

std::shared_ptr<canvas::DrawingCanvas> walledCanvas(int32_t width, int32_t height,
                                                    uint32_t historyLength = 0) {
    auto drawingCanvas = canvas::DrawingCanvas::create(uint32_t(width), uint32_t(height), historyLength);
    auto wall = platform::BitmapData::create(width, height, true, 0);
    wall->fillRect(platform::Rectangle(wallAt(width), 0, 2, height), 0xFF000000);
    drawingCanvas->drawToCanvas(wall);
    wall->dispose();
    return drawingCanvas;
}

// The resident set and its peak in bytes, read from /proc; the peak is reset first.
int64_t statusBytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field))) * 1024;
    return 0;
}

void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// How much one run of work adds to the process's peak resident memory, in MB.
template <class Work> double extraPeakMegabytes(Work work) {
    // Memory freed earlier but still held by the allocator would hide new use.
    malloc_trim(0);
    resetPeakMemory();
    int64_t before = statusBytes("VmRSS:");
    work();
    return double(statusBytes("VmHWM:") - before) / 1e6;
}

void fillCanvas(benchmark::State& state, bool useEntireCanvas, bool useAdvancedFill) {
    const auto width = int32_t(state.range(0)), height = int32_t(state.range(1));
    auto drawingCanvas = walledCanvas(width, height);
    uint32_t colour = 0xFF0000;
    auto fillOnce = [&] {
        // Alternate colours so that every fill changes pixels.
        colour ^= 0xFFFF00;
        drawingCanvas->fill(platform::Point(10, 10), colour, useEntireCanvas, useAdvancedFill);
    };
    state.counters["extra_peak_MB"] = extraPeakMegabytes(fillOnce);
    for (auto _ : state)
        fillOnce();
}

void BM_PlainFill(benchmark::State& state) {
    fillCanvas(state, false, false);
}
void BM_SoftEdgedFill(benchmark::State& state) {
    fillCanvas(state, false, true);
}
void BM_PlainFillOfTheComposedCanvas(benchmark::State& state) {
    fillCanvas(state, true, false);
}
void BM_SoftEdgedFillOfTheComposedCanvas(benchmark::State& state) {
    fillCanvas(state, true, true);
}

// Yardstick: copying the canvas's bytes once.
void BM_MemcpyOfTheCanvas(benchmark::State& state) {
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

// Yardstick: a scanline fill of the same area on a plain pixel array, as smart
// as the bitmap's (each run found once, the row it came from searched again only
// where a run reaches past its parent), with nothing else around it.
void BM_ScanlineFillBaseline(benchmark::State& state) {
    const auto width = int32_t(state.range(0)), height = int32_t(state.range(1));
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = wallAt(width); x < std::min(width, wallAt(width) + 2); ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = 0xFF000000;
    uint32_t paint = 0xFFFF0000;
    auto row = [&](int32_t y) { return &pixels[size_t(y) * size_t(width)]; };
    for (auto _ : state) {
        const uint32_t target = pixels[0];
        paint = paint == 0xFFFF0000 ? 0xFF00FF00 : 0xFFFF0000;
        platform::spanFill::fillArea(
            10, 10, width, height, [&](int32_t x, int32_t y) { return row(y)[x] == target; },
            [&](int32_t y, int32_t left, int32_t right) { std::fill(row(y) + left, row(y) + right, paint); });
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The steps of the fill as the canvas first made it, one by one, on a bitmap like
// the canvas's: the half before the wall transparent, a fill changing it.
std::shared_ptr<platform::BitmapData> walledBitmap(int32_t width, int32_t height) {
    auto bitmap = platform::BitmapData::create(width, height, true, 0);
    bitmap->fillRect(platform::Rectangle(wallAt(width), 0, 2, height), 0xFF000000);
    return bitmap;
}

void BM_StepClone(benchmark::State& state) {
    auto bitmap = walledBitmap(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state)
        bitmap->clone()->dispose();
}

void BM_StepFloodFill(benchmark::State& state) {
    auto bitmap = walledBitmap(int32_t(state.range(0)), int32_t(state.range(1)));
    uint32_t colour = 0xFFFF0000;
    for (auto _ : state) {
        colour ^= 0x00FFFF00;
        bitmap->floodFill(10, 10, colour);
    }
}

std::shared_ptr<platform::BitmapData> filledDifference(int32_t width, int32_t height) {
    auto before = walledBitmap(width, height);
    auto after = before->clone();
    after->floodFill(10, 10, 0xFFFF0000);
    return std::get<std::shared_ptr<platform::BitmapData>>(after->compare(*before));
}

void BM_StepCompare(benchmark::State& state) {
    auto before = walledBitmap(int32_t(state.range(0)), int32_t(state.range(1)));
    auto after = before->clone();
    after->floodFill(10, 10, 0xFFFF0000);
    for (auto _ : state)
        benchmark::DoNotOptimize(after->compare(*before));
}

void BM_StepColorTransform(benchmark::State& state) {
    auto diff = filledDifference(int32_t(state.range(0)), int32_t(state.range(1)));
    platform::ColorTransform ct(1, 1, 1, 0, 0, 0, 0, 255);
    uint32_t colour = 0xFF0000;
    for (auto _ : state) {
        colour ^= 0xFFFF00;
        ct.setColor(colour);
        diff->colorTransform(diff->rect(), ct);
    }
}

void BM_StepCopyPixelsThroughAMask(benchmark::State& state) {
    auto diff = filledDifference(int32_t(state.range(0)), int32_t(state.range(1)));
    auto target = walledBitmap(int32_t(state.range(0)), int32_t(state.range(1)));
    for (auto _ : state)
        target->copyPixels(*diff, diff->rect(), platform::Point(0, 0), diff.get(), platform::Point(0, 0),
                           true);
}

void BM_StepGradientGlow(benchmark::State& state) {
    auto diff = filledDifference(int32_t(state.range(0)), int32_t(state.range(1)));
    auto glowed = diff->clone();
    auto glow = platform::GradientGlowFilter::create(0.0, 90.0, std::vector<uint32_t>{0xFF0000, 0xFF0000},
                                                     std::vector<double>{0, 1}, std::vector<double>{0, 255},
                                                     2.0, 2.0, 8.0, platform::BitmapFilterQuality::HIGH,
                                                     std::string(platform::BitmapFilterType::FULL), true);
    for (auto _ : state)
        glowed->applyFilter(*diff, diff->rect(), platform::Point(0, 0), *glow);
}

void BM_HistoryWriteAndUndo(benchmark::State& state) {
    auto drawingCanvas = walledCanvas(310, 320, 10);
    for (auto _ : state) {
        drawingCanvas->clearCanvas(); // one write, the oldest snapshot dropped once full
        drawingCanvas->prevHistory();
    }
    state.SetLabel("history of 10 snapshots stays at 10");
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({310, 320})->Args({4095, 4095})->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_PlainFill)->Apply(sizes);
BENCHMARK(BM_SoftEdgedFill)->Apply(sizes);
BENCHMARK(BM_PlainFillOfTheComposedCanvas)->Apply(sizes);
BENCHMARK(BM_SoftEdgedFillOfTheComposedCanvas)->Apply(sizes);
BENCHMARK(BM_MemcpyOfTheCanvas)->Apply(sizes);
BENCHMARK(BM_ScanlineFillBaseline)->Apply(sizes);
BENCHMARK(BM_StepClone)->Apply(sizes);
BENCHMARK(BM_StepFloodFill)->Apply(sizes);
BENCHMARK(BM_StepCompare)->Apply(sizes);
BENCHMARK(BM_StepColorTransform)->Apply(sizes);
BENCHMARK(BM_StepCopyPixelsThroughAMask)->Apply(sizes);
BENCHMARK(BM_StepGradientGlow)->Apply(sizes);
BENCHMARK(BM_HistoryWriteAndUndo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
