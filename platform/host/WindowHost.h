#pragma once

#include "platform/host/FrameLoop.h"
#include "platform/host/Viewport.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;

namespace platform {

class Renderer;
class Stage;

// The stage in a resizable SDL window, driven by the frame loop at the stage's
// frame rate. The stage is scaled uniformly to fit the window and centred, with
// black bars where the window's shape differs (letterboxing); vectors are drawn
// at the window's resolution. Pointer input arrives in stage pixels:
// - the mouse's primary button, with the pointer captured during a press, so
//   moves and the release outside the window are still delivered;
// - the first finger on a touch screen, which acts as the mouse; other fingers
//   are ignored, and so are the mouse events SDL makes from touches;
// - leaving the window without a press sends the out and roll-out events.
// Closing the window (or SIGINT / SIGTERM) ends run().
class WindowHost {
  public:
    struct Options {
        // Initial window size as a multiple of the stage's size (0.25 to 8).
        double scale = 1;
        // Quit after this many frames; empty runs until the window closes.
        std::optional<uint64_t> maxFrames;
        // Start full screen at the desktop's resolution, the stage letterboxed.
        bool fullscreen = false;
        std::string title = "Brovela";
        // A PNG the window shows as its icon; empty, or not a PNG, for none.
        std::span<const uint8_t> iconPng;
    };

    WindowHost(std::shared_ptr<Stage> stage, Options options);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window; false (with the reason on stderr) when there is no display.
    bool open();
    // Runs frames at the stage's frame rate until the window is closed or
    // maxFrames have run. Opens the window if needed; returns the process's exit
    // status (0, or 1 when the window could not be opened).
    int run();
    // One frame without waiting: the queued input, the frame's work, the render.
    // Returns false once the user asked to quit.
    bool runFrame();

    FrameLoop& loop() { return m_loop; }
    // The SDL window once open, else null.
    SDL_Window* window() const { return m_window; }
    // Where the stage lies in the window, in window points.
    const Viewport& viewport() const { return m_viewport; }

  private:
    void handleEvent(const SDL_Event& event);
    void pointerMoveTo(double windowX, double windowY);
    void releaseIfButtonLost(uint32_t buttonState);
    void updateViewport();
    void present();
    void presentGuarded();
    void updateCursor();
    Modifiers modifiers() const;

    FrameLoop m_loop;
    Options m_options;
    SDL_Window* m_window = nullptr;
    bool m_videoStarted = false;
    SDL_Cursor* m_handCursor = nullptr;
    bool m_showsHand = false;
    bool m_quit = false;
    Viewport m_viewport;
    // Pixels per window point (above 1 on high-density screens).
    double m_pixelDensity = 1;
    // The frame is drawn here, at the window's pixel size, then copied to the window.
    cairo_surface_t* m_frame = nullptr;
    // The window showed something else than m_frame (exposed, resized).
    bool m_windowDamaged = true;
    std::unique_ptr<Renderer> m_renderer;
    // Press by the mouse, and the finger that acts as the mouse (-1: none).
    bool m_mousePressed = false;
    int64_t m_activeFinger = -1;
};

} // namespace platform
