/*
 * Checks TextRestriction's patterns from a table. Each case gives a pattern, characters it must
 * allow and characters it must refuse. The cases cover no pattern, which allows everything, an
 * empty one, which allows nothing, lists and ranges, a reversed range, exclusion with "^",
 * backslash escapes, a "-" taken literally at either end, and non-ASCII characters.
 */
#include "platform/text/TextRestriction.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(TextRestriction, PatternsAllowAndExcludeTheCharactersTheyName) {
    struct Case {
        std::optional<std::string> pattern;
        const char32_t* allowed;
        const char32_t* refused;
    };
    const Case cases[] = {
        {std::nullopt, U"aZ9 -^\\ñ", U""},
        {"", U"", U"aZ9 "},
        {"0123456789ABCDEFabcdef", U"09AFaf", U"GgxX -"},
        {"A-Z", U"AMZ", U"az@["},
        {"z-a", U"amz", U"A"},
        {"A-Z^Q", U"APR", U"Qq"},
        {"^0-9", U"a ñ-", U"059"},
        {"^a-z^b", U"A1", U"ab"}, // '^' switches back to listing, which adds nothing to "everything"
        {"a\\-z", U"a-z", U"bm"},
        {"\\^\\\\", U"^\\", U"a"},
        {"-a", U"-a", U"b"},
        {"a-", U"a-", U"b"},
        {"ñáéíóú", U"ñú", U"nu"},
    };
    for (const Case& c : cases) {
        TextRestriction r(c.pattern);
        // Names the pattern in failure messages, with null shown apart from an empty string.
        const std::string name = c.pattern ? "\"" + *c.pattern + "\"" : "null";
        for (const char32_t* p = c.allowed; *p; ++p) {
            EXPECT_TRUE(r.allows(*p)) << name << " should allow U+" << std::hex << uint32_t(*p);
        }
        for (const char32_t* p = c.refused; *p; ++p) {
            EXPECT_FALSE(r.allows(*p)) << name << " should refuse U+" << std::hex << uint32_t(*p);
        }
    }
}
