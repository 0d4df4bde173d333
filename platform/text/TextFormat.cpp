/*
 * Builds formats whose attributes may each be unset, copies a full CharFormat into one, and merges
 * formats onto CharFormats. appliedTo writes every set attribute over a CharFormat, filtering
 * sizes and offsets on the way. intersectWith drops any attribute a given CharFormat disagrees
 * with, so folding it over a range's characters leaves only the attributes they share.
 */
#include "platform/text/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<TextFormat>
TextFormat::create(std::optional<std::string> font, std::optional<double> size, std::optional<uint32_t> color,
                   std::optional<bool> bold, std::optional<bool> italic, std::optional<bool> underline,
                   std::optional<std::string> url, std::optional<std::string> target,
                   std::optional<std::string> align, std::optional<double> leftMargin,
                   std::optional<double> rightMargin, std::optional<double> indent,
                   std::optional<double> leading) {
    auto f = std::make_shared<TextFormat>();
    f->m_font = std::move(font);
    f->m_size = size;
    f->m_color = color;
    f->m_bold = bold;
    f->m_italic = italic;
    f->m_underline = underline;
    f->m_url = std::move(url);
    f->m_target = std::move(target);
    f->m_align = std::move(align);
    f->m_leftMargin = leftMargin;
    f->m_rightMargin = rightMargin;
    f->m_indent = indent;
    f->m_leading = leading;
    return f;
}

std::shared_ptr<TextFormat> TextFormat::fromCharFormat(const CharFormat& c) {
    auto f = create(c.font, c.size, c.color, c.bold, c.italic, c.underline, c.url, c.target, c.align,
                    c.leftMargin, c.rightMargin, c.indent, c.leading);
    // create takes no letter spacing, so it is copied afterwards.
    f->m_letterSpacing = c.letterSpacing;
    return f;
}

namespace {

// An unset attribute leaves the target unchanged.
template <typename T> void take(T& into, const std::optional<T>& from) {
    if (from) {
        into = *from;
    }
}

// A value is taken only if it is finite and not below minimum, and is then clamped to plus or
// minus MAX_OFFSET. With minimum 0, 20000 becomes 10000 and -5 is ignored. With -HUGE_VAL every
// finite value passes, and -20000 becomes -10000.
void takeFinite(double& into, const std::optional<double>& from, double minimum) {
    if (from && std::isfinite(*from) && *from >= minimum) {
        into = std::clamp(*from, -TextFormat::MAX_OFFSET, TextFormat::MAX_OFFSET);
    }
}

// Only set attributes are reset; an unset one stays unset whatever c holds.
template <typename T> void keepIfEqual(std::optional<T>& mine, const T& theirs) {
    if (mine && !(*mine == theirs)) {
        mine.reset();
    }
}

} // namespace

CharFormat TextFormat::appliedTo(CharFormat c) const {
    take(c.font, m_font);
    // A size of 0.5, NaN or infinity is ignored, and 1500 becomes MAX_SIZE, 1000.
    if (m_size && std::isfinite(*m_size) && *m_size >= 1) {
        c.size = std::min(*m_size, MAX_SIZE);
    }
    take(c.color, m_color);
    take(c.bold, m_bold);
    take(c.italic, m_italic);
    take(c.underline, m_underline);
    take(c.url, m_url);
    take(c.target, m_target);
    take(c.align, m_align);
    takeFinite(c.leftMargin, m_leftMargin, 0);
    takeFinite(c.rightMargin, m_rightMargin, 0);
    // Indent, leading and letter spacing may be negative; margins may not.
    takeFinite(c.indent, m_indent, -HUGE_VAL);
    takeFinite(c.leading, m_leading, -HUGE_VAL);
    takeFinite(c.letterSpacing, m_letterSpacing, -HUGE_VAL);
    return c;
}

void TextFormat::intersectWith(const CharFormat& c) {
    keepIfEqual(m_font, c.font);
    keepIfEqual(m_size, c.size);
    keepIfEqual(m_color, c.color);
    keepIfEqual(m_bold, c.bold);
    keepIfEqual(m_italic, c.italic);
    keepIfEqual(m_underline, c.underline);
    keepIfEqual(m_url, c.url);
    keepIfEqual(m_target, c.target);
    keepIfEqual(m_align, c.align);
    keepIfEqual(m_leftMargin, c.leftMargin);
    keepIfEqual(m_rightMargin, c.rightMargin);
    keepIfEqual(m_indent, c.indent);
    keepIfEqual(m_leading, c.leading);
    keepIfEqual(m_letterSpacing, c.letterSpacing);
}

} // namespace platform
