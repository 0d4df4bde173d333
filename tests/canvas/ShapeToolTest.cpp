/*
 * Tests ShapeTool by applying it between two points and checking the corner or curve points in
 * drawingData(), or the pixels of the layer drawn into a 60 by 60 bitmap. The tests cover
 * defaults, the stroke width rule, rectangle and square corners, ovals and circles as eight
 * curves, shapes from equal points, a colour of -1 turning off the outline or the fill, apply
 * adding to the layer, and the -1 hairline width.
 */
#include "canvas/tools/ShapeTool.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using canvas::ShapeTool;
using platform::Point;

namespace {

// Returns a copy of the flat x, y list: the start point, then one point per later command.
std::vector<double> corners(const ShapeTool& tool) {
    return *tool.drawingData();
}

uint32_t renderedPixel(const std::shared_ptr<platform::Sprite>& layer, int x, int y) {
    auto bitmap = platform::BitmapData::create(60, 60, true, 0);
    bitmap->draw(*layer);
    return bitmap->getPixel32(x, y);
}

} // namespace

TEST(ShapeTool, DefaultsAndRejectedSettings) {
    auto tool = ShapeTool::create();
    EXPECT_EQ(tool->strokeWidth(), 1);
    EXPECT_EQ(tool->strokeColor(), 0);
    EXPECT_EQ(tool->fillColor(), 0xFFFFFF);
    EXPECT_EQ(tool->strokeAlpha(), 1);
    EXPECT_EQ(tool->fillAlpha(), 1);
    EXPECT_EQ(tool->type(), "rectangle");
    EXPECT_EQ(tool->mode(), "normal");
    EXPECT_EQ(tool->renderType(), "clickDrag");
    EXPECT_EQ(tool->layerType(), "drawingLayer");

    // Zero, negative and NaN widths leave the width at 1, while -1 and 0.5 are taken as given.
    const std::pair<double, double> widths[] = {{0, 1}, {-2, 1}, {std::nan(""), 1}, {-1, -1}, {0.5, 0.5}};
    for (const auto& [given, expected] : widths) {
        tool->setStrokeWidth(given);
        EXPECT_EQ(tool->strokeWidth(), expected) << given;
    }
    // Neither an absent type nor an unknown name such as "dashed" changes the type from
    // "rectangle".
    for (auto type : {std::optional<std::string>(), std::optional<std::string>("dashed")}) {
        tool->setType(type);
        EXPECT_EQ(tool->type(), "rectangle");
    }
}

TEST(ShapeTool, RectanglesAndSquaresFollowTheSignedDifferences) {
    struct Case {
        const char* type;
        Point to;
        std::vector<double> data;
    };
    // A square's side is the size of the larger signed difference, and each axis keeps its own
    // direction. From (10, 10) to (40, 20), dx is 30 and dy is 10, so the side is 30 and the
    // corner lands at (40, 40).
    const Case cases[] = {
        {"rectangle", {40, 30}, {10, 10, 40, 10, 40, 30, 10, 30, 10, 10}},
        {"square", {40, 20}, {10, 10, 40, 10, 40, 40, 10, 40, 10, 10}},
        {"square", {-30, 20}, {10, 10, 0, 10, 0, 20, 10, 20, 10, 10}},        // side from dy = 10
        {"square", {-20, -40}, {10, 10, -20, 10, -20, -20, 10, -20, 10, 10}}, // side 30, nearer 0
        {"square", {10, -40}, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}},      // larger signed difference 0
    };
    auto layer = platform::Sprite::create();
    for (const auto& c : cases) {
        auto tool = ShapeTool::create(1, 0, 0xFFFFFF, 1, 1, c.type);
        tool->apply(layer, Point(10, 10), c.to);
        // Every case gives one move and four lines, and the fifth point repeats the start to close
        // the outline.
        EXPECT_EQ(*tool->commands(), (std::vector<int32_t>{1, 2, 2, 2, 2})) << c.type;
        EXPECT_EQ(corners(*tool), c.data) << c.type << " " << c.to.x << "," << c.to.y;
    }
    auto backwards = ShapeTool::create();
    // The outline begins at the press point, not at the top-left corner.
    backwards->apply(layer, Point(40, 30), Point(10, 10));
    EXPECT_EQ(corners(*backwards), (std::vector<double>{40, 30, 10, 30, 10, 10, 40, 10, 40, 30}));
}

