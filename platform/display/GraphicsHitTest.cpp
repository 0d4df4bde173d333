// Graphics::hitTest and the index of subpaths that keeps it from looking at
// every shape of a long drawing.
#include "platform/display/Graphics.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A 1 x 1 cairo context for hit tests: cairo answers in-fill and in-stroke
// questions from the path alone, so the surface is never drawn on.
cairo_t* scratchContext() {
    struct Scratch {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
        cairo_t* cr = cairo_create(surface);
        ~Scratch() {
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
    };
    static Scratch scratch;
    return scratch.cr;
}

// How far beyond its box a fill's subpath can still matter to a point: cairo
// rounds points (the path's and the one asked about) to 1/256 of a pixel.
constexpr double FILL_MARGIN = 1;
// Beyond this, points are not indexed: cairo's fixed point is asked about the whole path.
constexpr double INDEXED_COORDINATE = 1 << 20;
// Subpaths at most this long get their turn worked out while they still grow.
constexpr size_t SHORT_SUBPATH = 16;

// A coordinate as cairo keeps it: 24.8 fixed point, rounded to nearest, ties to even.
int64_t toFixed(double value) {
    return static_cast<int64_t>(std::nearbyint(value * 256));
}

} // namespace

int64_t Graphics::SubpathIndex::cellKey(int64_t column, int64_t row) {
    return (column << 32) ^ (row & 0xFFFFFFFF);
}

void Graphics::SubpathIndex::update(const Segments& segments, double margin) {
    if (segments.size() < m_seen)
        *this = SubpathIndex();
    m_margin = margin;
    const size_t seenBefore = m_seen;
    for (; m_seen < segments.size(); ++m_seen) {
        const Segment& segment = segments[m_seen];
        if (segment.kind == Segment::Kind::Move) {
            finish(segments);
            m_open = Subpath{m_seen, m_seen + 1, fitted(segment.to), {}, 0};
            m_open->box.add(m_open->start);
            continue;
        }
        if (!m_open) {
            // A path that does not start with a move starts where its first segment ends.
            m_open = Subpath{m_seen, m_seen, fitted(segment.to), {}, 0};
            m_open->box.add(m_open->start);
        }
        m_open->end = m_seen + 1;
        if (segment.kind == Segment::Kind::Cubic) {
            m_open->box.add(fitted(segment.control1));
            m_open->box.add(fitted(segment.control2));
        }
        m_open->box.add(fitted(segment.to));
        if (segment.kind == Segment::Kind::Close) {
            const Point start = m_open->start;
            finish(segments);
            // What follows a close starts at the closed subpath's start.
            m_open = Subpath{m_seen + 1, m_seen + 1, start, {}, 0};
            m_open->box.add(start);
        }
    }
    if (m_open && m_seen != seenBefore)
        m_open->turn = m_open->end - m_open->first <= SHORT_SUBPATH ? turnOf(segments, *m_open) : 0;
}

void Graphics::SubpathIndex::finish(const Segments& segments) {
    if (!m_open)
        return;
    Subpath subpath = *m_open;
    m_open.reset();
    bool drawn = false;
    for (size_t i = subpath.first; i < subpath.end && !drawn; ++i)
        drawn = segments[i].kind != Segment::Kind::Move;
    if (!drawn)
        return;
    subpath.turn = turnOf(segments, subpath);
    if (subpath.turn != 2)
        m_filedTurn = m_filedTurn == 2 || m_filedTurn == subpath.turn ? subpath.turn : 0;
    subpath.box.add(Extent(subpath.box), m_margin);
    const Extent& box = subpath.box;
    const auto id = static_cast<uint32_t>(m_subpaths.size());
    const auto column0 = static_cast<int64_t>(std::floor(box.minX / CELL));
    const auto column1 = static_cast<int64_t>(std::floor(box.maxX / CELL));
    const auto row0 = static_cast<int64_t>(std::floor(box.minY / CELL));
    const auto row1 = static_cast<int64_t>(std::floor(box.maxY / CELL));
    if ((column1 - column0 + 1) * (row1 - row0 + 1) > MOST_CELLS) {
        m_wide.push_back(id);
    } else {
        for (int64_t column = column0; column <= column1; ++column) {
            for (int64_t row = row0; row <= row1; ++row)
                m_cells[cellKey(column, row)].push_back(id);
        }
    }
    m_subpaths.push_back(subpath);
}

