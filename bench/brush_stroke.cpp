// Brush strokes on a 310 x 320 canvas, as the paint screen makes them. First the
// canvas alone over strokes of 20,000 moves, one over fresh paper and one a
// scribble that keeps crossing the same 80 x 80 square: the time of move N (the
// brush's apply plus drawing the stroke layer where it changed, as the renderer
// does once a frame) at N = 100, 2,000, 8,000 and 20,000, the growth from the
// first to the last, the slowest move and the commit at the release. For
// comparison, the time a full repaint of the whole path takes at the end. Each at
// the canvas's density 1 and 4 (its bitmap and the stroke's raster at 4 x 4
// pixels per canvas pixel, as on a window at scale 4). A far move: the pointer
// flung to (-65000, 65000) mid-stroke, the time of that move and the frame after
// it, and the resident memory it adds. Then a stroke of 2,000
// moves on a stage in the headless host, with the whole stage drawn after every
// move, and in a window that draws again only what changed: there the screen
// sees the layer from another place, and through another clip, than the commit
// does, which the stroke layer's kept raster has to bridge.
#include "canvas/DrawingCanvas.h"
#include "canvas/StrokeLayer.h"
#include "canvas/tools/BrushTool.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/StagePainter.h"
#include "platform/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MOVES = 2000;
constexpr int RUNS = 5;
// The canvas alone: a move or a commit, and how much slower the last moves of a
// long stroke may be than its first.
constexpr int CANVAS_MOVES = 20000;
constexpr double CANVAS_BUDGET_MS = 1.0;
constexpr double GROWTH_BUDGET = 1.5;
// A far pointer move and the frame after it, and the memory it may add.
constexpr double FAR_MOVE_BUDGET_MS = 50;
constexpr double FAR_MOVE_MEMORY_BUDGET_MB = 20;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double threadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// A scribble that keeps crossing the canvas, as a child colouring in does.
platform::Point pointerAt(int move) {
    const double t = move * 0.05;
    return {155 + 140 * std::sin(t * 0.9) * std::cos(t * 0.13), 160 + 150 * std::sin(t * 0.37)};
}

std::shared_ptr<platform::Sprite> strokeLayerOf(const canvas::DrawingCanvas& drawingCanvas) {
    auto container = std::dynamic_pointer_cast<platform::Sprite>(drawingCanvas.getChildAt(0));
    for (int32_t i = 0; i + 1 < container->numChildren(); ++i) {
        if (std::dynamic_pointer_cast<platform::Bitmap>(container->getChildAt(i)))
            return std::dynamic_pointer_cast<platform::Sprite>(container->getChildAt(i + 1));
    }
    return nullptr;
}

void send(const std::shared_ptr<platform::EventDispatcher>& target, const char* type) {
    target->dispatchEvent(platform::MouseEvent::create(type, true, false));
}

struct StrokeTimes {
    std::vector<double> moves;
    // The thread's own CPU time of each move: what a move costs when no other
    // process takes the core from it halfway.
    std::vector<double> moveCpu;
    double commit = 0;
    double fullRepaintAtEnd = 0;
    // Resident memory added from the press to the last move.
    double residentGrowthMb = 0;
    // The runs the stroke layer's coverage keeps per sub-row at the last move.
    double runsPerSubRow = 0;
    double commitCpu = 0;
};

// The process's resident memory now.
double residentMb() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// A scribble confined to an 80 x 80 square, as a child colouring in one small
// patch does: the same pixels are crossed again and again.
platform::Point scribbleAt(int move) {
    const double t = move * 0.05;
    return {100 + 36 * std::sin(t * 1.7) * std::cos(t * 0.23), 120 + 36 * std::sin(t * 0.61 + 0.4)};
}

// The stroke layer drawn where the stage shows it, into an opaque picture at the
// canvas's density, as the renderer draws a frame: again where it changed since
// the last one (all of it when the layer cannot tell), in whole pixels and one
// more on each side, cleared first.
struct Screen {
    double density;
    int32_t width = int32_t(std::ceil(310 * density));
    int32_t height = int32_t(std::ceil(320 * density));
    std::shared_ptr<platform::BitmapData> picture =
        platform::BitmapData::create(width, height, false, 0xFFFFFFFF);
    uint64_t drawnVersion = 0;

