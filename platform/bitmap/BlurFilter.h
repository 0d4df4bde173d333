#pragma once

#include "platform/bitmap/BitmapFilter.h"

namespace platform {

// A box blur, made `quality` times: blurX and blurY are the box's width and
// height in stage pixels (1 or less does not blur on that axis), quality the
// number of passes (BitmapFilterQuality; 0 or less blurs nothing).
class BlurFilter final : public BitmapFilter {
  public:
    explicit BlurFilter(double blurX = 4, double blurY = 4, int32_t quality = BitmapFilterQuality::LOW)
        : m_blurX(blurX), m_blurY(blurY), m_quality(quality) {}
    static std::shared_ptr<BlurFilter> create(double blurX = 4, double blurY = 4,
                                              int32_t quality = BitmapFilterQuality::LOW) {
        return std::make_shared<BlurFilter>(blurX, blurY, quality);
    }

    double blurX() const { return m_blurX; }
    double blurY() const { return m_blurY; }
    int32_t quality() const { return m_quality; }

    std::shared_ptr<BitmapFilter> clone() const override { return std::make_shared<BlurFilter>(*this); }
    FilterMargins margins(double scale) const override;
    void applyTo(cairo_surface_t* surface, double scale) const override;

  private:
    double m_blurX = 4;
    double m_blurY = 4;
    int32_t m_quality = BitmapFilterQuality::LOW;
};

} // namespace platform
