// Flood fill and colour sampling of DrawingCanvas.
#include "canvas/DrawingCanvas.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/GradientGlowFilter.h"
#include "platform/core/NumberConversions.h"
#include "platform/geom/ColorTransform.h"

#include <variant>

namespace canvas {

namespace {

std::shared_ptr<platform::GradientGlowFilter> edgeGlow(uint32_t color, double outerAlpha, int32_t strength,
                                                       bool knockout) {
    return platform::GradientGlowFilter::create(
        0.0, 90.0, std::vector<uint32_t>{color, color}, std::vector<double>{0, outerAlpha},
        std::vector<double>{0, 255}, 2.0, 2.0, static_cast<double>(strength),
        platform::BitmapFilterQuality::HIGH, std::string(platform::BitmapFilterType::FULL), knockout);
}

} // namespace

void DrawingCanvas::fill(const platform::Point& point, uint32_t color, bool useEntireCanvas,
                         bool useAdvancedFill, int32_t smoothStrength) {
    if (!_bmp->rect().containsPoint(point))
        return;
    if (color < 0x1000000)
        color |= 0xFF000000;
    const uint32_t a = color >> 24;

    std::shared_ptr<platform::BitmapData> src;
    if (useEntireCanvas) {
        object_layer->setVisible(false);
        src = drawing(true);
        object_layer->setVisible(true);
    } else {
        src = _bmp->clone();
    }
    auto untouched = src->clone();
    src->floodFill(platform::toInt32(point.x), platform::toInt32(point.y), color);
    auto compared = src->compare(*untouched);
    if (auto* changed = std::get_if<std::shared_ptr<platform::BitmapData>>(&compared)) {
        auto diff = *changed;
        auto mask = diff->clone();
        if (!useAdvancedFill) {
            platform::ColorTransform ct(1, 1, 1, 0, 0, 0, 0, a);
            ct.setColor(color);
            diff->colorTransform(diff->rect(), ct);
        } else {
            const double b = a / 255.0;
            diff->applyFilter(*diff, diff->rect(), platform::Point(0, 0),
                              *edgeGlow(color, b, smoothStrength, true));
            mask->applyFilter(*diff, diff->rect(), platform::Point(0, 0),
                              *edgeGlow(color, 0, smoothStrength, false));
        }
        _bmp->copyPixels(*diff, diff->rect(), platform::Point(0, 0), mask.get(), platform::Point(0, 0), true);
        diff->dispose();
        mask->dispose();
    }
    src->dispose();
    untouched->dispose();
    if (_maxHistoryLength != 0)
        writeToHistory();
}

uint32_t DrawingCanvas::getColorAtPoint(const platform::Point& point, bool useEntireCanvas) {
    if (!_bmp->rect().containsPoint(point))
        return 0;
    const int32_t x = platform::toInt32(point.x);
    const int32_t y = platform::toInt32(point.y);
    if (useEntireCanvas) {
        auto picture = drawing(false);
        const uint32_t result = picture->getPixel32(x, y);
        picture->dispose();
        return result;
    }
    return _bmp->getPixel32(x, y);
}

} // namespace canvas
