#include "platform/host/WindowHost.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/BareX11Window.h"
#include "platform/host/ErrorReporting.h"
#include "platform/host/KeyCodes.h"
#include "platform/host/StagePainter.h"
#include "platform/host/WindowFit.h"
#include "platform/render/Renderer.h"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

double steadyMilliseconds() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

Modifiers modifiersFrom(Uint16 mod) {
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

// Gives the window the picture as its icon. SDL takes straight alpha where the
// bitmap keeps it premultiplied.
void setWindowIcon(SDL_Window* window, const BitmapData& picture) {
    int width = picture.width();
    int height = picture.height();
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        auto* from = reinterpret_cast<const uint32_t*>(picture.rowData(y));
        auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        std::transform(from, from + width, to,
                       [](uint32_t pixel) { return BitmapData::unpremultiply(pixel); });
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

bool isHeadlessDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

bool hasEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

void reportNoDisplay() {
    std::fputs("brovela: cannot open a window: no display (set DISPLAY for X11, or WAYLAND_DISPLAY for "
               "Wayland)\n",
               stderr);
}

// The time between two refreshes of the display the window is on, in
// milliseconds; 60 Hz when the display does not say.
double refreshIntervalOf(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return 1000.0 / mode.refresh_rate;
    }
    return 1000.0 / 60;
}

} // namespace

WindowHost::WindowHost(std::shared_ptr<Stage> stage, Options options)
    : m_loop(std::move(stage), steadyMilliseconds), m_options(std::move(options)),
      m_renderer(std::make_unique<Renderer>()) {}

WindowHost::~WindowHost() {
    if (m_frame) {
        cairo_surface_destroy(m_frame);
    }
    if (m_handCursor) {
        SDL_FreeCursor(m_handCursor);
    }
    if (m_window) {
        SDL_DestroyWindow(m_window);
    }
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
}

