/*
 * Carries out the edits declared in EditableText on its styled characters. Every edit a user makes
 * goes through replaceRange, which keeps one format per character and puts the caret after the new
 * text; setText and setHtmlText replace everything directly. setTextFormat and getTextFormat read
 * their index pairs through clampRange. Caret moves all end in moveCaretTo, which clamps to
 * length(); line moves need a TextLayout built from the current text.
 */
#include "platform/text/EditableText.h"

#include "platform/text/HtmlText.h"
#include "platform/text/TextLayout.h"

#include <algorithm>

namespace platform {

void EditableText::setText(const std::string& utf8) {
    std::u32string chars = normalizeLineBreaks(decodeUtf8(utf8));
    m_text.chars = std::move(chars);
    // Every character gets its own copy of the default format, so formats stays exactly as long as
    // chars.
    m_text.formats.assign(m_text.chars.size(), m_default);
    // A selection of 5..9 in a text cut to 7 characters becomes 5..7.
    m_anchor = std::min(m_anchor, length());
    m_caret = std::min(m_caret, length());
}

void EditableText::setHtmlText(const std::string& html) {
    m_text = parseHtmlText(html, m_default);
    m_anchor = std::min(m_anchor, length());
    m_caret = std::min(m_caret, length());
}

// Examples for a text of 10 characters: (-1, x) gives [0, 10); (3, -1) gives [3, 4); (12, -1)
// gives [10, 10); (5, 2) gives [5, 5). Working in int64_t keeps begin + 1 from overflowing at
// INT32_MAX.
std::pair<size_t, size_t> EditableText::clampRange(int32_t begin, int32_t end) const {
    if (begin == -1) {
        return {0, length()};
    }
    int64_t b = begin;
    int64_t e = end == -1 ? b + 1 : end;
    const int64_t n = static_cast<int64_t>(length());
    b = std::clamp<int64_t>(b, 0, n);
    e = std::clamp<int64_t>(e, b, n);
    return {size_t(b), size_t(e)};
}

void EditableText::setTextFormat(const TextFormat& format, int32_t begin, int32_t end) {
    auto [b, e] = clampRange(begin, end);
    if (b >= e) {
        return;
    }
    // Character attributes apply only inside the range; paragraph attributes are widened below.
    for (size_t i = b; i < e; ++i) {
        m_text.formats[i] = format.appliedTo(m_text.formats[i]);
    }
    TextFormat paragraph;
    paragraph.setAlign(format.align());
    paragraph.setLeftMargin(format.leftMargin());
    paragraph.setRightMargin(format.rightMargin());
    paragraph.setIndent(format.indent());
    paragraph.setLeading(format.leading());
    if (!format.align() && !format.leftMargin() && !format.rightMargin() && !format.indent() &&
        !format.leading()) {
        return;
    }
    // Walks back to the character just after the previous line break, or to 0.
    size_t first = b;
    while (first > 0 && m_text.chars[first - 1] != U'\n') {
        --first;
    }
    size_t last = e; // one past the paragraph's line break, if the range ends before it
    // For "ab\ncd\nef" and range [4, 5), last walks from 5 to the break at 5 and becomes 6,
    // covering "cd\n"; for range [0, 3), which ends on the break, last stays 3. The min keeps a
    // final paragraph with no break inside the text.
    if (last > 0 && m_text.chars[last - 1] == U'\n') {
        // The range ends with a break: that paragraph is complete.
    } else {
        while (last < length() && m_text.chars[last] != U'\n') {
            ++last;
        }
        last = std::min(last + 1, length());
    }
    for (size_t i = first; i < last; ++i) {
        m_text.formats[i] = paragraph.appliedTo(m_text.formats[i]);
    }
}

std::shared_ptr<TextFormat> EditableText::getTextFormat(int32_t begin, int32_t end) const {
    auto [b, e] = clampRange(begin, end);
    if (b >= e) {
        // An empty range takes the look of the character before it, as text typed there would.
        return TextFormat::fromCharFormat(b > 0 ? m_text.formats[b - 1] : m_default);
    }
    auto format = TextFormat::fromCharFormat(m_text.formats[b]);
    for (size_t i = b + 1; i < e; ++i) {
        format->intersectWith(m_text.formats[i]);
    }
    return format;
}

void EditableText::setSelection(int32_t begin, int32_t end) {
    const int64_t n = static_cast<int64_t>(length());
    size_t b = size_t(std::clamp<int64_t>(begin, 0, n));
    size_t e = size_t(std::clamp<int64_t>(end, 0, n));
    m_anchor = std::min(b, e);
    m_caret = std::max(b, e);
    // For (8, 3) the anchor is 8 and the caret 3, so the caret lies at the range's start.
    if (b > e) {
        std::swap(m_anchor, m_caret);
    }
}

void EditableText::setRestrict(std::optional<std::string> pattern) {
    m_restriction = TextRestriction(pattern);
    m_restrictPattern = std::move(pattern);
}

// Expects begin <= end <= length(). New characters take the default format, not the look of their
// neighbours, and the selection collapses after them.
void EditableText::replaceRange(size_t begin, size_t end, const std::u32string& chars) {
    m_text.chars.replace(begin, end - begin, chars);
    m_text.formats.erase(m_text.formats.begin() + begin, m_text.formats.begin() + end);
    m_text.formats.insert(m_text.formats.begin() + begin, chars.size(), m_default);
    m_anchor = m_caret = begin + chars.size();
}

bool EditableText::typeText(const std::u32string& typed, bool allowLineBreak) {
    std::u32string accepted;
    for (char32_t c : normalizeLineBreaks(typed)) {
        if (c == U'\n') {
            if (allowLineBreak) {
                accepted.push_back(c);
            }
            continue;
        }
        // Drops C0 controls, DEL and C1 controls, then whatever the restriction refuses.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || !m_restriction.allows(c)) {
            continue;
        }
        accepted.push_back(c);
    }
    const size_t b = selectionBeginIndex();
    const size_t e = selectionEndIndex();
    if (m_maxChars > 0) {
        // With maxChars 10, length 8 and 2 characters selected, kept is 6 and room 4, so typing
        // "abcdef" inserts "abcd". The comparison keeps the unsigned subtraction from wrapping
        // when the text is already over the limit.
        const size_t kept = length() - (e - b);
        const size_t room = kept >= size_t(m_maxChars) ? 0 : size_t(m_maxChars) - kept;
        accepted.resize(std::min(accepted.size(), room));
    }
    if (accepted.empty()) {
        return false;
    }
    replaceRange(b, e, accepted);
    return true;
}

