#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/StagePainter.h"
#include "platform/host/WindowHost.h"
#include "platform/render/Renderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace platform;

// What the window host shows, on SDL's dummy video driver: the picture it keeps
// and redraws only where something changed, against a full repaint.
namespace {

uint32_t rgbAt(SDL_Surface* surface, int x, int y) {
    Uint32 value = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    Uint8 r, g, b;
    SDL_GetRGB(value, surface->format, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
}

// Counts its draws and hit tests; its content never changes.
class CountingShape : public Shape {
  public:
    mutable int draws = 0;
    mutable int hitTests = 0;
    void drawContent(cairo_t* cr) const override {
        ++draws;
        Shape::drawContent(cr);
    }
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override {
        ++hitTests;
        return Shape::hitTestContent(localX, localY, shapeFlag);
    }
};

// A shape that notes each time it is drawn and then runs whatever the test
// wants to happen while a present is under way.
class NotingShape : public Shape {
  public:
    std::function<void()> onDraw;
    void drawContent(cairo_t* cr) const override {
        if (onDraw)
            onDraw();
        Shape::drawContent(cr);
    }
};

void resize(WindowHost& host, int width, int height) {
    SDL_SetWindowSize(host.window(), width, height);
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    SDL_PushEvent(&resized);
}

// A white stage with a blue square that leaves a white margin around it.
std::shared_ptr<Stage> stageWithASquare() {
    auto stage = Stage::create();
    auto square = Shape::create();
    square->graphics().beginFill(0x3366CC);
    square->graphics().drawRect(10, 10, 300, 460);
    stage->addChild(square);
    return stage;
}

void pressF11() {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event key{};
        key.type = type;
        key.key.keysym.sym = SDLK_F11;
        SDL_PushEvent(&key);
    }
}

void pushMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

// The first pixel where the window differs from the stage painted afresh over
// black bars, as "x,y window vs full"; empty when they agree everywhere.
std::string differenceFromFullRepaint(WindowHost& host) {
    SDL_Surface* shown = SDL_GetWindowSurface(host.window());
    cairo_surface_t* full = cairo_image_surface_create(CAIRO_FORMAT_RGB24, shown->w, shown->h);
    cairo_t* cr = cairo_create(full);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    Renderer fresh;
    paintStage(cr, *host.loop().stage(), host.viewport().toWindow(), fresh);
    cairo_destroy(cr);
    cairo_surface_flush(full);
    const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(full));
    int stride = cairo_image_surface_get_stride(full) / 4;
    std::string found;
    for (int y = 0; y < shown->h && found.empty(); ++y) {
        for (int x = 0; x < shown->w; ++x) {
            uint32_t expected = pixels[y * stride + x] & 0xFFFFFF;
            uint32_t actual = rgbAt(shown, x, y);
            if (actual != expected) {
                char text[80];
                std::snprintf(text, sizeof text, "%d,%d window %06X vs full %06X", x, y, actual, expected);
                found = text;
                break;
            }
        }
    }
    cairo_surface_destroy(full);
    return found;
}

} // namespace

TEST(WindowHostFrame, MovesQueuedWithinAFrameAllArriveInOrderBeforeOneRender) {
    auto stage = Stage::create();
    auto under = std::make_shared<CountingShape>();
    under->graphics().beginFill(0x3366CC);
    under->graphics().drawRect(0, 0, 320, 480);
    stage->addChild(under);
    auto follower = Shape::create();
    follower->graphics().beginFill(0xCC0000);
    follower->graphics().drawCircle(0, 0, 5);
    stage->addChild(follower);
    std::vector<Point> seen;
    stage->addEventListener(MouseEvent::MOUSE_MOVE, listener(&seen, [&](Event& event) {
                                auto& move = static_cast<MouseEvent&>(event);
                                seen.push_back({move.stageX(), move.stageY()});
                                follower->setX(move.stageX() + 100);
                                follower->setY(move.stageY());
                                move.updateAfterEvent();
                            }));
    WindowHost host(stage, {});
    ASSERT_TRUE(host.open());
    host.runFrame();
    under->draws = 0;
    under->hitTests = 0;
    for (int i = 0; i < 40; ++i)
        pushMotion(10 + i, 20 + i);
    ASSERT_TRUE(host.runFrame());
    // One look under the pointer a move (a hit test of a long stroke costs
    // its length), and at most one more for the frame's hover check.
    EXPECT_LE(under->hitTests, 41);
    ASSERT_EQ(seen.size(), 40u);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(seen[size_t(i)], Point(10 + i, 20 + i)) << "move " << i;
    // One render for the frame, which draws the follower's old and new places.
    EXPECT_LE(under->draws, 2) << "one render for the frame, not one per move";
    EXPECT_EQ(differenceFromFullRepaint(host), "");
}

