/*
 * Tests the text field end to end: measuring and auto-sizing, argument checks, HTML formats,
 * editing by keys and typed text, selection by pointer, link clicks, and drawing both directly and
 * through the display list. Every field uses a registered monospaced test face, so each character
 * advances by the same width; advance() measures it once and tests aim presses at character cells
 * with it. InputFixture puts a focused input field on a stage and counts its change events; a drag
 * selection needs press, dragTo and release in that order. The recurring 2-pixel offsets are the
 * gutter between the box and the text that the size checks below expect.
 */
#include "TextTestFonts.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/core/Errors.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/Keyboard.h"
#include "platform/events/KeyboardEvent.h"
#include "platform/events/MouseEvent.h"
#include "platform/net/navigateToURL.h"
#include "platform/render/Renderer.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Registers the test fonts first so the format's face name resolves; the registration helper runs
// its work only once, however often it is called.
std::shared_ptr<TextFormat> monoFormat(double size = 10, uint32_t color = 0x000000) {
    text_test::registerTestFonts();
    return TextFormat::create(text_test::MONO, size, color);
}

// Embedded fonts make measuring use the registered face. The default format is set before the text
// because plain text takes the default format when it is set, as the HTML test shows.
std::shared_ptr<TextField> monoField(const std::string& text = "") {
    auto field = TextField::create();
    field->setEmbedFonts(true);
    field->setDefaultTextFormat(monoFormat());
    field->setText(text);
    return field;
}

// A stage holding one input field with the keyboard focus, counting the
// "change" events the field dispatches.
struct InputFixture {
    // Members are built in declaration order, so the stage and the field exist before the
    // constructor body joins them.
    std::shared_ptr<Stage> stage = Stage::create();
    std::shared_ptr<TextField> field = monoField();
    int changes = 0;
    std::string textAtChange;

    InputFixture() {
        // Only an INPUT field is edited by textInput and keys, and the focus is what makes the
        // caret draw.
        field->setType(TextFieldType::INPUT);
        field->setX(10);
        field->setY(20);
        stage->addChild(field);
        stage->setFocus(field);
        // The listener copies the text at the moment of dispatch, so a test can check the edit is
        // already applied when change fires; it also asserts that change bubbles.
        field->addEventListener(Event::CHANGE, listener(this, [this](Event& e) {
                                    EXPECT_TRUE(e.bubbles());
                                    ++changes;
                                    textAtChange = field->text();
                                }));
    }

    // Builds a bubbling KEY_DOWN carrying only the key code and the shift flag, and hands it
    // straight to keyInput instead of dispatching it through the stage.
    void key(uint32_t keyCode, bool shift = false) {
        auto e =
            KeyboardEvent::create(KeyboardEvent::KEY_DOWN, true, false, 0, keyCode, 0, false, false, shift);
        field->keyInput(*e);
    }

    // Presses at a point in the field's coordinates.
    void press(double x, double y, bool shift = false) {
        // The stage's mouse position is in stage coordinates, offset by the field's place at (10,
        // 20), while the event carries field coordinates; both are set so they describe the same
        // point.
        stage->setMousePosition(field->x() + x, field->y() + y);
        field->dispatchEvent(MouseEvent::create(MouseEvent::MOUSE_DOWN, true, false, x, y, nullptr, false,
                                                false, shift, true));
    }
    void dragTo(double x, double y) {
        stage->setMousePosition(field->x() + x, field->y() + y);
        // Moves are dispatched on the stage in stage coordinates; the selection test expects them
        // to extend the selection only between a press and a release.
        stage->dispatchEvent(
            MouseEvent::create(MouseEvent::MOUSE_MOVE, true, false, field->x() + x, field->y() + y));
    }
    // The release carries no position; it only ends the drag.
    void release() { stage->dispatchEvent(MouseEvent::create(MouseEvent::MOUSE_UP)); }
};

// Width of one character in the test face at size 10. Since every glyph advances alike, n
// characters measure n * advance(), and 2 + k * advance() is the left edge of character k after
// the gutter.
double advance() {
    return monoField("x")->textWidth();
}

