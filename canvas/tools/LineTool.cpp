#include "canvas/tools/LineTool.h"

#include "canvas/Conversions.h"
#include "canvas/tools/LineType.h"
#include "canvas/tools/ToolRenderType.h"
#include "platform/display/GraphicsTypes.h"
#include "platform/display/Sprite.h"

#include <cassert>
#include <cmath>

namespace canvas {

namespace {

// The largest dot count a line may hold. A line between far-apart or huge
// coordinates would otherwise build a path of billions of dots and exhaust
// memory; no visible line needs more.
constexpr double MAX_DOTS = 100'000;

// Truncation of a non-negative Number to a whole count, as the unsigned
// conversion does; NaN and infinities give 0, huge values wrap.
uint32_t toUint(double value) {
    if (!std::isfinite(value))
        return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(std::fmod(std::trunc(value), 4294967296.0)) &
                                 0xFFFFFFFF);
}

} // namespace

LineTool::LineTool(double lineWidth, uint32_t color, double alpha, const std::optional<std::string>& type,
                   const std::optional<std::string>& mode) {
    _renderType = ToolRenderType::CLICK_DRAG;
    setLineWidth(lineWidth);
    setColor(color);
    _alpha = alpha;
    setType(type);
    setMode(mode);
}

void LineTool::setType(const std::optional<std::string>& value) {
    _type = LineType::validType(value) ? *value : LineType::SOLID;
}

void LineTool::setLineWidth(double value) {
    if (!(value > 0))
        return;
    _lineWidth = value;
    _dotSpacing = value + value;
    _r = value * 0.5;
    _d = _r / std::cos(Conversions::radians(THETA * 0.5));
}

void LineTool::moveTo(double x, double y) {
    _commands->push_back(platform::GraphicsPathCommand::MOVE_TO);
    _drawingData->insert(_drawingData->end(), {x, y});
}

void LineTool::lineTo(double x, double y) {
    _commands->push_back(platform::GraphicsPathCommand::LINE_TO);
    _drawingData->insert(_drawingData->end(), {x, y});
}

void LineTool::curveTo(double cx, double cy, double ax, double ay) {
    _commands->push_back(platform::GraphicsPathCommand::CURVE_TO);
    _drawingData->insert(_drawingData->end(), {cx, cy, ax, ay});
}

void LineTool::apply(const std::shared_ptr<platform::DisplayObject>& target, const platform::Point& first,
                     const std::optional<platform::Point>& second) {
    auto sprite = std::dynamic_pointer_cast<platform::Sprite>(target);
    assert(sprite && "the line tool draws into a Sprite");
    resetTool();
    if (!sprite)
        return;
    platform::Graphics& graphics = sprite->graphics();
    graphics.clear();
    if (!(_lineWidth > 0))
        return;

    const platform::Point p1 = first;
    const platform::Point p2 = second.value_or(first);
    const double dx = p2.x - p1.x;
    const double dy = p2.y - p1.y;
    const double length = std::sqrt(std::pow(dx, 2) + std::pow(dy, 2));
    const double theta = std::atan2(dy, dx);

    moveTo(p1.x, p1.y);
    if (*_type == LineType::DASHED) {
        buildDashed(p1, p2, length, theta);
        graphics.lineStyle(_lineWidth, _color, _alpha, false, platform::LineScaleMode::NORMAL,
                           platform::CapsStyle::SQUARE, platform::JointStyle::MITER);
        graphics.drawPath(*_commands, *_drawingData, platform::GraphicsPathWinding::NON_ZERO);
    } else if (*_type == LineType::DOTTED) {
        buildDotted(p1, length, theta);
        graphics.lineStyle(0, 0xFF0000, 0);
        graphics.beginFill(_color, _alpha);
        graphics.drawPath(*_commands, *_drawingData, platform::GraphicsPathWinding::NON_ZERO);
        graphics.endFill();
    } else {
        lineTo(p2.x, p2.y);
        graphics.lineStyle(_lineWidth, _color, _alpha);
        graphics.drawPath(*_commands, *_drawingData, platform::GraphicsPathWinding::NON_ZERO);
    }
}

void LineTool::buildDashed(const platform::Point& p1, const platform::Point& p2, double length,
                           double theta) {
    const uint32_t dash = toUint(LINE_SEGMENT_LENGTH_BASE * _lineWidth);
    const uint32_t gap = dash;
    const double period = static_cast<double>(dash) + gap;
    uint32_t n = toUint(std::floor(length / period));
    // A dash count past what fits on any screen only builds a path nobody sees;
    // it is capped so that a line to a far-off point cannot exhaust memory.
    if (n > MAX_DOTS)
        n = static_cast<uint32_t>(MAX_DOTS);
    for (uint32_t i = 0; i <= n; ++i) {
        const double a = i * period;
        const platform::Point start{p1.x + std::cos(theta) * a, p1.y + std::sin(theta) * a};
        const double b = (i + 1.0) * period - gap;
        platform::Point end{p1.x + std::cos(theta) * b, p1.y + std::sin(theta) * b};
        if (i == n && dash >= std::sqrt(std::pow(p2.x - start.x, 2) + std::pow(p2.y - start.y, 2)))
            end = p2;
        moveTo(start.x, start.y);
        lineTo(end.x, end.y);
        if (i == n)
            break; // i <= n never fails for n = 2^32 - 1 otherwise
    }
}

void LineTool::buildDotted(const platform::Point& p1, double length, double theta) {
    // A spacing below 1 never advances the whole-number distance; such a line
    // gets one dot at the start instead of an endless loop.
    const double step = std::trunc(_dotSpacing);
    double dots = 0;
    for (double s = 0; s <= length; s = std::trunc(s + _dotSpacing)) {
        const platform::Point c{p1.x + std::cos(theta) * s, p1.y + std::sin(theta) * s};
        moveTo(c.x + _r, c.y);
        for (int j = static_cast<int>(THETA / 2); j <= 360; j += static_cast<int>(THETA)) {
            const double control = Conversions::radians(j);
            const double anchor = Conversions::radians(j + THETA / 2);
            curveTo(c.x + std::cos(control) * _d, c.y + std::sin(control) * _d, c.x + std::cos(anchor) * _r,
                    c.y + std::sin(anchor) * _r);
        }
        if (!(step >= 1) || ++dots >= MAX_DOTS)
            break;
    }
}

} // namespace canvas
