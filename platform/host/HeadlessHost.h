#pragma once

#include "platform/host/FrameLoop.h"
#include "platform/host/InputDispatcher.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class BitmapData;
class Renderer;
class Stage;

// The frame loop without a window, for tests. Time is simulated: it stands
// still between frames and each frame moves it on by one frame interval, so
// tests are exact and fast.
//
//   HeadlessHost host;                       // a new 320 x 480 stage
//   host.stage()->addChild(myButton);
//   host.click(100, 200);                    // down and up at a stage point
//   host.step(3);                            // three frames
//   auto pixels = host.capture();            // what the stage shows now
//
// Input calls dispatch at once, in stage pixels, like a mouse (or the first
// finger) and a keyboard; the pointer is outside the window until the first
// pointer call.
class HeadlessHost {
  public:
    // Hosts a new stage. Creating a stage makes it Stage::current().
    HeadlessHost();
    explicit HeadlessHost(std::shared_ptr<Stage> stage);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    const std::shared_ptr<Stage>& stage() const { return m_loop.stage(); }

    // Runs frames (enterFrame, timelines, network completions); 0 or less runs none.
    void step(int32_t frames = 1);
    uint64_t frameCount() const { return m_loop.frameCount(); }
    // Simulated time in milliseconds since the host started.
    double time() const { return m_time; }

    // Pointer input at stage coordinates; positions outside the stage are what a
    // pointer dragged beyond the window gives. down and up first move the pointer
    // to their position when it is elsewhere.
    void pointerMove(double x, double y);
    void pointerDown(double x, double y);
    void pointerUp(double x, double y);
    // A press and release at one point.
    void click(double x, double y);
    // The pointer leaves the window (ignored during a press).
    void pointerLeave();

    // Keys by runtime key code (65 'A', 46 Delete, 37..40 arrows, ...) and
    // character code (0 for keys that type nothing).
    void keyDown(uint32_t keyCode, uint32_t charCode = 0);
    void keyUp(uint32_t keyCode, uint32_t charCode = 0);
    // Text typed into the focused editor, as UTF-8.
    void typeText(const std::string& utf8);
    // Modifier keys held for the following input calls.
    void setModifiers(Modifiers modifiers) { m_modifiers = modifiers; }

    // Shows the stage as a window at this many device pixels per stage pixel
    // would: sets the stage's contentsScaleFactor (dispatching its resize) and
    // the scale capture() draws at. Input stays in stage pixels.
    void setContentsScaleFactor(double value);

    // What the stage shows now: a new opaque bitmap of the stage's size times its
    // contentsScaleFactor (rounded up), the display list drawn over the white
    // stage at that scale.
    std::shared_ptr<BitmapData> capture() const;

    FrameLoop& loop() { return m_loop; }

  private:
    double m_time = 0;
    FrameLoop m_loop;
    Modifiers m_modifiers;
    // Kept across captures, as the window keeps its own, so its caches are exercised.
    mutable std::unique_ptr<Renderer> m_renderer;
    // The scale m_renderer last drew at.
    mutable double m_renderedScale = 1;
};

} // namespace platform
