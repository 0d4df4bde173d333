/*
 * Checks the HTML text reader, which turns a small HTML dialect into characters with one format
 * per character. Each case compares the decoded text, and every parse must give as many formats as
 * characters. Other tests check that tags and attributes set the format of the characters they
 * enclose, and that closing a tag closes those opened inside it. They also check that bad
 * attribute values leave the inherited format unchanged. A seeded random run joins broken
 * fragments and checks the reader's invariants on whatever comes out.
 */
#include "platform/text/HtmlText.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Re-encodes the parsed code points as UTF-8 so results can be compared with plain string
// literals.
std::string plain(const StyledText& t) {
    return encodeUtf8(t.chars);
}

} // namespace

TEST(HtmlText, ReadsTheTextOfTheDialect) {
    struct Case {
        const char* html;
        const char* text;
    };
    // The cases cover paragraphs and breaks becoming newlines, CR and CRLF becoming LF, entity
    // decoding, and unknown or broken entities kept as written. They also cover unknown tags
    // dropped with their text kept, a lone '<' or unclosed tag kept as text, comments removed and
    // stray closing tags ignored.
    const Case cases[] = {
        {"plain", "plain"},
        {"<p>one</p><p>two</p>", "one\ntwo"},
        {"<P ALIGN=\"CENTER\">one</P>", "one"},
        {"a<br>b<br/>c<BR />d", "a\nb\nc\nd"},
        {"<p>a</p><p></p>", "a\n"},
        {"line\r\nnext\rlast", "line\nnext\nlast"},
        {"&lt;b&gt; &amp; &quot;&apos; &#65;&#x42;&#X43;", "<b> & \"' ABC"},
        {"&nbsp;", "\u00A0"},
        {"&bogus; &#xD800; &#; & alone", "&bogus; &#xD800; &#; & alone"},
        {"<span class='x'>kept</span><textformat>too</textformat>", "kepttoo"},
        {"1 < 2 and 3 <4", "1 < 2 and 3 <4"},
        {"<font color='#ff0000'", "<font color='#ff0000'"},
        {"<a href=\"x\">unterminated <b>tags", "unterminated tags"},
        {"before<!-- note -->after", "beforeafter"},
        {"</b></p>stray closers", "stray closers"},
        {"<p>ñandú €</p>", "ñandú €"},
        {"", ""},
    };
    for (const Case& c : cases) {
        StyledText t = parseHtmlText(c.html, CharFormat{});
        EXPECT_EQ(plain(t), c.text) << c.html;
        // This invariant holds for every input, including the empty string, where both lists are
        // empty.
        EXPECT_EQ(t.formats.size(), t.chars.size()) << c.html;
    }
}

TEST(HtmlText, TagsSetTheLookOfTheirCharacters) {
    CharFormat base;
    base.font = "Base";
    base.size = 10;
    StyledText t =
        parseHtmlText("<p align='right'>n<b>b<i>bi</i></b><u>u</u>"
                      "<font face='Face' size='20' color='#00ff80'>f<font size='-5'>s</font></font>"
                      "<a href='http://example.org/' target='_blank'>l</a></p>",
                      base);
    ASSERT_EQ(plain(t), "nbbiufsl");
    const auto& f = t.formats;
    EXPECT_EQ(f[0].align, "right");
    EXPECT_FALSE(f[0].bold);
    EXPECT_TRUE(f[1].bold);
    EXPECT_FALSE(f[1].italic);
    EXPECT_TRUE(f[2].bold && f[2].italic && f[3].italic);
    EXPECT_TRUE(f[4].underline);
    EXPECT_FALSE(f[4].bold);
    EXPECT_EQ(f[5].font, "Face");
    EXPECT_EQ(f[5].size, 20);
    EXPECT_EQ(f[5].color, 0x00FF80u);
    // A relative size counts from the enclosing font: size -5 inside size 20 gives 15, while the
    // colour is inherited unchanged.
    EXPECT_EQ(f[6].size, 15);
    EXPECT_EQ(f[6].color, 0x00FF80u);
    EXPECT_EQ(f[7].url, "http://example.org/");
    EXPECT_EQ(f[7].target, "_blank");
    EXPECT_EQ(f[7].font, "Base");
    // The paragraph's right alignment applies to every character it holds, including those inside
    // nested tags.
    for (const CharFormat& c : f) {
        EXPECT_EQ(c.align, "right");
    }
}

TEST(HtmlText, ClosingATagClosesWhatWasOpenedInsideIt) {
    // Closing b while i is still open also ends i, so c and d carry neither style even though the
    // later close of i matches nothing.
    StyledText t = parseHtmlText("<b>a<i>b</b>c</i>d", CharFormat{});
    ASSERT_EQ(plain(t), "abcd");
    EXPECT_TRUE(t.formats[1].bold && t.formats[1].italic);
    EXPECT_FALSE(t.formats[2].bold || t.formats[2].italic);
    EXPECT_FALSE(t.formats[3].bold || t.formats[3].italic);
}

TEST(HtmlText, BadAttributeValuesLeaveTheLookAsItWas) {
    CharFormat base;
    base.size = 12;
    base.color = 0x123456;
    StyledText t = parseHtmlText("<font size='big' color='red'>a</font><font size='-20'>b</font>"
                                 "<p align='middle'>c</p>",
                                 base);
    ASSERT_EQ(plain(t), "ab\nc");
    // Unparseable size and colour values leave the base 12 and 0x123456 in place.
    EXPECT_EQ(t.formats[0].size, 12);
    EXPECT_EQ(t.formats[0].color, 0x123456u);
    // 12 - 20 = -8 is below 1, so the relative size is dropped and the base size stays.
    EXPECT_EQ(t.formats[1].size, 12) << "a relative size below 1 is ignored";
    // Index 3 is c, after a, b and the paragraph's newline; an unknown alignment falls back to
    // "left".
    EXPECT_EQ(t.formats[3].align, "left");
}

TEST(HtmlText, ArbitraryInputNeverBreaksTheReader) {
    // Fragments of tags, entities and broken UTF-8 in random order: the reader
    // must always return one format per character and never read out of bounds.
    const char* const pieces[] = {"<p",     ">",          "</p>",       "<b>",  "</b",  "<font size='+",
                                  "9'",     " color=#zz", "<a href=\"", "\">",  "&",    "&#x",
                                  "1F600;", "&lt",        ";",          "<!--", "-->",  "\xC3",
                                  "\xA9",   "\xF0\x9F",   "\n",         "\r",   "<br/", "/>",
                                  "x",      " ",          "'",          "\""};
    // A fixed-seed linear congruential generator keeps the 3000 rounds the same on every run. It
    // returns the high bits, which vary more than the low ones.
    uint32_t seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    for (int round = 0; round < 3000; ++round) {
        std::string html;
        // Each round joins 0 to 19 fragments, so empty input is covered as well.
        const int count = int(next() % 20);
        for (int i = 0; i < count; ++i) {
            html += pieces[next() % (sizeof(pieces) / sizeof(pieces[0]))];
        }
        StyledText t = parseHtmlText(html, CharFormat{});
        ASSERT_EQ(t.formats.size(), t.chars.size()) << html;
        for (char32_t c : t.chars) {
            // No carriage return may survive normalisation, and no decoded entity or UTF-8
            // sequence may yield a code point above the Unicode maximum.
            ASSERT_NE(c, U'\r') << html;
            ASSERT_LE(c, 0x10FFFFu) << html;
        }
    }
}
