/*
 * Parses blend mode names into BlendOperation and picks the cairo operator for each operation,
 * matching names exactly so anything else is Normal.
 */
#include "platform/bitmap/BlendOperation.h"

namespace platform {

BlendOperation blendOperationFromName(std::string_view name) {
    if (name == "layer")
        return BlendOperation::Layer;
    if (name == "multiply")
        return BlendOperation::Multiply;
    if (name == "add")
        return BlendOperation::Add;
    if (name == "alpha")
        return BlendOperation::Alpha;
    if (name == "erase")
        return BlendOperation::Erase;
    return BlendOperation::Normal;
}

cairo_operator_t cairoOperatorFor(BlendOperation mode) {
    switch (mode) {
    case BlendOperation::Multiply:
        return CAIRO_OPERATOR_MULTIPLY;
    case BlendOperation::Add:
        return CAIRO_OPERATOR_ADD;
    // DEST_IN keeps the destination scaled by the source alpha, and DEST_OUT keeps it scaled by
    // the complement of that alpha. A transparent source pixel therefore clears the destination
    // under Alpha and leaves it untouched under Erase.
    case BlendOperation::Alpha:
        return CAIRO_OPERATOR_DEST_IN;
    case BlendOperation::Erase:
        return CAIRO_OPERATOR_DEST_OUT;
    case BlendOperation::Normal:
    case BlendOperation::Layer:
        break;
    }
    return CAIRO_OPERATOR_OVER;
}

} // namespace platform
