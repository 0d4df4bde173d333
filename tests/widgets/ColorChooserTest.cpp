/*
 * Tests ColorChooser through ProbeChooser, a subclass that exposes its entry, swatch, palette
 * sprite, raster and committed colour. A HeadlessHost drives clicks, pointer moves, typing and
 * frame steps, and EventLog records the CHANGE events the chooser dispatches. Most tests place a
 * pop-up chooser at (5, 351). With the swatch 50 into the chooser, a swatch click lands at (63,
 * 359), and an open palette starts at (5, 373). The tests separate the shown value from the
 * committed one, which changes only on a user edit or a palette pick.
 */
#include "widgets/ColorChooser.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/TextField.h"
#include "widgets/InputText.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgets;
using widget_test::EventLog;

namespace {

class ProbeChooser : public ColorChooser {
  public:
    using ColorChooser::ColorChooser;
    static std::shared_ptr<ProbeChooser> make(platform::DisplayObjectContainer* parent, double x, double y,
                                              uint32_t value = 0xFF0000) {
        // Builds in two steps, as ColorChooser expects: make_shared with a Passkey and the start
        // value, then construct() to attach it to parent at (x, y).
        auto c = std::make_shared<ProbeChooser>(Passkey{}, value);
        c->construct(parent, x, y);
        return c;
    }
    const std::shared_ptr<InputText>& entry() const { return _input; }
    const std::shared_ptr<platform::Sprite>& palette() const { return _colorsContainer; }
    const std::shared_ptr<platform::Sprite>& swatch() const { return _swatch; }
    const std::shared_ptr<platform::BitmapData>& raster() const { return _colors; }
    uint32_t committed() const { return _oldColorChoice; }
    // The palette counts as open exactly while its container has a parent.
    bool paletteOpen() const { return _colorsContainer->parent() != nullptr; }
};

class ColorChooserTest : public ::testing::Test {
  protected:
    void SetUp() override { widget_test::registerPixelFont(); }
    platform::HeadlessHost host;

    // A chooser at (5, 351) on the stage in pop-up mode, listened to.
    std::shared_ptr<ProbeChooser> popupChooser(uint32_t value = 0x000000) {
        // One frame is played before returning, so the first click meets a drawn chooser.
        auto c = ProbeChooser::make(host.stage().get(), 5, 351, value);
        c->setUsePopup(true);
        changes.listen(*c, platform::Event::CHANGE);
        host.step();
        return c;
    }
    // Clicks 8 pixels into the swatch: 5 + 50 + 8 = 63 across, 351 + 8 = 359 down.
    void clickSwatch() { host.click(5 + 50 + 8, 351 + 8); }

    EventLog changes;
};

// Makes a solid rectangle, used both as a palette model and as a cover over the stage.
std::shared_ptr<platform::Sprite> picture(double w, double h, uint32_t colour) {
    auto s = platform::Sprite::create();
    s->graphics().beginFill(colour);
    s->graphics().drawRect(0, 0, w, h);
    s->graphics().endFill();
    return s;
}

} // namespace

TEST_F(ColorChooserTest, DefaultChooser) {
    auto c = ProbeChooser::make(nullptr, 0, 0);
    EXPECT_EQ(c->value(), 0xFF0000u);
    EXPECT_EQ(c->entry()->text(), "FF0000");
    EXPECT_EQ(c->width(), 65);
    EXPECT_EQ(c->height(), 15);
    EXPECT_FALSE(c->usePopup());
    EXPECT_FALSE(c->paletteOpen());
    EXPECT_EQ(c->popupAlign(), ColorChooser::BOTTOM);
    EXPECT_EQ(c->entry()->width(), 45);
    EXPECT_EQ(c->entry()->maxChars(), 6);
    EXPECT_EQ(c->swatch()->x(), 50);
    EXPECT_EQ(c->raster()->width(), 100);
    EXPECT_EQ(c->raster()->height(), 100);

    auto black = ProbeChooser::make(nullptr, 0, 0, 0x000000);
    EXPECT_EQ(black->entry()->text(), "000000");
    EXPECT_EQ(black->committed(), 0x000000u);
}

