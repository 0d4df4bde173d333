// A long brush stroke through the window host, present included: the paint
// screen's 310 x 320 canvas on a 320 x 480 stage in a window at scales 1 and 4,
// fed 20,000 pointer moves through SDL's queue, 8 before each render (a 500 Hz
// mouse on a 60 Hz display), for a scribble within the canvas, one that keeps
// running off its left and right edges and a dense one over the canvas's middle.
// Reports the time of a render's batch (the 8 moves handled, the frame, the
// render of what changed and its copy to the window) around move N = 100, 2,000,
// 8,000 and 20,000, the growth from the first to the last, the share of a core
// that 500 moves a second would take, and the frames of a long last move across
// the stroke and of the release that commits it.
// Runs on whatever SDL_VIDEODRIVER names, else on the display in DISPLAY (a real
// X server, e.g. Xvfb), else on SDL's dummy driver:
//   build/release/bench/bench_brush_stroke_window
//   xvfb-run -s "-screen 0 1400x2000x24" build/release/bench/bench_brush_stroke_window
// bench/window_stroke.sh measures the whole app in the window the same way.
#include "canvas/DrawingCanvas.h"
#include "canvas/tools/BrushTool.h"
#include "platform/display/Stage.h"
#include "platform/host/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MOVES = 20000;
constexpr int MOVES_PER_RENDER = 8;
constexpr double MOVES_PER_SECOND = 500;
constexpr int REPORTED[] = {100, 2000, 8000, 20000};

// A scribble that keeps crossing the canvas, as a child colouring in does; or,
// swinging wider, one that keeps running off the canvas's left and right edges
// (the worst case for the canvas's window, which then cuts the stroke at its
// sides); or one packed into the canvas's middle, as bench/window_stroke.sh
// draws, which a long move across it meets many times.
struct Scribble {
    const char* name;
    double centreX, swingX, centreY, swingY;
};
constexpr Scribble SCRIBBLES[] = {{"within the canvas", 155, 140, 160, 150},
                                  {"past its left and right edges", 155, 170, 160, 150},
                                  {"packed into the canvas's middle", 145, 110, 100, 100}};

platform::Point pointerAt(const Scribble& scribble, int move) {
    const double t = move * 0.05;
    return {scribble.centreX + scribble.swingX * std::sin(t * 0.9) * std::cos(t * 0.13),
            scribble.centreY + scribble.swingY * std::sin(t * 0.37)};
}

// Where the last move goes: the canvas's far corner, across the stroke.
const platform::Point LAST_MOVE{300, 310};

void pushMouse(Uint32 type, const platform::Point& stagePoint, double scale) {
    SDL_Event e{};
    e.type = type;
    // Canvas at (5, 80) on the stage, as on the paint screen.
    int x = int(std::lround((stagePoint.x + 5) * scale));
    int y = int(std::lround((stagePoint.y + 80) * scale));
    if (type == SDL_MOUSEMOTION) {
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
    }
    SDL_PushEvent(&e);
}

// The time of each render's batch, in ms; empty when no window opened. lastMove
// is the time of the frame that takes a long last move across the stroke, release
// that of the frame that takes the release and commits it.
std::vector<double> strokeInWindow(double scale, const Scribble& scribble, double& lastMove,
                                   double& release) {
    auto stage = platform::Stage::create();
    auto drawingCanvas = canvas::DrawingCanvas::create(310, 320);
    drawingCanvas->setActiveTool(canvas::BrushTool::create(8, 0x000000, 1, 0, "diamond"));
    drawingCanvas->setX(5);
    drawingCanvas->setY(80);
    stage->addChild(drawingCanvas);
    platform::WindowHost::Options options;
    options.scale = scale;
    platform::WindowHost host(stage, options);
    std::vector<double> batches;
    if (!host.open())
        return batches;
    const char* driver = SDL_GetCurrentVideoDriver();
    std::printf("brush stroke %s, through the window host at scale %g (%s driver), %d moves, %d a render\n",
                scribble.name, scale, driver ? driver : "no", MOVES, MOVES_PER_RENDER);
    // Let the window settle.
    for (int i = 0; i < 3; ++i)
        host.runFrame();
    pushMouse(SDL_MOUSEBUTTONDOWN, pointerAt(scribble, 0), scale);
    host.runFrame();
    batches.reserve(MOVES / MOVES_PER_RENDER);
    for (int move = 1; move <= MOVES; move += MOVES_PER_RENDER) {
        for (int k = 0; k < MOVES_PER_RENDER; ++k)
            pushMouse(SDL_MOUSEMOTION, pointerAt(scribble, move + k), scale);
        const auto start = Clock::now();
        host.runFrame();
        batches.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    pushMouse(SDL_MOUSEMOTION, LAST_MOVE, scale);
    auto start = Clock::now();
    host.runFrame();
    lastMove = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    pushMouse(SDL_MOUSEBUTTONUP, LAST_MOVE, scale);
    start = Clock::now();
    host.runFrame();
    release = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return batches;
}

// The median of the ten batches up to the one that holds move n.
double around(const std::vector<double>& batches, int n) {
    int last = std::min(int(batches.size()) - 1, (n - 1) / MOVES_PER_RENDER);
    std::vector<double> window(batches.begin() + std::max(0, last - 9), batches.begin() + last + 1);
    std::sort(window.begin(), window.end());
    return window[window.size() / 2];
}

} // namespace

int main() {
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    bool ok = true;
    for (double scale : {1.0, 4.0}) {
        for (const Scribble& scribble : SCRIBBLES) {
            double lastMove = 0;
            double release = 0;
            std::vector<double> batches = strokeInWindow(scale, scribble, lastMove, release);
            if (batches.empty()) {
                std::printf("no window at scale %g\n", scale);
                return 1;
            }
            for (int n : REPORTED)
                std::printf("  render with moves up to %5d:  %.3f ms\n", n, around(batches, n));
            double first = around(batches, REPORTED[0]);
            double last = around(batches, MOVES);
            const auto slowest = std::max_element(batches.begin(), batches.end());
            const double worst = *slowest;
            const int worstMove = int(slowest - batches.begin()) * MOVES_PER_RENDER + MOVES_PER_RENDER;
            double total = 0;
            for (double b : batches)
                total += b;
            double busy = total / (MOVES / MOVES_PER_SECOND * 1000);
            std::printf("  growth, last / first:          %.2f\n", last / first);
            std::printf("  a long last move across it:    %.3f ms\n", lastMove);
            std::printf("  release, the stroke committed: %.3f ms\n", release);
            std::printf("  slowest render:                %.3f ms (moves up to %d)\n", worst, worstMove);
            std::printf("  a core's share at %.0f moves a second: %.0f%%\n", MOVES_PER_SECOND, 100 * busy);
            ok = ok && std::isfinite(busy);
        }
    }
    return ok ? 0 : 1;
}
