/*
 * Checks the embedded movie description and the files it names, both against each other and
 * against what the app expects. movie() parses movie.json once, and every test reads that shared
 * copy, looking symbols up by id or by class name. The tests walk symbols and timelines and decode
 * each kind of file with the library that reads it: picture headers by hand, SVG through librsvg
 * and cairo, fonts through FreeType, and WAV headers by byte offset. renderShape fills a
 * RenderedSvg so tests can sample pixels. tracePath rebuilds morph-shape outlines so cairo can
 * hit-test points against them.
 */
#include "assets/EmbeddedAssets.h"

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <librsvg/rsvg.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>

namespace {

using nlohmann::json;

// Parses movie.json on the first call and keeps it for the rest of the run, so references and
// pointers into it stay valid throughout. A missing asset gives a null json, which tests report
// through is_object(). Malformed text makes json::parse throw.
const json& movie() {
    static const json parsed = [] {
        auto bytes = assets::find("movie.json");
        if (!bytes)
            return json();
        return json::parse(bytes->begin(), bytes->end());
    }();
    return parsed;
}

// Linear scan that returns the first symbol whose id matches, or nullptr. The pointer refers into
// the cached parse from movie().
const json* symbolById(int id) {
    for (const auto& symbol : movie()["symbols"])
        if (symbol["id"] == id)
            return &symbol;
    return nullptr;
}

// The same scan keyed on className. A symbol without one is never returned for a non-empty name.
const json* symbolByClass(const std::string& className) {
    for (const auto& symbol : movie()["symbols"])
        if (symbol.value("className", "") == className)
            return &symbol;
    return nullptr;
}

// Assembles four bytes most significant first, the byte order PNG uses for its width and height.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Reads the pixel size from a PNG's header or a JPEG's frame header; {0, 0} if neither.
std::pair<uint32_t, uint32_t> pictureSize(std::span<const uint8_t> bytes) {
    // A PNG is recognised by its fixed eight-byte signature. The IHDR width and height then sit at
    // offsets 16 and 20, which is why at least 24 bytes are required.
    static const uint8_t pngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), pngSignature, 8) == 0)
        return {bigEndian32(bytes.data() + 16), bigEndian32(bytes.data() + 20)};
    // Anything that is not a PNG and does not start with the JPEG start-of-image marker pair
    // reports {0, 0}.
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return {0, 0};
    std::size_t at = 2;
    // Walks JPEG segments from just after the start marker; each must begin with 0xFF. The test at
    // + 9 < size keeps every byte read below, up to at + 8, in range. A non-marker byte or running
    // off the end ends the walk with {0, 0}.
    while (at + 9 < bytes.size() && bytes[at] == 0xFF) {
        uint8_t marker = bytes[at + 1];
        // The segment length is big-endian and counts its own two bytes but not the marker, hence
        // the skip of 2 + length below: a segment at 2 with length 16 moves at to 20.
        std::size_t length = (std::size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        // Start-of-frame segments C0 to C2 hold the height at +5 and the width at +7, so the pair
        // is swapped into width-then-height order.
        if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)
            return {(uint32_t(bytes[at + 7]) << 8) | bytes[at + 8],
                    (uint32_t(bytes[at + 5]) << 8) | bytes[at + 6]};
        at += 2 + length;
    }
    return {0, 0};
}

TEST(MovieAssets, EveryFileTheMovieNamesIsEmbedded) {
    // ASSERT stops the test here, so the loops below never index into a null document.
    ASSERT_TRUE(movie().is_object()) << "movie.json is missing or does not parse";
    int files = 0;
    for (const auto& symbol : movie()["symbols"]) {
        // Shapes name their art under svg and other symbols under file, and each key found is
        // checked on its own.
        for (const char* key : {"svg", "file"}) {
            if (!symbol.contains(key))
                continue;
            ++files;
            std::string path = symbol[key];
            auto bytes = assets::find(path);
            ASSERT_TRUE(bytes.has_value()) << "symbol " << symbol["id"] << " names " << path;
            EXPECT_FALSE(bytes->empty()) << path;
        }
    }
    // Keeps the test from passing vacuously when no symbol names any file.
    EXPECT_GT(files, 0);
}

