#include "canvas/StrokeLayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace canvas {

using platform::Rectangle;

namespace {

// Rows drawn above and below a repainted band and then put back.
constexpr int32_t MARGIN_ROWS = 1;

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
    const ClipRect grown{std::min(m_cacheBox.x0, box.x0), std::min(m_cacheBox.y0, box.y0),
                         std::max(m_cacheBox.x1, box.x1), std::max(m_cacheBox.y1, box.y1)};
    if (grown == m_cacheBox)
        return;
    cairo_surface_t* wider =
        cairo_image_surface_create(CAIRO_FORMAT_A8, grown.x1 - grown.x0, grown.y1 - grown.y0);
    cairo_t* cr = cairo_create(wider);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, m_cache, m_cacheBox.x0 - grown.x0, m_cacheBox.y0 - grown.y0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(m_cache);
    m_cache = wider;
    m_cacheBox = grown;
}

StrokeLayer::~StrokeLayer() {
    dropCache();
}

void StrokeLayer::noteAppended(uint64_t versionBefore, const PathExtent& path, const Rectangle& area,
                               const Style& style) {
    const bool continues = !m_pendingFull && m_styleKnown && versionBefore == m_notedVersion &&
                           style == m_style && path.serial == m_pathSerial &&
                           path.lengthBefore == m_pathLength && std::isfinite(area.x) &&
                           std::isfinite(area.y) && std::isfinite(area.width) && std::isfinite(area.height);
    if (continues)
        m_pendingArea = m_pendingArea ? united(*m_pendingArea, area) : area;
    else
        m_pendingFull = true;
    m_notedVersion = contentVersion();
    m_pathSerial = path.serial;
    m_pathLength = path.lengthAfter;
    m_commands = path.commands;
    m_data = path.data;
    m_style = style;
    m_styleKnown = true;
}

void StrokeLayer::dropCache() const {
    if (m_cache)
        cairo_surface_destroy(m_cache);
    m_cache = nullptr;
    m_cacheValid = false;
    m_shapesReady = false;
}

