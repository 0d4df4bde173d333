#include "canvas/StrokeLayer.h"

#include <algorithm>
#include <vector>

// The stroke layer's raster brought up to date shape by shape: see repaintNewShapes.

namespace canvas {

// Takes every shape of the path afresh, right after a repaint of the whole raster.
void StrokeLayer::startShapes() const {
    m_shapesReady = false;
    // A clip of one rectangle cuts the path at its sides, which the shapes
    // mirror (see sides()); one of several rectangles cuts it in ways a small
    // area drawn on its own would not.
    if (!m_commands || !m_data || m_cacheKey.clips.size() > 1)
        return;
    m_shapes.reset(m_cacheKey.matrix);
    m_shapesReady = m_shapes.takeNew(*m_commands, *m_data);
    if (m_shapesReady && m_shapes.certainlySlanted())
        settleCrossedRows();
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
    settleCrossedRows();
    std::vector<int32_t> unsettled;
    std::unordered_map<int32_t, std::pair<int32_t, int32_t>> changed;
    for (uint32_t shape : m_shapes.taken()) {
        const StrokeShapes::Box& b = m_shapes.box(shape);
        // A shape beyond a side of the clip is drawn as a piece of that side,
        // which covers nothing but can make its rows sampled: its tile is the
        // raster's column along that side.
        const int32_t left = std::clamp(b.x0, m_cacheBox.x0, m_cacheBox.x1 - 1);
        const StrokeShapes::Box tile{left, std::max(b.y0, m_cacheBox.y0),
                                     std::clamp(b.x1, left + 1, m_cacheBox.x1),
                                     std::min(b.y1, m_cacheBox.y1)};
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

StrokeSampledRows::Sides StrokeLayer::sides() const {
    StrokeSampledRows::Sides sides;
    if (!m_cacheKey.clips.empty()) {
        sides.left = m_cacheKey.clips.front().x0 * 256;
        sides.right = m_cacheKey.clips.front().x1 * 256;
    }
    return sides;
}

StrokeSampledRows::FixedPolygon StrokeLayer::fixedShape(uint32_t shape) const {
    StrokeSampledRows::FixedPolygon polygon =
        StrokeSampledRows::toFixed(toRaster(), m_shapes.points(*m_data, shape), m_shapes.valueCount(shape));
    for (auto& point : polygon) {
        point.first += m_cacheBox.x0 * 256;
        point.second += m_cacheBox.y0 * 256;
    }
    return polygon;
}

// Points from the mouse land on whole pixels, so a stroke's vertices lie on row
// boundaries and no row gets a vertex inside it; its rows are sampled where
// shapes cross. Only the shapes meeting the new one can cross it, and a row
// found so is never looked at again.
void StrokeLayer::settleCrossedRows() const {
    using Passages = std::vector<std::vector<StrokeSampledRows::Passage>>;
    Passages own;
    Passages other;
    for (uint32_t shape : m_shapes.taken()) {
        const StrokeShapes::Box& b = m_shapes.box(shape);
        int32_t top = b.y1;
        int32_t bottom = b.y0;
        for (int32_t row = b.y0; row < b.y1; ++row) {
            if (!m_shapes.knownSampled(row)) {
                top = std::min(top, row);
                bottom = row + 1;
            }
        }
        if (bottom <= top)
            continue;
        StrokeSampledRows::passages(fixedShape(shape), sides(), top, bottom, own);
        m_meeting.clear();
        m_shapes.forEachMeeting(
            {b.x0, top, b.x1, bottom}, [&](uint32_t met) { m_meeting.push_back(met); },
            [](uint32_t) { return false; });
        for (uint32_t met : m_meeting) {
            StrokeSampledRows::passages(fixedShape(met), sides(), top, bottom, other);
            for (int32_t row = top; row < bottom; ++row) {
                const size_t i = size_t(row - top);
                if (!m_shapes.knownSampled(row) && StrokeSampledRows::passEachOther(own[i], other[i]))
                    m_shapes.settle(row);
            }
        }
    }
}

void StrokeLayer::sampleShape(uint32_t shape, int32_t fromRow, int32_t toRow,
                              std::unordered_map<int32_t, std::pair<int32_t, int32_t>>& changed) const {
    const StrokeSampledRows::FixedPolygon polygon = fixedShape(shape);
    const StrokeShapes::Box& b = m_shapes.box(shape);
    const bool mayTurn = !polygon.empty() && !m_sampledWayChanged && m_sampledWinding != 0;
    if (!polygon.empty() && m_sampled.add(polygon, sides(), fromRow, toRow, m_sampledWinding, changed))
        return;
    int own = 0;
    if (mayTurn && StrokeSampledRows::windsOneWay(polygon, sides(), b.y0, b.y1, own) && own != 0 &&
        own != m_sampledWinding) {
        // The first shapes may wind the other way from all the rest (a tip
        // drawn so on purpose): the first time a shape disagrees, the rows
        // kept so far are given up rather than every row to come.
        m_sampledWayChanged = true;
        for (int32_t row : m_sampled.keptRows())
            m_unsampled.insert(row);
        m_sampled.clear();
        m_sampledWinding = own;
        return;
    }
    // Its spans do not simply join the others'.
    for (int32_t row = b.y0; row < b.y1; ++row) {
        m_sampled.drop(row);
        m_unsampled.insert(row);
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
    if (m_cacheKey.clips.empty()) {
        m_meeting.clear();
        m_shapes.forEachMeeting(
            rows, [&](uint32_t shape) { m_meeting.push_back(shape); }, [](uint32_t) { return false; });
        fillShapes(withMargins, m_meeting, {});
    } else {
        // Under a clip that cuts the path at a side, the shapes meeting these
        // rows alone do not always get the rasteriser's choice of how to
        // sample them (measured: 1-5 levels off in a few rows of long
        // scribbles); the whole path, which it cuts to the rows, does.
        cairo_t* cr = rasterContext(0, withMargins.y0 - m_cacheBox.y0, m_cacheBox.x1 - m_cacheBox.x0,
                                    withMargins.y1 - withMargins.y0);
        Sprite::drawContent(cr);
        cairo_destroy(cr);
    }
    cairo_surface_flush(m_cache);
    std::copy_n(saved.begin(), topBytes, topStart);
    std::copy_n(saved.begin() + topBytes, bottomBytes, bottomStart);
    cairo_surface_mark_dirty(m_cache);
}

void StrokeLayer::fillShapes(const StrokeShapes::Box& area, const std::vector<uint32_t>& shapes,
                             const std::vector<int32_t>& sampledRows) const {
    const double left = area.x0 - m_cacheBox.x0;
    cairo_t* cr = rasterContext(left, area.y0 - m_cacheBox.y0, area.x1 - area.x0, area.y1 - area.y0);
    m_shapes.addToPath(cr, *m_data, shapes);
    cairo_identity_matrix(cr);
    auto slantedMark = [&](double y) {
        // Down and back up the same slanted line, well inside the row: it covers
        // nothing, but an edge starting there makes the row sampled.
        cairo_move_to(cr, left + 0.25, y + 0.3);
        cairo_line_to(cr, left + 0.5, y + 0.6);
        cairo_line_to(cr, left + 0.25, y + 0.3);
    };
    for (int32_t row : sampledRows)
        slantedMark(row - m_cacheBox.y0);
    // The shapes drawn may all be upright rectangles (a level tip moved level),
    // which the rasteriser would fill as boxes, while the whole path is slanted:
    // one more mark, in the row above the area, which the clip drops, keeps
    // the path slanted.
    slantedMark(area.y0 - m_cacheBox.y0 - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    cairo_destroy(cr);
}

} // namespace canvas
