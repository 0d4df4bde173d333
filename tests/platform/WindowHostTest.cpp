#include "platform/host/WindowHost.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

// These run on SDL's dummy video driver (set by the test runner): a real
// window host with no screen, fed with events pushed into SDL's queue.
namespace {

struct Received {
    std::string type;
    Point stage;
};

class WindowHostInput : public ::testing::Test {
  protected:
    void SetUp() override {
        stage = Stage::create();
        target = Sprite::create();
        target->graphics().beginFill(0x000000);
        target->graphics().drawRect(0, 0, 100, 100);
        stage->addChild(target);
        for (const char* type :
             {MouseEvent::MOUSE_DOWN, MouseEvent::MOUSE_MOVE, MouseEvent::MOUSE_UP, MouseEvent::CLICK}) {
            stage->addEventListener(type, listener(this, [this](Event& event) {
                                        auto& e = static_cast<MouseEvent&>(event);
                                        received.push_back({e.type(), {e.stageX(), e.stageY()}});
                                    }));
        }
        WindowHost::Options options;
        options.scale = 2;
        host = std::make_unique<WindowHost>(stage, options);
        ASSERT_TRUE(host->open());
        // Let the window settle, then forget what that produced.
        host->runFrame();
        received.clear();
    }
    void TearDown() override { host.reset(); }

    static void pushButton(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void pushMotion(int x, int y, Uint32 buttons, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.state = buttons;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void pushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (const auto& r : received) {
            out.push_back(r.type);
        }
        return out;
    }

    std::shared_ptr<Stage> stage;
    std::shared_ptr<Sprite> target;
    std::unique_ptr<WindowHost> host;
    std::vector<Received> received;
};

using Types = std::vector<std::string>;

} // namespace

TEST_F(WindowHostInput, WindowPointsBecomeStagePixelsAtTheWindowScale) {
    EXPECT_DOUBLE_EQ(host->viewport().scale, 2);
    pushButton(SDL_MOUSEBUTTONDOWN, 100, 60);
    pushButton(SDL_MOUSEBUTTONUP, 100, 60);
    host->runFrame();
    // The press reaches the point first with a move.
    EXPECT_EQ(types(), (Types{"mouseMove", "mouseDown", "mouseUp", "click"}));
    EXPECT_EQ(received[1].stage, Point(50, 30));
}

TEST_F(WindowHostInput, APressDraggedOutOfTheWindowKeepsItsMovesAndRelease) {
    pushButton(SDL_MOUSEBUTTONDOWN, 100, 60);
    pushMotion(700, 60, SDL_BUTTON_LMASK);
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    SDL_PushEvent(&leave);
    pushMotion(-40, 1000, SDL_BUTTON_LMASK);
    pushButton(SDL_MOUSEBUTTONUP, -40, 1000);
    host->runFrame();
    EXPECT_EQ(types(), (Types{"mouseMove", "mouseDown", "mouseMove", "mouseMove", "mouseUp"}));
    EXPECT_EQ(received.back().stage, Point(-20, 500));
}

TEST_F(WindowHostInput, AReleaseOnOrPastTheWindowsEdgeLeavesWhatThePointerWasOver) {
    // Something under every point, inside the window or not, so only leaving
    // the window takes the pointer off it. The window is 640 x 960: its last
    // column is 639 and its last row 959.
    auto cover = Sprite::create();
    cover->graphics().beginFill(0x808080);
    cover->graphics().drawRect(-1000, -1000, 3000, 3000);
    stage->addChild(cover);
    auto outs = std::make_shared<int>(0);
    cover->addEventListener(MouseEvent::MOUSE_OUT, listener(this, [outs](Event&) { ++*outs; }));
    struct Case {
        int x, y;
        bool leaves;
    };
    const Case cases[] = {{639, 60, false}, {640, 60, true}, {100, 959, false}, {100, 960, true},
                          {0, 0, false},    {-1, 60, true},  {100, -1, true},   {700, 1000, true}};
    for (const Case& c : cases) {
        *outs = 0;
        pushMotion(200, 300, 0);
        pushButton(SDL_MOUSEBUTTONDOWN, 200, 300);
        pushButton(SDL_MOUSEBUTTONUP, c.x, c.y);
        host->runFrame();
        EXPECT_EQ(*outs, c.leaves ? 1 : 0) << "released at " << c.x << ", " << c.y;
    }
}

TEST_F(WindowHostInput, AReleaseThatNeverArrivesEndsThePressAtTheNextMove) {
    pushButton(SDL_MOUSEBUTTONDOWN, 100, 60);
    pushMotion(120, 60, 0); // the button is up, but its release was lost
    host->runFrame();
    EXPECT_EQ(types(), (Types{"mouseMove", "mouseDown", "mouseUp", "click", "mouseMove"}));
}

TEST_F(WindowHostInput, TheFirstFingerActsAsTheMouseOnce) {
    // SDL also makes mouse events from the touch; they must not count twice.
    pushFinger(SDL_FINGERDOWN, 7, 0.1f, 0.1f);
    pushButton(SDL_MOUSEBUTTONDOWN, 64, 96, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERDOWN, 8, 0.5f, 0.5f); // a second finger is ignored
    pushFinger(SDL_FINGERMOTION, 8, 0.6f, 0.6f);
    pushFinger(SDL_FINGERUP, 8, 0.6f, 0.6f);
    pushFinger(SDL_FINGERUP, 7, 0.1f, 0.1f);
    pushButton(SDL_MOUSEBUTTONUP, 64, 96, SDL_TOUCH_MOUSEID);
    host->runFrame();
    EXPECT_EQ(types(), (Types{"mouseMove", "mouseDown", "mouseUp", "click"}));
    EXPECT_EQ(received[1].stage, Point(32, 48));
}

TEST_F(WindowHostInput, QuittingEndsTheRun) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(host->runFrame());
    EXPECT_EQ(host->run(), 0);
}

