#include "platform/render/Renderer.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BitmapFilter.h"
#include "platform/display/Bitmap.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <limits>

namespace platform {
namespace {

// Offscreen images never grow beyond this many device pixels a side; what lies
// further out could not be shown on any target we make.
constexpr double DEVICE_LIMIT = 1 << 15;

// Nesting deeper than this is cut off rather than overflowing the stack.
constexpr int32_t MAX_DEPTH = 512;

void setCairoMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
}

bool isInvertible(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    return std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty);
}

// Folds value into hash (splitmix64 finaliser), for fingerprints of what a step shows.
uint64_t mixHash(uint64_t hash, uint64_t value) {
    uint64_t z = hash ^ (value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The colour transform of an object, its alpha included (clamped to 0..1).
ColorTransform ownColorTransform(const DisplayObject& object) {
    ColorTransform ct = object.colorTransform();
    double alpha = object.alpha();
    ct.alphaMultiplier *= std::isnan(alpha) ? 1.0 : std::clamp(alpha, 0.0, 1.0);
    return ct;
}

bool onlyScalesAlpha(const ColorTransform& ct) {
    return ct.redMultiplier == 1 && ct.greenMultiplier == 1 && ct.blueMultiplier == 1 && ct.redOffset == 0 &&
           ct.greenOffset == 0 && ct.blueOffset == 0 && ct.alphaOffset == 0;
}

// Applies ct to every pixel of a premultiplied image.
void colorTransformImage(cairo_surface_t* image, const ColorTransform& ct) {
    cairo_surface_flush(image);
    auto* data = cairo_image_surface_get_data(image);
    int32_t w = cairo_image_surface_get_width(image);
    int32_t h = cairo_image_surface_get_height(image);
    int32_t stride = cairo_image_surface_get_stride(image);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < w; ++x)
            row[x] = BitmapData::premultiply(ct.applyToArgb(BitmapData::unpremultiply(row[x])));
    }
    cairo_surface_mark_dirty(image);
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

SurfacePtr newImage(int32_t w, int32_t h, cairo_format_t format = CAIRO_FORMAT_ARGB32) {
    SurfacePtr image(cairo_image_surface_create(format, w, h));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return image;
}

// Lays image (whose top left is at device (x, y)) onto cr with the given
// operator and opacity, limited to the image's own rectangle so that the modes
// that act on the destination ("alpha", "erase") leave the rest alone.
void composite(cairo_t* cr, cairo_surface_t* image, int32_t x, int32_t y, cairo_operator_t op,
               double opacity) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x, y, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, x, y);
    cairo_set_operator(cr, op);
    if (opacity >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

// A cairo context on an image whose top left lies at device (x, y).
// Drawing goes through device coordinates of the target; the image's own pixels
// start at 0 again once the context is gone, ready to be composited.
struct ImageContext {
    cairo_surface_t* image;
    cairo_t* cr;
    ImageContext(cairo_surface_t* target, int32_t x, int32_t y) : image(target) {
        cairo_surface_set_device_offset(image, -x, -y);
        cr = cairo_create(image);
    }
    ~ImageContext() {
        cairo_destroy(cr);
        cairo_surface_flush(image);
        cairo_surface_set_device_offset(image, 0, 0);
    }
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;
};

} // namespace

// An image drawn once and kept (a mask, or a filtered object): the image, where
// it lies, and what it was drawn from.
struct Renderer::KeptImage {
    std::weak_ptr<const DisplayObject> owner;
    SurfacePtr image;
    IntRect area;
    Matrix device;
    uint64_t version = 0;
    double filterScale = 1;
    // The children drawn onto the image, in order, with their versions then (masks).
    std::vector<std::pair<const DisplayObject*, uint64_t>> children;
    std::vector<std::pair<std::weak_ptr<BitmapData>, uint64_t>> bitmaps;
    uint64_t lastUsed = 0;

