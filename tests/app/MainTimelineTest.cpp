/*
 * Drives the app's main timeline frame by frame on the headless host. The tests check which frame
 * it stands on, what sits at each depth, which objects are rebuilt or kept across screens, and
 * what pixels the screens show. The fixture adds a fresh root to the stage before each test. tick
 * advances one frame, click taps a button's centre, and runTo and toMenu walk to the title and the
 * menu. The last two tests build the page symbols directly and check their bounds and which points
 * take presses.
 */
#include "app/MainTimeline.h"
#include "app/S_22.h"
#include "app/circulo.h"
#include "app/simbolo1.h"
#include "app/simbolo2.h"
#include "app/simbolo3.h"
#include "app/simbolo4.h"
#include "app/simbolo5.h"
#include "app/simbolo6.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using app::MainTimeline;
using namespace platform;

namespace {

// The real main timeline on the stage of the headless host: frames, pointer
// input and screenshots as the app gets them.
class MainTimelineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stage = host.stage();
        root = MainTimeline::create();
        stage->addChild(root);
    }

    void tick() { host.step(); }

    void runTo(int32_t frame, int32_t limit = 400) {
        // The loop stops after limit ticks, so a timeline that never reaches the frame fails the
        // assertion instead of looping forever.
        for (int32_t i = 0; i < limit && root->currentFrame() != frame; ++i)
            tick();
        ASSERT_EQ(root->currentFrame(), frame);
    }

    // A tap in the middle of the button as it shows on the stage; the finger then
    // lifts off the screen, so no button stays in its over state.
    void click(const std::shared_ptr<SimpleButton>& button) {
        ASSERT_TRUE(button);
        ASSERT_EQ(button->root(), root.get()) << "the button is on the screen";
        // Bounds are in stage coordinates, so the tap lands where the button shows however deeply
        // it is nested.
        Rectangle box = button->getBounds(stage.get());
        host.click(box.x + box.width / 2, box.y + box.height / 2);
        host.pointerLeave();
    }

    void toMenu() {
        // Frame 301 is the title, which waits for JUGAR. The reveal then gets 60 frames to reach
        // the menu at 351.
        runTo(301);
        click(root->jugarbt);
        runTo(351, 60);
    }

    std::shared_ptr<DisplayObject> atDepth(int32_t depth) const {
        // Returns the first child at that depth, or null when there is none.
        for (const auto& child : root->children()) {
            if (child->depth() == depth)
                return child;
        }
        return nullptr;
    }

    // Depths of the movie's placements; what code added (depth 0: the paint
    // screen's chooser and "GUARDAR", which stay after it is left) is not one.
    std::vector<int32_t> depths() const {
        std::vector<int32_t> out;
        for (const auto& child : root->children())
            if (child->depth() != 0)
                out.push_back(child->depth());
        return out;
    }

    std::shared_ptr<BitmapData> screen() const { return host.capture(); }

    HeadlessHost host;
    std::shared_ptr<Stage> stage;
    std::shared_ptr<MainTimeline> root;
};

// Channels within tolerance: pictures are smoothed when scaled.
bool near(uint32_t a, uint32_t b, int tolerance = 24) {
    // Only the three low bytes (the colour channels) are compared; alpha is ignored.
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = (a >> shift) & 0xFF;
        int cb = (b >> shift) & 0xFF;
        if (std::abs(ca - cb) > tolerance)
            return false;
    }
    return true;
}

} // namespace

TEST_F(MainTimelineTest, ConstructionLeavesTheNumberFieldsNaNAndNoPage) {
    // A fresh root has played no frame, so its number fields are NaN and no background picture is
    // chosen.
    EXPECT_TRUE(std::isnan(root->coordenadax));
    EXPECT_TRUE(std::isnan(root->coordenaday));
    EXPECT_TRUE(std::isnan(root->autorizar));
    EXPECT_TRUE(std::isnan(root->i));
    EXPECT_FALSE(root->fotofondo.has_value());
    EXPECT_EQ(root->totalFrames(), 353);
}

