/*
 * Loads font bytes into Font objects, keeps a process-wide registry of named fonts, and turns a
 * requested name and style into a cairo font face. load reads the family and style flags from a
 * FreeType probe face and opens the plain face at once. faceFor caches one cairo face per
 * combination of synthetic bold and oblique, each with its own FreeType face over the shared byte
 * buffer. resolve collects registered fonts whose name matches regardless of case, or else the
 * system fallback family. It picks the closest style and lets cairo synthesize what is missing.
 */
#include "platform/text/Font.h"

#include "platform/core/Errors.h"

#include <algorithm>
#include <cairo-ft.h>
#include <cctype>
#include <fstream>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform {

namespace {

FT_Library freeTypeLibrary() {
    // One library for the process; it is never released, because cairo may hold
    // faces made from it until the very end.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        // If initialisation throws, the static stays uninitialised and the next call tries again.
        if (FT_Init_FreeType(&lib) != 0) {
            throw ArgumentError("FreeType could not be initialised");
        }
        return lib;
    }();
    return library;
}

// Keeps a FreeType face and the bytes it reads from alive for exactly as long as
// the cairo face made from it.
struct FaceHolder {
    FT_Face face = nullptr;
    // FreeType reads a memory face from this buffer without copying it, so the buffer must outlive
    // the face.
    std::shared_ptr<const std::vector<uint8_t>> bytes;
};

// Only this object's address matters: it identifies the holder among the face's user data.
const cairo_user_data_key_t faceHolderKey{};

// Cairo calls this when the face is destroyed; the FreeType face closes, then the holder and its
// share of the bytes go.
void destroyFaceHolder(void* data) {
    std::unique_ptr<FaceHolder> holder(static_cast<FaceHolder*>(data));
    FT_Done_Face(holder->face);
}