// Partial redraws at fractional scales and offsets: every edge, antialiased or
// not, lands on the pixels a full repaint gives, frame after frame.
TEST(WindowHostFrame, PartialRedrawsEqualAFullRepaintAtFractionalScales) {
    struct Case {
        const char* name;
        int width;
        int height;
    };
    const Case cases[] = {
        {"scale 1.5", 480, 720},
        {"scale 1.4583", 467, 700},
        {"500 x 700, letterboxed at a fractional offset", 500, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = Stage::create();
        auto back = Sprite::create();
        back->graphics().beginFill(0xF0E0C0);
        back->graphics().drawRect(3.3, 7.7, 300.2, 400.4);
        stage->addChild(back);
        auto picture = BitmapData::create(20, 12, true, 0xFF2040A0);
        picture->fillRect(Rectangle(5, 3, 6, 4), 0x80FFFF00);
        auto shown = Bitmap::create(picture, PixelSnapping::NEVER, true);
        shown->setX(40.4);
        shown->setY(60.6);
        shown->setScaleX(2.3);
        shown->setScaleY(1.7);
        stage->addChild(shown);
        // A stroke in progress: a path that grows each frame, drawn whole again.
        auto stroke = Shape::create();
        stage->addChild(stroke);
        auto dot = Shape::create();
        dot->graphics().lineStyle(1.3, 0x000000, 0.7);
        dot->graphics().beginFill(0x10A040, 0.6);
        dot->graphics().drawCircle(0, 0, 6.2);
        stage->addChild(dot);
        // An object reaching past the stage's edges.
        auto edge = Shape::create();
        edge->graphics().beginFill(0x0000FF, 0.5);
        edge->graphics().drawEllipse(-10.3, -4.1, 40.7, 30.2);
        stage->addChild(edge);

        WindowHost::Options options;
        options.scale = 1;
        WindowHost host(stage, options);
        ASSERT_TRUE(host.open());
        resize(host, c.width, c.height);
        ASSERT_TRUE(host.runFrame());
        ASSERT_EQ(differenceFromFullRepaint(host), "") << "first frame";
        std::vector<Point> path;
        for (int frame = 1; frame <= 24; ++frame) {
            double t = frame * 0.7;
            path.push_back({150 + 90 * std::sin(t), 200 + 120 * std::cos(t * 0.6)});
            stroke->graphics().clear();
            stroke->graphics().beginFill(0x000000);
            for (const Point& p : path) {
                stroke->graphics().moveTo(p.x - 3.1, p.y);
                stroke->graphics().lineTo(p.x, p.y - 3.1);
                stroke->graphics().lineTo(p.x + 3.1, p.y);
                stroke->graphics().lineTo(p.x, p.y + 3.1);
            }
            dot->setX(30 + frame * 10.37);
            dot->setY(300 - frame * 3.71);
            edge->setX(frame % 2 ? 300 - frame * 0.9 : frame * 0.3);
            edge->setY(frame % 3 ? 470 - frame * 0.5 : frame * 0.45);
            shown->setAlpha(frame % 4 ? 1 : 0.5);
            if (frame == 12)
                picture->setPixel32(1, 1, 0xFFFFFFFF);
            ASSERT_TRUE(host.runFrame());
            ASSERT_EQ(differenceFromFullRepaint(host), "") << "frame " << frame;
        }
    }
}

TEST(WindowHostFrame, F11SwitchesFullScreenAndTheStageStaysLetterboxed) {
    auto stage = Stage::create();
    WindowHost::Options options;
    options.fullscreen = true;
    WindowHost host(stage, options);
    ASSERT_TRUE(host.open());
    host.runFrame();
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    auto isFull = [&] { return (SDL_GetWindowFlags(host.window()) & SDL_WINDOW_FULLSCREEN) != 0; };
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(host.window(), &width, &height);
    EXPECT_TRUE(isFull());
    EXPECT_EQ(width, desktop.w);
    EXPECT_EQ(height, desktop.h);
    Viewport fitted = Viewport::fit(desktop.w, desktop.h, 320, 480);
    EXPECT_DOUBLE_EQ(host.viewport().scale, fitted.scale);
    EXPECT_DOUBLE_EQ(host.viewport().offsetX, fitted.offsetX);
    EXPECT_EQ(differenceFromFullRepaint(host), "");

    std::vector<uint32_t> keys;
    stage->addEventListener(KeyboardEvent::KEY_DOWN, listener(&keys, [&](Event&) { keys.push_back(1); }));
    pressF11();
    host.runFrame();
    host.runFrame();
    EXPECT_FALSE(isFull());
    // The dummy driver keeps the size; a desktop gives the window's back.
    SDL_GetWindowSize(host.window(), &width, &height);
    fitted = Viewport::fit(width, height, 320, 480);
    EXPECT_DOUBLE_EQ(host.viewport().scale, fitted.scale);
    EXPECT_EQ(differenceFromFullRepaint(host), "");
    pressF11();
    host.runFrame();
    EXPECT_TRUE(isFull());
    EXPECT_TRUE(keys.empty()) << "F11 belongs to the window, not to the stage";
}

TEST(WindowHostFrame, APictureChangedAfterARedrawInSeveralPlacesIsShown) {
    // Two changes far apart are drawn again as two boxes; a picture drawn in
    // either, here inside a layer kept as an image, must still be watched.
    auto stage = Stage::create();
    auto pixels = BitmapData::create(20, 20, true, 0xFF336699);
    for (double x : {10.0, 250.0}) {
        auto kept = Sprite::create();
        kept->addChild(Bitmap::create(x < 100 ? pixels : BitmapData::create(20, 20, true, 0xFF996633)));
        kept->setCacheAsBitmap(true);
        kept->setX(x);
        kept->setY(x < 100 ? 10 : 400);
        stage->addChild(kept);
    }
    std::vector<std::shared_ptr<Shape>> movers;
    for (double y : {12.0, 402.0}) {
        auto mover = Shape::create();
        mover->graphics().beginFill(0xCC0000);
        mover->graphics().drawRect(0, 0, 4, 4);
        mover->setY(y);
        stage->addChild(mover);
        movers.push_back(mover);
    }
    WindowHost host(stage, {});
    ASSERT_TRUE(host.open());
    host.runFrame();
    for (int step = 0; step < 4; ++step) {
        movers[0]->setX(12 + step);
        movers[1]->setX(252 + step);
        ASSERT_TRUE(host.runFrame());
        pixels->setPixel32(step, step, 0xFFFFFF00);
        ASSERT_TRUE(host.runFrame());
        ASSERT_EQ(differenceFromFullRepaint(host), "") << "step " << step;
    }
}

TEST(WindowHostFrame, AFrameInWhichNothingChangedDrawsNothing) {
    auto stage = Stage::create();
    auto back = std::make_shared<CountingShape>();
    back->graphics().beginFill(0x3366CC);
    back->graphics().drawRect(0, 0, 320, 480);
    stage->addChild(back);
    auto mover = Shape::create();
    mover->graphics().beginFill(0xCC0000);
    mover->graphics().drawRect(0, 0, 10, 10);
    stage->addChild(mover);
    WindowHost host(stage, {});
    ASSERT_TRUE(host.open());
    ASSERT_TRUE(host.runFrame());
    ASSERT_TRUE(host.runFrame());
    for (int round = 0; round < 2; ++round) {
        back->draws = 0;
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_TRUE(host.runFrame());
            EXPECT_EQ(back->draws, 0) << "round " << round << ", frame " << frame;
        }
        mover->setX(40 + round * 7);
        ASSERT_TRUE(host.runFrame());
        EXPECT_GT(back->draws, 0) << "drawn again under the mover";
        EXPECT_EQ(differenceFromFullRepaint(host), "");
    }
}

