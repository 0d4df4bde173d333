#include "TextTestFonts.h"

#include "platform/core/Errors.h"
#include "platform/text/Font.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {
const std::string DEJAVU = "/usr/share/fonts/truetype/dejavu/";
}

TEST(Font, ReadsFamilyAndStyleFromTheFileUnlessGiven) {
    auto bold = Font::createFromFile(DEJAVU + "DejaVuSans-Bold.ttf");
    EXPECT_EQ(bold->fontName(), "DejaVu Sans");
    EXPECT_EQ(bold->fontStyle(), FontStyle::BOLD);
    EXPECT_EQ(bold->fontType(), FontType::EMBEDDED);

    auto renamed = Font::createFromFile(DEJAVU + "DejaVuSerif.ttf", FontType::DEVICE, "Times New Roman",
                                        FontStyle::ITALIC);
    EXPECT_EQ(renamed->fontName(), "Times New Roman");
    EXPECT_EQ(renamed->fontStyle(), FontStyle::ITALIC);
    EXPECT_EQ(renamed->fontType(), FontType::DEVICE);
}

TEST(Font, RejectsWhatIsNotAFontWithAClearError) {
    EXPECT_THROW(Font::createFromMemory({}), ArgumentError);
    EXPECT_THROW(Font::createFromMemory({'n', 'o', 't', ' ', 'a', ' ', 'f', 'o', 'n', 't'}), ArgumentError);
    EXPECT_THROW(Font::createFromFile("/nonexistent/font.ttf"), ArgumentError);
    EXPECT_THROW(Font::createFromFile(DEJAVU + "DejaVuSans.ttf", "bitmap"), ArgumentError);
    EXPECT_THROW(Font::createFromFile(DEJAVU + "DejaVuSans.ttf", FontType::EMBEDDED, {}, "heavy"),
                 ArgumentError);
    Font::registerFont(nullptr); // ignored
}

TEST(Font, ResolvesRegisteredNamesAndFallsBackForUnknownOnes) {
    text_test::registerTestFonts();
    cairo_font_face_t* fallback = Font::resolve("No Such Font", false, false, false);
    EXPECT_NE(fallback, nullptr);
    EXPECT_EQ(fallback, Font::resolve("", false, false, false));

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
    EXPECT_EQ(sansItalic, Font::resolve(text_test::SANS, false, true, false));
}

TEST(Font, EmbeddedOnlyLookupSkipsDeviceFonts) {
    Font::registerFont(Font::createFromFile(DEJAVU + "DejaVuSerif.ttf", FontType::DEVICE, "Device Only"));
    cairo_font_face_t* fallback = Font::resolve("No Such Font", false, false, false);
    EXPECT_NE(Font::resolve("Device Only", false, false, false), fallback);
    EXPECT_EQ(Font::resolve("Device Only", false, false, true), fallback);
}
