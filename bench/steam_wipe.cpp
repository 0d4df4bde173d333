// The steam screen as the window lives it, one whole frame at a time: the
// pointer move (its hit test and the app's wiping handler), the frame loop
// (enterFrame, timelines, the hover check) and the painting of what changed,
// at scale 1. Against a direct cairo program that does the same drawing as
// smartly: it keeps its own mask image, paints only the new disc into it and
// redraws the part of the screen the disc changed (or, in the "whole frame"
// variant, the whole screen). Masks of 100, 2,000 and 10,000 discs show the
// growth; the idle frames and a new renderer's first frame are timed after a
// whole-pane wipe. The reference for every time is one frame at 25 frames a
// second, 40 ms.

#include "app/MainTimeline.h"
#include "app/circulo.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/geom/Matrix.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/StagePainter.h"
#include "platform/render/Renderer.h"
#include "tests/support/AppWalk.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace platform;

constexpr double DISC = 25;

struct Surface {
    cairo_surface_t* surface;
    explicit Surface(cairo_format_t format = CAIRO_FORMAT_ARGB32)
        : surface(cairo_image_surface_create(format, Stage::WIDTH, Stage::HEIGHT)) {}
    ~Surface() { cairo_surface_destroy(surface); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
};

// Where the discs of a mask of `count` lie, the same for both sides.
std::vector<Point> discPositions(int32_t count) {
    std::mt19937 random(7);
    std::vector<Point> positions;
    for (int32_t i = 0; i < count; ++i)
        positions.emplace_back(double(random() % Stage::WIDTH), double(random() % Stage::HEIGHT));
    return positions;
}

// Each wiping frame moves the pointer 2 pixels along rows 30 pixels apart, so
// that every move wipes new steam and adds a disc.
Point wipePoint(int32_t k) {
    constexpr int32_t perRow = 140;
    return {20 + 2.0 * (k % perRow), 15 + 30.0 * ((k / perRow) % 15)};
}

// The steam screen of the app on a headless host, painted into a kept window
// surface by the window's renderer, as the window host does.
struct SteamScreen {
    HeadlessHost host;
    std::shared_ptr<app::MainTimeline> root = app::MainTimeline::create();
    Surface window;
    Renderer renderer;

    SteamScreen() {
        host.stage()->addChild(root);
        testSupport::toMenu(host, *root);
        testSupport::click(root->btvao);
        frame();
    }

    // Discs added the way the app adds them, without the pointer.
    void addDiscs(const std::vector<Point>& positions) {
        for (const Point& p : positions) {
            auto disc = app::circulo::create();
            root->circulo0->addChild(disc);
            disc->setX(p.x);
            disc->setY(p.y);
        }
        frame();
    }

    // Two passes over the pane in rows 6 pixels apart, moves 3 pixels apart,
    // with a frame every 4 moves (the window gathers the moves of a frame).
    void wipeEverything() {
        int32_t moves = 0;
        host.pointerDown(0, 0);
        for (int pass = 0; pass < 2; ++pass) {
            for (int y = 0; y <= 480; y += 6) {
                for (int x = 0; x <= 320; x += 3) {
                    host.pointerMove((y / 6) % 2 ? 320 - x : x, y);
                    if (++moves % 4 == 0)
                        frame();
                }
            }
        }
        host.pointerUp(0, 480);
        frame();
    }

    // One frame of the window: the frame loop, then what changed painted.
    void frame() {
        host.step(1);
        cairo_t* cr = cairo_create(window.surface);
        paintStageChanges(cr, *host.stage(), Matrix(), renderer);
        cairo_destroy(cr);
    }

    int32_t discs() const { return root->circulo0->numChildren(); }
};

void counters(benchmark::State& state, int32_t discsBefore, int32_t discsAfter) {
    state.counters["discs"] = discsBefore;
    state.counters["discs_added_per_frame"] =
        benchmark::Counter(double(discsAfter - discsBefore) / double(state.iterations()));
    state.counters["frame_budget_ms"] = 40;
}

// Enough frames to time, few enough that the mask stays near its size.
constexpr int64_t WIPING_FRAMES = 300;

void BM_SteamWipingFrame(benchmark::State& state) {
    SteamScreen screen;
    screen.addDiscs(discPositions(int32_t(state.range(0))));
    int32_t before = screen.discs();
    screen.host.pointerDown(wipePoint(0).x, wipePoint(0).y);
    int32_t k = 1;
    for (auto _ : state) {
        Point p = wipePoint(k++);
        screen.host.pointerMove(p.x, p.y);
        screen.frame();
    }
    counters(state, before, screen.discs());
    screen.host.pointerUp(0, 0);
}
BENCHMARK(BM_SteamWipingFrame)
    ->Arg(100)
    ->Arg(2000)
    ->Arg(10000)
    ->Iterations(WIPING_FRAMES)
    ->Unit(benchmark::kMillisecond);

// The reference: steam and view as two pictures, the mask an image of its own.
struct DirectSteam {
    Surface fog, view, window;
    Surface mask{CAIRO_FORMAT_A8};