TEST_F(ColorChooserTest, ValueSetterWritesHexAndReportsNothing) {
    struct Case {
        uint32_t value;
        const char* shown;
    };
    // Values show as upper-case hex padded to six digits; wider values show all their digits, as
    // 0x1000000 gives "1000000".
    const Case cases[] = {{0x00FF00, "00FF00"},   {0xABC, "000ABC"},        {0xFF, "0000FF"},
                          {0x1000000, "1000000"}, {0xFFFFFFFF, "FFFFFFFF"}, {0, "000000"}};
    auto c = ProbeChooser::make(host.stage().get(), 0, 0);
    changes.listen(*c, platform::Event::CHANGE);
    for (const Case& k : cases) {
        c->setValue(k.value);
        EXPECT_EQ(c->value(), k.value) << k.shown;
        EXPECT_EQ(c->entry()->text(), k.shown);
        // Setting the value from code leaves the committed colour at the start value 0xFF0000.
        EXPECT_EQ(c->committed(), 0xFF0000u) << "code does not commit";
    }
    EXPECT_EQ(changes.types.size(), 0u);
    c->setValue(0x123456);
    host.step();
    // Pixel (58, 8) is 8 pixels into the swatch, which sits at x 50.
    EXPECT_EQ(host.capture()->getPixel(58, 8), 0x123456u)
        << "the swatch shows the colour from the next frame";
}

TEST_F(ColorChooserTest, TypingCommitsAndReportsOneChangePerEdit) {
    auto c = popupChooser(0xFF0000);
    std::vector<uint32_t> valuesAtChange;
    c->addEventListener(
        platform::Event::CHANGE,
        platform::EventListener(&valuesAtChange, [&](const std::shared_ptr<platform::Event>& e) {
            valuesAtChange.push_back(c->value());
            EXPECT_EQ(e->target(), std::static_pointer_cast<platform::EventDispatcher>(c));
        }));
    // A click at x 25 falls inside the 45-wide entry and gives it focus.
    host.click(5 + 20, 351 + 8);
    ASSERT_EQ(host.stage()->focus(), c->entry()->textField());
    auto field = c->entry()->textField();
    field->setSelection(0, int32_t(field->text().size()));
    host.keyDown(8); // Backspace empties the entry
    host.typeText("f");
    // "g" is no hex digit, so the entry takes no edit and no CHANGE follows.
    host.typeText("g"); // refused by the restriction: no edit
    host.typeText("f");
    ASSERT_EQ(valuesAtChange.size(), 3u);
    EXPECT_EQ(valuesAtChange[0], 0x000000u) << "an empty entry is black";
    EXPECT_EQ(valuesAtChange[1], 0x00000Fu);
    EXPECT_EQ(valuesAtChange[2], 0x0000FFu);
    EXPECT_EQ(c->committed(), 0x0000FFu);
    EXPECT_EQ(c->entry()->text(), "FF") << "upper case, not filled up";
    host.step();
    EXPECT_EQ(field->text(), "FF");
    EXPECT_EQ(changes.count(platform::Event::CHANGE), 3u) << "the entry's own events never reach the chooser";
}

TEST_F(ColorChooserTest, PaletteOpensBelowOrAboveTheChooserOnTopOfTheStage) {
    auto c = popupChooser();
    auto cover = picture(320, 480, 0x00FF00);
    host.stage()->addChild(cover);
    // The chooser is moved above the cover, so the check below shows the palette drawn above both.
    host.stage()->setChildIndex(c, host.stage()->numChildren() - 1);
    clickSwatch();
    ASSERT_TRUE(c->paletteOpen());
    EXPECT_EQ(c->palette()->parent(), host.stage().get());
    EXPECT_EQ(host.stage()->getChildIndex(c->palette()), host.stage()->numChildren() - 1);
    EXPECT_EQ(c->palette()->x(), 5);
    // 373 is 351 + 22 below the chooser's top.
    EXPECT_EQ(c->palette()->y(), 373);
    EXPECT_EQ(changes.types.size(), 0u) << "opening reports nothing";
    host.step();
    EXPECT_NE(host.capture()->getPixel(5 + 50, 373 + 50), 0x00FF00u) << "the palette shows above the cover";

    c->setPopupAlign(ColorChooser::TOP);
    // TOP puts the palette at 247; an unknown align string such as "sideways" places it as BOTTOM
    // does, at 373.
    EXPECT_EQ(c->palette()->y(), 247) << "an open palette moves at once";
    c->setPopupAlign("sideways");
    EXPECT_EQ(c->palette()->y(), 373);

    clickSwatch();
    EXPECT_FALSE(c->paletteOpen()) << "the swatch closes it again";
    EXPECT_EQ(changes.types.size(), 0u);
    EXPECT_EQ(c->value(), 0x000000u);
}

