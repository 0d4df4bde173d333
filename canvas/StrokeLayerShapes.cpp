#include "canvas/StrokeLayer.h"

#include "platform/display/RowSampling.h"

#include <algorithm>
#include <vector>

// The stroke layer's raster brought up to date shape by shape: see repaintNewShapes.

namespace canvas {

// Takes every shape of the path afresh, right after a repaint of the whole raster.
void StrokeLayer::startShapes() const {
    m_raster.shapesReady = false;
    // A clip of one rectangle cuts the path at its sides, which the shapes
    // mirror (see sides()); one of several rectangles cuts it in ways a small
    // area drawn on its own would not.
    if (!m_commands || !m_data || m_raster.cacheKey.clips.size() > 1)
        return;
    m_raster.shapes.reset(m_raster.cacheKey.matrix);
    m_raster.shapesReady = m_raster.shapes.takeNew(*m_commands, *m_data);
    m_raster.sampled.clear();
    m_raster.unsampled.clear();
    m_raster.sampledWinding = 0;
    m_raster.sampledWayChanged = false;
    if (m_raster.shapesReady)
        startSampling(m_raster.shapes.newRows());
}

// Each new shape's pixels are drawn again from the shapes that reach them: in
// kept rows by adding its spans, elsewhere by drawing its tile.
bool StrokeLayer::repaintNewShapes() const {
    if (!m_raster.shapesReady)
        return false;
    if (!m_raster.shapes.takeNew(*m_commands, *m_data)) {
        m_raster.shapesReady = false;
        return false;
    }
    if (m_raster.shapes.retirementBroken()) {
        repaint(std::nullopt);
        startShapes();
        return true;
    }
    std::unordered_map<int32_t, std::pair<int32_t, int32_t>> changed;
    for (uint32_t shape : m_raster.shapes.taken()) {
        const StrokeShapes::Box& b = m_raster.shapes.box(shape);
        // A shape beyond the raster's sides (beyond a side of the clip) covers
        // none of its pixels: every row is sampled, so it changes none either.
        const StrokeShapes::Box tile{
            std::max(b.x0, m_raster.cacheBox.x0), std::max(b.y0, m_raster.cacheBox.y0),
            std::min(b.x1, m_raster.cacheBox.x1), std::min(b.y1, m_raster.cacheBox.y1)};
        if (tile.x1 <= tile.x0 || tile.y1 <= tile.y0)
            continue;
        sampleShape(shape, b.y0, b.y1, changed);
        // Rows whose spans are kept take the shape above; the others (rows it
        // reaches first, rows not kept) are drawn again, run by run, from the
        // shapes that reach them, which a long move across a dense stroke
        // would otherwise gather over its whole box.
        for (int32_t row = tile.y0; row < tile.y1;) {
            if (m_raster.sampled.holds(row)) {
                ++row;
                continue;
            }
            int32_t end = row + 1;
            while (end < tile.y1 && !m_raster.sampled.holds(end))
                ++end;
            repaintTile({tile.x0, row, tile.x1, end});
            row = end;
        }
    }
    for (const auto& [row, range] : changed) {
        if (m_raster.sampled.holds(row))
            writeSampledRow(row, range.first, range.second);
    }
    startSampling(m_raster.shapes.newRows());
    return true;
}

StrokeSampledRows::Sides StrokeLayer::sides() const {
    StrokeSampledRows::Sides sides;
    if (!m_raster.cacheKey.clips.empty()) {
        const ClipRect& clip = m_raster.cacheKey.clips.front();
        if (clip.x0 != -NO_SIDE)
            sides.left = clip.x0 * 256;
        if (clip.x1 != NO_SIDE)
            sides.right = clip.x1 * 256;
    }
    return sides;
}

StrokeSampledRows::FixedPolygon StrokeLayer::fixedShape(uint32_t shape) const {
    StrokeSampledRows::FixedPolygon polygon = StrokeSampledRows::toFixed(
        toRaster(), m_raster.shapes.points(*m_data, shape), m_raster.shapes.valueCount(shape));
    for (auto& point : polygon) {
        point.first += m_raster.cacheBox.x0 * 256;
        point.second += m_raster.cacheBox.y0 * 256;
    }
    return polygon;
}

void StrokeLayer::sampleShape(uint32_t shape, int32_t fromRow, int32_t toRow,
                              std::unordered_map<int32_t, std::pair<int32_t, int32_t>>& changed) const {
    const StrokeSampledRows::FixedPolygon polygon = fixedShape(shape);
    const StrokeShapes::Box& b = m_raster.shapes.box(shape);
    const bool mayTurn = !polygon.empty() && !m_raster.sampledWayChanged && m_raster.sampledWinding != 0;
    if (!polygon.empty() &&
        m_raster.sampled.add(polygon, sides(), fromRow, toRow, m_raster.sampledWinding, changed))
        return;
    int own = 0;
    if (mayTurn && StrokeSampledRows::windsOneWay(polygon, sides(), b.y0, b.y1, own) && own != 0 &&
        own != m_raster.sampledWinding) {
        // The first shapes may wind the other way from all the rest (a tip
        // drawn so on purpose): the first time a shape disagrees, the rows
        // kept so far are given up rather than every row to come.
        m_raster.sampledWayChanged = true;
        for (int32_t row : m_raster.sampled.keptRows())
            m_raster.unsampled.insert(row);
        m_raster.sampled.clear();
        m_raster.sampledWinding = own;
        return;
    }
    // Its spans do not simply join the others'.
    for (int32_t row = b.y0; row < b.y1; ++row) {
        m_raster.sampled.drop(row);
        m_raster.unsampled.insert(row);
    }
}

void StrokeLayer::startSampling(std::vector<int32_t> rows) const {
    // Rows no shape reached before: no shape in them is retired, and the index
    // lists every shape that reaches them.
    if (rows.empty())
        return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int32_t row : rows) {
        if (!m_raster.unsampled.count(row))
            m_raster.sampled.keep(row);
    }
    std::unordered_map<int32_t, std::pair<int32_t, int32_t>> ignored;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i + 1;
        while (j < rows.size() && rows[j] == rows[j - 1] + 1)
            ++j;
        const StrokeShapes::Box band{m_raster.cacheBox.x0, rows[i], m_raster.cacheBox.x1, rows[j - 1] + 1};
        m_meeting.clear();
        m_raster.shapes.forEachMeeting(
            band, [&](uint32_t shape) { m_meeting.push_back(shape); }, [](uint32_t) { return false; });
        for (uint32_t shape : m_meeting)
            sampleShape(shape, band.y0, band.y1, ignored);
        i = j;
    }
}

