#pragma once

#include "platform/bitmap/BlendOperation.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class BitmapData;
class DisplayObject;
class DisplayObjectContainer;

// Draws a display list into a cairo target: the stage into the window every
// frame, and any display object into a BitmapData.
//
// Every object is drawn with its transform, its colour transform and alpha
// (which pass down to the children and act on each of them), its scroll
// rectangle and its children in order. An object with a blend mode other than
// "normal", with filters or with a mask is first drawn on its own into an
// offscreen image, which is then filtered, masked, coloured and blended onto
// what lies below. A child with a clip depth is not drawn but masks the
// following siblings placed at depths up to it; objects serving as masks are not
// drawn either.
//
// Masks are kept as images between frames: one whose subtree has not changed is
// not drawn again, and one that only gained children on top has just those drawn
// onto its image, which gives the very pixels a full repaint would.
//
// A renderer keeps those images for one target; give each target its own.
class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The treatment of the object drawn at the top of a render call. Its own
    // position, colour transform, alpha, blend mode, visibility, mask and
    // scroll rectangle are replaced by these; its filters still apply.
    struct RootOptions {
        // Maps the root's local coordinates to the target's device pixels.
        Matrix matrix;
        ColorTransform colorTransform;
        BlendOperation blendMode = BlendOperation::Normal;
        // Device pixels per stage pixel, for the sizes of filters (1 for bitmaps,
        // the window's scale on screen).
        double filterScale = 1;
    };

    // Draws root and its subtree into cr, within cr's current clip. cr's own
    // matrix is not used and is left as it was.
    void render(cairo_t* cr, const DisplayObject& root, const RootOptions& options);

    // Drops every kept image.
    void clearCache();

    // How many masks were drawn from scratch, and how many children were drawn
    // onto a kept mask image, since the renderer was made (for tests and
    // benchmarks).
    uint64_t maskRepaints() const { return m_maskRepaints; }
    uint64_t maskChildrenAppended() const { return m_maskChildrenAppended; }

  private:
    struct IntRect {
        int32_t x0 = 0;
        int32_t y0 = 0;
        int32_t x1 = 0;
        int32_t y1 = 0;
        bool empty() const { return x1 <= x0 || y1 <= y0; }
        int32_t width() const { return x1 - x0; }
        int32_t height() const { return y1 - y0; }
    };
    struct MaskImage;
    class Layer;

    void drawObject(cairo_t* cr, const DisplayObject& object, const Matrix& parentDevice,
                    const ColorTransform& inherited);
    // Draws object at device with ct, directly or, when blend, its filters or
    // mask ask for it, through an offscreen image.
    void drawComposed(cairo_t* cr, const DisplayObject& object, const Matrix& device,
                      const ColorTransform& ct, BlendOperation blend, const DisplayObject* mask,
                      const Matrix& parentDevice, bool useScrollRect);
    void drawSelfAndChildren(cairo_t* cr, const DisplayObject& object, const Matrix& device,
                             const ColorTransform& ct);
    void drawOwnContent(cairo_t* cr, const DisplayObject& object, const Matrix& device,
                        const ColorTransform& ct);
    void drawChildren(cairo_t* cr, const DisplayObjectContainer& container, size_t begin, size_t end,
                      const Matrix& device, const ColorTransform& ct);
    void drawClippedRun(cairo_t* cr, const DisplayObjectContainer& container, size_t clipper, size_t end,
                        const Matrix& device, const ColorTransform& ct);
    // Multiplies the alpha of `layer` (covering area) by the coverage of mask.
    void applyMask(cairo_surface_t* layer, const IntRect& area, const DisplayObject& mask,
                   const Matrix& maskDevice);
    cairo_surface_t* maskImage(const DisplayObject& mask, const Matrix& maskDevice, IntRect& imageArea);
    Matrix maskDeviceMatrix(const DisplayObject& mask, const Matrix& maskedParentDevice) const;
    void recordBitmaps(const DisplayObject& object);

    static IntRect deviceRect(const DisplayObject& object, const Matrix& device);
    static IntRect clipRect(cairo_t* cr);
    static IntRect intersect(const IntRect& a, const IntRect& b);

    // Renders the subtree of `object` (drawn as a whole, its own content and
    // children) into a new image covering `area`.
    cairo_surface_t* drawToImage(const DisplayObject& object, const Matrix& device, const IntRect& area,
                                 const std::optional<Rectangle>& scroll);

    Matrix m_deviceFromStage;
    double m_filterScale = 1;
    IntRect m_targetArea;
    std::unordered_map<const DisplayObject*, std::unique_ptr<MaskImage>> m_masks;
    // While a mask image is drawn, the bitmaps it shows are noted here.
    std::vector<std::pair<std::weak_ptr<BitmapData>, uint64_t>>* m_bitmapLog = nullptr;
    uint64_t m_frame = 0;
    uint64_t m_maskRepaints = 0;
    uint64_t m_maskChildrenAppended = 0;
    int32_t m_depth = 0;
};

} // namespace platform