TEST(ShapeTool, OvalsAndCirclesAreEightCurvesAroundTheMiddle) {
    auto layer = platform::Sprite::create();
    auto oval = ShapeTool::create(1, 0, 0xFFFFFF, 1, 1, "oval");
    // The box (0, 0) to (40, 20) gives centre (20, 10) and radii 20 and 10, so the outline starts
    // at (40, 10), and its ninth command is the eighth curve.
    oval->apply(layer, Point(0, 0), Point(40, 20));
    ASSERT_EQ(oval->commands()->size(), 9u);
    EXPECT_EQ((*oval->commands())[8], 3);
    const auto& o = *oval->drawingData();
    EXPECT_EQ(o[0], 40);
    EXPECT_EQ(o[1], 10);
    // The anchor at 89.5 degrees lies on the ellipse of radii 20 and 10 round (20, 10).
    EXPECT_NEAR(std::pow((o[8] - 20) / 20, 2) + std::pow((o[9] - 10) / 10, 2), 1, 1e-12);

    auto circle = ShapeTool::create(1, 0, 0xFFFFFF, 1, 1, "circle");
    // The points are the ends of a diameter: their midpoint (15, 20) is the centre, and half their
    // distance of 50 gives radius 25, so the outline starts at (40, 20).
    circle->apply(layer, Point(0, 0), Point(30, 40));
    const auto& c = *circle->drawingData();
    EXPECT_EQ(c[0], 40);
    EXPECT_EQ(c[1], 20);
    // From index 4, every fourth pair is an anchor that must lie 25 from the centre.
    for (size_t anchor = 4; anchor < c.size(); anchor += 4)
        EXPECT_NEAR(std::hypot(c[anchor] - 15, c[anchor + 1] - 20), 25, 1e-9);
}

TEST(ShapeTool, EqualPointsCollapseEveryShapeToThePoint) {
    auto layer = platform::Sprite::create();
    for (const char* type : {"rectangle", "square", "oval", "circle"}) {
        auto tool = ShapeTool::create(1, 0, 0xFFFFFF, 1, 1, type);
        // Equal points must put every coordinate of every shape within 1e-12 of (7, 9).
        tool->apply(layer, Point(7, 9), Point(7, 9));
        const auto& data = *tool->drawingData();
        for (size_t i = 0; i < data.size(); i += 2) {
            EXPECT_NEAR(data[i], 7, 1e-12) << type;
            EXPECT_NEAR(data[i + 1], 9, 1e-12) << type;
        }
    }
}

TEST(ShapeTool, OutlineAndFillAreEachOptional) {
    struct Case {
        int32_t stroke;
        int32_t fill;
        uint32_t edge;   // pixel on the outline
        uint32_t inside; // pixel in the middle
    };
    // A stroke of -1 leaves the edge showing the green fill, and a fill of -1 leaves the middle
    // transparent.
    const Case cases[] = {
        {0x000000, 0x00FF00, 0xFF000000, 0xFF00FF00},
        {-1, 0x00FF00, 0xFF00FF00, 0xFF00FF00},
        {0x0000FF, -1, 0xFF0000FF, 0},
        {-1, -1, 0, 0},
    };
    for (const auto& c : cases) {
        auto layer = platform::Sprite::create();
        auto tool = ShapeTool::create(2, c.stroke, c.fill);
        tool->apply(layer, Point(10, 10), Point(40, 40));
        EXPECT_EQ(renderedPixel(layer, 10, 25), c.edge) << c.stroke << " " << c.fill;
        EXPECT_EQ(renderedPixel(layer, 25, 25), c.inside) << c.stroke << " " << c.fill;
    }
}

TEST(ShapeTool, ApplyAddsToTheLayerWithoutClearingIt) {
    auto layer = platform::Sprite::create();
    // With the stroke off and a red fill, both squares must still show after the second apply.
    auto tool = ShapeTool::create(1, -1, 0xFF0000);
    tool->apply(layer, Point(0, 0), Point(10, 10));
    tool->apply(layer, Point(30, 30), Point(40, 40));
    EXPECT_EQ(renderedPixel(layer, 5, 5), 0xFFFF0000u);
    EXPECT_EQ(renderedPixel(layer, 35, 35), 0xFFFF0000u);
}

TEST(ShapeTool, HairlineOutlineForWidthMinusOne) {
    auto layer = platform::Sprite::create();
    auto tool = ShapeTool::create(-1, 0x0000FF, -1);
    // The half-pixel corners put the top edge in row 10 at full alpha, while row 12, inside the
    // outline, stays empty.
    tool->apply(layer, Point(10.5, 10.5), Point(40.5, 40.5));
    EXPECT_EQ(renderedPixel(layer, 25, 10) >> 24, 0xFFu);
    EXPECT_EQ(renderedPixel(layer, 25, 12), 0u);
}
