// A child at play, at random: tens of thousands of pointer, key and text events
// over every screen of the real app, which is drawn after every frame the way
// the window draws it (only what changed) and compared with a full repaint
// every few frames. Any escaped error, slow frame or difference fails; the
// sanitised build adds every sanitizer report.

#include "app/MainTimeline.h"
#include "app/UploadServer.h"
#include "canvas/DrawingCanvas.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/ErrorReporting.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/StagePainter.h"
#include "platform/host/Viewport.h"
#include "platform/net/URLLoader.h"
#include "platform/net/navigateToURL.h"
#include "platform/render/Renderer.h"
#include "tests/support/AppWalk.h"
#include "tests/support/LoopbackHttpServer.h"
#include "widgets/ColorChooser.h"
#include "widgets/PushButton.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using app::MainTimeline;
using app::UploadServer;
using namespace platform;
using testsupport::LoopbackHttpServer;

namespace {

constexpr int32_t EVENTS = 20000;
constexpr double SILENT_SERVER_TIMEOUT_MS = 300;
constexpr double ANSWER_TIMEOUT_MS = 60000;
// Every this many frames the kept picture is compared with a full repaint.
constexpr uint64_t COMPARE_EVERY = 20;
constexpr uint32_t DEFAULT_SEED = 20261212;

using Clock = std::chrono::steady_clock;

// The window's size in pixels; the stage is letterboxed in it.
struct WindowSize {
    int32_t width;
    int32_t height;
};

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Difference {
    // Pixels that differ at all.
    int64_t pixels = 0;
    int32_t largest = 0; // in levels of one channel
    int32_t firstX = -1;
    int32_t firstY = -1;
};

// The window's picture: a surface of the window's pixel size that keeps what
// was drawn on it, painted as the window host paints it, where only what
// changed since the last present is drawn again.
class WindowPicture {
  public:
    WindowPicture(int32_t width, int32_t height)
        : m_width(width), m_height(height), m_toWindow(Viewport::fit(m_width, m_height, 320, 480).toWindow()),
          m_surface(blackSurface()) {}
    ~WindowPicture() { cairo_surface_destroy(m_surface); }
    WindowPicture(const WindowPicture&) = delete;
    WindowPicture& operator=(const WindowPicture&) = delete;

    void present(const Stage& stage) {
        cairo_t* cr = cairo_create(m_surface);
        paintStageChanges(cr, stage, m_toWindow, m_renderer);
        cairo_destroy(cr);
    }

    // How the kept picture differs from the whole stage painted afresh.
    Difference againstFullRepaint(const Stage& stage) const {
        cairo_surface_t* fresh = blackSurface();
        Renderer renderer;
        cairo_t* cr = cairo_create(fresh);
        paintStage(cr, stage, m_toWindow, renderer);
        cairo_destroy(cr);
        Difference difference = compare(m_surface, fresh);
        cairo_surface_destroy(fresh);
        return difference;
    }

  private:
    cairo_surface_t* blackSurface() const {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        return surface;
    }

    Difference compare(cairo_surface_t* kept, cairo_surface_t* fresh) const {
        cairo_surface_flush(kept);
        cairo_surface_flush(fresh);
        Difference difference;
        const int32_t stride = cairo_image_surface_get_stride(kept);
        const uint8_t* a = cairo_image_surface_get_data(kept);
        const uint8_t* b = cairo_image_surface_get_data(fresh);
        for (int32_t y = 0; y < m_height; ++y) {
            for (int32_t x = 0; x < m_width; ++x) {
                const uint8_t* p = a + static_cast<ptrdiff_t>(y) * stride + x * 4;
                const uint8_t* q = b + static_cast<ptrdiff_t>(y) * stride + x * 4;
                int32_t largest = 0;
                for (int32_t c = 0; c < 4; ++c)
                    largest = std::max(largest, std::abs(int32_t(p[c]) - int32_t(q[c])));
                difference.largest = std::max(difference.largest, largest);
                if (largest == 0)
                    continue;
                if (difference.pixels++ == 0) {
                    difference.firstX = x;
                    difference.firstY = y;
                }
            }
        }
        return difference;
    }

