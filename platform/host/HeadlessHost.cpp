/*
 * Drives a FrameLoop on simulated time and passes each input call to its InputDispatcher with the
 * current modifiers; capture paints the stage into a new bitmap through a Renderer kept across
 * calls.
 */
#include "platform/host/HeadlessHost.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/host/StagePainter.h"
#include "platform/render/Renderer.h"

#include <cmath>
#include <memory>

namespace platform {

HeadlessHost::HeadlessHost() : HeadlessHost(Stage::create()) {}

// The clock reads m_time, which only step changes, so every double-click check within one frame
// sees the same time. m_time is declared before m_loop, so it is set first.
HeadlessHost::HeadlessHost(std::shared_ptr<Stage> stage)
    : m_loop(std::move(stage), [this] { return m_time; }), m_renderer(std::make_unique<Renderer>()) {}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::step(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        m_loop.runFrame();
        // Time moves on after each frame, so the first frame runs at 0; step(3) at 25 fps leaves
        // time() at 120.
        m_time += m_loop.frameInterval();
    }
}

void HeadlessHost::pointerMove(double x, double y) {
    m_loop.input().pointerMove({x, y}, m_modifiers);
}

void HeadlessHost::pointerDown(double x, double y) {
    m_loop.input().pointerDown({x, y}, m_modifiers);
}

void HeadlessHost::pointerUp(double x, double y) {
    m_loop.input().pointerUp({x, y}, m_modifiers);
}

void HeadlessHost::click(double x, double y) {
    pointerDown(x, y);
    pointerUp(x, y);
}

void HeadlessHost::pointerLeave() {
    m_loop.input().pointerLeave(m_modifiers);
}

void HeadlessHost::keyDown(uint32_t keyCode, uint32_t charCode) {
    m_loop.input().keyDown(keyCode, charCode, m_modifiers);
}

void HeadlessHost::keyUp(uint32_t keyCode, uint32_t charCode) {
    m_loop.input().keyUp(keyCode, charCode, m_modifiers);
}

void HeadlessHost::typeText(const std::string& utf8) {
    m_loop.input().textInput(utf8);
}

void HeadlessHost::setContentsScaleFactor(double value) {
    m_loop.stage()->setContentsScaleFactor(value);
}

std::shared_ptr<BitmapData> HeadlessHost::capture() const {
    const auto& stage = m_loop.stage();
    const double scale = stage->contentsScaleFactor();
    // m_renderedScale starts at 1, so a first capture at scale 1 keeps the renderer made in the
    // constructor.
    if (scale != m_renderedScale) {
        // A window at a new scale starts its picture afresh too.
        m_renderer = std::make_unique<Renderer>();
        m_renderedScale = scale;
    }
    // At a 1.5 scale a 320 x 480 stage gives 480 x 720; a 321-wide stage at 1.25 gives 401.25,
    // rounded up to 402.
    auto bitmap = BitmapData::create(int32_t(std::ceil(stage->stageWidth() * scale)),
                                     int32_t(std::ceil(stage->stageHeight() * scale)), false, 0xFFFFFFFF);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(bitmap->surface()), cairo_destroy);
    paintStage(cr.get(), *stage, Matrix(scale, 0, 0, scale, 0, 0), *m_renderer);
    // The context is destroyed before the bitmap is marked dirty, so all drawing through it is
    // over by then.
    cr.reset();
    bitmap->markDirty();
    return bitmap;
}

} // namespace platform
