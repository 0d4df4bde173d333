/*
 * Checks how UploadServer judges an upload host. checkHost returns an empty string for an
 * acceptable host and a short, one-line reason for anything else. setHost refuses every value that
 * checkHost refuses and leaves host() unchanged. The accepted forms are names, dotted-quad IPv4
 * and bracketed IPv6, each with an optional port. Values are refused if they are URLs, other
 * numeric spellings, values with spaces or control characters, or values that are empty or too
 * long.
 */
#include "app/UploadServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using app::UploadServer;

// The longest cases probe the length limits: a 63-character label is still accepted. The last
// entry is 63 + 1 + 63 + 1 + 63 + 1 + 61 = 253 characters in all.
TEST(UploadHost, TakesNamesAddressesAndPorts) {
    for (const std::string& good :
         std::vector<std::string>{"localhost", "example.org", "a-b.example.org:8080", "127.0.0.1",
                                  "127.0.0.1:1", "localhost:65535", "[::1]", "[::1]:65535",
                                  "[2001:db8::7]:80", "x1.y2", std::string(63, 'a') + ".org",
                                  std::string(63, 'a') + "." + std::string(63, 'b') + "." +
                                      std::string(63, 'c') + "." + std::string(61, 'd')})
        EXPECT_EQ(UploadServer::checkHost(good), "") << good;
}

// Ports must lie in 1..65535, so 0, 65536 and 100000 fail. An IPv6 address must be bracketed, so a
// bare "::1" fails. A label of 64 characters fails just like an underscore or a leading or
// trailing hyphen.
TEST(UploadHost, RefusesEverythingElseWithAReason) {
    // The stored host is taken once before the loop, so each refused setHost can be shown to leave
    // it exactly as it was.
    const std::string before = UploadServer::host();
    for (const std::string& bad : std::vector<std::string>{"",
                                                           "[",
                                                           "[::1",
                                                           "[::1]x",
                                                           "[nothost]",
                                                           ":::::",
                                                           "::1",
                                                           "127.0.0.1:99999",
                                                           "127.0.0.1:65536",
                                                           "localhost:65536",
                                                           "[::1]:65536",
                                                           "host:100000",
                                                           "127.0.0.1:0",
                                                           ":-1",
                                                           ":80",
                                                           ":80:80",
                                                           "host:",
                                                           "host:8o",
                                                           "host: 80",
                                                           " host",
                                                           "a b",
                                                           "host/path",
                                                           "user@host",
                                                           "h\r\nX: 1",
                                                           "under_score",
                                                           "-lead.org",
                                                           "trail-.org",
                                                           "a..b",
                                                           ".org",
                                                           "999.1.1.1",
                                                           "1.2.3",
                                                           std::string(64, 'a') + ".org",
                                                           std::string(100000, 'a')}) {
        std::string reason = UploadServer::checkHost(bad);
        EXPECT_NE(reason, "") << bad;
        // The 100000-character case makes this bound meaningful: the reason may quote only part of
        // an overlong value.
        EXPECT_LT(reason.size(), 200u) << "a long value is not echoed whole";
        // setHost must reject the same values as checkHost, and a failed call must not partly
        // change the stored host.
        EXPECT_FALSE(UploadServer::setHost(bad)) << bad;
        EXPECT_EQ(UploadServer::host(), before);
    }
}

// Reasons are matched by substring, so only the quoted part must appear. The rest of the wording
// can differ.
TEST(UploadHost, SaysWhatIsWrongInOneLine) {
    struct Case {
        std::string value;
        std::string reason;
    };
    const Case cases[] = {
        // A numeric host is a dotted quad; the other forms resolvers take are refused.
        {"0x7f000001", "a host name cannot be all digits and dots or begin with 0x"},
        {"0X7F.0.0.1:80", "a host name cannot be all digits and dots or begin with 0x"},
        {"0X7f000001", "a host name cannot be all digits and dots or begin with 0x"},
        {"0Xa:80", "a host name cannot be all digits and dots or begin with 0x"},
        {"2130706433", "a host name cannot be all digits and dots or begin with 0x"},
        {"127.1", "a host name cannot be all digits and dots or begin with 0x"},
        {"0177.0.0.1", "a host name cannot be all digits and dots or begin with 0x"},
        {"http://x", "\"http://x\" is an address (URL), not a host"},
        {"https://example.org:8080/", "is an address (URL), not a host"},
        // Control characters are shown escaped, so the reason stays one line.
        {"a\nb", "\"a\\nb\" is not a host name"},
        {"a\x1b[2Jb", "\"a\\x1b[2Jb\" is not a host name"},
    };
    for (const Case& c : cases) {
        std::string reason = UploadServer::checkHost(c.value);
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.value << ": " << reason;
        // Raw CR, LF and ESC must never reach the reason. That is why the expected texts above
        // hold the escaped spellings "\\n" and "\\x1b" instead.
        EXPECT_EQ(reason.find_first_of("\r\n\x1b"), std::string::npos) << reason;
    }
}
