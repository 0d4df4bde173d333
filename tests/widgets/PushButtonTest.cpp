/*
 * Checks PushButton and Label on a headless host. For the button, it covers geometry and child
 * order, how the caption is centred and cut, and click counting through a listener. It also covers
 * the pressed and toggle states, read both from the face's filters and from captured pixels, and
 * how palette changes are picked up. ProbeButton exposes the back, face and caption children. Its
 * make constructs the button, adds any click handler, then sets the label. naturalWidth measures a
 * caption with a parentless Label, so expected sizes follow the registered font's metrics rather
 * than fixed numbers. The fixture counts clicks through the listener from countClicks.
 */
#include "widgets/PushButton.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/DropShadowFilter.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/TextField.h"
#include "widgets/Label.h"
#include "widgets/Style.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace widgets;
using widget_test::EventLog;

namespace {

// Reaches the children a subclass sees.
class ProbeButton : public PushButton {
  public:
    using PushButton::PushButton;
    // Constructs at (x, y), adds a CLICK listener only when the handler is non-empty, then sets
    // the label, which repaints at once.
    static std::shared_ptr<ProbeButton> make(platform::DisplayObjectContainer* parent, double x, double y,
                                             std::optional<std::string> label,
                                             platform::EventListener handler = {}) {
        auto b = std::make_shared<ProbeButton>(Passkey{});
        b->construct(parent, x, y);
        if (!handler.isEmpty())
            b->addEventListener(platform::MouseEvent::CLICK, std::move(handler));
        b->setLabel(std::move(label));
        return b;
    }
    const std::shared_ptr<platform::Sprite>& face() const { return _face; }
    const std::shared_ptr<platform::Sprite>& back() const { return _back; }
    const std::shared_ptr<Label>& caption() const { return _label; }
    // Sunken means exactly one filter, and that filter is an inner DropShadowFilter.
    bool faceIsSunken() const {
        auto filters = _face->filters();
        auto shadow = std::dynamic_pointer_cast<platform::DropShadowFilter>(filters.at(0));
        return filters.size() == 1 && shadow && shadow->inner();
    }
};

// The natural width of a caption, as a label lays it out.
double naturalWidth(const std::string& text) {
    // A parentless Label sizes itself to the text, which gives the width a caption would have with
    // no room limit.
    auto label = Label::create(nullptr, 0, 0, text);
    return label->width();
}

class PushButtonTest : public ::testing::Test {
  protected:
    void SetUp() override { widget_test::registerPixelFont(); }
    platform::HeadlessHost host;
    int clicks = 0;
    platform::EventListener countClicks() {
        return platform::EventListener(this, [this](const std::shared_ptr<platform::Event>&) { ++clicks; });
    }
};

} // namespace

// The position rounds 10.4 to 10 and 20.6 to 21. The face is inset 1 pixel, giving 98 by 18 inside
// a 100 by 20 button. The children are stacked back, face, caption.
TEST_F(PushButtonTest, DefaultButtonGeometry) {
    auto b = ProbeButton::make(host.stage().get(), 10.4, 20.6, "OK");
    EXPECT_EQ(b->x(), 10);
    EXPECT_EQ(b->y(), 21);
    EXPECT_EQ(b->width(), 100);
    EXPECT_EQ(b->height(), 20);
    EXPECT_EQ(b->face()->x(), 1);
    EXPECT_EQ(b->face()->y(), 1);
    auto face = b->face()->getRect(b->face().get());
    EXPECT_EQ(face.width, 98);
    EXPECT_EQ(face.height, 18);
    EXPECT_EQ(b->caption()->height(), 18);
    EXPECT_EQ(b->caption()->y(), 1);
    EXPECT_EQ(b->getChildIndex(b->back()), 0);
    EXPECT_EQ(b->getChildIndex(b->face()), 1);
    EXPECT_EQ(b->getChildIndex(b->caption()), 2);
    EXPECT_TRUE(b->buttonMode());
    EXPECT_FALSE(b->faceIsSunken());
}

TEST_F(PushButtonTest, CaptionIsCentredUntilItIsStrictlyWiderThanTheRoom) {
    // Caption widths come from the font; the button is sized around them so the
    // test holds for any font metrics.
    const std::string text = "GUARDAR";
    const double natural = naturalWidth(text);
    ASSERT_GT(natural, 4);
    auto b = ProbeButton::make(host.stage().get(), 0, 0, text);

    // Two pixels of margin on each side leave the caption at its natural width.
    b->setSize(natural + 4, 20);
    // draw is called directly, so the new size applies without a host step.
    b->draw();
    EXPECT_EQ(b->caption()->width(), natural) << "exactly the room: not cut";
    EXPECT_EQ(b->caption()->x(), std::floor((natural + 4) / 2 - natural / 2 + 0.5));

    b->setSize(natural + 3, 20);
    b->draw();
    // One pixel less room cuts the caption to width - 4 and places it at the 2-pixel margin.
    EXPECT_EQ(b->caption()->width(), natural - 1) << "one pixel wider: cut to the room";
    EXPECT_EQ(b->caption()->x(), 2);

    // A half pixel of centring goes to the right.
    b->setSize(natural + 5, 21);
    b->draw();
    EXPECT_EQ(b->caption()->x(), std::floor((natural + 5) / 2 - natural / 2 + 0.5));
    // y is floor(21 / 2 - 18 / 2 + 0.5) = floor(2.0) = 2.
    EXPECT_EQ(b->caption()->y(), 2) << "21 / 2 - 9 = 1.5 rounds up";
}

