#pragma once

#include "platform/bitmap/BitmapFilter.h"

namespace platform {

// A glow of one colour around the object's shape (inside it with `inner`):
// the shape's alpha blurred by blurX x blurY stage pixels, its alpha scaled by
// alpha (0..1) and strength (clamped to opaque). knockout leaves only the glow.
class GlowFilter final : public BitmapFilter {
  public:
    explicit GlowFilter(uint32_t color = 0xFF0000, double alpha = 1, double blurX = 6, double blurY = 6,
                        double strength = 2, int32_t quality = BitmapFilterQuality::LOW, bool inner = false,
                        bool knockout = false)
        : m_color(color), m_alpha(alpha), m_blurX(blurX), m_blurY(blurY), m_strength(strength),
          m_quality(quality), m_inner(inner), m_knockout(knockout) {}
    template <typename... Args> static std::shared_ptr<GlowFilter> create(Args&&... args) {
        return std::make_shared<GlowFilter>(std::forward<Args>(args)...);
    }

    uint32_t color() const { return m_color; }
    double alpha() const { return m_alpha; }
    double blurX() const { return m_blurX; }
    double blurY() const { return m_blurY; }
    double strength() const { return m_strength; }
    int32_t quality() const { return m_quality; }
    bool inner() const { return m_inner; }
    bool knockout() const { return m_knockout; }

    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<GlowFilter>(*this); }
    FilterMargins margins(double scale) const override;
    void applyTo(cairo_surface_t* surface, double scale) const override;

  private:
    uint32_t m_color = 0xFF0000;
    double m_alpha = 1;
    double m_blurX = 6;
    double m_blurY = 6;
    double m_strength = 2;
    int32_t m_quality = BitmapFilterQuality::LOW;
    bool m_inner = false;
    bool m_knockout = false;
};

} // namespace platform
