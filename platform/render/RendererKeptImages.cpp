#include "platform/render/Renderer.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BitmapFilter.h"
#include "platform/core/NumberConversions.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"
#include "platform/render/RenderImages.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <utility>

// The images the renderer keeps between frames: masks, filtered objects and
// large pictures scaled down.

namespace platform {

using namespace renderImages;

cairo_surface_t* Renderer::filteredImage(const DisplayObject& object, const Matrix& device,
                                         const PixelRect& area, const std::optional<Rectangle>& scroll) {
    auto& slot = m_layers[&object];
    KeptImage* kept = slot.get();
    if (kept && kept->ownedBy(object) && kept->device == device && kept->area == area &&
        kept->version == object.contentVersion() && kept->filterScale == m_filterScale &&
        kept->bitmapsUnchanged()) {
        return reuse(*kept);
    }
    auto fresh = std::make_unique<KeptImage>();
    fresh->owner = weakOf(object);
    fresh->device = device;
    fresh->area = area;
    fresh->version = object.contentVersion();
    fresh->filterScale = m_filterScale;
    fresh->lastUsed = m_frame;
    {
        BitmapLogScope log(*this, fresh->bitmaps);
        fresh->image.reset(drawToImage(object, device, area, scroll));
    }
    if (!fresh->image) {
        slot.reset();
        return nullptr;
    }
    for (const auto& filter : object.filterList())
        filter->applyTo(fresh->image.get(), m_filterScale);
    ++m_layerRepaints;
    slot = std::move(fresh);
    return slot->image.get();
}

std::unordered_map<const DisplayObject*, std::shared_ptr<Renderer::KeptImage>>& Renderer::sharedMaskImages() {
    static std::unordered_map<const DisplayObject*, std::shared_ptr<KeptImage>> images;
    return images;
}

void Renderer::shareMaskImage(const DisplayObject& mask, const std::shared_ptr<KeptImage>& image) {
    auto& images = sharedMaskImages();
    std::erase_if(images, [](const auto& entry) { return entry.second->owner.expired(); });
    images[&mask] = image;
}

void Renderer::forgetSharedMasks(bool notesToo) {
    sharedMaskImages().clear();
    if (notesToo)
        MaskStamps::forgetPlans();
}

std::shared_ptr<Renderer::KeptImage> Renderer::sharedMaskImage(const DisplayObject& mask,
                                                               const Matrix& maskDevice) {
    auto& images = sharedMaskImages();
    auto found = images.find(&mask);
    if (found == images.end() || !found->second->ownedBy(mask) || !(found->second->device == maskDevice))
        return nullptr;
    return found->second;
}

bool Renderer::NotedChildren::onlyGained(const DisplayObject& mask) const {
    auto* container = dynamic_cast<const DisplayObjectContainer*>(&mask);
    if (!container || ownContent || !mask.contentBounds().isEmpty() || !mask.filterList().empty())
        return false;
    const auto& children = container->children();
    if (list.size() > children.size())
        return false;
    // The container tells at once when it only gained children; else look.
    if (mark.count == list.size() && container->onlyAddedSince(mark))
        return true;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].first != children[i].get() || list[i].second != children[i]->contentVersion())
            return false;
    return true;
}

void Renderer::NotedChildren::noteAdded(const DisplayObject& mask) {
    ownContent = !mask.contentBounds().isEmpty();
    auto* container = dynamic_cast<const DisplayObjectContainer*>(&mask);
    if (!container)
        return;
    const auto& children = container->children();
    for (size_t i = list.size(); i < children.size(); ++i)
        list.emplace_back(children[i].get(), children[i]->contentVersion());
    mark = container->markChildren();
}

