// What reaches the screen: the window host on a virtual X display of its own,
// the window's pixels read back from the X server, so only what was presented
// (copied to the window) counts, not what was drawn into the window's surface.
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/host/StagePainter.h"
#include "platform/host/WindowHost.h"
#include "platform/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Last: Xlib defines macros (None, Bool, Status) that other headers use as names.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

using namespace platform;

namespace {

// Only a hang guard: Xvfb says it is ready as soon as it takes connections.
constexpr int XVFB_READY_MS = 30000;

// An environment variable set for the lifetime of this object, then put back.
class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// An Xvfb server of our own, which picks a free display number and writes it
// once it takes connections; ended and reaped when this goes. It must not reset
// when its last client goes: while it does, a window opened next is refused.
class VirtualDisplay {
  public:
    VirtualDisplay() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        // The server writes to the pipe's other end, so that one must stay open across exec.
        const int ready = fcntl(fds[1], F_DUPFD, 10);
        close(fds[1]);
        const std::string readyFd = std::to_string(ready);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb",        "-displayfd", readyFd.c_str(), "-screen",  "0",
                              "800x1000x24", "-nolisten",  "tcp",           "-noreset", nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0)
            m_pid = pid;
        posix_spawn_file_actions_destroy(&actions);
        close(ready);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        while (m_pid && poll(&wait, 1, XVFB_READY_MS) == 1) {
            char ch = 0;
            if (read(fds[0], &ch, 1) != 1 || ch == '\n')
                break;
            number += ch;
        }
        close(fds[0]);
        if (!number.empty())
            m_name = ":" + number;
    }
    ~VirtualDisplay() {
        if (m_pid) {
            kill(m_pid, SIGTERM);
            int status = 0;
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool started() const { return m_pid != 0; }
    // ":N", or empty when the server did not come up.
    const std::string& name() const { return m_name; }

  private:
    pid_t m_pid = 0;
    std::string m_name;
};

// A stage on the virtual display, in a window host using SDL's X11 driver.
class WindowHostPresent : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!display.started())
            GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
        displayVariable.emplace("DISPLAY", display.name());
        driverVariable.emplace("SDL_VIDEODRIVER", "x11");
    }
    void TearDown() override {
        host.reset();
        driverVariable.reset();
        displayVariable.reset();
    }

    // Opens the window at scale on stage and waits until the server shows it.
    void open(const std::shared_ptr<Stage>& stage, double scale) {
        WindowHost::Options options;
        options.scale = scale;
        host = std::make_unique<WindowHost>(stage, options);
        ASSERT_TRUE(host->open());
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(host->window(), &info));
        ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
        x = info.info.x11.display;
        window = info.info.x11.window;
        // SDL waits for the window to be mapped; the frames after that draw it whole.
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, window, &attributes);
        ASSERT_EQ(attributes.map_state, IsViewable);
        ASSERT_TRUE(host->runFrame());
        XSync(x, False);
        ASSERT_TRUE(host->runFrame());
    }

    // The first pixel where the window as the X server shows it differs from the
    // stage painted afresh over black bars, as "x,y shown vs full"; empty when
    // they agree everywhere.
    std::string differenceFromFullRepaint() {
        XSync(x, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(x, window, &attributes);
        const int width = attributes.width, height = attributes.height;
        // XDestroyImage is a macro: it needs a function around it.
        auto destroy = [](XImage* image) { XDestroyImage(image); };
        std::unique_ptr<XImage, decltype(destroy)> shown(
            XGetImage(x, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap), destroy);
        if (!shown)
            return "the window cannot be read";
        cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* cr = cairo_create(full);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        Renderer fresh;
        paintStage(cr, *host->loop().stage(), host->viewport().toWindow(), fresh);
        cairo_destroy(cr);
        cairo_surface_flush(full);
        const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(full));
        const int stride = cairo_image_surface_get_stride(full) / 4;
        std::string found;
        for (int py = 0; py < height && found.empty(); ++py)
            for (int px = 0; px < width; ++px) {
                const uint32_t expected = pixels[py * stride + px] & 0xFFFFFF;
                const uint32_t actual = uint32_t(XGetPixel(shown.get(), px, py)) & 0xFFFFFF;
                if (actual != expected) {
                    char text[80];
                    std::snprintf(text, sizeof text, "%d,%d shown %06X vs full %06X", px, py, actual,
                                  expected);
                    found = text;
                    break;
                }
            }
        cairo_surface_destroy(full);
        return found;
    }

    // Lays a window of one colour over part of ours and takes it away again, as
    // another application's window would; the server then leaves the uncovered
    // part to us.
    void coverAndUncover(int left, int top, int width, int height) {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = 0xFF00FF;
        Window root = DefaultRootWindow(x);
        int windowX = 0, windowY = 0;
        Window child = 0;
        XTranslateCoordinates(x, window, root, 0, 0, &windowX, &windowY, &child);
        Window cover = XCreateWindow(x, root, windowX + left, windowY + top, unsigned(width),
                                     unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixel, &attributes);
        XMapRaised(x, cover);
        XSync(x, False);
        XDestroyWindow(x, cover);
        // Once the server has answered, the exposure it sent our window is in
        // SDL's queue for the next frame to take.
        XSync(x, False);
    }

    // Resizes the window as a window manager would, from outside SDL. The
    // server keeps what the window showed, anchored at its top left corner, and
    // sends no exposure for a window that only shrank, as a compositing desktop
    // does: only the window host knows that its surface was made anew.
    void resizeKeepingContents(int width, int height) {
        XSetWindowAttributes attributes{};
        attributes.bit_gravity = NorthWestGravity;
        XChangeWindowAttributes(x, window, CWBitGravity, &attributes);
        XResizeWindow(x, window, unsigned(width), unsigned(height));
        XSync(x, False);
    }

    VirtualDisplay display;
    std::optional<ScopedEnvironment> displayVariable;
    std::optional<ScopedEnvironment> driverVariable;
    std::unique_ptr<WindowHost> host;
    Display* x = nullptr;
    Window window = 0;
};

