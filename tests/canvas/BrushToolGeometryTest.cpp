/*
 * Checks the exact vertices BrushTool appends for each tip type. apply with a null layer only
 * extends commands() and drawingData(), so applyAndCollect reads just the new tail. Each shape is
 * one move-to followed by line-tos, with one x,y pair per command. One point gives the tip's
 * outline, and two points give a hull around both tips. The hull's vertex order follows the point
 * order, the diamond rule and, for slanted lines, the angle. Settings defaults, clamping and
 * resetTool are checked at the end.
 */
#include "canvas/tools/BrushTool.h"
#include "canvas/tools/BrushType.h"

#include <gtest/gtest.h>

#include <sstream>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using canvas::BrushTool;
using platform::Point;

namespace {

using Vertices = std::vector<Point>;

// The vertices that one apply appends, checked to start with a move-to and
// continue with line-tos only.
Vertices applyAndCollect(BrushTool& brush, Point first, std::optional<Point> second = std::nullopt) {
    // The lists accumulate across calls, so their sizes before the call mark where this apply's
    // output begins.
    const size_t commandsBefore = brush.commands()->size();
    const size_t dataBefore = brush.drawingData()->size();
    brush.apply(nullptr, first, second);
    const auto& commands = *brush.commands();
    const auto& data = *brush.drawingData();
    // Every command owns exactly one x,y pair, so the data grows by twice the number of new
    // commands.
    EXPECT_EQ(data.size() - dataBefore, 2 * (commands.size() - commandsBefore));
    Vertices vertices;
    for (size_t i = commandsBefore; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i], i == commandsBefore ? 1 : 2) << "command " << i;
        vertices.push_back(
            {data[dataBefore + 2 * (i - commandsBefore)], data[dataBefore + 2 * (i - commandsBefore) + 1]});
    }
    return vertices;
}

std::string describe(const Vertices& vertices) {
    // A stream rather than string concatenation: GCC 12 at -O3 reports a false
    // -Wrestrict overlap in the chained std::string additions.
    std::ostringstream text;
    for (const auto& v : vertices)
        text << "(" << std::to_string(v.x) << ", " << std::to_string(v.y) << ") ";
    return text.str();
}

struct ShapeCase {
    const char* name;
    double size;
    std::string type;
    Point first;
    std::optional<Point> second;
    Vertices expected;
};

// Each case gets a fresh brush with colour 0, alpha 1 and blur 0, so one case's lists never carry
// into the next.
void expectShapes(const std::vector<ShapeCase>& cases) {
    for (const auto& c : cases) {
        auto brush = BrushTool::create(c.size, 0, 1, 0, c.type);
        const Vertices got = applyAndCollect(*brush, c.first, c.second);
        EXPECT_EQ(got, c.expected) << c.name << ": got " << describe(got);
    }
}

} // namespace

// A square of 8 at (10, 20) is its ±4 box, closed back to its start in five vertices. For size 5
// the corner starts at 10 - 2.5 = 7.5 and the side is 2 * int(2.5) = 4, reaching 11.5. The line
// tips are half their size long, so 32 gives ±16 with a thickness of 2 * int(32 / 16) = 4. The
// slanted tips are one unit wide.
TEST(BrushToolGeometry, SinglePointTipsOfEveryType) {
    expectShapes({
        {"round dot", 8, "round", {10, 20}, std::nullopt, {{10, 20}, {11, 21}}},
        {"square 8", 8, "square", {10, 20}, std::nullopt, {{6, 16}, {14, 16}, {14, 24}, {6, 24}, {6, 16}}},
        {"square 5 spans 2*int(2.5)",
         5,
         "square",
         {10, 10},
         std::nullopt,
         {{7.5, 7.5}, {11.5, 7.5}, {11.5, 11.5}, {7.5, 11.5}, {7.5, 7.5}}},
        {"horizontal_line 32",
         32,
         "horizontal_line",
         {0, 0},
         std::nullopt,
         {{-16, -2}, {16, -2}, {16, 2}, {-16, 2}, {-16, -2}}},
        {"vertical_line 32",
         32,
         "vertical_line",
         {0, 0},
         std::nullopt,
         {{-2, -16}, {2, -16}, {2, 16}, {-2, 16}, {-2, -16}}},
        {"forward_line 8",
         8,
         "forward_line",
         {0, 0},
         std::nullopt,
         {{3, -4}, {4, -4}, {-3, 4}, {-4, 4}, {3, -4}}},
        {"backward_line 8",
         8,
         "backward_line",
         {0, 0},
         std::nullopt,
         {{-3, -4}, {-4, -4}, {3, 4}, {4, 4}, {-3, -4}}},
        {"diamond 8",
         8,
         "diamond",
         {100, 50},
         std::nullopt,
         {{100, 46}, {104, 50}, {100, 54}, {96, 50}, {100, 46}}},
    });
}

