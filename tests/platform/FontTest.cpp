/*
 * Checks that fonts load from files or memory, with family, style and type read from the file
 * unless given, and that anything that is not a font is rejected with an ArgumentError. It also
 * checks that names resolve to cairo faces, ignoring case and falling back to one face for unknown
 * names, that an embedded-only lookup passes over device fonts, and that a bitmap font draws its
 * own glyphs while a missing letter comes from another face. registerFont and resolve are static
 * calls, so a font registered in one test may be seen by later ones. Every registered name here is
 * distinct.
 */
#include "TextTestFonts.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/core/Errors.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace platform;

namespace {
// Each file test needs the DejaVu faces installed at this path; a missing file makes
// createFromFile throw ArgumentError, as checked below.
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/";
}

// Given only a path, the name and style come from the font file and the type is EMBEDDED.
TEST(Font, ReadsFamilyAndStyleFromTheFileUnlessGiven) {
    auto bold = Font::createFromFile(DEJAVU + "DejaVuSans-Bold.ttf");
    EXPECT_EQ(bold->fontName(), "DejaVu Sans");
    EXPECT_EQ(bold->fontStyle(), FontStyle::BOLD);
    EXPECT_EQ(bold->fontType(), FontType::EMBEDDED);

    // The name, style and type given here replace whatever the file itself holds.
    auto renamed = Font::createFromFile(DEJAVU + "DejaVuSerif.ttf", FontType::DEVICE, "Times New Roman",
                                        FontStyle::ITALIC);
    EXPECT_EQ(renamed->fontName(), "Times New Roman");
    EXPECT_EQ(renamed->fontStyle(), FontStyle::ITALIC);
    EXPECT_EQ(renamed->fontType(), FontType::DEVICE);
}

// Each case is refused: an empty buffer, bytes that are not a font, a path that does not exist, a
// type name and a style name that are not accepted.
TEST(Font, RejectsWhatIsNotAFontWithAClearError) {
    EXPECT_THROW(Font::createFromMemory({}), ArgumentError);
    EXPECT_THROW(Font::createFromMemory({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}), ArgumentError);
    EXPECT_THROW(Font::createFromFile("/nonexistent/font.ttf"), ArgumentError);
    // The type is passed here as text; "bitmap" is not a name the call accepts.
    EXPECT_THROW(Font::createFromFile(DEJAVU + "DejaVuSans.ttf", "bitmap"), ArgumentError);
    // The empty name keeps the file's family; only the unknown style "heavy" is at fault.
    EXPECT_THROW(Font::createFromFile(DEJAVU + "DejaVuSans.ttf", FontType::EMBEDDED, {}, "heavy"),
                 ArgumentError);
    Font::registerFont(nullptr); // ignored
}

// The arguments after the name are bold, italic and a flag that limits the lookup to embedded
// fonts.
TEST(Font, ResolvesRegisteredNamesAndFallsBackForUnknownOnes) {
    text_test::registerTestFonts();
    // An unknown name still yields a face rather than null, and the empty name yields that same
    // face.
    cairo_font_face_t* fallback = Font::resolve("No Such Font", false, false, false);
    EXPECT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, Font::resolve("", false, false, false));

    // Even with the lookup limited to embedded fonts, the test mono face is found rather than the
    // fallback.
    cairo_font_face_t* mono = Font::resolve(text_test::MONO, false, false, true);
    EXPECT_NE(mono, fallback);
    EXPECT_EQ(mono, Font::resolve("test mono", false, false, true)) << "names match without regard to case";

    // A registered bold face is used as it is; a missing italic is made up from
    // the regular face, which is a different cairo face.
    cairo_font_face_t* sans = Font::resolve(text_test::SANS, false, false, false);
    cairo_font_face_t* sansBold = Font::resolve(text_test::SANS, true, false, false);
    cairo_font_face_t* sansItalic = Font::resolve(text_test::SANS, false, true, false);
    EXPECT_NE(sans, sansBold);
    EXPECT_NE(sans, sansItalic);
    EXPECT_NE(sansBold, sansItalic);
    // Asking twice for the made-up italic returns the same pointer, so it is kept rather than
    // built afresh on each call.
    EXPECT_EQ(sansItalic, Font::resolve(text_test::SANS, false, true, false));
}

