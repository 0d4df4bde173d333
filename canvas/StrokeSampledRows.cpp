#include "canvas/StrokeSampledRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace canvas {

namespace {

// The rasteriser's fixed point: a double rounded to the nearest 1/256, ties to
// even, as adding this number leaves it in the low bits.
constexpr double FIXED_MAGIC = 26388279066624.0; // 1.5 x 2^44
// Far points would overflow the rasteriser's own products (and ours).
constexpr int64_t MAX_FIXED = int64_t(32768) * 256;

int32_t toFixedPoint(double value) {
    const double shifted = value + FIXED_MAGIC;
    uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// A sub-row (1/15 of a pixel) from a fixed-point y, rounded as the rasteriser does.
int64_t subRowOf(int64_t fixedY) {
    return (fixedY * 15 + 128) >> 8;
}

// The pixel row a sub-row lies in.
int64_t rowOfSubRow(int64_t subRow) {
    return subRow >= 0 ? subRow / 15 : -((-subRow + 14) / 15);
}

struct Edge {
    int64_t top = 0;                        // first sub-row
    int64_t bottom = 0;                     // sub-row past the last
    int64_t x1 = 0, y1 = 0, x2 = 0, y2 = 0; // upper and lower end
    int dir = 0;
};

// Where the edge crosses the middle of sub-row s, in 1/256 pixel, rounded to the
// nearest as the rasteriser's sub-row stepper rounds.
int64_t cellAt(const Edge& e, int64_t s) {
    if (e.x2 == e.x1)
        return e.x1;
    const int64_t ex = (e.x2 - e.x1) * 256;
    const int64_t ey = (e.y2 - e.y1) * 15 * 512;
    const int64_t t = (((2 * s + 1) << 8) - e.y1 * 15 * 2) * ex;
    int64_t quo = t / ey;
    int64_t rem = t % ey;
    quo += e.x1;
    if (rem < 0) {
        --quo;
        rem += ey;
    } else if (rem >= ey) {
        ++quo;
        rem -= ey;
    }
    return quo + (rem >= ey / 2 ? 1 : 0);
}

using Point = std::pair<int32_t, int32_t>;

// On the line through (a1, b1) and (a2, b2), the b at a, rounded as the
// rasteriser rounds where it cuts an edge at a clip (the product divided, the
// quotient truncated).
int32_t alongLine(int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t a) {
    if (a == a1)
        return b1;
    if (a == a2)
        return b2;
    return b1 + int32_t((int64_t(a) - a1) * (int64_t(b2) - b1) / (int64_t(a2) - a1));
}

// Where the line through upper and lower meets x = x, and its x at y.
int32_t lineYForX(const Point& upper, const Point& lower, int32_t x) {
    return alongLine(upper.first, upper.second, lower.first, lower.second, x);
}

int32_t lineXForY(const Point& upper, const Point& lower, int32_t y) {
    return alongLine(upper.second, upper.first, lower.second, lower.first, y);
}

// The edge from upper to lower (winding dir) as the rasteriser keeps it once
// the clip's sides cut it: the part beyond a side is replaced by that side over
// the same rows, and the rest keeps its line, limited to its rows. Pieces within
// one sub-row are dropped.
void addClippedEdge(const Point& upper, const Point& lower, int dir, const StrokeSampledRows::Sides& sides,
                    std::vector<Edge>& edges) {
    auto add = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t top, int32_t bottom) {
        Edge e;
        e.dir = dir;
        e.x1 = x1;
        e.y1 = y1;
        e.x2 = x2;
        e.y2 = y2;
        e.top = subRowOf(top);
        e.bottom = subRowOf(bottom);
        if (e.bottom > e.top)
            edges.push_back(e);
    };
    // A side as a line: only its x matters.
    auto side = [&](int32_t x, int32_t top, int32_t bottom) { add(x, top, x, bottom, top, bottom); };
    const int32_t left = sides.left;
    const int32_t right = sides.right;
    const int32_t pleft = std::min(upper.first, lower.first);
    const int32_t pright = std::max(upper.first, lower.first);
    int32_t top = upper.second;
    int32_t bottom = lower.second;
    if (left <= pleft && pright <= right) {
        add(upper.first, upper.second, lower.first, lower.second, top, bottom);
        return;
    }
    if (pright <= left) {
        side(left, top, bottom);
        return;
    }
    if (right <= pleft) {
        side(right, top, bottom);
        return;
    }
    // Where the edge crosses side x, rounded as the rasteriser rounds, then
    // moved by step when the edge's x there still lies beyond the side.
    auto crossing = [&](int32_t x, bool beyondIsLess, int32_t step) {
        const int32_t y = lineYForX(upper, lower, x);
        const int32_t at = lineXForY(upper, lower, y);
        return (beyondIsLess ? at < x : at > x) ? y + step : y;
    };
    // Going down to the right it starts beyond the left side and ends beyond
    // the right one; going down to the left, the other way round.
    const bool downRight = upper.first <= lower.first;
    const int32_t first = downRight ? left : right;
    const int32_t last = downRight ? right : left;
    const bool startsBeyond = downRight ? pleft < left : pright > right;
    const bool endsBeyond = downRight ? pright > right : pleft < left;
    const int32_t firstY = std::min(startsBeyond ? crossing(first, downRight, 1) : top, bottom);
    if (top < firstY) {
        side(first, top, firstY);
        top = firstY;
    }
    const int32_t lastY = std::max(endsBeyond ? crossing(last, !downRight, -1) : bottom, top);
    if (bottom > lastY) {
        side(last, lastY, bottom);
        bottom = lastY;
    }
    if (top != bottom)
        add(upper.first, upper.second, lower.first, lower.second, top, bottom);
}

// The polygon's edges as the rasteriser keeps them under a clip with these
// sides: level ones and those within one sub-row are dropped.
std::vector<Edge> edgesOf(const StrokeSampledRows::FixedPolygon& polygon,
                          const StrokeSampledRows::Sides& sides) {
    const size_t n = polygon.size();
    std::vector<Edge> edges;
    edges.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto& a = polygon[i];
        const auto& b = polygon[(i + 1) % n];
        if (a.second == b.second)
            continue;
        const bool down = b.second > a.second;
        addClippedEdge(down ? a : b, down ? b : a, down ? 1 : -1, sides, edges);
    }
    return edges;
}

} // namespace

