/*
 * Tests the canvas text box, made only through Text::create with a settings object. Most tests run
 * it on a HeadlessHost, whose stage, typing, pointer, clicks and screen capture drive the box the
 * way a user would. The box pairs an input text field with a frame. The frame shows no colour when
 * the box is deselected, amber in edit mode and red when the box is selected outside it;
 * frameColour reads this from the frame's first filter. Adding the box to the stage selects it,
 * enters edit mode and focuses the field. Losing the focus leaves edit mode, and a double click
 * enters it again.
 */
#include "CanvasObjectTestSupport.h"
#include "canvas/CanvasObjectEvent.h"
#include "canvas/CanvasObjectManager.h"
#include "canvas/Text.h"
#include "canvas/tools/TextSettings.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/GlowFilter.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <gtest/gtest.h>

#include <type_traits>

using canvas::Text;
using canvas::TextSettings;
using canvastest::textSettings;

namespace {

// The frame colour a box shows: 0 for none, else the glow's colour.
uint32_t frameColour(const Text& box) {
    // Only the first filter is consulted. A hidden frame (alpha 0) or one with no filters counts
    // as no frame, whatever filters it holds.
    auto filters = box.frame()->filters();
    if (box.frame()->alpha() == 0 || filters.empty())
        return 0;
    auto glow = std::dynamic_pointer_cast<platform::GlowFilter>(filters[0]);
    // A knockout glow paints only outside the frame's shape, which the capture test below relies
    // on to find red just beyond the box edge.
    EXPECT_TRUE(glow && glow->knockout());
    return glow ? glow->color() : 0;
}

} // namespace

TEST(TextObject, ArrivingOnTheStageSelectsItAndEntersEditModeWithTheFocus) {
    // Checked at compile time: no public constructor takes settings, so every box in these tests
    // goes through create().
    static_assert(!std::is_constructible_v<Text, std::shared_ptr<TextSettings>>,
                  "only create() makes a box with its parts and listeners");
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    // Before it reaches a stage the box is neither selected nor framed.
    EXPECT_EQ(frameColour(*box), 0u);
    EXPECT_FALSE(box->selected());
    EXPECT_EQ(box->textField()->name(), "text_label");
    EXPECT_EQ(box->textField()->type(), "input");

    // Arrival alone triggers selection, edit mode and focus, with no call from the test.
    host.stage()->addChild(box);
    EXPECT_TRUE(box->selected());
    EXPECT_TRUE(box->editing());
    EXPECT_EQ(frameColour(*box), 0xFFCC00u);
    EXPECT_EQ(host.stage()->focus(), box->textField());

    // The keystrokes go to whichever object has the stage focus, so this text proves the field
    // received it.
    host.typeText("Hola");
    EXPECT_EQ(box->text(), "Hola");
}

TEST(TextObject, FrameFollowsSelectionAndEditMode) {
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    host.stage()->addChild(box);

    box->setSelected(true);
    EXPECT_EQ(frameColour(*box), 0xFFCC00u); // edit mode keeps amber
    box->setSelected(false);
    // Deselecting hides the frame even in edit mode, so the colour depends on selection first and
    // edit mode second.
    EXPECT_EQ(frameColour(*box), 0u); // no frame although still editing
    EXPECT_TRUE(box->editing());

    box->setSelected(true);
    // Leaving edit mode also makes the field unselectable and deaf to the mouse, collapses the
    // selection to 0 and clears the stage focus.
    box->setEditing(false);
    EXPECT_EQ(frameColour(*box), 0xFF0000u);
    EXPECT_FALSE(box->textField()->selectable());
    EXPECT_FALSE(box->textField()->mouseEnabled());
    EXPECT_EQ(box->textField()->selectionBeginIndex(), 0);
    EXPECT_EQ(host.stage()->focus(), nullptr);

    box->setSelected(false);
    box->setEditing(false);
    EXPECT_EQ(frameColour(*box), 0u);
}

