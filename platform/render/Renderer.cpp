#include "platform/render/Renderer.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BitmapFilter.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/render/RenderImages.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace platform {

using namespace renderImages;

namespace {

// Where an object's own drawing may put paint. A line's miter joins and square
// caps reach past the bounds the runtime reports, and clipping or redrawing to
// those bounds alone would cut them off or leave them behind when it moves.
Rectangle inkBounds(const DisplayObject& object) {
    if (auto* shape = dynamic_cast<const Shape*>(&object))
        return shape->graphics().inkBounds();
    if (auto* sprite = dynamic_cast<const Sprite*>(&object))
        return sprite->graphics().inkBounds();
    return object.contentBounds();
}

// Clips cr (its matrix the identity) to a scroll rectangle seen through device.
// An upright one is rounded outward to whole device pixels: cairo then clips
// a shape it cuts by whole rows and columns, so redrawing part of what lies
// under it gives the pixels of a full repaint, at any window scale (its edge
// moves by less than a pixel). Returns whether the clip lies on whole pixels.
bool clipToScroll(cairo_t* cr, const Matrix& device, const Rectangle& scroll) {
    const bool upright = device.b == 0 && device.c == 0;
    if (upright) {
        const Rectangle box = device.transformBounds(scroll);
        const double left = std::floor(box.x);
        const double top = std::floor(box.y);
        cairo_rectangle(cr, left, top, std::ceil(box.right()) - left, std::ceil(box.bottom()) - top);
    } else {
        setCairoMatrix(cr, device);
        cairo_rectangle(cr, scroll.x, scroll.y, scroll.width, scroll.height);
        cairo_identity_matrix(cr);
    }
    cairo_clip(cr);
    return upright;
}

} // namespace

Renderer::Renderer() = default;

Renderer::~Renderer() = default;

void Renderer::clearCache() {
    m_scaledBitmaps.clear();
    m_masks.clear();
    m_layers.clear();
    m_runs.clear();
    m_pictures.clear();
    m_maskStamps.clear();
}

void Renderer::render(cairo_t* cr, const DisplayObject& root, const RootOptions& options) {
    renderWithin(cr, root, options, clipRect(cr));
}

void Renderer::prepare(const DisplayObject& root, const RootOptions& options, const PixelRect& targetArea) {
    m_filterScale = options.filterScale > 0 && std::isfinite(options.filterScale) ? options.filterScale : 1;
    // Masks that sit elsewhere on the display list are placed through the stage.
    m_deviceFromStage = root.concatenatedMatrix().inverted();
    m_deviceFromStage.concat(options.matrix);
    m_targetArea = targetArea;
}

void Renderer::renderWithin(cairo_t* cr, const DisplayObject& root, const RootOptions& options,
                            const PixelRect& targetArea) {
    ++m_frame;
    forgetImagesOfGoneObjects();
    prepare(root, options, targetArea);

    auto last = std::make_unique<LastFrame>();
    last->root = weakOf(root);
    last->version = root.contentVersion();
    last->options = options;
    last->targetArea = m_targetArea;
    m_target = cairo_get_group_target(cr);
    cairo_save(cr);
    // Content draws with the default operator, whatever the caller left set.
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (isInvertible(options.matrix)) {
        BitmapLogScope log(*this, last->bitmaps);
        drawComposed(cr, root, options.matrix, options.colorTransform, options.blendMode, nullptr, Matrix(),
                     false);
    }
    cairo_restore(cr);
    assert(m_bitmapLogs.empty() && m_depth == 0);
    m_lastFrame = std::move(last);

    // Forget images not used for a while, and those whose object is gone. Parts
    // of the target left alone by renderChanges keep theirs for when they change.
    uint64_t oldest = m_frame > KEEP_FRAMES ? m_frame - KEEP_FRAMES : 0;
    m_scaledBitmaps.prune(oldest);
    m_maskStamps.prune(oldest);
    for (auto* kept : {&m_masks, &m_layers, &m_runs, &m_pictures}) {
        for (auto it = kept->begin(); it != kept->end();) {
            if (!it->second || it->second->lastUsed < oldest || it->second->owner.expired())
                it = kept->erase(it);
            else
                ++it;
        }
    }
}