    void drawAll(const platform::Sprite& layer) {
        picture->draw(layer, platform::Matrix(density, 0, 0, density, 0, 0));
        drawnVersion = layer.contentVersion();
    }
    void drawChanges(const platform::Sprite& layer) {
        const std::optional<platform::Rectangle> changed = layer.contentChangedSince(drawnVersion);
        const platform::Rectangle area = changed ? *changed : layer.graphics().inkBounds();
        const double left = std::clamp(std::floor(area.x * density) - 1, 0.0, double(width));
        const double top = std::clamp(std::floor(area.y * density) - 1, 0.0, double(height));
        const double right = std::clamp(std::ceil((area.x + area.width) * density) + 1, left, double(width));
        const double bottom =
            std::clamp(std::ceil((area.y + area.height) * density) + 1, top, double(height));
        const platform::Rectangle clip(left, top, right - left, bottom - top);
        picture->fillRect(clip, 0xFFFFFFFF);
        picture->draw(layer, platform::Matrix(density, 0, 0, density, 0, 0), std::nullopt, "normal", clip,
                      false);
        picture->flush();
        drawnVersion = layer.contentVersion();
    }
};

std::shared_ptr<canvas::DrawingCanvas> canvasOnStage(platform::Stage& stage, double density) {
    auto drawingCanvas = canvas::DrawingCanvas::create(310, 320);
    drawingCanvas->setDensity(density);
    drawingCanvas->setActiveTool(canvas::BrushTool::create(8, 0x000000, 1, 0, "diamond"));
    stage.addChild(drawingCanvas);
    return drawingCanvas;
}

// The canvas alone over a long stroke: the time of every move (the brush's apply
// plus drawing the stroke layer, as the renderer does once a frame).
StrokeTimes runStroke(const std::function<platform::Point(int)>& pointer, int moves, double density) {
    auto stage = platform::Stage::create();
    auto drawingCanvas = canvasOnStage(*stage, density);
    auto layer = strokeLayerOf(*drawingCanvas);
    Screen screen{density};

    StrokeTimes times;
    times.moves.reserve(moves);
    times.moveCpu.reserve(moves);
    const double residentBefore = residentMb();
    platform::Point at = pointer(0);
    stage->setMousePosition(at.x, at.y);
    send(drawingCanvas, platform::MouseEvent::MOUSE_DOWN);
    screen.drawAll(*layer);
    for (int move = 1; move <= moves; ++move) {
        at = pointer(move);
        const auto start = Clock::now();
        const double cpuStart = threadCpuMilliseconds();
        stage->setMousePosition(at.x, at.y);
        send(stage, platform::MouseEvent::MOUSE_MOVE);
        screen.drawChanges(*layer);
        times.moves.push_back(millisecondsSince(start));
        times.moveCpu.push_back(threadCpuMilliseconds() - cpuStart);
    }
    times.residentGrowthMb = residentMb() - residentBefore;
    if (auto strokeLayer = std::dynamic_pointer_cast<canvas::StrokeLayer>(layer))
        times.runsPerSubRow = double(strokeLayer->coverage().runCount()) /
                              (double(strokeLayer->coverage().height()) * canvas::StrokeCoverage::SUB_ROWS);

    // The same last picture drawn from the whole path, as without the stroke's
    // own coverage.
    auto full = platform::BitmapData::create(screen.width, screen.height, false, 0xFFFFFFFF);
    cairo_t* cr = cairo_create(full->surface());
    cairo_scale(cr, density, density);
    const auto fullStart = Clock::now();
    layer->platform::Sprite::drawContent(cr);
    cairo_surface_flush(full->surface());
    times.fullRepaintAtEnd = millisecondsSince(fullStart);
    cairo_destroy(cr);

    const auto commitStart = Clock::now();
    const double commitCpuStart = threadCpuMilliseconds();
    send(stage, platform::MouseEvent::MOUSE_UP);
    times.commit = millisecondsSince(commitStart);
    times.commitCpu = threadCpuMilliseconds() - commitCpuStart;
    return times;
}

