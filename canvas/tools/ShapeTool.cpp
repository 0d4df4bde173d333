/*
 * Draws a rectangle, square, oval or circle between two points as one path on a Sprite's Graphics.
 * The constructor passes each option through its setter, so bad values fall back or are ignored.
 * apply calls resetTool, sets the stroke and fill, lets buildPolygon or buildEllipse append
 * commands and coordinates, then draws them with a single drawPath call.
 */
#include "canvas/tools/ShapeTool.h"

#include "canvas/Conversions.h"
#include "canvas/tools/ShapeType.h"
#include "canvas/tools/ToolRenderType.h"
#include "platform/display/GraphicsTypes.h"
#include "platform/display/Sprite.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace canvas {

ShapeTool::ShapeTool(double strokeWidth, int32_t strokeColor, int32_t fillColor, double strokeAlpha,
                     double fillAlpha, const std::optional<std::string>& type,
                     const std::optional<std::string>& mode) {
    _renderType = ToolRenderType::CLICK_DRAG;
    // A width that is neither positive nor -1 leaves the field NaN.
    setStrokeWidth(strokeWidth);
    setStrokeColor(strokeColor);
    setFillColor(fillColor);
    setStrokeAlpha(strokeAlpha);
    setFillAlpha(fillAlpha);
    setType(type);
    setMode(mode);
}

void ShapeTool::setType(const std::optional<std::string>& value) {
    _type = ShapeType::validType(value) ? *value : ShapeType::RECTANGLE;
}

void ShapeTool::setStrokeWidth(double value) {
    // -1 is the only non-positive value kept; NaN fails both tests.
    if (value > 0 || value == -1)
        _strokeWidth = value;
}

void ShapeTool::apply(const std::shared_ptr<platform::DisplayObject>& target, const platform::Point& first,
                      const std::optional<platform::Point>& second) {
    auto sprite = std::dynamic_pointer_cast<platform::Sprite>(target);
    assert(sprite && "the shape tool draws into a Sprite");
    // resetTool runs before the Sprite check, so a failed cast still resets the tool.
    resetTool();
    if (!sprite)
        return;
    platform::Graphics& graphics = sprite->graphics();

    const platform::Point p1 = first;
    const platform::Point p2 = second.value_or(first);
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    // Square caps and mitred joins keep polygon corners sharp; ovals and circles use the default
    // style.
    const bool angular = *_type == ShapeType::RECTANGLE || *_type == ShapeType::SQUARE;

    if (_strokeColor != -1) {
        // A width of -1 asks for the thinnest line; a width never stored draws none.
        const double width = _strokeWidth < 0 ? 0 : _strokeWidth;
        const uint32_t color = static_cast<uint32_t>(_strokeColor);
        if (angular)
            graphics.lineStyle(width, color, _strokeAlpha, false, platform::LineScaleMode::NORMAL,
                               platform::CapsStyle::SQUARE, platform::JointStyle::MITER);
        else
            graphics.lineStyle(width, color, _strokeAlpha);
    }
    // With a fill colour of -1, neither beginFill here nor endFill below is called.
    if (_fillColor != -1)
        graphics.beginFill(static_cast<uint32_t>(_fillColor), _fillAlpha);

    if (*_type == ShapeType::RECTANGLE) {
        buildPolygon(p1, dx, dy);
    } else if (*_type == ShapeType::SQUARE) {
        // Example: from (10,10) to (4,30), dx -6 and dy 20 give side 20, drawn toward smaller x:
        // corners (10,10), (-10,10), (-10,30), (10,30).
        const double side = std::abs(std::max(dx, dy));
        buildPolygon(p1, p2.x < p1.x ? -side : side, p2.y < p1.y ? -side : side);
    } else if (*_type == ShapeType::OVAL) {
        buildEllipse({p1.x + dx / 2, p1.y + dy / 2}, dx / 2, dy / 2);
    } else {
        // The diameter is the distance between the points: (0,0) to (6,8) gives radius 5 centred
        // at (3,4).
        const double r = std::sqrt(std::pow(p2.x - p1.x, 2) + std::pow(p2.y - p1.y, 2)) / 2;
        buildEllipse({p1.x + dx / 2, p1.y + dy / 2}, r, r);
    }

    graphics.drawPath(*_commands, *_drawingData, platform::GraphicsPathWinding::NON_ZERO);
    if (_fillColor != -1)
        graphics.endFill();
}

void ShapeTool::buildPolygon(const platform::Point& p1, double sx, double sy) {
    using platform::GraphicsPathCommand;
    _commands->insert(_commands->end(), {GraphicsPathCommand::MOVE_TO, GraphicsPathCommand::LINE_TO,
                                         GraphicsPathCommand::LINE_TO, GraphicsPathCommand::LINE_TO,
                                         GraphicsPathCommand::LINE_TO});
    // The first point is repeated last so the outline closes at its start corner.
    _drawingData->insert(_drawingData->end(),
                         {p1.x, p1.y, p1.x + sx, p1.y, p1.x + sx, p1.y + sy, p1.x, p1.y + sy, p1.x, p1.y});
}

void ShapeTool::buildEllipse(const platform::Point& centre, double rx, double ry) {
    // Control points lie at the radius divided by cos 22.5 degrees, where the tangents at
    // neighbouring anchors meet; rx 10 gives kx about 10.82.
    const double cosHalfStep = std::cos(Conversions::radians(22.5));
    const double kx = rx / cosHalfStep;
    const double ky = ry / cosHalfStep;
    _commands->push_back(platform::GraphicsPathCommand::MOVE_TO);
    _drawingData->insert(_drawingData->end(), {centre.x + rx, centre.y});
    // j runs 22, 67, ..., 337: whole degrees, so the first control point sits a
    // quarter degree off its arc's middle and the last anchor at 359.5 degrees.
    for (int j = 22; j <= 360; j += 45) {
        const double control = Conversions::radians(j);
        // Each anchor lies 22.5 degrees past its control point, so the anchors are 45 degrees
        // apart.
        const double anchor = Conversions::radians(j + 22.5);
        _commands->push_back(platform::GraphicsPathCommand::CURVE_TO);
        _drawingData->insert(_drawingData->end(),
                             {centre.x + std::cos(control) * kx, centre.y + std::sin(control) * ky,
                              centre.x + std::cos(anchor) * rx, centre.y + std::sin(anchor) * ry});
    }
}

} // namespace canvas
