/*
 * Tests app::Movie against a small hand-written description and files served from memory.
 * Movie::fromJson takes the JSON text and a file lookup. The tests then read back its stage
 * settings and timelines, instantiate symbols by id into platform display objects, and drive clips
 * built from its timelines. They also pin down how it degrades and when cached data exists.
 * Unreadable text gives a one-frame movie with an error, and missing files give empty objects or
 * none. prepareAhead and letGoOfPicturesShownBefore decide when rasters and decoded pictures are
 * held.
 */
#include "app/Movie.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Graphics.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Shape.h"
#include "platform/display/SimpleButton.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <map>
#include <string>
#include <variant>

using app::Movie;
using namespace platform;

namespace {

// Files served from memory; anything else is missing.
Movie::Files filesOf(std::map<std::string, std::string> contents) {
    // The map sits behind a shared_ptr captured by value, so every copy of the returned function
    // shares it. The spans it hands out stay valid while any copy lives.
    auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(contents));
    return [shared](std::string_view path) -> std::optional<std::span<const uint8_t>> {
        auto it = shared->find(std::string(path));
        if (it == shared->end())
            return std::nullopt;
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(it->second.data()),
                                        it->second.size());
    };
}

// Covers every symbol kind. Only square.svg is served, so symbols 2, 3, 7 and 8 point at missing
// files. Placement 6 names the unknown symbol 999, and labels at frames 0 and 9 lie outside the
// three-frame timeline. The depth 2 placement has two keys on frame 3, one for the matrix and one
// for the colour.
const char* kMovie = R"({
  "version": 1,
  "stage": {"width": 320, "height": 480, "frameRate": 30, "background": "#102030"},
  "rootClass": "Root",
  "symbols": [
    {"id": 1, "type": "shape", "svg": "square.svg", "bounds": [0, 0, 10, 10]},
    {"id": 2, "type": "shape", "svg": "missing.svg", "bounds": [0, 0, 10, 10]},
    {"id": 3, "type": "bitmap", "file": "missing.png", "width": 4, "height": 4},
    {"id": 4, "type": "sprite", "className": "Bound", "timeline": {"frameCount": 2, "placements": [
      {"depth": 1, "symbol": 1, "from": 1, "to": 2}]}},
    {"id": 5, "type": "morphShape", "fill": "#000000", "start": "M 0 0 L 10 0 L 10 10 Z",
     "end": "M 0 0 L 30 0 L 30 30 Z"},
    {"id": 6, "type": "button", "states": {"up": [{"symbol": 1, "depth": 1}], "hit": [{"symbol": 1, "depth": 1}]}},
    {"id": 7, "type": "font", "fontName": "Nowhere", "file": "missing.ttf"},
    {"id": 8, "type": "sound", "file": "missing.wav"}
  ],
  "timeline": {"frameCount": 3, "labels": [{"name": "end", "frame": 3}, {"name": "early", "frame": 0},
    {"name": "late", "frame": 9}], "placements": [
    {"depth": 1, "symbol": 4, "from": 1, "to": 3, "instanceName": "clip"},
    {"depth": 2, "symbol": 1, "from": 1, "to": 3, "matrix": [1, 0, 0, 1, 0, 0], "cacheAsBitmap": true,
     "keys": [{"frame": 3, "matrix": [1, 0, 0, 1, 20, 0]}, {"frame": 3, "colorTransform": [1, 1, 1, 0.5, 0, 0, 0, 0]}]},
    {"depth": 3, "symbol": 5, "from": 1, "to": 3, "keys": [{"frame": 3, "ratio": 65535}]},
    {"depth": 4, "symbol": 2, "from": 1, "to": 1, "cacheAsBitmap": true},
    {"depth": 5, "symbol": 3, "from": 1, "to": 1},
    {"depth": 6, "symbol": 999, "from": 1, "to": 1}
  ], "sounds": [{"frame": 2, "sound": 8}]}
})";

// A fresh movie on each call, with only square.svg available.
std::shared_ptr<Movie> testMovie() {
    return Movie::fromJson(kMovie,
                           filesOf({{"square.svg", "<svg viewBox='0 0 10 10'><rect width='10' height='10' "
                                                   "fill='#ff0000'/></svg>"}}));
}

} // namespace