TEST(TextObject, LosingTheFocusEndsEditModeAndADoubleClickStartsItAgain) {
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    box->setX(20);
    box->setY(20);
    host.stage()->addChild(box);
    host.typeText("Hola");
    // Clearing the focus from outside has the same effect as setEditing(false), but the box stays
    // selected, so its frame turns red.
    host.stage()->setFocus(nullptr);
    EXPECT_FALSE(box->editing());
    EXPECT_EQ(frameColour(*box), 0xFF0000u);

    // The point (25, 25) lies inside a box placed at (20, 20). Two clicks with two host steps
    // between them count as a double click, because edit mode resumes.
    host.click(25, 25);
    host.step(2);
    host.click(25, 25);
    EXPECT_TRUE(box->editing());
    EXPECT_EQ(host.stage()->focus(), box->textField());
}

TEST(TextObject, TheFrameGrowsWithTheTypedText) {
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    host.stage()->addChild(box);
    // Width is sampled right after arrival, before any text, so the growth below comes from typing
    // alone.
    const double before = box->frame()->width();
    host.typeText("Una frase bastante larga");
    EXPECT_GT(box->textField()->width(), before);
    EXPECT_DOUBLE_EQ(box->frame()->width(), box->textField()->width());
}

TEST(TextObject, SettingsColoursOrWhiteWhenNone) {
    auto plain = Text::create(textSettings());
    // With default settings the background and border are off, but both colours still read as
    // white.
    EXPECT_FALSE(plain->textField()->background());
    EXPECT_FALSE(plain->textField()->border());
    EXPECT_EQ(plain->textField()->backgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(plain->textField()->borderColor(), 0xFFFFFFu);

    // Settings that carry colours turn background and border on and pass the colours through
    // unchanged.
    plain->setTextSetting(textSettings(0x112233, 0x445566));
    EXPECT_TRUE(plain->textField()->background());
    EXPECT_TRUE(plain->textField()->border());
    EXPECT_EQ(plain->textField()->backgroundColor(), 0x112233u);
    EXPECT_EQ(plain->textField()->borderColor(), 0x445566u);
}

TEST(TextObject, AfterLeavingTheStageItNoLongerReactsOrReentersEditMode) {
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    host.stage()->addChild(box);
    // Edit mode is turned off before the box leaves the stage, so a renewed arrival would have to
    // switch it on again.
    box->setEditing(false);
    host.stage()->removeChild(box);
    host.stage()->addChild(box);
    // The second arrival does not re-enter edit mode, unlike the first.
    EXPECT_FALSE(box->editing());

    // A double click over the box at the origin no longer starts edit mode once it has left and
    // returned.
    host.click(5, 5);
    host.step(2);
    host.click(5, 5);
    EXPECT_FALSE(box->editing());
}

TEST(TextObject, ManagerGivesNewSettingsOnlyToSelectedTextBoxes) {
    // The manager is a process-wide singleton shared with other tests, so this test ends by
    // deselecting everything.
    auto manager = canvas::CanvasObjectManager::getInstance();
    auto chosen = Text::create(textSettings());
    auto other = Text::create(textSettings());
    manager->addObject(chosen);
    manager->addObject(other);
    manager->setSelection({chosen});
    auto fresh = textSettings(0xABCDEF);
    manager->changeSettingsForSelectedObjects(fresh);
    EXPECT_EQ(chosen->textSetting(), fresh);
    EXPECT_NE(other->textSetting(), fresh);
    // Null settings are ignored, so the selected box keeps the settings it was last given.
    manager->changeSettingsForSelectedObjects(nullptr);
    EXPECT_EQ(chosen->textSetting(), fresh);
    manager->deselectAll();
}

TEST(TextObject, IsFreedWhenDroppedWhileRegistered) {
    std::weak_ptr<Text> watch;
    {
        platform::HeadlessHost host;
        auto box = Text::create(textSettings());
        watch = box;
        // The box is both registered with the manager and on the stage when the host and local
        // pointer go out of scope.
        canvas::CanvasObjectManager::getInstance()->addObject(box);
        host.stage()->addChild(box);
    }
    // Expiry shows that neither the registration nor the stage keeps the box alive once these
    // owners are gone.
    EXPECT_TRUE(watch.expired());
}

TEST(TextObject, EditModeOffTheStageChangesTheLookButTouchesNoFocus) {
    auto box = Text::create(textSettings());
    // With no stage there is no focus to take, yet the frame still turns amber.
    box->setEditing(true);
    EXPECT_TRUE(box->editing());
    EXPECT_EQ(frameColour(*box), 0xFFCC00u);
    box->setEditing(false);
    EXPECT_FALSE(box->textField()->selectable());
}

TEST(TextObject, EnteringEditModePutsTheCaretUnderThePointer) {
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    host.stage()->addChild(box);
    host.typeText("Hola mundo");
    box->setEditing(false);
    // Pointer over the first character, then far beyond the text.
    host.pointerMove(4, box->textField()->height() / 2);
    box->setEditing(true);
    EXPECT_EQ(box->textField()->caretIndex(), 0);
    host.pointerMove(300, 300);
    box->setEditing(true);
    // 10 is the length of "Hola mundo", so the caret lands after the last character.
    EXPECT_EQ(box->textField()->caretIndex(), 10) << "over no character the caret goes to the end";
}

TEST(TextObject, TheSelectedFrameIsARedGlowJustOutsideTheBox) {
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    box->setX(40);
    box->setY(40);
    host.stage()->addChild(box);
    host.typeText("Hola");
    host.stage()->setFocus(nullptr); // leaves edit mode: the red frame of a selected box
    ASSERT_EQ(frameColour(*box), 0xFF0000u);
    auto picture = host.capture();
    // The box sits at (40, 40), so its right edge on the stage is 40 plus the frame width, sampled
    // on the middle row.
    const int right = static_cast<int>(40 + box->frame()->width());
    const int middle = static_cast<int>(40 + box->frame()->height() / 2);
    const uint32_t glow = picture->getPixel32(right + 1, middle);
    // Red must exceed blue by more than 0x20 one pixel past the edge.
    EXPECT_GT((glow >> 16) & 0xFF, (glow & 0xFF) + 0x20)
        << std::hex << glow << ": red shows just outside the box";
    // Twelve pixels out, the stage shows through as opaque white.
    EXPECT_EQ(picture->getPixel32(right + 12, middle), 0xFFFFFFFFu) << "the glow fades within a few pixels";
}

TEST(TextObject, NewSettingsRestyleTheTextAlreadyTyped) {
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    host.stage()->addChild(box);
    host.typeText("Hola");
    const double narrow = box->textField()->textWidth();
    box->setTextSetting(textSettings(-1, -1, 28.0));
    // The new size reaches characters typed before the change, across the range 0 to 4 that covers
    // "Hola".
    EXPECT_EQ(box->textField()->getTextFormat(0, 4)->size(), 28.0);
    // Text more than 1.5 times as wide shows that the new format was applied to the text, not just
    // stored in the field.
    EXPECT_GT(box->textField()->textWidth(), narrow * 1.5);
    EXPECT_DOUBLE_EQ(box->frame()->width(), box->textField()->width()) << "the frame follows the new size";
}

TEST(TextObject, ADoubleClickInEditModeChangesNothing) {
    platform::HeadlessHost host;
    auto box = Text::create(textSettings());
    host.stage()->addChild(box);
    host.typeText("Hola mundo");
    // This selection would be lost if a double click re-entered edit mode and moved the caret
    // under the pointer.
    box->textField()->setSelection(2, 7);
    int editEvents = 0;
    for (const char* type : {"enterEdit", "exitEdit"})
        box->addEventListener(type, platform::listener(&editEvents, [&](platform::Event&) { ++editEvents; }));
    // Over the first character, where entering edit mode would put the caret.
    host.pointerMove(4, box->textField()->height() / 2);
    // Dispatched on the box itself while it is already editing, so no enterEdit or exitEdit event
    // may follow.
    box->dispatchEvent(platform::MouseEvent::create(platform::MouseEvent::DOUBLE_CLICK));
    EXPECT_TRUE(box->editing());
    EXPECT_EQ(box->textField()->selectionBeginIndex(), 2);
    EXPECT_EQ(box->textField()->selectionEndIndex(), 7);
    EXPECT_EQ(editEvents, 0);
}
