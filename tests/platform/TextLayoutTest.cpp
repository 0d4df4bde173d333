/*
 * Tests TextLayout without a text field: measuring, line breaks, word wrap, alignment and margins,
 * hit tests from points to characters and caret places, glyph drawing, even spacing at several
 * scales, and the bound on cached scaled faces. The helpers turn a UTF-8 string into StyledText
 * with one CharFormat for every character, after normalizing line breaks. They then lay it out
 * with embedded fonts, in a box 1000 wide unless a test asks for another. Line begin and end are
 * indexes into the styled characters, so slicing the source string with them matches only for
 * ASCII text.
 */
#include "TextTestFonts.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/text/HtmlText.h"
#include "platform/text/TextLayout.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

CharFormat mono(double size = 10) {
    text_test::registerTestFonts();
    CharFormat f;
    f.font = text_test::MONO;
    f.size = size;
    return f;
}

// Decoding to code points before appending makes every index count characters, not UTF-8 bytes.
StyledText styled(const std::string& s, const CharFormat& f) {
    StyledText t;
    for (char32_t c : normalizeLineBreaks(decodeUtf8(s))) {
        t.append(c, f);
    }
    return t;
}

TextLayout layOut(const std::string& s, const CharFormat& f, double boxWidth = 1000, bool wordWrap = false) {
    TextLayout::Options o;
    o.boxWidth = boxWidth;
    o.wordWrap = wordWrap;
    o.embedFonts = true;
    // The same format styles each character and is also given to the layout as its own format.
    return TextLayout(styled(s, f), f, o);
}

// Slices by character indexes, which match byte offsets only for ASCII strings, as every caller
// passes here.
std::string lineText(const TextLayout& layout, const std::string& s, size_t l) {
    const auto& line = layout.lines()[l];
    return s.substr(line.begin, line.end - line.begin);
}

} // namespace

TEST(TextLayout, WidthGrowsWithTheTextAndEmptyTextMeasuresNothing) {
    const CharFormat f = mono();
    TextLayout empty = layOut("", f);
    EXPECT_EQ(empty.textWidth(), 0);
    EXPECT_EQ(empty.textHeight(), 0);
    // Even empty text has one line, where a caret can go; it has a height of its own while
    // textHeight stays 0.
    ASSERT_EQ(empty.lines().size(), 1u);
    EXPECT_GT(empty.emptyLineHeight(), 8);

    double one = layOut("W", f).textWidth();
    EXPECT_GT(one, 3);
    // A monospaced face: every character advances the same.
    EXPECT_NEAR(layOut("WWWW", f).textWidth(), 4 * one, 1e-9);
    EXPECT_NEAR(layOut("i.i.", f).textWidth(), 4 * one, 1e-9);
    // Doubling the size doubles the advance, so two W at size 20 measure four at size 10.
    EXPECT_NEAR(layOut("WW", mono(20)).textWidth(), 4 * one, 1e-6) << "advances scale with the size";
    EXPECT_GT(layOut("W", f).textHeight(), 8);
}

TEST(TextLayout, LineBreaksStackLinesAndLeadingAddsBetweenThem) {
    CharFormat f = mono();
    TextLayout one = layOut("ab", f);
    TextLayout three = layOut("ab\n\ncd", f);
    ASSERT_EQ(three.lines().size(), 3u);
    // The empty middle line counts as much height as a full one.
    EXPECT_NEAR(three.textHeight(), 3 * one.textHeight(), 1e-9);
    EXPECT_EQ(three.lines()[1].begin, three.lines()[1].end) << "the empty middle line";
    EXPECT_GT(three.lines()[2].top, three.lines()[1].top);

    f.leading = 5;
    TextLayout spaced = layOut("ab\ncd", f);
    EXPECT_NEAR(spaced.textHeight(), 2 * one.textHeight() + 5, 1e-9) << "leading only between lines";

    TextLayout trailing = layOut("ab\n", mono());
    EXPECT_EQ(trailing.lines().size(), 2u) << "a final line break opens an empty line for the caret";
}

TEST(TextLayout, WordWrapBreaksAtSpacesAndSplitsWordsTooLongForALine) {
    const CharFormat f = mono();
    const double advance = layOut("x", f).textWidth();
    // Ten advances, the gutter on each side, and half a pixel of slack.
    const double box = 10 * advance + 2 * TextLayout::GUTTER + 0.5; // room for ten characters

    const std::string text = "one two three fourfivesixseven end";
    TextLayout wrapped = layOut(text, f, box, true);
    std::vector<std::string> lines;
    for (size_t l = 0; l < wrapped.lines().size(); ++l) {
        lines.push_back(lineText(wrapped, text, l));
        EXPECT_LE(wrapped.lines()[l].width, 10 * advance + 1e-9);
    }
    // Spaces stay at the end of the line they follow. "fourfivesixseven" has 16 letters, more than
    // ten, so it splits after "fourfivesi", and "xseven end" fills the next line with exactly ten.
    const std::vector<std::string> expected = {"one two ", "three ", "fourfivesi", "xseven end"};
    EXPECT_EQ(lines, expected);

    TextLayout unwrapped = layOut(text, f, box, false);
    EXPECT_EQ(unwrapped.lines().size(), 1u);
    // text.size() counts bytes, which equal characters in this ASCII text.
    EXPECT_NEAR(unwrapped.textWidth(), text.size() * advance, 1e-6);

    // No room at all still places every character, one per line.
    TextLayout squeezed = layOut("abc", f, 0, true);
    EXPECT_EQ(squeezed.lines().size(), 3u);
}

