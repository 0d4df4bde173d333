#include "platform/net/navigateToURL.h"
#include "platform/core/Errors.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

// Small browser scripts in a temporary folder; each writes its arguments, one
// "[argument]" each, to a file named after it. BROWSER and PATH are restored
// afterwards.
class SystemBrowserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/navigateXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        saved("BROWSER", savedBrowser);
        saved("PATH", savedPath);
    }
    void TearDown() override {
        restore("BROWSER", savedBrowser);
        restore("PATH", savedPath);
        std::string cleanup = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cleanup.c_str()), 0);
    }

    // A script named name in the folder; returns its path.
    std::string script(const std::string& name) {
        std::string path = dir + "/" + name;
        std::ofstream out(path);
        out << "#!/bin/sh\nprintf '[%s]' \"$@\" > '" << dir << "/" << name << ".tmp' && mv '" << dir << "/"
            << name << ".tmp' '" << dir << "/" << name << ".args'\n";
        out.close();
        chmod(path.c_str(), 0755);
        return path;
    }

    // What the script wrote, waiting up to a minute (generous for a slow machine)
    // or the time given; empty if it never ran.
    std::optional<std::string> argumentsOf(const std::string& name, int waitMs = 60000) const {
        for (int waited = 0; waited <= waitMs; waited += 10) {
            std::ifstream in(dir + "/" + name + ".args");
            if (in) {
                std::stringstream text;
                text << in.rdbuf();
                return text.str();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

    static void saved(const char* name, std::optional<std::string>& into) {
        const char* value = std::getenv(name);
        into = value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::string dir;
    std::optional<std::string> savedBrowser;
    std::optional<std::string> savedPath;
};

} // namespace

TEST(NavigateToURL, RefusesAddressesThatCannotReachABrowserWhole) {
    bool opened = false;
    setUrlOpener([&](const std::string&, const std::string&) { opened = true; });
    EXPECT_THROW(navigateToURL(nullptr, "_blank"), ArgumentError);
    for (const std::string& url : {std::string(""), std::string("--help"), std::string("http://a/b\0c", 12),
                                   "http://a/" + std::string(131072, 'x')}) {
        EXPECT_THROW(navigateToURL(URLRequest::create(url), "_blank"), ArgumentError) << url.size();
    }
    EXPECT_FALSE(opened);
    // The longest address a program can be given still passes.
    navigateToURL(URLRequest::create("http://a/" + std::string(131071 - 9, 'x')), "_blank");
    EXPECT_TRUE(opened);
    setUrlOpener({});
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

TEST_F(SystemBrowserTest, FollowsTheBrowserConventionWithoutAShell) {
    // Shell text in the address must arrive as text, never run.
    const std::string url = "http://x/a b $(touch " + dir + "/owned);`id` 50%s %% *";
    script("first");
    script("second");
    struct Case {
        std::string setting;
        const char* runs;
        std::string arguments;
    };
    const Case cases[] = {
        {dir + "/first", "first", "[" + url + "]"},
        {dir + "/first --new-tab -x", "first", "[--new-tab][-x][" + url + "]"},
        {dir + "/first --url=%s 100%% %q", "first", "[--url=" + url + "][100%][%q]"},
        {dir + "/missing %s:" + dir + "/first %s:" + dir + "/second", "first", "[" + url + "]"},
        {" : :" + dir + "/second", "second", "[" + url + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("BROWSER", c.setting.c_str(), 1);
        navigateToURL(URLRequest::create(url), "_blank");
        EXPECT_EQ(argumentsOf(c.runs), c.arguments);
        std::remove((dir + "/" + c.runs + ".args").c_str());
    }
    EXPECT_FALSE(argumentsOf("second", 100)) << "a later command ran after one had started";
    EXPECT_NE(access((dir + "/owned").c_str(), F_OK), 0);
}

TEST_F(SystemBrowserTest, WithoutBrowserXdgOpenIsStarted) {
    script("xdg-open");
    // Ours comes first; the script itself needs mv from the system.
    setenv("PATH", (dir + ":/usr/bin:/bin").c_str(), 1);
    for (bool set : {false, true}) {
        if (set)
            setenv("BROWSER", "", 1);
        else
            unsetenv("BROWSER");
        navigateToURL(URLRequest::create("http://x/y z"), "_blank");
        EXPECT_EQ(argumentsOf("xdg-open"), "[http://x/y z]") << "BROWSER set: " << set;
        std::remove((dir + "/xdg-open.args").c_str());
    }
}

TEST_F(SystemBrowserTest, ABrowserThatCannotStartIsReportedAndNothingRuns) {
    script("browser.sh");
    const std::string tooLong = "http://x/" + std::string(131000, 'a');
    struct Case {
        std::string setting;
        std::string url;
        int code;
    };
    const Case cases[] = {
        // No shell expands the wildcard, so no program of that name exists.
        {dir + "/brow*", "http://x/", ENOENT},
        {dir + "/missing:" + dir, "http://x/", EACCES},
        // Whole alone, the address grows past what one argument may hold.
        {dir + "/browser.sh %s%s", tooLong, E2BIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        setenv("BROWSER", c.setting.c_str(), 1);
        try {
            navigateToURL(URLRequest::create(c.url), "_blank");
            ADD_FAILURE() << "no error";
        } catch (const std::system_error& error) {
            EXPECT_EQ(error.code().value(), c.code) << error.what();
        }
    }
    EXPECT_FALSE(argumentsOf("browser.sh", 200));
}

TEST_F(SystemBrowserTest, TheBrowserGetsOnlyStandardInputOutputAndError) {
    // Descriptors without close-on-exec, as a network library's socket pair and a
    // plain pipe are: none of them may reach the browser.
    int sockets[2];
    int pipeEnds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    ASSERT_EQ(pipe(pipeEnds), 0);
    // ls lists its own descriptors: the three standard ones and the one it reads
    // the folder with, the lowest free, so any inherited descriptor shows as more.
    std::string path = dir + "/fds";
    std::ofstream out(path);
    out << "#!/bin/sh\nexec ls /proc/self/fd > '" << dir << "/fds.tmp'\n";
    out.close();
    chmod(path.c_str(), 0755);
    setenv("BROWSER", path.c_str(), 1);
    navigateToURL(URLRequest::create("http://x/"), "_blank");
    std::string listed;
    for (int waited = 0; waited <= 5000 && listed.find('3') == std::string::npos; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(dir + "/fds.tmp");
        std::stringstream text;
        text << in.rdbuf();
        listed = text.str();
    }
    EXPECT_EQ(listed, "0\n1\n2\n3\n");
    for (int fd : {sockets[0], sockets[1], pipeEnds[0], pipeEnds[1]})
        close(fd);
}
