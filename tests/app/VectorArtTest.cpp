/*
 * Checks VectorArt::fromSvg, which turns an SVG document into paths plus a document width and
 * height. Each path carries command codes, a flat array of x,y coordinates, a fill and a stroke
 * Paint, and a stroke width. The cases show code 1 for a move, 2 for a line, 3 for a quadratic and
 * 6 for a cubic. The tests cover path syntax, basic shapes, inherited transforms and styles,
 * viewBox scaling, gradients and skipped content. They also cover interpolated, which blends two
 * arts whose commands match.
 */
#include "app/VectorArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using app::Paint;
using app::VectorArt;

namespace {

// The body is wrapped in a root with an XML declaration and a comment, so every case also shows
// that those are skipped. On a parse failure the test records it and goes on with an empty art.
VectorArt parse(const std::string& body, const std::string& rootAttributes = "") {
    auto art = VectorArt::fromSvg(
        "<?xml version=\"1.0\"?>\n<!-- ours -->\n<svg xmlns=\"http://www.w3.org/2000/svg\" " +
        rootAttributes + ">" + body + "</svg>");
    EXPECT_TRUE(art.has_value());
    return art ? *art : VectorArt{};
}

// The last point a path reaches.
std::pair<double, double> endPoint(const app::VectorPath& path) {
    // The data holds x,y pairs, so the last two values are the final point. Every path starts with
    // a move, so n is at least 2.
    size_t n = path.data.size();
    return {path.data[n - 2], path.data[n - 1]};
}

} // namespace

// Each of these texts is refused: empty or non-XML text, a child element left unclosed, a root
// other than svg, a truncated tag, and an unquoted attribute.
TEST(VectorArtTest, RejectsDocumentsThatAreNotSvg) {
    for (const char* text :
         {"", "not xml", "<svg><path d='M0 0'></svg>", "<html></html>", "<svg", "<svg a=1></svg>"})
        EXPECT_FALSE(VectorArt::fromSvg(text).has_value()) << text;
}

TEST(VectorArtTest, PathCommandsLandOnTheirEndPoints) {
    struct Case {
        const char* d;
        std::vector<int32_t> commands;
        double endX, endY;
    };
    // H and V become line-tos, S becomes a cubic and T becomes a quadratic. The arc becomes two
    // cubics. In the relative case the end point is (1 + 3, 2 + 4) = (4, 6). In the H/V case the
    // pen goes (10, 0), (10, 5), (7, 5), (7, 4).
    const Case cases[] = {
        {"M1 2 L3 4", {1, 2}, 3, 4},
        {"M1 2 3 4 5 6", {1, 2, 2}, 5, 6}, // pairs after a move are line-tos
        {"m1 2 l3 4", {1, 2}, 4, 6},       // relative
        {"M0 0 H10 V5 h-3 v-1", {1, 2, 2, 2, 2}, 7, 4},
        {"M0 0 C1 1 2 2 3 3 S5 5 6 6", {1, 6, 6}, 6, 6},
        {"M0 0 Q5 5 10 0 T20 0", {1, 3, 3}, 20, 0},
        {"M0 0 A5 5 0 0 1 10 0", {1, 6, 6}, 10, 0}, // half turn in two quarter pieces
        {"M0,0L1.5.5", {1, 2}, 1.5, 0.5},           // "1.5.5" is 1.5 then .5
        {"M0 0 L10 0 L10 10 Z", {1, 2, 2}, 10, 10}, // filled only: no closing line
        {"M0 0 L10 0 L", {1, 2}, 10, 0},            // a truncated command ends the path
        // Numbers at the edge of a double: an arc whose sums overflow is its chord,
        // and a relative point beyond a double's range ends the path.
        {"M1e308 0 A1 1 0 0 1 -1e308 0", {1, 2}, -1e308, 0},
        {"M1e308 0 A1 1 0 0 1 0 0", {1, 2}, 0, 0},
        {"M0 0 L1e308 0 l1e308 0", {1, 2}, 1e308, 0},
    };
    for (const Case& c : cases) {
        // The fill is set on purpose, so Z adds no closing line here. Compare the stroked case
        // below, where it does.
        VectorArt art = parse(std::string("<path fill='#000' d='") + c.d + "'/>");
        ASSERT_EQ(art.paths.size(), 1u) << c.d;
        EXPECT_EQ(art.paths[0].commands, c.commands) << c.d;
        auto [x, y] = endPoint(art.paths[0]);
        EXPECT_NEAR(x, c.endX, 1e-9) << c.d;
        EXPECT_NEAR(y, c.endY, 1e-9) << c.d;
    }
}