// Draws the field's content alone at the bitmap's origin, ignoring the field's x and y, so pixel
// positions are field coordinates. markDirty follows the direct cairo drawing, before any pixel is
// read.
std::shared_ptr<BitmapData> render(const TextField& field, int width, int height) {
    auto bmp = BitmapData::create(width, height, true, 0);
    cairo_t* cr = cairo_create(bmp->surface());
    field.drawContent(cr);
    cairo_destroy(cr);
    bmp->markDirty();
    return bmp;
}

// Scans the half-open rectangle from (x0, y0) up to but not including (x1, y1) for an exact ARGB
// match; an empty rectangle gives false.
bool anyPixelIn(const BitmapData& bmp, int x0, int y0, int x1, int y1, uint32_t argb) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (bmp.getPixel32(x, y) == argb) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

TEST(TextField, MeasuresItsTextAndAutoSizeFitsTheBoxToIt) {
    auto field = monoField();
    // A new field's box is 100 by 100 and empty text measures zero.
    EXPECT_EQ(field->width(), 100);
    EXPECT_EQ(field->height(), 100);
    EXPECT_EQ(field->textWidth(), 0);
    EXPECT_EQ(field->textHeight(), 0);

    field->setText("ab");
    const double two = field->textWidth();
    field->setText("abcd");
    EXPECT_NEAR(field->textWidth(), 2 * two, 1e-9);
    EXPECT_EQ(field->width(), 100) << "no autoSize: the box keeps its size";

    field->setX(50);
    field->setAutoSize(TextFieldAutoSize::LEFT);
    // LEFT auto-size makes the box the text plus 4: a 2-pixel gutter on each side.
    EXPECT_NEAR(field->width(), field->textWidth() + 4, 1e-9);
    EXPECT_NEAR(field->height(), field->textHeight() + 4, 1e-9);
    EXPECT_EQ(field->x(), 50);
    const double oneLine = field->height();

    field->setText("abcdabcd\nx");
    // The box follows the longer line, "abcdabcd", not the short second line.
    EXPECT_NEAR(field->width(), 2 * field->textWidth() / 2 + 4, 1e-9);
    EXPECT_GT(field->height(), oneLine + 5) << "a second line grows the box";
    EXPECT_EQ(field->x(), 50) << "LEFT keeps the left edge";

    field->setText("");
    // With no text the width shrinks to the two gutters alone, 4.
    EXPECT_EQ(field->width(), 4);
    EXPECT_NEAR(field->height(), oneLine, 1e-9) << "an empty field keeps the height of one line";

    // A size set from outside stands until the text changes again.
    field->setText("ab");
    field->setHeight(40);
    field->setWidth(70);
    EXPECT_EQ(field->height(), 40);
    EXPECT_EQ(field->width(), 70);
    // Changing the text applies auto-size again and overrides the 70 by 40 set just before.
    field->setText("abc");
    EXPECT_NEAR(field->height(), oneLine, 1e-9);
    EXPECT_NEAR(field->width(), field->textWidth() + 4, 1e-9);
}

TEST(TextField, CentreAndRightAutoSizeKeepTheirEdge) {
    struct Case {
        const char* autoSize;
        double anchor; // 0 left edge, 0.5 centre, 1 right edge
    };
    for (const Case& c : {Case{TextFieldAutoSize::LEFT, 0}, Case{TextFieldAutoSize::CENTER, 0.5},
                          Case{TextFieldAutoSize::RIGHT, 1}}) {
        auto field = monoField("abc");
        field->setX(200);
        field->setAutoSize(c.autoSize);
        // The anchored point before the text grows. With CENTER, x moves left by half the growth;
        // with RIGHT, by all of it; with LEFT, not at all.
        const double before = field->x() + c.anchor * field->width();
        field->setText("abcdefghij");
        EXPECT_NEAR(field->x() + c.anchor * field->width(), before, 1e-9) << c.autoSize;
    }

    // With word wrap only the height follows the text.
    auto wrapped = monoField("one two three four five six");
    wrapped->setWordWrap(true);
    // Room for eight characters plus the gutters. With word wrap, auto-size keeps this width and
    // only the height grows, here past three lines for six words.
    wrapped->setWidth(8 * advance() + 4);
    wrapped->setAutoSize(TextFieldAutoSize::LEFT);
    EXPECT_NEAR(wrapped->width(), 8 * advance() + 4, 1e-9);
    EXPECT_GT(wrapped->height(), 3 * monoField("x")->textHeight());
}