TEST_F(MainTimelineTest, TheGearShowsForExactlyOneFrame) {
    // Frame 1 holds only the depth-1 placement. On the next tick the preloader finds the movie
    // loaded and moves on.
    tick();
    EXPECT_EQ(root->currentFrame(), 1);
    EXPECT_EQ(depths(), (std::vector<int32_t>{1}));
    tick();
    EXPECT_EQ(root->currentFrame(), 2) << "the embedded movie is loaded, so the preloader plays on";
    EXPECT_FALSE(root->hasEventListener(Event::ENTER_FRAME)) << "the preloader check is removed";
}

TEST_F(MainTimelineTest, TheTitleWaitsForJugarHoweverLong) {
    runTo(301);
    // The title stops the playhead, so a thousand frames later nothing has moved.
    for (int i = 0; i < 1000; ++i)
        tick();
    EXPECT_EQ(root->currentFrame(), 301);
    EXPECT_EQ(depths(), (std::vector<int32_t>{1, 2, 14, 15, 16, 18, 19}));
    ASSERT_TRUE(root->jugarbt);
    EXPECT_EQ(root->jugarbt->depth(), 19);
    EXPECT_TRUE(root->circulo0);
    EXPECT_EQ(root->circulo0->clipDepth(), 5);
}

TEST_F(MainTimelineTest, TheTaglinePlaysOnceThenLoopsFromFrame76UntilTheTitle) {
    // Frame 137 is the last frame before the tagline appears at depth 40.
    runTo(137);
    EXPECT_FALSE(atDepth(40));
    std::vector<int32_t> seen;
    std::shared_ptr<app::S_22> tagline;
    // One sample per main frame from 138 to 300, 163 in all, each read after its tick.
    while (root->currentFrame() < 300) {
        tick();
        auto current = std::dynamic_pointer_cast<app::S_22>(atDepth(40));
        ASSERT_TRUE(current) << "main frame " << root->currentFrame();
        if (!tagline)
            tagline = current;
        EXPECT_EQ(current, tagline) << "one instance from 138 to 300";
        seen.push_back(current->currentFrame());
    }
    // Main frame 138 shows its frame 1; frame 125 sends it back to 76 before it is shown.
    std::vector<int32_t> expected;
    for (int32_t f = 1; f <= 124; ++f)
        expected.push_back(f);
    // Example: the 125th sample (expected.size() 124) is 76, the 173rd is 124, and the 174th wraps
    // back to 76, a loop of 49 frames.
    while (expected.size() < seen.size())
        expected.push_back(76 + int32_t(expected.size() - 124) % 49);
    EXPECT_EQ(seen, expected);
    tick();
    EXPECT_EQ(root->currentFrame(), 301);
    EXPECT_FALSE(atDepth(40)) << "the title takes it off";
}

TEST_F(MainTimelineTest, TwoClicksOnJugarWithinAFrameStartTheRevealOnce) {
    runTo(301);
    auto jugar = root->jugarbt;
    // Both taps come before the next frame, and the reveal must start only once: 302 after one
    // tick, 351 after 49 more.
    click(jugar);
    click(jugar);
    tick();
    EXPECT_EQ(root->currentFrame(), 302);
    EXPECT_EQ(jugar->parent(), nullptr) << "frame 302 takes off the credits and JUGAR";
    EXPECT_FALSE(atDepth(18));
    for (int i = 0; i < 49; ++i)
        tick();
    EXPECT_EQ(root->currentFrame(), 351);
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_EQ(root->currentFrame(), 351) << "the menu waits";
    EXPECT_TRUE(root->btbrovela && root->btvao);
}

TEST_F(MainTimelineTest, TheMenuButtonsGoStraightToTheirScreens) {
    toMenu();
    // There is no tick between the click and the checks, because the button's go-to changes the
    // frame during the click.
    click(root->btbrovela);
    EXPECT_EQ(root->currentFrame(), 352) << "a go-to acts at once";
    EXPECT_EQ(root->currentLabel(), "brovela");
    EXPECT_TRUE(root->window);
    EXPECT_EQ(root->btbrovela->parent(), nullptr);
    tick();
    EXPECT_EQ(root->currentFrame(), 352) << "and stops there";
    EXPECT_EQ(depths(), (std::vector<int32_t>{2,  7,  9,  12, 13, 15, 16, 19, 22, 25,
                                              28, 31, 34, 37, 40, 43, 46, 48, 49, 51}));
}

