// Time to render one frame of each screen of the real movie at scale 1 (a 320 x
// 480 target), with one renderer kept across frames as the host keeps it; the
// budget is 4 ms a frame (the frame lasts 40 ms at 25 fps). Each screen is timed
// twice: drawn whole (its first frame, or any frame of a host that repaints
// everything) and as the host draws its following frames, redrawing only what
// changed on a target that keeps its pixels. Then the whole app is walked
// through as the host draws it, for the frames where screens arrive. Last, the
// process's resident memory after every screen has been shown, against 150 MB.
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
#include <vector>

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

// The whole app as a child goes through it, every frame drawn as the host draws
// it (only what changed, one renderer throughout): the worst frame of each
// stretch, which is where a new screen arrives and most of the target changes.
// The walk is the same every time, so each frame is timed on every walk and
// its fastest time counts: a shared machine's pauses then do not pass for the
// cost of a frame. The first walk's worst frames are given too: they also pay
// for what the process does once (memory first touched, glyphs first drawn).
void BM_AppPlayed(benchmark::State& state) {
    enum Stretch { Intro, Reveal, Paint, Page, Steam, STRETCHES };
    std::vector<std::pair<Stretch, int32_t>> frames; // stretch and main-timeline frame, per step
    std::vector<double> fastest;
    double firstWalk[STRETCHES] = {};
    bool first = true;
    for (auto _ : state) {
        App app;
        size_t step = 0;
        auto frame = [&](Stretch stretch) {
            app.tick();
            auto start = std::chrono::steady_clock::now();
            app.renderChanges();
            double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            if (first)
                firstWalk[stretch] = std::max(firstWalk[stretch], ms);
            if (step == fastest.size()) {
                fastest.push_back(ms);
                frames.emplace_back(stretch, app.root->currentFrame());
            } else {
                fastest[step] = std::min(fastest[step], ms);
            }
            ++step;
        };
        auto repeat = [&](Stretch stretch, int count) {
            for (int i = 0; i < count; ++i)
                frame(stretch);
        };
        while (app.root->currentFrame() < 301)
            frame(Intro);
        repeat(Intro, 5);
        app.click(app.root->jugarbt);
        while (app.root->currentFrame() != 351)
            frame(Reveal);
        repeat(Reveal, 5);
        app.click(app.root->btbrovela);
        repeat(Paint, 5);
        app.click(app.root->bt1);
        repeat(Page, 5);
        app.click(app.root->menu);
        while (app.root->currentFrame() < 301)
            frame(Reveal);
        app.click(app.root->jugarbt);
        while (app.root->currentFrame() != 351)
            frame(Reveal);
        app.click(app.root->btvao);
        repeat(Steam, 5);
        first = false;
    }
    double worst[STRETCHES] = {};
    int32_t worstFrame[STRETCHES] = {};
    for (size_t i = 0; i < fastest.size(); ++i) {
        auto [stretch, frame] = frames[i];
        if (fastest[i] > worst[stretch]) {
            worst[stretch] = fastest[i];
            worstFrame[stretch] = frame;
        }
    }
    const char* names[STRETCHES] = {"intro_title", "reveal_menu", "paint_arrival", "page_laid",
                                    "steam_arrival"};
    for (int s = 0; s < STRETCHES; ++s) {
        state.counters[std::string(names[s]) + "_worst_ms"] = worst[s];
        state.counters[std::string(names[s]) + "_at_frame"] = worstFrame[s];
        state.counters[std::string(names[s]) + "_first_walk_ms"] = firstWalk[s];
    }
}
BENCHMARK(BM_AppPlayed)->Unit(benchmark::kMillisecond)->Iterations(5);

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
