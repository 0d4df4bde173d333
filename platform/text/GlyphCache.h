#pragma once

#include <cairo.h>
#include <cstddef>
#include <memory>
#include <unordered_map>

namespace platform {

// A font face at one pixel size, with the advances of the characters asked for
// so far. Metrics are unhinted, so text measures the same at every scale the
// renderer draws it at.
class ScaledFace {
  public:
    struct Glyph {
        unsigned long index = 0; // 0 when the face has no glyph for the character
        double advance = 0;      // pixels
    };

    ScaledFace(cairo_font_face_t* face, double size);
    ~ScaledFace();
    ScaledFace(const ScaledFace&) = delete;
    ScaledFace& operator=(const ScaledFace&) = delete;

    cairo_scaled_font_t* scaledFont() const { return m_font; }
    double ascent() const { return m_ascent; }
    double descent() const { return m_descent; }
    double size() const { return m_size; }
    const Glyph& glyph(char32_t c);

    // The shared instance for a face and size. The cache keeps the most recent
    // ones; instances nobody else holds are dropped once it holds CACHE_LIMIT,
    // so text animated through many sizes does not pile up fonts.
    static std::shared_ptr<ScaledFace> get(cairo_font_face_t* face, double size);
    static constexpr size_t CACHE_LIMIT = 64;
    // How many instances the cache holds now (for tests).
    static size_t cacheSize();

  private:
    cairo_scaled_font_t* m_font = nullptr;
    double m_size = 0;
    double m_ascent = 0;
    double m_descent = 0;
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

} // namespace platform
