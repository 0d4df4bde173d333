/*
 * Tests LineTool by applying it between two points on a sprite layer and checking either the
 * recorded path or the pixels of the layer drawn into a bitmap. The path is read as commands()
 * plus the flat drawingData() numbers, walked in step by the helpers. The tests cover default
 * settings, ignored widths and types, dash and dot layout, a size limit on far-away end points,
 * and that each apply replaces the line drawn before.
 */
#include "canvas/tools/LineTool.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using canvas::LineTool;
using platform::Point;

namespace {

// Command codes as the tests expect them in commands(): 1 moves, 2 draws a line and 3 draws a
// curve.
constexpr int MOVE = 1, LINE = 2, CURVE = 3;

// The x coordinates of the move/line points of a straight path along y = 0.
std::vector<std::pair<int, double>> horizontalPath(const LineTool& tool) {
    std::vector<std::pair<int, double>> result;
    size_t at = 0;
    for (int command : *tool.commands()) {
        result.emplace_back(command, (*tool.drawingData())[at]);
        at += command == CURVE ? 4 : 2;
    }
    return result;
}

// Centres (move-to x minus the radius) of the dots of a dotted path.
std::vector<double> dotCentres(const LineTool& tool) {
    std::vector<double> centres;
    const auto& commands = *tool.commands();
    const auto& data = *tool.drawingData();
    size_t at = 2; // past the initial move to the start point
    for (size_t i = 1; i < commands.size(); ++i) {
        // Each later move starts one dot's outline, so one centre is recorded per move.
        if (commands[i] == MOVE)
            centres.push_back(data[at] - tool.dotRadius());
        at += commands[i] == CURVE ? 4 : 2;
    }
    return centres;
}

uint32_t renderedPixel(const std::shared_ptr<platform::Sprite>& layer, int x, int y) {
    // A fresh transparent 40 by 20 bitmap on each call, so only what the layer holds now is read;
    // the pixel is ARGB, for example 0xFFFF0000 for opaque red.
    auto bitmap = platform::BitmapData::create(40, 20, true, 0);
    bitmap->draw(*layer);
    return bitmap->getPixel32(x, y);
}

} // namespace

TEST(LineTool, DefaultsAndRejectedSettings) {
    auto tool = LineTool::create();
    EXPECT_EQ(tool->lineWidth(), 4);
    EXPECT_EQ(tool->color(), 0u);
    EXPECT_EQ(tool->alpha(), 1);
    EXPECT_EQ(tool->type(), "solid");
    EXPECT_EQ(tool->mode(), "normal");
    EXPECT_EQ(tool->renderType(), "clickDrag");
    EXPECT_EQ(tool->layerType(), "drawingLayer");
    EXPECT_EQ(tool->dotSpacing(), 8);
    EXPECT_EQ(tool->dotRadius(), 2);

    // Width 3 gives spacing 6 and radius 1.5, twice and half the width, as the defaults 8 and 2
    // are for width 4; the zero, negative and NaN widths after it leave 3 in place.
    tool->setLineWidth(3);
    for (double rejected : {0.0, -2.0, std::nan("")})
        tool->setLineWidth(rejected);
    EXPECT_EQ(tool->lineWidth(), 3);
    EXPECT_EQ(tool->dotSpacing(), 6);
    EXPECT_EQ(tool->dotRadius(), 1.5);

    // Both an absent type and an unknown name leave the type "solid", while an alpha of 1.5 is
    // stored as given.
    for (auto type : {std::optional<std::string>(), std::optional<std::string>("diamond")}) {
        tool->setType(type);
        EXPECT_EQ(tool->type(), "solid");
    }
    tool->setAlpha(1.5);
    EXPECT_EQ(tool->alpha(), 1.5);
}

TEST(LineTool, DashesAreFourWidthsLongAndOnlyTheLastOneIsShortenedToTheEnd) {
    struct Case {
        double width;
        double endX;
        std::vector<std::pair<int, double>> path;
    };
    // At width 1, dashes and gaps are 4 long, starting at 0, 8 and 16. An end at 22 adds nothing
    // because the next dash would start at 24, past it. An end at 18 cuts the third dash to 18.
    // Each path begins with a move to the start point before the first dash's own move.
    const Case cases[] = {
        {1, 20, {{MOVE, 0}, {MOVE, 0}, {LINE, 4}, {MOVE, 8}, {LINE, 12}, {MOVE, 16}, {LINE, 20}}},
        {1, 22, {{MOVE, 0}, {MOVE, 0}, {LINE, 4}, {MOVE, 8}, {LINE, 12}, {MOVE, 16}, {LINE, 20}}},
        {1, 18, {{MOVE, 0}, {MOVE, 0}, {LINE, 4}, {MOVE, 8}, {LINE, 12}, {MOVE, 16}, {LINE, 18}}},
        {1, 0, {{MOVE, 0}, {MOVE, 0}, {LINE, 0}}},
        {2.6, 25, {{MOVE, 0}, {MOVE, 0}, {LINE, 10}}}, // dash and gap 10, not 10.4
        {0.2, 5, {{MOVE, 0}, {MOVE, 0}, {LINE, 0}}},   // dash 0: one empty dash at the start
    };
    auto layer = platform::Sprite::create();
    for (const auto& c : cases) {
        auto tool = LineTool::create(c.width, 0, 1, "dashed");
        tool->apply(layer, Point(0, 0), Point(c.endX, 0));
        auto path = horizontalPath(*tool);
        // Compare only as far as the expected path; the 2.6 case goes on.
        ASSERT_GE(path.size(), c.path.size()) << c.width << " " << c.endX;
        // Truncates to the expected length so that longer paths compare only their first dashes.
        path.resize(c.path.size());
        EXPECT_EQ(path, c.path) << c.width << " " << c.endX;
    }
}