template <typename Visit> bool Graphics::SubpathIndex::visitNear(double x, double y, Visit visit) const {
    if (m_open && m_open->end > m_open->first) {
        Extent box;
        box.add(m_open->box, m_margin);
        if (box.contains(x, y) && visit(*m_open))
            return true;
    }
    // The cell's list and the wide ones are both in the order filed: merged from
    // their ends, newest first.
    static const std::vector<uint32_t> none;
    auto cell = m_cells.find(
        cellKey(static_cast<int64_t>(std::floor(x / CELL)), static_cast<int64_t>(std::floor(y / CELL))));
    const std::vector<uint32_t>& inCell = cell == m_cells.end() ? none : cell->second;
    size_t fromCell = inCell.size(), fromWide = m_wide.size();
    while (fromCell > 0 || fromWide > 0) {
        const bool takeCell = fromWide == 0 || (fromCell > 0 && inCell[fromCell - 1] > m_wide[fromWide - 1]);
        const Subpath& subpath = m_subpaths[takeCell ? inCell[--fromCell] : m_wide[--fromWide]];
        if (subpath.box.contains(x, y) && visit(subpath))
            return true;
    }
    return false;
}

int Graphics::SubpathIndex::sharedTurn() const {
    int turn = m_filedTurn;
    if (m_open && m_open->end > m_open->first && m_open->turn != 2)
        turn = turn == 2 || turn == m_open->turn ? m_open->turn : 0;
    return turn == 2 ? 1 : turn;
}

int Graphics::turnOf(const Segments& segments, const SubpathIndex::Subpath& subpath) {
    const Extent& box = subpath.box;
    if (std::max({std::fabs(box.minX), std::fabs(box.maxX), std::fabs(box.minY), std::fabs(box.maxY)}) >
        INDEXED_COORDINATE)
        return 0;
    struct Fixed {
        int64_t x, y;
        bool operator==(const Fixed&) const = default;
    };
    auto fixed = [](const Point& p) { return Fixed{toFixed(p.x), toFixed(p.y)}; };
    std::vector<Fixed> points{fixed(subpath.start)};
    for (size_t i = subpath.first; i < subpath.end; ++i) {
        const Segment& segment = segments[i];
        switch (segment.kind) {
        case Segment::Kind::Move:
            break;
        case Segment::Kind::Line:
            points.push_back(fixed(fitted(segment.to)));
            break;
        case Segment::Kind::Cubic:
            return 0;
        case Segment::Kind::Close:
            points.push_back(points.front());
            break;
        }
    }
    points.erase(std::unique(points.begin(), points.end()), points.end());
    while (points.size() > 1 && points.back() == points.front())
        points.pop_back();
    if (points.size() < 3)
        return 2;
    // Convex: every corner turns the same way, none turns back on itself, and the
    // turns add up to a single round.
    int sign = 0;
    double turned = 0;
    const size_t count = points.size();
    for (size_t i = 0; i < count; ++i) {
        const Fixed& a = points[i];
        const Fixed& b = points[(i + 1) % count];
        const Fixed& c = points[(i + 2) % count];
        const int64_t ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
        const int64_t cross = ux * vy - uy * vx;
        const int64_t dot = ux * vx + uy * vy;
        if (cross == 0) {
            if (dot < 0)
                return 0;
            continue;
        }
        const int corner = cross > 0 ? 1 : -1;
        if (sign != 0 && corner != sign)
            return 0;
        sign = corner;
        turned += std::atan2(static_cast<double>(cross), static_cast<double>(dot));
    }
    return std::fabs(turned) < 3 * M_PI ? sign : 0;
}