TEST_F(MainTimelineTest, BrovelaEnVahoReachesTheSteamScreenWithoutEnteringThePaintScreen) {
    toMenu();
    int paintEntries = 0;
    // The script registered at index 351 is wrapped so it counts calls while still running
    // frame352.
    root->addFrameScript(351, [&] {
        ++paintEntries;
        root->frame352();
    });
    click(root->btvao);
    // Going straight to 353 must neither run 352's script nor leave its window behind.
    EXPECT_EQ(root->currentFrame(), 353);
    EXPECT_EQ(paintEntries, 0);
    EXPECT_FALSE(root->window) << "no instance of frame 352 was ever made";
    EXPECT_EQ(depths(), (std::vector<int32_t>{1, 2, 4, 7, 9, 43, 49, 51}));
    ASSERT_TRUE(root->menu);
    EXPECT_DOUBLE_EQ(root->menu->x(), 44.95) << "MENU is made already moved";
    EXPECT_DOUBLE_EQ(root->menu->y(), 478);
}

TEST_F(MainTimelineTest, EveryEntryIntoTheActivitiesRunsTheirScriptAgain) {
    int paint = 0;
    int steam = 0;
    root->addFrameScript(351, [&] {
        ++paint;
        root->frame352();
    });
    root->addFrameScript(352, [&] {
        ++steam;
        root->frame353();
    });
    // Each visit enters both screens from the menu and returns to the title. Both counters must
    // rise by one per visit, so the scripts run on every entry, not only the first.
    for (int visit = 1; visit <= 3; ++visit) {
        toMenu();
        click(root->btbrovela);
        root->gotoAndPlay("inicio");
        toMenu();
        click(root->btvao);
        root->gotoAndPlay("inicio");
        EXPECT_EQ(paint, visit);
        EXPECT_EQ(steam, visit);
    }
}

TEST_F(MainTimelineTest, BackToInicioShowsTheTitleAgainAndTheRevealReplays) {
    for (const char* activity : {"brovela", "vao"}) {
        toMenu();
        auto mask = root->circulo0;
        auto firstJugar = root->jugarbt;
        root->gotoAndStop(activity);
        auto finger = root->dedo;
        // Going back keeps the mask object, builds a new JUGAR and takes the activity's finger
        // off.
        root->gotoAndPlay("inicio");
        EXPECT_EQ(root->currentFrame(), 301) << activity;
        EXPECT_EQ(depths(), (std::vector<int32_t>{1, 2, 14, 15, 16, 18, 19})) << activity;
        EXPECT_NE(root->jugarbt, firstJugar) << "a fresh JUGAR";
        EXPECT_EQ(root->circulo0, mask) << "the mask stays from 301 to 353";
        EXPECT_EQ(finger->parent(), nullptr) << "the finger leaves with the screen";
        tick();
        EXPECT_EQ(root->currentFrame(), 301) << "the title's script stopped the playhead";
        // Replaying the reveal must build a new finger rather than reuse the one that was removed.
        click(root->jugarbt);
        runTo(351, 60);
        EXPECT_NE(root->dedo, finger) << "the finger is new on the next pass";
        root->gotoAndPlay("inicio");
    }
}

TEST_F(MainTimelineTest, HiddenItemsOfThePaintScreenTakeNoPress) {
    toMenu();
    click(root->btbrovela);
    // The first REINICIAR and the finger lie under the wooden background.
    auto target = stage->interactiveObjectUnderPoint(277, 470);
    EXPECT_NE(target, root->reiniciar);
    // Visible controls above the background must still take presses at their places.
    EXPECT_EQ(stage->interactiveObjectUnderPoint(130, 460), root->bt1);
    EXPECT_EQ(stage->interactiveObjectUnderPoint(167.5, 365), root->menu);
}