// For horizontal_line 8 the row starts at 10 - 8/16 = 9.5, and the rounded thickness of 0 keeps
// every y at 9.5. For square 1.5 all vertices sit at 10 - 0.75 = 9.25, because int(0.75) = 0. The
// segment uses the real ±0.5.
TEST(BrushToolGeometry, ThinRectangleTipsHaveZeroThicknessAtASinglePoint) {
    // 2*int(size/16) is 0 below size 16 (and 2*int(size/2) below size 2), while
    // the two-point shapes keep the real half thickness.
    expectShapes({
        {"horizontal_line 8",
         8,
         "horizontal_line",
         {10, 10},
         std::nullopt,
         {{6, 9.5}, {14, 9.5}, {14, 9.5}, {6, 9.5}, {6, 9.5}}},
        {"vertical_line 8",
         8,
         "vertical_line",
         {10, 10},
         std::nullopt,
         {{9.5, 6}, {9.5, 6}, {9.5, 14}, {9.5, 14}, {9.5, 6}}},
        {"square 1.5",
         1.5,
         "square",
         {10, 10},
         std::nullopt,
         {{9.25, 9.25}, {9.25, 9.25}, {9.25, 9.25}, {9.25, 9.25}, {9.25, 9.25}}},
        {"horizontal_line 8 segment",
         8,
         "horizontal_line",
         {0, 0},
         Point{10, 0},
         {{-4, -0.5}, {6, -0.5}, {14, -0.5}, {14, 0.5}, {4, 0.5}, {-4, 0.5}, {-4, -0.5}}},
    });
}

// A rectangular segment is a six-corner hull closed in seven vertices. When the two points are
// level, the full half size of 2.5 is used instead of the rounded one. Equal points repeat
// corners. A vertical_line of 16 has a half thickness of 1 and a half length of 8.
TEST(BrushToolGeometry, RectangleRowsFollowTheOrderedPoints) {
    expectShapes({
        {"square swapped, L.y < R.y",
         8,
         "square",
         {10, 20},
         Point{0, 0},
         {{4, -4}, {14, 16}, {14, 24}, {6, 24}, {-4, 4}, {-4, -4}, {4, -4}}},
        {"square level uses the full half size",
         5,
         "square",
         {10, 10},
         Point{20, 10},
         {{7.5, 7.5}, {17.5, 7.5}, {22.5, 7.5}, {22.5, 12.5}, {12.5, 12.5}, {7.5, 12.5}, {7.5, 7.5}}},
        {"square rising",
         8,
         "square",
         {0, 10},
         Point{10, 0},
         {{-4, 6}, {6, -4}, {14, -4}, {14, 4}, {4, 14}, {-4, 14}, {-4, 6}}},
        {"square equal points take the second row",
         8,
         "square",
         {5, 5},
         Point{5, 5},
         {{1, 1}, {1, 1}, {9, 1}, {9, 9}, {9, 9}, {1, 9}, {1, 1}}},
        {"vertical_line equal x keeps the given order",
         16,
         "vertical_line",
         {0, 10},
         Point{0, 0},
         {{-1, 2}, {-1, -8}, {1, -8}, {1, 8}, {1, 18}, {-1, 18}, {-1, 2}}},
    });
}