void Renderer::forgetImagesOfGoneObjects() {
    // Before anything is drawn, so that a screen that replaces another does not
    // hold the images of both while its own are made. Pictures drawn at their
    // place stay until after the drawing: a new Bitmap showing the same picture
    // where a gone one stood takes over its image.
    for (auto* kept : {&m_masks, &m_layers, &m_runs}) {
        std::erase_if(*kept,
                      [](const auto& entry) { return !entry.second || entry.second->owner.expired(); });
    }
    // A mask image shared with other renderers lives while its mask does.
    std::erase_if(sharedMaskImages(), [](const auto& entry) { return entry.second->owner.expired(); });
}

void Renderer::drawObject(cairo_t* cr, const DisplayObject& object, const Matrix& parentDevice,
                          const ColorTransform& inherited) {
    if (!object.visible() || object.maskedObject())
        return;
    Matrix device = object.localToParentMatrix();
    device.concat(parentDevice);
    if (!isInvertible(device))
        return;
    ColorTransform ct = ownColorTransform(object);
    ct.concat(inherited);
    if (ct.alphaMultiplier <= 0 && ct.alphaOffset <= 0)
        return;

    drawComposed(cr, object, device, ct, blendOperationFromName(object.blendMode()), object.mask().get(),
                 parentDevice, true);
}

void Renderer::drawComposed(cairo_t* cr, const DisplayObject& object, const Matrix& device,
                            const ColorTransform& ct, BlendOperation blend, const DisplayObject* mask,
                            const Matrix& parentDevice, bool useScrollRect) {
    const auto& filters = object.filterList();
    const std::optional<Rectangle> scroll = useScrollRect ? object.scrollRect() : std::nullopt;

    const bool kept = !filters.empty() || object.cacheAsBitmap();
    if (blend == BlendOperation::Normal && !kept && !mask) {
        cairo_save(cr);
        const bool unaligned = scroll && !clipToScroll(cr, device, *scroll);
        m_unalignedScrolls += unaligned;
        drawSelfAndChildren(cr, object, device, ct);
        m_unalignedScrolls -= unaligned;
        cairo_restore(cr);
        return;
    }

    // Offscreen: the object alone, then filters, mask, colour and blend.
    FilterMargins grow;
    for (const auto& filter : filters) {
        FilterMargins m = filter->margins(m_filterScale);
        grow.left += m.left;
        grow.top += m.top;
        grow.right += m.right;
        grow.bottom += m.bottom;
    }
    // What a filter spreads further than this around the object is cut off, so
    // an absurd blur costs a bounded image rather than gigabytes.
    for (int32_t* side : {&grow.left, &grow.top, &grow.right, &grow.bottom})
        *side = std::clamp(*side, 0, MAX_FILTER_REACH);
    PixelRect area = deviceRect(object, device);
    area = {area.left - grow.left, area.top - grow.top, area.right + grow.right, area.bottom + grow.bottom};
    // Content outside the target can still spread into it through the filters.
    // The area does not depend on the current clip, so a kept image serves any.
    PixelRect reach = {m_targetArea.left - grow.right, m_targetArea.top - grow.bottom,
                       m_targetArea.right + grow.left, m_targetArea.bottom + grow.top};
    area = intersect(area, reach);
    if (m_steps) {
        uint64_t version = object.contentVersion();
        if (mask) {
            // Where the mask lies comes from its own ancestors too.
            Matrix m = maskDeviceMatrix(*mask, parentDevice);
            for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
                version = mixHash(version, std::bit_cast<uint64_t>(v));
            version = mixHash(version, mask->contentVersion());
        }
        uint64_t stamp = subtreeBitmapStamp(object);
        if (mask)
            stamp = mixHash(stamp, subtreeBitmapStamp(*mask));
        recordStep(cr, DrawStep::Kind::Composed, object, version, stamp, device, ct, blend, area);
        // "alpha" clips to the object's bounds, which may lie across pixels.
        m_steps->back().keepWhole = blend == BlendOperation::Alpha;
        return;
    }
    PixelRect shown = intersect(area, clipRect(cr));
    if (shown.empty())
        return;
    bool alphaOnly = onlyScalesAlpha(ct);
    SurfacePtr owned;
    cairo_surface_t* image = nullptr;
    if (kept) {
        // Filtering, or tracing detailed art, is the costly part: keep the image
        // of an unchanged object.
        PixelRect imageArea = area;
        image = filters.empty() ? cachedImage(object, device, area, shown, scroll, imageArea)
                                : filteredImage(object, device, area, scroll);
        area = imageArea;
        if (image && (mask || !alphaOnly)) {
            owned = copyImage(image);
            image = owned.get();
        }
    } else {
        owned.reset(drawToImage(object, device, area, scroll));
        image = owned.get();
    }
    if (!image)
        return;
    if (mask)
        applyMask(image, area, *mask, maskDeviceMatrix(*mask, parentDevice));
    if (!alphaOnly)
        colorTransformImage(image, ct);
    cairo_save(cr);
    if (blend == BlendOperation::Alpha && filters.empty()) {
        // "alpha" clears what lies below the transparent parts of the object, but
        // only within the object's bounds, not within the slack of the image.
        Rectangle bounds = object.localBounds(true);
        setCairoMatrix(cr, device);
        cairo_rectangle(cr, bounds.x, bounds.y, bounds.width, bounds.height);
        cairo_identity_matrix(cr);
        cairo_clip(cr);
    }
    composite(cr, image, area.left, area.top, cairoOperatorFor(blend),
              alphaOnly ? std::clamp(ct.alphaMultiplier, 0.0, 1.0) : 1.0);
    cairo_restore(cr);
}

