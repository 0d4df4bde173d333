#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One element of an XML document: its name, its attributes and its child
// elements. Text content, comments and declarations are not kept.
struct XmlElement {
    std::string name;
    std::map<std::string, std::string> attributes;
    std::vector<std::unique_ptr<XmlElement>> children;

    const std::string* attribute(const std::string& key) const {
        auto it = attributes.find(key);
        return it == attributes.end() ? nullptr : &it->second;
    }
};

// Reads a whole XML document into a tree under a root named "#document".
// Returns null for text that is not well formed; nesting deeper than 256
// levels counts as not well formed, so hostile input cannot exhaust the stack.
std::unique_ptr<XmlElement> readXmlDocument(std::string_view text);

} // namespace app
