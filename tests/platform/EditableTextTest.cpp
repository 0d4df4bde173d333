/*
 * Tests EditableText editing, one test per theme. The themes are typing under restrict and
 * maxChars limits, setText line-ending conversion and selection clamping, deletion, caret
 * movement, and per-character and per-paragraph formats. The last test runs thousands of
 * pseudo-random edits and checks invariants after each one. selectionOf packs begin, end and caret
 * into Selection, so each position check is a single equality.
 */
#include "platform/text/EditableText.h"
#include "platform/text/TextLayout.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Uses the defaulted == so expectations compare all three indices at once.
struct Selection {
    size_t begin, end, caret;
    bool operator==(const Selection&) const = default;
};

Selection selectionOf(const EditableText& t) {
    return {t.selectionBeginIndex(), t.selectionEndIndex(), t.caretIndex()};
}

} // namespace

TEST(EditableText, TypingRespectsRestrictMaxCharsAndTheSelection) {
    struct Case {
        std::optional<std::string> restrict;
        int32_t maxChars;
        const char* before;
        int32_t selBegin, selEnd;
        std::u32string typed;
        bool lineBreaks;
        const char* after;
        bool changed;
        size_t caret;
    };
    // Worked rows: with "0-9A-Fa-f", typing "fG0z9" keeps only f, 0 and 9. With maxChars 6 over
    // "ABCDEF" and the selection 0 to 2, only two of "123" fit. Tab, 0x01, 0x7F and 0x85 are
    // dropped. A typed "\r\n" becomes one "\n", and only when lineBreaks is true. "^0-9" admits
    // everything except digits.
    const Case cases[] = {
        {std::nullopt, 0, "", 0, 0, U"hola", false, "hola", true, 4},
        {std::nullopt, 0, "hola", 1, 3, U"OL", false, "hOLa", true, 3},
        {"0-9A-Fa-f", 6, "", 0, 0, U"fG0z9", false, "f09", true, 3},
        {"0-9A-Fa-f", 6, "ABCDEF", 6, 6, U"1", false, "ABCDEF", false, 6},
        {"0-9A-Fa-f", 6, "ABCDEF", 0, 2, U"123", false, "12CDEF", true, 2}, // the selection's room only
        {std::nullopt, 3, "abcd", 4, 4, U"x", false, "abcd", false, 4},     // already over the limit
        {"a-z", 0, "ab", 0, 2, U"XY", false, "ab", false, 2},               // nothing left: selection stays
        {std::nullopt, 0, "", 0, 0,
         U"a\tb\x01\x7F\x85"
         U"c",
         false, "abc", true, 3},
        {std::nullopt, 0, "ab", 1, 1, U"\r\n", false, "ab", false, 1},
        {std::nullopt, 0, "ab", 1, 1, U"\r\n", true, "a\nb", true, 2},
        {"", 0, "ab", 0, 0, U"c", false, "ab", false, 0},
        {"^0-9", 0, "", 0, 0, U"a1ñ", false, "añ", true, 2},
    };
    // A fresh object per row. The limits are set before setText, which ignores them, so `before`
    // can already exceed maxChars, as in the "abcd" row.
    for (const Case& c : cases) {
        EditableText t;
        t.setRestrict(c.restrict);
        t.setMaxChars(c.maxChars);
        t.setText(c.before);
        t.setSelection(c.selBegin, c.selEnd);
        const std::string label = std::string(c.before) + " <- " + std::to_string(c.typed.size()) + " chars";
        EXPECT_EQ(t.typeText(c.typed, c.lineBreaks), c.changed) << label;
        EXPECT_EQ(t.text(), c.after) << label;
        EXPECT_EQ(t.caretIndex(), c.caret) << label;
    }
}