TEST(MovieAssets, EveryPlacementNamesAKnownSymbolAndNoDepthIsTakenTwiceOnAFrame) {
    // Checks one timeline: each placement's symbol exists, its span lies within 1..frameCount, and
    // no (depth, frame) pair is claimed twice. For example, placements at depth 1 on frames 1-3
    // and 3-5 collide on frame 3.
    auto checkTimeline = [](const json& timeline, const std::string& where) {
        std::set<std::pair<int, int>> taken;
        const int frameCount = timeline["frameCount"];
        for (const auto& placement : timeline["placements"]) {
            EXPECT_NE(symbolById(placement["symbol"]), nullptr) << where << ": " << placement.dump();
            const int from = placement["from"];
            const int to = placement["to"];
            EXPECT_TRUE(1 <= from && from <= to && to <= frameCount) << where << ": " << placement.dump();
            for (int frame = from; frame <= to; ++frame)
                EXPECT_TRUE(taken.insert({placement["depth"], frame}).second)
                    << where << ": depth " << placement["depth"] << " twice on frame " << frame;
            // Starting from the placement's first frame, each key must come no earlier than the
            // one before it and no later than the span's end. Equal frames are allowed.
            int last = from;
            for (const auto& key : placement.value("keys", json::array())) {
                EXPECT_TRUE(last <= key["frame"] && key["frame"] <= to) << where << ": " << placement.dump();
                last = key["frame"];
            }
        }
    };
    // Only the main timeline and each sprite's timeline have spans to walk. Button states are only
    // checked for known symbols.
    checkTimeline(movie()["timeline"], "main");
    for (const auto& symbol : movie()["symbols"]) {
        if (symbol["type"] == "sprite")
            checkTimeline(symbol["timeline"], "symbol " + symbol["id"].dump());
        if (symbol["type"] != "button")
            continue;
        for (const auto& [state, records] : symbol["states"].items()) {
            for (const auto& record : records) {
                EXPECT_NE(symbolById(record["symbol"]), nullptr) << "button " << symbol["id"] << " " << state;
            }
        }
    }
}

// The instance names the code reaches for, and the frames that must hold them.
TEST(MovieAssets, NamedInstancesLieOnTheFramesTheScreensUseThem) {
    // One row per named instance: the first and last frame it must occupy on the main timeline,
    // and the translation of its earliest placement.
    struct Expected {
        const char* name;
        int first;
        int last;
        double x;
        double y;
    };
    const Expected table[] = {
        {"circulo0", 301, 353, -25, -25},     {"jugarbt", 301, 301, 203.6, 419.05},
        {"btbrovela", 351, 351, 231, 403.95}, {"btvao", 351, 351, 231, 453.9},
        {"bt1", 352, 352, 126.5, 455.7},      {"bt6", 352, 352, 307.2, 455.7},
        {"btpincel2", 352, 352, 224.5, 381},  {"btpincel4", 352, 352, 254.5, 381},
        {"btpincel8", 352, 352, 284.5, 381},  {"menu", 352, 353, 167.5, 379.95},
        {"window", 352, 352, 4, 5},           {"info", 352, 352, 219.1, 351.95},
        {"dedo", 350, 353, 26.55, 43.2},
    };
    for (const auto& expected : table) {
        std::set<int> frames;
        const json* first = nullptr;
        // Collects every frame covered by any placement with this name, and keeps the placement
        // that starts earliest for the position check.
        for (const auto& placement : movie()["timeline"]["placements"]) {
            if (placement.value("instanceName", "") != expected.name)
                continue;
            if (!first || placement["from"] < (*first)["from"])
                first = &placement;
            for (int f = placement["from"]; f <= placement["to"]; ++f)
                frames.insert(f);
        }
        // ASSERT before dereferencing: with no match the frame set is empty and begin() cannot be
        // read.
        ASSERT_NE(first, nullptr) << expected.name;
        EXPECT_EQ(*frames.begin(), expected.first) << expected.name;
        EXPECT_EQ(*frames.rbegin(), expected.last) << expected.name;
        // Comparing the count with the span proves the frames are contiguous, with no gap between
        // placements of the same name.
        EXPECT_EQ(frames.size(), std::size_t(expected.last - expected.first + 1)) << expected.name;
        // Entries 4 and 5 of the six-number matrix are the translation.
        EXPECT_NEAR(double((*first)["matrix"][4]), expected.x, 1e-9) << expected.name;
        EXPECT_NEAR(double((*first)["matrix"][5]), expected.y, 1e-9) << expected.name;
    }

    // Labels go into a map, so their order in the file does not matter, but a duplicate name keeps
    // only its last frame.
    std::map<std::string, int> labels;
    for (const auto& label : movie()["timeline"]["labels"])
        labels[label["name"]] = label["frame"];
    EXPECT_EQ(labels, (std::map<std::string, int>{
                          {"transicion", 270}, {"inicio", 301}, {"brovela", 352}, {"vao", 353}}));
    EXPECT_EQ(movie()["timeline"]["frameCount"], 353);
}

