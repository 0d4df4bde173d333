/*
 * Parses the text-field HTML dialect into StyledText. parseHtmlText scans for '<' and hands each
 * text run to Reader::text and each tag parsed by readTag to Reader::tag; anything that does not
 * parse as a tag stays text. Reader keeps a stack of open tags, each paired with the CharFormat in
 * effect inside it, and appends every character with the format on top of that stack.
 */
#include "platform/text/HtmlText.h"

#include "platform/text/TextFormat.h"

#include <cctype>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

namespace {

std::string lower(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Decodes the entities of a piece of text (UTF-8 in, UTF-8 out).
std::string decodeEntities(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out.push_back(s[i]);
            continue;
        }
        size_t semi = s.find(';', i + 1);
        // An entity must end with ';' at most 10 characters after '&'. Otherwise, or when the name
        // is unknown, only the '&' is copied and scanning resumes after it, so the rest comes
        // through literally.
        if (semi == std::string::npos || semi - i > 10) {
            out.push_back('&');
            continue;
        }
        std::string name = s.substr(i + 1, semi - i - 1);
        std::optional<char32_t> code;
        if (name == "lt") {
            code = U'<';
        } else if (name == "gt") {
            code = U'>';
        } else if (name == "amp") {
            code = U'&';
        } else if (name == "quot") {
            code = U'"';
        } else if (name == "apos") {
            code = U'\'';
        } else if (name == "nbsp") {
            code = U'\u00A0';
        } else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x' || name[1] == 'X';
            std::string digits = name.substr(hex ? 2 : 1);
            char* end = nullptr;
            unsigned long value = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (!digits.empty() && end && *end == '\0' && value > 0 && value <= 0x10FFFF &&
                !(value >= 0xD800 && value <= 0xDFFF)) {
                code = static_cast<char32_t>(value);
            }
        }
        if (!code) {
            out.push_back('&');
            continue;
        }
        out += encodeUtf8(std::u32string(1, *code));
        // Jumps to the ';' so that the loop's ++i resumes after the entity.
        i = semi;
    }
    return out;
}

struct Tag {
    std::string name; // lower case
    bool closing = false;
    bool selfClosing = false;
    std::vector<std::pair<std::string, std::string>> attributes; // names lower case, values decoded

    const std::string* attribute(const std::string& n) const {
        for (const auto& [key, value] : attributes) {
            if (key == n) {
                return &value;
            }
        }
        return nullptr;
    }
};

// Reads the tag that starts at html[pos] == '<'. Returns the position after it,
// or npos when no complete tag starts there.
size_t readTag(const std::string& html, size_t pos, Tag& tag) {
    size_t i = pos + 1;
    const size_t n = html.size();
    if (i < n && html[i] == '/') {
        tag.closing = true;
        ++i;
    }
    size_t nameStart = i;
    while (i < n && isNameChar(html[i])) {
        ++i;
    }
    // A name must directly follow '<' or '</', so "< b>" and "<!" are not tags.
    if (i == nameStart) {
        return std::string::npos;
    }
    tag.name = lower(html.substr(nameStart, i - nameStart));
    while (i < n) {
        while (i < n && isSpace(html[i])) {
            ++i;
        }
        // Running out of input inside the tag, or an unclosed quoted value below, makes the whole
        // thing not a tag, and the caller keeps the '<' as text.
        if (i >= n) {
            return std::string::npos;
        }
        if (html[i] == '>') {
            return i + 1;
        }
        if (html[i] == '/' && i + 1 < n && html[i + 1] == '>') {
            tag.selfClosing = true;
            return i + 2;
        }
        size_t attrStart = i;
        while (i < n && isNameChar(html[i])) {
            ++i;
        }
        if (i == attrStart) {
            ++i; // a stray character inside the tag
            continue;
        }
        std::string attrName = lower(html.substr(attrStart, i - attrStart));
        while (i < n && isSpace(html[i])) {
            ++i;
        }
        // An attribute written without '=' is stored with an empty value.
        std::string value;
        if (i < n && html[i] == '=') {
            ++i;
            while (i < n && isSpace(html[i])) {
                ++i;
            }
            if (i < n && (html[i] == '"' || html[i] == '\'')) {
                char quote = html[i++];
                size_t close = html.find(quote, i);
                if (close == std::string::npos) {
                    return std::string::npos;
                }
                value = html.substr(i, close - i);
                i = close + 1;
            } else {
                size_t valueStart = i;
                while (i < n && !isSpace(html[i]) && html[i] != '>') {
                    ++i;
                }
                value = html.substr(valueStart, i - valueStart);
            }
        }
        tag.attributes.emplace_back(std::move(attrName), decodeEntities(value));
    }
    return std::string::npos;
}