cairo_surface_t* Renderer::maskImage(const DisplayObject& mask, const Matrix& maskDevice,
                                     PixelRect& imageArea) {
    auto& slot = m_masks[&mask];
    if (!slot || !slot->ownedBy(mask) || !(slot->device == maskDevice)) {
        // Another renderer may have drawn this mask here already.
        if (auto shared = sharedMaskImage(mask, maskDevice))
            slot = std::move(shared);
    }
    KeptImage* kept = slot.get();
    bool sameOwner = kept && kept->ownedBy(mask);
    auto holds = [](const PixelRect& outer, const PixelRect& inner) {
        return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
               outer.bottom >= inner.bottom;
    };
    // The image covers the mask's whole extent on the target, so that it serves
    // every object it masks. Only coverage is kept (8 bits a pixel). An image
    // larger than needed serves as well: beyond the mask's extent it is empty,
    // as a fresh one would be; one that holds the whole target needs no look at
    // the extent (the bounds of thousands of discs).
    bool wholeTarget = kept && sameOwner && kept->device == maskDevice && holds(kept->area, m_targetArea);
    PixelRect full = wholeTarget ? m_targetArea : intersect(deviceRect(mask, maskDevice), m_targetArea);
    if (full.empty())
        return nullptr;
    bool samePlace = kept && sameOwner && kept->device == maskDevice && holds(kept->area, full);
    if (samePlace && kept->version == mask.contentVersion() && kept->bitmapsUnchanged()) {
        imageArea = kept->area;
        return reuse(*kept);
    }

    // Children added on top of an unchanged mask are drawn onto the kept image.
    auto* container = dynamic_cast<const DisplayObjectContainer*>(&mask);
    if (samePlace && container && kept->bitmapsUnchanged() && kept->children.onlyGained(mask)) {
        const auto& children = container->children();
        size_t drawn = kept->children.list.size();
        // A clipping child among the new ones masks its neighbours: draw afresh then.
        bool plain = true;
        for (size_t i = drawn; plain && i < children.size(); ++i)
            plain = children[i]->clipDepth() == 0;
        if (plain) {
            {
                ImageContext sub(kept->image.get(), kept->area.left, kept->area.top);
                BitmapLogScope log(*this, kept->bitmaps);
                MaskInProgress outer =
                    std::exchange(m_maskInProgress, {&mask, kept->image.get(), int32_t(kept->area.left),
                                                     int32_t(kept->area.top)});
                drawChildren(sub.cr, *container, drawn, children.size(), maskDevice, ColorTransform());
                m_maskInProgress = outer;
            }
            cairo_surface_flush(kept->image.get());
            m_maskChildrenAppended += children.size() - drawn;
            kept->children.noteAdded(mask);
            kept->version = mask.contentVersion();
            imageArea = kept->area;
            return reuse(*kept);
        }
    }

    auto fresh = std::make_unique<KeptImage>();
    fresh->owner = weakOf(mask);
    // A mask that grows (the steam screen gains a disc at every move) gets an
    // image of the whole target at once, so the next discs are only added to it.
    bool growing = kept && sameOwner && kept->device == maskDevice;
    if (growing)
        full = m_targetArea;
    fresh->area = full;
    fresh->device = maskDevice;
    fresh->version = mask.contentVersion();
    fresh->lastUsed = m_frame;
    fresh->image = newImage(full.width(), full.height(), CAIRO_FORMAT_A8);
    if (!fresh->image)
        return nullptr;
    {
        ImageContext sub(fresh->image.get(), full.left, full.top);
        BitmapLogScope log(*this, fresh->bitmaps);
        // A mask shows its shape whatever its own visibility and alpha.
        MaskInProgress outer = std::exchange(
            m_maskInProgress, {&mask, fresh->image.get(), int32_t(full.left), int32_t(full.top)});
        drawSelfAndChildren(sub.cr, mask, maskDevice, ColorTransform());
        m_maskInProgress = outer;
    }
    cairo_surface_flush(fresh->image.get());
    fresh->children.noteAdded(mask);
    ++m_maskRepaints;
    slot = std::move(fresh);
    shareMaskImage(mask, slot);
    imageArea = slot->area;
    return slot->image.get();
}