// A null label reads back as no value, while both the caption and its field show an empty string.
TEST_F(PushButtonTest, NullCaptionShowsEmptyAndReadsNull) {
    auto b = ProbeButton::make(host.stage().get(), 0, 0, "X");
    b->setLabel(std::nullopt);
    EXPECT_FALSE(b->label().has_value());
    EXPECT_EQ(b->caption()->text(), "");
    EXPECT_EQ(b->caption()->textField()->text(), "");
}

// Unlike size setters, setLabel draws at once: one DRAW and the new text with no step in between.
TEST_F(PushButtonTest, LabelSetterRepaintsAtOnce) {
    auto b = ProbeButton::make(host.stage().get(), 0, 0, "A");
    host.step();
    EventLog log;
    log.listen(*b, Component::DRAW);
    b->setLabel("GUARDANDO");
    EXPECT_EQ(log.count(Component::DRAW), 1u);
    EXPECT_EQ(b->caption()->textField()->text(), "GUARDANDO");
}

// The button spans 10 to 110 across and 10 to 30 down, so the first two points hit it and (200,
// 200) misses.
TEST_F(PushButtonTest, ClickOnTheButtonReachesTheHandlerOnce) {
    auto b = ProbeButton::make(host.stage().get(), 10, 10, "GUARDAR", countClicks());
    host.step();
    host.click(50, 20);
    EXPECT_EQ(clicks, 1);
    host.click(15, 25) /* the caption area is not mouse-enabled: the button gets it */;
    EXPECT_EQ(clicks, 2);
    host.click(200, 200);
    EXPECT_EQ(clicks, 2);
}

TEST_F(PushButtonTest, PressedLookLastsUntilTheReleaseWherever) {
    auto b = ProbeButton::make(host.stage().get(), 10, 10, "GUARDAR", countClicks());
    host.step();
    // Each sample steps first, so the capture shows the latest paint; (30, 14) lies inside the
    // face.
    auto faceColour = [&] {
        host.step();
        return host.capture()->getPixel(30, 14);
    };
    EXPECT_EQ(faceColour(), Style::BUTTON_FACE);

    host.pointerDown(50, 20);
    EXPECT_TRUE(b->faceIsSunken());
    EXPECT_EQ(faceColour(), Style::BUTTON_DOWN);
    host.pointerMove(250, 300);
    EXPECT_TRUE(b->faceIsSunken()) << "leaving keeps the pressed look";
    EXPECT_EQ(faceColour(), Style::BUTTON_DOWN);
    // After a release, no MOUSE_UP listener is left on the stage.
    host.pointerUp(250, 300);
    EXPECT_EQ(clicks, 0) << "a release elsewhere is no click";
    EXPECT_FALSE(b->faceIsSunken());
    EXPECT_EQ(faceColour(), Style::BUTTON_FACE);
    EXPECT_FALSE(host.stage()->hasEventListener(platform::MouseEvent::MOUSE_UP));

    // Leaving and coming back before the release still counts as exactly one click.
    host.pointerDown(50, 20);
    host.pointerMove(250, 300);
    host.pointerMove(60, 20);
    host.pointerUp(60, 20);
    EXPECT_EQ(clicks, 1) << "out and back in, then released: one click";
    EXPECT_FALSE(b->faceIsSunken());
}

// The pointer moves over the button first, so the roll-over happens before the click. A selected
// toggle keeps the sunken face.
TEST_F(PushButtonTest, ToggleFlipsOnlyOnReleaseOverTheButton) {
    auto b = ProbeButton::make(host.stage().get(), 10, 10, "T");
    b->setToggle(true);
    host.pointerMove(50, 20);
    host.click(50, 20);
    EXPECT_TRUE(b->selected());
    EXPECT_TRUE(b->faceIsSunken()) << "a selected toggle stays down";

    host.pointerDown(50, 20);
    // A release outside the button leaves the toggle as it was.
    host.pointerMove(250, 300);
    host.pointerUp(250, 300);
    EXPECT_TRUE(b->selected()) << "released outside: the toggle keeps its state";
    EXPECT_TRUE(b->faceIsSunken());

    host.pointerDown(50, 20);
    host.pointerMove(250, 300);
    host.pointerMove(50, 20);
    host.pointerUp(50, 20);
    EXPECT_FALSE(b->selected());
    EXPECT_FALSE(b->faceIsSunken());
}

