#pragma once

#include "platform/bitmap/BitmapFilter.h"

namespace platform {

// A shadow of the object's shape, blurred and moved `distance` stage pixels
// towards `angle` degrees (0 is to the right, 90 downwards). Outside the shape
// by default; `inner` puts it inside, along the edges facing away from the
// offset. alpha is 0..1, strength multiplies the shadow's alpha (clamped to
// opaque), knockout leaves only the shadow where the object was shown,
// hideObject leaves the whole shadow without the object.
class DropShadowFilter final : public BitmapFilter {
  public:
    explicit DropShadowFilter(double distance = 4, double angle = 45, uint32_t color = 0, double alpha = 1,
                              double blurX = 4, double blurY = 4, double strength = 1,
                              int32_t quality = BitmapFilterQuality::LOW, bool inner = false,
                              bool knockout = false, bool hideObject = false)
        : m_distance(distance), m_angle(angle), m_color(color), m_alpha(alpha), m_blurX(blurX),
          m_blurY(blurY), m_strength(strength), m_quality(quality), m_inner(inner), m_knockout(knockout),
          m_hideObject(hideObject) {}
    template <typename... Args> static std::shared_ptr<DropShadowFilter> create(Args&&... args) {
        return std::make_shared<DropShadowFilter>(std::forward<Args>(args)...);
    }

    double distance() const { return m_distance; }
    double angle() const { return m_angle; }
    uint32_t color() const { return m_color; }
    double alpha() const { return m_alpha; }
    double blurX() const { return m_blurX; }
    double blurY() const { return m_blurY; }
    double strength() const { return m_strength; }
    int32_t quality() const { return m_quality; }
    bool inner() const { return m_inner; }
    bool knockout() const { return m_knockout; }
    bool hideObject() const { return m_hideObject; }

    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<DropShadowFilter>(*this); }
    FilterMargins margins(double scale) const override;
    void applyTo(cairo_surface_t* surface, double scale) const override;

  private:
    double m_distance = 4;
    double m_angle = 45;
    uint32_t m_color = 0;
    double m_alpha = 1;
    double m_blurX = 4;
    double m_blurY = 4;
    double m_strength = 1;
    int32_t m_quality = BitmapFilterQuality::LOW;
    bool m_inner = false;
    bool m_knockout = false;
    bool m_hideObject = false;
};

} // namespace platform
