/*
 * Converts between UTF-8 and UTF-32 code points, and folds line-break variants to '\n'. Both
 * conversions turn malformed input or invalid code points into U+FFFD instead of failing.
 */
#include "platform/text/StyledText.h"

namespace platform {

std::u32string decodeUtf8(const std::string& utf8) {
    // Holds the smallest code point each sequence length may encode, indexed by continuation-byte
    // count; anything lower is an overlong form.
    static const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    std::u32string out;
    out.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        auto byte = [&](size_t k) { return static_cast<unsigned char>(utf8[k]); };
        const unsigned char lead = byte(i);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        const size_t extra = (lead & 0xE0) == 0xC0   ? 1
                             : (lead & 0xF0) == 0xE0 ? 2
                             : (lead & 0xF8) == 0xF0 ? 3
                                                     : 0;
        // A sequence needs all its continuation bytes before the end of input. A byte that starts
        // no sequence, including a stray continuation byte, leaves extra at 0 and fails.
        bool ok = extra > 0 && i + extra < n;
        // For "C3 A9", 0xC3 & 0x1F is 0x03, then (0x03 << 6) | (0xA9 & 0x3F) gives 0xE9.
        char32_t cp = lead & (0x3F >> extra);
        for (size_t k = 1; ok && k <= extra; ++k) {
            ok = (byte(i + k) & 0xC0) == 0x80;
            cp = (cp << 6) | (byte(i + k) & 0x3F);
        }
        if (!ok || cp < smallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Only the lead byte is replaced and skipped, so each following byte is retried on its
            // own. The overlong "C0 80" therefore gives two U+FFFD.
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

std::string encodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = U'\uFFFD';
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u32string normalizeLineBreaks(const std::u32string& text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both "\r\n" and a lone "\r" become one "\n".
        if (text[i] == U'\r') {
            out.push_back(U'\n');
            if (i + 1 < text.size() && text[i + 1] == U'\n') {
                ++i;
            }
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace platform
