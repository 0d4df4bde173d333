// The steam screen after a child has wiped the whole pane back and forth: how
// many discs the mask holds (one per pointer move without the coverage check),
// and what one whole redraw of the stage and one wiping move cost then. The
// reference for both times is one frame at 25 frames a second, 40 ms.

#include "app/MainTimeline.h"
#include "app/circulo.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "platform/render/Renderer.h"
#include "tests/support/AppWalk.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace {

using namespace platform;

// Two passes over the pane in rows 6 pixels apart, moves 3 pixels apart.
int32_t wipeEverything(HeadlessHost& host) {
    int32_t moves = 0;
    host.pointerDown(0, 0);
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y <= 480; y += 6) {
            for (int x = 0; x <= 320; x += 3) {
                host.pointerMove((y / 6) % 2 ? 320 - x : x, y);
                ++moves;
            }
        }
    }
    host.pointerUp(0, 480);
    return moves;
}

struct SteamScreen {
    HeadlessHost host;
    std::shared_ptr<app::MainTimeline> root = app::MainTimeline::create();
    int32_t moves = 0;

    SteamScreen() {
        host.stage()->addChild(root);
        testSupport::toMenu(host, *root);
        testSupport::click(root->btvao);
        moves = wipeEverything(host);
    }
};

void BM_SteamRedrawAfterAFullWipe(benchmark::State& state) {
    SteamScreen screen;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Stage::WIDTH, Stage::HEIGHT);
    for (auto _ : state) {
        // A new renderer each time: the whole mask is drawn afresh.
        Renderer fresh;
        cairo_t* cr = cairo_create(target);
        fresh.render(cr, *screen.host.stage(), {});
        cairo_destroy(cr);
    }
    cairo_surface_destroy(target);
    state.counters["moves"] = screen.moves;
    state.counters["discs"] = screen.root->circulo0->numChildren();
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_SteamRedrawAfterAFullWipe)->Unit(benchmark::kMillisecond);

// What a window does on a resize or the first frame after a go-to: the whole
// target drawn again by the renderer that drew the frames before, so the images
// it kept (the mask of thousands of discs) serve again.
void BM_SteamWholeRedrawByTheSameRendererAfterAFullWipe(benchmark::State& state) {
    SteamScreen screen;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Stage::WIDTH, Stage::HEIGHT);
    Renderer renderer;
    for (auto _ : state) {
        cairo_t* cr = cairo_create(target);
        renderer.render(cr, *screen.host.stage(), {});
        cairo_destroy(cr);
    }
    cairo_surface_destroy(target);
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_SteamWholeRedrawByTheSameRendererAfterAFullWipe)->Unit(benchmark::kMillisecond);

void BM_SteamWipingMoveAndFrameAfterAFullWipe(benchmark::State& state) {
    SteamScreen screen;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Stage::WIDTH, Stage::HEIGHT);
    Renderer renderer;
    screen.host.pointerDown(100, 100);
    int k = 0;
    for (auto _ : state) {
        screen.host.pointerMove(100 + (k % 100), 100 + (k / 100) % 100);
        ++k;
        cairo_t* cr = cairo_create(target);
        renderer.renderChanges(cr, *screen.host.stage(), {}, 0xFFFFFFFF);
        cairo_destroy(cr);
    }
    screen.host.pointerUp(100, 100);
    cairo_surface_destroy(target);
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_SteamWipingMoveAndFrameAfterAFullWipe)->Unit(benchmark::kMillisecond);

// The costliest move: one that wipes new steam, so the mask of thousands of
// discs gains one more and the frame shows it.
void BM_SteamMoveAddingADiscAndFrameAfterAFullWipe(benchmark::State& state) {
    SteamScreen screen;
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Stage::WIDTH, Stage::HEIGHT);
    Renderer renderer;
    int k = 0;
    for (auto _ : state) {
        auto disc = app::circulo::create();
        screen.root->circulo0->addChild(disc);
        disc->setX(20 + (k * 7) % 280);
        disc->setY(20 + (k / 40 * 5) % 440);
        ++k;
        cairo_t* cr = cairo_create(target);
        renderer.renderChanges(cr, *screen.host.stage(), {}, 0xFFFFFFFF);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(target);
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_SteamMoveAddingADiscAndFrameAfterAFullWipe)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