// A DEVICE font is found by an ordinary lookup, but an embedded-only lookup treats its name as
// unknown and returns the fallback.
TEST(Font, EmbeddedOnlyLookupSkipsDeviceFonts) {
    Font::registerFont(Font::createFromFile(DEJAVU + "DejaVuSerif.ttf", FontType::DEVICE, "Device Only"));
    cairo_font_face_t* fallback = Font::resolve("No Such Font", false, false, false);
    EXPECT_NE(Font::resolve("Device Only", false, false, false), fallback);
    EXPECT_EQ(Font::resolve("Device Only", false, false, true), fallback);
}

namespace {

// A bitmap font of two characters: a space and an 'A' drawn as a solid 6 x 7
// block standing on the baseline.
const char* const TINY_BDF = R"(STARTFONT 2.1
FONT -test-Tiny-Medium-R-Normal--8-80-75-75-C-60-ISO10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 6 8 0 -1
STARTPROPERTIES 4
FAMILY_NAME "Tiny"
PIXEL_SIZE 8
FONT_ASCENT 7
FONT_DESCENT 1
ENDPROPERTIES
CHARS 2
STARTCHAR space
ENCODING 32
SWIDTH 750 0
DWIDTH 6 0
BBX 6 8 0 -1
BITMAP
00
00
00
00
00
00
00
00
ENDCHAR
STARTCHAR A
ENCODING 65
SWIDTH 750 0
DWIDTH 6 0
BBX 6 8 0 -1
BITMAP
FC
FC
FC
FC
FC
FC
FC
00
ENDCHAR
ENDFONT
)";

} // namespace

// The BDF text is handed over as raw bytes and registered under "Pixel Test", not its own
// FAMILY_NAME "Tiny".
TEST(Font, BitmapFontsDrawTheirOwnGlyphsAndBorrowTheMissingOnes) {
    std::string bdf = TINY_BDF;
    auto tiny = Font::createFromMemory(std::vector<uint8_t>(bdf.begin(), bdf.end()), FontType::EMBEDDED,
                                       "Pixel Test");
    Font::registerFont(tiny);

    CharFormat f;
    f.font = "Pixel Test";
    f.size = 8;
    f.color = 0x000000;
    StyledText text;
    text.append(U'A', f);
    text.append(U'b', f); // not in the font
    TextLayout::Options o;
    // Set to match the EMBEDDED type the bitmap font was created with.
    o.embedFonts = true;
    TextLayout layout(text, f, o);
    // At size 8 the font is used at its own pixel size, so the advance is the glyph's DWIDTH of 6
    // with no scaling.
    EXPECT_EQ(layout.charX(1) - layout.charX(0), 6) << "the bitmap font's own advance";
    EXPECT_GT(layout.charX(2), layout.charX(1)) << "the missing letter still takes room";

    // A 30 x 20 transparent bitmap, so any pixel left untouched reads back as 0.
    BitmapData bmp(30, 20, true, 0);
    cairo_t* cr = cairo_create(bmp.surface());
    layout.draw(cr, text, 0, 0);
    cairo_destroy(cr);
    // The bitmap is told its surface changed before pixels are read back from it.
    bmp.markDirty();
    const int left = int(layout.charX(0));
    // The baseline is rounded to the nearest pixel row; for example 7.4 gives 7 and 7.5 gives 8.
    const int baseline = int(std::floor(layout.lines()[0].baseline() + 0.5));
    // The block fills the seven rows just above the baseline and six columns from the first
    // character's x, all opaque black.
    for (int y = baseline - 7; y < baseline; ++y) {
        for (int x = left; x < left + 6; ++x) {
            EXPECT_EQ(bmp.getPixel32(x, y), 0xFF000000u) << x << "," << y;
        }
    }
    // The row just above the block and the column just left of it stay clear, so the glyph is
    // neither shifted nor scaled.
    EXPECT_EQ(bmp.getPixel32(left, baseline - 8), 0u) << "above the block";
    EXPECT_EQ(bmp.getPixel32(left - 1, baseline - 3), 0u) << "left of the block";
    // Any pixel more than half opaque between the 'b''s x and the next x shows that the borrowed
    // glyph was drawn.
    bool fallbackDrawn = false;
    for (int y = 0; y < 20; ++y) {
        for (int x = int(layout.charX(1)); x < int(layout.charX(2)); ++x) {
            fallbackDrawn = fallbackDrawn || (bmp.getPixel32(x, y) >> 24) > 0x80;
        }
    }
    EXPECT_TRUE(fallbackDrawn) << "the 'b' comes from the system face";
}
