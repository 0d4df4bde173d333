#include "TextTestFonts.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/Keyboard.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

using namespace platform;

// The whole path of a user's typing: a press gives the field the focus and
// places the caret, the host passes typed text and editing keys to it, and the
// stage shows the result.
TEST(TextFieldThroughHost, PressTypeAndEraseShowOnTheStage) {
    text_test::registerTestFonts();
    HeadlessHost host;
    auto field = TextField::create();
    field->setEmbedFonts(true);
    field->setDefaultTextFormat(TextFormat::create(text_test::MONO, 16, 0x0000FF));
    field->setType(TextFieldType::INPUT);
    field->setRestrict("^x");
    field->setX(40);
    field->setY(60);
    field->setWidth(120);
    field->setHeight(30);
    host.stage()->addChild(field);
    int changes = 0;
    field->addEventListener(Event::CHANGE, listener(&changes, [&changes](Event&) { ++changes; }));

    host.click(50, 70);
    ASSERT_EQ(host.stage()->focus(), field);
    host.typeText("\u2588x\u2588");
    host.keyDown(Keyboard::BACKSPACE);
    host.keyUp(Keyboard::BACKSPACE);
    host.typeText("\u2588\u2588");
    EXPECT_EQ(field->text(), "\u2588\u2588\u2588");
    EXPECT_EQ(changes, 3);

    const double advance = field->textWidth() / 3;
    const int y = int(60 + 2 + field->textHeight() / 2);
    auto shown = host.capture();
    EXPECT_EQ(shown->getPixel32(int(40 + 2 + 2.5 * advance), y), 0xFF0000FFu) << "the third block";
    EXPECT_EQ(shown->getPixel32(int(40 + 2 + 3 * advance) + 4, y), 0xFFFFFFFFu) << "nothing after it";

    // A press on the bare stage takes the focus away: the field is left alone.
    host.click(300, 400);
    EXPECT_EQ(host.stage()->focus(), nullptr);
    host.typeText("\u2588");
    EXPECT_EQ(field->text(), "\u2588\u2588\u2588");
}

TEST(TextFieldThroughHost, NonSelectableTextLeavesTheFocusWhereItWas) {
    text_test::registerTestFonts();
    HeadlessHost host;
    auto input = TextField::create();
    input->setType(TextFieldType::INPUT);
    input->setX(0);
    host.stage()->addChild(input);
    auto label = TextField::create();
    label->setSelectable(false);
    label->setText("status");
    label->setX(150);
    host.stage()->addChild(label);

    host.click(10, 10);
    ASSERT_EQ(host.stage()->focus(), input);
    host.click(160, 10);
    EXPECT_EQ(host.stage()->focus(), input);
}
