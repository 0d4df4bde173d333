#pragma once

#include <cstdint>
#include <memory>

namespace platform {
class Font;
class TextFormat;
} // namespace platform

namespace canvas {

// The look of a text box: a font, a text format whose font name always follows the
// font, and background and border colours (0xRRGGBB, -1 for none). The settings
// refer to the font and the format without owning them exclusively: a clone shares
// both, so a format changed through one holder changes for all.
class TextSettings {
  public:
    // font and textFormat must not be null (asserted); the format's font name is
    // set to the font's name.
    static std::shared_ptr<TextSettings> create(std::shared_ptr<platform::Font> font,
                                                std::shared_ptr<platform::TextFormat> textFormat,
                                                int32_t backgroundColor = -1, int32_t borderColor = -1) {
        return std::shared_ptr<TextSettings>(
            new TextSettings(std::move(font), std::move(textFormat), backgroundColor, borderColor));
    }
    virtual ~TextSettings() = default;

    // True when the font's type is not "device" ("embedded" and "embeddedCFF").
    bool embeddedFont() const { return _embeddedFont; }

    std::shared_ptr<platform::Font> font() const { return _font; }
    // Also renames the held format's font, which every sharer sees.
    void setFont(std::shared_ptr<platform::Font> value);
    std::shared_ptr<platform::TextFormat> textFormat() const { return _textFormat; }
    // Changes the given format itself: its font name becomes the held font's name.
    void setTextFormat(std::shared_ptr<platform::TextFormat> value);

    int32_t backgroundColor() const { return _backgroundColor; }
    void setBackgroundColor(int32_t value) { _backgroundColor = value; }
    int32_t borderColor() const { return _borderColor; }
    void setBorderColor(int32_t value) { _borderColor = value; }

    // New settings sharing this font and format, with the same colours.
    std::shared_ptr<TextSettings> clone() const;

  private:
    TextSettings(std::shared_ptr<platform::Font> font, std::shared_ptr<platform::TextFormat> textFormat,
                 int32_t backgroundColor, int32_t borderColor);

    std::shared_ptr<platform::Font> _font;
    std::shared_ptr<platform::TextFormat> _textFormat;
    bool _embeddedFont = false;
    int32_t _backgroundColor = -1;
    int32_t _borderColor = -1;
};

} // namespace canvas
