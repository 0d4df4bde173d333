#include "app/QuotedValue.h"

#include <gtest/gtest.h>

#include <string>

using app::quotedValue;

// Printable characters (the space and the tilde included) and UTF-8 letters
// are shown as they are; the controls below the space and DEL are escaped, so
// the message stays one line and cannot steer the terminal.
TEST(QuotedValue, ShowsPrintableCharactersAndEscapesControls) {
    struct Case {
        std::string value;
        std::string shown;
    };
    const Case cases[] = {
        {"a b", "\"a b\""},
        {"~", "\"~\""},
        {" ", "\" \""},
        {"!", "\"!\""},
        {std::string("a\0b", 3), "\"a\\x00b\""},
        {"\x1f", "\"\\x1f\""},
        {"\x7f", "\"\\x7f\""},
        {"\x1b[2J", "\"\\x1b[2J\""},
        {"a\nb\r\t", "\"a\\nb\\r\\t\""},
        {"say \"hi\" \\", "\"say \\\"hi\\\" \\\\\""},
        {"\xc3\xb1", "\"\xc3\xb1\""},
        {"", "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quotedValue(c.value), c.shown) << c.shown;
}

// A value is cut only when it is longer than the shown length: then the
// characters shown end in "..." and its whole length follows the quotes.
TEST(QuotedValue, CutsOnlyAValueLongerThanTheShownLength) {
    struct Case {
        size_t length;
        size_t shown;
        std::string expected;
    };
    const Case cases[] = {
        {39, 40, "\"" + std::string(39, 'x') + "\""},
        {40, 40, "\"" + std::string(40, 'x') + "\""},
        {41, 40, "\"" + std::string(40, 'x') + "...\" (41 characters)"},
        {100000, 40, "\"" + std::string(40, 'x') + "...\" (100000 characters)"},
        {3, 3, "\"xxx\""},
        {4, 3, "\"xxx...\" (4 characters)"},
    };
    for (const Case& c : cases) {
        const std::string value(c.length, 'x');
        EXPECT_EQ(c.shown == 40 ? quotedValue(value) : quotedValue(value, c.shown), c.expected)
            << c.length << " characters, " << c.shown << " shown";
    }
}
