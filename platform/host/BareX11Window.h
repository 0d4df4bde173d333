#pragma once

struct SDL_Window;

namespace platform {

// On an X server with no window manager (a kiosk session), nobody carries out
// what SDL asks of a window through the window manager: full screen stays the
// size it was, and SDL believes the window has the size it asked for. These
// give the window that geometry ourselves. With a window manager, on another
// video driver, or where the build has no X11, they do nothing.
class BareX11Window {
  public:
    // True when window is on an X server that has no window manager.
    static bool lacksWindowManager(SDL_Window* window);
    // Moves and sizes the X window to what SDL believes it is (full screen: the
    // whole display, raised); true when it had to. Only without a window manager.
    static bool matchSdlGeometry(SDL_Window* window);
};

} // namespace platform