bool WindowHost::open() {
    if (m_window) {
        return true;
    }
    // Touches reach us as finger events; the mouse must not pose as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Frames are drawn by cairo into the window's surface; an OpenGL context
    // behind that surface would only add a driver (and its threads).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a display SDL falls back to drivers that show nothing (offscreen,
    // dummy): an app nobody sees that never ends. Those serve only when asked for.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool explicitDriver = asked && *asked;
    // With no display named and no session folder (where a Wayland display would
    // be found), no driver can show a window; asking SDL would only have its
    // drivers print their own complaints before ours.
    if (!explicitDriver && !hasEnvironment("DISPLAY") && !hasEnvironment("WAYLAND_DISPLAY") &&
        !hasEnvironment("XDG_RUNTIME_DIR")) {
        reportNoDisplay();
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (!explicitDriver) {
            reportNoDisplay();
        } else {
            std::fprintf(stderr, "brovela: cannot start the video system: %s\n", SDL_GetError());
        }
        return false;
    }
    m_videoStarted = true;
    if (!explicitDriver && isHeadlessDriver(SDL_GetCurrentVideoDriver())) {
        reportNoDisplay();
        return false;
    }
    const auto& stage = m_loop.stage();
    // The drivers that show nothing (asked for by tests) have a display of no
    // real size: their windows keep the size asked for.
    SDL_Rect usable{};
    if (isHeadlessDriver(SDL_GetCurrentVideoDriver()) || SDL_GetDisplayUsableBounds(0, &usable) != 0) {
        usable = {};
    }
    WindowFit fit =
        WindowFit::choose(m_options.scale, stage->stageWidth(), stage->stageHeight(), usable.w, usable.h);
    int width = std::max(1, int(std::lround(stage->stageWidth() * fit.scale)));
    int height = std::max(1, int(std::lround(stage->stageHeight() * fit.scale)));
    if (fit.shrunk) {
        std::fprintf(stderr,
                     "brovela: a window at scale %g would not fit the screen's %d x %d: opening it at "
                     "scale %g (%d x %d)\n",
                     *m_options.scale, usable.w, usable.h, fit.scale, width, height);
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    m_window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                width, height, flags);
    if (!m_window) {
        std::fprintf(stderr, "brovela: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(m_window, 80, 120);
    if (m_options.icon) {
        setWindowIcon(m_window, *m_options.icon);
    }
    SDL_StartTextInput();
    m_windowedWidth = width;
    m_windowedHeight = height;
    m_windowedX = usable.x + std::max(0, (usable.w - width) / 2);
    m_windowedY = usable.y + std::max(0, (usable.h - height) / 2);
    if (m_options.fullscreen) {
        BareX11Window::matchSdlGeometry(m_window);
    }
    updateViewport();
    m_pacer.setRefreshInterval(refreshIntervalOf(m_window));
    return true;
}

void WindowHost::updateViewport() {
    int pointsWide = 0;
    int pointsHigh = 0;
    SDL_GetWindowSize(m_window, &pointsWide, &pointsHigh);
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    m_pixelDensity = surface && pointsWide > 0 ? double(surface->w) / pointsWide : 1.0;
    const auto& stage = m_loop.stage();
    m_viewport = Viewport::fit(pointsWide, pointsHigh, stage->stageWidth(), stage->stageHeight());
    // A window with no area (being minimised) says nothing about the screen's density.
    if (pointsWide > 0 && pointsHigh > 0)
        stage->setContentsScaleFactor(m_viewport.scale * m_pixelDensity);
}

Modifiers WindowHost::modifiers() const {
    return modifiersFrom(Uint16(SDL_GetModState()));
}

void WindowHost::pointerMoveTo(double windowX, double windowY) {
    m_loop.input().pointerMove(m_viewport.toStage(windowX, windowY), modifiers());
}

void WindowHost::releaseIfButtonLost(uint32_t buttonState) {
    // The release can be lost (another window grabbed the pointer, or capture is
    // not supported); a stroke must not go on forever, so end the press here.
    if (m_mousePressed && !(buttonState & SDL_BUTTON_LMASK)) {
        m_mousePressed = false;
        SDL_CaptureMouse(SDL_FALSE);
        m_loop.input().pointerUp(m_loop.input().position(), modifiers());
    }
}

void WindowHost::handleEvent(const SDL_Event& event) {
    InputDispatcher& input = m_loop.input();
    switch (event.type) {
    case SDL_QUIT:
        m_quit = true;
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            updateViewport();
            // The window's surface is made anew: what was drawn on it is gone.
            m_frameStale = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            m_windowDamaged = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            input.pointerLeave(modifiers());
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            releaseIfButtonLost(0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            m_quit = true;
            break;
        default:
            break;
        }
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) {
            break;
        }
        releaseIfButtonLost(event.motion.state);
        pointerMoveTo(event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
            m_activeFinger >= 0) {
            break;
        }
        m_mousePressed = true;
        SDL_CaptureMouse(SDL_TRUE);
        input.pointerDown(m_viewport.toStage(event.button.x, event.button.y), modifiers());
        break;
    case SDL_MOUSEBUTTONUP: {
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT ||
            !m_mousePressed) {
            break;
        }
        m_mousePressed = false;
        SDL_CaptureMouse(SDL_FALSE);
        input.pointerUp(m_viewport.toStage(event.button.x, event.button.y), modifiers());
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        if (event.button.x < 0 || event.button.y < 0 || event.button.x >= width || event.button.y >= height) {
            input.pointerLeave(modifiers());
        }
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        bool first = event.type == SDL_FINGERDOWN && m_activeFinger < 0 && !m_mousePressed;
        if (first) {
            m_activeFinger = event.tfinger.fingerId;
        }
        if (event.tfinger.fingerId != m_activeFinger) {
            break;
        }
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(m_window, &width, &height);
        Point position = m_viewport.toStage(event.tfinger.x * width, event.tfinger.y * height);
        if (event.type == SDL_FINGERDOWN) {
            input.pointerDown(position, modifiers());
        } else if (event.type == SDL_FINGERMOTION) {
            input.pointerMove(position, modifiers());
        } else {
            m_activeFinger = -1;
            input.pointerUp(position, modifiers());
            // A lifted finger points at nothing.
            input.pointerLeave(modifiers());
        }
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& key = event.key.keysym;
        if (key.sym == SDLK_F11) {
            // The window's own key: it never reaches the stage.
            if (event.type == SDL_KEYDOWN && !event.key.repeat) {
                toggleFullscreen();
            }
            break;
        }
        Modifiers mods = modifiersFrom(key.mod);
        uint32_t keyCode = keyCodeFromSdl(key.sym);
        uint32_t charCode = charCodeFromSdl(key.sym, mods.shift);
        if (event.type == SDL_KEYDOWN) {
            input.keyDown(keyCode, charCode, mods);
        } else {
            input.keyUp(keyCode, charCode, mods);
        }
        break;
    }
    case SDL_TEXTINPUT:
        input.textInput(event.text.text);
        break;
    default:
        break;
    }
}

