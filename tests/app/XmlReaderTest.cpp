/*
 * Checks readXmlDocument. It returns a tree of elements with names, attributes and children, or
 * nullptr unless the text is exactly one well-formed document. The cases cover predefined, numeric
 * and internal-DTD entity references, a range of malformed inputs, and a limit on nesting depth.
 */
#include "app/XmlReader.h"

#include <gtest/gtest.h>

#include <string>

using app::readXmlDocument;

namespace {

// The value of attribute a of the document's root element.
std::string rootAttribute(const std::string& text) {
    auto document = readXmlDocument(text);
    EXPECT_NE(document, nullptr) << text;
    if (!document || document->children.empty())
        return "<none>";
    const std::string* value = document->children.front()->attribute("a");
    return value ? *value : "<none>";
}

} // namespace

TEST(XmlReader, DecodesEveryKindOfReference) {
    struct Case {
        const char* text;
        const char* value;
    };
    // Numeric references are written out as UTF-8, so &#xF1; and &#241; each become the same two
    // bytes. An entity declared in the internal subset may itself contain a reference.
    const Case cases[] = {
        {"<r a='&lt;&amp;&gt;&quot;&apos;'/>", "<&>\"'"},
        {"<r a='&#65;&#x42;'/>", "AB"},
        {"<r a='ni&#xF1;o'/>", "ni\xC3\xB1o"},
        {"<!DOCTYPE r [<!ENTITY pais 'Espa&#241;a'>]><r a='&pais;'/>", "Espa\xC3\xB1"
                                                                       "a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rootAttribute(c.text), c.value) << c.text;
}

TEST(XmlReader, RefusesWhatIsNotOneWellFormedDocument) {
    // Each of these is refused: two roots, a mismatched end tag, a duplicate attribute, an
    // undeclared entity, a truncated tag, the character reference zero, and bare text.
    for (const char* text :
         {"", "<a/><b/>", "<a></b>", "<a b='1' b='2'/>", "<a>&unknown;</a>", "<a", "<a>&#0;</a>", "text"})
        EXPECT_EQ(readXmlDocument(text), nullptr) << text;
}

TEST(XmlReader, KeepsTheTreeAndBoundsItsDepth) {
    // The declaration, the comment and the CDATA section add no element children, so the document
    // has one root and svg has exactly g and rect.
    auto document = readXmlDocument("<?xml version='1.0'?><!-- c --><svg w='1'><g><path d='M0 0'/></g>"
                                    "<![CDATA[<not/>]]><rect/></svg>");
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(document->children.size(), 1u);
    const auto& svg = *document->children.front();
    EXPECT_EQ(svg.name, "svg");
    ASSERT_EQ(svg.children.size(), 2u);
    EXPECT_EQ(svg.children[0]->children.front()->name, "path");
    EXPECT_EQ(svg.children[1]->name, "rect");

    // Three hundred nested g elements are well formed but still refused, so the depth limit lies
    // below 300.
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += "<g>";
    for (int i = 0; i < 300; ++i)
        deep += "</g>";
    EXPECT_EQ(readXmlDocument(deep), nullptr);
}