TEST(MovieAssets, ClassesAreBoundToTheirSymbols) {
    // Each class name paired with the symbol id it must be bound to.
    const std::pair<const char*, int> table[] = {
        {"simbolo6", 2}, {"simbolo5", 4},          {"simbolo4", 6},
        {"simbolo3", 8}, {"simbolo2", 10},         {"simbolo1", 12},
        {"circulo", 14}, {"brovela_fla.S_22", 69}, {"com.plumex.components.Component_PixelSeven", 18},
    };
    for (const auto& [className, id] : table) {
        const json* symbol = symbolByClass(className);
        ASSERT_NE(symbol, nullptr) << className;
        EXPECT_EQ((*symbol)["id"], id) << className;
    }
    // Dereferenced without a check because the loop above has already asserted that this class
    // exists.
    EXPECT_EQ((*symbolByClass("brovela_fla.S_22"))["timeline"]["frameCount"], 125);
}

TEST(MovieAssets, PicturesHaveThePixelSizeTheMovieDeclares) {
    for (const auto& symbol : movie()["symbols"]) {
        if (symbol["type"] != "bitmap")
            continue;
        auto bytes = assets::find(symbol["file"].get<std::string>());
        ASSERT_TRUE(bytes.has_value()) << symbol["file"];
        // pictureSize gives {0, 0} for an unrecognised format, which then fails against the
        // declared size.
        auto [width, height] = pictureSize(*bytes);
        EXPECT_EQ(width, symbol["width"].get<uint32_t>()) << symbol["file"];
        EXPECT_EQ(height, symbol["height"].get<uint32_t>()) << symbol["file"];
    }
}

// Owns the cairo image surface a shape was rendered into and destroys it when the test scope ends,
// including when an assertion returns early.
struct RenderedSvg {
    cairo_surface_t* surface = nullptr;
    ~RenderedSvg() {
        if (surface)
            cairo_surface_destroy(surface);
    }
    // Straight ARGB of the pixel at (x, y) in the symbol's own coordinates.
    uint32_t pixel(const std::array<double, 4>& bounds, int x, int y) const {
        // Symbol coordinates are shifted by the rounded-down top-left of the bounds, the same
        // origin renderShape used. With bounds[0] = -3.5, x = 2 lands in column 6. There is no
        // range check, so the point must lie inside the bounds.
        int px = x - int(std::floor(bounds[0]));
        int py = y - int(std::floor(bounds[1]));
        // The flush makes pending cairo drawing reach the buffer before it is read. Rows are
        // addressed by stride, which may exceed width * 4.
        cairo_surface_flush(surface);
        auto* row = cairo_image_surface_get_data(surface) + py * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(row)[px];
    }
};