void StrokeLayer::drawContent(cairo_t* cr) const {
    if (graphics().isEmpty()) {
        // Nothing to keep between strokes.
        dropCache();
        m_pendingFull = true;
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
    std::vector<ClipRect> frameClips;
    for (const ClipRect& device : clips) {
        ClipRect r{std::max(device.x0 + int32_t(offsetX), 0), std::max(device.y0 + int32_t(offsetY), 0),
                   std::min(device.x1 + int32_t(offsetX), targetWidth),
                   std::min(device.y1 + int32_t(offsetY), targetHeight)};
        if (r.x1 > r.x0 && r.y1 > r.y0)
            frameClips.push_back({r.x0 - shiftX, r.y0 - shiftY, r.x1 - shiftX, r.y1 - shiftY});
    }
    if (frameClips.empty())
        return;
    // Where the clip cuts the path it limits the raster, and is part of the key; a
    // clip around the whole path cuts nothing, and any such clip gives the same
    // raster (an empty list in the key).
    const ClipRect clipBox = boundingBox(frameClips);
    const ClipRect pathBox = frameBox(key.matrix, graphics().bounds(true));
    const bool cutsPath = !(clipBox.x0 <= pathBox.x0 && clipBox.y0 <= pathBox.y0 &&
                            pathBox.x1 <= clipBox.x1 && pathBox.y1 <= clipBox.y1);
    if (cutsPath)
        key.clips = frameClips;

    if (contentVersion() != m_notedVersion || !m_styleKnown || m_style.alpha != 1 || m_style.line) {
        // A drawing changed in a way nobody announced has an unknown style. Only an
        // opaque fill is kept: a translucent one is composited with its alpha folded
        // into the coverage, and lines are composited their own way, neither of
        // which a kept raster painted over reproduces to the last bit.
        if (contentVersion() != m_notedVersion)
            m_styleKnown = false;
        dropCache();
        m_pendingFull = true;
        m_pendingArea.reset();
        Sprite::drawContent(cr);
        return;
    }
    if (!m_cacheValid || !(key == m_cacheKey) || !m_cache) {
        dropCache();
        m_cacheKey = key;
        m_cacheBox = clipBox;
        m_cache = cairo_image_surface_create(CAIRO_FORMAT_A8, m_cacheBox.x1 - m_cacheBox.x0,
                                             m_cacheBox.y1 - m_cacheBox.y0);
        m_pendingFull = true;
    } else if (!cutsPath) {
        // Uncut, the raster must still hold the whole path: widen it to this clip.
        growCache(clipBox);
    }
    if (m_pendingFull) {
        repaint(std::nullopt);
        startShapes();
    } else if (m_pendingArea && !repaintNewShapes()) {
        repaint(m_pendingArea);
    }
    m_cacheValid = cairo_surface_status(m_cache) == CAIRO_STATUS_SUCCESS;
    m_pendingFull = false;
    m_pendingArea.reset();

    if (!m_cacheValid) {
        dropCache();
        m_pendingFull = true;
        Sprite::drawContent(cr);
        return;
    }
    if (!compositeCoverage(target, frameClips, shiftX, shiftY))
        Sprite::drawContent(cr);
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
    cairo_surface_flush(m_cache);
    unsigned char* pixels = cairo_image_surface_get_data(target);
    const int32_t stride = cairo_image_surface_get_stride(target);
    const unsigned char* coverage = cairo_image_surface_get_data(m_cache);
    const int32_t coverageStride = cairo_image_surface_get_stride(m_cache);
    const uint32_t colour = 0xFF000000 | (m_style.color & 0xFFFFFF);
    // Frame (u, v) is target pixel (u + shiftX, v + shiftY) and cache pixel
    // (u - box.x0, v - box.y0); the clip rectangles lie within both.
    for (const ClipRect& clip : clips) {
        // Beyond the raster the path has no coverage.
        const ClipRect r{std::max(clip.x0, m_cacheBox.x0), std::max(clip.y0, m_cacheBox.y0),
                         std::min(clip.x1, m_cacheBox.x1), std::min(clip.y1, m_cacheBox.y1)};
        for (int32_t v = r.y0; v < r.y1; ++v) {
            const unsigned char* cover = coverage + size_t(v - m_cacheBox.y0) * coverageStride;
            uint32_t* row = reinterpret_cast<uint32_t*>(pixels + size_t(v + shiftY) * stride);
            for (int32_t u = r.x0; u < r.x1;) {
                const int32_t i = u - m_cacheBox.x0;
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
// area (local pixels) touches when given. The rasteriser treats each pixel row as a
// whole (whether it may take a faster exact path depends on every edge in the
// row), so the repaint covers whole rows, and one row above and below is drawn as
// a margin and then put back: inside, every row sees exactly the edges a full
// repaint sees, and gets exactly its pixels. Rows the new shapes do not reach have
// the same edges as before and keep their pixels.
void StrokeLayer::repaint(const std::optional<Rectangle>& area) const {
    const int32_t width = m_cacheBox.x1 - m_cacheBox.x0;
    const int32_t height = m_cacheBox.y1 - m_cacheBox.y0;
    cairo_matrix_t toCache = m_cacheKey.matrix;
    toCache.x0 -= m_cacheBox.x0;
    toCache.y0 -= m_cacheBox.y0;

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
    // The margin rows, saved to be put back after the repaint.
    const int32_t marginTop = std::max(top - MARGIN_ROWS, 0);
    const int32_t marginBottom = std::min(bottom + MARGIN_ROWS, height);
    cairo_surface_flush(m_cache);
    unsigned char* pixels = cairo_image_surface_get_data(m_cache);
    const int32_t stride = cairo_image_surface_get_stride(m_cache);
    const size_t topBytes = size_t(top - marginTop) * stride;
    const size_t bottomBytes = size_t(marginBottom - bottom) * stride;
    std::vector<unsigned char> saved(topBytes + bottomBytes);
    std::copy_n(pixels + size_t(marginTop) * stride, topBytes, saved.begin());
    std::copy_n(pixels + size_t(bottom) * stride, bottomBytes, saved.begin() + topBytes);

    cairo_t* cr = cairo_create(m_cache);
    if (!m_cacheKey.clips.empty()) {
        for (const ClipRect& r : m_cacheKey.clips)
            cairo_rectangle(cr, r.x0 - m_cacheBox.x0, r.y0 - m_cacheBox.y0, r.x1 - r.x0, r.y1 - r.y0);
        cairo_clip(cr);
    }
    cairo_rectangle(cr, 0, marginTop, width, marginBottom - marginTop);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, m_cacheKey.antialias);
    cairo_set_tolerance(cr, m_cacheKey.tolerance);
    cairo_set_matrix(cr, &toCache);
    Sprite::drawContent(cr);
    cairo_destroy(cr);

    cairo_surface_flush(m_cache);
    std::copy_n(saved.begin(), topBytes, pixels + size_t(marginTop) * stride);
    std::copy_n(saved.begin() + topBytes, bottomBytes, pixels + size_t(bottom) * stride);
    cairo_surface_mark_dirty(m_cache);
}

} // namespace canvas

namespace canvas {

// Takes every shape of the path afresh, right after a repaint of the whole raster.
void StrokeLayer::startShapes() const {
    m_shapesReady = false;
    // A clip that cuts the path limits the rasteriser in ways a small area
    // drawn on its own would not mirror.
    if (!m_commands || !m_data || !m_cacheKey.clips.empty())
        return;
    m_shapes.reset(m_cacheKey.matrix);
    m_shapesReady = m_shapes.takeNew(*m_commands, *m_data);
    m_sampled.clear();
    m_unsampled.clear();
    m_sampledWinding = 0;
    m_sampledWayChanged = false;
    const std::vector<int32_t> settled = m_shapes.newlySettled();
    m_shapes.acceptSettled();
    if (m_shapesReady && m_shapes.certainlySlanted())
        startSampling(settled);
}

// Each new shape's pixels are drawn again from the shapes that reach them, in rows
// that were sampled before and so stay sampled; rows the new shapes may switch to
// sampling, or of which that is not sure, are drawn again whole from every shape
// that reaches them, so that the rasteriser decides them as in a full repaint.
bool StrokeLayer::repaintNewShapes() const {
    if (!m_shapesReady)
        return false;
    const bool wasSlanted = m_shapes.certainlySlanted();
    if (!m_shapes.takeNew(*m_commands, *m_data)) {
        m_shapesReady = false;
        return false;
    }
    if (m_shapes.retirementBroken() || (m_shapes.certainlySlanted() && !wasSlanted)) {
        // A path of only level and upright edges is rasterised another way; the
        // first slanted edge changes every row.
        repaint(std::nullopt);
        startShapes();
        return true;
    }
    if (!m_shapes.certainlySlanted()) {
        m_shapes.acceptSettled();
        return false;
    }
    std::vector<int32_t> unsettled;
    std::unordered_map<int32_t, std::pair<int32_t, int32_t>> changed;
    for (uint32_t shape : m_shapes.taken()) {
        const StrokeShapes::Box& b = m_shapes.box(shape);
        const StrokeShapes::Box tile{std::max(b.x0, m_cacheBox.x0), std::max(b.y0, m_cacheBox.y0),
                                     std::min(b.x1, m_cacheBox.x1), std::min(b.y1, m_cacheBox.y1)};
        if (tile.x1 <= tile.x0 || tile.y1 <= tile.y0)
            continue;
        sampleShape(shape, b.y0, b.y1, changed);
        bool anyDrawn = false;
        for (int32_t row = tile.y0; row < tile.y1; ++row) {
            if (!m_shapes.settled(row))
                unsettled.push_back(row);
            else if (!m_sampled.holds(row))
                anyDrawn = true;
        }
        if (anyDrawn)
            repaintTile(tile);
    }
    for (const auto& [row, range] : changed) {
        if (m_sampled.holds(row))
            writeSampledRow(row, range.first, range.second);
    }
    std::sort(unsettled.begin(), unsettled.end());
    unsettled.erase(std::unique(unsettled.begin(), unsettled.end()), unsettled.end());
    for (size_t i = 0; i < unsettled.size();) {
        size_t j = i + 1;
        while (j < unsettled.size() && unsettled[j] == unsettled[j - 1] + 1)
            ++j;
        repaintRows(unsettled[i], unsettled[j - 1] + 1);
        i = j;
    }
    const std::vector<int32_t> settled = m_shapes.newlySettled();
    m_shapes.acceptSettled();
    startSampling(settled);
    return true;
}

void StrokeLayer::sampleShape(uint32_t shape, int32_t fromRow, int32_t toRow,
                              std::unordered_map<int32_t, std::pair<int32_t, int32_t>>& changed) const {
    // The polygon as the rasteriser receives it drawing into the raster, moved to
    // the frame by whole pixels.
    cairo_matrix_t toCache = m_cacheKey.matrix;
    toCache.x0 -= m_cacheBox.x0;
    toCache.y0 -= m_cacheBox.y0;
    StrokeSampledRows::FixedPolygon polygon =
        StrokeSampledRows::toFixed(toCache, m_shapes.points(*m_data, shape), m_shapes.valueCount(shape));
    for (auto& point : polygon) {
        point.first += m_cacheBox.x0 * 256;
        point.second += m_cacheBox.y0 * 256;
    }
    const StrokeShapes::Box& b = m_shapes.box(shape);
    if (!polygon.empty() && !m_sampledWayChanged && m_sampledWinding != 0) {
        // The first shapes may wind the other way from all the rest (a tip
        // drawn so on purpose): the first time a shape disagrees, the rows
        // kept so far are given up rather than every row to come.
        int own = 0;
        std::unordered_map<int32_t, std::pair<int32_t, int32_t>> none;
        StrokeSampledRows probe;
        for (int32_t row = b.y0; row < b.y1; ++row)
            probe.keep(row);
        if (probe.add(polygon, b.y0, b.y1, own, none) && own != 0 && own != m_sampledWinding) {
            m_sampledWayChanged = true;
            for (int32_t row : m_sampled.keptRows())
                m_unsampled.insert(row);
            m_sampled.clear();
            m_sampledWinding = own;
            return;
        }
    }
    if (polygon.empty() || !m_sampled.add(polygon, fromRow, toRow, m_sampledWinding, changed)) {
        // Its spans do not simply join the others'.
        for (int32_t row = b.y0; row < b.y1; ++row) {
            m_sampled.drop(row);
            m_unsampled.insert(row);
        }
    }
}

void StrokeLayer::startSampling(std::vector<int32_t> rows) const {
    // Retired shapes are no longer listed: the spans could not be complete.
    if (m_shapes.anyRetired() || rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int32_t row : rows) {
        if (!m_unsampled.count(row))
            m_sampled.keep(row);
    }
    std::unordered_map<int32_t, std::pair<int32_t, int32_t>> ignored;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        const StrokeShapes::Box band{m_cacheBox.x0, rows[i], m_cacheBox.x1, rows[j - 1] + 1};
        m_meeting.clear();
        m_shapes.forEachMeeting(
            band, [&](uint32_t shape) { m_meeting.push_back(shape); }, [](uint32_t) { return false; });
        for (uint32_t shape : m_meeting)
            sampleShape(shape, band.y0, band.y1, ignored);
        i = j;
    }
}

void StrokeLayer::writeSampledRow(int32_t row, int32_t x0, int32_t x1) const {
    x0 = std::max(x0, m_cacheBox.x0);
    x1 = std::min(x1, m_cacheBox.x1);
    if (row < m_cacheBox.y0 || row >= m_cacheBox.y1 || x1 <= x0)
        return;
    cairo_surface_flush(m_cache);
    unsigned char* pixels = cairo_image_surface_get_data(m_cache) +
                            size_t(row - m_cacheBox.y0) * cairo_image_surface_get_stride(m_cache) +
                            (x0 - m_cacheBox.x0);
    m_sampled.alphas(row, x0, x1, pixels);
    cairo_surface_mark_dirty(m_cache);
}

// Draws tile (frame pixels, within the raster) again from the shapes that reach
// it. A shape whose pixels are all fully covered for good is retired; a fully
// covered pixel it reached keeps its coverage.
void StrokeLayer::repaintTile(const StrokeShapes::Box& tile) const {
    cairo_surface_flush(m_cache);
    unsigned char* pixels = cairo_image_surface_get_data(m_cache);
    const int32_t stride = cairo_image_surface_get_stride(m_cache);
    auto allCovered = [&](const StrokeShapes::Box& b) {
        if (b.x0 < m_cacheBox.x0 || b.y0 < m_cacheBox.y0 || b.x1 > m_cacheBox.x1 || b.y1 > m_cacheBox.y1)
            return false;
        for (int32_t y = b.y0; y < b.y1; ++y) {
            const unsigned char* row = pixels + size_t(y - m_cacheBox.y0) * stride + (b.x0 - m_cacheBox.x0);
            for (int32_t x = 0; x < b.x1 - b.x0; ++x) {
                if (row[x] != 255)
                    return false;
            }
        }
        return true;
    };
    m_meeting.clear();
    m_shapes.forEachMeeting(
        tile, [&](uint32_t shape) { m_meeting.push_back(shape); },
        [&](uint32_t shape) {
            const StrokeShapes::Box& b = m_shapes.box(shape);
            if (!allCovered(b) || !m_shapes.coverageFinal(b))
                return false;
            m_shapes.lockWinding();
            return true;
        });

    std::vector<int32_t> sampled;
    for (int32_t row = tile.y0; row < tile.y1; ++row) {
        if (m_shapes.settled(row))
            sampled.push_back(row);
    }
    // The rasteriser cuts an edge that crosses the side of a clip at a rounded
    // point: the area drawn spans every shape drawn, across the tile's rows, and
    // what it holds beside the tile is put back.
    StrokeShapes::Box area = tile;
    for (uint32_t shape : m_meeting) {
        area.x0 = std::min(area.x0, m_shapes.box(shape).x0);
        area.x1 = std::max(area.x1, m_shapes.box(shape).x1);
    }
    area.x0 = std::max(area.x0, m_cacheBox.x0);
    area.x1 = std::min(area.x1, m_cacheBox.x1);
    const int32_t width = area.x1 - area.x0;
    std::vector<unsigned char> before(size_t(width) * (tile.y1 - tile.y0));
    for (int32_t y = tile.y0; y < tile.y1; ++y)
        std::copy_n(pixels + size_t(y - m_cacheBox.y0) * stride + (area.x0 - m_cacheBox.x0), width,
                    before.begin() + size_t(y - tile.y0) * width);
    fillShapes(area, m_meeting, sampled);
    cairo_surface_flush(m_cache);
    // Once shapes are retired, a pixel fully covered stays so, even where a
    // retired shape alone covered it.
    const bool keepCovered = m_shapes.windingLocked();
    for (int32_t y = tile.y0; y < tile.y1; ++y) {
        unsigned char* row = pixels + size_t(y - m_cacheBox.y0) * stride + (area.x0 - m_cacheBox.x0);
        const unsigned char* old = before.data() + size_t(y - tile.y0) * width;
        const bool settledRow = m_shapes.settled(y);
        for (int32_t x = 0; x < width; ++x) {
            const bool inTile = x + area.x0 >= tile.x0 && x + area.x0 < tile.x1;
            if (!inTile || (keepCovered && settledRow && old[x] == 255))
                row[x] = old[x];
        }
    }
    cairo_surface_mark_dirty(m_cache);
}

// Draws frame rows [top, bottom) again across the raster from every shape that
// reaches them, with a margin row on each side drawn and put back, as repaint does.
void StrokeLayer::repaintRows(int32_t top, int32_t bottom) const {
    const StrokeShapes::Box rows{m_cacheBox.x0, std::max(top, m_cacheBox.y0), m_cacheBox.x1,
                                 std::min(bottom, m_cacheBox.y1)};
    if (rows.y1 <= rows.y0)
        return;
    m_meeting.clear();
    m_shapes.forEachMeeting(
        rows, [&](uint32_t shape) { m_meeting.push_back(shape); }, [](uint32_t) { return false; });
    const StrokeShapes::Box withMargins{rows.x0, std::max(rows.y0 - MARGIN_ROWS, m_cacheBox.y0), rows.x1,
                                        std::min(rows.y1 + MARGIN_ROWS, m_cacheBox.y1)};
    cairo_surface_flush(m_cache);
    unsigned char* pixels = cairo_image_surface_get_data(m_cache);
    const int32_t stride = cairo_image_surface_get_stride(m_cache);
    const size_t topBytes = size_t(rows.y0 - withMargins.y0) * stride;
    const size_t bottomBytes = size_t(withMargins.y1 - rows.y1) * stride;
    unsigned char* topStart = pixels + size_t(withMargins.y0 - m_cacheBox.y0) * stride;
    unsigned char* bottomStart = pixels + size_t(rows.y1 - m_cacheBox.y0) * stride;
    std::vector<unsigned char> saved(topStart, topStart + topBytes);
    saved.insert(saved.end(), bottomStart, bottomStart + bottomBytes);
    fillShapes(withMargins, m_meeting, {});
    cairo_surface_flush(m_cache);
    std::copy_n(saved.begin(), topBytes, topStart);
    std::copy_n(saved.begin() + topBytes, bottomBytes, bottomStart);
    cairo_surface_mark_dirty(m_cache);
}

void StrokeLayer::fillShapes(const StrokeShapes::Box& area, const std::vector<uint32_t>& shapes,
                             const std::vector<int32_t>& sampledRows) const {
    const double left = area.x0 - m_cacheBox.x0;
    cairo_t* cr = cairo_create(m_cache);
    cairo_rectangle(cr, left, area.y0 - m_cacheBox.y0, area.x1 - area.x0, area.y1 - area.y0);
    cairo_clip(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_antialias(cr, m_cacheKey.antialias);
    cairo_set_tolerance(cr, m_cacheKey.tolerance);
    cairo_matrix_t toCache = m_cacheKey.matrix;
    toCache.x0 -= m_cacheBox.x0;
    toCache.y0 -= m_cacheBox.y0;
    cairo_set_matrix(cr, &toCache);
    m_shapes.addToPath(cr, *m_data, shapes);
    cairo_identity_matrix(cr);
    for (int32_t row : sampledRows) {
        // Down and back up the same slanted line, well inside the row: it covers
        // nothing, but an edge starting there makes the row sampled.
        const double y = row - m_cacheBox.y0;
        cairo_move_to(cr, left + 0.25, y + 0.3);
        cairo_line_to(cr, left + 0.5, y + 0.6);
        cairo_line_to(cr, left + 0.25, y + 0.3);
    }
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_destroy(cr);
}

} // namespace canvas
