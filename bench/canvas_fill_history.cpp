// The canvas operations that copy whole bitmaps, on the paint screen's 310 x 320
// canvas: a plain and a soft-edged flood fill of half the canvas (each makes four
// canvas-sized temporaries), a fill over the composed canvas, a history write
// (one snapshot of 396,800 bytes) and an undo. A fill or an undo is one press, so
// anything under a frame (40 ms at 25 fps) shows at once.
#include "canvas/DrawingCanvas.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <benchmark/benchmark.h>

namespace {

// A canvas split by a black wall at x = 155, so a fill covers half of it.
std::shared_ptr<canvas::DrawingCanvas> walledCanvas(uint32_t historyLength = 0) {
    auto drawingCanvas = canvas::DrawingCanvas::create(310, 320, historyLength);
    auto wall = platform::BitmapData::create(310, 320, true, 0);
    wall->fillRect(platform::Rectangle(155, 0, 2, 320), 0xFF000000);
    drawingCanvas->drawToCanvas(wall);
    return drawingCanvas;
}

void fillHalf(benchmark::State& state, bool useEntireCanvas, bool useAdvancedFill) {
    auto drawingCanvas = walledCanvas();
    uint32_t colour = 0xFF0000;
    for (auto _ : state) {
        // Alternate colours so that every fill changes pixels.
        colour ^= 0xFFFF00;
        drawingCanvas->fill(platform::Point(10, 10), colour, useEntireCanvas, useAdvancedFill);
    }
    state.SetLabel("ms per fill; budget 40 ms (one frame)");
}

void BM_PlainFill(benchmark::State& state) {
    fillHalf(state, false, false);
}
void BM_SoftEdgedFill(benchmark::State& state) {
    fillHalf(state, false, true);
}
void BM_PlainFillOfTheComposedCanvas(benchmark::State& state) {
    fillHalf(state, true, false);
}

void BM_HistoryWriteAndUndo(benchmark::State& state) {
    auto drawingCanvas = walledCanvas(10);
    for (auto _ : state) {
        drawingCanvas->clearCanvas(); // one write, the oldest snapshot dropped once full
        drawingCanvas->prevHistory();
    }
    state.SetLabel("ms per write + undo; history of 10 snapshots stays at 10");
}

} // namespace

BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftEdgedFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFillOfTheComposedCanvas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryWriteAndUndo)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
