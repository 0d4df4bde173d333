#pragma once

#include <algorithm>
#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace canvas {

// The shapes of a brush stroke's path (polygons in the drawPath coding: a move to,
// then lines to) as the stroke layer's raster sees them, for redrawing a new
// shape's pixels from only the shapes that can touch them.
//
// What lets a small area be redrawn on its own: the stroke's drawing samples every
// pixel row (Graphics::setEveryRowSampled), so a pixel's coverage depends only on
// the shapes that reach it; and where every shape winds the same way, a pixel
// fully covered stays so, and a shape whose pixels are all fully covered no
// longer matters ("retired").
class StrokeShapes {
  public:
    // Frame pixels [x0, x1) x [y0, y1).
    struct Box {
        int32_t x0 = 0;
        int32_t y0 = 0;
        int32_t x1 = 0;
        int32_t y1 = 0;
    };

    // Forgets every shape; the next ones are seen through matrix (local pixels to
    // the frame).
    void reset(const cairo_matrix_t& matrix);
    // Takes the shapes appended to the path since the last call. False (and
    // nothing more is taken until reset) when the path is not made of such
    // polygons at sane, finite coordinates.
    bool takeNew(const std::vector<int32_t>& commands, const std::vector<double>& data);
    // The shapes taken by the last takeNew.
    const std::vector<uint32_t>& taken() const { return m_taken; }
    const Box& box(uint32_t shape) const { return m_shapes[shape].box; }

    // The rows the last takeNew's shapes reached first.
    const std::vector<int32_t>& newRows() const { return m_newRows; }

    // Whether a fully covered pixel of area is covered for good: no shape
    // winding the other way reaches it.
    bool coverageFinal(const Box& area);
    // Called before the first shape is retired: from then on every shape is to
    // wind the way most have so far.
    void lockWinding();
    bool windingLocked() const { return m_winding >= 0; }
    // A shape winding the other way came after shapes were retired: only a
    // repaint from every shape is sure to be right.
    bool retirementBroken() const { return m_retirementBroken; }
    // The shape's points (two values each) within the path's data.
    const double* points(const std::vector<double>& data, uint32_t shape) const {
        return data.data() + m_shapes[shape].firstValue;
    }
    size_t valueCount(uint32_t shape) const { return m_shapes[shape].valueCount; }

    // Calls visit(shape) for every shape not retired whose box meets area, once
    // each; retire(shape) returning true retires it for good.
    template <class Visit, class Retire> void forEachMeeting(const Box& area, Visit visit, Retire retire);

    // Adds the shapes to cr's path in local coordinates (under the caller's matrix).
    void addToPath(cairo_t* cr, const std::vector<double>& data, const std::vector<uint32_t>& shapes) const;

  private:
    struct Shape {
        uint32_t firstValue = 0;
        uint32_t valueCount = 0;
        Box box;
        bool retired = false;
    };
    static constexpr int32_t CELL = 16;

    void addShape(const std::vector<double>& data, uint32_t firstValue, uint32_t valueCount);
    static int64_t cellKey(int32_t cx, int32_t cy) { return (int64_t(cy) << 32) ^ uint32_t(cx); }
    static int32_t cellOf(int32_t pixel);

    // Room taken at a stroke's first shape for the lists that grow a shape at a
    // time, as the brush takes room for its path: a long stroke's move then never
    // copies them whole to grow (their pages are touched only as they fill).
    static constexpr size_t RESERVED_SHAPES = size_t(1) << 16;

    cairo_matrix_t m_matrix{};
    bool m_usable = true;
    size_t m_commandsSeen = 0;
    size_t m_valuesSeen = 0;
    std::vector<Shape> m_shapes;
    std::vector<uint32_t> m_taken;
    std::unordered_map<int64_t, std::vector<uint32_t>> m_cells;
    // The rows some shape reached.
    std::unordered_set<int32_t> m_rows;
    std::vector<int32_t> m_newRows;
    // The boxes of the shapes that wind one way, the other, or both ways, and
    // which of the first two every shape must wind once shapes are retired (-1
    // before).
    std::vector<Box> m_windingBoxes[3];
    int m_winding = -1;
    bool m_retirementBroken = false;
    const std::vector<Box>* otherWinding() const;
    uint32_t m_visitStamp = 0;
    std::vector<uint32_t> m_visited;
};

template <class Visit, class Retire>
void StrokeShapes::forEachMeeting(const Box& area, Visit visit, Retire retire) {
    if (++m_visitStamp == 0) {
        std::fill(m_visited.begin(), m_visited.end(), 0);
        m_visitStamp = 1;
    }
    m_visited.resize(m_shapes.size(), 0);
    for (int32_t cy = cellOf(area.y0); cy <= cellOf(area.y1 - 1); ++cy) {
        for (int32_t cx = cellOf(area.x0); cx <= cellOf(area.x1 - 1); ++cx) {
            auto found = m_cells.find(cellKey(cx, cy));
            if (found == m_cells.end())
                continue;
            std::vector<uint32_t>& list = found->second;
            for (size_t i = 0; i < list.size();) {
                const uint32_t shape = list[i];
                Shape& s = m_shapes[shape];
                if (!s.retired && m_visited[shape] != m_visitStamp) {
                    // First met in this call: visited if it reaches the area.
                    m_visited[shape] = m_visitStamp;
                    const Box& b = s.box;
                    if (retire(shape))
                        s.retired = true;
                    else if (b.x0 < area.x1 && area.x0 < b.x1 && b.y0 < area.y1 && area.y0 < b.y1)
                        visit(shape);
                }
                if (s.retired) {
                    // Retired shapes leave the cells as they are met.
                    list[i] = list.back();
                    list.pop_back();
                    continue;
                }
                ++i;
            }
        }
    }
}

} // namespace canvas
