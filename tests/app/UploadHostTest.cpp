#include "app/UploadServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using app::UploadServer;

TEST(UploadHost, TakesNamesAddressesAndPorts) {
    for (const std::string& good : std::vector<std::string>{
             "localhost", "example.org", "a-b.example.org:8080", "127.0.0.1", "127.0.0.1:1", "[::1]",
             "[::1]:65535", "[2001:db8::7]:80", "x1.y2", std::string(63, 'a') + ".org",
             std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') + "." +
                 std::string(61, 'd')})
        EXPECT_EQ(UploadServer::checkHost(good), "") << good;
}

TEST(UploadHost, RefusesEverythingElseWithAReason) {
    const std::string before = UploadServer::host();
    for (const std::string& bad : std::vector<std::string>{"",
                                                           "[",
                                                           "[::1",
                                                           "[::1]x",
                                                           "[nothost]",
                                                           ":::::",
                                                           "::1",
                                                           "127.0.0.1:99999",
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
        EXPECT_LT(reason.size(), 200u) << "a long value is not echoed whole";
        EXPECT_FALSE(UploadServer::setHost(bad)) << bad;
        EXPECT_EQ(UploadServer::host(), before);
    }
}
