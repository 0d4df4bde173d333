#pragma once

#include "platform/host/FrameLoop.h"
#include "platform/host/RenderPacer.h"
#include "platform/host/Viewport.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct SDL_Cursor;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace platform {

class BitmapData;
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
// Closing the window (or SIGINT / SIGTERM) ends run(). Without a display it
// opens nothing: SDL's offscreen and dummy drivers serve only when SDL_VIDEODRIVER
// names them (as the tests do).
class WindowHost {
  public:
    struct Options {
        // Initial window size as a multiple of the stage's size (0.25 to 8). A
        // window that would not fit the display's usable area opens at the largest
        // scale that fits, saying so on stderr; without a scale, at the largest
        // whole one that fits (see WindowFit).
        std::optional<double> scale;
        // Quit after this many frames; empty runs until the window closes.
        std::optional<uint64_t> maxFrames;
        // Start full screen at the desktop's resolution, the stage letterboxed
        // as in a window. F11 switches between full screen and a window.
        bool fullscreen = false;
        std::string title = "Brovela";
        // The picture the window shows as its icon; null for none.
        std::shared_ptr<BitmapData> icon;
    };

    WindowHost(std::shared_ptr<Stage> stage, Options options);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // Opens the window; false (with the reason on stderr) when there is no display.
    bool open();
    // Runs frames at the stage's frame rate until the window is closed or
    // maxFrames have run. Opens the window if needed; returns the process's exit
    // status (0, or 1 when the window could not be opened). Between frames, input
    // is taken as it comes; a render that a handler asks for (updateAfterEvent)
    // follows at once, or, for a flood of input, once per refresh of the display
    // (60 Hz when it does not say): see RenderPacer.
    int run();
    // One frame without waiting: all the queued input, the frame's work, the render.
    // When input waits for its render (a flood, paced to the refresh), the frame is
    // drawn with that render instead, which run() does in its wait for the next
    // frame. Returns false once the user asked to quit.
    bool runFrame();

    FrameLoop& loop() { return m_loop; }
    // The SDL window once open, else null.
    SDL_Window* window() const { return m_window; }
    // Where the stage lies in the window, in window points.
    const Viewport& viewport() const { return m_viewport; }

  private:
    void takePendingEvents();
    void takeEvent(const SDL_Event& event);
    // Takes input, and renders what it asks for, until the time deadline.
    void waitUntil(double deadline);
    void handleEvent(const SDL_Event& event);
    void toggleFullscreen();
    // Makes m_frame match the window's surface; true when it is new (to be drawn whole).
    bool prepareFrame(SDL_Surface* target);
    void pointerMoveTo(double windowX, double windowY);
    void releaseIfButtonLost(uint32_t buttonState);
    void updateViewport();
    void present();
    // forInput: the render answers a handler's request rather than the timeline.
    void presentGuarded(bool forInput);
    void updateCursor();
    Modifiers modifiers() const;

    FrameLoop m_loop;
    Options m_options;
    SDL_Window* m_window = nullptr;
    // Where the window stood and its size before full screen, in points, to go
    // back to where no window manager remembers it.
    int m_windowedX = 0;
    int m_windowedY = 0;
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;
    bool m_videoStarted = false;
    SDL_Cursor* m_handCursor = nullptr;
    bool m_showsHand = false;
    bool m_quit = false;
    Viewport m_viewport;
    // Pixels per window point (above 1 on high-density screens).
    double m_pixelDensity = 1;
    // The frame is drawn here, at the window's pixel size: into the window's own
    // pixels (m_framePixels) where their layout allows, else into a picture of its
    // own copied to the window.
    cairo_surface_t* m_frame = nullptr;
    void* m_framePixels = nullptr;
    // The window's surface was made anew (resized): m_frame must be too.
    bool m_frameStale = false;
    // The window showed something else than m_frame (exposed, resized).
    bool m_windowDamaged = true;
    // When the renders that handlers ask for are drawn.
    RenderPacer m_pacer;
    std::unique_ptr<Renderer> m_renderer;
    // Press by the mouse, and the finger that acts as the mouse (-1: none).
    bool m_mousePressed = false;
    int64_t m_activeFinger = -1;
};

} // namespace platform
