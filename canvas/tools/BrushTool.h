#pragma once

#include "canvas/tools/BitmapTool.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Graphics;
class Sprite;
} // namespace platform

namespace canvas {

class StrokeLayer;

// The freehand brush, a "continuous" tool. Each apply appends one shape to the
// stroke's path (the tip at a point, or a polygon covering two tips and the band
// between them) and redraws the whole path on the target layer under the non-zero
// winding rule: a round-capped line for the "round" tip, a filled outline otherwise.
// Colour, alpha and the round tip's size are read at each redraw, so changing them
// mid-stroke restyles the whole stroke; the other tips fix their size per shape.
class BrushTool final : public BitmapTool {
  public:
    // size in pixels (tip diameter, side, length or diagonal); colour 0xRRGGBB;
    // alpha 0..1; blur in pixels (0 = none); type a BrushType value ("square" when
    // null or invalid); mode a ToolMode value ("normal" when null or invalid).
    static std::shared_ptr<BrushTool> create(double size = 4, uint32_t color = 0, double alpha = 1,
                                             double blur = 0,
                                             const std::optional<std::string>& type = std::nullopt,
                                             const std::optional<std::string>& mode = std::nullopt);

    void setType(const std::optional<std::string>& value) override;
    void apply(const std::shared_ptr<platform::DisplayObject>& target, const platform::Point& first,
               const std::optional<platform::Point>& second = std::nullopt) override;

    // Values not greater than 0 (NaN included) are ignored; a brush never given a
    // valid size keeps NaN sizes.
    double size() const { return _size; }
    void setSize(double value);
    uint32_t color() const { return _color; }
    void setColor(uint32_t value) { _color = value; }
    // Clamped to 0..1; NaN is stored as it is.
    double alpha() const { return _alpha; }
    void setAlpha(double value);
    // Raised to at least 0; NaN is stored as it is. The layer is not touched.
    double blur() const { return _blur; }
    void setBlur(double value);

    // A new sprite showing the tip centred on its origin, for previews: size 0
    // uses the brush's size, a negative colour the brush's colour; always opaque.
    std::shared_ptr<platform::Sprite> generateBrush(double size = 0, int32_t color = -1) const;

  private:
    BrushTool(double size, uint32_t color, double alpha, double blur, const std::optional<std::string>& type,
              const std::optional<std::string>& mode);

    void appendShape(const platform::Point& first, const std::optional<platform::Point>& second);
    void appendPolygon(std::initializer_list<platform::Point> vertices);
    void redraw(platform::Sprite& layer, size_t firstNewCommand, size_t firstNewValue);
    void noteAppended(StrokeLayer& layer, uint64_t versionBefore, size_t firstNewValue) const;

    static constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    // Room taken for a stroke's lists at its first shape: some 37,000 moves of the
    // largest shapes, so that a long stroke's move does not copy the whole path
    // to grow them (its pages are only touched as the stroke fills them).
    static constexpr size_t RESERVED_COMMANDS = size_t(1) << 18;
    static constexpr size_t RESERVED_VALUES = size_t(1) << 19;
    double _size = NaN;
    double _halfSize = NaN;
    double _eighthSize = NaN;
    double _sixteenthSize = NaN;
    uint32_t _color = 0;
    double _alpha = NaN;
    double _blur = NaN;

    // What the last redraw left on a layer: while the layer still shows just that
    // (its content version unchanged) in the same style, the next redraw appends
    // the new shape instead of recording the whole path again.
    struct Drawn {
        const platform::Graphics* graphics = nullptr;
        uint64_t version = 0;
        uint64_t pathSerial = 0;
        size_t commands = 0;
        size_t values = 0;
        uint32_t color = 0;
        double alpha = 0;
        double size = 0;
        std::optional<std::string> type;
        bool operator==(const Drawn&) const = default;
    };
    Drawn _drawn;
};

} // namespace canvas
