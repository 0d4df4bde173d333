#pragma once

#include "platform/text/StyledText.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextRestriction.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class TextLayout;

// The content of a text field and the edits made to it: the styled characters,
// the format new text takes, the selection with its caret, and the rules that
// limit what a user may type. Indices count characters (code points), from 0 to
// length(); a range is [begin, end).
class EditableText {
  public:
    size_t length() const { return m_text.chars.size(); }
    const StyledText& styled() const { return m_text; }
    std::string text() const { return encodeUtf8(m_text.chars); }

    // Replaces all text, every character taking the default format. The
    // selection is kept where it still fits and moved to the end where not.
    void setText(const std::string& utf8);
    // Replaces all text with the characters and looks read from the HTML
    // dialect of parseHtmlText, starting from the default format.
    void setHtmlText(const std::string& html);

    const CharFormat& defaultFormat() const { return m_default; }
    // Merges the set attributes of format into the default format.
    void setDefaultFormat(const TextFormat& format) { m_default = format.appliedTo(m_default); }
    // Applies the set attributes of format to the characters of [begin, end).
    // begin -1 means the whole text; end -1 alone means the one character at
    // begin. Indices beyond the text are clamped; nothing happens for an empty
    // range. A paragraph attribute (align, margins, indent, leading) changes the
    // whole of every paragraph the range touches.
    void setTextFormat(const TextFormat& format, int32_t begin = -1, int32_t end = -1);
    // The attributes shared by all characters of [begin, end) (same defaults as
    // setTextFormat); those that differ are unset. With no characters in the
    // range, the format of the character before it, or the default format.
    std::shared_ptr<TextFormat> getTextFormat(int32_t begin = -1, int32_t end = -1) const;

    // Selection: the anchor stays where the selection began, the caret is its
    // moving end. Both lie in [0, length()].
    size_t selectionBeginIndex() const { return std::min(m_anchor, m_caret); }
    size_t selectionEndIndex() const { return std::max(m_anchor, m_caret); }
    size_t caretIndex() const { return m_caret; }
    // Negative indices count as 0, indices past the end as the end; a begin
    // after the end selects the same range with the caret at its start.
    void setSelection(int32_t begin, int32_t end);

    const std::optional<std::string>& restrict() const { return m_restrictPattern; }
    void setRestrict(std::optional<std::string> pattern);
    // 0 means no limit; negative values are taken as 0.
    int32_t maxChars() const { return m_maxChars; }
    void setMaxChars(int32_t value) { m_maxChars = value < 0 ? 0 : value; }

    // User edits. Each returns whether the text changed. Typed text loses the
    // characters the restriction refuses and control characters, is cut to the
    // room maxChars leaves once the selection is gone, and replaces the
    // selection; typed text of which nothing is left changes nothing (the
    // selection stays). A line break passes only with allowLineBreak.
    bool typeText(const std::u32string& typed, bool allowLineBreak);
    bool deleteBackward();
    bool deleteForward();

    // Caret moves; extend keeps the anchor where it is (Shift held).
    void moveCaretTo(size_t index, bool extend);
    void moveLeft(bool extend);
    void moveRight(bool extend);
    void moveToLineStart(const TextLayout& layout, bool extend);
    void moveToLineEnd(const TextLayout& layout, bool extend);
    void moveLine(const TextLayout& layout, int direction, bool extend);

  private:
    void replaceRange(size_t begin, size_t end, const std::u32string& chars);
    std::pair<size_t, size_t> clampRange(int32_t begin, int32_t end) const;

    StyledText m_text;
    CharFormat m_default;
    size_t m_anchor = 0;
    size_t m_caret = 0;
    std::optional<std::string> m_restrictPattern;
    TextRestriction m_restriction;
    int32_t m_maxChars = 0;
};

} // namespace platform
