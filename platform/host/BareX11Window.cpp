#include "platform/host/BareX11Window.h"

#include <SDL.h>

#include <algorithm>

#ifdef BROVELA_X11
// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace platform {

#ifdef BROVELA_X11

namespace {

struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};

X11Window x11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    return {info.info.x11.display, info.info.x11.window};
}

// A window manager that follows the desktop's conventions (EWMH) names a window
// of its own on the root window, and that window names itself back.
bool hasWindowManager(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    auto supportingWindow = [&](Window of) -> Window {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        Window found = 0;
        if (XGetWindowProperty(display, of, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success &&
            data && type == XA_WINDOW && format == 32 && count == 1)
            found = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return found;
    };
    Window wm = supportingWindow(DefaultRootWindow(display));
    if (!wm)
        return false;
    // A stale property left by a window manager that has gone points to a window
    // that no longer exists; errors on it must not end the app.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Window back = supportingWindow(wm);
    XSync(display, False);
    XSetErrorHandler(previous);
    return back == wm;
}

} // namespace

bool BareX11Window::lacksWindowManager(SDL_Window* window) {
    X11Window x = x11WindowOf(window);
    return x.display && !hasWindowManager(x.display);
}

bool BareX11Window::matchSdlGeometry(SDL_Window* window) {
    X11Window x = x11WindowOf(window);
    if (!x.display || hasWindowManager(x.display))
        return false;
    SDL_Rect wanted{};
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
        if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window)), &wanted) != 0)
            return false;
    } else {
        SDL_GetWindowPosition(window, &wanted.x, &wanted.y);
        SDL_GetWindowSize(window, &wanted.w, &wanted.h);
    }
    if (wanted.w <= 0 || wanted.h <= 0)
        return false;
    XWindowAttributes now{};
    if (!XGetWindowAttributes(x.display, x.window, &now))
        return false;
    Window child = 0;
    int atX = 0;
    int atY = 0;
    XTranslateCoordinates(x.display, x.window, DefaultRootWindow(x.display), 0, 0, &atX, &atY, &child);
    if (atX == wanted.x && atY == wanted.y && now.width == wanted.w && now.height == wanted.h)
        return false;
    XMoveResizeWindow(x.display, x.window, wanted.x, wanted.y, unsigned(wanted.w), unsigned(wanted.h));
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)
        XRaiseWindow(x.display, x.window);
    XSync(x.display, False);
    return true;
}

#else

bool BareX11Window::lacksWindowManager(SDL_Window*) {
    return false;
}

bool BareX11Window::matchSdlGeometry(SDL_Window*) {
    return false;
}

#endif

} // namespace platform