TEST(TextField, RefusesUnknownKindsAndNullFormats) {
    auto field = TextField::create();
    // Unknown string values and null formats throw ArgumentError and leave the old values, as the
    // type and autoSize checks below show.
    EXPECT_THROW(field->setType("static"), ArgumentError);
    EXPECT_THROW(field->setAutoSize("true"), ArgumentError);
    EXPECT_THROW(field->setAntiAliasType("best"), ArgumentError);
    EXPECT_THROW(field->setGridFitType("grid"), ArgumentError);
    EXPECT_THROW(field->setDefaultTextFormat(nullptr), ArgumentError);
    EXPECT_THROW(field->setTextFormat(nullptr), ArgumentError);
    EXPECT_EQ(field->type(), TextFieldType::DYNAMIC);
    EXPECT_EQ(field->autoSize(), TextFieldAutoSize::NONE);
    // A negative or NaN size is ignored without throwing, so the box stays 100 by 100.
    field->setWidth(-3);
    field->setHeight(std::nan(""));
    EXPECT_EQ(field->width(), 100);
    EXPECT_EQ(field->height(), 100);
}

TEST(TextField, HtmlTextFormatsRangesAndDefaultFormatAppliesToPlainText) {
    auto field = monoField();
    field->setHtmlText(
        "<p align='center'><b>Hola</b> <a href='http://example.org/' target='_blank'>mundo</a></p>");
    EXPECT_EQ(field->text(), "Hola mundo");
    // Ranges are half-open: [0, 4) is "Hola" and [5, 10) is "mundo".
    EXPECT_EQ(field->getTextFormat(0, 4)->bold(), true);
    EXPECT_EQ(field->getTextFormat(5, 10)->url(), "http://example.org/");
    EXPECT_EQ(field->getTextFormat(5, 10)->target(), "_blank");
    // With no range the format describes the whole text. A property that differs across it, like
    // bold, comes back without a value.
    EXPECT_EQ(field->getTextFormat()->align(), "center");
    EXPECT_EQ(field->getTextFormat()->font(), text_test::MONO) << "tags start from the default format";
    EXPECT_FALSE(field->getTextFormat()->bold().has_value());

    field->setText("plain");
    // Plain text replaces the HTML formats with the default one, so bold becomes a definite false
    // and align goes back to left.
    EXPECT_EQ(field->getTextFormat()->bold(), false);
    EXPECT_EQ(field->getTextFormat()->align(), "left");
    EXPECT_EQ(field->defaultTextFormat()->size(), 10);
}

TEST(TextField, UserEditsDispatchOneChangeEachAndCodeDispatchesNone) {
    InputFixture f;
    f.field->setText("ab");
    f.field->setSelection(2, 2);
    // Setting text or a selection from code dispatches no change event.
    EXPECT_EQ(f.changes, 0);

    f.field->textInput("c");
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.textAtChange, "abc") << "listeners see the edited text";
    // Backspace removes the character before the caret at 3, giving "ab" and the second change.
    f.key(Keyboard::BACKSPACE);
    EXPECT_EQ(f.changes, 2);
    EXPECT_EQ(f.field->text(), "ab");

    // Keys that change nothing dispatch nothing.
    f.key(Keyboard::LEFT);
    f.key(Keyboard::HOME);
    f.key(Keyboard::BACKSPACE); // at the start
    f.key(Keyboard::ENTER);     // not multiline
    f.key(Keyboard::SHIFT);
    f.field->textInput("");
    EXPECT_EQ(f.changes, 2);
    EXPECT_EQ(f.field->text(), "ab");

    // HOME left the caret at 0, so DELETE removes the "a" after it.
    f.key(Keyboard::DELETE);
    EXPECT_EQ(f.field->text(), "b");
    f.field->setMultiline(true);
    // Only once multiline is on does ENTER insert a line break; the four changes count the DELETE
    // and this ENTER.
    f.key(Keyboard::ENTER);
    EXPECT_EQ(f.field->text(), "\nb");
    EXPECT_EQ(f.changes, 4);

    f.field->setType(TextFieldType::DYNAMIC);
    f.field->textInput("x");
    f.key(Keyboard::BACKSPACE);
    EXPECT_EQ(f.field->text(), "\nb") << "a dynamic field is not edited";
    EXPECT_EQ(f.changes, 4);
}