cairo_surface_t* Renderer::drawToImage(const DisplayObject& object, const Matrix& device,
                                       const PixelRect& area, const std::optional<Rectangle>& scroll) {
    SurfacePtr image = newImage(area.width(), area.height());
    if (!image)
        return nullptr;
    {
        ImageContext sub(image.get(), area.left, area.top);
        if (scroll)
            clipToScroll(sub.cr, device, *scroll);
        // The colour transform is applied to the finished image, not inside it.
        drawSelfAndChildren(sub.cr, object, device, ColorTransform());
    }
    cairo_surface_flush(image.get());
    return image.release();
}

void Renderer::drawSelfAndChildren(cairo_t* cr, const DisplayObject& object, const Matrix& device,
                                   const ColorTransform& ct) {
    if (m_depth >= MAX_DEPTH)
        return;
    ++m_depth;
    drawOwnContent(cr, object, device, ct);
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&object))
        drawChildren(cr, *container, 0, container->children().size(), device, ct);
    --m_depth;
}

void Renderer::drawOwnContent(cairo_t* cr, const DisplayObject& object, const Matrix& device,
                              const ColorTransform& ct) {
    if (m_steps) {
        recordStep(cr, DrawStep::Kind::Content, object, object.contentVersion(), ownBitmapStamp(object),
                   device, ct, BlendOperation::Normal, contentRect(object, device));
        bool upright = device.b == 0 && device.c == 0;
        m_steps->back().keepWhole = !(upright && dynamic_cast<const Bitmap*>(&object));
        return;
    }
    if (!m_bitmapLogs.empty())
        recordBitmaps(object);
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&object);
        bitmap && drawScaledDown(cr, *bitmap, device, ct))
        return;
    if (ct.isIdentity()) {
        cairo_save(cr);
        setCairoMatrix(cr, device);
        object.drawContent(cr);
        cairo_restore(cr);
        return;
    }
    PixelRect area = intersect(contentRect(object, device), clipRect(cr));
    if (area.empty())
        return;
    if (onlyScalesAlpha(ct)) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
        cairo_clip(cr);
        cairo_push_group(cr);
        setCairoMatrix(cr, device);
        object.drawContent(cr);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, std::clamp(ct.alphaMultiplier, 0.0, 1.0));
        cairo_restore(cr);
        return;
    }
    SurfacePtr image = newImage(area.width(), area.height());
    if (!image)
        return;
    {
        ImageContext sub(image.get(), area.left, area.top);
        setCairoMatrix(sub.cr, device);
        object.drawContent(sub.cr);
    }
    colorTransformImage(image.get(), ct);
    composite(cr, image.get(), area.left, area.top, CAIRO_OPERATOR_OVER, 1.0);
}

