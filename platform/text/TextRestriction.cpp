/*
 * Parses a restriction pattern once into allowed and excluded code-point ranges, and allows then
 * tests each typed character against both lists.
 */
#include "platform/text/TextRestriction.h"

#include "platform/text/StyledText.h"

#include <algorithm>

namespace platform {

TextRestriction::TextRestriction(const std::optional<std::string>& pattern) {
    if (!pattern) {
        return;
    }
    m_unrestricted = false;
    const std::u32string p = decodeUtf8(*pattern);
    // A leading '^' starts from every character being allowed, so the ranges after it only
    // exclude.
    m_startsAllowingAll = !p.empty() && p[0] == U'^';
    bool excluding = false;
    size_t i = 0;
    // Reads one character of the pattern, honouring the escape.
    auto next = [&](char32_t& c) {
        if (p[i] == U'\\' && i + 1 < p.size()) {
            ++i;
        }
        c = p[i++];
    };
    while (i < p.size()) {
        if (p[i] == U'^') {
            excluding = !excluding;
            ++i;
            continue;
        }
        char32_t first = 0;
        next(first);
        char32_t last = first;
        // A '-' forms a range only when a character follows it, so a trailing '-' is read as
        // itself.
        if (i + 1 < p.size() && p[i] == U'-') {
            ++i;
            next(last);
        }
        (excluding ? m_excluded : m_allowed).emplace_back(std::min(first, last), std::max(first, last));
    }
}

bool TextRestriction::allows(char32_t c) const {
    if (m_unrestricted) {
        return true;
    }
    auto inside = [c](const Range& r) { return c >= r.first && c <= r.second; };
    // Exclusions win over allowed ranges: for "A-Z^Q", Q lies in A-Z but is refused.
    bool allowed = m_startsAllowingAll || std::any_of(m_allowed.begin(), m_allowed.end(), inside);
    return allowed && std::none_of(m_excluded.begin(), m_excluded.end(), inside);
}

} // namespace platform
