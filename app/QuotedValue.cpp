/*
 * Builds a one-line quoted form of a value: each byte of the first shown bytes is kept or escaped,
 * and a value that was cut gets "..." inside the closing quote and its byte count after it.
 */
#include "app/QuotedValue.h"

#include <cstdio>

namespace app {

std::string quotedValue(std::string_view value, size_t shown) {
    std::string text = "\"";
    for (unsigned char c : value.substr(0, shown)) {
        if (c == '\n') {
            text += "\\n";
        } else if (c == '\r') {
            text += "\\r";
        } else if (c == '\t') {
            text += "\\t";
        } else if (c == '\\' || c == '"') {
            text += '\\';
            text += char(c);
        } else if (c < 0x20 || c == 0x7f) {
            // Five bytes hold the backslash, the x, two hex digits and the terminating NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        } else {
            text += char(c);
        }
    }
    text += '"';
    // With shown 3, the value abcdef becomes "abc..." (6 characters).
    if (value.size() > shown)
        text.insert(text.size() - 1, "...").append(" (" + std::to_string(value.size()) + " characters)");
    return text;
}

} // namespace app
