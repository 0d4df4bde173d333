/*
 * Wraps a cairo font face at one pixel size and memoizes glyph indices and advances per character.
 * The constructor builds an unhinted scaled font and reads its ascent and descent, and glyph looks
 * each character up once. ScaledFace::get shares one instance per (face, size) pair through a
 * process-wide map, and drops instances nobody else holds once the map reaches CACHE_LIMIT.
 */
#include "platform/text/GlyphCache.h"

#include "platform/text/StyledText.h"

#include <cairo-ft.h>
#include <map>
#include <memory>
#include <utility>

namespace platform {

ScaledFace::ScaledFace(cairo_font_face_t* face, double size) : m_size(size) {
    cairo_matrix_t fontMatrix;
    // The font matrix scales glyph space by the pixel size and the device matrix is identity, so
    // extents and advances come out in pixels.
    cairo_matrix_init_scale(&fontMatrix, size, size);
    cairo_matrix_t identity;
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting off, advances stay fractional and are not snapped to the pixel grid.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    m_font = cairo_scaled_font_create(face, &fontMatrix, &identity, options);
    cairo_font_options_destroy(options);
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(m_font, &extents);
    m_ascent = extents.ascent;
    m_descent = extents.descent;
}

ScaledFace::~ScaledFace() {
    cairo_scaled_font_destroy(m_font);
}

const ScaledFace::Glyph& ScaledFace::glyph(char32_t c) {
    auto found = m_glyphs.find(c);
    if (found != m_glyphs.end()) {
        return found->second;
    }
    Glyph g;
    if (cairo_scaled_font_get_type(m_font) == CAIRO_FONT_TYPE_FT) {
        // Asking FreeType directly: cairo's own lookup misses the glyphs of
        // bitmap (BDF) fonts.
        if (FT_Face face = cairo_ft_scaled_font_lock_face(m_font)) {
            g.index = FT_Get_Char_Index(face, c);
            cairo_ft_scaled_font_unlock_face(m_font);
        }
    } else {
        std::string utf8 = encodeUtf8(std::u32string(1, c));
        cairo_glyph_t* glyphs = nullptr;
        int count = 0;
        if (cairo_scaled_font_text_to_glyphs(m_font, 0, 0, utf8.data(), int(utf8.size()), &glyphs, &count,
                                             nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
            count > 0) {
            g.index = glyphs[0].index;
        }
        cairo_glyph_free(glyphs);
    }
    // Index 0 means the face has no glyph for the character, so such a character is cached with an
    // advance of 0.
    if (g.index != 0) {
        cairo_glyph_t glyph{g.index, 0, 0};
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(m_font, &glyph, 1, &extents);
        g.advance = extents.x_advance;
    }
    // References into an unordered_map survive rehashing, so the returned reference stays valid as
    // later characters are added.
    return m_glyphs.emplace(c, g).first->second;
}

namespace {

using Cache = std::map<std::pair<cairo_font_face_t*, double>, std::shared_ptr<ScaledFace>>;

Cache& cache() {
    // Each cached scaled font holds a reference on its face, so a face pointer in
    // the key can never come back naming another face while its entry lives.
    static Cache instances;
    return instances;
}

} // namespace

size_t ScaledFace::cacheSize() {
    return cache().size();
}

std::shared_ptr<ScaledFace> ScaledFace::get(cairo_font_face_t* face, double size) {
    Cache& cache = ::platform::cache();
    auto found = cache.find({face, size});
    if (found != cache.end()) {
        return found->second;
    }
    // Only entries whose shared_ptr is held by the map alone are dropped. If every entry is in
    // use, nothing is erased and the map grows past the limit.
    if (cache.size() >= CACHE_LIMIT) {
        std::erase_if(cache, [](const auto& entry) { return entry.second.use_count() == 1; });
    }
    auto created = std::make_shared<ScaledFace>(face, size);
    cache.emplace(std::make_pair(face, size), created);
    return created;
}

} // namespace platform