    // The object may have died and another been made at its address.
    bool ownedBy(const DisplayObject& object) const {
        auto alive = owner.lock();
        return alive && alive.get() == &object;
    }
    bool bitmapsUnchanged() const {
        for (const auto& [bitmap, version] : bitmaps) {
            auto b = bitmap.lock();
            if (!b || b->version() != version)
                return false;
        }
        return true;
    }
};

namespace {

std::weak_ptr<const DisplayObject> weakOf(const DisplayObject& object) {
    try {
        return object.sharedFromThis();
    } catch (const std::bad_weak_ptr&) {
        // Not shared-owned: nothing to tell a later object at this address apart by,
        // so nothing is kept for it.
        return {};
    }
}

SurfacePtr copyImage(cairo_surface_t* image) {
    int32_t w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    SurfacePtr copy = newImage(w, h, cairo_image_surface_get_format(image));
    if (!copy)
        return nullptr;
    cairo_surface_flush(image);
    int32_t stride = cairo_image_surface_get_stride(image);
    std::copy_n(cairo_image_surface_get_data(image), size_t(stride) * size_t(h),
                cairo_image_surface_get_data(copy.get()));
    cairo_surface_mark_dirty(copy.get());
    return copy;
}

} // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::clearCache() {
    m_masks.clear();
    m_layers.clear();
}

void Renderer::render(cairo_t* cr, const DisplayObject& root, const RootOptions& options) {
    renderWithin(cr, root, options, clipRect(cr));
}

void Renderer::prepare(const DisplayObject& root, const RootOptions& options, const IntRect& targetArea) {
    m_filterScale = options.filterScale > 0 && std::isfinite(options.filterScale) ? options.filterScale : 1;
    // Masks that sit elsewhere on the display list are placed through the stage.
    m_deviceFromStage = root.concatenatedMatrix().inverted();
    m_deviceFromStage.concat(options.matrix);
    m_targetArea = targetArea;
}

void Renderer::renderChanges(cairo_t* cr, const DisplayObject& root, const RootOptions& options,
                             uint32_t background) {
    IntRect target = clipRect(cr);
    prepare(root, options, target);
    std::vector<DrawStep> steps;
    if (isInvertible(options.matrix)) {
        m_steps = &steps;
        cairo_save(cr);
        drawComposed(cr, root, options.matrix, options.colorTransform, options.blendMode, nullptr, Matrix(),
                     false);
        cairo_restore(cr);
        m_steps = nullptr;
    }
    bool sameFrame = m_lastSteps && m_lastSteps->root.lock().get() == &root &&
                     m_lastSteps->options.matrix == options.matrix &&
                     m_lastSteps->options.colorTransform == options.colorTransform &&
                     m_lastSteps->options.blendMode == options.blendMode &&
                     m_lastSteps->options.filterScale == options.filterScale && m_lastSteps->target == target;
    std::vector<IntRect> boxes =
        sameFrame ? DamageTracker::damage(m_lastSteps->steps, steps) : std::vector<IntRect>{target};
    auto last = std::make_unique<LastSteps>();
    last->root = weakOf(root);
    last->options = options;
    last->target = target;
    last->steps = std::move(steps);
    m_lastSteps = std::move(last);

    cairo_save(cr);
    cairo_identity_matrix(cr);
    bool any = false;
    for (const IntRect& box : boxes) {
        IntRect inside = intersect(box, target);
        if (inside.empty())
            continue;
        cairo_rectangle(cr, inside.x0, inside.y0, inside.width(), inside.height());
        any = true;
    }
    if (any) {
        // The boxes may overlap; with the winding rule their union is the clip.
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_clip(cr);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                              (background & 0xFF) / 255.0, (background >> 24) / 255.0);
        cairo_paint(cr);
        cairo_restore(cr);
        renderWithin(cr, root, options, target);
    } else {
        cairo_new_path(cr);
    }
    cairo_restore(cr);
}

