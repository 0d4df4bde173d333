#pragma once

#include "canvas/tools/BitmapTool.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace canvas {

// A rectangle, square, oval or circle spanned by the press point and the current
// point, with an optional outline and fill: a "clickDrag" tool. apply adds the
// shape to the target without clearing it (the canvas clears its stroke layer
// before each step); a line style set by one call stays on the target.
//
// The square's side is |max(dx, dy)| of the signed differences, not the larger of
// their sizes, and ovals and circles are eight quadratic curves that end half a
// degree short of their start; both are deliberate, the picture users know.
class ShapeTool final : public BitmapTool {
  public:
    // strokeWidth > 0 or exactly -1 (hairline); colours 0xRRGGBB or -1 for none;
    // alphas stored unchecked; type a ShapeType value ("rectangle" when null or
    // invalid); mode a ToolMode value.
    static std::shared_ptr<ShapeTool> create(double strokeWidth = 1, int32_t strokeColor = 0,
                                             int32_t fillColor = 0xFFFFFF, double strokeAlpha = 1,
                                             double fillAlpha = 1,
                                             const std::optional<std::string>& type = std::nullopt,
                                             const std::optional<std::string>& mode = std::nullopt) {
        return std::shared_ptr<ShapeTool>(
            new ShapeTool(strokeWidth, strokeColor, fillColor, strokeAlpha, fillAlpha, type, mode));
    }

    void setType(const std::optional<std::string>& value) override;
    // Adds the shape from first to second (a missing second point is taken as the
    // first) to target, a Sprite.
    void apply(const std::shared_ptr<platform::DisplayObject>& target, const platform::Point& first,
               const std::optional<platform::Point>& second = std::nullopt) override;

    // Stored when greater than 0 or exactly -1; anything else (NaN included) is ignored.
    double strokeWidth() const { return _strokeWidth; }
    void setStrokeWidth(double value);
    int32_t strokeColor() const { return _strokeColor; }
    void setStrokeColor(int32_t value) { _strokeColor = value; }
    int32_t fillColor() const { return _fillColor; }
    void setFillColor(int32_t value) { _fillColor = value; }
    double strokeAlpha() const { return _strokeAlpha; }
    void setStrokeAlpha(double value) { _strokeAlpha = value; }
    double fillAlpha() const { return _fillAlpha; }
    void setFillAlpha(double value) { _fillAlpha = value; }

  private:
    ShapeTool(double strokeWidth, int32_t strokeColor, int32_t fillColor, double strokeAlpha,
              double fillAlpha, const std::optional<std::string>& type,
              const std::optional<std::string>& mode);

    void buildPolygon(const platform::Point& p1, double sx, double sy);
    void buildEllipse(const platform::Point& centre, double rx, double ry);

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    double _strokeWidth = NaN;
    int32_t _strokeColor = 0;
    int32_t _fillColor = 0;
    double _strokeAlpha = NaN;
    double _fillAlpha = NaN;
};

} // namespace canvas
