// The widgets' pixel font "Pixel Seven" at its one size, 8 pixels: no two
// characters may look the same, and Spanish text must read right.

#include "assets/EmbeddedAssets.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/text/Font.h"
#include "platform/text/TextLayout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

std::vector<uint8_t> fontBytes() {
    auto bytes = assets::find("fonts/PixelSeven.bdf");
    return bytes ? std::vector<uint8_t>(bytes->begin(), bytes->end()) : std::vector<uint8_t>();
}

std::string hex(char32_t c) {
    std::ostringstream out;
    out << "U+" << std::hex << std::uppercase << uint32_t(c);
    return out.str();
}

// Everything that makes a glyph look the way it does on screen: its ink, where
// the ink sits and how far it moves the pen.
std::string appearance(FT_GlyphSlot slot) {
    std::ostringstream out;
    out << slot->bitmap_left << ',' << slot->bitmap_top << ',' << slot->advance.x << ':';
    const FT_Bitmap& b = slot->bitmap;
    for (unsigned y = 0; y < b.rows; ++y) {
        for (unsigned x = 0; x < b.width; ++x) {
            const unsigned char* row = b.buffer + int(y) * b.pitch;
            const bool ink =
                b.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] > 127;
            out << (ink ? '#' : '.');
        }
        out << '/';
    }
    return out.str();
}

} // namespace

TEST(PixelFont, EveryCharacterLooksDifferentAndTheMovieCountsThemAll) {
    // Characters that are the same sign by definition, drawn alike on purpose.
    const std::set<std::pair<char32_t, char32_t>> drawnAlike = {
        {U' ', U'\u00a0'}, // the no-break space is a space that does not break
        {U'-', U'\u00ad'}, // the soft hyphen shows as a hyphen where a line breaks
    };
    std::vector<uint8_t> bytes = fontBytes();
    ASSERT_FALSE(bytes.empty());
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face), 0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, 8), 0);

    std::map<std::string, char32_t> seen;
    size_t characters = 0;
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        ++characters;
        ASSERT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0) << hex(char32_t(c));
        auto [at, fresh] = seen.emplace(appearance(face->glyph), char32_t(c));
        if (!fresh) {
            EXPECT_TRUE(drawnAlike.count({at->second, char32_t(c)}))
                << hex(at->second) << " and " << hex(char32_t(c)) << " draw the same bitmap";
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    EXPECT_EQ(characters, 230u);
    auto movieBytes = assets::find("movie.json");
    ASSERT_TRUE(movieBytes.has_value());
    auto movie = nlohmann::json::parse(movieBytes->begin(), movieBytes->end());
    for (const auto& symbol : movie["symbols"]) {
        if (symbol.value("fontName", "") == "Pixel Seven") {
            EXPECT_EQ(symbol["glyphCount"].get<size_t>(), characters)
                << "the movie declares what the font has";
        }
    }
}

TEST(PixelFont, SpanishTextReadsRight) {
    auto font = Font::createFromMemory(fontBytes(), FontType::EMBEDDED, "Pixel Seven Sample");
    Font::registerFont(font);
    CharFormat f;
    f.font = "Pixel Seven Sample";
    f.size = 8;
    f.color = 0x000000;
    StyledText text;
    for (char32_t c : std::u32string(U"¿Qué? ¡Sí, niño!"))
        text.append(c, f);
    TextLayout::Options o;
    o.embedFonts = true;
    TextLayout layout(text, f, o);

    // From the accent row (6 above the baseline) down to the last descender row:
    // ¿ and ¡ hang lower than ? and !, é and í carry their acute, ñ its tilde.
    const std::string expected = "................#.................#.............###.......\n"
                                 ".#....##..........###........###..............#.........#.\n"
                                 ".....#..#.#.#..#.....#....#.#....#........##....##...#..#.\n"
                                 ".##..#..#.#.#.###..##........##..#........#.#.#.#.#.#.#.#.\n"
                                 "#....#.#..#.#.#...........#....#.#........#.#.#.#.#.#.#...\n"
                                 ".###..#.#..##..##..#......#.###..#...#....#.#.#.#.#..#..#.\n"
                                 "..........................#.........#.....................\n"
                                 "..........................................................\n";
    const int left = int(std::lround(layout.charX(0)));
    const int top = int(std::lround(layout.lines()[0].baseline())) - 6;
    BitmapData bmp(80, 20, true, 0);
    cairo_t* cr = cairo_create(bmp.surface());
    layout.draw(cr, text, 0, 0);
    cairo_destroy(cr);
    bmp.markDirty();
    std::ostringstream drawn;
    for (int y = top; y < top + 8; ++y) {
        for (int x = left; x < left + 58; ++x)
            drawn << ((bmp.getPixel32(x, y) >> 24) > 0x80 ? '#' : '.');
        drawn << '\n';
    }
    EXPECT_EQ(drawn.str(), expected);
}