void StrokeLayer::writeSampledRow(int32_t row, int32_t x0, int32_t x1) const {
    x0 = std::max(x0, m_raster.cacheBox.x0);
    x1 = std::min(x1, m_raster.cacheBox.x1);
    if (row < m_raster.cacheBox.y0 || row >= m_raster.cacheBox.y1 || x1 <= x0)
        return;
    cairo_surface_flush(m_raster.cache);
    unsigned char* pixels =
        cairo_image_surface_get_data(m_raster.cache) +
        size_t(row - m_raster.cacheBox.y0) * cairo_image_surface_get_stride(m_raster.cache) +
        (x0 - m_raster.cacheBox.x0);
    m_raster.sampled.alphas(row, x0, x1, pixels);
    cairo_surface_mark_dirty(m_raster.cache);
}

// Draws tile (frame pixels, within the raster) again from the shapes that reach
// it. A shape whose pixels are all fully covered for good is retired; a fully
// covered pixel it reached keeps its coverage.
void StrokeLayer::repaintTile(const StrokeShapes::Box& tile) const {
    cairo_surface_flush(m_raster.cache);
    unsigned char* pixels = cairo_image_surface_get_data(m_raster.cache);
    const int32_t stride = cairo_image_surface_get_stride(m_raster.cache);
    auto allCovered = [&](const StrokeShapes::Box& b) {
        if (b.x0 < m_raster.cacheBox.x0 || b.y0 < m_raster.cacheBox.y0 || b.x1 > m_raster.cacheBox.x1 ||
            b.y1 > m_raster.cacheBox.y1)
            return false;
        for (int32_t y = b.y0; y < b.y1; ++y) {
            const unsigned char* row =
                pixels + size_t(y - m_raster.cacheBox.y0) * stride + (b.x0 - m_raster.cacheBox.x0);
            for (int32_t x = 0; x < b.x1 - b.x0; ++x) {
                if (row[x] != 255)
                    return false;
            }
        }
        return true;
    };
    m_meeting.clear();
    m_raster.shapes.forEachMeeting(
        tile, [&](uint32_t shape) { m_meeting.push_back(shape); },
        [&](uint32_t shape) {
            const StrokeShapes::Box& b = m_raster.shapes.box(shape);
            if (!allCovered(b) || !m_raster.shapes.coverageFinal(b))
                return false;
            m_raster.shapes.lockWinding();
            return true;
        });

    // The rasteriser cuts an edge that crosses the side of a clip at a rounded
    // point: the area drawn spans every shape drawn, across the tile's rows, and
    // what it holds beside the tile is put back.
    StrokeShapes::Box area = tile;
    for (uint32_t shape : m_meeting) {
        area.x0 = std::min(area.x0, m_raster.shapes.box(shape).x0);
        area.x1 = std::max(area.x1, m_raster.shapes.box(shape).x1);
    }
    area.x0 = std::max(area.x0, m_raster.cacheBox.x0);
    area.x1 = std::min(area.x1, m_raster.cacheBox.x1);
    const int32_t width = area.x1 - area.x0;
    std::vector<unsigned char> before(size_t(width) * (tile.y1 - tile.y0));
    for (int32_t y = tile.y0; y < tile.y1; ++y)
        std::copy_n(pixels + size_t(y - m_raster.cacheBox.y0) * stride + (area.x0 - m_raster.cacheBox.x0),
                    width, before.begin() + size_t(y - tile.y0) * width);
    fillShapes(area, m_meeting);
    cairo_surface_flush(m_raster.cache);
    // Once shapes are retired, a pixel fully covered stays so, even where a
    // retired shape alone covered it.
    const bool keepCovered = m_raster.shapes.windingLocked();
    for (int32_t y = tile.y0; y < tile.y1; ++y) {
        unsigned char* row =
            pixels + size_t(y - m_raster.cacheBox.y0) * stride + (area.x0 - m_raster.cacheBox.x0);
        const unsigned char* old = before.data() + size_t(y - tile.y0) * width;
        for (int32_t x = 0; x < width; ++x) {
            const bool inTile = x + area.x0 >= tile.x0 && x + area.x0 < tile.x1;
            if (!inTile || (keepCovered && old[x] == 255))
                row[x] = old[x];
        }
    }
    cairo_surface_mark_dirty(m_raster.cache);
}

void StrokeLayer::fillShapes(const StrokeShapes::Box& area, const std::vector<uint32_t>& shapes) const {
    const double left = area.x0 - m_raster.cacheBox.x0;
    const double top = area.y0 - m_raster.cacheBox.y0;
    cairo_t* cr = rasterContext(left, top, area.x1 - area.x0, area.y1 - area.y0);
    m_raster.shapes.addToPath(cr, *m_data, shapes);
    // Sampled as the whole drawing samples every row.
    cairo_identity_matrix(cr);
    platform::addRowSamplingMarks(cr, left + 0.25, top, area.y1 - area.y0);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_destroy(cr);
}

} // namespace canvas
