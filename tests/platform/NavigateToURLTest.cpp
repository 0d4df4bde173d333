#include "platform/net/navigateToURL.h"
#include "platform/core/Errors.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform;

TEST(NavigateToURL, RefusesMissingAndOptionLikeAddresses) {
    EXPECT_THROW(navigateToURL(nullptr, "_blank"), ArgumentError);
    EXPECT_THROW(navigateToURL(URLRequest::create(""), "_blank"), ArgumentError);
    EXPECT_THROW(navigateToURL(URLRequest::create("--help"), "_blank"), ArgumentError);
}

TEST(NavigateToURL, PassesTheAddressToTheOpener) {
    std::string seenUrl;
    std::string seenWindow;
    setUrlOpener([&](const std::string& url, const std::string& window) {
        seenUrl = url;
        seenWindow = window;
    });
    navigateToURL(URLRequest::create("http://example.org/a b?c=1&d='2'"), "_blank");
    setUrlOpener({});
    EXPECT_EQ(seenUrl, "http://example.org/a b?c=1&d='2'");
    EXPECT_EQ(seenWindow, "_blank");
}

TEST(NavigateToURL, StartsTheBrowserFromTheEnvironmentWithTheAddressAsOneArgument) {
    char dir[] = "/tmp/navigateXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string browser = std::string(dir) + "/browser";
    const std::string out = std::string(dir) + "/out";
    {
        std::ofstream script(browser);
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > " << out << ".tmp && mv " << out << ".tmp "
               << out << "\n";
    }
    ASSERT_EQ(chmod(browser.c_str(), 0755), 0);
    const char* previous = std::getenv("BROWSER");
    std::string saved = previous ? previous : "";
    setenv("BROWSER", browser.c_str(), 1);

    // Shell text in the address must arrive as text, never run.
    navigateToURL(URLRequest::create("http://x/$(touch " + std::string(dir) + "/owned);`id`"), "_blank");

    std::string got;
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        got = ss.str();
        if (got.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (previous) {
        setenv("BROWSER", saved.c_str(), 1);
    } else {
        unsetenv("BROWSER");
    }
    EXPECT_EQ(got, "1|http://x/$(touch " + std::string(dir) + "/owned);`id`");
    EXPECT_NE(access((std::string(dir) + "/owned").c_str(), F_OK), 0);
    std::remove(out.c_str());
    std::remove(browser.c_str());
    rmdir(dir);
}
