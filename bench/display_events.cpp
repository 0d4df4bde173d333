// Costs of the display list's own work, beside the cairo work it wraps:
// - a brush stroke redrawn through Graphics (record + replay) against the same
//   polygons drawn with cairo directly;
// - a bubbling mouse event through ten nested sprites;
// - finding the object under the pointer among a few hundred shapes;
// - the enter-frame broadcast to a hundred widgets that re-arm their repaint.
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <vector>

using namespace platform;

namespace {

// A stroke of n diamond tips along a diagonal, in the drawPath coding.
void diamondStroke(int n, std::vector<int32_t>& commands, std::vector<double>& data) {
    // Each tip is one move-to (1) and four line-to (2) commands with five points, ten doubles; the
    // fifth point repeats the first, closing a diamond of radius 4.
    for (int i = 0; i < n; ++i) {
        // The moduli keep every tip inside the 310 x 320 surface: for i = 3 the centre is (13,
        // 31), and the largest centre, (299, 309), leaves the far corner at (303, 313).
        double x = 10 + (i % 290), y = 10 + (i * 7 % 300);
        commands.insert(commands.end(), {1, 2, 2, 2, 2});
        data.insert(data.end(), {x, y - 4, x + 4, y, x, y + 4, x - 4, y, x, y - 4});
    }
}

void BM_BrushRedrawThroughGraphics(benchmark::State& state) {
    std::vector<int32_t> commands;
    std::vector<double> data;
    diamondStroke(int(state.range(0)), commands, data);
    auto layer = Sprite::create();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 310, 320);
    // Each pass times the whole display-list route: clearing and re-recording the stroke in
    // Graphics, then replaying it through drawContent into a new cairo context on the same
    // surface.
    for (auto _ : state) {
        Graphics& g = layer->graphics();
        g.clear();
        g.beginFill(0x000000, 1);
        g.drawPath(commands, data, GraphicsPathWinding::NON_ZERO);
        cairo_t* cr = cairo_create(surface);
        layer->drawContent(cr);
        cairo_destroy(cr);
        benchmark::DoNotOptimize(layer->contentVersion());
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BrushRedrawThroughGraphics)->Arg(50)->Arg(500);

void BM_BrushRedrawCairoDirect(benchmark::State& state) {
    std::vector<int32_t> commands;
    std::vector<double> data;
    diamondStroke(int(state.range(0)), commands, data);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 310, 320);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(surface);
        size_t at = 0;
        // This reads the arrays the way the recorded path does: every command, move or line, takes
        // one x, y pair, so at advances by two.
        for (int32_t command : commands) {
            if (command == 1)
                cairo_move_to(cr, data[at], data[at + 1]);
            else
                cairo_line_to(cr, data[at], data[at + 1]);
            at += 2;
        }
        // Non-zero winding and opaque black match the NON_ZERO path and beginFill(0x000000, 1)
        // above, so both benchmarks fill the same area.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        cairo_fill(cr);
        cairo_destroy(cr);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_BrushRedrawCairoDirect)->Arg(50)->Arg(500);

void BM_BubblingMouseEventTenDeep(benchmark::State& state) {
    auto stage = Stage::create();
    std::shared_ptr<DisplayObjectContainer> node = stage;
    int calls = 0;
    auto count = listener(&calls, [&calls](Event&) { ++calls; });
    for (int depth = 0; depth < 10; ++depth) {
        auto child = Sprite::create();
        child->addEventListener(MouseEvent::MOUSE_MOVE, count);
        node->addChild(child);
        // Descending into the new child each pass builds a chain ten deep, not ten siblings, so
        // the event dispatched from the deepest sprite climbs through nine sprites and the stage.
        node = child;
    }
    for (auto _ : state)
        node->dispatchEvent(MouseEvent::create(MouseEvent::MOUSE_MOVE, true, false, 1, 1));
    benchmark::DoNotOptimize(calls);
}
BENCHMARK(BM_BubblingMouseEventTenDeep);

void BM_ObjectUnderPointerAmongShapes(benchmark::State& state) {
    auto stage = Stage::create();
    for (int i = 0; i < state.range(0); ++i) {
        auto button = Sprite::create();
        button->graphics().beginFill(0x336699);
        button->graphics().drawCircle(0, 0, 12);
        // The moduli scatter the circles of radius 12 over 320 x 480; button 10, for example, sits
        // at (50, 50).
        button->setX(i * 37 % 320);
        button->setY(i * 53 % 480);
        stage->addChild(button);
    }
    double x = 0;
    for (auto _ : state) {
        // The probe sweeps the row y = 240 in steps of 7, up to 322, then wraps back to 0.
        x = x >= 320 ? 0 : x + 7;
        benchmark::DoNotOptimize(stage->interactiveObjectUnderPoint(x, 240));
    }
}
BENCHMARK(BM_ObjectUnderPointerAmongShapes)->Arg(300);

void BM_EnterFrameToRearmingWidgets(benchmark::State& state) {
    // The handler removes and re-adds its own listener while the enter-frame broadcast is running,
    // so the loop times dispatch over a list that changes under it.
    struct Widget : Sprite {
        int repaints = 0;
        void onInvalidate(Event&) {
            removeEventListener(Event::ENTER_FRAME, listener(this, &Widget::onInvalidate));
            ++repaints;
            addEventListener(Event::ENTER_FRAME, listener(this, &Widget::onInvalidate));
        }
    };
    std::vector<std::shared_ptr<Widget>> widgets;
    for (int i = 0; i < 100; ++i) {
        auto widget = std::make_shared<Widget>();
        // The vector's shared pointers keep each Widget alive for the whole run, since its
        // listener is bound to the raw pointer.
        widget->addEventListener(Event::ENTER_FRAME, listener(widget.get(), &Widget::onInvalidate));
        widgets.push_back(widget);
    }
    for (auto _ : state)
        EventDispatcher::broadcastEnterFrame();
    benchmark::DoNotOptimize(widgets.front()->repaints);
}
BENCHMARK(BM_EnterFrameToRearmingWidgets);

} // namespace

BENCHMARK_MAIN();