TEST(EditableText, SettingTextIgnoresTheUserLimitsAndKeepsTheCaretWhereItFits) {
    EditableText t;
    t.setRestrict("0-9");
    t.setMaxChars(2);
    // setText turns both "\r\n" and a lone "\r" into "\n" and ignores restrict and maxChars.
    t.setText("hello\r\nworld\r!");
    EXPECT_EQ(t.text(), "hello\nworld\n!");
    t.setSelection(3, 5);
    // "HELLO" still has room for 3 to 5, so the selection is kept. "hi" has length 2, so begin,
    // end and caret all clamp to 2.
    t.setText("HELLO");
    EXPECT_EQ(selectionOf(t), (Selection{3, 5, 5}));
    t.setText("hi");
    EXPECT_EQ(selectionOf(t), (Selection{2, 2, 2}));
    // A negative limit reads back as 0, the value the typing rows use for no limit.
    t.setMaxChars(-4);
    EXPECT_EQ(t.maxChars(), 0);
}

TEST(EditableText, DeletingRemovesTheSelectionOrOneCharacter) {
    EditableText t;
    t.setText("abcd");
    t.setSelection(0, 0);
    // Deleting backward at index 0 or forward at the end reports false and changes nothing.
    EXPECT_FALSE(t.deleteBackward());
    EXPECT_TRUE(t.deleteForward());
    EXPECT_EQ(t.text(), "bcd");
    t.setSelection(3, 3);
    EXPECT_FALSE(t.deleteForward());
    EXPECT_TRUE(t.deleteBackward());
    EXPECT_EQ(t.text(), "bc");
    // The caret follows the second argument, here 0, while begin and end are put in order.
    t.setSelection(2, 0); // backwards: the same range
    EXPECT_EQ(selectionOf(t), (Selection{0, 2, 0}));
    // With a non-empty selection, deleteForward removes the selection, not one character.
    EXPECT_TRUE(t.deleteForward());
    EXPECT_EQ(t.text(), "");
    EXPECT_EQ(selectionOf(t), (Selection{0, 0, 0}));
}

TEST(EditableText, CaretMovesCollapseOrExtendTheSelection) {
    EditableText t;
    t.setText("abcdef");
    // Out-of-range ends are clamped to 0 and the length, 6, and the caret follows the second
    // argument.
    t.setSelection(-5, 99);
    EXPECT_EQ(selectionOf(t), (Selection{0, 6, 6}));
    t.setSelection(2, 4);
    t.moveLeft(false);
    EXPECT_EQ(selectionOf(t), (Selection{2, 2, 2})) << "Left collapses to the start";
    t.moveRight(true);
    t.moveRight(true);
    EXPECT_EQ(selectionOf(t), (Selection{2, 4, 4}));
    t.moveRight(false);
    EXPECT_EQ(selectionOf(t), (Selection{4, 4, 4})) << "Right collapses to the end";
    // From a collapsed caret at 4, three extending moves carry the caret to 1 while 4 stays as the
    // other end, giving begin 1 and end 4.
    t.moveLeft(true);
    t.moveLeft(true);
    t.moveLeft(true);
    EXPECT_EQ(selectionOf(t), (Selection{1, 4, 1}));
    // Moving past either end stops at 0 or at the length, 6.
    t.moveCaretTo(0, false);
    t.moveLeft(false);
    EXPECT_EQ(t.caretIndex(), 0u);
    t.moveCaretTo(99, false);
    t.moveRight(false);
    EXPECT_EQ(t.caretIndex(), 6u);
}

