#pragma once

#include <cstdint>

namespace platform {

// Per-channel colour adjustment: each channel becomes value · multiplier + offset,
// clamped to 0..255 when applied. Offsets are in channel units (-255..255).
struct ColorTransform {
    double redMultiplier = 1;
    double greenMultiplier = 1;
    double blueMultiplier = 1;
    double alphaMultiplier = 1;
    double redOffset = 0;
    double greenOffset = 0;
    double blueOffset = 0;
    double alphaOffset = 0;

    ColorTransform() = default;
    ColorTransform(double rm, double gm, double bm, double am, double ro = 0, double go = 0, double bo = 0,
                   double ao = 0)
        : redMultiplier(rm), greenMultiplier(gm), blueMultiplier(bm), alphaMultiplier(am), redOffset(ro),
          greenOffset(go), blueOffset(bo), alphaOffset(ao) {}

    // The colour 0xRRGGBB made of the three offsets.
    uint32_t color() const;
    // Tints everything to one colour: the RGB multipliers become 0 and the offsets
    // the colour's channels; alpha is untouched.
    void setColor(uint32_t rgb);
    // Appends second: the result applies this transform, then second.
    void concat(const ColorTransform& second);
    bool isIdentity() const {
        return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
               redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
    }
    // Applies the transform to one 0xAARRGGBB pixel (not premultiplied).
    uint32_t applyToArgb(uint32_t argb) const;
    bool operator==(const ColorTransform&) const = default;
};

} // namespace platform
