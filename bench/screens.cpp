// Time to render one frame of each screen of the real movie at scale 1 (a 320 x
// 480 target), with one renderer kept across frames as the host keeps it; the
// budget is 4 ms a frame (the frame lasts 40 ms at 25 fps). Each screen is timed
// twice: drawn whole (its first frame, or any frame of a host that repaints
// everything) and as the host draws its following frames, redrawing only what
// changed on a target that keeps its pixels. Then the process's resident memory
// after every screen has been shown, against 150 MB.
//
// Each screen is reached the way the app reaches it, by playing the main
// timeline and clicking its buttons, and is rendered while the playhead stands
// (the intro screens keep playing, as they do in the app).

#include "app/MainTimeline.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/render/Renderer.h"

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

using namespace platform;

namespace {

// The app on a stage, driven one frame at a time.
struct App {
    std::shared_ptr<Stage> stage = Stage::create();
    std::shared_ptr<app::MainTimeline> root = app::MainTimeline::create();
    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Stage::WIDTH, Stage::HEIGHT);
    Renderer renderer;

    App() { stage->addChild(root); }
    ~App() { cairo_surface_destroy(target); }

    void tick() {
        EventDispatcher::broadcastEnterFrame();
        MovieClip::advanceTimelines(*stage);
    }
    void runTo(int32_t frame) {
        for (int i = 0; i < 1000 && root->currentFrame() != frame; ++i)
            tick();
    }
    void click(const std::shared_ptr<SimpleButton>& button) {
        if (button)
            button->dispatchEvent(MouseEvent::create(MouseEvent::CLICK));
    }
    void render() {
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        renderer.render(cr, *stage, {});
        cairo_destroy(cr);
    }
    void renderChanges() {
        cairo_t* cr = cairo_create(target);
        renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
        cairo_destroy(cr);
    }
    void toMenu() {
        runTo(301);
        click(root->jugarbt);
        runTo(351);
    }
};

// Renders the screen once per iteration, whole (changesOnly 0) or only what
// changed since the last frame (changesOnly 1), after advancing a frame outside
// the timing so that the intro screens move on as they do in the app. The
// playing screens (intro, cross-fade, reveal) run a fixed number of iterations
// so that every timed frame is one of theirs; the preloader's one frame is
// timed standing.
void renderScreen(benchmark::State& state, const std::function<void(App&)>& reach, bool advance = true) {
    App app;
    reach(app);
    bool whole = state.range(0) == 0;
    app.render(); // the first frame fills the caches
    app.renderChanges();
    for (auto _ : state) {
        if (advance) {
            state.PauseTiming();
            app.tick();
            state.ResumeTiming();
        }
        if (whole)
            app.render();
        else
            app.renderChanges();
    }
    state.counters["frame"] = app.root->currentFrame();
}

void BM_Preloader(benchmark::State& state) {
    renderScreen(
        state, [](App& app) { app.tick(); }, false);
}
void BM_LogoIntro(benchmark::State& state) {
    renderScreen(state, [](App& app) { app.runTo(150); });
}
void BM_CrossFade(benchmark::State& state) {
    renderScreen(state, [](App& app) { app.runTo(270); });
}
void BM_Title(benchmark::State& state) {
    renderScreen(state, [](App& app) { app.runTo(301); });
}
void BM_Reveal(benchmark::State& state) {
    renderScreen(state, [](App& app) {
        app.runTo(301);
        app.click(app.root->jugarbt);
        app.runTo(302);
    });
}
void BM_Menu(benchmark::State& state) {
    renderScreen(state, [](App& app) { app.toMenu(); });
}
void BM_PaintScreen(benchmark::State& state) {
    renderScreen(state, [](App& app) {
        app.toMenu();
        app.click(app.root->btbrovela);
    });
}
void BM_SteamScreen(benchmark::State& state) {
    renderScreen(state, [](App& app) {
        app.toMenu();
        app.click(app.root->btvao);
    });
}

BENCHMARK(BM_Preloader)->ArgName("changesOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LogoIntro)
    ->ArgName("changesOnly")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossFade)
    ->ArgName("changesOnly")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(25)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Title)->ArgName("changesOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reveal)->ArgName("changesOnly")->Arg(0)->Arg(1)->Iterations(45)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Menu)->ArgName("changesOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintScreen)->ArgName("changesOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SteamScreen)->ArgName("changesOnly")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The intro and the title as the app plays them, each frame drawn as the host
// draws it: the worst frame.
void BM_WholeIntroPlayed(benchmark::State& state) {
    for (auto _ : state) {
        App app;
        double worst = 0;
        for (int frame = 1; frame <= 301; ++frame) {
            app.tick();
            auto start = std::chrono::steady_clock::now();
            app.renderChanges();
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            worst = std::max(worst, ms);
        }
        state.counters["worst_frame_ms"] = worst;
    }
}
BENCHMARK(BM_WholeIntroPlayed)->Unit(benchmark::kMillisecond)->Iterations(1);

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    {
        // Every screen shown once, as a visit through the whole app would.
        App app;
        app.toMenu();
        app.click(app.root->btbrovela);
        app.render();
        app.root->gotoAndPlay("inicio");
        app.toMenu();
        app.click(app.root->btvao);
        app.render();
        std::printf("resident memory after every screen: %.1f MB (budget 150 MB)\n", residentMegabytes());
    }
    return 0;
}