TEST(LineTool, DotsSitAtWholeNumberDistancesAlongTheLine) {
    auto layer = platform::Sprite::create();
    // Width 4 spaces dots 8 apart, so a 20-long line holds dots at 0, 8 and 16, while 24 is past
    // the end.
    auto wide = LineTool::create(4, 0, 1, "dotted");
    wide->apply(layer, Point(0, 0), Point(20, 0));
    EXPECT_EQ(dotCentres(*wide), (std::vector<double>{0, 8, 16}));
    EXPECT_EQ(wide->commands()->size(), 1u + 3 * 9); // start, then per dot a move and eight curves

    // Width 1.3 would space dots 2.6 apart, but the expected centres are 0, 2, 4 and 6, so a
    // 7-long line gets four dots.
    auto thin = LineTool::create(1.3, 0, 1, "dotted");
    thin->apply(layer, Point(0, 0), Point(7, 0));
    auto centres = dotCentres(*thin);
    ASSERT_EQ(centres.size(), 4u);
    for (size_t i = 0; i < centres.size(); ++i)
        EXPECT_NEAR(centres[i], 2.0 * i, 1e-12);

    // Equal points draw one dot, 1 + 9 = 10 commands, and replace the 28 commands from the earlier
    // apply instead of adding to them.
    wide->apply(layer, Point(5, 5), Point(5, 5));
    EXPECT_EQ(wide->commands()->size(), 10u);
}

TEST(LineTool, DotOutlineEndsHalfADegreeShortOfItsStart) {
    auto layer = platform::Sprite::create();
    auto tool = LineTool::create(4, 0, 1, "dotted");
    tool->apply(layer, Point(0, 0), Point(0, 0));
    // With the centre at 0, index 2 is the dot's first x, and indices 4 and 5 are the control
    // point of its first curve.
    const auto& data = *tool->drawingData();
    const double r = 2;
    EXPECT_EQ(data[2], r); // the dot starts at angle 0
    const double lastAnchor = std::atan2(data[data.size() - 1], data[data.size() - 2]) * 180 / M_PI;
    EXPECT_NEAR(lastAnchor, -0.5, 1e-9);
    const double firstControl = std::atan2(data[5], data[4]) * 180 / M_PI;
    EXPECT_NEAR(firstControl, 22, 1e-9);
}

TEST(LineTool, DottedLineWithTooSmallASpacingDrawsOneDotInsteadOfHanging) {
    auto layer = platform::Sprite::create();
    // Spacing 0.6 does not reach a whole step of 1, yet the test expects one dot and a return from
    // apply.
    auto tool = LineTool::create(0.3, 0, 1, "dotted");
    tool->apply(layer, Point(0, 0), Point(100, 0));
    EXPECT_EQ(dotCentres(*tool).size(), 1u);
}

TEST(LineTool, AFarAwayEndPointDoesNotBuildAnUnboundedPath) {
    auto layer = platform::Sprite::create();
    for (const char* type : {"dashed", "dotted"}) {
        auto tool = LineTool::create(1, 0, 1, type);
        // An end point at 1e15 must still give at most two million commands for both patterns.
        tool->apply(layer, Point(0, 0), Point(1e15, 0));
        EXPECT_LE(tool->commands()->size(), 2'000'000u) << type;
    }
}

TEST(LineTool, EachApplyReplacesTheLineOnTheLayer) {
    auto layer = platform::Sprite::create();
    auto tool = LineTool::create(2, 0xFF0000);
    tool->apply(layer, Point(2, 5), Point(30, 5));
    EXPECT_EQ(horizontalPath(*tool), (std::vector<std::pair<int, double>>{{MOVE, 2}, {LINE, 30}}));
    EXPECT_EQ(renderedPixel(layer, 15, 5), 0xFFFF0000u);
    // The second apply removes the first line, so pixel (15, 5) turns transparent.
    tool->apply(layer, Point(2, 15), Point(30, 15));
    EXPECT_EQ(renderedPixel(layer, 15, 5), 0u);
    EXPECT_EQ(renderedPixel(layer, 15, 15), 0xFFFF0000u);
}

TEST(LineTool, DashedCapsReachHalfAWidthBeyondEachDash) {
    auto layer = platform::Sprite::create();
    // Width 2 gives dashes 8 long with gaps of 8, so the dashes start at 4 and 20 and pixel 16
    // lies in a gap.
    auto tool = LineTool::create(2, 0x0000FF, 1, "dashed");
    tool->apply(layer, Point(4, 10), Point(36, 10));
    // Dashes 4-12 and 20-28, with square caps 3-13 and 19-29.
    EXPECT_EQ(renderedPixel(layer, 3, 10), 0xFF0000FFu);
    EXPECT_EQ(renderedPixel(layer, 12, 10), 0xFF0000FFu);
    EXPECT_EQ(renderedPixel(layer, 16, 10), 0u);
    EXPECT_EQ(renderedPixel(layer, 20, 10), 0xFF0000FFu);
}

TEST(LineTool, AToolNeverGivenAValidWidthDrawsNothing) {
    auto layer = platform::Sprite::create();
    // The red rectangle drawn beforehand must be gone even though the zero-width tool records no
    // commands.
    layer->graphics().beginFill(0xFF0000);
    layer->graphics().drawRect(0, 0, 5, 5);
    for (const char* type : {"solid", "dashed", "dotted"}) {
        auto tool = LineTool::create(0, 0, 1, type);
        tool->apply(layer, Point(0, 0), Point(30, 0));
        EXPECT_TRUE(tool->commands()->empty()) << type;
        EXPECT_TRUE(layer->graphics().isEmpty()) << type << ": the layer is still cleared";
    }
}