struct FarMove {
    double moveAndFrameMs = 0;
    double residentGrowthMb = 0;
    double commitMs = 0;
};

// A stroke of 200 moves, then the pointer flung to (-65000, 65000) and back:
// the far move and the frame after it, and what it adds to resident memory.
FarMove runFarMove(double density) {
    auto stage = platform::Stage::create();
    auto drawingCanvas = canvasOnStage(*stage, density);
    auto layer = strokeLayerOf(*drawingCanvas);
    Screen screen{density};
    platform::Point at = pointerAt(0);
    stage->setMousePosition(at.x, at.y);
    send(drawingCanvas, platform::MouseEvent::MOUSE_DOWN);
    screen.drawAll(*layer);
    for (int move = 1; move <= 200; ++move) {
        at = pointerAt(move);
        stage->setMousePosition(at.x, at.y);
        send(stage, platform::MouseEvent::MOUSE_MOVE);
        screen.drawChanges(*layer);
    }
    FarMove result;
    const double residentBefore = residentMb();
    const auto start = Clock::now();
    stage->setMousePosition(-65000, 65000);
    send(stage, platform::MouseEvent::MOUSE_MOVE);
    screen.drawChanges(*layer);
    result.moveAndFrameMs = millisecondsSince(start);
    stage->setMousePosition(at.x, at.y);
    send(stage, platform::MouseEvent::MOUSE_MOVE);
    screen.drawChanges(*layer);
    result.residentGrowthMb = residentMb() - residentBefore;
    const auto commitStart = Clock::now();
    send(stage, platform::MouseEvent::MOUSE_UP);
    result.commitMs = millisecondsSince(commitStart);
    return result;
}

// The same stroke through a headless host, the canvas where the paint screen has
// it; drawFrame draws what the screen shows after each move, within the time of
// the move.
StrokeTimes runStrokeThroughHost(const std::function<void(platform::HeadlessHost&)>& drawFrame) {
    platform::HeadlessHost host;
    auto drawingCanvas = canvas::DrawingCanvas::create(310, 320);
    drawingCanvas->setActiveTool(canvas::BrushTool::create(8, 0x000000, 1, 0, "diamond"));
    drawingCanvas->setX(5);
    drawingCanvas->setY(80);
    host.stage()->addChild(drawingCanvas);

    StrokeTimes times;
    times.moves.reserve(MOVES);
    platform::Point at = pointerAt(0);
    host.pointerDown(at.x + 5, at.y + 80);
    drawFrame(host);
    for (int move = 1; move <= MOVES; ++move) {
        at = pointerAt(move);
        const auto start = Clock::now();
        host.pointerMove(at.x + 5, at.y + 80);
        drawFrame(host);
        times.moves.push_back(millisecondsSince(start));
    }
    const auto commitStart = Clock::now();
    host.pointerUp(at.x + 5, at.y + 80);
    times.commit = millisecondsSince(commitStart);
    return times;
}

StrokeTimes runStrokeOnStage() {
    return runStrokeThroughHost([](platform::HeadlessHost& host) { host.capture(); });
}

// As the window shows it at scale 1: only what changed is drawn again each move
// (the renderer's damage), so the screen sees the stroke layer through a clip
// around its bounds, and the commit draws it into the canvas bitmap.
StrokeTimes runStrokeInWindow() {
    cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 320, 480);
    cairo_t* cr = cairo_create(window);
    platform::Renderer renderer;
    StrokeTimes times = runStrokeThroughHost([&](platform::HeadlessHost& host) {
        platform::paintStageChanges(cr, *host.stage(), platform::Matrix(), renderer);
        cairo_surface_flush(window);
    });
    cairo_destroy(cr);
    cairo_surface_destroy(window);
    return times;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double meanOf(const std::vector<double>& values, int from, int to) {
    double sum = 0;
    for (int i = from; i < to; ++i)
        sum += values[i];
    return sum / (to - from);
}