    int32_t m_width;
    int32_t m_height;
    Matrix m_toWindow;
    cairo_surface_t* m_surface;
    Renderer m_renderer;
};

struct Key {
    uint32_t keyCode;
    uint32_t charCode;
};

// Keys a child finds: letters, digits, editing keys, arrows, Enter, Escape.
const Key KEYS[] = {{65, 97}, {66, 98},  {70, 102}, {90, 122}, {48, 48}, {49, 49}, {57, 57},
                    {8, 8},   {46, 127}, {13, 13},  {9, 9},    {27, 27}, {32, 32}, {37, 0},
                    {38, 0},  {39, 0},   {40, 0},   {36, 0},   {35, 0},  {16, 0},  {17, 0}};
// Text as an input method delivers it, Spanish letters and all.
const char* const TEXTS[] = {"a", "F",     "0",  "9", "ABCDEF", "12345678", "ñ",
                             "é", "¿Qué?", "zz", " ", "#ff",    "€"};

// One screen of the movie, by its frame, for the record of where play went.
const char* screenName(int32_t frame) {
    switch (frame) {
    case 301:
        return "title";
    case 351:
        return "menu";
    case 352:
        return "paint";
    case 353:
        return "steam";
    default:
        return frame < 301 ? "intro" : "reveal";
    }
}

// The app in a headless host, its uploads going to servers on 127.0.0.1 and its
// browser replaced by a counter, played by a seeded random child.
class RandomPlay {
  public:
    RandomPlay(uint32_t seed, const WindowSize& window)
        : m_random(seed), m_window(window.width, window.height), m_good(200, "dibujo.jpg", false, 600),
          m_broken(500, "no", false, 600), m_silent(200, "", true, 600) {
        setUrlOpener([this](const std::string&, const std::string&) { ++pagesOpened; });
        m_root = MainTimeline::create();
        m_host.stage()->addChild(m_root);
    }
    ~RandomPlay() {
        setUrlOpener({});
        URLLoader::setTimeout(30000);
        UploadServer::setHost(UploadServer::DEFAULT_HOST);
    }

    // Steps frames until an upload to the answering server has opened its page,
    // if any went there: the answer may still be on its way when play ends.
    void awaitAnsweredUpload() {
        const Clock::time_point start = Clock::now();
        while (pagesOpened == 0 && !m_good.requests().empty() &&
               secondsSince(start) < ANSWER_TIMEOUT_MS / 1000 && !::testing::Test::HasFailure()) {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Plays events; stops at the first fault, which a gtest failure describes.
    void play(int32_t events) {
        const uint64_t errorsBefore = uncaughtErrorCount();
        for (int32_t k = 0; k < events && !::testing::Test::HasFailure(); ++k) {
            act();
            // A handler may ask for a render at once, as the window honours.
            if (MouseEvent::takeUpdateAfterEventRequest())
                m_window.present(*m_host.stage());
            if (chance(0.3))
                frame();
            ASSERT_EQ(uncaughtErrorCount(), errorsBefore) << "an error escaped a handler at event " << k;
        }
    }

    int64_t uploads() const {
        return int64_t(m_good.requests().size() + m_broken.requests().size() + m_silent.requests().size());
    }

    std::map<std::string, int32_t> screensEntered;
    int32_t pagesOpened = 0;
    int32_t paletteFrames = 0;
    int64_t framesCompared = 0;
    int32_t largestDifference = 0;
    double slowestFrame = 0;

  private:
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_random) < p; }
    int32_t below(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(m_random); }
    double between(double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(m_random);
    }