// The angle is measured from straight down: 0 is down, 90 is level and 180 is up. It picks one of
// three vertex rows, and the rows differ in length: forward rows run to 7 or 8 vertices and
// backward rows to 6. In the folding cases a vertex repeats or doubles back.
TEST(BrushToolGeometry, SlantedRowsFollowTheAngleFromStraightDown) {
    expectShapes({
        {"forward level (90, middle row)",
         8,
         "forward_line",
         {0, 0},
         Point{10, 0},
         {{-4, 4}, {3, -4}, {13, -4}, {14, -4}, {7, 4}, {-3, 4}, {-4, 4}}},
        {"backward level (90, middle row)",
         8,
         "backward_line",
         {0, 0},
         Point{10, 0},
         {{-4, -4}, {-3, -4}, {7, -4}, {14, 4}, {13, 4}, {3, 4}}},
        {"forward straight down (0, last row)",
         8,
         "forward_line",
         {0, 0},
         Point{0, 10},
         {{-4, 4}, {3, -4}, {4, -4}, {4, 6}, {-3, 14}, {-4, 14}, {-3, 4}, {-4, 4}}},
        {"forward equal points (0, last row)",
         8,
         "forward_line",
         {0, 0},
         Point{0, 0},
         {{-4, 4}, {3, -4}, {4, -4}, {4, -4}, {-3, 4}, {-4, 4}, {-3, 4}, {-4, 4}}},
        {"backward equal points (0, first row)",
         8,
         "backward_line",
         {0, 0},
         Point{0, 0},
         {{-4, -4}, {-3, -4}, {4, 4}, {4, 4}, {3, 4}, {-4, -4}}},
        {"forward down-right diagonal (45, last row)",
         8,
         "forward_line",
         {0, 0},
         Point{10, 10},
         {{-4, 4}, {3, -4}, {4, -4}, {14, 6}, {7, 14}, {6, 14}, {-3, 4}, {-4, 4}}},
        {"backward down-right diagonal (45, first row folds)",
         8,
         "backward_line",
         {0, 0},
         Point{10, 10},
         {{-4, -4}, {-3, -4}, {4, 4}, {14, 14}, {13, 14}, {6, 6}}},
        {"forward up-right diagonal (135, first row folds)",
         8,
         "forward_line",
         {0, 10},
         Point{10, 0},
         {{-4, 14}, {6, 4}, {13, -4}, {14, -4}, {4, 6}, {-3, 14}, {-4, 14}}},
        {"backward straight up (180, last row)",
         8,
         "backward_line",
         {0, 10},
         Point{0, 0},
         {{-4, 6}, {-4, -4}, {-3, -4}, {4, 4}, {4, 14}, {3, 14}}},
        {"backward between 45 and 90 (middle row)",
         8,
         "backward_line",
         {0, 0},
         Point{10, 2},
         {{-4, -4}, {-3, -4}, {7, -2}, {14, 6}, {13, 6}, {3, 4}}},
    });
}

// A NaN coordinate makes the angle NaN. Every comparison on it is then false, so the choice falls
// through to the last row.
TEST(BrushToolGeometry, NanAngleTakesTheLastSlantedRow) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const std::string type : {"forward_line", "backward_line"}) {
        auto brush = BrushTool::create(8, 0, 1, 0, type);
        const Vertices got = applyAndCollect(*brush, {nan, 0}, Point{10, 0});
        // Only the row length tells the rows apart when the coordinates are NaN.
        EXPECT_EQ(got.size(), type == "forward_line" ? 8u : 6u) << type;
    }
}

