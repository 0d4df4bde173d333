#pragma once

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Where a font comes from. Fonts that ship inside the application are
// "embedded" (or "embeddedCFF" for outline fonts in the compact format); fonts
// found on the system are "device".
struct FontType {
    static constexpr const char* DEVICE = "device";
    static constexpr const char* EMBEDDED = "embedded";
    static constexpr const char* EMBEDDED_CFF = "embeddedCFF";
};

struct FontStyle {
    static constexpr const char* REGULAR = "regular";
    static constexpr const char* BOLD = "bold";
    static constexpr const char* ITALIC = "italic";
    static constexpr const char* BOLD_ITALIC = "boldItalic";
};

// One face of a font family, read by FreeType (TrueType, OpenType, BDF and the
// other formats FreeType knows) and drawn through cairo. Text fields find fonts
// by name in the process-wide registry that registerFont fills; a name that no
// registered font carries falls back to the system's sans-serif face, so text
// never silently disappears.
class Font {
  public:
    // Reads a font from the bytes of a font file. fontName and fontStyle default
    // to the family and style the file declares; giving them registers the face
    // under another name (a stand-in for a font we cannot ship). Throws
    // ArgumentError when the bytes are not a font FreeType can read, or when
    // fontType or fontStyle is not one of the constants above.
    static std::shared_ptr<Font> createFromMemory(std::vector<uint8_t> bytes,
                                                  const std::string& fontType = FontType::EMBEDDED,
                                                  std::optional<std::string> fontName = {},
                                                  std::optional<std::string> fontStyle = {});
    // The same from a file; throws ArgumentError when the file cannot be read.
    static std::shared_ptr<Font> createFromFile(const std::string& path,
                                                const std::string& fontType = FontType::EMBEDDED,
                                                std::optional<std::string> fontName = {},
                                                std::optional<std::string> fontStyle = {});

    // Adds the font to the registry. A later font with the same name, style and
    // type replaces the earlier one. A null font is ignored.
    static void registerFont(const std::shared_ptr<Font>& font);

    const std::string& fontName() const { return m_fontName; }
    const std::string& fontStyle() const { return m_fontStyle; }
    const std::string& fontType() const { return m_fontType; }

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // Finds the cairo face to draw a family name in a style. With embeddedOnly
    // only fonts of an embedded type count. A style that no registered face of
    // the family has is made up by cairo from the regular face (emboldened,
    // slanted); a name without a match gets the fallback family. The face is
    // borrowed and lives as long as the font it came from.
    static cairo_font_face_t* resolve(const std::string& name, bool bold, bool italic, bool embeddedOnly);

    // The regular face of the system family used when a name is unknown.
    static std::shared_ptr<Font> fallbackFont();

  private:
    struct Key {};

  public:
    Font(Key, std::string fontName, std::string fontStyle, std::string fontType);

  private:
    static std::shared_ptr<Font> load(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                      const std::string& fontType, std::optional<std::string> fontName,
                                      std::optional<std::string> fontStyle);
    static const std::vector<std::shared_ptr<Font>>& fallbackFamily();
    cairo_font_face_t* faceFor(bool syntheticBold, bool syntheticItalic);

    std::string m_fontName;
    std::string m_fontStyle;
    std::string m_fontType;
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
    // Index: bit 0 synthetic bold, bit 1 synthetic slant. Each variant is its own
    // FreeType face, because cairo keeps the synthesis flags per face.
    cairo_font_face_t* m_faces[4] = {nullptr, nullptr, nullptr, nullptr};
    // Set when no font file could be read at all: cairo's own sans face.
    bool m_toyFallback = false;
};

} // namespace platform