    void frame() {
        Clock::time_point start = Clock::now();
        m_host.step(1);
        m_window.present(*m_host.stage());
        double seconds = secondsSince(start);
        // Only reported: how fast a frame is depends on the machine, and a frame
        // that never ends is caught by the test's time limit in ctest.
        slowestFrame = std::max(slowestFrame, seconds);
        const int32_t shown = m_root->currentFrame();
        const std::string screen = screenName(shown);
        if (screen != m_lastScreen)
            ++screensEntered[screen];
        m_lastScreen = screen;
        if (paletteShown())
            ++paletteFrames;
        if (m_host.frameCount() % COMPARE_EVERY == 0) {
            ++framesCompared;
            Difference difference = m_window.againstFullRepaint(*m_host.stage());
            largestDifference = std::max(largestDifference, difference.largest);
            ASSERT_EQ(difference.pixels, 0)
                << "frame " << m_host.frameCount() << " on the " << screenName(shown) << " screen: up to "
                << difference.largest << " levels off, first at (" << difference.firstX << ", "
                << difference.firstY << ")";
        }
    }

    // What can be pressed on the screen now: the movie's buttons and the paint
    // screen's widgets, where they lie on the stage.
    std::vector<Rectangle> targets() const {
        const std::shared_ptr<DisplayObject> candidates[] = {
            m_root->jugarbt,   m_root->btbrovela, m_root->btvao,       m_root->menu,
            m_root->reiniciar, m_root->bt1,       m_root->bt2,         m_root->bt3,
            m_root->bt4,       m_root->bt5,       m_root->bt6,         m_root->btpincel2,
            m_root->btpincel4, m_root->btpincel8, m_root->bt_snapshot, m_root->color_chooser};
        std::vector<Rectangle> found;
        for (const auto& candidate : candidates) {
            if (!candidate || !candidate->stage() || !candidate->visible())
                continue;
            Rectangle bounds = candidate->getBounds(m_host.stage().get());
            if (bounds.width > 0 && bounds.height > 0 && bounds.x < 320 && bounds.y < 480 &&
                bounds.x + bounds.width > 0 && bounds.y + bounds.height > 0)
                found.push_back(bounds);
        }
        // The chooser's swatch, and where its palette opens, below it.
        const auto& chooser = m_root->color_chooser;
        if (chooser && chooser->stage() && chooser->y() < 480) {
            found.push_back({chooser->x() + 50, chooser->y(), 16, 16});
            found.push_back({chooser->x(), chooser->y() + 22, 100, 100});
        }
        return found;
    }

    // Whether the colour chooser's palette lies open on top of the stage.
    bool paletteShown() const {
        const auto& stage = m_host.stage();
        const auto& chooser = m_root->color_chooser;
        if (!chooser || stage->numChildren() == 0)
            return false;
        auto top = stage->getChildAt(stage->numChildren() - 1);
        return top != m_root && top->x() == chooser->x() && top->y() == chooser->y() + 22;
    }

    // A point a finger might reach: mostly on the stage, sometimes beyond the
    // window's edge (the window keeps the pointer during a press).
    Point anywhere() {
        const bool beyond = chance(0.05);
        const double x = beyond ? between(-400, 720) : between(0, 320);
        const double y = beyond ? between(-400, 880) : between(0, 480);
        return {x, y};
    }

    void act() {
        const int32_t choice = below(100);
        if (m_pressed) {
            // A stroke goes on for a while, in small steps and some jumps.
            if (choice < 80) {
                if (chance(0.9)) {
                    const double dx = between(-12, 12);
                    const double dy = between(-12, 12);
                    m_pointer = Point{m_pointer.x + dx, m_pointer.y + dy};
                } else {
                    m_pointer = anywhere();
                }
                m_host.pointerMove(m_pointer.x, m_pointer.y);
            } else if (choice < 95) {
                m_pressed = false;
                m_host.pointerUp(m_pointer.x, m_pointer.y);
            } else {
                m_host.keyDown(16);
                m_host.keyUp(16);
            }
            return;
        }
        if (choice < 30) {
            // A press on something that can be pressed, with its release.
            std::vector<Rectangle> found = targets();
            if (found.empty())
                return;
            const Rectangle& target = found[size_t(below(int32_t(found.size())))];
            m_pointer = {between(target.x, target.x + target.width),
                         between(target.y, target.y + target.height)};
            chooseUploadServer();
            m_host.click(m_pointer.x, m_pointer.y);
        } else if (choice < 45) {
            m_pointer = anywhere();
            m_pressed = true;
            m_host.setModifiers({chance(0.1), false, false});
            m_host.pointerDown(m_pointer.x, m_pointer.y);
        } else if (choice < 65) {
            m_pointer = anywhere();
            m_host.pointerMove(m_pointer.x, m_pointer.y);
        } else if (choice < 70) {
            m_host.pointerLeave();
        } else if (choice < 88) {
            const Key& key = KEYS[below(int32_t(std::size(KEYS)))];
            m_host.keyDown(key.keyCode, key.charCode);
            m_host.keyUp(key.keyCode, key.charCode);
        } else {
            m_host.typeText(TEXTS[below(int32_t(std::size(TEXTS)))]);
        }
    }