void Renderer::renderWithin(cairo_t* cr, const DisplayObject& root, const RootOptions& options,
                            const IntRect& targetArea) {
    ++m_frame;
    prepare(root, options, targetArea);

    auto last = std::make_unique<LastFrame>();
    last->root = weakOf(root);
    last->version = root.contentVersion();
    last->options = options;
    last->targetArea = m_targetArea;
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

    // Forget images that were not used this frame, and those whose object is gone.
    for (auto* kept : {&m_masks, &m_layers}) {
        for (auto it = kept->begin(); it != kept->end();) {
            if (it->second->lastUsed != m_frame || it->second->owner.expired())
                it = kept->erase(it);
            else
                ++it;
        }
    }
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

    if (blend == BlendOperation::Normal && filters.empty() && !mask) {
        cairo_save(cr);
        if (scroll) {
            setCairoMatrix(cr, device);
            cairo_rectangle(cr, scroll->x, scroll->y, scroll->width, scroll->height);
            cairo_identity_matrix(cr);
            cairo_clip(cr);
        }
        drawSelfAndChildren(cr, object, device, ct);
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
    IntRect area = deviceRect(object, device);
    area = {area.x0 - grow.left, area.y0 - grow.top, area.x1 + grow.right, area.y1 + grow.bottom};
    // Content outside the target can still spread into it through the filters.
    // The area does not depend on the current clip, so a kept image serves any.
    IntRect reach = {m_targetArea.x0 - grow.right, m_targetArea.y0 - grow.bottom, m_targetArea.x1 + grow.left,
                     m_targetArea.y1 + grow.top};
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
        return;
    }
    if (area.empty() || intersect(area, clipRect(cr)).empty())
        return;
    bool alphaOnly = onlyScalesAlpha(ct);
    SurfacePtr owned;
    cairo_surface_t* image = nullptr;
    if (!filters.empty()) {
        // Filtering is the costly part: keep the filtered image of an unchanged object.
        image = filteredImage(object, device, area, scroll);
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
    composite(cr, image, area.x0, area.y0, cairoOperatorFor(blend),
              alphaOnly ? std::clamp(ct.alphaMultiplier, 0.0, 1.0) : 1.0);
    cairo_restore(cr);
}

cairo_surface_t* Renderer::filteredImage(const DisplayObject& object, const Matrix& device,
                                         const IntRect& area, const std::optional<Rectangle>& scroll) {
    auto& slot = m_layers[&object];
    KeptImage* kept = slot.get();
    if (kept && kept->ownedBy(object) && kept->device == device && kept->area == area &&
        kept->version == object.contentVersion() && kept->filterScale == m_filterScale &&
        kept->bitmapsUnchanged()) {
        kept->lastUsed = m_frame;
        noteBitmaps(kept->bitmaps);
        return kept->image.get();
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

cairo_surface_t* Renderer::drawToImage(const DisplayObject& object, const Matrix& device, const IntRect& area,
                                       const std::optional<Rectangle>& scroll) {
    SurfacePtr image = newImage(area.width(), area.height());
    if (!image)
        return nullptr;
    {
        ImageContext sub(image.get(), area.x0, area.y0);
        if (scroll) {
            setCairoMatrix(sub.cr, device);
            cairo_rectangle(sub.cr, scroll->x, scroll->y, scroll->width, scroll->height);
            cairo_identity_matrix(sub.cr);
            cairo_clip(sub.cr);
        }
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
        return;
    }
    if (!m_bitmapLogs.empty())
        recordBitmaps(object);
    if (ct.isIdentity()) {
        cairo_save(cr);
        setCairoMatrix(cr, device);
        object.drawContent(cr);
        cairo_restore(cr);
        return;
    }
    Rectangle bounds = object.contentBounds();
    if (bounds.isEmpty())
        return;
    Matrix m = device;
    double xs[4] = {bounds.x, bounds.right(), bounds.x, bounds.right()};
    double ys[4] = {bounds.y, bounds.y, bounds.bottom(), bounds.bottom()};
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (int i = 0; i < 4; ++i) {
        Point p = m.transformPoint({xs[i], ys[i]});
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    IntRect own = {int32_t(std::clamp(std::floor(minX) - 1, -DEVICE_LIMIT, DEVICE_LIMIT)),
                   int32_t(std::clamp(std::floor(minY) - 1, -DEVICE_LIMIT, DEVICE_LIMIT)),
                   int32_t(std::clamp(std::ceil(maxX) + 1, -DEVICE_LIMIT, DEVICE_LIMIT)),
                   int32_t(std::clamp(std::ceil(maxY) + 1, -DEVICE_LIMIT, DEVICE_LIMIT))};
    IntRect area = intersect(own, clipRect(cr));
    if (area.empty())
        return;
    if (onlyScalesAlpha(ct)) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, area.x0, area.y0, area.width(), area.height());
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
        ImageContext sub(image.get(), area.x0, area.y0);
        setCairoMatrix(sub.cr, device);
        object.drawContent(sub.cr);
    }
    colorTransformImage(image.get(), ct);
    composite(cr, image.get(), area.x0, area.y0, CAIRO_OPERATOR_OVER, 1.0);
}

void Renderer::drawChildren(cairo_t* cr, const DisplayObjectContainer& container, size_t begin, size_t end,
                            const Matrix& device, const ColorTransform& ct) {
    const auto& children = container.children();
    end = std::min(end, children.size());
    for (size_t i = begin; i < end; ++i) {
        const DisplayObject& child = *children[i];
        if (child.clipDepth() > 0) {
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
        drawObject(cr, child, device, ct);
    }
}

void Renderer::drawClippedRun(cairo_t* cr, const DisplayObjectContainer& container, size_t clipper,
                              size_t end, const Matrix& device, const ColorTransform& ct) {
    const auto& children = container.children();
    if (clipper + 1 >= end)
        return;
    IntRect area;
    for (size_t i = clipper + 1; i < end; ++i) {
        const DisplayObject& child = *children[i];
        if (!child.visible())
            continue;
        Matrix childDevice = child.localToParentMatrix();
        childDevice.concat(device);
        // Filters may spread beyond the bounds; allow for them.
        IntRect r = deviceRect(child, childDevice);
        for (const auto& filter : child.filterList()) {
            FilterMargins m = filter->margins(m_filterScale);
            r = {r.x0 - m.left, r.y0 - m.top, r.x1 + m.right, r.y1 + m.bottom};
        }
        if (r.empty())
            continue;
        area = area.empty() ? r
                            : IntRect{std::min(area.x0, r.x0), std::min(area.y0, r.y0),
                                      std::max(area.x1, r.x1), std::max(area.y1, r.y1)};
    }
    if (m_steps) {
        uint64_t version = children[clipper]->contentVersion();
        uint64_t stamp = subtreeBitmapStamp(*children[clipper]);
        for (size_t i = clipper + 1; i < end; ++i) {
            version = mixHash(version, children[i]->contentVersion());
            version = mixHash(version, std::bit_cast<uint64_t>(children[i].get()));
            stamp = mixHash(stamp, subtreeBitmapStamp(*children[i]));
        }
        recordStep(cr, DrawStep::Kind::ClippedRun, *children[clipper], version, stamp, device, ct,
                   BlendOperation::Normal, area);
        return;
    }
    area = intersect(area, clipRect(cr));
    if (area.empty())
        return;
    SurfacePtr image = newImage(area.width(), area.height());
    if (!image)
        return;
    {
        ImageContext sub(image.get(), area.x0, area.y0);
        drawChildren(sub.cr, container, clipper + 1, end, device, ct);
    }
    const DisplayObject& mask = *children[clipper];
    Matrix maskDevice = mask.localToParentMatrix();
    maskDevice.concat(device);
    applyMask(image.get(), area, mask, maskDevice);
    composite(cr, image.get(), area.x0, area.y0, CAIRO_OPERATOR_OVER, 1.0);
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

void Renderer::applyMask(cairo_surface_t* layer, const IntRect& area, const DisplayObject& mask,
                         const Matrix& maskDevice) {
    IntRect imageArea;
    cairo_surface_t* coverage = isInvertible(maskDevice) ? maskImage(mask, maskDevice, imageArea) : nullptr;
    cairo_t* cr = cairo_create(layer);
    cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
    if (coverage) {
        cairo_set_source_surface(cr, coverage, imageArea.x0 - area.x0, imageArea.y0 - area.y0);
        cairo_paint(cr);
    } else {
        // An empty mask hides everything.
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(layer);
}

cairo_surface_t* Renderer::maskImage(const DisplayObject& mask, const Matrix& maskDevice,
                                     IntRect& imageArea) {
    // The image covers the mask's whole extent on the target, so that it serves
    // every object it masks. Only coverage is kept (8 bits a pixel).
    IntRect full = intersect(deviceRect(mask, maskDevice), m_targetArea);
    if (full.empty())
        return nullptr;

    auto& slot = m_masks[&mask];
    KeptImage* kept = slot.get();
    bool sameOwner = kept && kept->ownedBy(mask);
    // An image larger than needed serves as well: beyond the mask's extent it is
    // empty, as a fresh one would be.
    bool samePlace = kept && sameOwner && kept->device == maskDevice && kept->area.x0 <= full.x0 &&
                     kept->area.y0 <= full.y0 && kept->area.x1 >= full.x1 && kept->area.y1 >= full.y1;
    if (samePlace && kept->version == mask.contentVersion() && kept->bitmapsUnchanged()) {
        kept->lastUsed = m_frame;
        noteBitmaps(kept->bitmaps);
        imageArea = kept->area;
        return kept->image.get();
    }

    // Children added on top of an unchanged mask are drawn onto the kept image.
    auto* container = dynamic_cast<const DisplayObjectContainer*>(&mask);
    if (samePlace && container && container->contentBounds().isEmpty() && mask.filterList().empty() &&
        kept->bitmapsUnchanged()) {
        const auto& children = container->children();
        bool prefix = kept->children.size() <= children.size();
        for (size_t i = 0; prefix && i < kept->children.size(); ++i)
            prefix = kept->children[i].first == children[i].get() &&
                     kept->children[i].second == children[i]->contentVersion();
        // A clipping child among the new ones masks its neighbours: draw afresh then.
        for (size_t i = kept->children.size(); prefix && i < children.size(); ++i)
            prefix = children[i]->clipDepth() == 0;
        if (prefix) {
            {
                ImageContext sub(kept->image.get(), kept->area.x0, kept->area.y0);
                BitmapLogScope log(*this, kept->bitmaps);
                drawChildren(sub.cr, *container, kept->children.size(), children.size(), maskDevice,
                             ColorTransform());
            }
            cairo_surface_flush(kept->image.get());
            m_maskChildrenAppended += children.size() - kept->children.size();
            for (size_t i = kept->children.size(); i < children.size(); ++i)
                kept->children.emplace_back(children[i].get(), children[i]->contentVersion());
            kept->version = mask.contentVersion();
            kept->lastUsed = m_frame;
            noteBitmaps(kept->bitmaps);
            imageArea = kept->area;
            return kept->image.get();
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
        ImageContext sub(fresh->image.get(), full.x0, full.y0);
        BitmapLogScope log(*this, fresh->bitmaps);
        // A mask shows its shape whatever its own visibility and alpha.
        drawSelfAndChildren(sub.cr, mask, maskDevice, ColorTransform());
    }
    cairo_surface_flush(fresh->image.get());
    if (container)
        for (const auto& child : container->children())
            fresh->children.emplace_back(child.get(), child->contentVersion());
    ++m_maskRepaints;
    slot = std::move(fresh);
    imageArea = slot->area;
    return slot->image.get();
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

bool Renderer::isUpToDate(cairo_t* cr, const DisplayObject& root, const RootOptions& options) const {
    if (!m_lastFrame || m_lastFrame->root.lock().get() != &root)
        return false;
    const LastFrame& last = *m_lastFrame;
    if (last.version != root.contentVersion() || !(last.options.matrix == options.matrix) ||
        !(last.options.colorTransform == options.colorTransform) ||
        last.options.blendMode != options.blendMode || last.options.filterScale != options.filterScale ||
        !(last.targetArea == clipRect(cr)))
        return false;
    for (const auto& [bitmap, version] : last.bitmaps) {
        auto b = bitmap.lock();
        if (!b || b->version() != version)
            return false;
    }
    return true;
}

void Renderer::recordBitmaps(const DisplayObject& object) {
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&object))
        if (auto data = bitmap->bitmapData())
            for (BitmapLog* log : m_bitmapLogs)
                log->emplace_back(data, data->version());
}

void Renderer::recordStep(cairo_t* cr, DrawStep::Kind kind, const DisplayObject& object, uint64_t version,
                          uint64_t bitmapStamp, const Matrix& device, const ColorTransform& ct,
                          BlendOperation blend, const IntRect& area) {
    DrawStep step;
    step.object = &object;
    step.kind = kind;
    step.version = version;
    step.bitmapStamp = bitmapStamp;
    step.device = device;
    step.colorTransform = ct;
    step.blend = blend;
    step.clip = clipRect(cr);
    step.area = intersect(area, step.clip);
    m_steps->push_back(step);
}

uint64_t Renderer::ownBitmapStamp(const DisplayObject& object) {
    if (auto* bitmap = dynamic_cast<const Bitmap*>(&object))
        if (auto data = bitmap->bitmapData())
            return mixHash(std::bit_cast<uint64_t>(data.get()), data->version());
    return 0;
}

uint64_t Renderer::subtreeBitmapStamp(const DisplayObject& object) {
    uint64_t stamp = ownBitmapStamp(object);
    if (auto* container = dynamic_cast<const DisplayObjectContainer*>(&object))
        for (const auto& child : container->children()) {
            stamp = mixHash(stamp, subtreeBitmapStamp(*child));
            if (child->mask())
                stamp = mixHash(stamp, subtreeBitmapStamp(*child->mask()));
        }
    return stamp;
}

Renderer::IntRect Renderer::contentRect(const DisplayObject& object, const Matrix& device) {
    Rectangle bounds = object.contentBounds();
    if (bounds.isEmpty())
        return {};
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (Point corner : {bounds.topLeft(), Point(bounds.right(), bounds.y), Point(bounds.x, bounds.bottom()),
                         bounds.bottomRight()}) {
        Point p = device.transformPoint(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!(minX <= maxX && minY <= maxY))
        return {};
    auto lo = [](double v) { return int32_t(std::clamp(std::floor(v) - 1, -DEVICE_LIMIT, DEVICE_LIMIT)); };
    auto hi = [](double v) { return int32_t(std::clamp(std::ceil(v) + 1, -DEVICE_LIMIT, DEVICE_LIMIT)); };
    return {lo(minX), lo(minY), hi(maxX), hi(maxY)};
}

Renderer::IntRect Renderer::deviceRect(const DisplayObject& object, const Matrix& device) {
    Rectangle local = object.localBounds(true);
    if (local.isEmpty())
        return {};
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (Point corner : {local.topLeft(), Point(local.right(), local.y), Point(local.x, local.bottom()),
                         local.bottomRight()}) {
        Point p = device.transformPoint(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (!(minX <= maxX && minY <= maxY))
        return {};
    // One pixel more on each side for antialiasing that leaks past the bounds.
    auto lo = [](double v) { return int32_t(std::clamp(std::floor(v) - 1, -DEVICE_LIMIT, DEVICE_LIMIT)); };
    auto hi = [](double v) { return int32_t(std::clamp(std::ceil(v) + 1, -DEVICE_LIMIT, DEVICE_LIMIT)); };
    return {lo(minX), lo(minY), hi(maxX), hi(maxY)};
}

Renderer::IntRect Renderer::clipRect(cairo_t* cr) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    double x0, y0, x1, y1;
    cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
    cairo_restore(cr);
    auto clampTo = [](double v) { return int32_t(std::clamp(v, -DEVICE_LIMIT, DEVICE_LIMIT)); };
    return {clampTo(std::floor(x0)), clampTo(std::floor(y0)), clampTo(std::ceil(x1)), clampTo(std::ceil(y1))};
}

Renderer::IntRect Renderer::intersect(const IntRect& a, const IntRect& b) {
    IntRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return r.empty() ? IntRect{} : r;
}

} // namespace platform
