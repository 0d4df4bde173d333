// What the hosts cost around the app's own work: dispatching a pointer move
// (hit test, over/out bookkeeping, the event) on a stage of a few hundred
// objects, as a finger painting sends dozens a frame; and presenting a frame in
// the window at scale 2 when nothing changed, when a small part changed, and
// when everything did. Reference: one frame lasts 40 ms at 25 frames a second.
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/WindowHost.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace platform;

namespace {

// 20 rows of 15 buttons, each a sprite holding a shape, under a full-stage canvas.
void populate(Stage& stage) {
    auto canvas = Sprite::create();
    canvas->graphics().beginFill(0xEEEEEE);
    canvas->graphics().drawRect(0, 0, 320, 480);
    stage.addChild(canvas);
    for (int row = 0; row < 20; ++row) {
        for (int column = 0; column < 15; ++column) {
            auto button = Sprite::create();
            auto face = Shape::create();
            face->graphics().beginFill(0x3366CC);
            face->graphics().drawCircle(8, 8, 8);
            button->addChild(face);
            button->setX(column * 21 + 2);
            button->setY(row * 24 + 2);
            stage.addChild(button);
        }
    }
}

void BM_PointerMoveOverManyObjects(benchmark::State& state) {
    HeadlessHost host;
    populate(*host.stage());
    int moves = 0;
    host.stage()->addEventListener(MouseEvent::MOUSE_MOVE, listener(&moves, [&](Event&) { ++moves; }));
    host.pointerDown(1, 1);
    double x = 0;
    for (auto _ : state) {
        x = x >= 318 ? 0 : x + 1.5;
        host.pointerMove(x, 240 + x / 4);
    }
    benchmark::DoNotOptimize(moves);
}
BENCHMARK(BM_PointerMoveOverManyObjects)->Unit(benchmark::kMicrosecond);

// mode 0: nothing changed; 1: one small object moved; 2: the whole stage changed.
void BM_PresentFrameAtScale2(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto stage = Stage::create();
    populate(*stage);
    auto mover = Sprite::create();
    mover->graphics().beginFill(0xCC3333);
    mover->graphics().drawRect(0, 0, 10, 10);
    stage->addChild(mover);
    WindowHost::Options options;
    options.scale = 2;
    WindowHost host(stage, options);
    if (!host.open()) {
        state.SkipWithError("no window");
        return;
    }
    host.runFrame();
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        if (state.range(0) == 1) {
            mover->setX(frame % 300);
        } else if (state.range(0) == 2) {
            stage->getChildAt(0)->setAlpha(frame % 2 ? 0.5 : 1.0);
        }
        host.runFrame();
    }
}
BENCHMARK(BM_PresentFrameAtScale2)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
