#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

// Paragraph alignments of a text format. Any other string lays out as left.
struct TextFormatAlign {
    static constexpr const char* LEFT = "left";
    static constexpr const char* CENTER = "center";
    static constexpr const char* RIGHT = "right";
};

// The complete look of one character, every attribute set. Text fields keep one
// per character; a TextFormat with unset attributes is merged onto it.
struct CharFormat {
    std::string font = "Times New Roman";
    double size = 12;          // em size in pixels
    uint32_t color = 0x000000; // 0xRRGGBB
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::string url;    // link target address; empty for no link
    std::string target; // window name the link opens in
    // Paragraph attributes; a paragraph takes them from its first character.
    std::string align = TextFormatAlign::LEFT;
    double leftMargin = 0;    // pixels
    double rightMargin = 0;   // pixels
    double indent = 0;        // pixels, first line of a paragraph only
    double leading = 0;       // extra pixels below each line
    double letterSpacing = 0; // extra pixels after each character

    bool operator==(const CharFormat&) const = default;
};

// A set of character and paragraph attributes of which any may be unset
// (std::nullopt). Applying a format to text changes only the set attributes;
// reading the format of a range leaves unset whatever differs within it.
class TextFormat {
  public:
    static constexpr double MAX_SIZE = 1000;
    // Largest margin, indent, leading or letter spacing, in pixels either way.
    static constexpr double MAX_OFFSET = 10000;

    static std::shared_ptr<TextFormat>
    create(std::optional<std::string> font = {}, std::optional<double> size = {},
           std::optional<uint32_t> color = {}, std::optional<bool> bold = {}, std::optional<bool> italic = {},
           std::optional<bool> underline = {}, std::optional<std::string> url = {},
           std::optional<std::string> target = {}, std::optional<std::string> align = {},
           std::optional<double> leftMargin = {}, std::optional<double> rightMargin = {},
           std::optional<double> indent = {}, std::optional<double> leading = {});

    // A format with every attribute set to the values of c.
    static std::shared_ptr<TextFormat> fromCharFormat(const CharFormat& c);

    const std::optional<std::string>& font() const { return m_font; }
    void setFont(std::optional<std::string> v) { m_font = std::move(v); }
    const std::optional<double>& size() const { return m_size; }
    void setSize(std::optional<double> v) { m_size = v; }
    const std::optional<uint32_t>& color() const { return m_color; }
    void setColor(std::optional<uint32_t> v) { m_color = v; }
    const std::optional<bool>& bold() const { return m_bold; }
    void setBold(std::optional<bool> v) { m_bold = v; }
    const std::optional<bool>& italic() const { return m_italic; }
    void setItalic(std::optional<bool> v) { m_italic = v; }
    const std::optional<bool>& underline() const { return m_underline; }
    void setUnderline(std::optional<bool> v) { m_underline = v; }
    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(std::optional<std::string> v) { m_url = std::move(v); }
    const std::optional<std::string>& target() const { return m_target; }
    void setTarget(std::optional<std::string> v) { m_target = std::move(v); }
    const std::optional<std::string>& align() const { return m_align; }
    void setAlign(std::optional<std::string> v) { m_align = std::move(v); }
    const std::optional<double>& leftMargin() const { return m_leftMargin; }
    void setLeftMargin(std::optional<double> v) { m_leftMargin = v; }
    const std::optional<double>& rightMargin() const { return m_rightMargin; }
    void setRightMargin(std::optional<double> v) { m_rightMargin = v; }
    const std::optional<double>& indent() const { return m_indent; }
    void setIndent(std::optional<double> v) { m_indent = v; }
    const std::optional<double>& leading() const { return m_leading; }
    void setLeading(std::optional<double> v) { m_leading = v; }
    const std::optional<double>& letterSpacing() const { return m_letterSpacing; }
    void setLetterSpacing(std::optional<double> v) { m_letterSpacing = v; }

    // c with every set attribute of this format written over it. Values that
    // would make text vanish or lay out nowhere are ignored: a size below 1,
    // negative margins and any NaN or infinite number. Sizes above MAX_SIZE are
    // taken as MAX_SIZE, offsets beyond MAX_OFFSET as MAX_OFFSET, so positions
    // stay within what cairo can draw.
    CharFormat appliedTo(CharFormat c) const;
    // Unsets every attribute in which c differs from this format.
    void intersectWith(const CharFormat& c);

  private:
    std::optional<std::string> m_font;
    std::optional<double> m_size;
    std::optional<uint32_t> m_color;
    std::optional<bool> m_bold;
    std::optional<bool> m_italic;
    std::optional<bool> m_underline;
    std::optional<std::string> m_url;
    std::optional<std::string> m_target;
    std::optional<std::string> m_align;
    std::optional<double> m_leftMargin;
    std::optional<double> m_rightMargin;
    std::optional<double> m_indent;
    std::optional<double> m_leading;
    std::optional<double> m_letterSpacing;
};

} // namespace platform