bool Renderer::drawScaledDown(cairo_t* cr, const Bitmap& bitmap, const Matrix& device,
                              const ColorTransform& ct) {
    auto data = bitmap.bitmapData();
    if (!bitmap.smoothing() || !data || data->isDisposed() || !onlyScalesAlpha(ct))
        return false;
    double sx = std::hypot(device.a, device.b);
    double sy = std::hypot(device.c, device.d);
    // Above this scale cairo's filter is cheap enough on the picture itself.
    constexpr double SCALED_COPY_BELOW = 0.75;
    if (!(sx < SCALED_COPY_BELOW || sy < SCALED_COPY_BELOW))
        return false;
    int32_t width = std::max(1, int32_t(std::ceil(std::min(1.0, sx) * data->width())));
    int32_t height = std::max(1, int32_t(std::ceil(std::min(1.0, sy) * data->height())));
    // A picture turned a quarter (the planks lie across the stage) is drawn from
    // a copy turned the same way, so that what remains is an upright scaling.
    int32_t quarterTurns = 0;
    if (std::abs(device.a) + std::abs(device.d) < 1e-9 * (std::abs(device.b) + std::abs(device.c)))
        quarterTurns = device.b > 0 && device.c < 0 ? 1 : device.b < 0 && device.c > 0 ? 3 : 0;
    // The copy is a turned one's size when turned.
    int32_t copyWidth = quarterTurns == 0 ? width : height;
    int32_t copyHeight = quarterTurns == 0 ? height : width;
    // The copy is fetched only to draw from it: a picture standing where its
    // image at its place is kept needs none, and the cache then lets it go.
    cairo_surface_t* copy = nullptr;
    auto scaledCopy = [&]() {
        if (!copy)
            copy = m_scaledBitmaps.scaledCopy(data, width, height, m_frame, quarterTurns);
        return copy;
    };
    cairo_save(cr);
    Matrix m = device;
    if (bitmap.pixelSnapping() == PixelSnapping::ALWAYS) {
        m.tx = std::round(m.tx);
        m.ty = std::round(m.ty);
    }
    setCairoMatrix(cr, m);
    // The copy covers the same local rectangle as the picture, at its own pixel size.
    cairo_scale(cr, double(data->width()) / width, double(data->height()) / height);
    if (quarterTurns == 1) {
        // Turned pixel (u, v) stands where the upright copy's (v, height - u) does.
        cairo_matrix_t turn{0, -1, 1, 0, 0, double(height)};
        cairo_transform(cr, &turn);
    } else if (quarterTurns == 3) {
        // And here where (width - v, u) does.
        cairo_matrix_t turn{0, 1, -1, 0, double(width), 0};
        cairo_transform(cr, &turn);
    }
    cairo_rectangle(cr, 0, 0, copyWidth, copyHeight);
    cairo_matrix_t copyMatrix;
    cairo_get_matrix(cr, &copyMatrix);
    cairo_clip(cr);
    bool fromPlaced = false;
    if (cairo_get_group_target(cr) == m_target) {
        // Straight onto the target the picture is always composited from an
        // image of it drawn at its place, kept while it stays there: a picture
        // standing or fading is then not resampled every frame, and every frame
        // gives the same pixels whether the image is new or kept. Offscreen
        // layers draw the picture afresh.
        double offsetX = 0, offsetY = 0;
        cairo_surface_get_device_offset(m_target, &offsetX, &offsetY);
        PixelRect origin{toInt32(-offsetX), toInt32(-offsetY), 0, 0};
        PixelRect placedArea;
        cairo_surface_t* placed =
            placedPicture(bitmap, {width, height, quarterTurns, copyMatrix}, scaledCopy, origin, placedArea);
        PixelRect shown = clipRect(cr);
        if (placed && shown.left >= placedArea.left && shown.top >= placedArea.top &&
            shown.right <= placedArea.right && shown.bottom <= placedArea.bottom) {
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, placed, placedArea.left, placedArea.top);
            fromPlaced = true;
        }
    }
    if (!fromPlaced) {
        if (!scaledCopy()) {
            cairo_restore(cr);
            return false;
        }
        cairo_set_source_surface(cr, copy, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    }
    cairo_paint_with_alpha(cr, std::clamp(ct.alphaMultiplier, 0.0, 1.0));
    cairo_restore(cr);
    return true;
}

