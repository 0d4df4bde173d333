/*
 * Tests the option tools: FillBucketTool defaults and stored values, the layer and render types of
 * the text and selection tools, and TextSettings. Fonts all come from one DejaVu file, while the
 * tests pass in the type and name they need. TextSettings tests check that the font's name is
 * written into the shared text format, that the embedded flag follows the font type, and what a
 * clone shares with its source.
 */
#include "canvas/tools/FillBucketTool.h"
#include "canvas/tools/SelectionTool.h"
#include "canvas/tools/TextSettings.h"
#include "canvas/tools/TextTool.h"
#include "platform/text/Font.h"
#include "platform/text/TextFormat.h"

#include <gtest/gtest.h>

using namespace canvas;

namespace {

const std::string FONT_DIR = "/usr/share/fonts/truetype/dejavu/";

// The file is always the same one; only the font type and the name given here differ between
// calls.
std::shared_ptr<platform::Font> font(const std::string& type, const std::string& name) {
    return platform::Font::createFromFile(FONT_DIR + "DejaVuSans.ttf", type, name);
}

} // namespace

TEST(FillBucketTool, DefaultsAndStoresEveryOptionUnchecked) {
    auto tool = FillBucketTool::create(0x00FF00);
    EXPECT_EQ(tool->fillColor(), 0x00FF00u);
    EXPECT_FALSE(tool->useEntireCanvas());
    EXPECT_TRUE(tool->useAdvancedFill());
    EXPECT_EQ(tool->smoothStrength(), 8);
    EXPECT_EQ(tool->layerType(), "drawingLayer");
    EXPECT_EQ(tool->renderType(), "singleClick");
    // A negative strength and a colour with alpha bits set are both stored exactly, with no
    // clamping.
    tool->setSmoothStrength(-3);
    tool->setFillColor(0xFFFFFFFF);
    EXPECT_EQ(tool->smoothStrength(), -3);
    EXPECT_EQ(tool->fillColor(), 0xFFFFFFFFu);
}

TEST(ObjectLayerTools, WorkOnTheObjectLayerWithSingleClicks) {
    // A TextTool made without settings reports none.
    auto text = TextTool::create(nullptr);
    EXPECT_EQ(text->textSettings(), nullptr);
    auto selection = SelectionTool::create();
    // Both tools are checked through the ITool interface, so the shared answers come from their
    // overrides.
    for (const ITool* tool :
         {static_cast<const ITool*>(text.get()), static_cast<const ITool*>(selection.get())}) {
        EXPECT_EQ(tool->layerType(), "objectLayer");
        EXPECT_EQ(tool->renderType(), "singleClick");
    }
}

TEST(TextSettings, FormatFollowsTheFontNameAndColoursDefaultToNone) {
    auto format = platform::TextFormat::create("Whatever", 12);
    auto settings = TextSettings::create(font(platform::FontType::EMBEDDED, "Brovela Sans"), format);
    // A colour of -1 stands for no background and no border.
    EXPECT_EQ(settings->backgroundColor(), -1);
    EXPECT_EQ(settings->borderColor(), -1);
    // The format was created with the font "Whatever", and building the settings renamed it to the
    // font's name.
    EXPECT_EQ(format->font(), "Brovela Sans");
    EXPECT_EQ(settings->textFormat(), format);
}

TEST(TextSettings, EmbeddedFlagFollowsTheFontType) {
    // Only the device font type is expected to be not embedded.
    const std::pair<const char*, bool> cases[] = {
        {platform::FontType::DEVICE, false},
        {platform::FontType::EMBEDDED, true},
        {platform::FontType::EMBEDDED_CFF, true},
    };
    for (const auto& [type, embedded] : cases) {
        auto settings = TextSettings::create(font(type, "F"), platform::TextFormat::create());
        EXPECT_EQ(settings->embeddedFont(), embedded) << type;
    }
}

TEST(TextSettings, CloneSharesFontAndFormatButNotColours) {
    auto settings = TextSettings::create(font(platform::FontType::DEVICE, "First"),
                                         platform::TextFormat::create(), 0x112233, 0x445566);
    // The clone is a separate object holding the same font and format pointers but its own colour
    // values, so setting the copy's background leaves the original's unchanged.
    auto copy = settings->clone();
    EXPECT_NE(copy, settings);
    EXPECT_EQ(copy->font(), settings->font());
    EXPECT_EQ(copy->textFormat(), settings->textFormat());
    EXPECT_EQ(copy->backgroundColor(), 0x112233);
    EXPECT_EQ(copy->borderColor(), 0x445566);
    copy->setBackgroundColor(-1);
    EXPECT_EQ(settings->backgroundColor(), 0x112233);

    // The new font renames the shared format, which the copy also sees, but the embedded flag
    // changes only on the settings whose font was set.
    settings->setFont(font(platform::FontType::EMBEDDED, "Second"));
    EXPECT_EQ(copy->textFormat()->font(), "Second");
    EXPECT_TRUE(settings->embeddedFont());
    EXPECT_FALSE(copy->embeddedFont());
}
