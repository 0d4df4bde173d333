#pragma once

#include "platform/bitmap/BitmapData.h"
#include "platform/display/DisplayObject.h"

#include <memory>
#include <string>

namespace platform {

// Values of Bitmap::pixelSnapping.
struct PixelSnapping {
    static constexpr const char* ALWAYS = "always";
    static constexpr const char* AUTO = "auto";
    static constexpr const char* NEVER = "never";
};

// Shows a BitmapData with its top left pixel at the local origin, one bitmap pixel
// per local unit. Several Bitmaps may show one BitmapData. The whole rectangle is
// hit, whatever the pixels' alpha, as in the runtime.
class Bitmap : public DisplayObject {
  public:
    explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr,
                    const std::string& pixelSnapping = PixelSnapping::AUTO, bool smoothing = false);
    static std::shared_ptr<Bitmap> create(std::shared_ptr<BitmapData> bitmapData = nullptr,
                                          const std::string& pixelSnapping = PixelSnapping::AUTO,
                                          bool smoothing = false) {
        return std::make_shared<Bitmap>(std::move(bitmapData), pixelSnapping, smoothing);
    }

    // May be null (nothing shows). Pixel edits inside the BitmapData do not change
    // this object's contentVersion; replacing the BitmapData does.
    std::shared_ptr<BitmapData> bitmapData() const { return m_bitmapData; }
    void setBitmapData(std::shared_ptr<BitmapData> value);
    // A PixelSnapping value. "always" and "auto" (when the bitmap is not rotated or
    // skewed) draw it on whole device pixels.
    const std::string& pixelSnapping() const { return m_pixelSnapping; }
    void setPixelSnapping(const std::string& value);
    // Bilinear filtering when scaled or rotated; nearest pixel otherwise.
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool value);

    void drawContent(cairo_t* cr) const override;
    Rectangle contentBounds() const override;
    bool hitTestContent(double localX, double localY, bool shapeFlag) const override;

  private:
    std::shared_ptr<BitmapData> m_bitmapData;
    std::string m_pixelSnapping = PixelSnapping::AUTO;
    bool m_smoothing = false;
};

} // namespace platform
