/*
 * Tests the steam screen of the real main timeline in a headless host, and the WipeCoverage that
 * decides which wipes count. The fixture walks to the menu with testSupport::toMenu, then clicks
 * btvao to reach frame 353. There, pointer moves made while the pointer is down add disc children
 * to the mask circulo0, and they move the finger picture dedo. The tests expect root->autorizar to
 * be 1 while the pointer is down, 0 after release and 2 after leaving by the menu button.
 * WipeCoverage is tested alone: addDisc reports whether a disc reaches new on-stage pixels, and
 * clear fogs everything again.
 */
#include "app/MainTimeline.h"
#include "app/WipeCoverage.h"
#include "app/circulo.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "tests/support/AppWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using app::MainTimeline;
using app::WipeCoverage;
using namespace platform;

namespace {

// The real main timeline in a headless host, brought to the steam screen.
class SteamScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = MainTimeline::create();
        host.stage()->addChild(root);
        toSteamScreen();
    }

    // Steps one frame at a time and stops as soon as the frame is reached; if the frame is never
    // reached within limit steps, the assertion fails.
    void runTo(int32_t frame, int32_t limit = 400) {
        for (int32_t k = 0; k < limit && root->currentFrame() != frame; ++k)
            host.step(1);
        ASSERT_EQ(root->currentFrame(), frame);
    }

    static void click(const std::shared_ptr<SimpleButton>& button) {
        ASSERT_TRUE(button);
        button->dispatchEvent(MouseEvent::create(MouseEvent::CLICK));
    }

    // The btvao click is expected to reach frame 353 at once, with no frame stepped.
    void toSteamScreen() {
        ASSERT_TRUE(testSupport::toMenu(host, *root));
        click(root->btvao);
        ASSERT_EQ(root->currentFrame(), 353);
    }

    // Discs added by wiping, beside whatever the mask held on entry.
    int32_t discs() const { return root->circulo0->numChildren() - maskOnEntry; }

    HeadlessHost host;
    std::shared_ptr<MainTimeline> root;
    // Stays 0 unless a test records the count on entry, so in other tests discs() counts every
    // child of the mask.
    int32_t maskOnEntry = 0;
};

} // namespace

TEST_F(SteamScreenTest, OnlyMovesWhileTheFingerIsDownAddDiscsAndTheFingerFollows) {
    // Recorded before any pointer input, so discs() counts only what wiping adds.
    maskOnEntry = root->circulo0->numChildren();
    EXPECT_EQ(root->i, 0);
    EXPECT_EQ(root->autorizar, 0);

    // A press and release at one point with no move in between.
    host.click(100, 100);
    EXPECT_EQ(discs(), 0) << "a tap without moving uncovers nothing";
    host.pointerMove(120, 120);
    EXPECT_EQ(discs(), 0) << "moving with the finger up uncovers nothing";

    // A fast stroke: one spot per move event, nothing in between.
    host.pointerDown(50, 60);
    host.pointerMove(150, 200);
    host.pointerMove(250, 300);
    // The press alone sets the gate; the two moves give exactly two discs, none interpolated
    // between them.
    EXPECT_EQ(root->autorizar, 1);
    ASSERT_EQ(discs(), 2);
    EXPECT_EQ(root->i, 2);
    auto last = root->circulo0->getChildAt(root->circulo0->numChildren() - 1);
    EXPECT_DOUBLE_EQ(last->x(), 250);
    EXPECT_DOUBLE_EQ(last->y(), 300);
    // The finger stands 5 to the right of and 20 below the last spot: (250, 300) gives (255, 320).
    EXPECT_DOUBLE_EQ(root->dedo->x(), 255);
    EXPECT_DOUBLE_EQ(root->dedo->y(), 320);
    host.pointerUp(250, 300);
    EXPECT_EQ(root->autorizar, 0);

    // At the top left corner the disc lies partly off the stage and is kept.
    host.pointerDown(3, 2);
    // A disc centred at (2, 1) still covers some on-stage pixels, so it counts.
    host.pointerMove(2, 1);
    EXPECT_EQ(discs(), 3);
    host.pointerUp(2, 1);
}

TEST_F(SteamScreenTest, WipingUncoversTheViewUpAndLeftOfTheFinger) {
    auto fogged = host.capture();
    host.pointerDown(140, 190);
    host.pointerMove(150, 200);
    host.pointerUp(150, 200);
    host.step(1);
    auto wiped = host.capture();
    // (138, 188) lies just up and left of the wiped point (150, 200), so its pixel changes; (175,
    // 188) and (100, 150) must not change.
    EXPECT_NE(fogged->getPixel32(138, 188), wiped->getPixel32(138, 188)) << "inside the spot";
    EXPECT_EQ(fogged->getPixel32(175, 188), wiped->getPixel32(175, 188)) << "right of the finger";
    EXPECT_EQ(fogged->getPixel32(100, 150), wiped->getPixel32(100, 150)) << "far from it";
}