TEST(WindowHostFrame, TheStageLearnsTheWindowsDeviceScaleAndEachChange) {
    auto stage = Stage::create();
    int resizes = 0;
    stage->addEventListener(Event::RESIZE, listener(&resizes, [&](Event&) { ++resizes; }));
    WindowHost::Options options;
    options.scale = 2;
    WindowHost host(stage, options);
    ASSERT_TRUE(host.open());
    host.runFrame();
    EXPECT_DOUBLE_EQ(stage->contentsScaleFactor(), 2);
    EXPECT_EQ(resizes, 1);

    resize(host, 960, 1440);
    host.runFrame();
    EXPECT_DOUBLE_EQ(stage->contentsScaleFactor(), 3);
    EXPECT_EQ(resizes, 2);
    // A wider window letterboxes the stage at the same scale: nothing to tell.
    resize(host, 1200, 1440);
    host.runFrame();
    EXPECT_DOUBLE_EQ(stage->contentsScaleFactor(), 3);
    EXPECT_EQ(resizes, 2);
}

// SDL makes the window's surface anew when the window is resized, even back to
// the size it had, and when it switches to full screen at the size it has. The
// new surface starts black, often where the old one lay in memory.
TEST(WindowHostFrame, AWindowResizedAwayAndBackBetweenFramesIsDrawnWhole) {
    auto stage = stageWithASquare();
    WindowHost::Options options;
    options.scale = 1;
    WindowHost host(stage, options);
    ASSERT_TRUE(host.open());
    ASSERT_TRUE(host.runFrame());
    for (int round = 0; round < 5; ++round) {
        resize(host, 400, 480);
        resize(host, 320, 480);
        ASSERT_TRUE(host.runFrame());
        ASSERT_EQ(differenceFromFullRepaint(host), "") << "round " << round;
    }
}

