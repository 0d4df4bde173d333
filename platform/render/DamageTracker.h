#pragma once

#include "platform/bitmap/BlendOperation.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/PixelRect.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// One drawing step the renderer makes on its target in a frame: an object's own
// content, an object composed offscreen, or a run of items under a clipping item,
// with everything that decides its pixels.
struct DrawStep {
    enum class Kind : uint8_t { Content, Composed, ClippedRun };
    const void* object = nullptr;
    Kind kind = Kind::Content;
    uint64_t version = 0;
    // The pixels of the bitmaps it shows, folded into one number.
    uint64_t bitmapStamp = 0;
    Matrix device;
    ColorTransform colorTransform;
    BlendOperation blend = BlendOperation::Normal;
    PixelRect clip;
    // Where on the target it may paint.
    PixelRect area;
    // Whether cairo rasterises it from edges, row by row (vectors, text, a
    // turned picture): its pixels in a row then depend on all its edges in that
    // row, so a redraw must not cut it at the sides. An upright picture and an
    // image laid on whole pixels give the same pixels under any clip.
    bool keepWhole = false;
    // Whether the clip it is drawn under lies on whole pixels. Under one that
    // does not (a scroll rectangle at a fractional scale) cairo cuts a shape to
    // the clip's box, so a box cutting it above or below changes its rows too.
    bool clipOnWholePixels = true;
};

// Compares the drawing steps of two frames and tells which parts of the target
// must be drawn again: wherever a step was added, removed, changed or moved in
// the stacking order, both where it painted before and where it paints now.
class DamageTracker {
  public:
    // Where an object's own content (a Content step whose version alone moved,
    // under a clip on whole pixels) changed between two steps, when the object
    // can tell; nullopt otherwise.
    using ChangedArea = std::function<std::optional<PixelRect>(const DrawStep& before, const DrawStep& now)>;

    // The boxes to draw again; empty when the two frames paint the same pixels.
    static std::vector<PixelRect> damage(const std::vector<DrawStep>& before,
                                         const std::vector<DrawStep>& now,
                                         const ChangedArea& changedArea = {});

    // The same area as few boxes that do not touch: boxes that overlap or touch
    // become their bounding box, and more than maxBoxes become one. Each box can
    // then be drawn, or copied to a screen, on its own.
    static std::vector<PixelRect> merge(const std::vector<PixelRect>& boxes, size_t maxBoxes);
};

} // namespace platform
