/*
 * Tests URLLoader against a loopback HTTP server: a large binary POST, a GET with an empty answer,
 * failures that each end in one IO error, redirects that are refused, argument checks, a replaced
 * earlier transfer, and delivery through the host's frame loop. load() returns before any event.
 * Events arrive only when URLLoader::deliverCompletions runs, which pumpUntil calls in a loop, or
 * when a HeadlessHost steps a frame. Each test attaches an Outcome through watchedLoader, loads,
 * then pumps. The fixture restores a 30000 ms timeout after every test because one test shortens
 * it.
 */
#include "platform/net/URLLoader.h"
#include "platform/core/Errors.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/host/HeadlessHost.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace platform;
using testsupport::LoopbackHttpServer;

namespace {

// What one loader reported.
struct Outcome {
    // Counts rather than flags, so a second or mixed event shows up as a failure.
    int completions = 0;
    int errors = 0;
    std::string data;
    std::string errorText;
};

std::shared_ptr<URLLoader> watchedLoader(Outcome& outcome) {
    auto loader = URLLoader::create();
    URLLoader* raw = loader.get();
    // The raw pointer, not the shared_ptr, is captured, so the listener holds no ownership of the
    // loader.
    loader->addEventListener(Event::COMPLETE, listener(&outcome, [&outcome, raw](Event&) {
                                 ++outcome.completions;
                                 outcome.data = raw->data();
                             }));
    loader->addEventListener(IOErrorEvent::IO_ERROR,
                             listener<IOErrorEvent>(&outcome.errors, [&outcome](IOErrorEvent& e) {
                                 ++outcome.errors;
                                 outcome.errorText = e.text();
                             }));
    return loader;
}

// Pumps the network the way the frame loop does, for at most a minute: generous
// for a slow machine, short of a hang.
void pumpUntil(const Outcome& outcome) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Stops at the first event of either kind. At the deadline it returns quietly and the test's
    // assertions report the failure.
    while (outcome.completions + outcome.errors == 0 && std::chrono::steady_clock::now() < deadline) {
        URLLoader::deliverCompletions();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::shared_ptr<URLRequest> jpegPost(const std::string& url, const std::vector<uint8_t>& bytes) {
    auto request = URLRequest::create(url);
    request->setMethod(URLRequestMethod::POST);
    auto data = std::make_shared<ByteArray>();
    data->writeBytes(bytes.data(), bytes.size());
    request->setData(data);
    // The header name's case differs from what the server check looks up; the test expects one
    // Content-Type header with this value.
    request->requestHeaders().push_back(URLRequestHeader("Content-type", "application/octet-stream"));
    return request;
}

class URLLoaderTest : public ::testing::Test {
  protected:
    // Puts back the usual limit after the test that shortens it for a server that never answers.
    void TearDown() override { URLLoader::setTimeout(30000); }
};

} // namespace

TEST_F(URLLoaderTest, PostSendsTheWholeBodyWithItsHeaderAndCompletesWithTheAnswerUnchanged) {
    // The answer carries CRLF and trailing spaces, so any trimming of the data would show.
    LoopbackHttpServer server(200, "pic 7.jpg\r\n  ");
    std::vector<uint8_t> body(200000);
    for (size_t k = 0; k < body.size(); ++k)
        body[k] = static_cast<uint8_t>(k * 31 + 7); // includes NUL and 0xFF bytes
    Outcome outcome;
    auto loader = watchedLoader(outcome);
    loader->load(jpegPost(server.url("/up/snapshot.php"), body));
    pumpUntil(outcome);

    ASSERT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_EQ(outcome.data, "pic 7.jpg\r\n  ");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/up/snapshot.php");
    // Our header replaces the form type a POST would otherwise carry.
    EXPECT_EQ(requests[0].headerCount("Content-Type"), 1u);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(requests[0].body, body);
}

TEST_F(URLLoaderTest, GetAndEmptyAnswersComplete) {
    LoopbackHttpServer server(200, "");
    Outcome outcome;
    auto loader = watchedLoader(outcome);
    loader->load(URLRequest::create(server.url("/x")));
    pumpUntil(outcome);
    ASSERT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.data, "");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(URLLoaderTest, EveryFailureEndsInOneIOErrorAndNoCompletion) {
    LoopbackHttpServer notFound(404, "missing");
    LoopbackHttpServer broken(500, "oops");
    LoopbackHttpServer silent(200, "", true);
    uint16_t closedPort = 0;
    {
        // The server closes at the end of this block, leaving a port on which the test expects a
        // refused connection.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    struct Case {
        const char* what;
        std::string url;
        // Part of the error text that says why.
        std::string reason;
    };
    const Case cases[] = {
        {"status 404", notFound.url("/a"), "HTTP status 404"},
        {"status 500", broken.url("/a"), "HTTP status 500"},
        {"server that never answers", silent.url("/a"), "timed out"},
        {"refused connection", "http://127.0.0.1:" + std::to_string(closedPort) + "/a",
         "port " + std::to_string(closedPort)},
        {"file address", "file:///etc/hostname", "file"},
        {"not an address at all", "::::", "URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the silent server meets the short time limit; the others answer
        // within the usual one, however slow the machine.
        URLLoader::setTimeout(c.url == silent.url("/a") ? 300 : 30000);
        Outcome outcome;
        auto loader = watchedLoader(outcome);
        loader->load(jpegPost(c.url, {1, 2, 3}));
        pumpUntil(outcome);
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.completions, 0);
        // Every failure text carries the same "#2032" marker, and the case's reason as well.
        EXPECT_NE(outcome.errorText.find("#2032"), std::string::npos) << outcome.errorText;
        EXPECT_NE(outcome.errorText.find(c.reason), std::string::npos) << outcome.errorText;
        EXPECT_EQ(outcome.errorText.find('\n'), std::string::npos) << "one line";
        // After a failure the loader's data stays empty.
        EXPECT_EQ(loader->data(), "");
    }
}

TEST_F(URLLoaderTest, ARedirectIsNotFollowedAndEndsInAnIOErrorThatNamesTheStatus) {
    LoopbackHttpServer elsewhere(200, "taken");
    struct Case {
        int status;
        std::string location;
    };
    // Redirects to another port, another host, another scheme and a path on the same server; none
    // may be followed.
    const Case cases[] = {
        {307, elsewhere.url("/mivastro_filgetdibujo/snapshot.php")}, // another port
        {308, elsewhere.url("/x")},
        {302, "http://localhost:" + std::to_string(elsewhere.port()) + "/x"},  // another host
        {301, "https://127.0.0.1:" + std::to_string(elsewhere.port()) + "/x"}, // another scheme
        {307, "/same/server/other/path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " to " + c.location);
        LoopbackHttpServer redirecting(c.status, "");
        redirecting.setExtraHeaders("Location: " + c.location + "\r\n");
        Outcome outcome;
        auto loader = watchedLoader(outcome);
        loader->load(jpegPost(redirecting.url("/up"), {1, 2, 3}));
        pumpUntil(outcome);
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.completions, 0);
        EXPECT_NE(outcome.errorText.find("HTTP status " + std::to_string(c.status)), std::string::npos)
            << outcome.errorText;
        // The redirecting server saw exactly one request, so the loader did not follow even a
        // redirect back to itself.
        EXPECT_EQ(redirecting.requests().size(), 1u);
    }
    EXPECT_TRUE(elsewhere.requests().empty()) << "the body went to another server";
}

TEST_F(URLLoaderTest, RefusesRequestsItCannotSendSafely) {
    auto loader = URLLoader::create();
    // A null request, a PUT, and headers whose names or values hold line breaks, are empty or
    // contain a colon, all make load() throw ArgumentError.
    EXPECT_THROW(loader->load(nullptr), ArgumentError);
    auto put = URLRequest::create("http://127.0.0.1:9/");
    put->setMethod("PUT");
    EXPECT_THROW(loader->load(put), ArgumentError);
    for (const URLRequestHeader& header :
         {URLRequestHeader("X-A", "b\r\nX-Injected: 1"), URLRequestHeader("X\nB", "c"),
          URLRequestHeader("", "c"), URLRequestHeader("A:B", "c")}) {
        auto request = URLRequest::create("http://127.0.0.1:9/");
        request->requestHeaders().push_back(header);
        EXPECT_THROW(loader->load(request), ArgumentError) << header.name();
    }
}

TEST_F(URLLoaderTest, ALoaderNobodyKeepsStillDeliversItsEvent) {
    LoopbackHttpServer server(200, "ok");
    Outcome outcome;
    // The loader is a temporary the test never keeps; its completion must still arrive, so the
    // loader stays alive while it loads.
    watchedLoader(outcome)->load(URLRequest::create(server.url("/")));
    pumpUntil(outcome);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.data, "ok");
}

TEST_F(URLLoaderTest, LoadingAgainDropsTheEarlierTransfer) {
    LoopbackHttpServer slow(200, "", true);
    LoopbackHttpServer fast(200, "second");
    Outcome outcome;
    auto loader = watchedLoader(outcome);
    loader->load(URLRequest::create(slow.url("/")));
    // One pump while the slow transfer is still pending; the second load then replaces it, and
    // only "second" may complete, with no error from the first.
    URLLoader::deliverCompletions();
    loader->load(URLRequest::create(fast.url("/")));
    pumpUntil(outcome);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.errors, 0);
    EXPECT_EQ(outcome.data, "second");
}

TEST_F(URLLoaderTest, CompletionsArriveThroughTheFrameLoopBetweenFrames) {
    LoopbackHttpServer server(200, "framed");
    HeadlessHost host;
    Outcome outcome;
    auto loader = watchedLoader(outcome);
    loader->load(URLRequest::create(server.url("/")));
    // load() returns before anything is delivered; the event comes from a frame.
    EXPECT_EQ(outcome.completions, 0);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (outcome.completions == 0 && std::chrono::steady_clock::now() < deadline) {
        // Each step runs one frame, which is where the completion gets delivered.
        host.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_EQ(outcome.data, "framed");
}