// Renders a shape symbol's SVG at scale 1 into an image covering its bounds.
bool renderShape(const json& symbol, RenderedSvg& out, std::array<double, 4>& bounds) {
    // Returns false when the file is missing, librsvg rejects the data, the viewBox differs from
    // the bounds, or rendering fails. Only the first two leave out.surface unset.
    auto bytes = assets::find(symbol["svg"].get<std::string>());
    if (!bytes)
        return false;
    // bounds is read as left, top, right, bottom, matching the viewBox checks below.
    for (int i = 0; i < 4; ++i)
        bounds[i] = symbol["bounds"][i];
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_data(bytes->data(), bytes->size(), &error);
    if (!handle) {
        g_clear_error(&error);
        return false;
    }
    gboolean hasViewBox = false;
    RsvgRectangle viewBox{};
    rsvg_handle_get_intrinsic_dimensions(handle, nullptr, nullptr, nullptr, nullptr, &hasViewBox, &viewBox);
    // librsvg keeps the viewBox in single precision.
    const double tolerance = 1e-3;
    // The viewBox must match the symbol's bounds edge for edge, so the SVG's user units equal the
    // movie's symbol coordinates.
    bool ok = hasViewBox && std::abs(viewBox.x - bounds[0]) < tolerance &&
              std::abs(viewBox.y - bounds[1]) < tolerance &&
              std::abs(viewBox.x + viewBox.width - bounds[2]) < tolerance &&
              std::abs(viewBox.y + viewBox.height - bounds[3]) < tolerance;
    // The surface is rounded outward to whole pixels: bounds [-3.5, 2.25, 10, 20] give 14 by 18
    // pixels.
    int width = int(std::ceil(bounds[2]) - std::floor(bounds[0]));
    int height = int(std::ceil(bounds[3]) - std::floor(bounds[1]));
    out.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(out.surface);
    // The viewport starts at the fractional part of the top-left corner and spans exactly the
    // bounds. That keeps the symbol's top-left at the origin pixel.Pixel uses. In the example
    // above the viewport starts at (0.5, 0.25) and is 13.5 by 17.75.
    RsvgRectangle viewport{bounds[0] - std::floor(bounds[0]), bounds[1] - std::floor(bounds[1]),
                           bounds[2] - bounds[0], bounds[3] - bounds[1]};
    // Rendering comes first in the && so it runs even when the viewBox check already failed. The
    // error from either step is then cleared.
    ok = rsvg_handle_render_document(handle, cr, &viewport, &error) && ok;
    g_clear_error(&error);
    cairo_destroy(cr);
    g_object_unref(handle);
    return ok;
}

TEST(MovieAssets, EveryVectorShapeParsesAndItsViewBoxIsItsBounds) {
    for (const auto& symbol : movie()["symbols"]) {
        if (symbol["type"] != "shape")
            continue;
        // The image itself is unused here; rendering proves the SVG parses and that its viewBox
        // equals its bounds.
        RenderedSvg rendered;
        std::array<double, 4> bounds{};
        EXPECT_TRUE(renderShape(symbol, rendered, bounds)) << symbol["svg"];
    }
}

TEST(MovieAssets, PagesAreNotepadSheetsWithABrownBandAndATransparentInside) {
    // Each page class is a clip whose first placement holds the page art.
    for (const char* className : {"simbolo1", "simbolo2", "simbolo3", "simbolo4", "simbolo5", "simbolo6"}) {
        const json* clip = symbolByClass(className);
        ASSERT_NE(clip, nullptr);
        const json* shape = symbolById(clip->at("timeline")["placements"][0]["symbol"]);
        ASSERT_NE(shape, nullptr);
        RenderedSvg rendered;
        std::array<double, 4> bounds{};
        ASSERT_TRUE(renderShape(*shape, rendered, bounds)) << className;
        EXPECT_EQ(bounds[2] - bounds[0], 310) << className;
        // The height is given a small range rather than one exact value.
        EXPECT_TRUE(bounds[3] - bounds[1] >= 327.65 && bounds[3] - bounds[1] <= 327.95) << className;
        // The band on the left edge, halfway down.
        EXPECT_EQ(rendered.pixel(bounds, 2, 160), 0xffb58a46u) << className;
        // Most of the inside lets the canvas show through.
        int clear = 0, total = 0;
        // Samples every third pixel in a region inset from the edges: 97 columns by 95 rows, 9215
        // samples, so more than 7372 must have zero alpha.
        for (int y = 30; y < 315; y += 3)
            for (int x = 10; x < 300; x += 3, ++total)
                clear += (rendered.pixel(bounds, x, y) >> 24) == 0;
        EXPECT_GT(clear, total * 8 / 10) << className;
    }
}

