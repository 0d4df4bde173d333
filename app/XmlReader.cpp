#include "app/XmlReader.h"

#include <cctype>

namespace app {

namespace {

class XmlReader {
  public:
    explicit XmlReader(std::string_view text) : m_text(text) {}

    std::unique_ptr<XmlElement> readDocument() {
        auto root = std::make_unique<XmlElement>();
        root->name = "#document";
        if (!readContent(*root, ""))
            return nullptr;
        return root;
    }

  private:
    bool startsWith(std::string_view prefix) const { return m_text.substr(m_pos, prefix.size()) == prefix; }

    bool skipPast(std::string_view marker) {
        size_t at = m_text.find(marker, m_pos);
        if (at == std::string_view::npos)
            return false;
        m_pos = at + marker.size();
        return true;
    }

    void skipSpace() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }

    std::string readName() {
        size_t start = m_pos;
        while (m_pos < m_text.size()) {
            char ch = m_text[m_pos];
            if (std::isspace(static_cast<unsigned char>(ch)) || ch == '=' || ch == '>' || ch == '/')
                break;
            ++m_pos;
        }
        return std::string(m_text.substr(start, m_pos - start));
    }

    static std::string decodeEntities(std::string_view raw) {
        std::string out;
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            size_t end = raw.find(';', i);
            if (end == std::string_view::npos) {
                out += raw[i];
                continue;
            }
            std::string_view entity = raw.substr(i + 1, end - i - 1);
            if (entity == "amp")
                out += '&';
            else if (entity == "lt")
                out += '<';
            else if (entity == "gt")
                out += '>';
            else if (entity == "quot")
                out += '"';
            else if (entity == "apos")
                out += '\'';
            else
                out += '?';
            i = end;
        }
        return out;
    }

    // Reads children of parent until the closing tag named closing ("" for the document's end).
    bool readContent(XmlElement& parent, const std::string& closing) {
        // Nesting is bounded so that hostile input cannot exhaust the stack.
        if (++m_depth > 256)
            return false;
        while (true) {
            size_t lt = m_text.find('<', m_pos);
            if (lt == std::string_view::npos) {
                --m_depth;
                return closing.empty();
            }
            m_pos = lt;
            if (startsWith("<!--")) {
                if (!skipPast("-->"))
                    return false;
            } else if (startsWith("<![CDATA[")) {
                if (!skipPast("]]>"))
                    return false;
            } else if (startsWith("<?") || startsWith("<!")) {
                if (!skipPast(">"))
                    return false;
            } else if (startsWith("</")) {
                m_pos += 2;
                std::string name = readName();
                if (!skipPast(">") || name != closing)
                    return false;
                --m_depth;
                return true;
            } else {
                ++m_pos;
                auto element = std::make_unique<XmlElement>();
                element->name = readName();
                if (element->name.empty())
                    return false;
                bool selfClosing = false;
                while (true) {
                    skipSpace();
                    if (m_pos >= m_text.size())
                        return false;
                    if (startsWith("/>")) {
                        m_pos += 2;
                        selfClosing = true;
                        break;
                    }
                    if (m_text[m_pos] == '>') {
                        ++m_pos;
                        break;
                    }
                    std::string key = readName();
                    skipSpace();
                    if (key.empty() || m_pos >= m_text.size() || m_text[m_pos] != '=')
                        return false;
                    ++m_pos;
                    skipSpace();
                    if (m_pos >= m_text.size() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
                        return false;
                    char quote = m_text[m_pos++];
                    size_t end = m_text.find(quote, m_pos);
                    if (end == std::string_view::npos)
                        return false;
                    element->attributes[key] = decodeEntities(m_text.substr(m_pos, end - m_pos));
                    m_pos = end + 1;
                }
                XmlElement& added = *element;
                parent.children.push_back(std::move(element));
                if (!selfClosing && !readContent(added, added.name))
                    return false;
            }
        }
    }

    std::string_view m_text;
    size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace

std::unique_ptr<XmlElement> readXmlDocument(std::string_view text) {
    return XmlReader(text).readDocument();
}

} // namespace app