// The canvas-alone figures of one kind of stroke: move N (the mean of the 100
// moves up to N), the slowest single move, the commit, and the growth from the
// first to the last point. Returns whether the stroke keeps its budgets.
bool reportCanvasStroke(const char* name, const std::function<platform::Point(int)>& pointer, int runs,
                        double density) {
    static constexpr int POINTS[] = {100, 2000, 8000, CANVAS_MOVES};
    std::vector<double> at[std::size(POINTS)];
    std::vector<double> atCpu[std::size(POINTS)];
    std::vector<double> slowest, slowestCpu, commits, commitsCpu, fullRepaints, residentGrowth, runsKept;
    // Where each run's slowest move came, in wall and in CPU time: the same
    // move in every run is the stroke's own doing.
    std::string slowestMoves, slowestCpuMoves;
    for (int run = 0; run < runs; ++run) {
        const StrokeTimes times = runStroke(pointer, CANVAS_MOVES, density);
        for (size_t i = 0; i < std::size(POINTS); ++i) {
            at[i].push_back(meanOf(times.moves, POINTS[i] - 100, POINTS[i]));
            atCpu[i].push_back(meanOf(times.moveCpu, POINTS[i] - 100, POINTS[i]));
        }
        const auto wall = std::max_element(times.moves.begin(), times.moves.end());
        const auto cpu = std::max_element(times.moveCpu.begin(), times.moveCpu.end());
        slowest.push_back(*wall);
        slowestCpu.push_back(*cpu);
        if (run > 0) {
            slowestMoves += ", ";
            slowestCpuMoves += ", ";
        }
        slowestMoves += std::to_string(wall - times.moves.begin() + 1);
        slowestCpuMoves += std::to_string(cpu - times.moveCpu.begin() + 1);
        commits.push_back(times.commit);
        commitsCpu.push_back(times.commitCpu);
        runsKept.push_back(times.runsPerSubRow);
        fullRepaints.push_back(times.fullRepaintAtEnd);
        residentGrowth.push_back(times.residentGrowthMb);
    }
    std::printf(
        "%s, 310 x 320 canvas at density %g, diamond size 8, %d moves, median of %d runs (canvas alone)\n",
        name, density, CANVAS_MOVES, runs);
    for (size_t i = 0; i < std::size(POINTS); ++i)
        std::printf("  move %-6d (apply + draw what changed, mean of the 100 up to it): %.3f ms\n", POINTS[i],
                    median(at[i]));
    const double ratio = median(at[std::size(POINTS) - 1]) / median(at[0]);
    std::printf("  ratio move %d / move 100:                                   %.2f   (budget %.1f)\n",
                CANVAS_MOVES, ratio, GROWTH_BUDGET);
    std::printf("  the same in the thread's CPU time: move 100 %.3f ms, move %d %.3f ms, ratio %.2f\n",
                median(atCpu[0]), CANVAS_MOVES, median(atCpu[std::size(POINTS) - 1]),
                median(atCpu[std::size(POINTS) - 1]) / median(atCpu[0]));
    std::printf("  runs kept per sub-row at the last move:                        %.1f\n", median(runsKept));
    // A move that is slow for the stroke's own sake is slow in every run; one
    // slowed by the machine (another process, the scheduler) is not.
    const double slowestEveryRun = *std::min_element(slowest.begin(), slowest.end());
    std::printf("  slowest single move, median of the runs:                       %.3f ms\n",
                median(slowest));
    std::printf(
        "  slowest single move, least of the runs:                        %.3f ms   (budget %.1f ms)\n",
        slowestEveryRun, CANVAS_BUDGET_MS);
    std::printf("  slowest single move in the thread's CPU time, most of the runs: %.3f ms\n",
                *std::max_element(slowestCpu.begin(), slowestCpu.end()));
    std::printf("  the slowest moves of the runs, in wall time: %s; in CPU time: %s\n", slowestMoves.c_str(),
                slowestCpuMoves.c_str());
    std::printf(
        "  commit at release:                                             %.3f ms   (budget %.1f ms)\n",
        median(commits), CANVAS_BUDGET_MS);
    std::printf("  commit in the thread's CPU time:                               %.3f ms\n",
                median(commitsCpu));
    std::printf("  full repaint of the whole path, for reference:                 %.3f ms\n",
                median(fullRepaints));
    std::printf("  resident memory added during the stroke:                       %.1f MB\n",
                median(residentGrowth));
    bool within =
        ratio <= GROWTH_BUDGET && median(commits) < CANVAS_BUDGET_MS && slowestEveryRun < CANVAS_BUDGET_MS;
    for (const auto& values : at)
        within = within && median(values) < CANVAS_BUDGET_MS;
    return within;
}

