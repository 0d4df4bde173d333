#include "platform/render/MaskStamps.h"

#include "platform/bitmap/BlendOperation.h"
#include "platform/core/MixHash.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/render/RenderImages.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace platform {

using namespace renderImages;

namespace {

// Larger shapes are traced onto the mask directly: a stamp would cost an image
// of their size for one use.
constexpr int64_t MOST_STAMP_PIXELS = 512 * 512;
// Beyond this many stamps (drawings, sizes and positions), all are dropped.
constexpr size_t MOST_STAMPS = 4096;
// From this many shapes laid at once, the image is looked at block by block
// for what is whole already.
constexpr size_t MANY_STAMPS = 16;
// Positions further out than this are traced directly (nothing a target shows).
constexpr double FARTHEST_PLACE = 1 << 24;

// Whether object is shown as it is: drawn, and with nothing of its own that
// would draw it through an image of its own.
bool shownPlainly(const DisplayObject& object) {
    return object.visible() && !object.maskedObject() && object.filterList().empty() &&
           !object.cacheAsBitmap() && !object.mask() && !object.scrollRect() && object.clipDepth() == 0 &&
           object.alpha() == 1 && object.colorTransform().isIdentity() &&
           (object.blendMode() == "normal" ||
            blendOperationFromName(object.blendMode()) == BlendOperation::Normal);
}

// The notes on the children of each mask that lives (see MaskStamps::plan).
struct Plan {
    std::weak_ptr<const DisplayObject> owner;
    uint64_t version = 0;
    DisplayObjectContainer::ChildrenMark mark;
    std::vector<MaskStamps::PlannedChild> children;
    bool clipping = false;
};

std::unordered_map<const DisplayObject*, std::unique_ptr<Plan>>& plans() {
    static std::unordered_map<const DisplayObject*, std::unique_ptr<Plan>> all;
    return all;
}

// cairo's blend of an opaque colour through coverage a onto an A8 pixel d
// (its in-place span filler): mul8_8(d, 255 - a) + a, where
// mul8_8(x, y) = (t + (t >> 8)) >> 8 with t = x * y + 128. It is also pixman's
// OVER of an A8 image onto another.
inline uint8_t over(uint8_t d, uint8_t a) {
    uint32_t t = uint32_t(d) * uint32_t(255 - a) + 128;
    return uint8_t(((t >> 8) + t) >> 8) + a;
}

// A row of an image, and where a stamp's left lies on it (maybe before it).
struct ImageRow {
    uint8_t* start;
    int64_t left;
    // Column x of the stamp (on the image).
    uint8_t* at(int64_t x) const { return start + (left + x); }
};

// Sets count bytes at d to 255, sixteen at a time (runs are short: a call to
// memset would cost more).
inline void fillWhole(uint8_t* d, int64_t count) {
    static constexpr uint8_t WHOLE[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                          255, 255, 255, 255, 255, 255, 255, 255};
    if (count < 16) {
        for (int64_t x = 0; x < count; ++x)
            d[x] = 255;
        return;
    }
    for (int64_t x = 0; x + 16 <= count; x += 16)
        std::memcpy(d + x, WHOLE, 16);
    std::memcpy(d + count - 16, WHOLE, 16);
}

// Whether the count bytes at row are all 255, eight at a time.
bool allWhole(const uint8_t* row, int32_t count) {
    uint64_t all = ~uint64_t(0);
    int32_t x = 0;
    for (; x + 8 <= count; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, row + x, sizeof eight);
        all &= eight;
    }
    for (; x < count; ++x)
        all &= uint64_t(row[x]) | ~uint64_t(0xFF);
    return all == ~uint64_t(0);
}

} // namespace

size_t MaskStamps::KeyHash::operator()(const Key& key) const {
    uint64_t h = key.fingerprint;
    // + 0.0 makes -0.0 (equal to 0.0) hash as 0.0.
    for (double v : {key.a, key.b, key.c, key.d})
        h = mixHash(h, std::bit_cast<uint64_t>(v + 0.0));
    return size_t(mixHash(h, uint64_t(key.stepX) * STEPS_PER_PIXEL + uint64_t(key.stepY)));
}

std::optional<MaskStamps::PlainShape> MaskStamps::plainShape(const DisplayObject& child) {
    if (!shownPlainly(child))
        return std::nullopt;
    PlainShape plain;
    plain.childMatrix = child.localToParentMatrix();
    plain.shape = dynamic_cast<const Shape*>(&child);
    if (!plain.shape) {
        auto* holder = dynamic_cast<const Sprite*>(&child);
        if (!holder || holder->children().size() != 1 || !holder->graphics().isEmpty())
            return std::nullopt;
        const DisplayObject& inner = *holder->children().front();
        plain.shape = dynamic_cast<const Shape*>(&inner);
        if (!plain.shape || !shownPlainly(inner))
            return std::nullopt;
        plain.held = true;
        plain.shapeMatrix = inner.localToParentMatrix();
    }
    const Graphics& graphics = plain.shape->graphics();
    if (graphics.isEmpty() || !graphics.onlySolidPaint())
        return std::nullopt;
    plain.fingerprint = graphics.fingerprint();
    return plain;
}

const std::vector<MaskStamps::PlannedChild>* MaskStamps::plan(const DisplayObjectContainer& mask) {
    auto owner = weakOf(mask);
    if (owner.expired())
        return nullptr;
    auto& all = plans();
    auto& slot = all[&mask];
    if (!slot || slot->owner.lock().get() != &mask) {
        std::erase_if(all, [](const auto& entry) { return entry.second && entry.second->owner.expired(); });
        auto& fresh = all[&mask];
        fresh = std::make_unique<Plan>();
        fresh->owner = owner;
        return plan(mask);
    }
    Plan& noted = *slot;
    const auto& children = mask.children();
    if (noted.version != mask.contentVersion()) {
        // A mask that only gained children on top keeps the notes on the others.
        if (noted.version == 0 || noted.children.size() > children.size() ||
            !mask.onlyAddedSince(noted.mark)) {
            noted.children.clear();
            noted.clipping = false;
        }
        for (size_t i = noted.children.size(); i < children.size(); ++i) {
            const DisplayObject& child = *children[i];
            noted.clipping = noted.clipping || child.clipDepth() > 0;
            noted.children.push_back({&child, plainShape(child)});
        }
        noted.version = mask.contentVersion();
        noted.mark = mask.markChildren();
    }
    return noted.clipping ? nullptr : &noted.children;
}

void MaskStamps::forgetPlans() {
    plans().clear();
}

bool MaskStamps::add(const PlainShape& plain, const Matrix& parentDevice, uint64_t frame) {
    Matrix device = plain.childMatrix;
    device.concat(parentDevice);
    if (plain.held) {
        Matrix shapeDevice = plain.shapeMatrix;
        shapeDevice.concat(device);
        device = shapeDevice;
    }
    if (!isInvertible(device) || std::abs(device.tx) > FARTHEST_PLACE || std::abs(device.ty) > FARTHEST_PLACE)
        return false;
    // The whole pixel and the step within it the shape is placed at.
    double placedX = std::round(device.tx * STEPS_PER_PIXEL) / STEPS_PER_PIXEL;
    double placedY = std::round(device.ty * STEPS_PER_PIXEL) / STEPS_PER_PIXEL;
    double wholeX = std::floor(placedX), wholeY = std::floor(placedY);
    Key key{plain.fingerprint,
            device.a,
            device.b,
            device.c,
            device.d,
            int32_t((placedX - wholeX) * STEPS_PER_PIXEL),
            int32_t((placedY - wholeY) * STEPS_PER_PIXEL)};
    auto found = m_stamps.find(key);
    if (found == m_stamps.end()) {
        Matrix stampDevice(device.a, device.b, device.c, device.d, double(key.stepX) / STEPS_PER_PIXEL,
                           double(key.stepY) / STEPS_PER_PIXEL);
        PixelRect box = pixelsCovering(plain.shape->graphics().inkBounds(), stampDevice);
        // A pixel more each side than the renderer allows elsewhere: nothing the
        // trace paints may fall off the stamp.
        if (box.empty() || int64_t(box.width() + 2) * (box.height() + 2) > MOST_STAMP_PIXELS)
            return false;
        auto stamp =
            trace(*plain.shape, stampDevice, box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);
        if (!stamp)
            return false;
        if (m_stamps.size() >= MOST_STAMPS)
            m_stamps.clear();
        found = m_stamps.insert_or_assign(key, std::move(stamp)).first;
    }
    Stamp& stamp = *found->second;
    stamp.lastUsed = frame;
    m_pending.push_back({found->second, int64_t(wholeX) + stamp.x0, int64_t(wholeY) + stamp.y0});
    return true;
}

std::shared_ptr<MaskStamps::Stamp> MaskStamps::trace(const Shape& shape, const Matrix& stampDevice,
                                                     int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    SurfacePtr tile = newImage(x1 - x0, y1 - y0, CAIRO_FORMAT_A8);
    if (!tile)
        return nullptr;
    {
        ImageContext sub(tile.get(), x0, y0);
        setCairoMatrix(sub.cr, stampDevice);
        shape.drawContent(sub.cr);
    }
    auto stamp = std::make_shared<Stamp>();
    stamp->x0 = x0;
    stamp->y0 = y0;
    stamp->width = x1 - x0;
    stamp->height = y1 - y0;
    stamp->coverage.resize(size_t(stamp->width) * size_t(stamp->height));
    const uint8_t* data = cairo_image_surface_get_data(tile.get());
    int32_t stride = cairo_image_surface_get_stride(tile.get());
    for (int32_t y = 0; y < stamp->height; ++y) {
        const uint8_t* row = data + size_t(y) * size_t(stride);
        std::copy_n(row, stamp->width, stamp->coverage.begin() + ptrdiff_t(y) * stamp->width);
        Row r;
        r.last = stamp->width;
        while (r.first < r.last && row[r.first] == 0)
            ++r.first;
        while (r.last > r.first && row[r.last - 1] == 0)
            --r.last;
        r.fullBegin = r.fullEnd = r.first;
        for (int32_t x = r.first; x < r.last;) {
            int32_t end = x;
            while (end < r.last && row[end] == 255)
                ++end;
            if (end - x > r.fullEnd - r.fullBegin) {
                r.fullBegin = x;
                r.fullEnd = end;
            }
            x = end + 1;
        }
        stamp->rows.push_back(r);
    }
    // The largest rectangle within the rows' runs of whole coverage.
    int64_t best = 0;
    for (int32_t top = 0; top < stamp->height; ++top) {
        int32_t x0 = stamp->rows[size_t(top)].fullBegin, x1 = stamp->rows[size_t(top)].fullEnd;
        for (int32_t bottom = top + 1; bottom <= stamp->height && x0 < x1; ++bottom) {
            const Row& r = stamp->rows[size_t(bottom - 1)];
            x0 = std::max(x0, r.fullBegin);
            x1 = std::min(x1, r.fullEnd);
            if (x0 < x1 && int64_t(x1 - x0) * (bottom - top) > best) {
                best = int64_t(x1 - x0) * (bottom - top);
                stamp->wholeX0 = x0;
                stamp->wholeX1 = x1;
                stamp->wholeY0 = top;
                stamp->wholeY1 = bottom;
            }
        }
    }
    ++m_traced;
    return stamp;
}