TEST(TextField, TypingObeysRestrictMaxCharsAndMasksPasswords) {
    InputFixture f;
    f.field->setRestrict("0-9A-Fa-f");
    f.field->setMaxChars(6);
    // restrict filters each typed character, dropping the two "z"s, and maxChars stops the result
    // at six. The later "1" is dropped whole, and since that input changes nothing it dispatches
    // no change.
    f.field->textInput("ff00zz88");
    EXPECT_EQ(f.field->text(), "ff0088");
    f.field->textInput("1");
    EXPECT_EQ(f.field->text(), "ff0088");
    EXPECT_EQ(f.changes, 1);
    EXPECT_EQ(f.field->restrict(), "0-9A-Fa-f");
    EXPECT_EQ(f.field->maxChars(), 6);

    // Proportional glyphs show that a password is drawn as asterisks.
    auto sans = TextField::create();
    sans->setEmbedFonts(true);
    sans->setDefaultTextFormat(TextFormat::create(text_test::SANS, 12));
    sans->setText("****");
    const double stars = sans->textWidth();
    sans->setText("iiii");
    const double narrow = sans->textWidth();
    ASSERT_NE(stars, narrow);
    sans->setDisplayAsPassword(true);
    EXPECT_EQ(sans->text(), "iiii");
    // The password field keeps its real text but measures as four asterisks.
    EXPECT_NEAR(sans->textWidth(), stars, 1e-9);
}

TEST(TextField, CaretAndSelectionFollowKeysAndThePointer) {
    InputFixture f;
    f.field->setText("abcdef");
    const double a = advance();
    const double midY = 2 + f.field->textHeight() / 2;

    // One pixel into the third character's cell, near its left edge, puts the caret at 2, before
    // "c".
    f.press(2 + 2 * a + 1, midY);
    EXPECT_EQ(f.field->caretIndex(), 2);
    // Dragging to one pixel inside cell 4 and releasing selects [2, 4), "cd".
    f.dragTo(2 + 4 * a + 1, midY);
    f.release();
    EXPECT_EQ(f.field->selectionBeginIndex(), 2);
    EXPECT_EQ(f.field->selectionEndIndex(), 4);
    f.dragTo(2 + 6 * a, midY); // after the release: no longer selecting
    EXPECT_EQ(f.field->selectionEndIndex(), 4);

    // Typing replaces "cd" with "X" and leaves the caret at 3.
    f.field->textInput("X");
    EXPECT_EQ(f.field->text(), "abXef") << "typing replaces the selection";
    // A plain press at the left edge sets the caret and the anchor to 0; the Shift press at cell 3
    // then selects [0, 3).
    f.press(2, midY, false);
    f.release();
    f.press(2 + 3 * a + 1, midY, true);
    f.release();
    EXPECT_EQ(f.field->selectionBeginIndex(), 0) << "Shift extends from the anchor";
    EXPECT_EQ(f.field->selectionEndIndex(), 3);

    f.key(Keyboard::RIGHT, true);
    EXPECT_EQ(f.field->selectionEndIndex(), 4);
    // END without Shift collapses the selection to the end of "abXef", index 5.
    f.key(Keyboard::END);
    EXPECT_EQ(f.field->caretIndex(), 5);
    EXPECT_EQ(f.field->selectionBeginIndex(), 5);

    f.field->setSelectable(false);
    f.press(2, midY);
    EXPECT_EQ(f.field->caretIndex(), 5) << "a field that is not selectable ignores presses";
    // The only change event so far came from typing "X".
    EXPECT_EQ(f.changes, 1);
}

TEST(TextField, CharacterIndexAtPointCountsInTheFieldsCoordinates) {
    auto field = monoField("abc");
    const double a = advance();
    // No stage is involved, so points are in the field's own coordinates. A point past the third
    // character, left of the box or below the text gives -1.
    EXPECT_EQ(field->getCharIndexAtPoint(2 + 0.5 * a, 5), 0);
    EXPECT_EQ(field->getCharIndexAtPoint(2 + 2.5 * a, 5), 2);
    EXPECT_EQ(field->getCharIndexAtPoint(2 + 3.5 * a, 5), -1);
    EXPECT_EQ(field->getCharIndexAtPoint(-1, 5), -1);
    EXPECT_EQ(field->getCharIndexAtPoint(2, 200), -1);
}