TEST(WindowHostFrame, FullScreenAtTheWindowsOwnSizeIsDrawnWhole) {
    auto stage = stageWithASquare();
    WindowHost host(stage, {});
    ASSERT_TRUE(host.open());
    SDL_DisplayMode desktop{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    resize(host, desktop.w, desktop.h);
    ASSERT_TRUE(host.runFrame());
    for (int round = 0; round < 5; ++round) {
        pressF11();
        ASSERT_TRUE(host.runFrame());
        ASSERT_EQ(differenceFromFullRepaint(host), "") << "switch " << round;
    }
}

TEST(WindowHostFrame, AMoveThatComesJustAfterAnAnsweredOneIsShownBeforeTheNextFrame) {
    // In run(), at one frame every ten seconds: a first move is answered at once;
    // a second comes while that answer is being drawn, so it waits for the next
    // refresh of the display, not for the next frame. Its answer comes before
    // the next frame, and so long before the frame is due that only a machine
    // hundreds of times slower than any we run on could take that long.
    auto stage = Stage::create();
    stage->setFrameRate(0.1);
    auto follower = std::make_shared<NotingShape>();
    follower->graphics().beginFill(0xCC0000);
    follower->graphics().drawRect(0, 0, 10, 10);
    stage->addChild(follower);
    std::vector<std::string> happened;
    int moves = 0;
    // Some SDL versions send a move of their own when the window takes the
    // pointer; only the moves the test sends count.
    int sent = 0;
    stage->addEventListener(Event::ENTER_FRAME, listener(&happened, [&](Event&) {
                                happened.push_back("frame");
                                if (happened.size() == 1) {
                                    pushMotion(20, 20);
                                    ++sent;
                                }
                            }));
    stage->addEventListener(MouseEvent::MOUSE_MOVE, listener(&moves, [&](Event& event) {
                                if (moves >= sent)
                                    return;
                                auto& move = static_cast<MouseEvent&>(event);
                                happened.push_back("move");
                                ++moves;
                                follower->setX(move.stageX());
                                move.updateAfterEvent();
                            }));
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> firstAnswered;
    std::optional<Clock::time_point> secondAnswered;
    follower->onDraw = [&] {
        happened.push_back("drawn");
        if (moves == 1 && !firstAnswered) {
            firstAnswered = Clock::now();
            pushMotion(40, 40);
            ++sent;
        } else if (moves == 2 && !secondAnswered) {
            secondAnswered = Clock::now();
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    };
    WindowHost::Options options;
    options.maxFrames = 3;
    WindowHost host(stage, options);
    ASSERT_EQ(host.run(), 0);
    // A present may draw the follower more than once (where it was, where it is).
    happened.erase(std::unique(happened.begin(), happened.end()), happened.end());
    EXPECT_EQ(happened, (std::vector<std::string>{"frame", "drawn", "move", "drawn", "move", "drawn"}));
    ASSERT_TRUE(firstAnswered && secondAnswered);
    EXPECT_LT(*secondAnswered - *firstAnswered, std::chrono::seconds(5))
        << "the second move waited for the frame";
}
