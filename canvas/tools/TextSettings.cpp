/*
 * Builds text-box settings and keeps the text format's font name equal to the held font's name.
 * Each setter renames the format whenever the other piece is already held, so with the
 * constructor's font-then-format order the renaming happens in setTextFormat. Null values are
 * asserted against and otherwise ignored.
 */
#include "canvas/tools/TextSettings.h"

#include "platform/text/Font.h"
#include "platform/text/TextFormat.h"

#include <cassert>

namespace canvas {

TextSettings::TextSettings(std::shared_ptr<platform::Font> font,
                           std::shared_ptr<platform::TextFormat> textFormat, int32_t backgroundColor,
                           int32_t borderColor) {
    setFont(std::move(font));
    setTextFormat(std::move(textFormat));
    _backgroundColor = backgroundColor;
    _borderColor = borderColor;
}

void TextSettings::setFont(std::shared_ptr<platform::Font> value) {
    assert(value && "TextSettings needs a font");
    if (!value)
        return;
    _font = std::move(value);
    _embeddedFont = _font->fontType() != platform::FontType::DEVICE;
    if (_textFormat)
        _textFormat->setFont(_font->fontName());
}

void TextSettings::setTextFormat(std::shared_ptr<platform::TextFormat> value) {
    assert(value && "TextSettings needs a text format");
    if (!value)
        return;
    _textFormat = std::move(value);
    if (_font)
        _textFormat->setFont(_font->fontName());
}

std::shared_ptr<TextSettings> TextSettings::clone() const {
    // The new settings' constructor renames the shared format to the same font name again.
    return create(_font, _textFormat, _backgroundColor, _borderColor);
}

} // namespace canvas
