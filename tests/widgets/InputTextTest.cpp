/*
 * Checks InputText, a component that holds an input TextField, on a headless host with the pixel
 * font registered before each test. Text and password set from code are stored at once. They reach
 * the field only on the next repaint and dispatch no CHANGE. Typed edits come back as one CHANGE
 * per edit, with the component as target, its text already updated, and bubbling on to the parent.
 * The remaining tests cover where the field sits inside the component, and how restrict, maxChars
 * and the enabled state pass through to the field.
 */
#include "widgets/InputText.h"
#include "platform/display/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/TextField.h"

#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace widgets;
using widget_test::EventLog;

namespace {

// Each test gets its own host, and the font is registered first, so measured heights come from
// that font.
class InputTextTest : public ::testing::Test {
  protected:
    void SetUp() override { widget_test::registerPixelFont(); }
    platform::HeadlessHost host;
};

} // namespace

// A component created with no handler has no CHANGE listener; the default size is 100 by 16.
TEST_F(InputTextTest, DefaultsAndTextSetFromCode) {
    auto input = InputText::create();
    EXPECT_EQ(input->x(), 0);
    EXPECT_EQ(input->y(), 0);
    EXPECT_EQ(input->width(), 100);
    EXPECT_EQ(input->height(), 16);
    EXPECT_EQ(input->text(), "");
    EXPECT_FALSE(input->password());
    EXPECT_FALSE(input->hasEventListener(platform::Event::CHANGE));
    EXPECT_EQ(input->textField()->type(), platform::TextFieldType::INPUT);

    EventLog log;
    log.listen(*input, platform::Event::CHANGE);
    input->setText("hola");
    EXPECT_EQ(input->text(), "hola");
    EXPECT_EQ(input->textField()->text(), "") << "the field shows it from the next repaint";
    host.step();
    EXPECT_EQ(input->textField()->text(), "hola");
    EXPECT_EQ(log.types.size(), 0u) << "text set from code reports nothing";

    // The password flag follows the same path as text: stored now, shown on the field after the
    // next step.
    input->setPassword(true);
    EXPECT_TRUE(input->password());
    EXPECT_FALSE(input->textField()->displayAsPassword());
    host.step();
    EXPECT_TRUE(input->textField()->displayAsPassword());
}

// The handler given to create sees the component as target, with the edit already in its text.
TEST_F(InputTextTest, EachTypedEditIsOneChangeFromTheComponentWithTheTextInPlace) {
    auto holder = platform::Sprite::create();
    host.stage()->addChild(holder);
    std::vector<std::string> seen;
    auto input =
        InputText::create(holder.get(), 10, 10, "",
                          platform::EventListener(&seen, [&](const std::shared_ptr<platform::Event>& e) {
                              auto target = std::dynamic_pointer_cast<InputText>(e->target());
                              ASSERT_TRUE(target) << "the component is the target";
                              seen.push_back(target->text());
                          }));
    EventLog atParent;
    atParent.listen(*holder, platform::Event::CHANGE);
    host.step();
    // The component spans 10 to 110 across and 10 to 26 down, so (30, 18) lands on the field and
    // gives it focus.
    host.click(30, 18);
    ASSERT_EQ(host.stage()->focus(), input->textField());
    host.typeText("a");
    host.typeText("b");
    host.keyDown(8); // Backspace
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], "a");
    EXPECT_EQ(seen[1], "ab");
    EXPECT_EQ(seen[2], "a");
    EXPECT_EQ(input->text(), "a");
    // The copy keeps the field's event's flags, so it bubbles on from the component.
    EXPECT_EQ(atParent.count(platform::Event::CHANGE), 3u) << "one per edit, not the field's own as well";
}

// The field keeps one line's height even when empty, so adding or removing text leaves its height
// unchanged.
TEST_F(InputTextTest, FieldGeometryFollowsTheComponent) {
    auto input = InputText::create(nullptr, 0, 0, "");
    host.step();
    auto tf = input->textField();
    const double emptyHeight = tf->height();
    input->setText("X");
    host.step();
    EXPECT_EQ(tf->height(), emptyHeight) << "an empty field is as tall as one line";
    EXPECT_EQ(tf->text(), "X");
    input->setText("");
    host.step();
    EXPECT_EQ(tf->text(), "") << "the measuring text is taken out again";

    // After the text is emptied, either reading gives the one-line height found above.
    const double lineHeight = tf->textHeight() > 0 ? tf->height() : emptyHeight;
    input->setWidth(45);
    host.step();
    // The field is inset 2 pixels on each side: 45 - 4 = 41.
    EXPECT_EQ(tf->width(), 41);
    EXPECT_EQ(tf->x(), 2);
    EXPECT_EQ(tf->y(), std::floor(16 / 2.0 - lineHeight / 2 + 0.5));

    // Centring rounds halves upward: one spare pixel puts the field 1 down
    // (0.5 up to 1), three spare pixels 2 down (1.5 up to 2).
    for (int spare : {0, 1, 2, 3}) {
        input->setHeight(lineHeight + spare);
        host.step();
        EXPECT_EQ(tf->height(), lineHeight);
        // y is floor(spare / 2 + 0.5), so spare values 0, 1, 2 and 3 give 0, 1, 1 and 2, the same
        // as (spare + 1) / 2 in integer division.
        EXPECT_EQ(tf->y(), (spare + 1) / 2) << spare << " spare pixels";
    }

    // A component shorter than a line clamps the field to its height and places it at the top.
    input->setHeight(3);
    host.step();
    EXPECT_EQ(tf->height(), 3) << "never taller than the component";
    EXPECT_EQ(tf->y(), 0);
}

// restrict and maxChars are stored and also passed to the field, and setText bypasses both.
TEST_F(InputTextTest, LimitsPassThroughAndDisablingLeavesTheTabOrder) {
    auto input = InputText::create(host.stage().get());
    input->setRestrict("0-9");
    input->setMaxChars(3);
    EXPECT_EQ(input->restrict(), std::optional<std::string>("0-9"));
    EXPECT_EQ(input->textField()->restrict(), std::optional<std::string>("0-9"));
    EXPECT_EQ(input->maxChars(), 3);
    input->setText("abcdef");
    EXPECT_EQ(input->text(), "abcdef") << "limits are for the user, not for code";
    input->setText("");

    host.step();
    host.click(20, 8);
    // The field rejects "x" under restrict and drops everything after three characters, which
    // leaves "123".
    host.typeText("1x2345");
    EXPECT_EQ(input->text(), "123");
    // Disabling takes the field out of the tab order, and enabling puts it back.
    input->setEnabled(false);
    EXPECT_FALSE(input->textField()->tabEnabled());
    input->setEnabled(true);
    EXPECT_TRUE(input->textField()->tabEnabled());
}
