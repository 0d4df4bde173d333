/*
 * Maps blend mode names to BlendMode values, and each value to the cairo operator it composites
 * with. Names match exactly, so any other spelling falls back to Normal.
 */
#include "platform/bitmap/BlendMode.h"

namespace platform {

BlendMode blendModeFromName(std::string_view name) {
    if (name == "layer")
        return BlendMode::Layer;
    if (name == "multiply")
        return BlendMode::Multiply;
    if (name == "add")
        return BlendMode::Add;
    if (name == "alpha")
        return BlendMode::Alpha;
    if (name == "erase")
        return BlendMode::Erase;
    return BlendMode::Normal;
}

cairo_operator_t cairoOperatorFor(BlendMode mode) {
    switch (mode) {
    case BlendMode::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Add:
        return CAIRO_OPERATOR_ADD;
    case BlendMode::Alpha:
        // DEST_IN scales the destination by the source alpha, so a fully transparent source pixel
        // clears what lies below.
        return CAIRO_OPERATOR_DEST_IN;
    case BlendMode::Erase:
        return CAIRO_OPERATOR_DEST_OUT;
    // Normal and Layer fall through to the OVER return below.
    case BlendMode::Normal:
    case BlendMode::Layer:
        break;
    }
    return CAIRO_OPERATOR_OVER;
}

} // namespace platform