TEST_F(WindowHostInput, TheStageIsLetterboxedAndDrawnAtTheWindowResolution) {
    // A wide window: the stage keeps its shape at scale 2, between black bars.
    SDL_Window* window = host->window();
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 1000, 960);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&resized);
    host->runFrame();
    EXPECT_DOUBLE_EQ(host->viewport().scale, 2);
    EXPECT_DOUBLE_EQ(host->viewport().offsetX, 180);

    SDL_Surface* shown = SDL_GetWindowSurface(window);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->w, 1000);
    auto pixel = [&](int x, int y) {
        Uint32 value = 0;
        SDL_LockSurface(shown);
        value = static_cast<const Uint32*>(shown->pixels)[y * shown->pitch / 4 + x];
        SDL_UnlockSurface(shown);
        Uint8 r, g, b;
        SDL_GetRGB(value, shown->format, &r, &g, &b);
        return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
    };
    EXPECT_EQ(pixel(90, 100), 0x000000u); // the bar
    EXPECT_EQ(pixel(181, 1), 0x000000u);  // the black 100 x 100 sprite, 200 x 200 on screen
    EXPECT_EQ(pixel(379, 199), 0x000000u);
    EXPECT_EQ(pixel(381, 201), 0xFFFFFFu); // the white stage beyond it
    EXPECT_EQ(pixel(819, 959), 0xFFFFFFu);
    EXPECT_EQ(pixel(821, 500), 0x000000u); // the other bar

    // A window point in the bar maps outside the stage.
    Point inBar = host->viewport().toStage(90, 100);
    EXPECT_LT(inBar.x, 0);
}

namespace {

// Content whose drawing fails, as a faulty custom display object might.
class FaultyDrawing : public Shape {
  public:
    bool fail = true;
    void drawContent(cairo_t* cr) const override {
        if (fail) {
            throw std::runtime_error("drawing fault");
        }
        Shape::drawContent(cr);
    }
    Rectangle contentBounds() const override { return Rectangle(0, 0, 10, 10); }
};

} // namespace

TEST_F(WindowHostInput, AFailingDrawIsReportedAndTheNextFrameIsWhole) {
    auto faulty = std::make_shared<FaultyDrawing>();
    faulty->graphics().beginFill(0xFF0000);
    faulty->graphics().drawRect(0, 0, 10, 10);
    faulty->setX(200);
    stage->addChild(faulty);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(host->runFrame());
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("drawing fault"), std::string::npos);

    faulty->fail = false;
    EXPECT_TRUE(host->runFrame());
    SDL_Surface* shown = SDL_GetWindowSurface(host->window());
    Uint32 value = static_cast<const Uint32*>(shown->pixels)[10 * shown->pitch / 4 + 410];
    Uint8 r, g, b;
    SDL_GetRGB(value, shown->format, &r, &g, &b);
    EXPECT_EQ(r, 0xFF);
    EXPECT_EQ(g, 0);
}

TEST_F(WindowHostInput, APointerMoveRightAfterAResizeMeetsTheNewLayout) {
    // Resized from 640 x 960 to 1000 x 960: the stage stays at scale 2 between
    // bars 180 points wide. A press queued behind the resize, in the same
    // frame, lands where the new layout puts it.
    SDL_SetWindowSize(host->window(), 1000, 960);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&resized);
    pushButton(SDL_MOUSEBUTTONDOWN, 280, 60);
    host->runFrame();
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[1].type, "mouseDown");
    EXPECT_EQ(received[1].stage, Point(50, 30));
}