// Accepts "#" or "0x" followed by one to six hex digits; for example, "#FF8000" gives 0xFF8000.
// Any other form gives nullopt.
std::optional<uint32_t> parseColor(std::string v) {
    if (!v.empty() && v[0] == '#') {
        v.erase(0, 1);
    } else if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        v.erase(0, 2);
    } else {
        return std::nullopt;
    }
    if (v.empty() || v.size() > 6) {
        return std::nullopt;
    }
    char* end = nullptr;
    unsigned long value = std::strtoul(v.c_str(), &end, 16);
    if (*end != '\0') {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

void applyFontTag(const Tag& tag, CharFormat& f) {
    TextFormat change;
    // Only attributes that are present and usable are set on change, which appliedTo then lays
    // over the current format.
    if (const std::string* face = tag.attribute("face"); face && !face->empty()) {
        change.setFont(*face);
    }
    if (const std::string* size = tag.attribute("size"); size && !size->empty()) {
        char* end = nullptr;
        double value = std::strtod(size->c_str(), &end);
        if (end != size->c_str() && *end == '\0') {
            // A leading sign makes the size relative: with f.size 12, "+2" gives 14 and "-2" gives
            // 10, while "20" gives 20. A value that is not entirely numeric is ignored.
            bool relative = (*size)[0] == '+' || (*size)[0] == '-';
            change.setSize(relative ? f.size + value : value);
        }
    }
    if (const std::string* color = tag.attribute("color")) {
        change.setColor(parseColor(*color));
    }
    f = change.appliedTo(f);
}

void applyParagraphTag(const Tag& tag, CharFormat& f) {
    if (const std::string* align = tag.attribute("align")) {
        std::string a = lower(*align);
        // The value is compared in lower case, so align="Center" works. Any other value leaves the
        // alignment unchanged.
        if (a == TextFormatAlign::LEFT || a == TextFormatAlign::CENTER || a == TextFormatAlign::RIGHT) {
            f.align = a;
        }
    }
}

class Reader {
  public:
    // The bottom entry carries base under an empty name. Tag names are never empty, so no closing
    // tag can match or remove it.
    explicit Reader(const CharFormat& base) { m_stack.push_back({"", base}); }

    void text(const std::string& raw) {
        if (raw.empty()) {
            return;
        }
        // Entities are decoded on the raw UTF-8 before it becomes code points, and "\r\n" or a
        // lone "\r" becomes "\n".
        for (char32_t c : normalizeLineBreaks(decodeUtf8(decodeEntities(raw)))) {
            m_out.append(c, current());
        }
        m_trailingParagraphBreak = false;
    }

    void tag(const Tag& t) {
        if (t.closing) {
            close(t.name);
            return;
        }
        CharFormat f = current();
        if (t.name == "br") {
            lineBreak(f);
            return;
        }
        if (t.name == "p") {
            // A <p> starts on a new line unless the text is empty or already ends in one, so
            // "a<p>b" gives "a\nb".
            if (!m_out.chars.empty() && m_out.chars.back() != U'\n') {
                lineBreak(f);
            }
            applyParagraphTag(t, f);
        } else if (t.name == "font") {
            applyFontTag(t, f);
        } else if (t.name == "b") {
            f.bold = true;
        } else if (t.name == "i") {
            f.italic = true;
        } else if (t.name == "u") {
            f.underline = true;
        } else if (t.name == "a") {
            const std::string* href = t.attribute("href");
            const std::string* target = t.attribute("target");
            f.url = href ? *href : "";
            f.target = target ? *target : "";
        } else {
            return; // unknown: content kept, look unchanged
        }
        // A self-closing tag pushes nothing, so a change such as "<b/>" applies to no text.
        if (!t.selfClosing) {
            m_stack.push_back({t.name, f});
        }
    }

    StyledText finish() {
        // Drops the '\n' of a final </p>. For "<p>a</p><p>b</p>", the parse yields "a\n", then
        // "b\n" with no extra break before b, and this trims the result to "a\nb". Formats are
        // popped together with chars.
        if (m_trailingParagraphBreak && !m_out.chars.empty()) {
            m_out.chars.pop_back();
            m_out.formats.pop_back();
        }
        return std::move(m_out);
    }

  private:
    const CharFormat& current() const { return m_stack.back().second; }

    void lineBreak(const CharFormat& f) {
        m_out.append(U'\n', f);
        // Clearing the flag keeps a </p> break that is followed by <br>, because finish trims only
        // a paragraph break that is truly last.
        m_trailingParagraphBreak = false;
    }

    void close(const std::string& name) {
        // Searches from the innermost open tag outward and stops above the base entry. Resizing to
        // k closes the match and everything opened inside it; a name with no match changes
        // nothing.
        for (size_t k = m_stack.size(); k-- > 1;) {
            if (m_stack[k].first == name) {
                if (name == "p") {
                    // The break takes the closed paragraph's own format, not the format of a tag
                    // still open inside it.
                    m_out.append(U'\n', m_stack[k].second);
                    m_trailingParagraphBreak = true;
                }
                m_stack.resize(k);
                return;
            }
        }
    }

    std::vector<std::pair<std::string, CharFormat>> m_stack;
    StyledText m_out;
    bool m_trailingParagraphBreak = false;
};

} // namespace

StyledText parseHtmlText(const std::string& html, const CharFormat& base) {
    Reader reader(base);
    size_t textStart = 0;
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            ++i;
            continue;
        }
        // A comment without "-->" falls through to readTag, which rejects "<!", so the comment
        // stays text.
        if (html.compare(i, 4, "<!--") == 0) {
            size_t end = html.find("-->", i + 4);
            if (end != std::string::npos) {
                reader.text(html.substr(textStart, i - textStart));
                // Text before the comment is flushed, and the comment itself, including any tags
                // inside it, is skipped.
                i = textStart = end + 3;
                continue;
            }
        }
        Tag tag;
        size_t after = readTag(html, i, tag);
        if (after == std::string::npos) {
            ++i; // not a tag: the '<' stays in the text
            continue;
        }
        // The pending run still includes any rejected '<' seen since textStart.
        reader.text(html.substr(textStart, i - textStart));
        reader.tag(tag);
        i = textStart = after;
    }
    reader.text(html.substr(textStart));
    return reader.finish();
}

} // namespace platform
