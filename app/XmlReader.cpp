#include "app/XmlReader.h"

#include <expat.h>

#include <climits>
#include <vector>

namespace app {

namespace {

// Nesting is bounded so that hostile input cannot make the tree, or the walks
// over it that recurse, exhaust the stack.
constexpr size_t MAX_DEPTH = 256;

// Builds the element tree from expat's callbacks; expat does the parsing, the
// entity and character references, and the well-formedness checks (one root,
// matching tags, a DOCTYPE's internal subset).
struct TreeBuilder {
    XML_Parser parser = nullptr;
    std::vector<XmlElement*> open;
    bool tooDeep = false;

    static void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& self = *static_cast<TreeBuilder*>(data);
        if (self.open.size() > MAX_DEPTH) {
            self.tooDeep = true;
            XML_StopParser(self.parser, XML_FALSE);
            return;
        }
        auto element = std::make_unique<XmlElement>();
        element->name = name;
        for (size_t i = 0; attributes[i]; i += 2)
            element->attributes[attributes[i]] = attributes[i + 1];
        XmlElement& added = *element;
        self.open.back()->children.push_back(std::move(element));
        self.open.push_back(&added);
    }

    static void onEnd(void* data, const XML_Char*) {
        auto& self = *static_cast<TreeBuilder*>(data);
        self.open.pop_back();
    }
};

} // namespace

std::unique_ptr<XmlElement> readXmlDocument(std::string_view text) {
    if (text.size() > size_t(INT_MAX))
        return nullptr;
    auto root = std::make_unique<XmlElement>();
    root->name = "#document";

    std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate("UTF-8"),
                                                                        &XML_ParserFree);
    if (!parser)
        return nullptr;
    TreeBuilder builder;
    builder.parser = parser.get();
    builder.open.push_back(root.get());
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), &TreeBuilder::onStart, &TreeBuilder::onEnd);
    // Our documents are self-contained: nothing outside them is ever read.
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);

    if (XML_Parse(parser.get(), text.data(), int(text.size()), XML_TRUE) != XML_STATUS_OK || builder.tooDeep)
        return nullptr;
    return root;
}

} // namespace app
