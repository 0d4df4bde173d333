#pragma once

#include "platform/geom/Matrix.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class DisplayObject;
class DisplayObjectContainer;
class Shape;

// How the renderer draws the plain shapes among a mask's children: a Shape of
// plain colours, or a clip that holds nothing but one, shown as it is (visible,
// alpha 1, no filters, blend, colour transform, mask or scroll rectangle).
//
// Each is drawn alone, at its place rounded to a quarter of a device pixel, into
// a coverage image of its own (a stamp), which is then laid over the mask's
// coverage (OVER, rounded as cairo and pixman round it: d = s + mul(d, 255 - s)
// with mul(x, y) = (t + (t >> 8)) >> 8, t = x y + 128). Every renderer draws
// them so, into a fresh mask image and onto a kept one alike, so a mask's pixels
// do not depend on which renderer drew it or how it grew. A stamp is never cut
// by the edge of the mask image, so a shape cut by the target's edge is the same
// shape, cut. Other children are traced onto the mask where they stand, between
// the stamps, as before.
//
// cairo rasterises in fixed point relative to the pixel grid: a drawing moved by
// whole device pixels comes out the same, moved. So the stamp of a drawing at one
// quarter-pixel position serves every shape drawn alike at that position,
// whatever the whole pixels: a mask of thousands of discs costs at most 16 traces
// per size and a pass over their pixels, where tracing each took a tenth of a
// second or more.
class MaskStamps {
  public:
    // A child of a mask that is a plain shape, as far as its place on the device
    // goes: the shape, and the matrices that place it in the mask.
    struct PlainShape {
        const Shape* shape = nullptr;
        Matrix childMatrix;
        // The shape's own matrix in the clip that holds it, if it is held.
        bool held = false;
        Matrix shapeMatrix;
        uint64_t fingerprint = 0;
    };
    // What stamps need to know of each child of a mask, noted once and shared
    // by every renderer, so that a renderer drawing a mask of thousands of
    // children at a new size need not look at each one again.
    struct PlannedChild {
        const DisplayObject* child = nullptr;
        std::optional<PlainShape> plain;
    };
    // The children of mask as noted, kept up to date as the mask changes (a mask
    // that only gained children is noted for those alone); null when the mask
    // holds clipping children or cannot be told apart from a later one.
    static const std::vector<PlannedChild>* plan(const DisplayObjectContainer& mask);
    // Forgets every mask's notes (for tests that need them made afresh).
    static void forgetPlans();
    // The child as a plain shape; nothing when it is not one.
    static std::optional<PlainShape> plainShape(const DisplayObject& child);

    // Takes a plain shape of a mask's child whose parent is placed on the device
    // by parentDevice, to be laid onto the mask by the next lay(). False, and
    // nothing taken, when it lies too far out or is too large for a stamp.
    bool add(const PlainShape& plain, const Matrix& parentDevice, uint64_t frame);
    // Lays the shapes taken since the last call, in order, over the A8 image
    // whose top left lies at device (originX, originY).
    void lay(cairo_surface_t* image, int32_t originX, int32_t originY);

    // Forgets stamps unused since frame `oldest`.
    void prune(uint64_t oldest);
    void clear() { m_stamps.clear(); }
    // How many stamps were traced (for tests and benchmarks).
    uint64_t traced() const { return m_traced; }

    // Device positions are rounded to this fraction of a pixel.
    static constexpr int32_t STEPS_PER_PIXEL = 4;

  private:
    struct Key {
        uint64_t fingerprint = 0;
        double a = 0, b = 0, c = 0, d = 0;
        int32_t stepX = 0, stepY = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Row {
        // The first and past-last covered column, and within them the longest
        // run of whole coverage.
        int32_t first = 0, fullBegin = 0, fullEnd = 0, last = 0;
    };
    struct Stamp {
        // Where the coverage lies relative to the whole pixel the shape is placed at.
        int32_t x0 = 0, y0 = 0, width = 0, height = 0;
        std::vector<uint8_t> coverage;
        std::vector<Row> rows;
        // The largest rectangle of whole coverage, relative to the stamp.
        int32_t wholeX0 = 0, wholeY0 = 0, wholeX1 = 0, wholeY1 = 0;
        uint64_t lastUsed = 0;
    };
    struct Placed {
        std::shared_ptr<const Stamp> stamp;
        int64_t x = 0, y = 0;
    };
    // The stamp of shape drawn at stampDevice over the box x0..x1, y0..y1, traced afresh.
    std::shared_ptr<Stamp> trace(const Shape& shape, const Matrix& stampDevice, int32_t x0, int32_t y0,
                                 int32_t x1, int32_t y1);

    std::unordered_map<Key, std::shared_ptr<Stamp>, KeyHash> m_stamps;
    std::vector<Placed> m_pending;
    uint64_t m_traced = 0;
};

} // namespace platform