StrokeSampledRows::FixedPolygon StrokeSampledRows::toFixed(const cairo_matrix_t& matrix, const double* points,
                                                           size_t valueCount) {
    FixedPolygon polygon;
    polygon.reserve(valueCount / 2);
    for (size_t i = 0; i + 1 < valueCount; i += 2) {
        double x = points[i];
        double y = points[i + 1];
        cairo_matrix_transform_point(&matrix, &x, &y);
        if (!(std::abs(x) * 256 < double(MAX_FIXED) && std::abs(y) * 256 < double(MAX_FIXED)))
            return {};
        polygon.emplace_back(toFixedPoint(x), toFixedPoint(y));
    }
    return polygon;
}

void StrokeSampledRows::merge(Spans& spans, int32_t from, int32_t to) {
    // The first span ending at or after from, and the first starting after to.
    auto first =
        std::lower_bound(spans.begin(), spans.end(), from,
                         [](const std::pair<int32_t, int32_t>& s, int32_t v) { return s.second < v; });
    auto last = std::upper_bound(first, spans.end(), to,
                                 [](int32_t v, const std::pair<int32_t, int32_t>& s) { return v < s.first; });
    if (first == last) {
        spans.insert(first, {from, to});
        return;
    }
    first->first = std::min(first->first, from);
    first->second = std::max((last - 1)->second, to);
    spans.erase(first + 1, last);
}

