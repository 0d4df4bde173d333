#pragma once

#include "CanvasTestSupport.h"
#include "canvas/Text.h"
#include "canvas/tools/TextSettings.h"
#include "platform/text/Font.h"
#include "platform/text/TextFormat.h"

#include <memory>
#include <vector>

namespace canvastest {

// Settings for text boxes: an embedded DejaVu Sans, black, size pixels, with the
// given background and border colours (-1 for none).
inline std::shared_ptr<canvas::TextSettings> textSettings(int32_t background = -1, int32_t border = -1,
                                                          double size = 14.0) {
    auto font = platform::Font::createFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                               platform::FontType::EMBEDDED, "Canvas Text");
    platform::Font::registerFont(font);
    return canvas::TextSettings::create(font, platform::TextFormat::create(std::nullopt, size, 0x000000u),
                                        background, border);
}

// The text boxes on the scene's object layer (the container's top child), bottom first.
inline std::vector<std::shared_ptr<canvas::Text>> boxesOn(StageWithCanvas& scene) {
    std::vector<std::shared_ptr<canvas::Text>> boxes;
    auto box = scene.container();
    auto layer = std::dynamic_pointer_cast<platform::Sprite>(box->getChildAt(box->numChildren() - 1));
    for (int32_t i = 0; i < layer->numChildren(); ++i)
        if (auto text = std::dynamic_pointer_cast<canvas::Text>(layer->getChildAt(i)))
            boxes.push_back(text);
    return boxes;
}

} // namespace canvastest