TEST(TextLayout, ParagraphsAlignAndKeepTheirMargins) {
    CharFormat f = mono();
    const double advance = layOut("x", f).textWidth();
    const double box = 200;
    struct Case {
        const char* align;
        double left;
    };
    const Case cases[] = {
        {"left", TextLayout::GUTTER},
        {"center", TextLayout::GUTTER + (box - 4 - 4 * advance) / 2},
        {"right", box - TextLayout::GUTTER - 4 * advance},
        {"justify", TextLayout::GUTTER}, // not supported: laid out as left
    };
    for (const Case& c : cases) {
        f.align = c.align;
        TextLayout layout = layOut("abcd", f, box);
        EXPECT_NEAR(layout.lines()[0].left, c.left, 1e-9) << c.align;
        EXPECT_NEAR(layout.charX(2), c.left + 2 * advance, 1e-9) << c.align;
    }

    f.align = "left";
    f.leftMargin = 7;
    f.rightMargin = 3;
    f.indent = 5;
    TextLayout margins = layOut("ab\ncd", f, box);
    // 12 is the left margin 7 plus the indent 5. The text width adds the right margin 3 to the two
    // characters.
    EXPECT_NEAR(margins.lines()[0].left, TextLayout::GUTTER + 12, 1e-9)
        << "first line of a paragraph indents";
    EXPECT_NEAR(margins.lines()[1].left, TextLayout::GUTTER + 12, 1e-9)
        << "each line after a break starts one";
    EXPECT_NEAR(margins.textWidth(), 7 + 5 + 2 * advance + 3, 1e-9);
}

TEST(TextLayout, FindsCharactersAndCaretPositionsUnderPoints) {
    const CharFormat f = mono();
    TextLayout layout = layOut("abc\nde", f);
    // The advance is measured from the layout itself, as the distance between the first two
    // characters.
    const double advance = layout.charX(1) - layout.charX(0);
    const auto& second = layout.lines()[1];
    const double y0 = layout.lines()[0].top + 1;
    const double y1 = second.top + 1;

    EXPECT_EQ(layout.charIndexAtPoint(TextLayout::GUTTER + 0.5, y0), 0);
    EXPECT_EQ(layout.charIndexAtPoint(TextLayout::GUTTER + 2.5 * advance, y0), 2);
    // The second line starts at index 4, after "abc" and the break at 3, so 1.5 advances into it
    // is "e", index 5.
    EXPECT_EQ(layout.charIndexAtPoint(TextLayout::GUTTER + 1.5 * advance, y1), 5);
    EXPECT_EQ(layout.charIndexAtPoint(TextLayout::GUTTER + 3.5 * advance, y0), -1) << "beyond the line's end";
    EXPECT_EQ(layout.charIndexAtPoint(0, y0), -1) << "in the gutter";
    EXPECT_EQ(layout.charIndexAtPoint(5, -3), -1);
    EXPECT_EQ(layout.charIndexAtPoint(5, second.top + second.height() + 1), -1);

    // A caret index rounds to the nearer character boundary: 0.4 of an advance gives 0, 0.6 gives
    // 1.
    EXPECT_EQ(layout.caretIndexNear(TextLayout::GUTTER + 0.4 * advance, y0), 0u);
    EXPECT_EQ(layout.caretIndexNear(TextLayout::GUTTER + 0.6 * advance, y0), 1u);
    EXPECT_EQ(layout.caretIndexNear(500, y0), 3u) << "past the end of a line: before its break";
    EXPECT_EQ(layout.caretIndexNear(500, 500), 6u) << "below the text: the end of the last line";

    // The break at index 3 belongs to the line it ends; index 6, the end of the text, belongs to
    // the last line.
    EXPECT_EQ(layout.lineOf(3), 0u);
    EXPECT_EQ(layout.lineOf(4), 1u);
    EXPECT_EQ(layout.lineOf(6), 1u);
    EXPECT_NEAR(layout.caretBounds(6).x, TextLayout::GUTTER + 2 * advance, 1e-9);
    EXPECT_EQ(layout.caretBounds(6).y, second.top);
}