    // GUARDAR's uploads go to a server that answers, one that fails, or one that
    // never answers (and times out).
    // Only the server that never answers gets a short time limit: it ends by
    // timing out however fast the machine is, while the others' answers are
    // waited for as long as a slow machine needs.
    void chooseUploadServer() {
        const int32_t pick = below(10);
        const LoopbackHttpServer& server = pick < 7 ? m_good : pick < 9 ? m_broken : m_silent;
        UploadServer::setHost(server.host());
        URLLoader::setTimeout(&server == &m_silent ? SILENT_SERVER_TIMEOUT_MS : ANSWER_TIMEOUT_MS);
    }

    std::mt19937 m_random;
    HeadlessHost m_host;
    std::shared_ptr<MainTimeline> m_root;
    WindowPicture m_window;
    LoopbackHttpServer m_good;
    LoopbackHttpServer m_broken;
    LoopbackHttpServer m_silent;
    Point m_pointer;
    bool m_pressed = false;
    std::string m_lastScreen;
};

uint32_t seedFromEnvironment() {
    const char* text = std::getenv("BROVELA_RANDOM_SEED");
    return text ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : DEFAULT_SEED;
}

class RandomPlayTest : public ::testing::TestWithParam<WindowSize> {};

} // namespace

TEST_P(RandomPlayTest, TwentyThousandRandomEventsDrawExactlyAndNothingEscapesOrStalls) {
    const uint32_t seed = seedFromEnvironment();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (set BROVELA_RANDOM_SEED to replay another)");
    // The upload's stderr lines are expected here; they say nothing is wrong.
    RandomPlay play(seed, GetParam());
    Clock::time_point start = Clock::now();
    play.play(EVENTS);
    play.awaitAnsweredUpload();
    std::string visits;
    for (const auto& [screen, count] : play.screensEntered)
        visits += " " + screen + " " + std::to_string(count);
    RecordProperty("visits", visits);
    std::printf("random play: %d events in %.1f s, %lld frames compared (largest difference %d levels), "
                "slowest frame %.0f ms, %lld uploads, "
                "%d pages opened, palette open for %d frames; screens entered:%s\n",
                EVENTS, secondsSince(start), static_cast<long long>(play.framesCompared),
                play.largestDifference, play.slowestFrame * 1000, static_cast<long long>(play.uploads()),
                play.pagesOpened, play.paletteFrames, visits.c_str());
    if (HasFailure())
        return;
    // The walk reached every screen more than once, and saved pictures.
    for (const char* screen : {"title", "menu", "paint", "steam"})
        EXPECT_GE(play.screensEntered[screen], 3) << screen;
    EXPECT_GE(play.uploads(), 3);
    EXPECT_GE(play.paletteFrames, 1);
    EXPECT_GE(play.pagesOpened, 1);
}

// Scale 1; 1.5, where every third row of an enlarged picture has its centre on
// a border between two picture rows; and 1.4583 with the stage letterboxed at a
// fractional offset, where the stage's edge columns are covered in part.
INSTANTIATE_TEST_SUITE_P(InAWindowOf, RandomPlayTest,
                         ::testing::Values(WindowSize{320, 480}, WindowSize{480, 720}, WindowSize{500, 700}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });
