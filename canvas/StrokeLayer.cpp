#include "canvas/StrokeLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace canvas {

using platform::Rectangle;

namespace {

// What a new cairo context draws with.
constexpr double CAIRO_DEFAULT_TOLERANCE = 0.1;

} // namespace

namespace {

// Two 8-bit channels at once (bits 0-7 and 16-23) times b / 255, rounded as the
// rasteriser rounds.
uint32_t multiplyPair(uint32_t a, uint8_t b) {
    uint32_t t = (a & 0xFF00FF) * b + 0x7F007F;
    return ((t + ((t >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
}

uint32_t addPairSaturated(uint32_t a, uint32_t b) {
    uint32_t t = a + b;
    t |= 0x1000100 - ((t >> 8) & 0xFF00FF);
    return t & 0xFF00FF;
}

// src x a + dst x (255 - a) for each of the four channels.
uint32_t lerp(uint32_t src, uint8_t a, uint32_t dst) {
    const uint8_t inverse = static_cast<uint8_t>(255 - a);
    return addPairSaturated(multiplyPair(src, a), multiplyPair(dst, inverse)) |
           (addPairSaturated(multiplyPair(src >> 8, a), multiplyPair(dst >> 8, inverse)) << 8);
}

bool sameMatrix(const cairo_matrix_t& a, const cairo_matrix_t& b) {
    return a.xx == b.xx && a.yx == b.yx && a.xy == b.xy && a.yy == b.yy && a.x0 == b.x0 && a.y0 == b.y0;
}

Rectangle united(const Rectangle& a, const Rectangle& b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return Rectangle(left, top, right - left, bottom - top);
}

} // namespace

bool StrokeLayer::CacheKey::operator==(const CacheKey& other) const {
    return sameMatrix(matrix, other.matrix) && antialias == other.antialias && tolerance == other.tolerance &&
           clips == other.clips;
}

StrokeLayer::ClipRect StrokeLayer::boundingBox(const std::vector<ClipRect>& rects) {
    ClipRect box = rects.front();
    for (const ClipRect& r : rects)
        box = {std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1),
               std::max(box.y1, r.y1)};
    return box;
}

// The pixels of the frame that area (local pixels) reaches.
StrokeLayer::ClipRect StrokeLayer::frameBox(const cairo_matrix_t& matrix, const Rectangle& area) {
    double xs[4] = {area.x, area.x + area.width, area.x, area.x + area.width};
    double ys[4] = {area.y, area.y, area.y + area.height, area.y + area.height};
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        cairo_matrix_transform_point(&matrix, &xs[i], &ys[i]);
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
    }
    static constexpr double LIMIT = 1e6;
    auto clampToInt = [](double v) { return static_cast<int32_t>(std::clamp(v, -LIMIT, LIMIT)); };
    if (!(minX <= maxX && minY <= maxY))
        return {int32_t(-LIMIT), int32_t(-LIMIT), int32_t(LIMIT), int32_t(LIMIT)};
    return {clampToInt(std::floor(minX)), clampToInt(std::floor(minY)), clampToInt(std::ceil(maxX)),
            clampToInt(std::ceil(maxY))};
}

// Widens the raster to hold box as well, keeping what it holds: the path lies
// within the old raster, so the new part has no coverage yet.
void StrokeLayer::growCache(const ClipRect& box) const {
    const ClipRect grown{std::min(m_raster.cacheBox.x0, box.x0), std::min(m_raster.cacheBox.y0, box.y0),
                         std::max(m_raster.cacheBox.x1, box.x1), std::max(m_raster.cacheBox.y1, box.y1)};
    if (grown == m_raster.cacheBox)
        return;
    cairo_surface_t* wider =
        cairo_image_surface_create(CAIRO_FORMAT_A8, grown.x1 - grown.x0, grown.y1 - grown.y0);
    cairo_t* cr = cairo_create(wider);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_raster.cache, m_raster.cacheBox.x0 - grown.x0,
                             m_raster.cacheBox.y0 - grown.y0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(m_raster.cache);
    m_raster.cache = wider;
    m_raster.cacheBox = grown;
}

StrokeLayer::StrokeLayer() {
    graphics().setEveryRowSampled(true);
}

StrokeLayer::~StrokeLayer() {
    m_raster.drop();
    m_other.drop();
}

void StrokeLayer::noteAppended(uint64_t versionBefore, const PathExtent& path, const Rectangle& area,
                               const Style& style) {
    const bool appends = m_styleKnown && versionBefore == m_notedVersion && style == m_style &&
                         path.serial == m_pathSerial && path.lengthBefore == m_pathLength &&
                         std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.width) &&
                         std::isfinite(area.height);
    for (Raster* raster : {&m_raster, &m_other}) {
        if (appends && !raster->pendingFull)
            raster->pendingArea = raster->pendingArea ? united(*raster->pendingArea, area) : area;
        else
            raster->pendingFull = true;
    }
    if (!appends)
        m_appends.clear();
    else if (m_appends.push_back({versionBefore, contentVersion(), area}); m_appends.size() > KEPT_APPENDS)
        m_appends.pop_front();
    m_notedVersion = contentVersion();
    m_pathSerial = path.serial;
    m_pathLength = path.lengthAfter;
    m_commands = path.commands;
    m_data = path.data;
    m_style = style;
    m_styleKnown = true;
}

std::optional<Rectangle> StrokeLayer::contentChangedSince(uint64_t version) const {
    uint64_t expected = contentVersion();
    std::optional<Rectangle> appended;
    for (auto entry = m_appends.rbegin(); entry != m_appends.rend(); ++entry) {
        if (entry->after != expected)
            return std::nullopt;
        appended = appended ? united(*appended, entry->area) : entry->area;
        if (entry->before == version) {
            // The rasteriser decides how to sample a pixel row from every edge in
            // it, so a shape can change its rows wherever the path crosses them.
            const Rectangle ink = graphics().inkBounds();
            const double left = std::min(ink.x, appended->x);
            const double right = std::max(ink.x + ink.width, appended->x + appended->width);
            return Rectangle(left, appended->y, right - left, appended->height);
        }
        expected = entry->before;
    }
    return std::nullopt;
}

void StrokeLayer::Raster::drop() {
    if (cache)
        cairo_surface_destroy(cache);
    cache = nullptr;
    cacheValid = false;
    shapesReady = false;
    pendingFull = true;
    pendingArea.reset();
}

void StrokeLayer::keepRasterFor(int32_t width, int32_t height) {
    View view;
    cairo_matrix_init_identity(&view.key.matrix);
    view.key.antialias = CAIRO_ANTIALIAS_DEFAULT;
    view.key.tolerance = CAIRO_DEFAULT_TOLERANCE;
    view.target = {0, 0, width, height};
    if ((m_raster.wholeTarget && *m_raster.wholeTarget == view) ||
        (m_other.wholeTarget && *m_other.wholeTarget == view))
        return;
    m_other.drop();
    m_other.wholeTarget = view;
}

void StrokeLayer::drawContent(cairo_t* cr) const {
    if (graphics().isEmpty()) {
        // Nothing to keep between strokes.
        m_raster.drop();
        m_other.drop();
        return;
    }
    cairo_surface_t* target = cairo_get_group_target(cr);
    if (cairo_get_operator(cr) != CAIRO_OPERATOR_OVER || !target ||
        cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) {
        // Only a plain paint over an image reproduces a direct draw exactly.
        Sprite::drawContent(cr);
        return;
    }

    // The key is taken in a frame shifted from the target's pixels by whole pixels,
    // so that one target seeing the layer from another whole-pixel position (the
    // stage, and the canvas bitmap at the commit) shares the raster: moving
    // everything by whole pixels, the clip included, moves the raster along.
    CacheKey key;
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    double offsetX = 0;
    double offsetY = 0;
    cairo_surface_get_device_offset(target, &offsetX, &offsetY);
    const double originX = matrix.x0 + offsetX;
    const double originY = matrix.y0 + offsetY;
    std::vector<ClipRect> clips;
    if (!(std::abs(originX) < 1e6 && std::abs(originY) < 1e6) || !clipRectangles(cr, clips)) {
        Sprite::drawContent(cr);
        return;
    }
    const int32_t shiftX = static_cast<int32_t>(std::floor(originX));
    const int32_t shiftY = static_cast<int32_t>(std::floor(originY));
    key.matrix = matrix;
    key.matrix.x0 = originX - shiftX;
    key.matrix.y0 = originY - shiftY;
    key.antialias = cairo_get_antialias(cr);
    key.tolerance = cairo_get_tolerance(cr);
    // The clip, in the target's pixels and within it, then in the frame.
    const int32_t targetWidth = cairo_image_surface_get_width(target);
    const int32_t targetHeight = cairo_image_surface_get_height(target);
    const ClipRect targetBox{-shiftX, -shiftY, targetWidth - shiftX, targetHeight - shiftY};
    std::vector<ClipRect> frameClips;
    for (const ClipRect& device : clips) {
        ClipRect r{std::max(device.x0 + int32_t(offsetX), 0), std::max(device.y0 + int32_t(offsetY), 0),
                   std::min(device.x1 + int32_t(offsetX), targetWidth),
                   std::min(device.y1 + int32_t(offsetY), targetHeight)};
        if (r.x1 > r.x0 && r.y1 > r.y0)
            frameClips.push_back({r.x0 - shiftX, r.y0 - shiftY, r.x1 - shiftX, r.y1 - shiftY});
    }
    ClipRect needed;
    bool cutsPath = false;
    if (!keyFor(key, frameClips, targetBox, needed, cutsPath))
        return;

    if (contentVersion() != m_notedVersion || !m_styleKnown || m_style.alpha != 1 || m_style.line) {
        // A drawing changed in a way nobody announced has an unknown style. Only an
        // opaque fill is kept: a translucent one is composited with its alpha folded
        // into the coverage, and lines are composited their own way, neither of
        // which a kept raster painted over reproduces to the last bit.
        if (contentVersion() != m_notedVersion)
            m_styleKnown = false;
        m_raster.drop();
        m_other.drop();
        Sprite::drawContent(cr);
        return;
    }
    View view{key, targetBox};
    view.key.clips.clear();
    // The second raster takes over where it follows this view and the first
    // does not serve it (the commit at another scale than the window's), and
    // goes back to following when another view comes (the next frame of the
    // window). Each raster follows one whole target at most.
    const bool servesKey = m_raster.cacheValid && m_raster.cache && key == m_raster.cacheKey;
    if (!servesKey && m_other.wholeTarget && *m_other.wholeTarget == view &&
        !(m_raster.wholeTarget && *m_raster.wholeTarget == view))
        std::swap(m_raster, m_other);
    else if (m_raster.wholeTarget && !(*m_raster.wholeTarget == view) && !m_other.wholeTarget)
        std::swap(m_raster, m_other);
    if (m_raster.wholeTarget && !(*m_raster.wholeTarget == view))
        m_raster.wholeTarget.reset();
    if (frameClips.size() == 1 && frameClips.front() == targetBox) {
        m_raster.wholeTarget = view;
        if (m_other.wholeTarget && *m_other.wholeTarget == view)
            m_other.wholeTarget.reset();
    }
    if (!bringUpToDate(key, needed, targetBox, frameClips.size() == 1, cutsPath)) {
        Sprite::drawContent(cr);
        return;
    }
    followOther();
    if (!compositeCoverage(target, frameClips, shiftX, shiftY))
        Sprite::drawContent(cr);
}

bool StrokeLayer::keyFor(CacheKey& key, const std::vector<ClipRect>& frameClips, const ClipRect& targetBox,
                         ClipRect& needed, bool& cutsPath) const {
    if (frameClips.empty())
        return false;
    // Where the clip cuts the path it limits the raster, and is part of the key; a
    // clip around the whole path cuts nothing, and any such clip gives the same
    // raster (an empty list in the key).
    const ClipRect clipBox = boundingBox(frameClips);
    const ClipRect pathBox = frameBox(key.matrix, graphics().bounds(true));
    cutsPath = !(clipBox.x0 <= pathBox.x0 && clipBox.y0 <= pathBox.y0 && pathBox.x1 <= clipBox.x1 &&
                 pathBox.y1 <= clipBox.y1);
    // What the raster must hold.
    needed = clipBox;
    key.clips.clear();
    if (frameClips.size() == 1) {
        // One rectangle (the renderer draws each box that changed under a clip of
        // its own): the rasteriser samples each pixel row from the edges in it,
        // so cutting the path above or below changes no row kept, while cutting
        // it at a side changes the rows it crosses. So only the sides that cut the
        // path key the raster, which holds every row of the path the target has:
        // boxes of any height then composite from one raster.
        // A side that does not cut the path is kept as none at all, so that
        // targets cutting the path at the same sides (the stage, and the canvas
        // bitmap at the commit) share the raster.
        const bool cutsLeft = clipBox.x0 > pathBox.x0;
        const bool cutsRight = clipBox.x1 < pathBox.x1;
        if (cutsLeft || cutsRight)
            key.clips = {
                {cutsLeft ? clipBox.x0 : -NO_SIDE, -NO_SIDE, cutsRight ? clipBox.x1 : NO_SIDE, NO_SIDE}};
        const ClipRect within{std::max(targetBox.x0, cutsLeft ? clipBox.x0 : targetBox.x0), targetBox.y0,
                              std::min(targetBox.x1, cutsRight ? clipBox.x1 : targetBox.x1), targetBox.y1};
        const ClipRect rows{std::max(pathBox.x0, within.x0), std::max(pathBox.y0, within.y0),
                            std::min(pathBox.x1, within.x1), std::min(pathBox.y1, within.y1)};
        if (rows.x0 < rows.x1 && rows.y0 < rows.y1)
            needed = rows;
    } else if (cutsPath) {
        key.clips = frameClips;
    }
    return true;
}

bool StrokeLayer::bringUpToDate(const CacheKey& key, const ClipRect& needed, const ClipRect& targetBox,
                                bool oneClip, bool cutsPath) const {
    auto holds = [](const ClipRect& outer, const ClipRect& inner) {
        return inner.x1 <= inner.x0 || inner.y1 <= inner.y0 ||
               (outer.x0 <= inner.x0 && outer.y0 <= inner.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1);
    };
    const bool grows = (oneClip || !cutsPath) && !holds(m_raster.cacheBox, needed);
    // The stroke first running past a side of the canvas's window: a side that
    // now cuts the path cuts none of the shapes the raster holds, which all lie
    // within it, so the raster goes on under the new key instead of being drawn
    // again from the whole path (a cost that grows with the stroke).
    if (m_raster.cacheValid && m_raster.cache && m_raster.cacheHeldPath &&
        m_raster.cacheKey.clips.size() <= 1 && key.clips.size() == 1 &&
        sameMatrix(key.matrix, m_raster.cacheKey.matrix) && key.antialias == m_raster.cacheKey.antialias &&
        key.tolerance == m_raster.cacheKey.tolerance) {
        const ClipRect before = m_raster.cacheKey.clips.empty()
                                    ? ClipRect{-NO_SIDE, -NO_SIDE, NO_SIDE, NO_SIDE}
                                    : m_raster.cacheKey.clips.front();
        const ClipRect& now = key.clips.front();
        if ((now.x0 == before.x0 || (before.x0 == -NO_SIDE && now.x0 <= m_raster.cacheBox.x0)) &&
            (now.x1 == before.x1 || (before.x1 == NO_SIDE && m_raster.cacheBox.x1 <= now.x1)))
            m_raster.cacheKey = key;
    }
    // A raster grows by what the path did not reach only where it held the
    // whole path: within the target it was drawn for (the path running past the
    // canvas bitmap's top does not stop the bitmap's raster growing below).
    const bool growsIntoPath = grows && !(m_raster.cacheHeldPath && holds(m_raster.cacheTarget, needed));
    if (!m_raster.cacheValid || !(key == m_raster.cacheKey) || !m_raster.cache || growsIntoPath) {
        m_raster.drop();
        m_raster.cacheKey = key;
        m_raster.cacheBox = needed;
        m_raster.cache =
            cairo_image_surface_create(CAIRO_FORMAT_A8, m_raster.cacheBox.x1 - m_raster.cacheBox.x0,
                                       m_raster.cacheBox.y1 - m_raster.cacheBox.y0);
    } else if (grows) {
        // The raster must still hold the whole path (within the sides that cut
        // it): widen it. Where it grows the path did not reach before.
        growCache(needed);
    }
    const ClipRect pathBox = frameBox(key.matrix, graphics().bounds(true));
    const ClipRect sides = key.clips.empty() ? pathBox : boundingBox(key.clips);
    m_raster.cacheTarget = targetBox;
    m_raster.cacheHeldPath = holds(m_raster.cacheBox, {std::max({pathBox.x0, sides.x0, targetBox.x0}),
                                                       std::max({pathBox.y0, sides.y0, targetBox.y0}),
                                                       std::min({pathBox.x1, sides.x1, targetBox.x1}),
                                                       std::min({pathBox.y1, sides.y1, targetBox.y1})});
    if (m_raster.pendingFull) {
        repaint(std::nullopt);
        startShapes();
    } else if (m_raster.pendingArea && !repaintNewShapes()) {
        repaint(m_raster.pendingArea);
    }
    m_raster.cacheValid = cairo_surface_status(m_raster.cache) == CAIRO_STATUS_SUCCESS;
    m_raster.pendingFull = false;
    m_raster.pendingArea.reset();
    if (!m_raster.cacheValid)
        m_raster.drop();
    return m_raster.cacheValid;
}

void StrokeLayer::followOther() const {
    if (!m_other.wholeTarget)
        return;
    CacheKey key = m_other.wholeTarget->key;
    ClipRect needed;
    bool cutsPath = false;
    if (!keyFor(key, {m_other.wholeTarget->target}, m_other.wholeTarget->target, needed, cutsPath))
        return;
    if (key == m_raster.cacheKey) {
        // The first raster serves that view as well (the window at 1:1).
        m_other.drop();
        return;
    }
    if (!m_other.pendingFull && !m_other.pendingArea)
        return;
    std::swap(m_raster, m_other);
    bringUpToDate(key, needed, m_raster.wholeTarget->target, true, cutsPath);
    std::swap(m_raster, m_other);
}

bool StrokeLayer::clipRectangles(cairo_t* cr, std::vector<ClipRect>& result) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* clips = cairo_copy_clip_rectangle_list(cr);
    cairo_restore(cr);
    bool whole = clips->status == CAIRO_STATUS_SUCCESS;
    result.clear();
    for (int i = 0; whole && i < clips->num_rectangles; ++i) {
        const cairo_rectangle_t& r = clips->rectangles[i];
        whole = r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
                r.height == std::floor(r.height) && std::abs(r.x) < 1e6 && std::abs(r.y) < 1e6 &&
                r.width < 1e6 && r.height < 1e6;
        if (whole)
            result.push_back({int32_t(r.x), int32_t(r.y), int32_t(r.x + r.width), int32_t(r.y + r.height)});
    }
    cairo_rectangle_list_destroy(clips);
    return whole;
}

// Puts the opaque colour through the kept coverage onto the target, pixel by
// pixel, the way the rasteriser composites an opaque fill itself: each pixel
// becomes colour x m + pixel x (255 - m), each product rounded on its own. Targets
// of another pixel format are left to a direct draw (returns false).
bool StrokeLayer::compositeCoverage(cairo_surface_t* target, const std::vector<ClipRect>& clips,
                                    int32_t shiftX, int32_t shiftY) const {
    const cairo_format_t format = cairo_image_surface_get_format(target);
    if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24)
        return false;
    cairo_surface_flush(target);
    cairo_surface_flush(m_raster.cache);
    unsigned char* pixels = cairo_image_surface_get_data(target);
    const int32_t stride = cairo_image_surface_get_stride(target);
    const unsigned char* coverage = cairo_image_surface_get_data(m_raster.cache);
    const int32_t coverageStride = cairo_image_surface_get_stride(m_raster.cache);
    const uint32_t colour = 0xFF000000 | (m_style.color & 0xFFFFFF);
    // Frame (u, v) is target pixel (u + shiftX, v + shiftY) and cache pixel
    // (u - box.x0, v - box.y0); the clip rectangles lie within both.
    for (const ClipRect& clip : clips) {
        // Beyond the raster the path has no coverage.
        const ClipRect r{std::max(clip.x0, m_raster.cacheBox.x0), std::max(clip.y0, m_raster.cacheBox.y0),
                         std::min(clip.x1, m_raster.cacheBox.x1), std::min(clip.y1, m_raster.cacheBox.y1)};
        for (int32_t v = r.y0; v < r.y1; ++v) {
            const unsigned char* cover = coverage + size_t(v - m_raster.cacheBox.y0) * coverageStride;
            uint32_t* row = reinterpret_cast<uint32_t*>(pixels + size_t(v + shiftY) * stride);
            for (int32_t u = r.x0; u < r.x1;) {
                const int32_t i = u - m_raster.cacheBox.x0;
                // Most of a stroke's window is empty, and most of the rest fully
                // covered: both go eight pixels at a time.
                uint64_t eight;
                if (u + 8 <= r.x1) {
                    std::memcpy(&eight, cover + i, sizeof eight);
                    if (eight == 0) {
                        u += 8;
                        continue;
                    }
                    if (eight == ~uint64_t(0)) {
                        std::fill_n(row + u + shiftX, 8, colour);
                        u += 8;
                        continue;
                    }
                }
                const uint8_t m = cover[i];
                uint32_t& pixel = row[u + shiftX];
                if (m == 255)
                    pixel = colour;
                else if (m != 0)
                    pixel = lerp(colour, m, pixel);
                ++u;
            }
        }
    }
    cairo_surface_mark_dirty(target);
    return true;
}

// Re-rasterises the whole drawing into the cache, limited to the device rows that
// area (local pixels) touches when given. The drawing samples every row, so a
// row's pixels follow from the edges in it: rows the new shapes do not reach keep
// their pixels.
void StrokeLayer::repaint(const std::optional<Rectangle>& area) const {
    const int32_t width = m_raster.cacheBox.x1 - m_raster.cacheBox.x0;
    const int32_t height = m_raster.cacheBox.y1 - m_raster.cacheBox.y0;
    const cairo_matrix_t toCache = toRaster();

    int32_t top = 0;
    int32_t bottom = height;
    if (area) {
        double xs[4] = {area->x, area->x + area->width, area->x, area->x + area->width};
        double ys[4] = {area->y, area->y, area->y + area->height, area->y + area->height};
        double minY = INFINITY;
        double maxY = -INFINITY;
        for (int i = 0; i < 4; ++i) {
            cairo_matrix_transform_point(&toCache, &xs[i], &ys[i]);
            minY = std::min(minY, ys[i]);
            maxY = std::max(maxY, ys[i]);
        }
        // One row more on each side for antialiased edges.
        top = static_cast<int32_t>(std::clamp(std::floor(minY) - 1, 0.0, double(height)));
        bottom = static_cast<int32_t>(std::clamp(std::ceil(maxY) + 1, 0.0, double(height)));
        if (bottom <= top)
            return;
    }
    cairo_t* cr = rasterContext(0, top, width, bottom - top);
    Sprite::drawContent(cr);
    cairo_destroy(cr);
}

} // namespace canvas

namespace canvas {

cairo_matrix_t StrokeLayer::toRaster() const {
    cairo_matrix_t matrix = m_raster.cacheKey.matrix;
    matrix.x0 -= m_raster.cacheBox.x0;
    matrix.y0 -= m_raster.cacheBox.y0;
    return matrix;
}

cairo_t* StrokeLayer::rasterContext(double x, double y, double width, double height) const {
    cairo_t* cr = cairo_create(m_raster.cache);
    if (!m_raster.cacheKey.clips.empty()) {
        for (const ClipRect& clip : m_raster.cacheKey.clips) {
            // Within the raster: a side may be none.
            const ClipRect r{std::max(clip.x0, m_raster.cacheBox.x0), std::max(clip.y0, m_raster.cacheBox.y0),
                             std::min(clip.x1, m_raster.cacheBox.x1),
                             std::min(clip.y1, m_raster.cacheBox.y1)};
            if (r.x1 > r.x0 && r.y1 > r.y0)
                cairo_rectangle(cr, r.x0 - m_raster.cacheBox.x0, r.y0 - m_raster.cacheBox.y0, r.x1 - r.x0,
                                r.y1 - r.y0);
        }
        cairo_clip(cr);
    }
    cairo_rectangle(cr, x, y, width, height);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, m_raster.cacheKey.antialias);
    cairo_set_tolerance(cr, m_raster.cacheKey.tolerance);
    const cairo_matrix_t matrix = toRaster();
    cairo_set_matrix(cr, &matrix);
    return cr;
}

} // namespace canvas
