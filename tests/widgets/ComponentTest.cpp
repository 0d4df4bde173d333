/*
 * Checks Component's shared behaviour on a headless host: setters only schedule a repaint, which
 * then runs once on a later host step. It also covers construction order, how positions round and
 * sizes are stored, the enabled state, the static Style palettes, shadow filters and stage setup.
 * ProbeComponent reaches protected members and counts draw and addChildren calls. A pending
 * repaint is observed through the DRAW event, that counter, or an ENTER_FRAME listener on the
 * component. Style is static and shared, so tests that change it either hold a guard or put the
 * old value back before asserting.
 */
#include "widgets/Component.h"
#include "platform/bitmap/DropShadowFilter.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "widgets/Style.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace widgets;
using widget_test::EventLog;

namespace {

// Exposes the protected members a subclass may use.
class ProbeComponent : public Component {
  public:
    using Component::Component;
    // Builds through the Passkey constructor and then construct at (0, 0); addChildren runs inside
    // construct, and a null parent leaves the component unattached.
    static std::shared_ptr<ProbeComponent> make(platform::DisplayObjectContainer* parent = nullptr) {
        auto c = std::make_shared<ProbeComponent>(Passkey{});
        c->construct(parent, 0, 0);
        return c;
    }
    using Component::getShadow;
    using Component::invalidate;

    // Counts every repaint, including the one construction leaves pending.
    int draws = 0;
    int childrenBuilt = 0;
    // Starts true, so a false value proves addChildren ran while parent() was still null.
    bool hadParentWhenBuilt = true;
    // The base draw runs first, so the counter rises only after the component's own repaint.
    void draw() override {
        Component::draw();
        ++draws;
    }

  protected:
    void addChildren() override {
        ++childrenBuilt;
        hadParentWhenBuilt = parent() != nullptr;
    }
};

} // namespace

// Five setter calls between two steps must collapse into one DRAW; scheduling is one-shot per
// frame, not one repaint per change.
TEST(ComponentTest, ManyChangesInOneFrameGiveOneDrawOnTheNextTick) {
    platform::HeadlessHost host;
    auto c = ProbeComponent::make(host.stage().get());
    // This step consumes the construction's repaint, so the log below starts from nothing pending.
    host.step();
    ASSERT_EQ(c->draws, 1) << "construction leaves one repaint pending";

    EventLog log;
    log.listen(*c, Component::DRAW);
    c->setWidth(10);
    c->setHeight(20);
    c->setSize(30, 40);
    c->setSize(50, 60);
    c->setSize(70, 80);
    EXPECT_EQ(log.count(Component::DRAW), 0u) << "setters only schedule";
    host.step();
    EXPECT_EQ(log.count(Component::DRAW), 1u);
    host.step(3);
    EXPECT_EQ(log.count(Component::DRAW), 1u) << "nothing more is pending";
}

// A parentless component is still built and still repaints once, even though it is not on the
// stage.
TEST(ComponentTest, ComponentWithoutParentIsBuiltBeforeJoiningAndStillRepaintsOnce) {
    platform::HeadlessHost host;
    auto loose = ProbeComponent::make();
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_EQ(loose->childrenBuilt, 1);
    host.step(2);
    EXPECT_EQ(loose->draws, 1);

    auto holder = platform::Sprite::create();
    auto joined = ProbeComponent::make(holder.get());
    // hadParentWhenBuilt is false because construct calls addChildren before adding the component
    // to the holder.
    EXPECT_FALSE(joined->hadParentWhenBuilt) << "children come before joining the parent";
    EXPECT_EQ(holder->getChildAt(holder->numChildren() - 1), joined);
}

// A setter called from a DRAW listener schedules the next step, not the current one: step one
// draws once, step two draws the rescheduled repaint, and step three finds nothing pending.
TEST(ComponentTest, InvalidateDuringDrawSchedulesTheFollowingTickNotTheSameOne) {
    platform::HeadlessHost host;
    auto c = ProbeComponent::make();
    bool again = true;
    c->addEventListener(Component::DRAW,
                        platform::EventListener(&again, [&](const std::shared_ptr<platform::Event>&) {
                            // The flag lets the listener reschedule only once; without it, every
                            // draw would schedule another.
                            if (again) {
                                again = false;
                                c->setWidth(5);
                            }
                        }));
    host.step();
    EXPECT_EQ(c->draws, 1);
    host.step();
    EXPECT_EQ(c->draws, 2);
    host.step();
    EXPECT_EQ(c->draws, 2);
}