TEST(EditableText, FormatsApplyToRangesAndReadBackUnsetWhereTheyDiffer) {
    EditableText t;
    t.setDefaultFormat(*TextFormat::create("Base", 10, 0x111111));
    t.setText("ab\ncd\nef");
    // In "ab\ncd\nef", index 3 is 'c'. Fields left empty in create keep their old values, so font
    // and size stay "Base" and 10.
    t.setTextFormat(*TextFormat::create({}, {}, 0xFF0000, true), 3); // just 'c'
    EXPECT_EQ(t.styled().formats[3].color, 0xFF0000u);
    EXPECT_TRUE(t.styled().formats[3].bold);
    EXPECT_EQ(t.styled().formats[4].color, 0x111111u);

    // Indices 2 to 5 cover '\n', 'c' and 'd'. Color and bold differ within them, so both read back
    // unset, while font and size are shared.
    auto mixed = t.getTextFormat(2, 5);
    EXPECT_FALSE(mixed->color().has_value());
    EXPECT_FALSE(mixed->bold().has_value());
    EXPECT_EQ(mixed->font(), "Base");
    EXPECT_EQ(mixed->size(), 10);
    EXPECT_FALSE(t.getTextFormat()->color().has_value());
    EXPECT_EQ(t.getTextFormat(4, 5)->color(), 0x111111u);

    // A paragraph attribute reaches the whole paragraph the range touches.
    auto center = TextFormat::create();
    center->setAlign("center");
    // The range 4 to 5 touches only 'd', but align spreads to its whole paragraph "cd\n", indices
    // 3 to 5.
    t.setTextFormat(*center, 4, 5);
    for (size_t i = 0; i < t.length(); ++i) {
        EXPECT_EQ(t.styled().formats[i].align, (i >= 3 && i <= 5) ? "center" : "left") << i;
    }

    // Typed text takes the default format, not that of its neighbours.
    t.setSelection(4, 4);
    // After this, index 4 is the new 'x' between the red 'c' and the plain 'd'.
    t.typeText(U"x", false);
    EXPECT_EQ(t.styled().formats[4].color, 0x111111u);
    EXPECT_FALSE(t.styled().formats[4].bold);

    t.setTextFormat(*TextFormat::create({}, {}, 0x00FF00), 50, 60); // beyond the text: nothing
    // Index 8 is the last character of "ab\ncxd\nef", so the ignored call left it with the default
    // color.
    EXPECT_EQ(t.getTextFormat(8, 9)->color(), 0x111111u);
    EXPECT_EQ(t.getTextFormat(0, 0)->font(), "Base") << "an empty range reads the default format";
}

TEST(EditableText, RandomEditsKeepTheSelectionInsideTheText) {
    EditableText t;
    t.setMaxChars(40);
    t.setRestrict("^z");
    TextLayout::Options options;
    options.boxWidth = 60;
    options.wordWrap = true;
    uint32_t seed = 99;
    auto next = [&seed]() {
        // A linear congruential step from a fixed seed, so every run sees the same sequence. The
        // shift returns the upper 24 bits.
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int step = 0; step < 5000; ++step) {
        // Rebuilt every step from the current styled text, because moveLine and moveToLineEnd need
        // the line positions of the text as it is now.
        TextLayout layout(t.styled(), t.defaultFormat(), options);
        const bool extend = next() % 2;
        switch (next() % 10) {
        case 0:
            // The 'z' is dropped by the "^z" restrict. The fourth invariant checks this.
            t.typeText(U"ab z\n", true);
            break;
        case 1:
            t.typeText(U"ñ", false);
            break;
        case 2:
            t.deleteBackward();
            break;
        case 3:
            t.deleteForward();
            break;
        case 4:
            t.moveLeft(extend);
            break;
        case 5:
            t.moveRight(extend);
            break;
        case 6:
            t.moveLine(layout, next() % 2 ? 1 : -1, extend);
            break;
        case 7:
            t.moveToLineEnd(layout, extend);
            break;
        case 8: {
            // Both ends are drawn from -10 to 49, so clamping is exercised below 0 and beyond the
            // text.
            const int32_t begin = int32_t(next() % 60) - 10;
            const int32_t end = int32_t(next() % 60) - 10;
            t.setSelection(begin, end);
            break;
        }
        case 9:
            // setText ignores maxChars, so up to 49 characters can appear despite the limit of 40.
            t.setText(std::string(next() % 50, 'q'));
            break;
        }
        ASSERT_LE(t.selectionEndIndex(), t.length());
        ASSERT_LE(t.selectionBeginIndex(), t.selectionEndIndex());
        // formats must stay one entry per character after every kind of edit.
        ASSERT_EQ(t.styled().formats.size(), t.length());
        ASSERT_EQ(t.text().find('z'), std::string::npos);
    }
}