TEST_F(ColorChooserTest, PaletteInANestedParentOpensAtStageCoordinates) {
    auto holder = platform::Sprite::create();
    holder->setX(10);
    holder->setY(20);
    host.stage()->addChild(holder);
    auto c = ProbeChooser::make(holder.get(), 5, 30);
    c->setUsePopup(true);
    host.step();
    // Holder (10, 20) plus chooser (5, 30) plus the swatch offset (58, 8) gives the stage point
    // (73, 58).
    host.click(10 + 5 + 58, 20 + 30 + 8);
    ASSERT_TRUE(c->paletteOpen());
    EXPECT_EQ(c->palette()->x(), 15);
    // The palette sits in stage coordinates: 10 + 5 = 15 across, 20 + 30 + 22 = 72 down.
    EXPECT_EQ(c->palette()->y(), 72);
}

TEST_F(ColorChooserTest, BrowsingPreviewsAndLeavingRestoresTheCommittedColour) {
    auto c = popupChooser(0x000000);
    c->setModel(picture(30, 20, 0x3366CC));
    clickSwatch();
    ASSERT_TRUE(c->paletteOpen());
    c->setValue(0x00FF00);
    // (15, 383) is 10 pixels into the 30 x 20 model picture at the palette's corner (5, 373).
    host.pointerMove(5 + 10, 373 + 10);
    EXPECT_EQ(c->value(), 0x3366CCu) << "moving previews";
    EXPECT_EQ(c->entry()->text(), "3366CC");
    EXPECT_EQ(c->committed(), 0x000000u);
    host.pointerMove(200, 100);
    EXPECT_EQ(c->value(), 0x000000u) << "leaving restores the committed colour, not the one set by code";
    EXPECT_EQ(changes.types.size(), 0u);
    EXPECT_TRUE(c->paletteOpen());
}

TEST_F(ColorChooserTest, ClickOnThePaletteCommitsReportsOnceAndCloses) {
    auto c = popupChooser(0x000000);
    c->setModel(picture(30, 20, 0x3366CC));
    uint32_t reported = 0;
    c->addEventListener(platform::Event::CHANGE,
                        platform::EventListener(&reported, [&](const std::shared_ptr<platform::Event>&) {
                            reported = c->value();
                        }));
    clickSwatch();
    host.click(5 + 10, 373 + 10);
    EXPECT_EQ(changes.count(platform::Event::CHANGE), 1u);
    EXPECT_EQ(reported, 0x3366CCu);
    EXPECT_EQ(c->committed(), 0x3366CCu);
    EXPECT_FALSE(c->paletteOpen()) << "the pick closes the palette and it stays closed";
    // Closing leaves no CLICK listener on the stage, so later clicks elsewhere no longer reach the
    // chooser.
    EXPECT_FALSE(host.stage()->hasEventListener(platform::MouseEvent::CLICK));
    host.step();
    EXPECT_EQ(host.capture()->getPixel(5 + 58, 351 + 8), 0x3366CCu);
}

TEST_F(ColorChooserTest, ClickElsewhereClosesWithoutCommitting) {
    auto c = popupChooser(0x112233);
    clickSwatch();
    ASSERT_TRUE(c->paletteOpen());
    host.click(200, 50);
    EXPECT_FALSE(c->paletteOpen());
    EXPECT_EQ(c->value(), 0x112233u);
    EXPECT_EQ(changes.types.size(), 0u);
}

TEST_F(ColorChooserTest, ADestroyedChooserTakesItsOpenPaletteWithIt) {
    auto c = popupChooser();
    const int32_t before = host.stage()->numChildren();
    clickSwatch();
    ASSERT_TRUE(c->paletteOpen());
    std::weak_ptr<platform::Sprite> palette = c->palette();
    host.stage()->removeChild(c);
    c.reset();
    // Removing the chooser must also take the palette it put on the stage, so one fewer child
    // remains.
    EXPECT_EQ(host.stage()->numChildren(), before - 1) << "the palette stayed on the stage";
    EXPECT_TRUE(palette.expired());
    // A click and a frame after destruction must run without touching the freed chooser.
    host.click(100, 400);
    host.step();
}

