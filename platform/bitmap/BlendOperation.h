#pragma once

#include <cairo.h>
#include <string_view>

namespace platform {

// What the blend mode names (BlendMode's strings on display objects and in
// BitmapData::draw) do when drawn. We draw "normal", "layer", "multiply", "add",
// "alpha" and "erase"; the other names draw as "normal".
enum class BlendOperation {
    Normal,
    // Like Normal, but the object and its children are first composed on their
    // own, so alpha and the "alpha" and "erase" modes of children act on that layer.
    Layer,
    Multiply,
    Add,
    // The destination keeps its colour; its alpha is multiplied by the source alpha.
    Alpha,
    // The destination's alpha is reduced by the source alpha.
    Erase,
};

// The mode named by a string; an empty, unknown or differently cased name is
// Normal, as a missing mode is.
BlendOperation blendOperationFromName(std::string_view name);

// The cairo operator that composes a finished layer onto what lies below it.
// Alpha and Erase act on every pixel under the clip, so callers clip to the
// layer's extent first.
cairo_operator_t cairoOperatorFor(BlendOperation mode);

// True for the modes whose result depends on what the object lies on as a
// whole, so the object must be composed offscreen before it is blended.
inline bool needsOffscreenLayer(BlendOperation mode) {
    return mode != BlendOperation::Normal;
}

} // namespace platform