TEST(MovieTest, UnreadableDescriptionsGiveAnEmptyMovie) {
    // Each text is unreadable in a different way: empty, malformed, not an object, an id that is
    // not a number, or a placement without symbol or frames. The rest carry numbers outside 32-bit
    // range, such as 3000000000 above the largest int32 and -2147483649 just below the smallest.
    for (const char* text :
         {"", "{not json", "[]", R"({"symbols": [{"id": "x"}], "timeline": {}})",
          R"({"symbols": [], "timeline": {"placements": [{"depth": 1}]}})",
          // Numbers no integer the movie reads could hold.
          R"({"symbols": [], "timeline": {"placements": [{"depth": 1e296, "symbol": 1, "from": 1}]}})",
          R"({"symbols": [], "timeline": {"frameCount": 3000000000}})",
          R"({"symbols": [], "timeline": {"labels": [{"name": "a", "frame": -2147483649}]}})",
          R"({"symbols": [{"id": 1, "type": "shape", "matrix": [1e300, 0, 0, 1, 0, 0]}], "timeline": {}})"}) {
        // Failure shows up through error() rather than a null movie. The root timeline still
        // exists with one frame, and no symbol can be made.
        auto movie = Movie::fromJson(text, nullptr);
        EXPECT_FALSE(movie->error().empty()) << text;
        ASSERT_TRUE(movie->rootTimeline()) << text;
        EXPECT_EQ(movie->rootTimeline()->frameCount, 1) << text;
        EXPECT_EQ(movie->instantiate(1), nullptr) << text;
    }
}

TEST(MovieTest, ReadsTheStageLabelsAndPlacements) {
    auto movie = testMovie();
    ASSERT_TRUE(movie->error().empty()) << movie->error();
    EXPECT_EQ(movie->frameRate(), 30);
    EXPECT_EQ(movie->backgroundColor(), 0x102030u);
    auto root = movie->rootTimeline();
    EXPECT_EQ(root->frameCount, 3);
    // Labels keep their order in the file, and out-of-range frames are clamped into 1..frameCount:
    // 0 becomes 1 and 9 becomes 3.
    ASSERT_EQ(root->labels.size(), 3u);
    EXPECT_EQ(root->labels[0].frame, 3);
    EXPECT_EQ(root->labels[1].frame, 1) << "labels outside the timeline name its nearest frame";
    EXPECT_EQ(root->labels[2].frame, 3);
    // The root timeline is found under rootClass, and repeated lookups of a bound class give the
    // same timeline.
    EXPECT_EQ(movie->timelineOfClass("Root"), root);
    EXPECT_EQ(movie->timelineOfClass("Bound"), movie->timelineOfClass("Bound"));
    EXPECT_EQ(movie->timelineOfClass("Nothing"), nullptr);
    // A key names only what changes: the matrix of the first key holds in the second.
    const Placement& tweened = root->placements[1];
    // Placements keep file order, so index 1 is depth 2. Its matrix key gives tx 20, and its
    // colour key, whose fourth entry is the alpha multiplier, gives 0.5.
    PlacementState last = tweened.stateAt(3);
    EXPECT_EQ(last.matrix.tx, 20);
    EXPECT_EQ(last.colorTransform.alphaMultiplier, 0.5);
    // Index 3 is the depth 4 placement, which asked for caching; index 2 is the morph, which did
    // not.
    EXPECT_TRUE(root->placements[3].cacheAsBitmap);
    EXPECT_FALSE(root->placements[2].cacheAsBitmap);
}