// A stroked Z appends a line-to back to the start, giving commands 1, 2, 2, 2 and an end point of
// (0, 0).
TEST(VectorArtTest, StrokedClosedPathsGetTheirClosingLine) {
    VectorArt art = parse("<path fill='none' stroke='#1a171c' d='M0 0 L10 0 L10 10 Z'/>");
    ASSERT_EQ(art.paths.size(), 1u);
    EXPECT_EQ(art.paths[0].commands, (std::vector<int32_t>{1, 2, 2, 2}));
    auto [x, y] = endPoint(art.paths[0]);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(art.paths[0].fill.visible());
    EXPECT_EQ(art.paths[0].stroke.color, 0x1a171cu);
}

TEST(VectorArtTest, BasicShapesBecomePaths) {
    VectorArt art = parse("<rect x='1' y='2' width='3' height='4' fill='red'/>"
                          "<circle cx='10' cy='10' r='5' fill='#00ff00'/>"
                          "<line x1='0' y1='0' x2='4' y2='4' stroke='black' fill='red'/>"
                          "<polygon points='0,0 4,0 4,4' fill='#00f'/>"
                          "<rect width='0' height='5'/>");
    // Five elements give four paths, because the zero-width rect produces nothing. The filled rect
    // is its four corners (1, 2), (4, 2), (4, 6), (1, 6) with no closing point.
    ASSERT_EQ(art.paths.size(), 4u);
    EXPECT_EQ(art.paths[0].data, (std::vector<double>{1, 2, 4, 2, 4, 6, 1, 6}));
    EXPECT_EQ(art.paths[0].fill.color, 0xff0000u);
    // Every anchor of the circle lies on it.
    const auto& circle = art.paths[1];
    // The circle starts at (cx + r, cy) = (15, 10).
    EXPECT_NEAR(circle.data[0], 15, 1e-9);
    // Data 0-1 is the move. Each cubic then takes six values, ending with its anchor, so k = 6,
    // 12, … visits every anchor.
    for (size_t k = 6; k < circle.data.size(); k += 6)
        EXPECT_NEAR(std::hypot(circle.data[k] - 10, circle.data[k + 1] - 10), 5, 1e-9);
    EXPECT_FALSE(art.paths[2].fill.visible()) << "a line has no inside";
    EXPECT_EQ(art.paths[3].fill.color, 0x0000ffu);
}

// The group's opacity of 0.5 multiplies the rect's fill-opacity of 0.5, giving a fill alpha of
// 0.25. The stroke alpha is 0.5 and the stroke width is 3 × 2 = 6. Because the rect is stroked,
// its data closes back to (10, 20), giving five points.
TEST(VectorArtTest, TransformsStylesAndOpacitiesAreFlattened) {
    VectorArt art =
        parse("<g transform='translate(10,20) scale(2)' fill='#123456' opacity='0.5'>"
              "<rect width='1' height='1' style='fill-opacity: 0.5; stroke: #ffffff; stroke-width: 3'/>"
              "<g fill='none'><rect transform='rotate(90)' width='1' height='1' stroke='#000'/></g>"
              "</g>");
    ASSERT_EQ(art.paths.size(), 2u);
    const auto& first = art.paths[0];
    EXPECT_EQ(first.data, (std::vector<double>{10, 20, 12, 20, 12, 22, 10, 22, 10, 20}));
    EXPECT_EQ(first.fill.color, 0x123456u);
    EXPECT_DOUBLE_EQ(first.fill.alpha, 0.25);
    EXPECT_DOUBLE_EQ(first.stroke.alpha, 0.5);
    EXPECT_DOUBLE_EQ(first.strokeWidth, 6) << "stroke widths scale with the transform";
    const auto& second = art.paths[1];
    EXPECT_FALSE(second.fill.visible());
    // rotate acts first, then scale, then translate: (1, 0) -> (0, 1) -> (0, 2) -> (10, 22).
    EXPECT_NEAR(second.data[2], 10, 1e-9);
    EXPECT_NEAR(second.data[3], 22, 1e-9);
}

TEST(VectorArtTest, ViewBoxMapsOntoTheDocumentSize) {
    // A viewBox with no width or height sets the size to 86 × 30 without scaling. A width of 20
    // over a viewBox of 10 scales by 2, so the corner (10, 0) lands at (20, 0).
    VectorArt art = parse("<rect x='-43' y='-30' width='86' height='30'/>", "viewBox='-43 -30 86 30'");
    EXPECT_EQ(art.width, 86);
    EXPECT_EQ(art.height, 30);
    ASSERT_EQ(art.paths.size(), 1u);
    EXPECT_EQ(art.paths[0].data[0], -43) << "user units are the shape's own coordinates";
    VectorArt scaled = parse("<rect width='10' height='10'/>", "width='20' height='20' viewBox='0 0 10 10'");
    EXPECT_EQ(scaled.paths[0].data[2], 20);
}

