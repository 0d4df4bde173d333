// Hit-testing a brush stroke's drawing while it grows: a scribble over the
// paint screen's 310 x 320 canvas, one shape a move (a quadrilateral fill, as
// the square tips draw, or a round line, as the round tip draws), asked about
// the pointer's point (what every pointer move and the hover check ask) and
// about a row of points across the scribble (hits and misses where the shapes
// are densest). The time of one question should not grow with the number of
// shapes: compare N = 20,000 with N = 100.
#include "platform/display/Graphics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

platform::Point pointerAt(int move) {
    const double t = move * 0.05;
    return {155 + 140 * std::sin(t * 0.9) * std::cos(t * 0.13), 160 + 150 * std::sin(t * 0.37)};
}

// A stroke of moves shapes, drawn a shape at a time as the brush draws it.
void drawStroke(platform::Graphics& g, int moves, bool roundTip) {
    constexpr double HALF = 6;
    if (roundTip)
        g.lineStyle(2 * HALF, 0x336699);
    else
        g.beginFill(0x336699);
    for (int move = 1; move <= moves; ++move) {
        const platform::Point a = pointerAt(move - 1), b = pointerAt(move);
        if (roundTip) {
            g.drawPath({1, 2}, {a.x, a.y, b.x, b.y}, platform::GraphicsPathWinding::NON_ZERO);
        } else {
            const bool inOrder = a.x <= b.x;
            const platform::Point& l = inOrder ? a : b;
            const platform::Point& r = inOrder ? b : a;
            // The hexagon round the two squares at the segment's ends, as the square tip draws it.
            const double h = HALF;
            const std::vector<double> corners =
                l.y < r.y
                    ? std::vector<double>{l.x + h, l.y - h, r.x + h, r.y - h, r.x + h, r.y + h, r.x - h,
                                          r.y + h, l.x - h, l.y + h, l.x - h, l.y - h, l.x + h, l.y - h}
                    : std::vector<double>{l.x - h, l.y - h, r.x - h, r.y - h, r.x + h, r.y - h, r.x + h,
                                          r.y + h, l.x + h, l.y + h, l.x - h, l.y + h, l.x - h, l.y - h};
            g.drawPath({1, 2, 2, 2, 2, 2, 2}, corners, platform::GraphicsPathWinding::NON_ZERO);
        }
    }
}

void hitTestAtThePointer(benchmark::State& state) {
    const int moves = static_cast<int>(state.range(0));
    platform::Graphics g;
    drawStroke(g, moves, state.range(1) != 0);
    const platform::Point pointer = pointerAt(moves);
    for (auto _ : state)
        benchmark::DoNotOptimize(g.hitTest(pointer.x, pointer.y, true));
}

void hitTestAcrossTheScribble(benchmark::State& state) {
    const int moves = static_cast<int>(state.range(0));
    platform::Graphics g;
    drawStroke(g, moves, state.range(1) != 0);
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int i = 0; i < 32; ++i)
            hits += g.hitTest(15 + i * 280.0 / 31, 161.3, true);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits of 32"] = hits;
}

void strokeSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"shapes", "roundTip"});
    for (int roundTip : {0, 1}) {
        for (int moves : {100, 2000, 8000, 20000})
            b->Args({moves, roundTip});
    }
}

} // namespace

BENCHMARK(hitTestAtThePointer)->Apply(strokeSizes);
BENCHMARK(hitTestAcrossTheScribble)->Apply(strokeSizes);

BENCHMARK_MAIN();