// The table fits floor(v + 0.5): 10.5 gives 11, -2.5 gives floor(-2.0) = -2, -0.5 gives 0, and
// -0.51 gives floor(-0.01) = -1.
TEST(ComponentTest, PositionsRoundHalvesUpwardAndSizesAreKeptAsGiven) {
    struct Case {
        double given;
        double stored;
    };
    const Case cases[] = {{10.5, 11}, {-2.5, -2}, {3.49999, 3}, {2.49, 2}, {-0.5, 0}, {-0.51, -1}, {7, 7}};
    auto c = ProbeComponent::make();
    for (const Case& k : cases) {
        c->setX(k.given);
        c->setY(k.given);
        EXPECT_EQ(c->x(), k.stored) << k.given;
        EXPECT_EQ(c->y(), k.stored) << k.given;
    }
    // move rounds both axes the same way: 0.5 becomes 1.
    c->move(0.5, 0.5);
    EXPECT_EQ(c->x(), 1);
    EXPECT_EQ(c->y(), 1);
    c->setX(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(c->x(), 1) << "NaN leaves the position";

    // Sizes are stored unrounded, and negative and zero values are kept as well.
    for (double w : {10.7, -5.0, 0.0}) {
        c->setWidth(w);
        c->setHeight(w);
        EXPECT_EQ(c->width(), w);
        EXPECT_EQ(c->height(), w);
    }
    // Unlike a NaN position, which is ignored, a NaN width is stored.
    c->setWidth(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(c->width()));
}

// width() and height() report the set size, not the 300 by 200 bounds a child draws.
TEST(ComponentTest, LogicalSizeIgnoresWhatTheChildrenMeasure) {
    auto c = ProbeComponent::make();
    auto big = platform::Sprite::create();
    big->graphics().beginFill(0);
    big->graphics().drawRect(0, 0, 300, 200);
    c->addChild(big);
    c->setSize(20, 10);
    EXPECT_EQ(c->width(), 20);
    EXPECT_EQ(c->height(), 10);
}

// setWidth and setHeight schedule the repaint before dispatching RESIZE; setSize dispatches RESIZE
// with the new size first and schedules afterwards.
TEST(ComponentTest, ResizeComesAfterSchedulingInSettersAndBeforeItInSetSize) {
    auto c = ProbeComponent::make();
    // Whether the repaint is already scheduled when "resize" arrives shows as a
    // listener for enterFrame on the component.
    std::vector<bool> pendingAtResize;
    std::vector<std::pair<double, double>> sizeAtResize;
    // The host is created after the component, and this step clears the construction's pending
    // repaint before the listener is added.
    platform::HeadlessHost host;
    host.step(); // the construction's repaint
    c->addEventListener(platform::Event::RESIZE,
                        platform::EventListener(&sizeAtResize, [&](const std::shared_ptr<platform::Event>&) {
                            pendingAtResize.push_back(c->hasEventListener(platform::Event::ENTER_FRAME));
                            sizeAtResize.push_back({c->width(), c->height()});
                        }));
    c->setWidth(10.7);
    // Each step runs the pending repaint, so every setter below starts with nothing scheduled.
    host.step();
    c->setHeight(-5);
    host.step();
    c->setSize(50, 30);
    ASSERT_EQ(pendingAtResize.size(), 3u);
    EXPECT_TRUE(pendingAtResize[0]);
    EXPECT_TRUE(pendingAtResize[1]);
    EXPECT_FALSE(pendingAtResize[2]) << "setSize tells of the size before scheduling";
    EXPECT_EQ(sizeAtResize[2], std::make_pair(50.0, 30.0));
    // Once setSize returns, the repaint is pending.
    EXPECT_TRUE(c->hasEventListener(platform::Event::ENTER_FRAME));
}

// The tag defaults to -1. Disabling forces alpha to 0.5 whatever alpha was set before, and turns
// off mouse, child mouse and tab input. Enabling forces alpha back to 1.
TEST(ComponentTest, TagAndEnabledState) {
    auto c = ProbeComponent::make();
    EXPECT_EQ(c->tag(), -1);
    c->setTag(42);
    EXPECT_EQ(c->tag(), 42);

    c->setAlpha(0.8);
    c->setEnabled(false);
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(c->alpha(), 0.5);
    EXPECT_FALSE(c->mouseEnabled());
    EXPECT_FALSE(c->mouseChildren());
    EXPECT_FALSE(c->tabEnabled());

    c->setAlpha(0.3);
    c->setEnabled(true);
    EXPECT_EQ(c->alpha(), 1.0) << "enabling forgets an alpha set before";
    EXPECT_TRUE(c->mouseEnabled());
    EXPECT_TRUE(c->mouseChildren());
    EXPECT_TRUE(c->tabEnabled());
}

// setStyle matches only the exact lowercase word: upper case, an empty string or a trailing space
// all give the light palette. The shadow colour and the font settings are the same in both
// palettes.
TEST(ComponentTest, StylePalettesSwitchOnlyOnTheExactWordDark) {
    widget_test::LightStyleGuard guard;
    struct Case {
        const char* style;
        uint32_t background;
        uint32_t listAlternate;
    };
    // The final "dark" comes after light cases, so switching back to dark is checked as well as
    // the first switch.
    const Case cases[] = {
        {"dark", 0x444444, 0x393939}, {"DARK", 0xCCCCCC, 0xF3F3F3},  {"light", 0xCCCCCC, 0xF3F3F3},
        {"", 0xCCCCCC, 0xF3F3F3},     {"dark ", 0xCCCCCC, 0xF3F3F3}, {"dark", 0x444444, 0x393939},
    };
    for (const Case& k : cases) {
        Style::setStyle(k.style);
        EXPECT_EQ(Style::BACKGROUND, k.background) << '"' << k.style << '"';
        EXPECT_EQ(Style::LIST_ALTERNATE, k.listAlternate) << '"' << k.style << '"';
        EXPECT_EQ(Style::DROPSHADOW, 0x000000u);
        EXPECT_EQ(Style::fontName, "Pixel Seven");
        EXPECT_EQ(Style::fontSize, 8);
        EXPECT_TRUE(Style::embedFonts);
    }
    // Every listed colour of each palette is compared in order; the message gives the index of any
    // mismatch.
    Style::setStyle(Style::DARK);
    const uint32_t dark[] = {Style::TEXT_BACKGROUND, Style::BACKGROUND,    Style::BUTTON_FACE,
                             Style::BUTTON_DOWN,     Style::INPUT_TEXT,    Style::LABEL_TEXT,
                             Style::PANEL,           Style::PROGRESS_BAR,  Style::LIST_DEFAULT,
                             Style::LIST_ALTERNATE,  Style::LIST_SELECTED, Style::LIST_ROLLOVER};
    const uint32_t expectedDark[] = {0x555555, 0x444444, 0x666666, 0x222222, 0xBBBBBB, 0xCCCCCC,
                                     0x666666, 0x666666, 0x444444, 0x393939, 0x666666, 0x777777};
    for (size_t i = 0; i < std::size(dark); ++i)
        EXPECT_EQ(dark[i], expectedDark[i]) << "colour " << i;
    Style::setStyle(Style::LIGHT);
    const uint32_t light[] = {Style::TEXT_BACKGROUND, Style::BACKGROUND,    Style::BUTTON_FACE,
                              Style::BUTTON_DOWN,     Style::INPUT_TEXT,    Style::LABEL_TEXT,
                              Style::PANEL,           Style::PROGRESS_BAR,  Style::LIST_DEFAULT,
                              Style::LIST_ALTERNATE,  Style::LIST_SELECTED, Style::LIST_ROLLOVER};
    const uint32_t expectedLight[] = {0xFFFFFF, 0xCCCCCC, 0xFFFFFF, 0xEEEEEE, 0x333333, 0x666666,
                                      0xF3F3F3, 0xFFFFFF, 0xFFFFFF, 0xF3F3F3, 0xCCCCCC, 0xDDDDDD};
    for (size_t i = 0; i < std::size(light); ++i)
        EXPECT_EQ(light[i], expectedLight[i]) << "colour " << i;
}

// getShadow reads Style::DROPSHADOW when it is called: restoring the saved value straight after
// does not change the filter. Distance and both blurs equal the first argument, the second
// argument sets inner, and the other settings are fixed.
TEST(ComponentTest, ShadowTakesTheStyleColourCurrentAtTheCall) {
    auto c = ProbeComponent::make();
    uint32_t saved = Style::DROPSHADOW;
    Style::DROPSHADOW = 0x123456;
    auto s = c->getShadow(2, true);
    Style::DROPSHADOW = saved;
    EXPECT_EQ(s->color(), 0x123456u);
    EXPECT_EQ(s->distance(), 2);
    EXPECT_EQ(s->blurX(), 2);
    EXPECT_EQ(s->blurY(), 2);
    EXPECT_EQ(s->angle(), 45);
    EXPECT_DOUBLE_EQ(s->strength(), 0.3);
    EXPECT_EQ(s->quality(), 1);
    EXPECT_EQ(s->alpha(), 1);
    EXPECT_TRUE(s->inner());
    EXPECT_FALSE(s->knockout());
    EXPECT_FALSE(s->hideObject());
    // With the second argument left out, the shadow is not inner.
    EXPECT_FALSE(c->getShadow(1)->inner());
    EXPECT_NE(c->getShadow(1), c->getShadow(1)) << "each call makes a new filter";
}

// initStage sets the given stage's alignment and scale mode.
TEST(ComponentTest, InitStageAlignsTopLeftWithoutScaling) {
    platform::HeadlessHost host;
    Component::initStage(*host.stage());
    EXPECT_EQ(host.stage()->align(), platform::StageAlign::TOP_LEFT);
    EXPECT_EQ(host.stage()->scaleMode(), platform::StageScaleMode::NO_SCALE);
}
