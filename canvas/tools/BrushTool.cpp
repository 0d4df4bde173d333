/*
 * Builds each brush stroke as one drawPath path and draws it. apply has appendShape add the shape
 * for one or two points to the shared command and coordinate lists through appendPolygon. redraw
 * then either draws only the new shape or clears the graphics and draws the whole path, judged by
 * the Drawn snapshot the previous redraw left. On a StrokeLayer target, noteAppended reports the
 * new shape's bounds and style. generateBrush draws the same tips, centred on the origin, into a
 * new sprite.
 */
#include "canvas/tools/BrushTool.h"

#include "canvas/Conversions.h"
#include "canvas/StrokeLayer.h"
#include "canvas/tools/BrushType.h"
#include "canvas/tools/ToolRenderType.h"
#include "platform/bitmap/BlurFilter.h"
#include "platform/core/NumberConversions.h"
#include "platform/display/Sprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace canvas {

using platform::Point;

namespace {

constexpr int32_t MEDIUM_QUALITY = 2;

// 2 * int(v) as the brush computes it: doubled as a 32-bit integer, so a huge
// half size wraps rather than overflowing.
double doubledInt(double v) {
    // The single-point rectangle on the layer and the preview's drawRect both take their width and
    // height from this, e.g. a half of 8 gives 16.
    return static_cast<int32_t>(static_cast<uint32_t>(platform::toInt32(v)) * 2u);
}

bool isRectangleTip(const std::string& type) {
    return type == BrushType::HORIZONTAL_LINE || type == BrushType::VERTICAL_LINE ||
           type == BrushType::SQUARE;
}

// The half width and half height of a rectangle tip: the square's are half its
// size, and a line tip is a sixteenth of the size across.
std::pair<double, double> rectangleHalves(const std::string& type, double half, double sixteenth) {
    // Example for size 16 (half 8, sixteenth 1): a horizontal line gives (8, 1), a vertical line
    // (1, 8), and any other type, the square among them, (8, 8).
    if (type == BrushType::HORIZONTAL_LINE)
        return {half, sixteenth};
    if (type == BrushType::VERTICAL_LINE)
        return {sixteenth, half};
    return {half, half};
}

} // namespace

std::shared_ptr<BrushTool> BrushTool::create(double size, uint32_t color, double alpha, double blur,
                                             const std::optional<std::string>& type,
                                             const std::optional<std::string>& mode) {
    return std::shared_ptr<BrushTool>(new BrushTool(size, color, alpha, blur, type, mode));
}

// Runs the setters on the default fields: a size not above 0 leaves every size NaN, and an invalid
// type or mode falls back to square or normal.
BrushTool::BrushTool(double size, uint32_t color, double alpha, double blur,
                     const std::optional<std::string>& type, const std::optional<std::string>& mode) {
    _renderType = ToolRenderType::CONTINUOUS;
    setSize(size);
    setColor(color);
    setAlpha(alpha);
    setBlur(blur);
    setType(type);
    setMode(mode);
}

// Example: 16 gives half 8, eighth 2 and sixteenth 1, the values every shape reads.
void BrushTool::setSize(double value) {
    if (!(value > 0))
        return;
    _size = value;
    _halfSize = value * 0.5;
    _eighthSize = value * 0.125;
    _sixteenthSize = value * 0.0625;
}

void BrushTool::setAlpha(double value) {
    _alpha = value < 0 ? 0 : value > 1 ? 1 : value;
}

void BrushTool::setBlur(double value) {
    _blur = value < 0 ? 0 : value;
}

void BrushTool::setType(const std::optional<std::string>& value) {
    _type = BrushType::validType(value) ? *value : BrushType::SQUARE;
}