bool StrokeSampledRows::spansOf(const FixedPolygon& polygon, const Sides& sides, int32_t fromRow,
                                int32_t toRow, const std::unordered_map<int32_t, Row>* rows, int& way,
                                std::vector<SubSpan>* spans) {
    const std::vector<Edge> edges = edgesOf(polygon, sides);
    int64_t first = INT64_MAX;
    int64_t last = INT64_MIN;
    for (const Edge& e : edges) {
        first = std::min(first, e.top);
        last = std::max(last, e.bottom);
    }
    first = std::max(first, int64_t(fromRow) * SUB_ROWS);
    last = std::min(last, int64_t(toRow) * SUB_ROWS);
    std::vector<std::pair<int64_t, int>> crossings;
    bool rowKept = false;
    int64_t rowIndex = INT64_MIN;
    for (int64_t s = first; s < last; ++s) {
        const int64_t r = rowOfSubRow(s);
        if (r != rowIndex) {
            rowIndex = r;
            rowKept = !rows || rows->count(int32_t(r)) != 0;
        }
        if (!rowKept) {
            s = (r + 1) * SUB_ROWS - 1;
            continue;
        }
        crossings.clear();
        for (const Edge& e : edges) {
            if (e.top <= s && s < e.bottom)
                crossings.emplace_back(cellAt(e, s), e.dir);
        }
        std::sort(crossings.begin(), crossings.end());
        // Where the winding is not zero, as the rasteriser walks a sub-row.
        int winding = 0;
        int64_t start = 0;
        for (const auto& [cell, dir] : crossings) {
            if (winding == 0)
                start = cell;
            winding += dir;
            if (winding != 0) {
                // Any value but 0 and way, even between two crossings at one
                // cell, leaves the polygon out.
                if (way == 0)
                    way = winding > 0 ? 1 : -1;
                if (winding * way < 0 || std::abs(winding) > 1)
                    return false;
            } else if (cell > start && spans) {
                spans->push_back({s, start, cell});
            }
        }
    }
    return true;
}

bool StrokeSampledRows::add(const FixedPolygon& polygon, const Sides& sides, int32_t fromRow, int32_t toRow,
                            int& way, std::unordered_map<int32_t, std::pair<int32_t, int32_t>>& changed) {
    // First the spans on every sub-row of a kept row, checking that the polygon
    // winds the one way there; then they join the rows'.
    std::vector<SubSpan> spans;
    if (!spansOf(polygon, sides, fromRow, toRow, &m_rows, way, &spans))
        return false;
    for (const SubSpan& span : spans) {
        const int64_t r = rowOfSubRow(span.subRow);
        merge(m_rows[int32_t(r)].lines[span.subRow - r * SUB_ROWS], int32_t(span.from), int32_t(span.to));
        auto [it, added] =
            changed.try_emplace(int32_t(r), int32_t(span.from >> 8), int32_t((span.to >> 8) + 1));
        if (!added) {
            it->second.first = std::min(it->second.first, int32_t(span.from >> 8));
            it->second.second = std::max(it->second.second, int32_t((span.to >> 8) + 1));
        }
    }
    return true;
}

void StrokeSampledRows::alphas(int32_t rowIndex, int32_t x0, int32_t x1, unsigned char* out) const {
    std::vector<int32_t> area(size_t(x1 - x0), 0);
    const auto found = m_rows.find(rowIndex);
    if (found != m_rows.end()) {
        const int64_t left = int64_t(x0) * 256;
        const int64_t right = int64_t(x1) * 256;
        for (const Spans& line : found->second.lines) {
            auto span = std::lower_bound(
                line.begin(), line.end(), left,
                [](const std::pair<int32_t, int32_t>& s, int64_t v) { return s.second <= v; });
            for (; span != line.end() && span->first < right; ++span) {
                const int64_t from = std::max<int64_t>(span->first, left);
                const int64_t to = std::min<int64_t>(span->second, right);
                for (int64_t x = from; x < to;) {
                    const int64_t pixelEnd = ((x >> 8) + 1) << 8;
                    const int64_t end = std::min(pixelEnd, to);
                    area[size_t((x >> 8) - x0)] += int32_t(2 * (end - x));
                    x = end;
                }
            }
        }
    }
    for (size_t i = 0; i < area.size(); ++i) {
        const int32_t c = area[i];
        out[i] = static_cast<unsigned char>((c + (c << 4) + 256) >> 9);
    }
}

} // namespace canvas