bool reportFarMove(double density, int runs) {
    std::vector<double> times, growth, commits;
    for (int run = 0; run < runs; ++run) {
        const FarMove far = runFarMove(density);
        times.push_back(far.moveAndFrameMs);
        growth.push_back(far.residentGrowthMb);
        commits.push_back(far.commitMs);
    }
    std::printf("a move to (-65000, 65000) mid-stroke, canvas at density %g, median of %d runs\n", density,
                runs);
    std::printf(
        "  the move and the frame after it:                               %.3f ms   (budget %.0f ms)\n",
        median(times), FAR_MOVE_BUDGET_MS);
    std::printf(
        "  resident memory added:                                         %.1f MB   (budget %.0f MB)\n",
        median(growth), FAR_MOVE_MEMORY_BUDGET_MB);
    std::printf("  commit at release:                                             %.3f ms\n",
                median(commits));
    return median(times) < FAR_MOVE_BUDGET_MS && median(growth) < FAR_MOVE_MEMORY_BUDGET_MB;
}

} // namespace

// The first argument, when given, is the number of runs of each canvas-alone
// stroke; the second, the one canvas density to run them at (1 and 4 otherwise).
int main(int argc, char** argv) {
    const int canvasRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : RUNS;
    std::vector<double> densities = {1, 4};
    if (argc > 2 && std::atof(argv[2]) >= 1)
        densities = {std::atof(argv[2])};
    bool within = true;
    for (double density : densities) {
        within =
            reportCanvasStroke("brush stroke over fresh paper", pointerAt, canvasRuns, density) && within;
        within =
            reportCanvasStroke("scribble in an 80 x 80 square", scribbleAt, canvasRuns, density) && within;
        within = reportFarMove(density, canvasRuns) && within;
    }

    std::vector<double> stageFirst, stageLast, stageCommits;
    for (int run = 0; run < RUNS; ++run) {
        const StrokeTimes times = runStrokeOnStage();
        stageFirst.push_back(meanOf(times.moves, 0, 100));
        stageLast.push_back(meanOf(times.moves, MOVES - 100, MOVES));
        stageCommits.push_back(times.commit);
    }
    std::printf("the same stroke on a 320 x 480 stage, the whole stage drawn after every move\n");
    std::printf("  move + stage drawn, moves 1-100:                    %.3f ms\n", median(stageFirst));
    std::printf("  move + stage drawn, moves 1901-2000:                %.3f ms\n", median(stageLast));
    std::printf("  commit at release:                                  %.3f ms\n", median(stageCommits));

    std::vector<double> windowLast, windowCommits;
    for (int run = 0; run < RUNS; ++run) {
        const StrokeTimes times = runStrokeInWindow();
        windowLast.push_back(meanOf(times.moves, MOVES - 100, MOVES));
        windowCommits.push_back(times.commit);
    }
    std::printf(
        "the same stroke in a window at scale 1, only the changed area drawn again after every move\n");
    std::printf("  move + changes drawn, moves 1901-2000:              %.3f ms\n", median(windowLast));
    std::printf("  commit at release:                                  %.3f ms\n", median(windowCommits));
    std::printf("  %s\n", within ? "within budget" : "OVER BUDGET");
    return within ? 0 : 1;
}