// Each vertex adds one command and two values, the first a move to (1) and the rest line tos (2):
// three vertices add 1, 2, 2 and six coordinates; an empty list adds nothing.
void BrushTool::appendPolygon(std::initializer_list<Point> vertices) {
    bool first = true;
    for (const Point& vertex : vertices) {
        _commands->push_back(first ? 1 : 2);
        _drawingData->push_back(vertex.x);
        _drawingData->push_back(vertex.y);
        first = false;
    }
}

// Every coordinate below is evaluated left to right as written; the vertex order
// decides the turning direction and so, under the non-zero rule, what is painted.
void BrushTool::appendShape(const Point& first, const std::optional<Point>& second) {
    const std::string type = _type.value_or(BrushType::SQUARE);
    const double h = _halfSize;
    const double e = _eighthSize;
    const auto [a, b] = rectangleHalves(type, h, _sixteenthSize);

    if (!second) {
        const double x = first.x;
        const double y = first.y;
        if (type == BrushType::ROUND) {
            // A segment one pixel right and down, e.g. (10, 10) to (11, 11); redraw strokes it
            // with round caps, so it shows as a round dot.
            appendPolygon({{x, y}, {x + 1, y + 1}});
        } else if (isRectangleTip(type)) {
            // Example: a square of size 16 at (10, 10) has a = b = 8 and w = v = 16, so the
            // outline runs (2, 2), (18, 2), (18, 18), (2, 18) and back to (2, 2).
            const double w = doubledInt(a);
            const double v = doubledInt(b);
            appendPolygon({{x - a, y - b},
                           {x - a + w, y - b},
                           {x - a + w, y - b + v},
                           {x - a, y - b + v},
                           {x - a, y - b}});
        } else if (type == BrushType::FORWARD_LINE) {
            // A slanted band from top right to bottom left, e wide at top and bottom; size 16 at
            // (0, 0) gives (6, -8), (8, -8), (-6, 8), (-8, 8).
            appendPolygon(
                {{x + h - e, y - h}, {x + h, y - h}, {x - h + e, y + h}, {x - h, y + h}, {x + h - e, y - h}});
        } else if (type == BrushType::BACKWARD_LINE) {
            // Deliberately turns the other way from every other shape, so under the
            // non-zero rule its overlap with the first segment stays unpainted.
            appendPolygon(
                {{x - h + e, y - h}, {x - h, y - h}, {x + h - e, y + h}, {x + h, y + h}, {x - h + e, y - h}});
        } else if (type == BrushType::DIAMOND) {
            appendPolygon({{x, y - h}, {x + h, y}, {x, y + h}, {x - h, y}, {x, y - h}});
        }
        return;
    }

    // Two round points give one segment; the line's thickness and round caps cover both tips and
    // the band between them.
    if (type == BrushType::ROUND) {
        appendPolygon({first, *second});
        return;
    }
    // L is the left point and R the right; on equal x the first point is L.
    const bool inOrder = first.x <= second->x;
    const Point& L = inOrder ? first : *second;
    const Point& R = inOrder ? *second : first;

    if (isRectangleTip(type)) {
        // R below L: the outline goes from L's top right to R's top right, around R to its bottom
        // left, then to L's bottom left. Example: a square of size 4 with L (0, 0) and R (10, 10)
        // gives (2, -2), (12, 8), (12, 12), (8, 12), (-2, 2), (-2, -2), (2, -2).
        if (L.y < R.y) {
            appendPolygon({{L.x + a, L.y - b},
                           {R.x + a, R.y - b},
                           {R.x + a, R.y + b},
                           {R.x - a, R.y + b},
                           {L.x - a, L.y + b},
                           {L.x - a, L.y - b},
                           {L.x + a, L.y - b}});
        } else {
            appendPolygon({{L.x - a, L.y - b},
                           {R.x - a, R.y - b},
                           {R.x + a, R.y - b},
                           {R.x + a, R.y + b},
                           {L.x + a, L.y + b},
                           {L.x - a, L.y + b},
                           {L.x - a, L.y - b}});
        }
    } else if (type == BrushType::FORWARD_LINE || type == BrushType::BACKWARD_LINE) {
        // The x difference is deliberately the first argument of atan2: the angle is
        // measured from straight down, 0 to 180 degrees for L.x <= R.x. A NaN angle
        // fails every comparison and takes the last row.
        const double theta = Conversions::degrees(std::atan2(R.x - L.x, R.y - L.y));
        if (type == BrushType::FORWARD_LINE) {
            // E.g. L (0, 0) and R (10, -10) give 135: R lies up and to the right at least as
            // steeply as the diagonal.
            if (theta >= 135) {
                appendPolygon({{L.x - h, L.y + h},
                               {R.x - h, R.y + h},
                               {R.x + h - e, R.y - h},
                               {R.x + h, R.y - h},
                               {L.x + h, L.y - h},
                               {L.x - h + e, L.y + h},
                               {L.x - h, L.y + h}});
            } else if (theta >= 90) {
                appendPolygon({{L.x - h, L.y + h},
                               {L.x + h - e, L.y - h},
                               {R.x + h - e, R.y - h},
                               {R.x + h, R.y - h},
                               {R.x - h + e, R.y + h},
                               {L.x - h + e, L.y + h},
                               {L.x - h, L.y + h}});
            } else {
                // Below 90: R lies lower than L, straight below included; equal points give
                // atan2(0, 0) = 0 and land here too.
                appendPolygon({{L.x - h, L.y + h},
                               {L.x + h - e, L.y - h},
                               {L.x + h, L.y - h},
                               {R.x + h, R.y - h},
                               {R.x - h + e, R.y + h},
                               {R.x - h, R.y + h},
                               {L.x - h + e, L.y + h},
                               {L.x - h, L.y + h}});
            }
        } else {
            // Up to 45: R lies straight below or down at least as steeply as the diagonal, e.g. R
            // (10, 10) at 45.
            if (theta <= 45) {
                appendPolygon({{L.x - h, L.y - h},
                               {L.x - h + e, L.y - h},
                               {L.x + h, L.y + h},
                               {R.x + h, R.y + h},
                               {R.x + h - e, R.y + h},
                               {R.x - h, R.y - h}});
            } else if (theta <= 90) {
                appendPolygon({{L.x - h, L.y - h},
                               {L.x - h + e, L.y - h},
                               {R.x - h + e, R.y - h},
                               {R.x + h, R.y + h},
                               {R.x + h - e, R.y + h},
                               {L.x + h - e, L.y + h}});
            } else {
                appendPolygon({{L.x - h, L.y - h},
                               {R.x - h, R.y - h},
                               {R.x - h + e, R.y - h},
                               {R.x + h, R.y + h},
                               {L.x + h, L.y + h},
                               {L.x + h - e, L.y + h}});
            }
        }
    } else if (type == BrushType::DIAMOND) {
        // The dominant axis is chosen from the raw differences; a tie, equal points included,
        // takes the vertical branch.
        const double dx = second->x - first.x;
        const double dy = second->y - first.y;
        if (std::abs(dx) > std::abs(dy)) {
            appendPolygon({{L.x, L.y - h},
                           {R.x, R.y - h},
                           {R.x + h, R.y},
                           {R.x, R.y + h},
                           {L.x, L.y + h},
                           {L.x - h, L.y},
                           {L.x, L.y - h}});
        } else {
            // T is the upper point (smaller y); equal y reaches this branch only for equal points,
            // and then the second point is T.
            const bool downwards = first.y < second->y;
            const Point& T = downwards ? first : *second;
            const Point& B = downwards ? *second : first;
            appendPolygon({{T.x + h, T.y},
                           {B.x + h, B.y},
                           {B.x, B.y + h},
                           {B.x - h, B.y},
                           {T.x - h, T.y},
                           {T.x, T.y - h},
                           {T.x + h, T.y}});
        }
    }
}

} // namespace canvas