bool Graphics::pathHolds(cairo_t* cr, const Segments& path, const SubpathIndex& index, double x, double y,
                         cairo_fill_rule_t rule, const LineStyleData* strokeStyle) {
    auto ask = [&] {
        if (strokeStyle) {
            applyLineStyle(cr, *strokeStyle);
            cairo_set_line_width(cr, std::max(strokeStyle->thickness, 1.0));
            return static_cast<bool>(cairo_in_stroke(cr, x, y));
        }
        cairo_set_fill_rule(cr, rule);
        return static_cast<bool>(cairo_in_fill(cr, x, y));
    };
    if (!(std::fabs(x) < INDEXED_COORDINATE && std::fabs(y) < INDEXED_COORDINATE)) {
        emitPath(cr, path);
        return ask();
    }
    auto emitSubpath = [&](const SubpathIndex::Subpath& subpath) {
        cairo_move_to(cr, subpath.start.x, subpath.start.y);
        for (size_t i = subpath.first; i < subpath.end; ++i)
            emitSegment(cr, path[i]);
    };
    // The subpaths away from the point add nothing: a line's area is the union
    // of its subpaths', and a fill's winding number at the point is the sum of
    // theirs. So a line, or a non-zero fill whose subpaths all wind one way,
    // holds the point when any one of them does, the newest (where the pointer
    // usually is) asked first.
    if (strokeStyle || (rule == CAIRO_FILL_RULE_WINDING && index.sharedTurn() != 0)) {
        return index.visitNear(x, y, [&](const SubpathIndex::Subpath& subpath) {
            cairo_new_path(cr);
            emitSubpath(subpath);
            return ask();
        });
    }
    cairo_new_path(cr);
    bool any = false;
    index.visitNear(x, y, [&](const SubpathIndex::Subpath& subpath) {
        emitSubpath(subpath);
        any = true;
        return false;
    });
    return any && ask();
}

bool Graphics::hitTest(double x, double y, bool includeStrokes) const {
    // Most points lie far from most drawings: rule them out on the bounds first,
    // widened by the furthest a join or cap may reach beyond half a line.
    auto lineReach = [](const LineStyleData& style) {
        return std::max(style.thickness, 1.0) * std::max(style.miterLimit, 1.5) / 2;
    };
    double reach = 0;
    if (includeStrokes) {
        for (const FillRun& run : m_fills) {
            for (const Stroke& stroke : run.strokes) {
                if (stroke.style.enabled)
                    reach = std::max(reach, lineReach(stroke.style));
            }
        }
    }
    Rectangle area = bounds(false);
    area.inflate(reach + 1, reach + 1);
    if (!(x >= area.x && x <= area.right() && y >= area.y && y <= area.bottom()))
        return false;
    cairo_t* cr = scratchContext();
    bool hit = false;
    for (const FillRun& run : m_fills) {
        if (run.fill.kind != FillStyleData::Kind::None && run.path.size() > 1) {
            run.pathIndex.update(run.path, FILL_MARGIN);
            hit = pathHolds(cr, run.path, run.pathIndex, x, y, run.winding, nullptr);
        }
        for (size_t i = 0; includeStrokes && !hit && i < run.strokes.size(); ++i) {
            const Stroke& stroke = run.strokes[i];
            if (!stroke.style.enabled || stroke.segments.size() < 2)
                continue;
            stroke.index.update(stroke.segments, lineReach(stroke.style) + 1);
            hit = pathHolds(cr, stroke.segments, stroke.index, x, y, CAIRO_FILL_RULE_WINDING, &stroke.style);
        }
        if (hit)
            break;
    }
    cairo_new_path(cr);
    return hit;
}

} // namespace platform