cairo_surface_t* Renderer::placedPicture(const Bitmap& bitmap, const PlacedCopy& shown,
                                         const std::function<cairo_surface_t*()>& scaledCopy,
                                         const PixelRect& origin, PixelRect& imageArea) {
    const cairo_matrix_t& copyMatrix = shown.copyMatrix;
    Matrix place(copyMatrix.xx, copyMatrix.yx, copyMatrix.xy, copyMatrix.yy, copyMatrix.x0, copyMatrix.y0);
    auto data = bitmap.bitmapData();
    // The copy is made the same way from the same pixels whenever it is made,
    // so its size and turn stand for it.
    uint64_t version =
        mixHash(mixHash(mixHash(data->version(), uint64_t(shown.width)), uint64_t(shown.height)),
                uint64_t(shown.quarterTurns));
    int32_t copyWidth = shown.quarterTurns == 0 ? shown.width : shown.height;
    int32_t copyHeight = shown.quarterTurns == 0 ? shown.height : shown.width;
    PixelRect area = pixelsCovering(Rectangle(0, 0, copyWidth, copyHeight), place);
    area = intersect(area, m_targetArea);
    // The image starts where the target does, so that cairo hands pixman the very
    // same sampling transform for both (another origin can round it differently).
    area.left = origin.left;
    area.top = origin.top;
    if (area.empty())
        return nullptr;
    auto& slot = m_pictures[&bitmap];
    KeptImage* kept = slot.get();
    if (kept && kept->ownedBy(bitmap) && kept->device == place && kept->area == area &&
        kept->version == version) {
        kept->lastUsed = m_frame;
        imageArea = kept->area;
        return kept->image.get();
    }
    // Another Bitmap showing the same picture at the same place (a screen that
    // places the picture anew where it already stood) takes over its image.
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
        KeptImage* other = it->second.get();
        if (it->first == &bitmap || !other || !(other->device == place) || !(other->area == area) ||
            other->version != version)
            continue;
        slot = std::move(it->second);
        m_pictures.erase(it);
        slot->owner = weakOf(bitmap);
        slot->lastUsed = m_frame;
        imageArea = slot->area;
        return slot->image.get();
    }
    cairo_surface_t* copy = scaledCopy();
    auto fresh = std::make_unique<KeptImage>();
    fresh->owner = weakOf(bitmap);
    fresh->device = place;
    fresh->area = area;
    fresh->version = version;
    fresh->lastUsed = m_frame;
    fresh->image = copy ? newImage(area.width(), area.height()) : nullptr;
    if (!fresh->image) {
        slot.reset();
        return nullptr;
    }
    {
        ImageContext sub(fresh->image.get(), area.left, area.top);
        cairo_set_matrix(sub.cr, &copyMatrix);
        cairo_set_source_surface(sub.cr, copy, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(sub.cr), CAIRO_FILTER_BILINEAR);
        cairo_set_operator(sub.cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(sub.cr);
    }
    slot = std::move(fresh);
    imageArea = slot->area;
    return slot->image.get();
}

namespace {

// Whether a kept image starting at full's top left covers needed.
bool covers(const PixelRect& kept, const PixelRect& full, const PixelRect& needed) {
    return kept.left == full.left && kept.top == full.top && kept.right >= needed.right &&
           kept.bottom >= needed.bottom;
}

// The part of full an image is drawn for: its whole width, down to what is
// needed now, or all of it once a kept image has proved too small (what is
// shown is growing). Cut at the side, a shape in it would be rasterised
// differently in the rows kept (see DrawStep::keepWhole); cut below, the rows
// above are not.
PixelRect imageExtent(const PixelRect& full, const PixelRect& needed, bool growing) {
    if (growing)
        return full;
    return {full.left, full.top, full.right, std::min(full.bottom, needed.bottom)};
}

} // namespace

cairo_surface_t* Renderer::cachedImage(const DisplayObject& object, const Matrix& device,
                                       const PixelRect& full, const PixelRect& needed,
                                       const std::optional<Rectangle>& scroll, PixelRect& imageArea) {
    auto& slot = m_layers[&object];
    KeptImage* kept = slot.get();
    bool same = kept && kept->ownedBy(object) && kept->device == device &&
                kept->version == object.contentVersion() && kept->bitmapsUnchanged();
    if (same && kept->image && covers(kept->area, full, needed)) {
        imageArea = kept->area;
        return reuse(*kept);
    }
    auto fresh = std::make_unique<KeptImage>();
    fresh->owner = weakOf(object);
    fresh->device = device;
    fresh->area =
        imageExtent(full, needed, same && kept->area.left == full.left && kept->area.top == full.top);
    fresh->version = object.contentVersion();
    fresh->lastUsed = m_frame;
    {
        BitmapLogScope log(*this, fresh->bitmaps);
        fresh->image.reset(scroll ? nullptr : drawFromRaster(object, device, fresh->area));
        if (!fresh->image)
            fresh->image.reset(drawToImage(object, device, fresh->area, scroll));
    }
    if (!fresh->image) {
        slot.reset();
        return nullptr;
    }
    ++m_layerRepaints;
    slot = std::move(fresh);
    imageArea = slot->area;
    return slot->image.get();
}