namespace canvas {

void BrushTool::apply(const std::shared_ptr<platform::DisplayObject>& target, const Point& first,
                      const std::optional<Point>& second) {
    // For a target that is not a Sprite, null included, the shape is still appended to the path,
    // but nothing is drawn or reported.
    auto layer = std::dynamic_pointer_cast<platform::Sprite>(target);
    // The filter is put on once; the canvas replaces it at the commit and then removes it.
    if (layer && _blur > 0 && layer->filters().empty())
        layer->setFilters({platform::BlurFilter::create(_blur, _blur, MEDIUM_QUALITY)});
    // An empty coordinate list marks the first shape since creation or resetTool.
    if (_drawingData->empty()) {
        _commands->reserve(RESERVED_COMMANDS);
        _drawingData->reserve(RESERVED_VALUES);
    }
    const size_t firstNewCommand = _commands->size();
    const size_t firstNewValue = _drawingData->size();
    appendShape(first, second);
    if (!layer)
        return;
    // Read before redraw draws, so that noteAppended passes the layer the version it had before
    // this shape.
    const uint64_t versionBefore = layer->contentVersion();
    redraw(*layer, firstNewCommand, firstNewValue);
    if (auto strokeLayer = std::dynamic_pointer_cast<StrokeLayer>(layer))
        noteAppended(*strokeLayer, versionBefore, firstNewValue);
}

// Tells the stroke layer where the new shape lies, so that it re-rasterises only
// that area of the path it has drawn before.
void BrushTool::noteAppended(StrokeLayer& layer, uint64_t versionBefore, size_t firstNewValue) const {
    const auto& data = *_drawingData;
    // Fewer than one new coordinate pair means no shape was added, so nothing is reported.
    if (firstNewValue + 2 > data.size())
        return;
    double left = data[firstNewValue];
    double right = left;
    double top = data[firstNewValue + 1];
    double bottom = top;
    // The bounds cover only the new shape's vertices: the size-16 square at (10, 10) spans 2 to 18
    // on both axes, a rectangle (2, 2, 16, 16).
    for (size_t i = firstNewValue; i + 1 < data.size(); i += 2) {
        left = std::min(left, data[i]);
        right = std::max(right, data[i]);
        top = std::min(top, data[i + 1]);
        bottom = std::max(bottom, data[i + 1]);
    }
    StrokeLayer::Style style;
    style.color = _color;
    style.alpha = _alpha;
    if (_type == BrushType::ROUND) {
        style.line = true;
        style.thickness = _size;
        // Round caps reach half the thickness beyond the segment's ends.
        const double reach = _size / 2;
        // E.g. size 4 on the dot (10, 10) to (11, 11) widens 10..11 to 8..13, a rectangle (8, 8,
        // 5, 5).
        left -= reach;
        top -= reach;
        right += reach;
        bottom += reach;
    }
    layer.noteAppended(versionBefore, {_pathSerial, firstNewValue, data.size(), _commands, _drawingData},
                       platform::Rectangle(left, top, right - left, bottom - top), style);
}

// The whole path is drawn again with the current settings, so a colour or alpha
// change restyles every shape of the stroke so far. While the layer still holds
// exactly what the last redraw left there, in the same style, appending the new
// shape draws the same: a move then costs the same however long the stroke is.
void BrushTool::redraw(platform::Sprite& layer, size_t firstNewCommand, size_t firstNewValue) {
    platform::Graphics& graphics = layer.graphics();
    // before holds the counts the path had ahead of this shape. It matches _drawn, which holds the
    // counts after the last redraw, only when that redraw ended exactly where this shape begins,
    // with the same graphics, layer content version, path serial and style.
    Drawn before{
        &graphics, layer.contentVersion(), _pathSerial, firstNewCommand, firstNewValue, _color, _alpha, _size,
        _type};
    // NaN settings never compare equal: such a brush always draws in full.
    if (before == _drawn) {
        // Only the tail is drawn; it starts with the new shape's move command, so it never joins
        // the previous shape's outline.
        const Commands commands(_commands->begin() + static_cast<std::ptrdiff_t>(firstNewCommand),
                                _commands->end());
        const DrawingData data(_drawingData->begin() + static_cast<std::ptrdiff_t>(firstNewValue),
                               _drawingData->end());
        graphics.drawPath(commands, data, platform::GraphicsPathWinding::NON_ZERO);
    } else {
        // A full redraw follows a resetTool, a style change, any other change on the layer, or
        // shapes appended without being drawn here.
        graphics.clear();
        // The round tip strokes a line of thickness size with round caps and joints, and the other
        // tips fill their outlines. The append branch draws with whatever style this branch last
        // set, which is why the style is part of the comparison.
        if (_type == BrushType::ROUND) {
            graphics.lineStyle(_size, _color, _alpha, false, platform::LineScaleMode::NORMAL,
                               platform::CapsStyle::ROUND, platform::JointStyle::ROUND, 3);
        } else {
            graphics.beginFill(_color, _alpha);
        }
        graphics.drawPath(*_commands, *_drawingData, platform::GraphicsPathWinding::NON_ZERO);
    }
    // Keeps before's graphics, serial and style but replaces its version and counts with those
    // after drawing, so the next shape appends only if it starts where this one ended and nothing
    // else drew in between.
    _drawn = before;
    _drawn.version = layer.contentVersion();
    _drawn.commands = _commands->size();
    _drawn.values = _drawingData->size();
}

std::shared_ptr<platform::Sprite> BrushTool::generateBrush(double size, int32_t color) const {
    auto sprite = platform::Sprite::create();
    // Example: generateBrush(8) gives h 4, e 1 and q 0.5; size 0 takes the brush's own values.
    const double h = size == 0 ? _halfSize : size / 2;
    const double e = size == 0 ? _eighthSize : size / 8;
    const double q = size == 0 ? _sixteenthSize : size / 16;
    const uint32_t fill = color < 0 ? _color : static_cast<uint32_t>(color);
    if (_blur > 0)
        sprite->setFilters({platform::BlurFilter::create(_blur, _blur, MEDIUM_QUALITY)});

    const std::string type = _type.value_or(BrushType::SQUARE);
    const auto [a, b] = rectangleHalves(type, h, q);

    platform::Graphics& graphics = sprite->graphics();
    graphics.beginFill(fill, 1);
    auto polygon = [&graphics](std::initializer_list<Point> vertices) {
        bool first = true;
        for (const Point& vertex : vertices) {
            if (first)
                graphics.moveTo(vertex.x, vertex.y);
            else
                graphics.lineTo(vertex.x, vertex.y);
            first = false;
        }
    };
    if (type == BrushType::ROUND) {
        // Here the round tip is a filled circle of radius h, whereas on the layer it is a capped
        // line.
        graphics.drawCircle(0, 0, h);
    } else if (isRectangleTip(type)) {
        // The same box as the single-point rectangle on the layer: a square of size 16 gives
        // drawRect(-8, -8, 16, 16).
        graphics.drawRect(-a, -b, doubledInt(a), doubledInt(b));
    } else if (type == BrushType::FORWARD_LINE) {
        polygon({{h - e, -h}, {h, -h}, {-h + e, h}, {-h, h}, {h - e, -h}});
    } else if (type == BrushType::BACKWARD_LINE) {
        polygon({{-h + e, -h}, {-h, -h}, {h - e, h}, {h, h}, {-h + e, -h}});
    } else if (type == BrushType::DIAMOND) {
        polygon({{0, -h}, {h, 0}, {0, h}, {-h, 0}, {0, -h}});
    }
    graphics.endFill();
    return sprite;
}

} // namespace canvas