TEST_F(ColorChooserTest, WithoutPopupTheSwatchClickGoesToTheChooser) {
    auto c = ProbeChooser::make(host.stage().get(), 5, 351);
    EventLog clicks;
    clicks.listen(*c, platform::MouseEvent::CLICK);
    host.step();
    clickSwatch();
    EXPECT_FALSE(c->paletteOpen());
    EXPECT_EQ(clicks.types.size(), 1u);

    c->setUsePopup(true);
    clickSwatch();
    EXPECT_TRUE(c->paletteOpen());
    // A pop-up chooser's swatch stops the click, yet the mouse-up still reaches the chooser.
    EXPECT_EQ(clicks.types.size(), 1u) << "in pop-up mode the swatch consumes the click";
    EventLog releases;
    releases.listen(*c, platform::MouseEvent::MOUSE_UP);
    clickSwatch();
    EXPECT_EQ(releases.types.size(), 1u) << "the release still reaches the chooser";
}

TEST_F(ColorChooserTest, ModelPictureSwitchesPopupModeAndDegeneratePicturesAreRefused) {
    auto c = ProbeChooser::make(nullptr, 0, 0);
    c->setModel(picture(30, 20, 0xABCDEF));
    EXPECT_TRUE(c->usePopup());
    EXPECT_EQ(c->raster()->width(), 30);
    EXPECT_EQ(c->raster()->height(), 20);
    EXPECT_EQ(c->raster()->getPixel(15, 10), 0xABCDEFu);

    // A picture with no area is refused, and the old 30 x 20 raster is kept.
    c->setModel(platform::Sprite::create()); // 0 x 0: nothing to sample
    EXPECT_EQ(c->raster()->width(), 30) << "the previous raster stays";

    // A null model brings back the default 100 x 100 palette and turns pop-up mode off; model() is
    // still not null.
    c->setModel(nullptr);
    EXPECT_FALSE(c->usePopup());
    EXPECT_NE(c->model(), nullptr);
    EXPECT_EQ(c->raster()->width(), 100);
}

TEST_F(ColorChooserTest, DefaultPaletteShadesHuesFromBlackToWhite) {
    auto c = ProbeChooser::make(nullptr, 0, 0);
    auto raster = c->raster();
    // Splits 0xRRGGBB into {R, G, B}, each 0 to 255.
    auto channels = [](uint32_t p) {
        return std::array<int, 3>{int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255)};
    };
    for (int x : {1, 25, 50, 75}) {
        for (int ch : channels(raster->getPixel(x, 0)))
            EXPECT_LE(ch, 12) << "top row near black at x " << x;
        for (int ch : channels(raster->getPixel(x, 99)))
            EXPECT_GE(ch, 243) << "bottom row near white at x " << x;
    }
    // Around row 50 the pure hues: red at the left, green at a quarter, blue at
    // a half, white and black at the right end.
    struct Hue {
        int x;
        std::array<int, 3> rgb;
    };
    // The expected hues each get a tolerance of 20 per channel; at x 87 the row is expected to be
    // white.
    const Hue hues[] = {{0, {255, 0, 0}}, {25, {0, 255, 0}}, {50, {0, 0, 255}}, {87, {255, 255, 255}}};
    for (const Hue& h : hues) {
        auto got = channels(raster->getPixel(h.x, 50));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], h.rgb[i], 20) << "x " << h.x << " channel " << i;
    }
}

TEST_F(ColorChooserTest, TypingAcrossFramesKeepsTheCaretAfterTheUpperCasing) {
    auto c = popupChooser(0xFF0000);
    host.click(5 + 20, 351 + 8);
    auto field = c->entry()->textField();
    field->setSelection(0, int32_t(field->text().size()));
    // Each step redraws the entry in upper case; the caret must stay at the end, so "a", "b", "0",
    // "c" read as "AB0C" and the value is 0xAB0C.
    for (const char* typed : {"a", "b", "0", "c"}) {
        host.typeText(typed);
        host.step(); // the entry shows its upper-cased text again
    }
    EXPECT_EQ(field->text(), "AB0C");
    EXPECT_EQ(c->value(), 0xAB0Cu);
    EXPECT_EQ(changes.count(platform::Event::CHANGE), 4u);
}