bool WindowHost::runFrame() {
    if (!open()) {
        m_quit = true;
        return false;
    }
    takePendingEvents();
    if (m_quit) {
        return false;
    }
    m_loop.runFrame();
    updateCursor();
    // A frame that comes while input waits for its render is drawn with it, so a
    // flood of input costs one render a refresh with the frames included.
    bool answersInput = m_pacer.requested();
    if (!answersInput || steadyMilliseconds() >= m_pacer.renderAt()) {
        presentGuarded(answersInput);
    }
    return !m_quit;
}

void WindowHost::takePendingEvents() {
    // Every pending event reaches the listeners, in order, before anything is
    // drawn: a pointer that sends hundreds of moves a second costs one render
    // per refresh, not one per move. Input that comes faster than it is handled
    // is taken in slices of a refresh, so the screen still follows.
    double start = steadyMilliseconds();
    SDL_Event event;
    while (!m_quit && SDL_PollEvent(&event)) {
        takeEvent(event);
        if (steadyMilliseconds() - start > m_pacer.refreshInterval()) {
            break;
        }
    }
}

void WindowHost::takeEvent(const SDL_Event& event) {
    handleEvent(event);
    // updateAfterEvent asks for a render before the next frame.
    if (MouseEvent::takeUpdateAfterEventRequest()) {
        m_pacer.request(steadyMilliseconds());
    }
}

void WindowHost::waitUntil(double deadline) {
    while (!m_quit) {
        double now = steadyMilliseconds();
        if (now >= deadline) {
            return;
        }
        double renderAt = m_pacer.renderAt();
        if (m_pacer.requested() && now >= renderAt) {
            presentGuarded(true);
            continue;
        }
        double wake = m_pacer.requested() ? std::min(deadline, renderAt) : deadline;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, std::max(1, int(std::ceil(wake - now))))) {
            takeEvent(event);
            takePendingEvents();
        }
    }
}

void WindowHost::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) {
        SDL_GetWindowPosition(m_window, &m_windowedX, &m_windowedY);
        SDL_GetWindowSize(m_window, &m_windowedWidth, &m_windowedHeight);
    }
    if (SDL_SetWindowFullscreen(m_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        std::fprintf(stderr, "brovela: cannot switch full screen: %s\n", SDL_GetError());
        return;
    }
    // Without a window manager nobody gives the window its size: full screen
    // covers the display, and the window comes back to where it was.
    if (full && BareX11Window::lacksWindowManager(m_window)) {
        SDL_SetWindowSize(m_window, m_windowedWidth, m_windowedHeight);
        SDL_SetWindowPosition(m_window, m_windowedX, m_windowedY);
    }
    BareX11Window::matchSdlGeometry(m_window);
    updateViewport();
    m_frameStale = true;
    m_windowDamaged = true;
}

void WindowHost::presentGuarded(bool forInput) {
    double start = steadyMilliseconds();
    bool drawn = runGuarded("render", [this] { present(); });
    m_pacer.presented(start, steadyMilliseconds() - start, forInput);
    if (!drawn) {
        // A frame that failed half-way leaves the kept picture in doubt: start afresh.
        m_renderer = std::make_unique<Renderer>();
        m_windowDamaged = true;
    }
}

