// Times what "GUARDAR" does on the event thread before the upload starts: the
// capture of the top 320 x 330 of the paint screen and its JPEG encoding at
// quality 100 (MainTimeline::createBytes), on the real movie with a stroke and
// a colouring page. The interface stands still for this long; the reference is
// one frame at 25 frames a second, 40 ms.

#include "app/MainTimeline.h"
#include "platform/core/ByteArray.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "tests/support/AppWalk.h"

#include <benchmark/benchmark.h>

namespace {

void BM_CaptureAndEncodeSnapshot(benchmark::State& state) {
    platform::HeadlessHost host;
    auto root = app::MainTimeline::create();
    host.stage()->addChild(root);
    testSupport::toMenu(host, *root);
    testSupport::click(root->btbrovela);
    testSupport::click(root->bt1);
    host.pointerDown(40, 300);
    for (int x = 40; x < 280; x += 4)
        host.pointerMove(x, 300 - x / 4);
    host.pointerUp(280, 230);
    host.step(1);

    size_t bytes = 0;
    for (auto _ : state) {
        auto jpeg = root->createBytes();
        bytes = jpeg->length();
        benchmark::DoNotOptimize(jpeg);
    }
    state.counters["jpeg_bytes"] = static_cast<double>(bytes);
    state.counters["frame_budget_ms"] = 40;
}
BENCHMARK(BM_CaptureAndEncodeSnapshot)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
