#pragma once

#include "platform/bitmap/BlendOperation.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"
#include "platform/render/DamageTracker.h"
#include "platform/render/MaskStamps.h"
#include "platform/render/ScaledBitmapCache.h"

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace platform {

class Bitmap;
class BitmapData;
class DisplayObject;
class DisplayObjectContainer;

// Draws a display list into a cairo target: the stage into the window every
// frame, and any display object into a BitmapData.
//
// Every object is drawn with its transform, its colour transform and alpha
// (which pass down to the children and act on each of them), its scroll
// rectangle and its children in order. An object with a blend mode other than
// "normal", with filters, with a mask or cached as a bitmap is first drawn on
// its own into an
// offscreen image, which is then filtered, masked, coloured and blended onto
// what lies below. A child with a clip depth is not drawn but masks the
// following siblings placed at depths up to it; objects serving as masks are not
// drawn either. The plain shapes among a mask's children are drawn into its
// coverage each alone, at its place rounded to a quarter of a device pixel, and
// laid over the rest (see MaskStamps), by every renderer alike.
//
// Work that does not change is not redone. Kept between frames, each while
// what it was drawn from stays the same: mask images (a mask that only gained
// children on top has just those drawn onto its image; a mask image serves any
// renderer that draws the same mask at the same place, a new one included, for
// as long as the mask lives), filtered images, what
// lies under a clipping item, the images of objects cached as bitmaps, and
// copies of large pictures scaled down once (and drawn at their place). A
// shape cached as a bitmap whose drawing carries a raster made ahead
// (Graphics::Raster) gets its image from that raster while it is shown upright
// and no larger than the raster: at full size on whole pixels those are the
// very pixels tracing would give, smaller they are the raster scaled down.
// Each stands for a step the renderer always takes the same way, kept or not,
// so a kept one gives the very pixels a fresh one would. "The same" is told by
// DisplayObject::contentVersion and BitmapData::version: a display object whose
// drawContent shows something new must change its version.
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

    // Whether render would draw exactly what the last call drew: the same root,
    // unchanged, with the same options into the same target area, and every
    // bitmap it showed unchanged. A host may then leave the target as it is.
    bool isUpToDate(cairo_t* cr, const DisplayObject& root, const RootOptions& options) const;

    // Draws, on a target that keeps its pixels between calls, only what changed
    // since the last call: the parts that would come out differently are
    // cleared to background (0xAARRGGBB) and drawn again, which gives the very
    // pixels of clearing everything and calling render. The first call, or one
    // with another root, other options or another clip, draws everything.
    // Returns the whole device pixels drawn again (empty when nothing was), so a
    // host can copy just those to the screen.
    std::vector<PixelRect> renderChanges(cairo_t* cr, const DisplayObject& root, const RootOptions& options,
                                         uint32_t background);

    // Drops every kept image.
    void clearCache();
    // Forgets the mask images shared between renderers, so that the next new
    // renderer draws its masks afresh, and with notesToo what was noted of the
    // masks' children too (see MaskStamps::plan) (for tests and benchmarks).
    static void forgetSharedMasks(bool notesToo = true);

    // How many masks were drawn from scratch, and how many children were drawn
    // onto a kept mask image, since the renderer was made (for tests and
    // benchmarks).
    uint64_t maskRepaints() const { return m_maskRepaints; }
    uint64_t maskChildrenAppended() const { return m_maskChildrenAppended; }
    // How many plain shapes among masks' children were traced into a stamp of
    // their own (see MaskStamps); the others drawn alike took one already made.
    uint64_t maskStampsTraced() const { return m_maskStamps.traced(); }
    // How many times a filtered object was drawn and filtered afresh.
    uint64_t layerRepaints() const { return m_layerRepaints; }
    // How many times what lies under a clipping item was drawn afresh.
    uint64_t runRepaints() const { return m_runRepaints; }

  private:
    struct LastSteps {
        std::weak_ptr<const DisplayObject> root;
        RootOptions options;
        PixelRect target;
        std::vector<DrawStep> steps;
    };
    struct KeptImage;
    // The children of a mask as last noted (for its kept image, or its damage
    // step), to tell whether it has since changed only by children added on top.
    struct NotedChildren {
        std::vector<std::pair<const DisplayObject*, uint64_t>> list;
        DisplayObjectContainer::ChildrenMark mark;
        // Whether the mask's own drawing showed then.
        bool ownContent = false;

        // Whether mask changed since only by children added on top, with no
        // drawing or filters of its own then or now.
        bool onlyGained(const DisplayObject& mask) const;
        // Notes the children added since (all of them after clear()).
        void noteAdded(const DisplayObject& mask);
        void clear() { list.clear(); }
    };
    using BitmapLog = std::vector<std::pair<std::weak_ptr<BitmapData>, uint64_t>>;
    // While a kept image or a frame is drawn, the bitmaps it shows are noted in
    // its log; logs nest, and every push has its pop.
    class BitmapLogScope {
      public:
        BitmapLogScope(Renderer& renderer, BitmapLog& log);
        ~BitmapLogScope();
        BitmapLogScope(const BitmapLogScope&) = delete;
        BitmapLogScope& operator=(const BitmapLogScope&) = delete;

      private:
        Renderer& m_renderer;
    };
    struct LastFrame {
        std::weak_ptr<const DisplayObject> root;
        uint64_t version = 0;
        RootOptions options;
        PixelRect targetArea;
        BitmapLog bitmaps;
    };

    void prepare(const DisplayObject& root, const RootOptions& options, const PixelRect& targetArea);
    void renderWithin(cairo_t* cr, const DisplayObject& root, const RootOptions& options,
                      const PixelRect& targetArea);
    // Every bitmap the steps of the last renderChanges pass show, at its version now.
    BitmapLog bitmapsShown() const;
    void recordStep(cairo_t* cr, DrawStep::Kind kind, const DisplayObject& object, uint64_t version,
                    uint64_t bitmapStamp, const Matrix& device, const ColorTransform& ct,
                    BlendOperation blend, const PixelRect& area);
    struct MaskStep;
    // How a clipping item's shape over a run covering runArea changed since the
    // last renderChanges pass: only by the children it gained (drawn again only
    // under them), or otherwise (the whole run drawn again).
    const MaskStep& maskChange(const DisplayObject& mask, const Matrix& maskDevice, const PixelRect& runArea);
    // Notes the step that stands for the children a clipping item gained.
    void recordMaskStep(cairo_t* cr, const DisplayObject& mask, const MaskStep& change, const Matrix& device,
                        const ColorTransform& ct);
    static uint64_t ownBitmapStamp(const DisplayObject& object);
    uint64_t subtreeBitmapStamp(const DisplayObject& object);
    struct SubtreeBitmaps;
    void refreshBitmaps(SubtreeBitmaps& entry, const DisplayObject& object);
    static void collectBitmaps(const DisplayObject& object, std::vector<const BitmapData*>& out);
    static PixelRect contentRect(const DisplayObject& object, const Matrix& device);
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
    // Draws a smoothed bitmap shown well below its size from a copy scaled down
    // once; false when the plain way suits it better.
    bool drawScaledDown(cairo_t* cr, const Bitmap& bitmap, const Matrix& device, const ColorTransform& ct);
    // A scaled copy of a picture as drawn: its size before any turn, its quarter
    // turns (see ScaledBitmapCache) and the cairo matrix of its pixels on the target.
    struct PlacedCopy {
        int32_t width = 0;
        int32_t height = 0;
        int32_t quarterTurns = 0;
        cairo_matrix_t copyMatrix{};
    };
    // The scaled copy of bitmap drawn at its place into an image starting at
    // origin, kept while the picture is shown the same way; scaledCopy gives the
    // copy and is called only when the image is made. Null when no image can
    // hold it; owned by the renderer.
    cairo_surface_t* placedPicture(const Bitmap& bitmap, const PlacedCopy& shown,
                                   const std::function<cairo_surface_t*()>& scaledCopy,
                                   const PixelRect& origin, PixelRect& imageArea);
    void drawChildren(cairo_t* cr, const DisplayObjectContainer& container, size_t begin, size_t end,
                      const Matrix& device, const ColorTransform& ct);
    void drawClippedRun(cairo_t* cr, const DisplayObjectContainer& container, size_t clipper, size_t end,
                        const Matrix& device, const ColorTransform& ct);
    // Multiplies the alpha of `layer` (covering area) by the coverage of mask.
    void applyMask(cairo_surface_t* layer, const PixelRect& area, const DisplayObject& mask,
                   const Matrix& maskDevice);
    cairo_surface_t* maskImage(const DisplayObject& mask, const Matrix& maskDevice, PixelRect& imageArea);
    // The mask images of every renderer, by mask: the latest one drawn of each
    // mask that still lives.
    static std::unordered_map<const DisplayObject*, std::shared_ptr<KeptImage>>& sharedMaskImages();
    // The mask images shared between renderers: the latest drawn of mask, and
    // the one drawn of it at maskDevice if that is it.
    static void shareMaskImage(const DisplayObject& mask, const std::shared_ptr<KeptImage>& image);
    static std::shared_ptr<KeptImage> sharedMaskImage(const DisplayObject& mask, const Matrix& maskDevice);
    // The image of object with its filters applied, kept while the object, its
    // place and the bitmaps it shows stay the same. Owned by the renderer.
    cairo_surface_t* filteredImage(const DisplayObject& object, const Matrix& device, const PixelRect& area,
                                   const std::optional<Rectangle>& scroll);
    // The image of an object cached as a bitmap, kept while the object, its place
    // and the bitmaps it shows stay the same. `full` is all the object covers on
    // the target, `needed` the part of it shown now; the image may cover less
    // than full (it is drawn again, whole, once more is needed), but it always
    // starts at full's top left so that its pixels never depend on how much of
    // it was drawn. Sets imageArea to where the image lies; owned by the renderer.
    cairo_surface_t* cachedImage(const DisplayObject& object, const Matrix& device, const PixelRect& full,
                                 const PixelRect& needed, const std::optional<Rectangle>& scroll,
                                 PixelRect& imageArea);
    // A shape with a raster made ahead (Graphics::Raster), shown upright at most
    // at full size, drawn from that raster into a new image covering area; null
    // when the object is not such a shape.
    cairo_surface_t* drawFromRaster(const DisplayObject& object, const Matrix& device, const PixelRect& area);
    // The items begin..end of container drawn into an image, kept while version
    // (their identities, versions and colour), place and bitmaps stay; `full`,
    // `needed` and imageArea as for cachedImage.
    cairo_surface_t* runImage(const DisplayObject& clipper, const DisplayObjectContainer& container,
                              size_t begin, size_t end, const Matrix& device, const ColorTransform& ct,
                              const PixelRect& full, const PixelRect& needed, uint64_t version,
                              PixelRect& imageArea);
    // Drops the kept mask, layer and run images whose object is gone.
    void forgetImagesOfGoneObjects();
    Matrix maskDeviceMatrix(const DisplayObject& mask, const Matrix& maskedParentDevice) const;
    void recordBitmaps(const DisplayObject& object);
    // Notes, in every open log, the bitmaps of a kept image used again.
    void noteBitmaps(const BitmapLog& used);
    // A kept image used again this frame: marks it used, notes its bitmaps and
    // returns its image.
    cairo_surface_t* reuse(KeptImage& kept);
    // Whether every bitmap in the log is still alive at the version noted.
    static bool bitmapsUnchanged(const BitmapLog& log);

    static PixelRect deviceRect(const DisplayObject& object, const Matrix& device);
    static PixelRect clipRect(cairo_t* cr);
    static PixelRect intersect(const PixelRect& a, const PixelRect& b);

    // Renders the subtree of `object` (drawn as a whole, its own content and
    // children) into a new image covering `area`.
    cairo_surface_t* drawToImage(const DisplayObject& object, const Matrix& device, const PixelRect& area,
                                 const std::optional<Rectangle>& scroll);

    // While a mask's coverage is drawn: its children, and the image they are
    // laid onto (whose top left lies at device origin).
    struct MaskInProgress {
        const DisplayObject* mask = nullptr;
        cairo_surface_t* image = nullptr;
        int32_t originX = 0;
        int32_t originY = 0;
    };
    // The plain shapes among the mask's children are drawn as MaskStamps draws them.
    MaskInProgress m_maskInProgress;
    // Lays the stamps taken so far onto the mask in progress, when stamping.
    void layMaskStamps(bool stamping);
    MaskStamps m_maskStamps;

    Matrix m_deviceFromStage;
    double m_filterScale = 1;
    PixelRect m_targetArea;
    // The surface the current render call draws into (not an offscreen image).
    cairo_surface_t* m_target = nullptr;
    // Mask images are shared with every renderer that draws the same mask the
    // same way, and outlive their renderer while the mask lives, so that a new
    // renderer (a new window surface) need not trace thousands of discs again.
    std::unordered_map<const DisplayObject*, std::shared_ptr<KeptImage>> m_masks;
    std::unordered_map<const DisplayObject*, std::shared_ptr<KeptImage>> m_layers;
    // What lies under each clipping item, before the clip applies.
    std::unordered_map<const DisplayObject*, std::shared_ptr<KeptImage>> m_runs;
    // Scaled-down pictures drawn at their place.
    std::unordered_map<const DisplayObject*, std::shared_ptr<KeptImage>> m_pictures;
    std::vector<BitmapLog*> m_bitmapLogs;
    // Kept images unused for this many frames are dropped.
    static constexpr uint64_t KEEP_FRAMES = 50;
    ScaledBitmapCache m_scaledBitmaps;
    std::unique_ptr<LastFrame> m_lastFrame;
    // While renderChanges looks for what changed, the steps are noted here and nothing is drawn.
    std::vector<DrawStep>* m_steps = nullptr;
    std::unique_ptr<LastSteps> m_lastSteps;
    // The bitmaps each step's subtree shows, as of its content version; entries
    // unused in the last renderChanges pass are dropped.
    struct SubtreeBitmaps {
        uint64_t version = 0;
        bool valid = false;
        uint64_t lastPass = 0;
        // The object's own bitmap first, then each child's, which ends at ends[i].
        std::vector<const BitmapData*> bitmaps;
        size_t ownCount = 0;
        // The children as of version, with theirs, to reuse the unchanged ones' bitmaps.
        std::vector<std::pair<const DisplayObject*, uint64_t>> children;
        std::vector<size_t> ends;
        // The children as they stood then, to tell cheaply that only some were added since.
        DisplayObjectContainer::ChildrenMark childrenMark;
    };
    std::unordered_map<const DisplayObject*, SubtreeBitmaps> m_subtreeBitmaps;
    // Each clipping item's shape as the last renderChanges pass saw it; entries
    // unused in that pass are dropped.
    struct MaskStep {
        std::weak_ptr<const DisplayObject> owner;
        Matrix device;
        uint64_t version = 0;
        NotedChildren children;
        // Where the children gained at that version lie on the target.
        PixelRect added;
        // The version at which it last changed otherwise.
        uint64_t redrawAll = 0;
        uint64_t lastPass = 0;
    };
    std::unordered_map<const DisplayObject*, MaskStep> m_maskSteps;
    uint64_t m_stepPass = 0;
    // How many scroll rectangles not on whole device pixels clip the steps now noted.
    int m_unalignedScrolls = 0;
    uint64_t m_frame = 0;
    uint64_t m_maskRepaints = 0;
    uint64_t m_maskChildrenAppended = 0;
    uint64_t m_layerRepaints = 0;
    uint64_t m_runRepaints = 0;
    int32_t m_depth = 0;
};

} // namespace platform