void Renderer::drawChildren(cairo_t* cr, const DisplayObjectContainer& container, size_t begin, size_t end,
                            const Matrix& device, const ColorTransform& ct) {
    const auto& children = container.children();
    end = std::min(end, children.size());
    // The plain shapes among a mask's children are laid as stamps, in runs
    // between the children drawn otherwise.
    bool stamping = &container == m_maskInProgress.mask && ct.isIdentity() && !m_steps;
    const auto* plan = stamping ? MaskStamps::plan(container) : nullptr;
    for (size_t i = begin; i < end; ++i) {
        const DisplayObject& child = *children[i];
        if (plan) {
            // The notes tell without a look at the child (no clipping children among them).
            const auto& plain = (*plan)[i].plain;
            if (!plain || !m_maskStamps.add(*plain, device, m_frame)) {
                layMaskStamps(true);
                drawObject(cr, child, device, ct);
            }
            continue;
        }
        if (child.clipDepth() > 0) {
            layMaskStamps(stamping);
            // The clipping item masks the following items placed above its own
            // depth and up to its clip depth; items added by code (depth 0) and
            // items placed deeper end the run.
            size_t runEnd = i + 1;
            while (runEnd < end && children[runEnd]->depth() > child.depth() &&
                   children[runEnd]->depth() <= child.clipDepth())
                ++runEnd;
            drawClippedRun(cr, container, i, runEnd, device, ct);
            i = runEnd - 1;
            continue;
        }
        if (stamping) {
            auto plain = MaskStamps::plainShape(child);
            if (plain && m_maskStamps.add(*plain, device, m_frame))
                continue;
        }
        layMaskStamps(stamping);
        drawObject(cr, child, device, ct);
    }
    layMaskStamps(stamping);
}

void Renderer::layMaskStamps(bool stamping) {
    if (stamping)
        m_maskStamps.lay(m_maskInProgress.image, m_maskInProgress.originX, m_maskInProgress.originY);
}

void Renderer::drawClippedRun(cairo_t* cr, const DisplayObjectContainer& container, size_t clipper,
                              size_t end, const Matrix& device, const ColorTransform& ct) {
    const auto& children = container.children();
    if (clipper + 1 >= end)
        return;
    PixelRect area;
    for (size_t i = clipper + 1; i < end; ++i) {
        const DisplayObject& child = *children[i];
        if (!child.visible())
            continue;
        Matrix childDevice = child.localToParentMatrix();
        childDevice.concat(device);
        // Filters may spread beyond the bounds; allow for them.
        PixelRect r = deviceRect(child, childDevice);
        for (const auto& filter : child.filterList()) {
            FilterMargins m = filter->margins(m_filterScale);
            r = {r.left - m.left, r.top - m.top, r.right + m.right, r.bottom + m.bottom};
        }
        if (r.empty())
            continue;
        area = area.joined(r);
    }
    if (m_steps) {
        // The run is one step, the clipping item's shape another: a mask that
        // only gained children changes the pixels under those children alone.
        const DisplayObject& mask = *children[clipper];
        Matrix maskDevice = mask.localToParentMatrix();
        maskDevice.concat(device);
        const MaskStep& change = maskChange(mask, maskDevice, area);
        uint64_t version = change.redrawAll;
        uint64_t stamp = subtreeBitmapStamp(mask);
        for (size_t i = clipper + 1; i < end; ++i) {
            version = mixHash(version, children[i]->contentVersion());
            version = mixHash(version, std::bit_cast<uint64_t>(children[i].get()));
            stamp = mixHash(stamp, subtreeBitmapStamp(*children[i]));
        }
        recordStep(cr, DrawStep::Kind::ClippedRun, mask, version, stamp, device, ct, BlendOperation::Normal,
                   area);
        recordMaskStep(cr, mask, change, device, ct);
        return;
    }
    area = intersect(area, m_targetArea);
    const DisplayObject& mask = *children[clipper];
    Matrix maskDevice = mask.localToParentMatrix();
    maskDevice.concat(device);
    PixelRect visible = intersect(area, clipRect(cr));
    if (visible.empty())
        return;
    PixelRect coverageArea;
    cairo_surface_t* coverage =
        isInvertible(maskDevice) ? maskImage(mask, maskDevice, coverageArea) : nullptr;
    // Only what the mask lets through is needed now: a reveal that starts small
    // draws what lies under it once it has grown. An empty mask hides everything.
    PixelRect shown = coverage ? intersect(visible, coverageArea) : PixelRect{};
    if (shown.empty())
        return;
    // What lies under the clip is kept while it stays the same (the steam
    // screen's clear view, the title art under the growing reveal); it goes
    // through the mask straight onto the target, in one pass.
    uint64_t version = 0;
    for (size_t i = clipper + 1; i < end; ++i) {
        version = mixHash(version, std::bit_cast<uint64_t>(children[i].get()));
        version = mixHash(version, children[i]->contentVersion());
    }
    for (double v : {ct.redMultiplier, ct.greenMultiplier, ct.blueMultiplier, ct.alphaMultiplier,
                     ct.redOffset, ct.greenOffset, ct.blueOffset, ct.alphaOffset})
        version = mixHash(version, std::bit_cast<uint64_t>(v));
    PixelRect imageArea;
    cairo_surface_t* content = runImage(*children[clipper], container, clipper + 1, end, device, ct, area,
                                        shown, version, imageArea);
    if (!content)
        return;
    area = imageArea;
    // Drawing the run may have drawn (and replaced) another image of this mask.
    coverage = maskImage(mask, maskDevice, coverageArea);
    if (!coverage)
        return;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, content, area.left, area.top);
    cairo_mask_surface(cr, coverage, coverageArea.left, coverageArea.top);
    cairo_restore(cr);
}