TEST(TextLayout, DrawsGlyphsInTheirColourWhereTheLayoutPlacesThem) {
    // A full block fills its whole advance from the line's top to its bottom, so
    // its pixels show exactly where the layout put the character.
    CharFormat f = mono(20);
    f.color = 0x0000FF;
    StyledText text = styled("a\u2588", f);
    TextLayout::Options o;
    o.embedFonts = true;
    TextLayout layout(text, f, o);

    BitmapData bmp(60, 40, true, 0);
    cairo_t* cr = cairo_create(bmp.surface());
    layout.draw(cr, text, 0, 0);
    cairo_destroy(cr);
    bmp.markDirty();

    const double left = layout.charX(1);
    const double right = left + (layout.charX(1) - layout.charX(0));
    const auto& line = layout.lines()[0];
    // Three pixels above the baseline lies inside the block's ink.
    const int midY = int(line.baseline()) - 3;
    EXPECT_EQ(bmp.getPixel32(int(left) + 2, midY), 0xFF0000FFu);
    EXPECT_EQ(bmp.getPixel32(int(right) - 2, midY), 0xFF0000FFu);
    EXPECT_EQ(bmp.getPixel32(int(right) + 2, midY), 0u) << "nothing right of the block";
    EXPECT_EQ(bmp.getPixel32(int(left) + 2, int(line.top + line.height()) + 2), 0u)
        << "nothing below the line";
    EXPECT_EQ(bmp.getPixel32(0, 0), 0u) << "the gutter stays empty";
}

TEST(TextLayout, EqualLettersStandEquallyFarApartAtEveryScale) {
    // Advances of a fraction of a pixel, on a line that starts at a fraction of
    // a pixel (centred): rounding each letter's place on its own would make the
    // gaps of the same letter differ by a device pixel or more.
    text_test::registerTestFonts();
    CharFormat f;
    f.font = text_test::SANS;
    f.size = 8;
    f.letterSpacing = 1.37;
    f.align = TextFormatAlign::CENTER;
    // Ten "l"s, a space and two more "l"s: twelve stems, hence twelve expected ink starts.
    const std::string letters = "llllllllll ll";
    StyledText text = styled(letters, f);
    TextLayout::Options o;
    o.embedFonts = true;
    // A fractional box width puts the centred line's start at a fraction of a pixel.
    o.boxWidth = 61.3;
    TextLayout layout(text, f, o);

    for (int scale : {1, 2, 3}) {
        BitmapData bmp(64 * scale, 16 * scale, true, 0);
        cairo_t* cr = cairo_create(bmp.surface());
        cairo_scale(cr, scale, scale);
        layout.draw(cr, text, 0, 0);
        cairo_destroy(cr);
        bmp.markDirty();
        // Where each stem's ink starts, column by column.
        std::vector<int> starts;
        bool inInk = false;
        for (int x = 0; x < bmp.width(); ++x) {
            bool ink = false;
            for (int y = 0; y < bmp.height(); ++y)
                ink = ink || (bmp.getPixel32(x, y) >> 24) > 0x60;
            if (ink && !inInk)
                starts.push_back(x);
            inInk = ink;
        }
        ASSERT_EQ(starts.size(), 12u) << "scale " << scale;
        for (size_t i = 2; i < 10; ++i)
            EXPECT_EQ(starts[i] - starts[i - 1], starts[1] - starts[0])
                << "scale " << scale << ", letter " << i;
        // The two letters after the space must keep the same gap as the first pair.
        EXPECT_EQ(starts[11] - starts[10], starts[1] - starts[0]) << "scale " << scale << ", after the space";
        // The caret moves with the letters as drawn.
        cairo_matrix_t toDevice;
        // The matrix mirrors the cairo_scale used for drawing, so drawnCaretX gives places in user
        // units that times scale are device pixels.
        cairo_matrix_init_scale(&toDevice, scale, scale);
        for (size_t i = 1; i < 10; ++i)
            EXPECT_NEAR((layout.drawnCaretX(i + 1, text, toDevice) - layout.drawnCaretX(i, text, toDevice)) *
                            scale,
                        starts[i] - starts[i - 1], 1e-9)
                << "scale " << scale << ", caret " << i;
        // The drawn word stays where the layout put it, within a device pixel.
        EXPECT_NEAR(starts[0], layout.charX(0) * scale, scale + 1.0) << "scale " << scale;
    }
}

TEST(TextLayout, FontsOfSizesNoLongerShownDoNotPileUp) {
    // A text animated through hundreds of sizes keeps at most the cache's limit
    // of faces beyond those that live layouts still use.
    std::vector<TextLayout> alive;
    alive.push_back(layOut("kept", mono(11)));
    for (int step = 0; step < 500; ++step) {
        // Each layout is a temporary destroyed at once, so only the size-11 layout still uses a
        // face.
        layOut("zoom", mono(5 + step * 0.25));
    }
    // The one allowed extra is the face kept alive by the layout in alive.
    EXPECT_LE(ScaledFace::cacheSize(), ScaledFace::CACHE_LIMIT + 1);
    EXPECT_GT(alive.front().textWidth(), 0);
}