void MaskStamps::lay(cairo_surface_t* image, int32_t originX, int32_t originY) {
    if (m_pending.empty())
        return;
    int32_t width = cairo_image_surface_get_width(image);
    int32_t height = cairo_image_surface_get_height(image);
    int32_t stride = cairo_image_surface_get_stride(image);
    cairo_surface_flush(image);
    uint8_t* pixels = cairo_image_surface_get_data(image);
    // Calls visit(image row at the stamp's left, the stamp's row of coverage,
    // its row, first column, past-last column) for the rows and columns of a
    // placed stamp that lie on the image; columns count from the stamp's left.
    auto eachRow = [&](const Placed& placed, auto visit) {
        int64_t left = placed.x - originX, top = placed.y - originY;
        const Stamp& stamp = *placed.stamp;
        if (left >= width || top >= height || left + stamp.width <= 0 || top + stamp.height <= 0)
            return;
        int32_t firstRow = int32_t(std::max<int64_t>(0, -top));
        int32_t endRow = int32_t(std::min<int64_t>(stamp.height, height - top));
        int64_t from = std::max<int64_t>(0, -left), to = std::min<int64_t>(stamp.width, width - left);
        for (int32_t y = firstRow; y < endRow; ++y)
            visit(ImageRow{pixels + size_t(top + y) * size_t(stride), left},
                  stamp.coverage.data() + size_t(y) * size_t(stamp.width), stamp.rows[size_t(y)], from, to);
    };
    // The image in blocks, each whole (all 255, as it stays), not, or not known.
    constexpr int32_t BLOCK = 16;
    int32_t blocksWide = (width + BLOCK - 1) / BLOCK, blocksHigh = (height + BLOCK - 1) / BLOCK;
    enum : uint8_t { UNKNOWN, WHOLE, PARTLY };
    std::vector<uint8_t> blocks;
    if (m_pending.size() >= MANY_STAMPS)
        blocks.assign(size_t(blocksWide) * size_t(blocksHigh), UNKNOWN);
    // Whether every block under a placed stamp passes test (given its state, by reference).
    auto onBlocks = [&](const Placed& placed, auto test) {
        if (blocks.empty())
            return false;
        int64_t x0 = std::max<int64_t>(0, placed.x - originX), y0 = std::max<int64_t>(0, placed.y - originY);
        int64_t x1 = std::min<int64_t>(width, placed.x - originX + placed.stamp->width);
        int64_t y1 = std::min<int64_t>(height, placed.y - originY + placed.stamp->height);
        for (int64_t by = y0 / BLOCK; by * BLOCK < y1; ++by)
            for (int64_t bx = x0 / BLOCK; bx * BLOCK < x1; ++bx)
                if (!test(blocks[size_t(by) * size_t(blocksWide) + size_t(bx)], int32_t(bx), int32_t(by)))
                    return false;
        return true;
    };
    // Whole coverage gives a whole pixel whatever lay there and whatever is laid
    // over it later (over(d, 255) = over(255, a) = 255), so those runs are
    // filled first, in any order. Many shapes laid at once overlap (a mask
    // wiped whole): the blocks within each one's rectangle of whole coverage are
    // filled once, and a shape lying on such blocks only needs no more.
    if (!blocks.empty()) {
        for (const Placed& placed : m_pending) {
            const Stamp& stamp = *placed.stamp;
            int64_t left = placed.x - originX, top = placed.y - originY;
            int64_t x0 = std::max<int64_t>(0, left + stamp.wholeX0);
            int64_t x1 = std::min<int64_t>(width, left + stamp.wholeX1);
            int64_t y0 = std::max<int64_t>(0, top + stamp.wholeY0);
            int64_t y1 = std::min<int64_t>(height, top + stamp.wholeY1);
            // The blocks that lie within it, as far as they lie on the image.
            for (int64_t by = (y0 + BLOCK - 1) / BLOCK;
                 by < blocksHigh && std::min<int64_t>(height, (by + 1) * BLOCK) <= y1; ++by)
                for (int64_t bx = (x0 + BLOCK - 1) / BLOCK;
                     bx < blocksWide && std::min<int64_t>(width, (bx + 1) * BLOCK) <= x1; ++bx)
                    blocks[size_t(by) * size_t(blocksWide) + size_t(bx)] = WHOLE;
        }
        for (int32_t by = 0; by < blocksHigh; ++by)
            for (int32_t bx = 0; bx < blocksWide; ++bx)
                if (blocks[size_t(by) * size_t(blocksWide) + size_t(bx)] == WHOLE)
                    for (int32_t y = by * BLOCK; y < std::min(height, (by + 1) * BLOCK); ++y)
                        fillWhole(pixels + size_t(y) * size_t(stride) + bx * BLOCK,
                                  std::min(BLOCK, width - bx * BLOCK));
    }
    for (const Placed& placed : m_pending) {
        if (onBlocks(placed, [](uint8_t state, int32_t, int32_t) { return state == WHOLE; }))
            continue;
        eachRow(placed, [](ImageRow d, const uint8_t*, const Row& r, int64_t from, int64_t to) {
            int64_t begin = std::max<int64_t>(r.fullBegin, from), end = std::min<int64_t>(r.fullEnd, to);
            if (begin < end)
                fillWhole(d.at(begin), end - begin);
        });
    }
    // Then the rest is laid in order where the pixel is not whole yet. Where a
    // mask is wiped whole, most shapes now lie on whole pixels only: blocks of
    // the image found whole let those be passed over at once.
    auto foundWhole = [&](uint8_t& state, int32_t bx, int32_t by) {
        if (state == UNKNOWN) {
            state = WHOLE;
            int32_t x0 = bx * BLOCK, x1 = std::min(width, x0 + BLOCK);
            for (int32_t y = by * BLOCK; state == WHOLE && y < std::min(height, (by + 1) * BLOCK); ++y)
                if (!allWhole(pixels + size_t(y) * size_t(stride) + x0, x1 - x0))
                    state = PARTLY;
        }
        return state == WHOLE;
    };
    for (const Placed& placed : m_pending) {
        if (onBlocks(placed, foundWhole))
            continue;
        eachRow(placed, [](ImageRow row, const uint8_t* s, const Row& r, int64_t from, int64_t to) {
            auto blend = [&](int64_t begin, int64_t end) {
                for (int64_t x = std::max(begin, from); x < std::min(end, to); ++x)
                    if (uint8_t& d = *row.at(x); d != 255)
                        d = over(d, s[x]);
            };
            blend(r.first, r.fullBegin);
            blend(r.fullEnd, r.last);
        });
    }
    m_pending.clear();
    cairo_surface_mark_dirty(image);
}

void MaskStamps::prune(uint64_t oldest) {
    std::erase_if(m_stamps, [oldest](const auto& entry) { return entry.second->lastUsed < oldest; });
}

} // namespace platform