// The diamond takes the horizontal rule when |dx| > |dy| and the vertical rule otherwise, so the
// tie (5, -5) goes vertical. Its vertices are ordered by x or by y, so reversing the two points
// gives the same outline.
TEST(BrushToolGeometry, DiamondChoosesHorizontalOrVerticalRule) {
    expectShapes({
        {"horizontal rule",
         8,
         "diamond",
         {100, 50},
         Point{110, 53},
         {{100, 46}, {110, 49}, {114, 53}, {110, 57}, {100, 54}, {96, 50}, {100, 46}}},
        {"vertical rule",
         8,
         "diamond",
         {100, 50},
         Point{103, 60},
         {{104, 50}, {107, 60}, {103, 64}, {99, 60}, {96, 50}, {100, 46}, {104, 50}}},
        {"vertical rule upwards swaps T and B",
         8,
         "diamond",
         {103, 60},
         Point{100, 50},
         {{104, 50}, {107, 60}, {103, 64}, {99, 60}, {96, 50}, {100, 46}, {104, 50}}},
        {"a tie takes the vertical rule",
         8,
         "diamond",
         {0, 0},
         Point{5, -5},
         {{9, -5}, {4, 0}, {0, 4}, {-4, 0}, {1, -5}, {5, -9}, {9, -5}}},
        {"equal points take the vertical rule with T the second",
         8,
         "diamond",
         {0, 0},
         Point{0, 0},
         {{4, 0}, {4, 0}, {0, 4}, {-4, 0}, {-4, 0}, {0, -4}, {4, 0}}},
        {"horizontal rule leftwards orders by x",
         8,
         "diamond",
         {110, 53},
         Point{100, 50},
         {{100, 46}, {110, 49}, {114, 53}, {110, 57}, {100, 54}, {96, 50}, {100, 46}}},
    });
}

// A round segment is just its two points, left in the order they were given. The caps come from
// the line style when drawn.
TEST(BrushToolGeometry, RoundSegmentKeepsTheGivenOrder) {
    expectShapes({{"round segment", 8, "round", {10, 0}, Point{0, 5}, {{10, 0}, {0, 5}}}});
}

// The press adds 5 commands (10 values) and the move adds 7 (14 values), 24 values in all. Values
// 10 and 11 are therefore the move-to that opens the second shape.
TEST(BrushToolGeometry, PressThenMovesAppendInCallOrder) {
    auto brush = BrushTool::create(8, 0, 1, 0, "diamond");
    applyAndCollect(*brush, {100, 50});
    applyAndCollect(*brush, {100, 50}, Point{110, 53});
    const std::vector<int32_t> commands = {1, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(*brush->commands(), commands);
    EXPECT_EQ(brush->drawingData()->size(), 24u);
    EXPECT_EQ(brush->drawingData()->at(10), 100); // the segment starts again at (100, 46)
    EXPECT_EQ(brush->drawingData()->at(11), 46);
}

TEST(BrushToolGeometry, HugeSizesWrapTheDoubledIntegerInsteadOfOverflowing) {
    // int(half size) is 2^30 here; doubled as a 32-bit integer it wraps to -2^31.
    auto brush = BrushTool::create(2147483648.0, 0, 1, 0, "square");
    const Vertices got = applyAndCollect(*brush, {0, 0});
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[1].x, -1073741824.0 - 2147483648.0);
}