TEST(MovieTest, CachedArtIsTracedAheadIntoARasterItsShapesShare) {
    auto movie = testMovie();
    // Before prepareAhead, an instance of a cached shape has no raster.
    auto before = std::dynamic_pointer_cast<Shape>(movie->instantiate(1));
    ASSERT_TRUE(before);
    EXPECT_EQ(before->graphics().raster().pixels, nullptr);
    // prepareAhead traces the cached art once, and instances made after it share that raster.
    movie->prepareAhead();
    auto first = std::dynamic_pointer_cast<Shape>(movie->instantiate(1));
    auto second = std::dynamic_pointer_cast<Shape>(movie->instantiate(1));
    ASSERT_TRUE(first && second);
    const Graphics::Raster& raster = first->graphics().raster();
    ASSERT_NE(raster.pixels, nullptr);
    EXPECT_EQ(raster.pixels, second->graphics().raster().pixels) << "one raster for every instance";
    // The 10 x 10 red square with a pixel to spare on each side.
    EXPECT_EQ(raster.originX, -1);
    EXPECT_EQ(raster.originY, -1);
    // Width 12 is the 10-pixel square plus one pixel on each side. With the origin at -1, raster
    // pixel (6, 6) is shape point (5, 5) inside the red fill, and (0, 0) is the empty margin.
    EXPECT_EQ(raster.pixels->width(), 12);
    EXPECT_EQ(raster.pixels->getPixel32(6, 6), 0xFFFF0000u);
    EXPECT_EQ(raster.pixels->getPixel32(0, 0), 0u);
    // Symbol 2 is also cached, but its file is missing.
    auto missing = std::dynamic_pointer_cast<Shape>(movie->instantiate(2));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->graphics().raster().pixels, nullptr) << "cached but without art: nothing to trace";
}

TEST(MovieTest, PicturesOnlyTheIntroShowsAreLetGoOfAndComeBackTheSame) {
    // A 5 x 3 picture with a pixel of every colour, as PNG bytes.
    auto image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 5, 3);
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image));
    // The three rows are filled as one run of 15 pixels. Each channel stays within a byte; the
    // largest is red at 14 * 17 = 238.
    for (int32_t i = 0; i < 15; ++i)
        row[i] = 0xFF000000 | uint32_t(i * 17) << 16 | uint32_t(255 - i * 13) << 8 | uint32_t(i * 7);
    // Tells cairo the pixels were written directly, before it encodes them.
    cairo_surface_mark_dirty(image);
    std::string png;
    // Encodes the surface into the png string through a write callback that appends each chunk.
    cairo_surface_write_to_png_stream(
        image,
        [](void* out, const unsigned char* data, unsigned int length) {
            static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(image);
    // 1 shows on the main timeline up to frame 2, 2 up to frame 3, 3 also in a clip.
    auto movie = Movie::fromJson(R"({
      "symbols": [
        {"id": 1, "type": "bitmap", "file": "a.png"}, {"id": 2, "type": "bitmap", "file": "a.png"},
        {"id": 3, "type": "bitmap", "file": "a.png"},
        {"id": 4, "type": "sprite", "timeline": {"placements": [{"depth": 1, "symbol": 3, "from": 1}]}}],
      "timeline": {"frameCount": 3, "placements": [
        {"depth": 1, "symbol": 1, "from": 1, "to": 2}, {"depth": 2, "symbol": 2, "from": 1, "to": 3},
        {"depth": 3, "symbol": 3, "from": 1, "to": 1}]}})",
                                 filesOf({{"a.png", png}}));
    // Returns the picture behind a fresh instance of the symbol, or null when the instance is not
    // a Bitmap.
    auto pictureOf = [&](int32_t id) {
        auto bitmap = std::dynamic_pointer_cast<Bitmap>(movie->instantiate(id));
        return bitmap ? bitmap->bitmapData() : nullptr;
    };
    // All three symbols decode the same file.
    movie->prepareAhead();
    auto intro = pictureOf(1);
    auto kept = pictureOf(2);
    auto inClip = pictureOf(3);
    ASSERT_TRUE(intro && kept && inClip);
    // A copy of the pixels to compare against after the file is decoded again.
    auto original = intro->clone();

    // Called twice to show that a repeat changes nothing. Symbol 1 is shown only before frame 3
    // and is let go. Symbol 2 reaches frame 3 and symbol 3 is also placed in a clip, so both are
    // kept.
    movie->letGoOfPicturesShownBefore(3);
    movie->letGoOfPicturesShownBefore(3);
    EXPECT_EQ(pictureOf(1), intro) << "still shown: taken back, not decoded again";
    EXPECT_EQ(pictureOf(2), kept) << "shown at frame 3";
    EXPECT_EQ(pictureOf(3), inClip) << "a clip may still show it";
    // Once the test drops its last reference, no reference held by the movie may keep the pixels
    // alive.
    std::weak_ptr<BitmapData> gone = intro;
    intro.reset();
    EXPECT_TRUE(gone.expired()) << "shown nowhere: its pixels are freed";
    // The next instance decodes the file again and must match the saved copy pixel for pixel,
    // which compare reports as a zero int32.
    auto again = pictureOf(1);
    ASSERT_TRUE(again);
    auto difference = again->compare(*original);
    EXPECT_TRUE(std::holds_alternative<int32_t>(difference) && std::get<int32_t>(difference) == 0)
        << "decoded again, the same pixels";
}