TEST(MovieAssets, FontFilesLoadAndThePixelFontCoversSpanish) {
    // One FreeType library serves every face. Each face is released before the next symbol, and
    // the library at the end.
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    for (const auto& symbol : movie()["symbols"]) {
        if (symbol["type"] != "font")
            continue;
        auto bytes = assets::find(symbol["file"].get<std::string>());
        ASSERT_TRUE(bytes.has_value()) << symbol["file"];
        FT_Face face = nullptr;
        // The face reads straight from the embedded bytes, which must stay alive until
        // FT_Done_Face.
        ASSERT_EQ(FT_New_Memory_Face(library, bytes->data(), FT_Long(bytes->size()), 0, &face), 0)
            << symbol["file"];
        if (symbol["fontName"] == "Pixel Seven") {
            EXPECT_STREQ(face->family_name, "Pixel Seven");
            // The pixel font must be a single bitmap strike eight pixels tall.
            ASSERT_EQ(face->num_fixed_sizes, 1);
            EXPECT_EQ(face->available_sizes[0].height, 8);
            EXPECT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
            // Printable ASCII plus the Spanish accented letters, ü, ñ and the inverted marks. A
            // glyph index of 0 means the character is absent.
            std::u32string needed = U"áéíóúüñÁÉÍÓÚÜÑ¿¡";
            for (char32_t c = 0x20; c < 0x7f; ++c)
                needed += c;
            for (char32_t c : needed)
                EXPECT_NE(FT_Get_Char_Index(face, c), 0u) << "U+" << std::hex << uint32_t(c);
            // FreeType adds one glyph of its own for characters the font lacks.
            EXPECT_GE(face->num_glyphs, symbol["glyphCount"].get<FT_Long>());
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
}

TEST(MovieAssets, SoundsAreStereo16BitWavesOfTheDeclaredLength) {
    int sounds = 0;
    for (const auto& symbol : movie()["symbols"]) {
        if (symbol["type"] != "sound")
            continue;
        ++sounds;
        auto bytes = assets::find(symbol["file"].get<std::string>());
        // Checked before reading, so that every header offset used below, up to byte 43, exists.
        ASSERT_TRUE(bytes.has_value() && bytes->size() >= 44) << symbol["file"];
        const uint8_t* p = bytes->data();
        auto le16 = [](const uint8_t* q) { return uint32_t(q[0]) | (uint32_t(q[1]) << 8); };
        auto le32 = [](const uint8_t* q) {
            return uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
        };
        // The offsets assume the canonical 44-byte layout, with the fmt chunk first and the data
        // chunk right after it: channels at 22, sample rate at 24, bits per sample at 34 and data
        // size at 40.
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(p), 4), "RIFF");
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(p + 8), 4), "WAVE");
        EXPECT_EQ(le16(p + 22), symbol["channels"].get<uint32_t>());
        EXPECT_EQ(le32(p + 24), symbol["sampleRate"].get<uint32_t>());
        EXPECT_EQ(le16(p + 34), 16u);
        // The data size must be four bytes per sample frame, two 16-bit channels: 1000 samples
        // need 4000 bytes.
        EXPECT_EQ(le32(p + 40), symbol["sampleCount"].get<uint32_t>() * 4u) << symbol["file"];
    }
    // Exactly two sound symbols are expected.
    EXPECT_EQ(sounds, 2);
}