// The defaults are size 4, colour 0, alpha 1, blur 0, type square, mode normal, render type
// continuous and layer drawingLayer.
TEST(BrushToolSettings, ConstructorAndSettersFallBackAndClamp) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto brush = BrushTool::create();
    EXPECT_EQ(brush->size(), 4);
    EXPECT_EQ(brush->color(), 0u);
    EXPECT_EQ(brush->alpha(), 1);
    EXPECT_EQ(brush->blur(), 0);
    EXPECT_EQ(brush->type(), "square");
    EXPECT_EQ(brush->mode(), "normal");
    EXPECT_EQ(brush->renderType(), "continuous");
    EXPECT_EQ(brush->layerType(), "drawingLayer");

    // setSize ignores zero, negative and NaN sizes, keeping 8.
    brush->setSize(8);
    for (double ignored : {0.0, -3.0, nan}) {
        brush->setSize(ignored);
        EXPECT_EQ(brush->size(), 8) << ignored;
    }
    // The derived sizes move with the size: a single square tip of 8 is 8 wide.
    const Vertices tip = applyAndCollect(*brush, {0, 0});
    EXPECT_EQ(tip.front(), (Point{-4, -4}));

    const std::vector<std::pair<double, double>> alphas = {{1.5, 1}, {-0.2, 0}, {0.25, 0.25}, {1, 1}, {0, 0}};
    // Alpha is clamped to 0..1. NaN fails both bounds and is stored as it is, and the same holds
    // for blur below.
    for (auto [in, out] : alphas) {
        brush->setAlpha(in);
        EXPECT_EQ(brush->alpha(), out) << in;
    }
    brush->setAlpha(nan);
    EXPECT_TRUE(std::isnan(brush->alpha()));

    const std::vector<std::pair<double, double>> blurs = {{-3, 0}, {0, 0}, {4, 4}};
    for (auto [in, out] : blurs) {
        brush->setBlur(in);
        EXPECT_EQ(brush->blur(), out) << in;
    }
    brush->setBlur(nan);
    EXPECT_TRUE(std::isnan(brush->blur()));

    brush->setColor(0xFFFFFFFF);
    EXPECT_EQ(brush->color(), 0xFFFFFFFFu);

    // An unknown name, a case variant, an empty string or no value all reset the type to square,
    // not to the previous type.
    for (const std::optional<std::string>& bad :
         {std::optional<std::string>("ROUND"), std::optional<std::string>(""),
          std::optional<std::string>()}) {
        brush->setType("diamond");
        brush->setType(bad);
        EXPECT_EQ(brush->type(), "square");
    }
    brush->setType("backward_line");
    EXPECT_EQ(brush->type(), "backward_line");
}

// Unlike setSize, the constructor stores NaN for a bad size, and the tip coordinates become NaN as
// a result. The mode argument is still kept.
TEST(BrushToolSettings, InvalidConstructorSizeLeavesSizesNaN) {
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        auto brush = BrushTool::create(bad, 0, 1, 0, "diamond", "erase");
        EXPECT_TRUE(std::isnan(brush->size())) << bad;
        EXPECT_EQ(brush->mode(), "erase");
        const Vertices tip = applyAndCollect(*brush, {0, 0});
        EXPECT_TRUE(std::isnan(tip[0].y)) << bad;
    }
}

// Vertices already appended keep the size they were made with: the first tip's top y stays -4,
// while the new size-2 diamond starts at (0, -1).
TEST(BrushToolSettings, SizeChangeAffectsOnlyLaterShapes) {
    auto brush = BrushTool::create(8, 0, 1, 0, "diamond");
    applyAndCollect(*brush, {0, 0});
    brush->setSize(2);
    const Vertices later = applyAndCollect(*brush, {0, 0});
    EXPECT_EQ(later.front(), (Point{0, -1}));
    EXPECT_EQ(brush->drawingData()->at(1), -4); // the first tip keeps its size
}

// resetTool swaps in new empty lists instead of clearing the old ones. Earlier holders still see
// the press tip (5 commands, 10 values), and every setting stays as it was.
TEST(BitmapTool, ResetToolStartsNewListsAndKeepsTheSettings) {
    auto brush = BrushTool::create(8, 0xFF0000, 0.5, 2, "diamond", "erase");
    brush->apply(nullptr, {1, 1});
    auto oldCommands = brush->commands();
    auto oldData = brush->drawingData();
    brush->resetTool();
    EXPECT_TRUE(brush->commands()->empty());
    EXPECT_TRUE(brush->drawingData()->empty());
    EXPECT_NE(brush->commands(), oldCommands);
    EXPECT_NE(brush->drawingData(), oldData);
    EXPECT_EQ(oldCommands->size(), 5u);
    EXPECT_EQ(oldData->size(), 10u);
    EXPECT_EQ(brush->type(), "diamond");
    EXPECT_EQ(brush->mode(), "erase");
    EXPECT_EQ(brush->renderType(), "continuous");
    EXPECT_EQ(brush->size(), 8);
}