    explicit DirectSteam(int32_t discs) {
        // Any opaque pictures cost the same; take what the screen shows.
        SteamScreen screen;
        for (Surface* picture : {&fog, &view}) {
            cairo_t* cr = cairo_create(picture->surface);
            paintStage(cr, *screen.host.stage(), Matrix(), screen.renderer);
            cairo_destroy(cr);
        }
        for (const Point& p : discPositions(discs))
            paintDisc(p);
        drawFrame(nullptr);
    }

    void paintDisc(const Point& p) {
        cairo_t* cr = cairo_create(mask.surface);
        cairo_arc(cr, p.x + DISC / 2, p.y + DISC / 2, DISC / 2, 0, 2 * std::numbers::pi);
        cairo_fill(cr);
        cairo_destroy(cr);
    }

    // The frame, or only the part of it a new disc at *disc changed.
    void drawFrame(const Point* disc) {
        cairo_t* cr = cairo_create(window.surface);
        if (disc) {
            cairo_rectangle(cr, std::floor(disc->x) - 1, std::floor(disc->y) - 1, DISC + 3, DISC + 3);
            cairo_clip(cr);
        }
        cairo_set_source_surface(cr, fog.surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        cairo_set_source_surface(cr, view.surface, 0, 0);
        cairo_mask_surface(cr, mask.surface, 0, 0);
        cairo_destroy(cr);
    }
};

// range(1): 0 redraws only the disc's part of the screen, 1 the whole frame.
void BM_DirectCairoWipingFrame(benchmark::State& state) {
    DirectSteam direct(int32_t(state.range(0)));
    bool wholeFrame = state.range(1) != 0;
    int32_t k = 1;
    for (auto _ : state) {
        Point p = wipePoint(k++);
        direct.paintDisc(p);
        direct.drawFrame(wholeFrame ? nullptr : &p);
    }
    state.counters["discs"] = double(state.range(0));
}
BENCHMARK(BM_DirectCairoWipingFrame)
    ->ArgNames({"discs", "whole_frame"})
    ->ArgsProduct({{100, 2000, 10000}, {0, 1}})
    ->Iterations(WIPING_FRAMES)
    ->Unit(benchmark::kMillisecond);

// Nothing moves: the frame loop runs and the painter finds nothing to paint.
// range(0) discs added, or 0 for the whole pane wiped by the pointer.
void BM_SteamIdleFrame(benchmark::State& state) {
    SteamScreen screen;
    if (state.range(0) > 0)
        screen.addDiscs(discPositions(int32_t(state.range(0))));
    else
        screen.wipeEverything();
    screen.host.pointerMove(160, 200);
    screen.frame();
    for (auto _ : state)
        screen.frame();
    state.counters["discs"] = screen.discs();
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_SteamIdleFrame)->ArgName("discs")->Arg(2000)->Arg(10000)->Arg(0)->Unit(benchmark::kMicrosecond);

// A new renderer (a new window surface, or the frame after a failed one) draws
// the whole screen at range(0) / 10,000 times the stage's size after the
// window's renderer drew the wipe at scale 1. range(1): 0, the mask was drawn
// at that size before (its image is shared); 1, it was not (a resized window,
// or full screen): the mask of thousands of discs is drawn afresh at the new
// size; 2, as 1, and what the window's renderer noted of the mask's children
// while it was wiped is forgotten too (no renderer ever drew the mask).
void BM_SteamFirstFrameOfANewRendererAfterAFullWipe(benchmark::State& state) {
    SteamScreen screen;
    screen.wipeEverything();
    double scale = double(state.range(0)) / 10000;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int32_t(scale * Stage::WIDTH),
                                                         int32_t(scale * Stage::HEIGHT));
    auto paintWith = [&](Renderer& renderer) {
        cairo_t* cr = cairo_create(target);
        paintStage(cr, *screen.host.stage(), Matrix(scale, 0, 0, scale, 0, 0), renderer);
        cairo_destroy(cr);
    };
    if (!state.range(1)) {
        // Drawn at that size before, by another renderer.
        Renderer before;
        paintWith(before);
    }
    for (auto _ : state) {
        if (state.range(1))
            Renderer::forgetSharedMasks(state.range(1) == 2);
        Renderer fresh;
        paintWith(fresh);
    }
    cairo_surface_destroy(target);
    state.counters["discs"] = screen.discs();
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_SteamFirstFrameOfANewRendererAfterAFullWipe)
    ->ArgNames({"scale_x10000", "traced"})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({14583, 1})
    ->Args({20000, 1})
    ->Args({40000, 1})
    ->Args({20000, 0})
    ->Args({40000, 0})
    ->Args({10000, 2})
    ->Args({40000, 2})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