TEST_F(MainTimelineTest, ScreensShowTheirContent) {
    runTo(301);
    auto title = screen();
    // JUGAR: a purple face left of its label; the wooden planks elsewhere.
    EXPECT_TRUE(near(title->getPixel32(175, 398), 0xFF681A4E, 40)) << std::hex << title->getPixel32(175, 398);
    EXPECT_FALSE(near(title->getPixel32(5, 470), 0xFFFFFFFF, 10)) << "the planks cover the stage";

    click(root->jugarbt);
    runTo(351, 60);
    auto menu = screen();
    EXPECT_TRUE(near(menu->getPixel32(125, 400), 0xFF370025, 40)) << std::hex << menu->getPixel32(125, 400);

    click(root->btbrovela);
    auto paint = screen();
    EXPECT_EQ(paint->getPixel32(150, 150), 0xFFFFFFFF) << "the white drawing area";
    EXPECT_FALSE(near(paint->getPixel32(2, 470), 0xFFFFFFFF, 10)) << "planks outside the panel";

    root->gotoAndPlay("inicio");
    click(root->jugarbt);
    runTo(351, 60);
    click(root->btvao);
    auto fogged = screen();
    // Wiping: a disc in the mask at (120, 120) uncovers the clear view up and to the left.
    auto disc = app::circulo::create();
    root->circulo0->addChild(disc);
    disc->setX(120);
    disc->setY(120);
    auto wiped = screen();
    EXPECT_NE(fogged->getPixel32(107, 107), wiped->getPixel32(107, 107)) << "inside the disc";
    EXPECT_EQ(fogged->getPixel32(160, 160), wiped->getPixel32(160, 160)) << "outside the disc";
    EXPECT_EQ(fogged->getPixel32(40, 200), wiped->getPixel32(40, 200));
}

TEST(SymbolClassesTest, PagesKeepTheirDrawingInsideTheSheet) {
    // Line art that runs past the sheet would show on the wood beside the canvas.
    const std::vector<std::shared_ptr<MovieClip>> pages = {app::simbolo1::create(), app::simbolo2::create(),
                                                           app::simbolo3::create(), app::simbolo4::create(),
                                                           app::simbolo5::create(), app::simbolo6::create()};
    for (size_t k = 0; k < pages.size(); ++k) {
        // Bounds are taken in the page's own coordinates, with half a pixel of slack on each side
        // of 0 to 310.
        auto bounds = pages[k]->getBounds(pages[k].get());
        EXPECT_GE(bounds.x, -0.5) << "page " << k + 1;
        EXPECT_LE(bounds.right(), 310.5) << "page " << k + 1;
    }
}

TEST(SymbolClassesTest, PagesTakePressesOnTheirLinesAndLetTheRestThrough) {
    HeadlessHost host;
    const std::vector<std::shared_ptr<MovieClip>> pages = {app::simbolo1::create(), app::simbolo2::create(),
                                                           app::simbolo3::create(), app::simbolo4::create(),
                                                           app::simbolo5::create(), app::simbolo6::create()};
    // Each page is alone on the stage while tested and removed afterwards, so the hits counted are
    // its own.
    for (size_t k = 0; k < pages.size(); ++k) {
        auto page = pages[k];
        host.stage()->addChild(page);
        // The brown edge band takes the press.
        for (auto [x, y] : {std::pair{2.0, 200.0}, {307.0, 100.0}, {150.0, 325.0}})
            EXPECT_EQ(host.stage()->interactiveObjectUnderPoint(x, y), page)
                << "page " << k + 1 << " at " << x;
        // Inside the sheet most points are transparent and reach what lies below.
        int hits = 0;
        int points = 0;
        // The grid has 19 rows by 20 columns, 380 points, and fewer than 126 of them may hit the
        // page.
        for (double y = 30; y < 315; y += 15) {
            for (double x = 12; x < 300; x += 15) {
                ++points;
                hits += host.stage()->interactiveObjectUnderPoint(x, y) == page;
            }
        }
        EXPECT_LT(hits, points / 3) << "page " << k + 1 << ": " << hits << " of " << points;
        // Pages 1 to 5 must also show some line art on the grid; the sixth is not required to.
        if (k < 5) {
            EXPECT_GT(hits, 0) << "page " << k + 1 << " has line art";
        }
        host.stage()->removeChild(page);
    }
}