TEST(TextField, InputFieldScrollsToKeepTheCaretInView) {
    InputFixture f;
    const double a = advance();
    // Room for five characters between the gutters; typing ten leaves the caret at 10, past the
    // visible part.
    f.field->setWidth(5 * a + 4);
    f.field->setHeight(30);
    f.field->textInput("abcdefghij");
    const double y = 2 + f.field->textHeight() / 2;
    // The middle of the last visible cell shows character 9, so the field scrolled to bring the
    // caret into view; HOME scrolls back to the start.
    EXPECT_EQ(f.field->getCharIndexAtPoint(f.field->width() - 2 - a / 2, y), 9) << "the end is in view";
    f.key(Keyboard::HOME);
    EXPECT_EQ(f.field->getCharIndexAtPoint(2 + a / 2, y), 0) << "back at the start";
}

TEST(TextField, ClickOnLinkedTextOpensItsTarget) {
    std::vector<std::pair<std::string, std::string>> opened;
    // The opener only records what would be opened. It is removed again before the assertions, so
    // a failing ASSERT never leaves a callback installed that still refers to the local vector.
    setUrlOpener(
        [&](const std::string& url, const std::string& window) { opened.emplace_back(url, window); });

    auto stage = Stage::create();
    auto field = monoField();
    field->setSelectable(false);
    field->setHtmlText("go <a href='http://example.org/x' target='_blank'>here</a>");
    stage->addChild(field);
    const double a = advance();
    auto clickAt = [&](double x) {
        stage->setMousePosition(x, 5);
        field->dispatchEvent(MouseEvent::create(MouseEvent::CLICK, true, false, x, 5));
    };
    // "go " fills cells 0 to 2 and the linked "here" fills cells 3 to 6, so 1.5 advances falls on
    // "o", 4.5 falls inside the link, and 90 lies past the text. Only the link click may open
    // anything.
    clickAt(2 + 1.5 * a); // plain text
    clickAt(2 + 4.5 * a); // link
    clickAt(90);          // past the text
    setUrlOpener({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, "http://example.org/x");
    EXPECT_EQ(opened[0].second, "_blank");
}

TEST(TextField, DrawsBackgroundBorderGlyphsAndACaretOnlyWithTheFocus) {
    InputFixture f;
    f.field->setDefaultTextFormat(monoFormat(16, 0x0000FF));
    f.field->setText("\u2588"); // a full block
    f.field->setWidth(40);
    f.field->setHeight(30);
    f.field->setBackground(true);
    f.field->setBackgroundColor(0xFFFF00);
    f.field->setBorder(true);
    f.field->setBorderColor(0xFF0000);
    // The caret goes after the single character, at index 1.
    f.field->setSelection(1, 1);
    const int w = int(f.field->width());
    const int h = int(f.field->height());

    auto focused = render(*f.field, w + 10, h + 10);
    // The border's colour is at both outer corners and the background shows two pixels inside
    // them.
    EXPECT_EQ(focused->getPixel32(0, 0), 0xFFFF0000u) << "border";
    EXPECT_EQ(focused->getPixel32(w - 1, h - 1), 0xFFFF0000u);
    EXPECT_EQ(focused->getPixel32(w - 3, h - 3), 0xFFFFFF00u) << "background";
    EXPECT_EQ(focused->getPixel32(w + 2, 2), 0u) << "nothing outside the box";
    const double a = f.field->textWidth();
    const int glyphY = int(2 + f.field->textHeight() / 2);
    EXPECT_EQ(focused->getPixel32(int(2 + a / 2), glyphY), 0xFF0000FFu) << "the glyph in its colour";
    // The caret stands right after the block as drawn (its advance rounded to
    // the pixel grid), in the text colour.
    const int caretX = 2 + int(std::lround(a));
    // Blue in the caret's single column, and none from there to the background's edge, shows a
    // one-pixel caret in the text colour and no stray ink.
    EXPECT_TRUE(anyPixelIn(*focused, caretX, 3, caretX + 1, h - 3, 0xFF0000FF));
    EXPECT_FALSE(anyPixelIn(*focused, caretX + 1, 3, w - 3, h - 3, 0xFF0000FF));

    // Without the focus the caret column has no blue, but the glyph still draws.
    f.stage->setFocus(nullptr);
    auto unfocused = render(*f.field, w + 10, h + 10);
    EXPECT_FALSE(anyPixelIn(*unfocused, caretX, 3, caretX + 1, h - 3, 0xFF0000FF));
    EXPECT_EQ(unfocused->getPixel32(int(2 + a / 2), glyphY), 0xFF0000FFu);
}

TEST(TextField, FocusChangesRedrawTheField) {
    InputFixture f;
    f.stage->setFocus(nullptr);
    // A focus change alone, with no edit, must change the content version.
    const uint64_t before = f.field->contentVersion();
    f.stage->setFocus(f.field);
    EXPECT_NE(f.field->contentVersion(), before);
}

TEST(TextField, ExtremeFormatValuesNeitherBreakTheDrawingNorEscapeTheBox) {
    auto field = monoField();
    // The format carries enormous and negative sizes and spacings. Measuring must stay finite and
    // drawing must leave cairo without an error.
    auto extreme =
        TextFormat::create({}, 1e9, 0x000000, {}, {}, true, {}, {}, "right", 1e300, -5, -1e300, 1e12);
    extreme->setLetterSpacing(1e200);
    field->setDefaultTextFormat(extreme);
    field->setText(std::string(2000, 'W') + "\n" + std::string(10, 'x'));
    // The selection lies inside the 2011 characters, so selection drawing is exercised as well.
    field->setSelection(0, 2005);
    auto stage = Stage::create();
    stage->addChild(field);
    stage->setFocus(field);
    EXPECT_TRUE(std::isfinite(field->textWidth()));
    EXPECT_TRUE(std::isfinite(field->textHeight()));

    auto bmp = BitmapData::create(120, 120, true, 0);
    cairo_t* cr = cairo_create(bmp->surface());
    field->drawContent(cr);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    bmp->markDirty();
    EXPECT_EQ(bmp->getPixel32(110, 110), 0u) << "nothing is drawn outside the 100 x 100 box";
}

TEST(TextField, RendersThroughTheDisplayListWithTransformAndScrollRect) {
    // A full block 16 px high, in a field moved to (20, 10) inside a sprite whose
    // scroll rectangle starts 8 pixels in: the block shows 8 pixels further left.
    auto field = monoField();
    field->setDefaultTextFormat(monoFormat(16, 0x00FF00));
    field->setText("\u2588");
    field->setAutoSize(TextFieldAutoSize::LEFT);
    field->setX(20);
    field->setY(10);
    auto root = Sprite::create();
    auto holder = Sprite::create();
    root->addChild(holder);
    holder->addChild(field);
    const double a = field->textWidth();
    // 10 for the field's y, plus the 2-pixel gutter, plus half the text height: the block's
    // vertical middle.
    const double midY = 10 + 2 + field->textHeight() / 2;

    auto draw = [&]() {
        auto bmp = BitmapData::create(80, 50, true, 0);
        cairo_t* cr = cairo_create(bmp->surface());
        Renderer renderer;
        renderer.render(cr, *root, Renderer::RootOptions{});
        cairo_destroy(cr);
        bmp->markDirty();
        return bmp;
    };
    auto plain = draw();
    EXPECT_EQ(plain->getPixel32(int(20 + 2 + a / 2), int(midY)), 0xFF00FF00u);
    // Three pixels right of the block is empty.
    EXPECT_EQ(plain->getPixel32(int(20 + 2 + a + 3), int(midY)), 0u);

    // The scroll rectangle starts 8 in, so the block's middle moves from 22 + a/2 to 14 + a/2.
    // Everything past its 40-pixel width is cut off.
    holder->setScrollRect(Rectangle(8, 0, 40, 50));
    auto scrolled = draw();
    EXPECT_EQ(scrolled->getPixel32(int(12 + 2 + a / 2), int(midY)), 0xFF00FF00u);
    EXPECT_EQ(scrolled->getPixel32(int(20 + 2 + a / 2) + 3, int(midY)), 0u);
    EXPECT_EQ(scrolled->getPixel32(45, int(midY)), 0u) << "cut at the scroll rectangle's width";
}