// The app reads the vector art into its own Graphics, which knows only these
// elements, and transforms only on groups.
TEST(MovieAssets, VectorArtKeepsToTheSvgSubsetTheLoaderReads) {
    // The elements the loader reads; any other tag fails the test.
    const std::set<std::string> elements = {
        "svg",      "g",       "path", "rect", "circle",         "ellipse",       "line",
        "polyline", "polygon", "defs", "stop", "linearGradient", "radialGradient"};
    // Matches opening and self-closing tags whose name starts with a letter. Closing tags, the XML
    // declaration and comments begin with /, ? or ! and are skipped. Group 2 is the attribute
    // text.
    const std::regex tag(R"(<([A-Za-z]+)([^>]*)>)");
    for (const auto& symbol : movie()["symbols"]) {
        if (symbol["type"] != "shape")
            continue;
        auto bytes = assets::find(symbol["svg"].get<std::string>());
        ASSERT_TRUE(bytes.has_value());
        std::string text(bytes->begin(), bytes->end());
        for (std::sregex_iterator it(text.begin(), text.end(), tag), end; it != end; ++it) {
            std::string name = (*it)[1];
            EXPECT_TRUE(elements.count(name)) << symbol["svg"] << ": <" << name << ">";
            if (name != "g") {
                EXPECT_EQ((*it)[2].str().find("transform="), std::string::npos)
                    << symbol["svg"] << ": " << it->str();
            }
        }
    }
}

// Builds a path of absolute M, L, C and Z commands (what morph shapes use) in cr.
bool tracePath(cairo_t* cr, const std::string& data) {
    std::istringstream in(data);
    std::string command;
    // Commands and numbers must be separate whitespace-delimited tokens, as in M 0 0 L 10 0 Z.
    // Joined forms like M0,0 and lowercase relative commands return false.
    while (in >> command) {
        double v[6] = {};
        // C takes three points, M and L one point, and Z none. Any other token leaves count at 0
        // and fails.
        const int count = command == "C" ? 6 : (command == "M" || command == "L") ? 2 : 0;
        if (count == 0 && command != "Z")
            return false;
        // A command whose numbers run short also fails, leaving whatever path was built so far in
        // cr.
        for (int i = 0; i < count; ++i)
            if (!(in >> v[i]))
                return false;
        if (command == "M")
            cairo_move_to(cr, v[0], v[1]);
        else if (command == "L")
            cairo_line_to(cr, v[0], v[1]);
        else if (command == "C")
            cairo_curve_to(cr, v[0], v[1], v[2], v[3], v[4], v[5]);
        else
            cairo_close_path(cr);
    }
    return true;
}

// By the end of the reveal the coloured title must cover the first version
// everywhere, corners included.
TEST(MovieAssets, RevealMaskEndsCoveringTheWholeTitleArt) {
    const json* mask = nullptr;
    // The last morph shape found is kept, so the movie is expected to hold just one.
    for (const auto& symbol : movie()["symbols"])
        if (symbol["type"] == "morphShape")
            mask = &symbol;
    ASSERT_NE(mask, nullptr);
    const json* art = nullptr;
    for (const auto& symbol : movie()["symbols"])
        if (symbol.value("svg", "") == "svg/title-colour.svg")
            art = &symbol;
    ASSERT_NE(art, nullptr);
    const auto& b = (*art)["bounds"];

    // A 1 x 1 surface is enough because cairo_in_fill tests points in user space against the
    // current path, and nothing is drawn.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(surface);
    // Nonzero winding, so a part where the end outline overlaps itself still counts as covered.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    ASSERT_TRUE(tracePath(cr, (*mask)["end"]));
    // Samples a 3 x 3 grid over the title art's bounds: the corners, the edge midpoints and the
    // centre.
    for (double x : {double(b[0]), (double(b[0]) + double(b[2])) / 2, double(b[2])})
        for (double y : {double(b[1]), (double(b[1]) + double(b[3])) / 2, double(b[3])})
            EXPECT_TRUE(cairo_in_fill(cr, x, y)) << "(" << x << ", " << y << ") is left uncovered";
    // Clears the end outline before tracing the start one; otherwise both would form a single
    // path.
    cairo_new_path(cr);
    ASSERT_TRUE(tracePath(cr, (*mask)["start"]));
    // The bottom-right corner must lie outside the starting outline.
    EXPECT_FALSE(cairo_in_fill(cr, double(b[2]), double(b[3]))) << "the reveal starts small";
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

} // namespace