TEST(MovieTest, MakesEveryKindOfSymbolAndSurvivesMissingFiles) {
    auto movie = testMovie();
    auto shape = std::dynamic_pointer_cast<Shape>(movie->instantiate(1));
    ASSERT_TRUE(shape);
    // A hit at the square's centre confirms the SVG art was loaded.
    EXPECT_TRUE(shape->hitTestContent(5, 5, true));
    EXPECT_NE(movie->instantiate(1), shape) << "a fresh instance each time";

    // Missing art does not fail: symbol 2 becomes a shape with empty graphics and symbol 3 a
    // Bitmap without data.
    auto empty = std::dynamic_pointer_cast<Shape>(movie->instantiate(2));
    ASSERT_TRUE(empty) << "missing art gives an empty shape";
    EXPECT_TRUE(empty->graphics().isEmpty());
    auto picture = std::dynamic_pointer_cast<Bitmap>(movie->instantiate(3));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->bitmapData(), nullptr);

    // The sprite's own two-frame timeline places one child on frame 1.
    auto clip = std::dynamic_pointer_cast<MovieClip>(movie->instantiate(4));
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->totalFrames(), 2);
    EXPECT_EQ(clip->numChildren(), 1);

    // The hit state is the square. The over state, absent from the description, is an empty object
    // of zero width.
    auto button = std::dynamic_pointer_cast<SimpleButton>(movie->instantiate(6));
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->hitTestContent(5, 5, true));
    EXPECT_EQ(button->overState()->width(), 0) << "a state the movie leaves out is empty";

    // Fonts and sounds are not display objects, and unknown or negative ids also give null.
    for (int32_t id : {7, 8, 999, -1})
        EXPECT_EQ(movie->instantiate(id), nullptr) << id;
    movie->registerFonts(); // a missing font file is passed over
}

TEST(MovieTest, BoundClassesMakeTheInstancesOfTheirSymbol) {
    auto movie = testMovie();
    int made = 0;
    // Registers a counting factory for the class Bound, which is bound to symbol 4.
    movie->bindClass("Bound", [&]() -> std::shared_ptr<DisplayObject> {
        ++made;
        return MovieClip::create();
    });
    // Building the root clip creates frame 1's placements. The depth 1 clip comes from the factory
    // once, and six placements minus the unknown symbol leave five children.
    auto clip = MovieClip::create(movie->rootTimeline());
    EXPECT_EQ(made, 1);
    ASSERT_EQ(clip->numChildren(), 5) << "the unknown symbol is passed over";
    // The child at index 0 takes its name from instanceName.
    EXPECT_EQ(clip->getChildAt(0)->name(), "clip");
}

TEST(MovieTest, MorphShapesFollowTheirRatio) {
    auto movie = testMovie();
    auto clip = MovieClip::create(movie->rootTimeline());
    // Child 2 is the morph at depth 3, whose ratio is keyed only at frame 3, to 65535. Frame 1
    // shows the start outline, 10 wide; frame 3 shows the end outline, 30 wide; frame 2 is
    // halfway, 20 wide.
    auto morph = clip->getChildAt(2);
    EXPECT_NEAR(morph->width(), 10, 0.5);
    clip->gotoAndStop(2);
    EXPECT_NEAR(morph->width(), 20, 0.5);
    clip->gotoAndStop(3);
    EXPECT_NEAR(morph->width(), 30, 0.5);
    // Child 1 is the depth 2 square, whose colour key on frame 3 halves its alpha.
    EXPECT_DOUBLE_EQ(clip->getChildAt(1)->alpha(), 0.5);
}