bool EditableText::deleteBackward() {
    size_t b = selectionBeginIndex();
    size_t e = selectionEndIndex();
    // With no selection the character before the caret goes; at index 0 nothing changes.
    if (b == e) {
        if (b == 0) {
            return false;
        }
        --b;
    }
    replaceRange(b, e, U"");
    return true;
}

bool EditableText::deleteForward() {
    size_t b = selectionBeginIndex();
    size_t e = selectionEndIndex();
    // With no selection the character after the caret goes; at the end nothing changes.
    if (b == e) {
        if (e == length()) {
            return false;
        }
        ++e;
    }
    replaceRange(b, e, U"");
    return true;
}

void EditableText::moveCaretTo(size_t index, bool extend) {
    m_caret = std::min(index, length());
    if (!extend) {
        m_anchor = m_caret;
    }
}

void EditableText::moveLeft(bool extend) {
    // Without Shift, a selection collapses to its start instead of moving.
    if (!extend && m_anchor != m_caret) {
        moveCaretTo(selectionBeginIndex(), false);
        return;
    }
    moveCaretTo(m_caret > 0 ? m_caret - 1 : 0, extend);
}

void EditableText::moveRight(bool extend) {
    if (!extend && m_anchor != m_caret) {
        moveCaretTo(selectionEndIndex(), false);
        return;
    }
    // Past the end, moveCaretTo clamps the caret back to length().
    moveCaretTo(m_caret + 1, extend);
}

void EditableText::moveToLineStart(const TextLayout& layout, bool extend) {
    moveCaretTo(layout.lines()[layout.lineOf(m_caret)].begin, extend);
}

void EditableText::moveToLineEnd(const TextLayout& layout, bool extend) {
    moveCaretTo(layout.lines()[layout.lineOf(m_caret)].end, extend);
}

void EditableText::moveLine(const TextLayout& layout, int direction, bool extend) {
    const size_t line = layout.lineOf(m_caret);
    // On the first line going up, or the last going down, the caret goes to the start or end of
    // the text.
    if ((direction < 0 && line == 0) || (direction > 0 && line + 1 >= layout.lines().size())) {
        moveCaretTo(direction < 0 ? 0 : length(), extend);
        return;
    }
    const auto& target = layout.lines()[direction < 0 ? line - 1 : line + 1];
    // The caret keeps its horizontal position: the target index is the one nearest x at the middle
    // height of the next line.
    const double x = layout.charX(m_caret);
    moveCaretTo(layout.caretIndexNear(x, target.top + target.height() / 2), extend);
}

} // namespace platform
