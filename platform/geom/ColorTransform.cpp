/*
 * Applies colour transforms channel by channel. The offsets double as a tint colour, concat merges
 * two transforms into one by composing their linear formulas, and applyToArgb runs one pixel
 * through all four channels with clamping.
 */
#include "platform/geom/ColorTransform.h"

#include "platform/core/NumberConversions.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

uint32_t channelFromOffset(double offset) {
    // Keeps only the low byte of the integer offset, so an offset of 300 reads back as 44 in
    // color().
    return static_cast<uint32_t>(toInt32(offset)) & 0xFF;
}

uint32_t transformChannel(uint32_t value, double multiplier, double offset) {
    double v = value * multiplier + offset;
    // Negative results and NaN both return 0 here; for example, 100 · 0.5 − 60 = −10 gives 0.
    // Above zero, 200 · 1.5 = 300 is capped to 255 and 50.7 is floored to 50.
    if (!(v > 0))
        return 0;
    return static_cast<uint32_t>(std::min(255.0, std::floor(v)));
}

} // namespace

uint32_t ColorTransform::color() const {
    return (channelFromOffset(redOffset) << 16) | (channelFromOffset(greenOffset) << 8) |
           channelFromOffset(blueOffset);
}

void ColorTransform::setColor(uint32_t rgb) {
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
}

void ColorTransform::concat(const ColorTransform& s) {
    // (v·m1 + o1)·m2 + o2 = v·(m1·m2) + (o1·m2 + o2)
    redOffset = redOffset * s.redMultiplier + s.redOffset;
    greenOffset = greenOffset * s.greenMultiplier + s.greenOffset;
    blueOffset = blueOffset * s.blueMultiplier + s.blueOffset;
    alphaOffset = alphaOffset * s.alphaMultiplier + s.alphaOffset;
    redMultiplier *= s.redMultiplier;
    greenMultiplier *= s.greenMultiplier;
    blueMultiplier *= s.blueMultiplier;
    alphaMultiplier *= s.alphaMultiplier;
}

uint32_t ColorTransform::applyToArgb(uint32_t argb) const {
    uint32_t a = transformChannel(argb >> 24, alphaMultiplier, alphaOffset);
    uint32_t r = transformChannel((argb >> 16) & 0xFF, redMultiplier, redOffset);
    uint32_t g = transformChannel((argb >> 8) & 0xFF, greenMultiplier, greenOffset);
    uint32_t b = transformChannel(argb & 0xFF, blueMultiplier, blueOffset);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

} // namespace platform
