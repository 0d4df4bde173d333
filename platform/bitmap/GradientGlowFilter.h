#pragma once

#include "platform/bitmap/BitmapFilter.h"

#include <string>
#include <vector>

namespace platform {

// A glow whose colour follows a gradient: the shape's alpha, blurred, moved
// `distance` stage pixels towards `angle` degrees and multiplied by strength,
// picks its colour and alpha from the gradient at that level (ratios 0..255
// along it, colours 0xRRGGBB, alphas 0..1). type is "inner", "outer" or "full"
// (BitmapFilterType; anything else is "inner"); knockout leaves only the glow.
// Lists of unequal length are cut to the shortest; an empty gradient paints
// nothing.
class GradientGlowFilter final : public BitmapFilter {
  public:
    explicit GradientGlowFilter(double distance = 4, double angle = 45, std::vector<uint32_t> colors = {},
                                std::vector<double> alphas = {}, std::vector<double> ratios = {},
                                double blurX = 4, double blurY = 4, double strength = 1,
                                int32_t quality = BitmapFilterQuality::LOW,
                                std::string type = BitmapFilterType::INNER, bool knockout = false)
        : m_distance(distance), m_angle(angle), m_colors(std::move(colors)), m_alphas(std::move(alphas)),
          m_ratios(std::move(ratios)), m_blurX(blurX), m_blurY(blurY), m_strength(strength),
          m_quality(quality), m_type(std::move(type)), m_knockout(knockout) {}
    template <typename... Args> static std::shared_ptr<GradientGlowFilter> create(Args&&... args) {
        return std::make_shared<GradientGlowFilter>(std::forward<Args>(args)...);
    }

    double distance() const { return m_distance; }
    double angle() const { return m_angle; }
    const std::vector<uint32_t>& colors() const { return m_colors; }
    const std::vector<double>& alphas() const { return m_alphas; }
    const std::vector<double>& ratios() const { return m_ratios; }
    double blurX() const { return m_blurX; }
    double blurY() const { return m_blurY; }
    double strength() const { return m_strength; }
    int32_t quality() const { return m_quality; }
    const std::string& type() const { return m_type; }
    bool knockout() const { return m_knockout; }

    std::shared_ptr<BitmapFilter> clone() const override {
        return std::make_shared<GradientGlowFilter>(*this);
    }
    FilterMargins margins(double scale) const override;
    void applyTo(cairo_surface_t* surface, double scale) const override;

  private:
    double m_distance = 4;
    double m_angle = 45;
    std::vector<uint32_t> m_colors;
    std::vector<double> m_alphas;
    std::vector<double> m_ratios;
    double m_blurX = 4;
    double m_blurY = 4;
    double m_strength = 1;
    int32_t m_quality = BitmapFilterQuality::LOW;
    std::string m_type = BitmapFilterType::INNER;
    bool m_knockout = false;
};

} // namespace platform