std::shared_ptr<Shape> square(double side, uint32_t rgb) {
    auto shape = Shape::create();
    shape->graphics().beginFill(rgb);
    shape->graphics().drawRect(0, 0, side, side);
    return shape;
}

} // namespace

TEST_F(WindowHostPresent, WhatChangedReachesTheScreenToItsLastColumnAndRow) {
    for (double scale : {1.0, 1.5}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        auto stage = Stage::create();
        auto back = square(300, 0xF0E0C0);
        back->setX(10);
        back->setY(10);
        stage->addChild(back);
        // A square moving each way in turn, at whole and fractional places, a thin
        // line that leaves a trail of single columns, and a square across the
        // stage's bottom right corner.
        auto mover = square(7.3, 0x1040A0);
        auto line = Shape::create();
        line->graphics().lineStyle(1, 0x000000);
        line->graphics().moveTo(0, 0);
        line->graphics().lineTo(0, 40);
        // Damage is drawn with a pixel to spare around it, except where the stage
        // ends: there the last column and row drawn are ones that changed.
        auto corner = square(30, 0xA02040);
        stage->addChild(mover);
        stage->addChild(line);
        stage->addChild(corner);
        ASSERT_NO_FATAL_FAILURE(open(stage, scale));
        ASSERT_EQ(differenceFromFullRepaint(), "") << "first frame";
        const double places[][2] = {{40, 40}, {52.5, 40}, {52.5, 53.25}, {41, 53.25}, {41, 41.7}, {90, 90}};
        for (int step = 0; step < 6; ++step) {
            mover->setX(places[step][0]);
            mover->setY(places[step][1]);
            line->setX(120 + step * 1.5);
            line->setY(100 + step);
            corner->setX(stage->stageWidth() - 20 + step * 2.5);
            corner->setY(stage->stageHeight() - 25 + step * 3.25);
            ASSERT_TRUE(host->runFrame());
            EXPECT_EQ(differenceFromFullRepaint(), "") << "step " << step;
        }
        host.reset();
    }
}

TEST_F(WindowHostPresent, AWindowUncoveredIsShownWholeAgain) {
    auto stage = Stage::create();
    auto back = square(300, 0x2080C0);
    stage->addChild(back);
    ASSERT_NO_FATAL_FAILURE(open(stage, 1));
    ASSERT_EQ(differenceFromFullRepaint(), "") << "first frame";
    // Nothing on the stage changes: what is shown again is only what the
    // window lost.
    for (auto [left, top, width, height] : {std::tuple{20, 30, 100, 80}, std::tuple{0, 0, 320, 480}}) {
        coverAndUncover(left, top, width, height);
        ASSERT_TRUE(host->runFrame());
        EXPECT_EQ(differenceFromFullRepaint(), "") << "uncovered " << width << " x " << height;
    }
}

TEST_F(WindowHostPresent, AResizedWindowIsShownWholeWithoutAnExposure) {
    auto stage = Stage::create();
    auto back = square(300, 0x40A060);
    back->setX(10);
    back->setY(10);
    stage->addChild(back);
    ASSERT_NO_FATAL_FAILURE(open(stage, 2));
    ASSERT_EQ(differenceFromFullRepaint(), "") << "first frame";
    // Narrower, then lower: bars appear at the sides, then above and below,
    // where the window still held the stage as it was drawn before.
    for (auto [width, height] : {std::pair{560, 960}, std::pair{560, 700}}) {
        resizeKeepingContents(width, height);
        ASSERT_TRUE(host->runFrame());
        EXPECT_EQ(differenceFromFullRepaint(), "") << width << " x " << height;
    }
}
