/*
 * Checks the canvas tool string constants, their validators, angle conversion and the base
 * BitmapTool. Each constant is compared with its wire string. Each validator meets every value of
 * the four enumerations plus near misses, and must accept exactly its own list and refuse nullopt.
 * A fresh BitmapTool is on the drawing layer with no render type, type or mode and empty command
 * and data lists. setMode falls back to normal for any invalid mode, setType stores anything, and
 * the base apply changes nothing.
 */
#include "canvas/Conversions.h"
#include "canvas/tools/BitmapTool.h"
#include "canvas/tools/BrushType.h"
#include "canvas/tools/LayerType.h"
#include "canvas/tools/LineType.h"
#include "canvas/tools/ShapeType.h"
#include "canvas/tools/ToolMode.h"
#include "canvas/tools/ToolRenderType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

using namespace canvas;

namespace {

using Validator = bool (*)(const std::optional<std::string>&);

// Pairs one validator with the complete list of values it must accept; name only labels failure
// messages.
struct EnumerationCase {
    const char* name;
    Validator valid;
    std::vector<std::string> values;
};

} // namespace

TEST(ToolEnumerations, ConstantsHoldTheirWireStrings) {
    EXPECT_EQ(BrushType::SQUARE, "square");
    EXPECT_EQ(BrushType::ROUND, "round");
    EXPECT_EQ(BrushType::HORIZONTAL_LINE, "horizontal_line");
    EXPECT_EQ(BrushType::VERTICAL_LINE, "vertical_line");
    EXPECT_EQ(BrushType::FORWARD_LINE, "forward_line");
    EXPECT_EQ(BrushType::BACKWARD_LINE, "backward_line");
    EXPECT_EQ(BrushType::DIAMOND, "diamond");
    EXPECT_EQ(LineType::SOLID, "solid");
    EXPECT_EQ(LineType::DASHED, "dashed");
    EXPECT_EQ(LineType::DOTTED, "dotted");
    EXPECT_EQ(ShapeType::RECTANGLE, "rectangle");
    EXPECT_EQ(ShapeType::SQUARE, "square");
    EXPECT_EQ(ShapeType::OVAL, "oval");
    EXPECT_EQ(ShapeType::CIRCLE, "circle");
    EXPECT_EQ(ToolMode::NORMAL, "normal");
    EXPECT_EQ(ToolMode::ERASE, "erase");
    EXPECT_EQ(ToolRenderType::CONTINUOUS, "continuous");
    EXPECT_EQ(ToolRenderType::CLICK_DRAG, "clickDrag");
    EXPECT_EQ(ToolRenderType::SINGLE_CLICK, "singleClick");
    EXPECT_EQ(LayerType::OBJECT_LAYER, "objectLayer");
    EXPECT_EQ(LayerType::DRAWING_LAYER, "drawingLayer");
}

TEST(ToolEnumerations, ValidatorsAcceptExactlyTheirOwnValues) {
    const std::vector<EnumerationCase> cases = {
        {"BrushType",
         BrushType::validType,
         {"square", "round", "horizontal_line", "vertical_line", "forward_line", "backward_line", "diamond"}},
        {"LineType", LineType::validType, {"solid", "dashed", "dotted"}},
        {"ShapeType", ShapeType::validType, {"rectangle", "square", "oval", "circle"}},
        {"ToolMode", ToolMode::validMode, {"normal", "erase"}},
    };
    // Every value of every enumeration, plus near misses, is asked of every validator.
    std::vector<std::string> everything = {"Diamond",  "DIAMOND", "diamond ", " square",
                                           "multiply", "add",     ""};
    // Pooling every list means each validator also meets the other enumerations' values and must
    // refuse those not in its own list.
    for (const auto& c : cases)
        everything.insert(everything.end(), c.values.begin(), c.values.end());

    for (const auto& c : cases) {
        EXPECT_FALSE(c.valid(std::nullopt)) << c.name;
        for (const auto& candidate : everything) {
            // The expected answer is membership in the validator's own list, so "square" is
            // expected to pass both BrushType and ShapeType.
            const bool member = std::find(c.values.begin(), c.values.end(), candidate) != c.values.end();
            EXPECT_EQ(c.valid(candidate), member) << c.name << " with \"" << candidate << "\"";
        }
    }
    // "square" belongs to two enumerations.
    EXPECT_TRUE(BrushType::validType("square"));
    EXPECT_TRUE(ShapeType::validType("square"));
}

TEST(Conversions, RadiansAndDegreesAreExactAtPi) {
    // These use exact equality: 180 degrees gives exactly pi, and pi/4 gives exactly 45. Only -90
    // is compared with a tolerance.
    EXPECT_EQ(Conversions::radians(180), std::numbers::pi);
    EXPECT_EQ(Conversions::degrees(std::numbers::pi), 180);
    EXPECT_EQ(Conversions::radians(0), 0);
    EXPECT_EQ(Conversions::degrees(std::numbers::pi / 4), 45);
    EXPECT_DOUBLE_EQ(Conversions::radians(-90), -std::numbers::pi / 2);
}

TEST(BitmapTool, FreshToolIsAnEmptyDrawingLayerToolWithNullSettings) {
    auto tool = BitmapTool::create();
    // The layer type is set at creation, while render type, type and mode stay null until they are
    // set.
    EXPECT_EQ(tool->layerType(), "drawingLayer");
    EXPECT_EQ(tool->renderType(), std::nullopt);
    EXPECT_EQ(tool->type(), std::nullopt);
    EXPECT_EQ(tool->mode(), std::nullopt);
    EXPECT_TRUE(tool->commands()->empty());
    EXPECT_TRUE(tool->drawingData()->empty());
}

TEST(BitmapTool, ModeKeepsOnlyValidModesAndFallsBackToNormal) {
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"erase", "erase"},     {"normal", "normal"}, {"ERASE", "normal"}, {"Erase", "normal"},
        {"multiply", "normal"}, {"screen", "normal"}, {"", "normal"},      {std::nullopt, "normal"},
    };
    auto tool = BitmapTool::create();
    for (const auto& [input, expected] : cases) {
        // Resetting to erase before each input makes a fallback visible. For example "ERASE" must
        // yield normal, not a leftover erase.
        tool->setMode("erase");
        tool->setMode(input);
        EXPECT_EQ(tool->mode(), expected) << "input " << input.value_or("<null>");
    }
}

TEST(BitmapTool, BaseTypeSetterStoresAnythingIncludingNull) {
    auto tool = BitmapTool::create();
    for (const std::optional<std::string>& value :
         {std::optional<std::string>("diamond"), std::optional<std::string>("no such type"),
          std::optional<std::string>(""), std::optional<std::string>()}) {
        // The base setter does no validation, so an unknown name, an empty string and nullopt all
        // round-trip unchanged.
        tool->setType(value);
        EXPECT_EQ(tool->type(), value);
    }
}

TEST(BitmapTool, BaseApplyChangesNothing) {
    auto tool = BitmapTool::create();
    tool->setMode("erase");
    // Both overloads run on a null target. They must leave the lists empty and the mode at erase.
    tool->apply(nullptr, {1, 2}, platform::Point{3, 4});
    tool->apply(nullptr, {1, 2});
    EXPECT_TRUE(tool->commands()->empty());
    EXPECT_TRUE(tool->drawingData()->empty());
    EXPECT_EQ(tool->mode(), "erase");
}