// setSelected has no effect unless toggle is on. Turning toggle off keeps the current state. With
// toggle off, setSelected(true) still leaves the button unselected.
TEST_F(PushButtonTest, SelectedNeedsToggle) {
    auto b = ProbeButton::make(host.stage().get(), 0, 0, "S");
    b->setSelected(true);
    EXPECT_FALSE(b->selected());
    EXPECT_FALSE(b->faceIsSunken());
    b->setToggle(true);
    b->setSelected(true);
    EXPECT_TRUE(b->selected());
    EXPECT_TRUE(b->faceIsSunken());
    b->setToggle(false);
    EXPECT_TRUE(b->selected()) << "turning toggle off keeps the state until selected is set";
    b->setSelected(true);
    EXPECT_FALSE(b->selected());
}

TEST_F(PushButtonTest, RollOutRestoresTheRaisedFaceOnlyWhenUp) {
    auto b = ProbeButton::make(host.stage().get(), 10, 10, "R");
    // The face's filters are cleared, so the single filter seen afterwards must come from the
    // roll-out.
    b->face()->setFilters({});
    host.pointerMove(50, 20);
    host.pointerMove(250, 300);
    EXPECT_EQ(b->face()->filters().size(), 1u) << "rolling out while up sets the raised face";
    EXPECT_FALSE(b->faceIsSunken());
    EXPECT_FALSE(b->hasEventListener(platform::MouseEvent::ROLL_OUT))
        << "the roll-out listener removes itself";
}

// A height set from outside holds only until the next step's repaint sizes the label to its text,
// 18 here.
TEST_F(PushButtonTest, LabelHeightSetFromOutsideLastsUntilTheNextRepaint) {
    auto label = Label::create(host.stage().get(), 0, 0, "abc");
    label->setHeight(30);
    EXPECT_EQ(label->height(), 30);
    host.step();
    EXPECT_EQ(label->height(), 18);
}

TEST_F(PushButtonTest, LabelAutoSizeFollowsTextAndTellsOfEveryRepaint) {
    auto label = Label::create(host.stage().get(), 0, 0, "ab");
    host.step();
    EventLog log;
    log.listen(*label, platform::Event::RESIZE);
    const double shortWidth = label->width();
    label->setText("abcdef");
    host.step();
    EXPECT_GT(label->width(), shortWidth);
    // The step and this direct draw each dispatch RESIZE, even though the size did not change
    // between them.
    label->draw();
    EXPECT_EQ(log.count(platform::Event::RESIZE), 2u) << "one resize per repaint, changed or not";

    // Turning off autoSize schedules no repaint by itself; the later setWidth does, and the field
    // is then cut to 5.
    label->setAutoSize(false);
    EXPECT_FALSE(label->hasEventListener(platform::Event::ENTER_FRAME)) << "autoSize alone does not repaint";
    label->setWidth(5);
    host.step();
    EXPECT_EQ(label->width(), 5);
    EXPECT_EQ(label->textField()->width(), 5) << "the text is cut to the set width";
    EXPECT_FALSE(label->mouseEnabled());
    EXPECT_FALSE(label->mouseChildren());
}

// The ADDED listener sees width 100 and three children, so the button is built and sized before it
// is added to the holder.
TEST_F(PushButtonTest, ButtonIsBuiltAndSizedBeforeItJoinsItsParent) {
    auto holder = platform::Sprite::create();
    double widthWhenAdded = -1;
    int childrenWhenAdded = -1;
    holder->addEventListener(
        platform::Event::ADDED,
        platform::EventListener(&widthWhenAdded, [&](const std::shared_ptr<platform::Event>& e) {
            // targetAs filters out other display objects that may be added under the holder.
            if (auto b = e->targetAs<PushButton>()) {
                widthWhenAdded = b->width();
                childrenWhenAdded = b->numChildren();
            }
        }));
    auto b = PushButton::create(holder.get(), 0, 0, "OK");
    EXPECT_EQ(widthWhenAdded, 100);
    EXPECT_EQ(childrenWhenAdded, 3);
}

TEST_F(PushButtonTest, PaletteChangeReachesFacesAtTheNextPaintButNotExistingTextColours) {
    widget_test::LightStyleGuard guard;
    auto b = ProbeButton::make(host.stage().get(), 10, 10, "GUARDAR");
    host.step();
    Style::setStyle(Style::DARK);
    host.step();
    // setStyle repaints nothing, so after a step the face still shows the light BUTTON_FACE value.
    EXPECT_EQ(host.capture()->getPixel(12, 13), 0xFFFFFFu) << "no repaint yet: the light face stays";
    // An explicit draw repaints the face, and the following step puts the dark colour on screen.
    b->draw();
    host.step();
    EXPECT_EQ(host.capture()->getPixel(12, 13), Style::BUTTON_FACE);
    auto format = b->caption()->textField()->defaultTextFormat();
    // The caption keeps the light LABEL_TEXT value captured when it was built, while a new label
    // takes the dark palette's value.
    EXPECT_EQ(format->color(), std::optional<uint32_t>(0x666666))
        << "text colour was fixed when the label was built";
    auto fresh = Label::create(nullptr, 0, 0, "x");
    EXPECT_EQ(fresh->textField()->defaultTextFormat()->color(), std::optional<uint32_t>(0xCCCCCC));
}
