#include "canvas/StrokeShapes.h"

#include <cmath>

namespace canvas {

namespace {

// Beyond this (in local or frame pixels) coordinates are not indexed; the
// drawing clamps far larger ones, which a shape of its own would not mirror.
constexpr double MAX_COORDINATE = 1e6;
// Boxes are widened by this to take in a vertex rounded to the fixed point.
constexpr double SLACK = 1.0 / 256;
constexpr double SUB_ROWS = 15;

struct FramePoint {
    double x = 0;
    double y = 0;
};

double cross(const FramePoint& a, const FramePoint& b, const FramePoint& c) {
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

double distance(const FramePoint& a, const FramePoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

} // namespace

int32_t StrokeShapes::cellOf(int32_t pixel) {
    return pixel >= 0 ? pixel / CELL : -((-pixel + CELL - 1) / CELL);
}

void StrokeShapes::reset(const cairo_matrix_t& matrix) {
    m_matrix = matrix;
    m_usable = true;
    m_commandsSeen = 0;
    m_valuesSeen = 0;
    m_shapes.clear();
    m_taken.clear();
    m_cells.clear();
    m_rows.clear();
    m_newRows.clear();
    m_winding = -1;
    m_retirementBroken = false;
    for (auto& boxes : m_windingBoxes)
        boxes.clear();
    m_visited.clear();
    m_visitStamp = 0;
}

bool StrokeShapes::takeNew(const std::vector<int32_t>& commands, const std::vector<double>& data) {
    m_taken.clear();
    m_newRows.clear();
    if (!m_usable)
        return false;
    // Only whole polygons are taken: each starts with a move to and takes two
    // coordinates a command.
    size_t value = m_valuesSeen;
    size_t shapeStart = value;
    for (size_t c = m_commandsSeen; c < commands.size(); ++c) {
        const int32_t command = commands[c];
        if ((command != 1 && command != 2) || (c == m_commandsSeen && command != 1) ||
            value + 2 > data.size()) {
            m_usable = false;
            return false;
        }
        if (command == 1 && value > shapeStart) {
            addShape(data, uint32_t(shapeStart), uint32_t(value - shapeStart));
            shapeStart = value;
        }
        value += 2;
    }
    if (value > shapeStart)
        addShape(data, uint32_t(shapeStart), uint32_t(value - shapeStart));
    m_commandsSeen = commands.size();
    m_valuesSeen = value;
    return m_usable;
}

void StrokeShapes::addShape(const std::vector<double>& data, uint32_t firstValue, uint32_t valueCount) {
    if (!m_usable)
        return;
    std::vector<FramePoint> points;
    points.reserve(valueCount / 2);
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (uint32_t i = firstValue; i + 1 < firstValue + valueCount; i += 2) {
        const double x = data[i];
        const double y = data[i + 1];
        if (!(std::abs(x) < MAX_COORDINATE && std::abs(y) < MAX_COORDINATE)) {
            m_usable = false;
            return;
        }
        FramePoint p{x, y};
        cairo_matrix_transform_point(&m_matrix, &p.x, &p.y);
        if (!(std::abs(p.x) < MAX_COORDINATE && std::abs(p.y) < MAX_COORDINATE)) {
            m_usable = false;
            return;
        }
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
        points.push_back(p);
    }
    Shape shape;
    shape.firstValue = firstValue;
    shape.valueCount = valueCount;
    // The rasteriser takes y to the nearest of fifteen sub-rows a pixel: the rows
    // a shape reaches are those of its rounded top and bottom.
    const double top = std::floor(minY * SUB_ROWS + 0.5 - SLACK * SUB_ROWS);
    const double bottom = std::floor(maxY * SUB_ROWS + 0.5 + SLACK * SUB_ROWS);
    shape.box = {int32_t(std::floor(minX - SLACK)), int32_t(std::floor(top / SUB_ROWS)),
                 int32_t(std::floor(maxX + SLACK)) + 1, int32_t(std::floor((bottom - 1) / SUB_ROWS)) + 1};
    if (m_shapes.empty()) {
        m_shapes.reserve(RESERVED_SHAPES);
        m_visited.reserve(RESERVED_SHAPES);
        for (auto& boxes : m_windingBoxes)
            boxes.reserve(RESERVED_SHAPES);
    }
    for (int32_t row = shape.box.y0; row < shape.box.y1; ++row) {
        if (m_rows.insert(row).second)
            m_newRows.push_back(row);
    }
    const uint32_t index = uint32_t(m_shapes.size());
    m_shapes.push_back(shape);
    m_taken.push_back(index);
    for (int32_t cy = cellOf(shape.box.y0); cy <= cellOf(shape.box.y1 - 1); ++cy)
        for (int32_t cx = cellOf(shape.box.x0); cx <= cellOf(shape.box.x1 - 1); ++cx)
            m_cells[cellKey(cx, cy)].push_back(index);

    // The polygon is closed for filling; a last point on the first adds nothing.
    if (points.size() > 1 && points.back().x == points.front().x && points.back().y == points.front().y)
        points.pop_back();
    const size_t n = points.size();
    bool turnsLeft = false;
    bool turnsRight = false;
    for (size_t i = 0; i < n && n >= 3; ++i) {
        const FramePoint& before = points[(i + n - 1) % n];
        const FramePoint& at = points[i];
        const FramePoint& after = points[(i + 1) % n];
        const double in = distance(before, at);
        const double out = distance(at, after);
        const double turn = cross(before, at, after);
        if (turn > 1e-9 * in * out)
            turnsRight = true;
        else if (turn < -1e-9 * in * out)
            turnsLeft = true;
    }
    // A shape that turns one way only winds that way everywhere.
    const int way = turnsRight && turnsLeft ? 2 : turnsRight ? 0 : turnsLeft ? 1 : -1;
    if (way < 0)
        return;
    m_windingBoxes[way].push_back(shape.box);
    if (m_winding >= 0 && way != m_winding) {
        // Shapes were retired on the understanding that every shape winds the
        // main way: what they covered may now be uncovered.
        m_retirementBroken = true;
    }
}

const std::vector<StrokeShapes::Box>* StrokeShapes::otherWinding() const {
    const size_t right = m_windingBoxes[0].size();
    const size_t left = m_windingBoxes[1].size();
    const size_t mixed = m_windingBoxes[2].size();
    // Beyond a few shapes winding otherwise, checking them all would cost more
    // than the shapes it could retire.
    if (mixed + std::min(left, right) > 64 || mixed > 0)
        return nullptr;
    return &m_windingBoxes[right >= left ? 1 : 0];
}

bool StrokeShapes::coverageFinal(const Box& area) {
    const std::vector<Box>* other = m_winding >= 0 ? &m_windingBoxes[1 - m_winding] : otherWinding();
    if (!other || m_retirementBroken)
        return false;
    for (const Box& b : *other) {
        if (b.x0 < area.x1 && area.x0 < b.x1 && b.y0 < area.y1 && area.y0 < b.y1)
            return false;
    }
    return true;
}

void StrokeShapes::lockWinding() {
    if (m_winding < 0)
        m_winding = m_windingBoxes[0].size() >= m_windingBoxes[1].size() ? 0 : 1;
}

void StrokeShapes::addToPath(cairo_t* cr, const std::vector<double>& data,
                             const std::vector<uint32_t>& shapes) const {
    for (uint32_t index : shapes) {
        const Shape& shape = m_shapes[index];
        const uint32_t end = shape.firstValue + shape.valueCount;
        cairo_move_to(cr, data[shape.firstValue], data[shape.firstValue + 1]);
        for (uint32_t i = shape.firstValue + 2; i + 1 < end; i += 2)
            cairo_line_to(cr, data[i], data[i + 1]);
    }
}

} // namespace canvas
