#pragma once

#include "platform/bitmap/BitmapFilter.h"

#include <array>
#include <cstdint>
#include <vector>

// The pixel work shared by the blur, shadow and glow filters.
namespace platform::filterKernels {

// The reach in pixels of `passes` box blurs of width `box` (fractional widths
// are allowed; a width of 1 or less, or NaN, does not blur; widths above 255
// blur as 255).
int32_t blurReach(double box, int32_t passes);

// Box-blurs all four channels of a premultiplied ARGB32 image surface in place,
// `passes` times, with boxes boxX wide and boxY high (device pixels), as
// boxBlur::blurPlane blurs each channel. Only the pixels within reach of the
// content are touched.
void blurSurface(cairo_surface_t* surface, double boxX, double boxY, int32_t passes);

// A glow or a shadow: the object's alpha (inverted for inner ones) is blurred,
// moved by the offset, multiplied by strength and looked up in `palette`, which
// gives for each resulting alpha 0..255 the premultiplied pixel to paint.
struct GlowSpec {
    double boxX = 0;
    double boxY = 0;
    int32_t passes = 1;
    double strength = 1;
    double offsetX = 0;
    double offsetY = 0;
    // One of BitmapFilterType's names; anything else counts as "outer".
    enum class Kind { Inner, Outer, Full } kind = Kind::Outer;
    // Only the effect is left, the object itself is removed.
    bool knockout = false;
    // The object is not drawn, the effect stays whole (shadows only).
    bool hideObject = false;
    std::array<uint32_t, 256> palette{};
};

// A spec with what every glow and shadow shares: blurs of blurX x blurY stage
// pixels at `scale` device pixels each, the passes of `quality`, and strength.
GlowSpec glowSpec(double blurX, double blurY, int32_t quality, double strength, double scale);

// Moves the effect `distance` stage pixels towards `angle` degrees (0 is to the
// right, 90 downwards); an offset that comes out non-finite leaves it in place.
void offsetGlow(GlowSpec& spec, double distance, double angle, double scale);

// Applies the glow to a premultiplied ARGB32 image surface in place, touching
// only the pixels it can change.
void applyGlow(cairo_surface_t* surface, const GlowSpec& spec);

// The palette level of a blurred alpha (0..255) at a strength: alpha times
// strength rounded to nearest, at most 255; a negative or NaN strength gives 0.
uint32_t glowLevel(uint32_t blurredAlpha, double strength);

// The margins of a glow of this spec: its blur reach plus its offset, outer and
// full glows only.
FilterMargins glowMargins(const GlowSpec& spec);

// A palette of one colour (0xRRGGBB) whose alpha is the looked-up value times alpha (0..1).
std::array<uint32_t, 256> solidPalette(uint32_t rgb, double alpha);

// A palette following a gradient: colours (0xRRGGBB) and alphas (0..1) mixed in
// straight RGB between neighbouring stops at ratios 0..255; before the first stop
// and after the last the colour of that stop holds. Lists of unequal length are
// cut to the shortest; an empty gradient is transparent everywhere.
std::array<uint32_t, 256> gradientPalette(const std::vector<uint32_t>& colors,
                                          const std::vector<double>& alphas,
                                          const std::vector<double>& ratios);

// The filters' quality as the number of passes we make: clamped to 0..15, 0
// making none.
int32_t passesFor(int32_t quality);

} // namespace platform::filterKernels