Matrix Renderer::maskDeviceMatrix(const DisplayObject& mask, const Matrix& maskedParentDevice) const {
    // A mask on the display list is placed where it stands there; one that is
    // not stands in the masked object's parent's coordinates.
    if (mask.parent()) {
        Matrix m = mask.concatenatedMatrix();
        m.concat(m_deviceFromStage);
        return m;
    }
    Matrix m = mask.localToParentMatrix();
    m.concat(maskedParentDevice);
    return m;
}

void Renderer::applyMask(cairo_surface_t* layer, const PixelRect& area, const DisplayObject& mask,
                         const Matrix& maskDevice) {
    PixelRect imageArea;
    cairo_surface_t* coverage = isInvertible(maskDevice) ? maskImage(mask, maskDevice, imageArea) : nullptr;
    cairo_t* cr = cairo_create(layer);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    if (coverage) {
        cairo_set_source_surface(cr, coverage, imageArea.left - area.left, imageArea.top - area.top);
        cairo_paint(cr);
    } else {
        // An empty mask hides everything.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(layer);
}

void Renderer::noteBitmaps(const BitmapLog& used) {
    for (BitmapLog* log : m_bitmapLogs)
        if (log != &used)
            log->insert(log->end(), used.begin(), used.end());
}

Renderer::BitmapLogScope::BitmapLogScope(Renderer& renderer, BitmapLog& log) : m_renderer(renderer) {
    m_renderer.m_bitmapLogs.push_back(&log);
}

Renderer::BitmapLogScope::~BitmapLogScope() {
    assert(!m_renderer.m_bitmapLogs.empty() && "bitmap log popped more often than pushed");
    m_renderer.m_bitmapLogs.pop_back();
}

void Renderer::recordBitmaps(const DisplayObject& object) {
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&object))
        if (auto data = bitmap->bitmapData())
            for (BitmapLog* log : m_bitmapLogs)
                log->emplace_back(data, data->version());
}

PixelRect Renderer::contentRect(const DisplayObject& object, const Matrix& device) {
    return pixelsCovering(inkBounds(object), device);
}

PixelRect Renderer::deviceRect(const DisplayObject& object, const Matrix& device) {
    return pixelsCovering(object.localBounds(true), device);
}

PixelRect Renderer::clipRect(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    auto clampTo = [](double v) { return int32_t(std::clamp(v, -DEVICE_LIMIT, DEVICE_LIMIT)); };
    return {clampTo(std::floor(x0)), clampTo(std::floor(y0)), clampTo(std::ceil(x1)), clampTo(std::ceil(y1))};
}

PixelRect Renderer::intersect(const PixelRect& a, const PixelRect& b) {
    PixelRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
    return r.empty() ? PixelRect{} : r;
}

} // namespace platform