// Each gradient matrix maps the square from -819.2 to 819.2 onto the shape. For the radial
// gradient on the 20 × 10 box, (0, 0) goes to the centre (10, 5) and (819.2, 819.2) goes to the
// corner (20, 10). The user-space linear gradient maps x from -819.2..819.2 onto 0..10. A missing
// gradient drops the path, and a single stop becomes a solid colour.
TEST(VectorArtTest, GradientsMapTheUnitSquareOntoTheirGeometry) {
    VectorArt art =
        parse("<defs><radialGradient id='g'><stop offset='0' stop-color='#ffffff'/>"
              "<stop offset='100%' stop-color='#cccccc' stop-opacity='0.5'/></radialGradient>"
              "<linearGradient id='l' x1='0' y1='0' x2='10' y2='0' gradientUnits='userSpaceOnUse'>"
              "<stop offset='0' stop-color='#990066'/><stop offset='1' stop-color='#333333'/>"
              "</linearGradient><linearGradient id='one'><stop stop-color='#abcdef'/></linearGradient>"
              "</defs>"
              "<rect x='0' y='0' width='20' height='10' fill='url(#g)'/>"
              "<rect width='10' height='10' fill='url(#l)'/>"
              "<rect width='10' height='10' fill='url(#one)'/>"
              "<rect width='10' height='10' fill='url(#missing)'/>");
    ASSERT_EQ(art.paths.size(), 3u) << "an unknown gradient paints nothing";
    const Paint& radial = art.paths[0].fill;
    ASSERT_EQ(radial.kind, Paint::Kind::Radial);
    ASSERT_EQ(radial.stops.size(), 2u);
    EXPECT_DOUBLE_EQ(radial.stops[1].offset, 1);
    EXPECT_DOUBLE_EQ(radial.stops[1].alpha, 0.5);
    // Bounding-box units: the centre is the box's, the radius half of each side.
    auto centre = radial.gradientMatrix.transformPoint({0, 0});
    auto edge = radial.gradientMatrix.transformPoint({819.2, 819.2});
    EXPECT_NEAR(centre.x, 10, 1e-9);
    EXPECT_NEAR(centre.y, 5, 1e-9);
    EXPECT_NEAR(edge.x, 20, 1e-9);
    EXPECT_NEAR(edge.y, 10, 1e-9);
    const Paint& linear = art.paths[1].fill;
    ASSERT_EQ(linear.kind, Paint::Kind::Linear);
    EXPECT_NEAR(linear.gradientMatrix.transformPoint({-819.2, 0}).x, 0, 1e-9);
    EXPECT_NEAR(linear.gradientMatrix.transformPoint({819.2, 0}).x, 10, 1e-9);
    EXPECT_EQ(art.paths[2].fill.kind, Paint::Kind::Solid) << "a one-stop gradient is its colour";
    EXPECT_EQ(art.paths[2].fill.color, 0xabcdefu);
}

// None of these produce a path: text, an image, a display='none' group, a shape with fill none and
// no stroke, or a CDATA section.
TEST(VectorArtTest, SkipsWhatIsNotVectorArt) {
    VectorArt art =
        parse("<text x='0' y='0'>hola</text><image href='x.png'/><g display='none'><rect width='1' "
              "height='1'/></g><rect width='1' height='1' fill='none'/><![CDATA[ <rect/> ]]>");
    EXPECT_TRUE(art.paths.empty());
}

// With matching commands the coordinates blend one by one: at t = 0.5, (10, 0) and (30, 0) give
// (20, 0), and (10, 10) and (30, 20) give (20, 15). With commands that differ, the result is
// whichever art t is nearer: 0.4 gives start and 0.6 gives other.
TEST(VectorArtTest, InterpolatesBetweenTwoArtsOfTheSameCommands) {
    VectorArt start = parse("<path d='M0 0 L10 0 L10 10 Z'/>");
    VectorArt end = parse("<path d='M0 0 L30 0 L30 20 Z'/>");
    VectorArt other = parse("<path d='M0 0 L5 5 Z'/>");
    VectorArt half = start.interpolated(end, 0.5);
    EXPECT_EQ(half.paths[0].data, (std::vector<double>{0, 0, 20, 0, 20, 15}));
    EXPECT_EQ(start.interpolated(other, 0.4).paths[0].data, start.paths[0].data);
    EXPECT_EQ(start.interpolated(other, 0.6).paths[0].data, other.paths[0].data);
}