TEST_F(SteamScreenTest, ReiniciarFogsThePaneAndWipingStartsAgain) {
    host.pointerDown(100, 100);
    host.pointerMove(110, 110);
    host.pointerMove(200, 110);
    host.pointerUp(200, 110);
    ASSERT_GT(root->circulo0->numChildren(), 0);
    click(root->reiniciar);
    EXPECT_EQ(root->currentFrame(), 353);
    // Reiniciar empties the mask completely, including the disc it held on entry.
    EXPECT_EQ(root->circulo0->numChildren(), 0) << "the mask's own disc goes too";
    EXPECT_EQ(root->i, 0);

    host.pointerDown(100, 100);
    host.pointerMove(110, 110);
    EXPECT_EQ(root->circulo0->numChildren(), 1) << "the same spot uncovers again";
    EXPECT_EQ(root->i, 1);
}

TEST_F(SteamScreenTest, AfterMenuOtherScreensAddNoDiscsAndTheNextVisitStartsFogged) {
    host.pointerDown(100, 100);
    host.pointerMove(120, 130);
    host.pointerUp(120, 130);
    auto firstFinger = root->dedo;
    click(root->menu);
    // Value 2 marks that the screen was left; the next press sets it back to 1, but moves then add
    // nothing.
    EXPECT_EQ(root->autorizar, 2);
    EXPECT_EQ(root->currentFrame(), 301);
    auto mask = root->circulo0;
    EXPECT_EQ(mask->numChildren(), 0);

    // The stage listeners are still there: presses still gate, moves do nothing.
    host.pointerDown(60, 60);
    EXPECT_EQ(root->autorizar, 1);
    host.pointerMove(70, 70);
    host.pointerUp(70, 70);
    EXPECT_EQ(mask->numChildren(), 0);

    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        click(root->jugarbt);
        runTo(351, 60);
        click(root->btvao);
        ASSERT_EQ(root->currentFrame(), 353);
        EXPECT_EQ(root->circulo0->numChildren(), 0) << "fully fogged";
        EXPECT_NE(root->dedo, firstFinger) << "a new finger picture at its place";
        // However many visits, one move adds one disc: the listeners did not pile up.
        host.pointerDown(200, 200);
        // x moves by 40 on each visit; whatever the point, one move must give exactly one disc.
        host.pointerMove(200 + visit * 40, 210);
        host.pointerUp(200 + visit * 40, 210);
        EXPECT_EQ(root->circulo0->numChildren(), 1);
        click(root->menu);
        runTo(301);
    }
}

TEST_F(SteamScreenTest, ALongWipeOverTheSameSpotsKeepsTheMaskSmall) {
    const int32_t before = root->circulo0->numChildren();
    host.pointerDown(100, 100);
    // Back and forth along the same ten points, three thousand moves.
    for (int k = 0; k < 3000; ++k) {
        // k % 18 runs 0..17, giving steps 0,1,…,9,8,…,1: ten x positions from 100 to 154, swept
        // back and forth.
        int step = k % 18 < 9 ? k % 18 : 18 - k % 18;
        host.pointerMove(100 + 6 * step, 100);
    }
    host.pointerUp(100, 100);
    // Repeated spots uncover nothing new, so at most one disc is kept per distinct point.
    EXPECT_LE(root->circulo0->numChildren() - before, 10);
    EXPECT_GE(root->circulo0->numChildren() - before, 2);
}

TEST(WipeCoverage, AddsADiscOnlyWhereItUncoversSomethingNew) {
    WipeCoverage coverage;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(coverage.addDisc(100, 100));
    EXPECT_FALSE(coverage.addDisc(100, 100)) << "the same spot again";
    // Moving one pixel exposes a thin crescent at the rim, which counts as new.
    EXPECT_TRUE(coverage.addDisc(101, 100)) << "one pixel on reaches new pixels at the rim";
    EXPECT_TRUE(coverage.addDisc(-20, -20)) << "mostly off the stage, a corner still on it";
    struct Case {
        double x, y;
    };
    const double far = 2147483648.0; // 2^31: no int32_t holds it
    const double huge = std::numeric_limits<double>::max();
    // The test expects false for every case, whether the disc lies wholly off the stage, is NaN or
    // infinite, or is too far to fit an int32_t.
    for (Case c : {Case{-40, 10}, Case{10, -40}, Case{400, 10}, Case{10, 600}, Case{nan, 10}, Case{10, inf},
                   Case{-inf, -inf}, Case{far, 10}, Case{10, far}, Case{-far - 1, 10}, Case{10, -far * 4},
                   Case{huge, huge}, Case{-huge, 10}, Case{10, nan}, Case{nan, nan}})
        EXPECT_FALSE(coverage.addDisc(c.x, c.y)) << c.x << ", " << c.y;
    // After clearing, an earlier spot counts as new again.
    coverage.clear();
    EXPECT_TRUE(coverage.addDisc(100, 100)) << "after clearing, the spot is fogged again";
}

TEST_F(SteamScreenTest, AFingerDraggedFarOffTheStageAddsNothingAndTheFrameStillDraws) {
    maskOnEntry = root->circulo0->numChildren();
    const double far = 2147483648.0;
    host.pointerDown(100, 100);
    for (double x : {far, -far * 2, 1e300, -1e300, far})
        host.pointerMove(x, far);
    // Of all the moves, only this one lies on the stage, so it alone adds a disc.
    host.pointerMove(120, 120);
    host.pointerUp(120, 120);
    EXPECT_EQ(discs(), 1) << "only the move back onto the stage wipes";
    host.step(1);
    // A non-null capture shows the frame still renders after the extreme coordinates.
    EXPECT_TRUE(host.capture());
}
