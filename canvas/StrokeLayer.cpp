#include "canvas/StrokeLayer.h"

#include "platform/display/ImagePattern.h"

#include <algorithm>
#include <cmath>

namespace canvas {

using platform::Rectangle;

namespace {

// The largest raster side cairo makes an image of.
constexpr double MAX_RASTER_SIDE = 32767;

Rectangle united(const Rectangle& a, const Rectangle& b) {
    const double left = std::min(a.x, b.x);
    const double top = std::min(a.y, b.y);
    const double right = std::max(a.x + a.width, b.x + b.width);
    const double bottom = std::max(a.y + a.height, b.y + b.height);
    return Rectangle(left, top, right - left, bottom - top);
}

bool finite(const Rectangle& r) {
    return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.width) && std::isfinite(r.height);
}

} // namespace

void StrokeLayer::noteAppended(uint64_t versionBefore, const PathExtent& path, const Rectangle& area,
                               const Style& style) {
    const bool continues = versionBefore == m_notedVersion && path.serial == m_pathSerial &&
                           path.lengthBefore == m_pathLength && path.data == m_data &&
                           path.commands == m_commands;
    const bool appends = m_styleKnown && continues && style == m_style && finite(area);
    m_pathSerial = path.serial;
    m_pathLength = path.lengthAfter;
    m_commands = path.commands;
    m_data = path.data;
    m_style = style;
    m_styleKnown = true;
    m_notedVersion = contentVersion();

    if (!canFile()) {
        m_coverageValid = false;
    } else if (m_coverageValid && continues) {
        // The coverage does not depend on the colour: a restyled stroke keeps it.
        m_coverageValid = filePolygons(path.lengthBefore, path.lengthAfter);
    } else {
        refile();
    }

    if (!appends) {
        m_appends.clear();
        return;
    }
    Rectangle changed = area;
    if (m_coverageValid) {
        // A polygon changes the coverage of the raster pixels its spans reach;
        // a raster pixel more on each side covers a smoothing filter's reach
        // and the pattern's snapped sampling points, and a layer pixel more an
        // averaging filter's where the layer is shown smaller.
        const double margin = 1 / m_density + 1;
        changed =
            Rectangle(area.x - margin, area.y - margin, area.width + 2 * margin, area.height + 2 * margin);
    } else {
        // Drawn from the Graphics, a shape can change how its rows are sampled
        // wherever the path crosses them.
        const Rectangle ink = graphics().inkBounds();
        const double left = std::min(ink.x, area.x);
        const double right = std::max(ink.x + ink.width, area.x + area.width);
        changed = Rectangle(left, area.y, right - left, area.height);
    }
    m_appends.push_back({versionBefore, contentVersion(), changed});
    if (m_appends.size() > KEPT_APPENDS)
        m_appends.pop_front();
}

void StrokeLayer::setRasterGrid(uint32_t width, uint32_t height, double density) {
    const double rasterWidth = rasterSide(width, density);
    const double rasterHeight = rasterSide(height, density);
    const bool usable = width > 0 && height > 0 && density > 0 && rasterWidth <= MAX_RASTER_SIDE &&
                        rasterHeight <= MAX_RASTER_SIDE;
    if (usable && width == m_gridWidth && height == m_gridHeight && density == m_density &&
        m_coverage.image())
        return;
    if (usable && m_coverage.resize(uint32_t(rasterWidth), uint32_t(rasterHeight))) {
        m_gridWidth = width;
        m_gridHeight = height;
        m_density = density;
    } else {
        m_coverage.resize(0, 0);
        m_gridWidth = 0;
        m_gridHeight = 0;
        m_density = 1;
    }
    // What the layer shows changes at its edges; the drawing itself does not,
    // so the stroke so far goes on from the new grid.
    const bool vouched = contentVersion() == m_notedVersion;
    invalidateContent();
    m_appends.clear();
    if (vouched)
        m_notedVersion = contentVersion();
    m_coverageValid = false;
    if (vouched && canFile())
        refile();
}

// Products like 310 * 1.1 land a hair above a whole number, which must not cost
// a column of its own.
double StrokeLayer::rasterSide(uint32_t side, double density) {
    return std::max(1.0, std::ceil(side * density - 1e-9));
}

bool StrokeLayer::canFile() const {
    return m_styleKnown && !m_style.line && m_style.alpha == 1 && m_coverage.image() && m_commands && m_data;
}

void StrokeLayer::refile() {
    m_coverage.clear();
    m_coverageValid = filePolygons(0, m_pathLength);
}

bool StrokeLayer::filePolygons(size_t from, size_t to) {
    const std::vector<int32_t>& commands = *m_commands;
    const std::vector<double>& data = *m_data;
    if (from % 2 != 0 || to % 2 != 0 || to > data.size() || to / 2 > commands.size())
        return false;
    m_points.clear();
    auto fileKept = [this] {
        if (!m_points.empty())
            m_coverage.fill(m_points.data(), m_points.size() / 2);
        m_points.clear();
    };
    for (size_t value = from; value < to; value += 2) {
        const int32_t command = commands[value / 2];
        if (command == 1)
            fileKept();
        else if (command != 2 || m_points.empty())
            return false;
        m_points.push_back(data[value] * m_density);
        m_points.push_back(data[value + 1] * m_density);
    }
    fileKept();
    return true;
}

void StrokeLayer::drawContent(cairo_t* cr) const {
    if (!m_coverageValid || contentVersion() != m_notedVersion || graphics().isEmpty()) {
        Sprite::drawContent(cr);
        return;
    }
    const platform::PixelRect& inked = m_coverage.inkedArea();
    if (inked.empty())
        return;
    cairo_save(cr);
    // Only where the coverage is inked, with room for the pattern's filter and
    // its alignment to device pixels: a stroke over a small part of the
    // canvas composites only that part.
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    const double scale = std::sqrt(std::abs(toDevice.xx * toDevice.yy - toDevice.xy * toDevice.yx));
    const double margin = 2 / m_density + (scale > 0 ? 2 / scale : 0);
    cairo_rectangle(cr, double(inked.left) / m_density - margin, double(inked.top) / m_density - margin,
                    double(inked.width()) / m_density + 2 * margin,
                    double(inked.height()) / m_density + 2 * margin);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, ((m_style.color >> 16) & 0xFF) / 255.0, ((m_style.color >> 8) & 0xFF) / 255.0,
                         (m_style.color & 0xFF) / 255.0);
    // Resampled as the canvas shows its bitmap of the same grid: a picture at
    // another density than 1 is smoothed, one at 1 shows its very pixels.
    cairo_pattern_t* mask = platform::createImagePattern(cr, m_coverage.image(), m_density, m_density != 1);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_restore(cr);
}

std::optional<Rectangle> StrokeLayer::contentChangedSince(uint64_t version) const {
    uint64_t expected = contentVersion();
    std::optional<Rectangle> appended;
    for (auto entry = m_appends.rbegin(); entry != m_appends.rend(); ++entry) {
        if (entry->after != expected)
            return std::nullopt;
        appended = appended ? united(*appended, entry->area) : entry->area;
        if (entry->before == version)
            return appended;
        expected = entry->before;
    }
    return std::nullopt;
}

} // namespace canvas