cairo_surface_t* Renderer::drawFromRaster(const DisplayObject& object, const Matrix& device,
                                          const PixelRect& area) {
    auto* shape = dynamic_cast<const Shape*>(&object);
    const Graphics::Raster* raster = shape ? &shape->graphics().raster() : nullptr;
    // Only upright and not enlarged: the picture then holds all the detail the
    // target can show. At full size only on whole pixels, where it is exact;
    // shifted by part of a pixel it would come out blurred.
    if (!raster || !raster->pixels || raster->pixels->isDisposed() || device.b != 0 || device.c != 0 ||
        !(device.a > 0 && device.a <= 1 && device.d > 0 && device.d <= 1))
        return nullptr;
    bool fullSize = device.a == 1 && device.d == 1;
    if (fullSize && (device.tx != std::round(device.tx) || device.ty != std::round(device.ty)))
        return nullptr;
    const BitmapData& pixels = *raster->pixels;
    cairo_surface_t* source = pixels.reductionAtLeast(int32_t(std::ceil(pixels.width() * device.a)),
                                                      int32_t(std::ceil(pixels.height() * device.d)));
    SurfacePtr image = newImage(area.width(), area.height());
    if (!source || !image)
        return nullptr;
    {
        ImageContext sub(image.get(), area.left, area.top);
        setCairoMatrix(sub.cr, device);
        cairo_translate(sub.cr, raster->originX, raster->originY);
        // At full size and on whole pixels this copies the picture exactly, the
        // very pixels tracing the outlines there gives.
        cairo_scale(sub.cr, double(pixels.width()) / cairo_image_surface_get_width(source),
                    double(pixels.height()) / cairo_image_surface_get_height(source));
        cairo_set_source_surface(sub.cr, source, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(sub.cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(sub.cr);
    }
    return image.release();
}

cairo_surface_t* Renderer::runImage(const DisplayObject& clipper, const DisplayObjectContainer& container,
                                    size_t begin, size_t end, const Matrix& device, const ColorTransform& ct,
                                    const PixelRect& full, const PixelRect& needed, uint64_t version,
                                    PixelRect& imageArea) {
    auto& slot = m_runs[&clipper];
    KeptImage* kept = slot.get();
    bool same = kept && kept->ownedBy(clipper) && kept->device == device && kept->version == version &&
                kept->bitmapsUnchanged();
    if (same && covers(kept->area, full, needed)) {
        imageArea = kept->area;
        return reuse(*kept);
    }
    auto fresh = std::make_unique<KeptImage>();
    fresh->owner = weakOf(clipper);
    fresh->device = device;
    fresh->area =
        imageExtent(full, needed, same && kept->area.left == full.left && kept->area.top == full.top);
    fresh->version = version;
    fresh->lastUsed = m_frame;
    fresh->image = newImage(fresh->area.width(), fresh->area.height());
    if (!fresh->image) {
        slot.reset();
        return nullptr;
    }
    {
        ImageContext sub(fresh->image.get(), fresh->area.left, fresh->area.top);
        BitmapLogScope log(*this, fresh->bitmaps);
        drawChildren(sub.cr, container, begin, end, device, ct);
    }
    ++m_runRepaints;
    slot = std::move(fresh);
    imageArea = slot->area;
    return slot->image.get();
}

bool Renderer::isUpToDate(cairo_t* cr, const DisplayObject& root, const RootOptions& options) const {
    if (!m_lastFrame || m_lastFrame->root.lock().get() != &root)
        return false;
    const LastFrame& last = *m_lastFrame;
    if (last.version != root.contentVersion() || !(last.options.matrix == options.matrix) ||
        !(last.options.colorTransform == options.colorTransform) ||
        last.options.blendMode != options.blendMode || last.options.filterScale != options.filterScale ||
        !(last.targetArea == clipRect(cr)))
        return false;
    return bitmapsUnchanged(last.bitmaps);
}

cairo_surface_t* Renderer::reuse(KeptImage& kept) {
    kept.lastUsed = m_frame;
    noteBitmaps(kept.bitmaps);
    return kept.image.get();
}

bool Renderer::bitmapsUnchanged(const BitmapLog& log) {
    for (const auto& [bitmap, version] : log) {
        auto b = bitmap.lock();
        if (!b || b->version() != version)
            return false;
    }
    return true;
}

} // namespace platform