bool WindowHost::prepareFrame(SDL_Surface* target) {
    // cairo draws straight into the window's pixels when they are laid out as its
    // own 32-bit pixels, so a present copies nothing; otherwise it draws into a
    // picture of its own that the damaged rectangles are copied from.
    Uint32 format = target->format->format;
    bool direct = (format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888) &&
                  target->pitch == cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, target->w);
    void* pixels = direct ? target->pixels : nullptr;
    if (m_frame && !m_frameStale && m_framePixels == pixels &&
        cairo_image_surface_get_width(m_frame) == target->w &&
        cairo_image_surface_get_height(m_frame) == target->h) {
        return false;
    }
    if (m_frame) {
        cairo_surface_destroy(m_frame);
    }
    m_frame =
        direct ? cairo_image_surface_create_for_data(static_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24,
                                                     target->w, target->h, target->pitch)
               : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, target->w, target->h);
    m_framePixels = pixels;
    m_frameStale = false;
    // The renderer's record of what it painted belonged to the old surface.
    m_renderer = std::make_unique<Renderer>();
    updateViewport();
    return true;
}

void WindowHost::present() {
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (!target || target->w <= 0 || target->h <= 0) {
        return;
    }
    bool fresh = prepareFrame(target);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(m_frame), cairo_destroy);
    if (fresh) {
        cairo_set_source_rgb(cr.get(), 0, 0, 0);
        cairo_paint(cr.get());
    }
    // Only what changed is painted again, and only that is copied to the window,
    // unless the window lost its pixels.
    std::vector<PixelRect> drawn = paintStageChanges(
        cr.get(), *m_loop.stage(), m_viewport.scaled(m_pixelDensity).toWindow(), *m_renderer);
    cr.reset();
    cairo_surface_flush(m_frame);
    std::vector<SDL_Rect> rects;
    if (fresh || m_windowDamaged) {
        rects.push_back({0, 0, target->w, target->h});
    } else {
        // The renderer drew few boxes that do not touch, all within the stage's area.
        for (const PixelRect& box : drawn) {
            rects.push_back({int(box.left), int(box.top), box.width(), box.height()});
        }
    }
    if (rects.empty()) {
        return;
    }
    m_windowDamaged = false;
    if (!m_framePixels) {
        // cairo's ARGB32 is SDL's ARGB8888 in memory on every byte order.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
            cairo_image_surface_get_data(m_frame), target->w, target->h, 32,
            cairo_image_surface_get_stride(m_frame), SDL_PIXELFORMAT_ARGB8888);
        if (!source) {
            m_windowDamaged = true;
            return;
        }
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        for (SDL_Rect rect : rects) {
            SDL_Rect to = rect;
            SDL_BlitSurface(source, &rect, target, &to);
        }
        SDL_FreeSurface(source);
    }
    SDL_UpdateWindowSurfaceRects(m_window, rects.data(), int(rects.size()));
}

void WindowHost::updateCursor() {
    bool hand = m_loop.input().overButton();
    if (hand == m_showsHand) {
        return;
    }
    if (hand && !m_handCursor) {
        m_handCursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    }
    if (hand && m_handCursor) {
        SDL_SetCursor(m_handCursor);
    } else {
        SDL_SetCursor(SDL_GetDefaultCursor());
    }
    m_showsHand = hand;
}

int WindowHost::run() {
    if (!open()) {
        return 1;
    }
    double next = steadyMilliseconds();
    while (runFrame()) {
        if (m_options.maxFrames && m_loop.frameCount() >= *m_options.maxFrames) {
            break;
        }
        double interval = m_loop.frameInterval();
        next += interval;
        double now = steadyMilliseconds();
        if (next < now - interval) {
            // Far behind (a stall, a debugger): start afresh instead of racing to catch up.
            next = now;
        }
        // Until the next frame: input as it comes, and the renders it asks for.
        waitUntil(next);
    }
    return 0;
}

} // namespace platform