// Opens face index 0 of the buffer; throws ArgumentError for an empty or unreadable buffer.
FT_Face openFace(const std::shared_ptr<const std::vector<uint8_t>>& bytes) {
    FT_Face face = nullptr;
    if (bytes->empty() ||
        FT_New_Memory_Face(freeTypeLibrary(), bytes->data(), FT_Long(bytes->size()), 0, &face) != 0) {
        throw ArgumentError("not a font file that FreeType can read");
    }
    return face;
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    // Compares byte by byte through std::tolower, so "Arial" and "ARIAL" match.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

bool isBoldStyle(const std::string& style) {
    return style == FontStyle::BOLD || style == FontStyle::BOLD_ITALIC;
}

bool isItalicStyle(const std::string& style) {
    return style == FontStyle::ITALIC || style == FontStyle::BOLD_ITALIC;
}

bool isEmbeddedType(const std::string& type) {
    // Both EMBEDDED and EMBEDDED_CFF count as embedded.
    return type != FontType::DEVICE;
}

std::vector<std::shared_ptr<Font>>& registry() {
    // Holds strong references: a registered font lives until the process ends or a later
    // registration replaces it.
    static std::vector<std::shared_ptr<Font>> fonts;
    return fonts;
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ArgumentError("cannot read font file " + path);
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The system faces behind unknown names, regular first.
std::vector<std::shared_ptr<Font>> loadFallbackFamily() {
    static const char* const files[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
    };
    std::vector<std::shared_ptr<Font>> family;
    // Only the files that load are kept, in the order listed, so the family may be shorter than
    // the list.
    for (const char* file : files) {
        try {
            family.push_back(Font::createFromFile(file, FontType::DEVICE));
        } catch (const ArgumentError&) {
            // A missing variant is made up from the regular face.
        }
    }
    return family;
}

} // namespace

Font::Font(Key, std::string fontName, std::string fontStyle, std::string fontType)
    : m_fontName(std::move(fontName)), m_fontStyle(std::move(fontStyle)), m_fontType(std::move(fontType)) {}

Font::~Font() {
    for (cairo_font_face_t* face : m_faces) {
        if (face) {
            cairo_font_face_destroy(face);
        }
    }
}

// The bytes move into one shared buffer that every face later opened from this font reads from.
std::shared_ptr<Font> Font::createFromMemory(std::vector<uint8_t> bytes, const std::string& fontType,
                                             std::optional<std::string> fontName,
                                             std::optional<std::string> fontStyle) {
    return load(std::make_shared<const std::vector<uint8_t>>(std::move(bytes)), fontType, std::move(fontName),
                std::move(fontStyle));
}

std::shared_ptr<Font> Font::createFromFile(const std::string& path, const std::string& fontType,
                                           std::optional<std::string> fontName,
                                           std::optional<std::string> fontStyle) {
    return createFromMemory(readFile(path), fontType, std::move(fontName), std::move(fontStyle));
}

std::shared_ptr<Font> Font::load(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                 const std::string& fontType, std::optional<std::string> fontName,
                                 std::optional<std::string> fontStyle) {
    // Type and style are checked before the bytes are read, so a bad argument fails even with a
    // broken file.
    if (fontType != FontType::DEVICE && fontType != FontType::EMBEDDED &&
        fontType != FontType::EMBEDDED_CFF) {
        throw ArgumentError("unknown font type \"" + fontType + "\"");
    }
    if (fontStyle && *fontStyle != FontStyle::REGULAR && !isBoldStyle(*fontStyle) &&
        !isItalicStyle(*fontStyle)) {
        throw ArgumentError("unknown font style \"" + *fontStyle + "\"");
    }
    // The probe face serves only to read the family name and style flags; faces for drawing are
    // opened later by faceFor.
    FT_Face probe = openFace(bytes);
    std::string family = probe->family_name ? probe->family_name : "";
    bool bold = (probe->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    bool italic = (probe->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    FT_Done_Face(probe);

    // An explicit name or style wins over what the file says; a file flagged bold and italic with
    // no style given becomes BOLD_ITALIC.
    std::string name = fontName.value_or(family);
    if (name.empty()) {
        throw ArgumentError("the font file names no family; give the font a name");
    }
    std::string style = fontStyle.value_or(bold && italic ? FontStyle::BOLD_ITALIC
                                           : bold         ? FontStyle::BOLD
                                           : italic       ? FontStyle::ITALIC
                                                          : FontStyle::REGULAR);
    auto font = std::make_shared<Font>(Key{}, std::move(name), std::move(style), fontType);
    font->m_bytes = std::move(bytes);
    // Open the plain face now, so a broken file fails here and not while drawing.
    font->faceFor(false, false);
    return font;
}

cairo_font_face_t* Font::faceFor(bool syntheticBold, bool syntheticItalic) {
    // Bit 1 is bold and bit 2 italic: bold alone is slot 1, both is slot 3. Each face is made once
    // and kept for the font's life.
    int index = (syntheticBold ? 1 : 0) | (syntheticItalic ? 2 : 0);
    if (m_faces[index]) {
        return m_faces[index];
    }
    cairo_font_face_t* face = nullptr;
    // The toy fallback has no bytes, so cairo's own sans face stands in.
    if (m_toyFallback) {
        face = cairo_toy_font_face_create(
            "sans-serif", syntheticItalic ? CAIRO_FONT_SLANT_OBLIQUE : CAIRO_FONT_SLANT_NORMAL,
            syntheticBold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    } else {
        auto holder = std::make_unique<FaceHolder>();
        holder->bytes = m_bytes;
        holder->face = openFace(m_bytes);
        face = cairo_ft_font_face_create_for_ft_face(holder->face, 0);
        // If the holder cannot be attached, its destroy callback never runs, so the face and the
        // FreeType face are released here; the unique_ptr frees the holder as the exception
        // leaves.
        if (cairo_font_face_set_user_data(face, &faceHolderKey, holder.get(), destroyFaceHolder) !=
            CAIRO_STATUS_SUCCESS) {
            cairo_font_face_destroy(face);
            FT_Done_Face(holder->face);
            throw ArgumentError("cairo could not take the font face");
        }
        // From here the cairo face owns the holder, through destroyFaceHolder.
        holder.release();
        unsigned int synthesize = (syntheticBold ? unsigned(CAIRO_FT_SYNTHESIZE_BOLD) : 0u) |
                                  (syntheticItalic ? unsigned(CAIRO_FT_SYNTHESIZE_OBLIQUE) : 0u);
        if (synthesize) {
            cairo_ft_font_face_set_synthesize(face, synthesize);
        }
    }
    m_faces[index] = face;
    return face;
}

void Font::registerFont(const std::shared_ptr<Font>& font) {
    if (!font) {
        return;
    }
    auto& fonts = registry();
    // A font with the same name regardless of case, and the same style and type, is replaced in
    // place; any other is appended.
    auto same = std::find_if(fonts.begin(), fonts.end(), [&](const std::shared_ptr<Font>& f) {
        return equalsIgnoringCase(f->m_fontName, font->m_fontName) && f->m_fontStyle == font->m_fontStyle &&
               f->m_fontType == font->m_fontType;
    });
    if (same != fonts.end()) {
        *same = font;
    } else {
        fonts.push_back(font);
    }
}

const std::vector<std::shared_ptr<Font>>& Font::fallbackFamily() {
    // Loaded once per process; the list always has at least one font, so fallbackFont's front()
    // has something to return.
    static const std::vector<std::shared_ptr<Font>> family = [] {
        auto loaded = loadFallbackFamily();
        if (loaded.empty()) {
            // No system font file at all: cairo's own sans face still shows text.
            auto toy = std::make_shared<Font>(Key{}, "sans-serif", FontStyle::REGULAR, FontType::DEVICE);
            toy->m_toyFallback = true;
            loaded.push_back(toy);
        }
        return loaded;
    }();
    return family;
}

std::shared_ptr<Font> Font::fallbackFont() {
    return fallbackFamily().front();
}

namespace {

// Picks the face of a family closest to the wanted style: the exact style, or
// else the regular face (or any) for cairo to embolden and slant.
template <typename Fonts>
std::pair<std::shared_ptr<Font>, bool> bestStyle(const Fonts& fonts, bool bold, bool italic) {
    std::shared_ptr<Font> plain;
    for (const auto& f : fonts) {
        // An exact style match returns at once; otherwise the first REGULAR font is kept, or else
        // the first of the family.
        if (isBoldStyle(f->fontStyle()) == bold && isItalicStyle(f->fontStyle()) == italic) {
            return {f, true};
        }
        if (f->fontStyle() == FontStyle::REGULAR && !plain) {
            plain = f;
        }
    }
    if (!plain && !fonts.empty()) {
        plain = fonts.front();
    }
    return {plain, false};
}

} // namespace

cairo_font_face_t* Font::resolve(const std::string& name, bool bold, bool italic, bool embeddedOnly) {
    std::vector<std::shared_ptr<Font>> family;
    for (const auto& f : registry()) {
        // With embeddedOnly, DEVICE fonts are skipped; the fallback family is still used when
        // nothing matches, though it is of DEVICE type.
        if (equalsIgnoringCase(f->m_fontName, name) && (!embeddedOnly || isEmbeddedType(f->m_fontType))) {
            family.push_back(f);
        }
    }
    if (family.empty()) {
        family = fallbackFamily();
    }
    auto [font, exact] = bestStyle(family, bold, italic);
    if (exact) {
        return font->faceFor(false, false);
    }
    // Only what the chosen face lacks is synthesized: wanting bold italic from a BOLD face asks
    // for faceFor(false, true).
    return font->faceFor(bold && !isBoldStyle(font->fontStyle()),
                         italic && !isItalicStyle(font->fontStyle()));
}

} // namespace platform
