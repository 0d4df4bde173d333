#pragma once

#include "canvas/tools/BitmapTool.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace canvas {

// A straight line from the press point to the current point, solid, dashed or
// dotted: a "clickDrag" tool. Every apply clears the target and draws the whole
// line afresh, so it follows the pointer like a rubber band.
//
// Dashes and gaps are 4 line widths long, truncated to whole pixels; the last dash
// is shortened only to end exactly at the end point. Dots are circles of the
// line's width made of eight quadratic curves, their centres at whole-number
// distances from the start, roughly two widths apart.
class LineTool final : public BitmapTool {
  public:
    static constexpr double THETA = 45;
    static constexpr uint32_t LINE_SEGMENT_LENGTH_BASE = 4;

    // lineWidth in pixels (> 0); colour 0xRRGGBB; alpha stored unchecked; type a
    // LineType value ("solid" when null or invalid); mode a ToolMode value.
    static std::shared_ptr<LineTool> create(double lineWidth = 4, uint32_t color = 0, double alpha = 1,
                                            const std::optional<std::string>& type = std::nullopt,
                                            const std::optional<std::string>& mode = std::nullopt) {
        return std::shared_ptr<LineTool>(new LineTool(lineWidth, color, alpha, type, mode));
    }

    void setType(const std::optional<std::string>& value) override;
    // Clears target (a Sprite) and draws the line from first to second (a missing
    // second point is taken as the first).
    void apply(const std::shared_ptr<platform::DisplayObject>& target, const platform::Point& first,
               const std::optional<platform::Point>& second = std::nullopt) override;

    // Values not greater than 0 (NaN included) are ignored. A tool never given a
    // valid width draws nothing.
    double lineWidth() const { return _lineWidth; }
    void setLineWidth(double value);
    uint32_t color() const { return _color; }
    void setColor(uint32_t value) { _color = value; }
    // Any value is stored and passed on unchanged, also outside 0..1.
    double alpha() const { return _alpha; }
    void setAlpha(double value) { _alpha = value; }

    // The dot geometry derived from the width: centre spacing, radius and the
    // distance of the curve control points from the centre.
    double dotSpacing() const { return _dotSpacing; }
    double dotRadius() const { return _r; }

  private:
    LineTool(double lineWidth, uint32_t color, double alpha, const std::optional<std::string>& type,
             const std::optional<std::string>& mode);

    void buildDashed(const platform::Point& p1, const platform::Point& p2, double length, double theta);
    void buildDotted(const platform::Point& p1, double length, double theta);
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double cx, double cy, double ax, double ay);

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    double _lineWidth = NaN;
    uint32_t _color = 0;
    double _alpha = NaN;
    double _dotSpacing = NaN;
    double _r = NaN;
    double _d = NaN;
};

} // namespace canvas
