#pragma once

#include "platform/text/TextFormat.h"

#include <string>
#include <vector>

namespace platform {

// Text with the look of every character. Line breaks are '\n' (a carriage
// return, alone or before a line feed, is read as one '\n'); the break
// character itself carries the format of the paragraph it ends.
struct StyledText {
    std::u32string chars;
    std::vector<CharFormat> formats; // formats.size() == chars.size()

    void append(char32_t c, const CharFormat& format) {
        chars.push_back(c);
        formats.push_back(format);
    }
};

// UTF-8 <-> code points. Malformed bytes decode to U+FFFD, one per bad byte, so
// a broken string shows where it is broken and nothing is read past its end.
std::u32string decodeUtf8(const std::string& utf8);
std::string encodeUtf8(const std::u32string& text);

// Turns "\r\n" and lone '\r' into '\n'.
std::u32string normalizeLineBreaks(const std::u32string& text);

} // namespace platform
