#include "app/MainTimeline.h"
#include "app/Movie.h"
#include "app/UploadServer.h"
#include "platform/core/ByteArray.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/display/TimelineDefinition.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "platform/net/URLLoader.h"
#include "platform/net/navigateToURL.h"
#include "platform/text/TextField.h"
#include "tests/support/AppWalk.h"
#include "tests/support/LoopbackHttpServer.h"
#include "widgets/PushButton.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <thread>
#include <vector>

using app::MainTimeline;
using app::UploadServer;
using namespace platform;
using testsupport::LoopbackHttpServer;

namespace {

// How long a test waits for an answer that should come: only a hang takes this long.
constexpr std::chrono::seconds PATIENCE{60};

struct DecodedJpeg {
    bool ok = false;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
    uint32_t pixel(uint32_t x, uint32_t y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
    }
};

struct JpegErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
};

void onJpegError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(info->err)->escape, 1);
}

// Decodes with the system's libjpeg; ok is false for bytes it rejects.
DecodedJpeg decode(const std::vector<uint8_t>& bytes) {
    DecodedJpeg out;
    jpeg_decompress_struct info{};
    JpegErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onJpegError;
    jpeg_create_decompress(&info);
    if (setjmp(errors.escape)) {
        jpeg_destroy_decompress(&info);
        out.ok = false;
        return out;
    }
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    out.width = info.output_width;
    out.height = info.output_height;
    out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &out.rgb[static_cast<size_t>(info.output_scanline) * out.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    out.ok = true;
    return out;
}

// The paint screen of the real timeline in a headless host, its uploads going to
// a server on 127.0.0.1 and its browser replaced by a recorder.
class SnapshotUploadTest : public ::testing::Test {
  protected:
    void SetUp() override { openPaintScreen(MainTimeline::create(), 301, 351); }

    // Puts timeline on the stage and walks it to the paint screen by the title at
    // titleFrame and the menu at menuFrame, where its frame scripts stop it.
    void openPaintScreen(std::shared_ptr<MainTimeline> timeline, int32_t titleFrame, int32_t menuFrame) {
        previousHost = UploadServer::host();
        setUrlOpener([this](const std::string& url, const std::string& window) {
            opened.push_back(url);
            windows.push_back(window);
        });
        root = std::move(timeline);
        host.stage()->addChild(root);
        ASSERT_TRUE(testSupport::playTo(host, *root, titleFrame));
        click(root->jugarbt);
        ASSERT_TRUE(testSupport::playTo(host, *root, menuFrame, 60));
        click(root->btbrovela);
        ASSERT_EQ(root->currentLabel(), "brovela");
    }
    void TearDown() override {
        setUrlOpener({});
        UploadServer::setHost(previousHost);
        URLLoader::setTimeout(30000);
    }

    static void click(const std::shared_ptr<EventDispatcher>& target) {
        ASSERT_TRUE(target);
        target->dispatchEvent(MouseEvent::create(MouseEvent::CLICK));
    }

    // Runs frames until the upload has ended (the status text is cleared), for at
    // most a minute: generous for a slow machine, short of a hang.
    void runUntilIdle() {
        auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (root->info->text() != "" && std::chrono::steady_clock::now() < deadline) {
            host.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(root->info->text(), "");
    }

    HeadlessHost host;
    std::shared_ptr<MainTimeline> root;
    std::vector<std::string> opened;
    std::vector<std::string> windows;
    std::string previousHost;
};

} // namespace

TEST_F(SnapshotUploadTest, GuardarPostsTheTopOfTheScreenAsAJpegAndOpensTheNamedPage) {
    LoopbackHttpServer server(200, "dibujo 12.jpg\n ");
    ASSERT_TRUE(UploadServer::setHost(server.host()));
    host.pointerDown(100, 100);
    host.pointerMove(200, 100);
    host.pointerUp(200, 100);

    click(root->bt_snapshot);
    // The handler has returned; the answer is not in yet.
    EXPECT_DOUBLE_EQ(root->bt_snapshot->y(), 600);
    EXPECT_EQ(root->info->text(), "GUARDANDO...");
    EXPECT_TRUE(opened.empty());
    runUntilIdle();

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/mivastro_filgetdibujo/snapshot.php");
    EXPECT_EQ(requests[0].header("Content-type"), "application/octet-stream");
    DecodedJpeg picture = decode(requests[0].body);
    ASSERT_TRUE(picture.ok);
    EXPECT_EQ(picture.width, 320u);
    EXPECT_EQ(picture.height, 330u);
    auto channelsBelow = [](uint32_t rgb, uint32_t limit) {
        return (rgb >> 16) < limit && ((rgb >> 8) & 0xFF) < limit && (rgb & 0xFF) < limit;
    };
    EXPECT_TRUE(channelsBelow(picture.pixel(150, 100), 60)) << "the stroke";
    EXPECT_FALSE(channelsBelow(picture.pixel(150, 200), 200)) << "the white drawing area";

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://" + server.host() + "/mivastro_filgetdibujo/snapshots/dibujo 12.jpg\n ");
    EXPECT_EQ(windows[0], "_blank");
    EXPECT_DOUBLE_EQ(root->bt_snapshot->y(), 351);
}

TEST_F(SnapshotUploadTest, AnEmptyAnswerOpensTheFolderAndTheButtonComesBackBelowTheCanvas) {
    LoopbackHttpServer server(200, "");
    ASSERT_TRUE(UploadServer::setHost(server.host()));
    // After a page choice the drawing area holds only the 320-high canvas.
    click(root->bt3);
    click(root->bt_snapshot);
    runUntilIdle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "http://" + server.host() + "/mivastro_filgetdibujo/snapshots/");
    EXPECT_DOUBLE_EQ(root->bt_snapshot->y(), 350);
}

TEST_F(SnapshotUploadTest, FailedUploadsRestoreTheScreenOpenNothingAndSayWhyOnStderr) {
    LoopbackHttpServer broken(500, "oops");
    LoopbackHttpServer silent(200, "", true);
    uint16_t closedPort = 0;
    {
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    // Only the silent server meets the short time limit; the others answer
    // within the usual one, however slow the machine.
    struct Case {
        std::string server;
        std::string reason;
        double timeoutMilliseconds;
    };
    for (const Case& c :
         {Case{broken.host(), "HTTP status 500", 30000}, Case{silent.host(), "timed out", 300},
          Case{"127.0.0.1:" + std::to_string(closedPort), "port " + std::to_string(closedPort), 30000}}) {
        SCOPED_TRACE(c.server);
        URLLoader::setTimeout(c.timeoutMilliseconds);
        ASSERT_TRUE(UploadServer::setHost(c.server));
        click(root->bt_snapshot);
        EXPECT_EQ(root->info->text(), "GUARDANDO...");
        testing::internal::CaptureStderr();
        runUntilIdle();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_DOUBLE_EQ(root->bt_snapshot->y(), 351);
        EXPECT_TRUE(opened.empty());
        EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
}

TEST_F(SnapshotUploadTest, AnUploadThatEndsAfterALaterVisitRestoresThatVisitsButton) {
    LoopbackHttpServer server(200, "a");
    ASSERT_TRUE(UploadServer::setHost(server.host()));
    click(root->bt_snapshot);
    auto firstButton = root->bt_snapshot;
    click(root->menu);
    ASSERT_TRUE(testSupport::toMenu(host, *root));
    click(root->btbrovela);
    ASSERT_NE(root->bt_snapshot, firstButton);
    click(root->bt_snapshot);
    EXPECT_EQ(root->info->text(), "GUARDANDO...");
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (opened.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        host.step(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(opened.size(), 2u) << "each answer opens its own page";
    EXPECT_EQ(root->info->text(), "");
    EXPECT_DOUBLE_EQ(root->bt_snapshot->y(), 351);
}

TEST_F(SnapshotUploadTest, AnAnswerThatCannotReachTheBrowserWholeOpensNothingAndIsReported) {
    for (const std::string& answer : {std::string("dibujo\0.jpg", 11), std::string(200 * 1024, 'd')}) {
        SCOPED_TRACE(answer.size());
        LoopbackHttpServer server(200, answer);
        ASSERT_TRUE(UploadServer::setHost(server.host()));
        click(root->bt_snapshot);
        testing::internal::CaptureStderr();
        runUntilIdle();
        std::string said = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(opened.empty());
        EXPECT_DOUBLE_EQ(root->bt_snapshot->y(), 351);
        EXPECT_NE(said.find("cannot be opened"), std::string::npos) << said.substr(0, 200);
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    }
}

// An upload that ends after "MENU": the page still opens on an answer, but the
// button of the paint screen stays away from the title, the menu and the steam
// screen, which have none.
TEST_F(SnapshotUploadTest, AnUploadEndingOnAnotherScreenBringsNoButtonThere) {
    enum class Ending { answer, failure, timeout };
    struct Screen {
        const char* name;
        int32_t frame;
    };
    // From the paint screen (after an upload has started there) to the screen.
    auto leaveFor = [this](const Screen& screen) {
        click(root->menu);
        if (!testSupport::playTo(host, *root, 301))
            return false;
        if (screen.frame != 301 && !testSupport::toMenu(host, *root))
            return false;
        if (screen.frame == 353)
            click(root->btvao);
        return root->currentFrame() == screen.frame;
    };
    for (Ending ending : {Ending::answer, Ending::failure, Ending::timeout}) {
        for (Screen screen : {Screen{"title", 301}, Screen{"menu", 351}, Screen{"steam", 353}}) {
            SCOPED_TRACE(std::string(screen.name) + " after ending " + std::to_string(int(ending)));
            // A held server answers when released. A time limit cannot be held,
            // so a timeout that comes before the screen is reached, on a slow
            // machine, is tried again with a longer one.
            const std::vector<double> limits = ending == Ending::timeout
                                                   ? std::vector<double>{400, 1600, 6400, 25600}
                                                   : std::vector<double>{30000};
            for (size_t attempt = 0; attempt < limits.size(); ++attempt) {
                URLLoader::setTimeout(limits[attempt]);
                opened.clear();
                LoopbackHttpServer server(ending == Ending::failure ? 503 : 200, "late.jpg",
                                          ending == Ending::timeout, 120);
                server.hold();
                ASSERT_TRUE(UploadServer::setHost(server.host()));
                // Back to the paint screen from where the last case ended.
                if (root->currentFrame() == 353)
                    click(root->menu);
                if (root->currentFrame() == 301) {
                    ASSERT_TRUE(testSupport::toMenu(host, *root));
                }
                if (root->currentFrame() == 351)
                    click(root->btbrovela);
                ASSERT_EQ(root->currentFrame(), 352);
                click(root->bt_snapshot);
                auto button = root->bt_snapshot;
                testing::internal::CaptureStderr();
                const bool reached = leaveFor(screen);
                std::string said = testing::internal::GetCapturedStderr();
                ASSERT_TRUE(reached);
                if (!said.empty() && attempt + 1 < limits.size())
                    continue;
                ASSERT_EQ(said, "") << "the upload ended before the screen was reached";

                server.release();
                auto deadline = std::chrono::steady_clock::now() + PATIENCE;
                while (opened.empty() && said.empty() && std::chrono::steady_clock::now() < deadline) {
                    testing::internal::CaptureStderr();
                    host.step(1);
                    said += testing::internal::GetCapturedStderr();
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                const char* reasons[] = {"", "HTTP status 503", "timed out"};
                EXPECT_NE(said.find(reasons[int(ending)]), std::string::npos) << said;
                host.step(2);
                const size_t before = server.requests().size();
                EXPECT_EQ(before, 1u);
                EXPECT_EQ(opened.size(), ending == Ending::answer ? 1u : 0u);
                EXPECT_EQ(root->currentFrame(), screen.frame);
                EXPECT_EQ(root->bt_snapshot, button);
                EXPECT_DOUBLE_EQ(button->y(), 600) << "GUARDAR came back where there is none";
                // Pressing where the button would stand starts no upload.
                host.click(button->x() + 20, 351 + 10);
                host.step(3);
                EXPECT_EQ(server.requests().size(), before);
                EXPECT_EQ(opened.size(), ending == Ending::answer ? 1u : 0u);
                break;
            }
        }
    }
}

namespace {

// The main timeline with an empty frame put first: every frame's placements,
// labels, sounds and script come one frame later, so that the menu stands on
// 352, where the paint screen stands in the movie, and the paint screen on 353.
// An empty frame after the last keeps the paint screen as far from the end as
// it is in the movie.
std::shared_ptr<MainTimeline> mainTimelineOneFrameLater() {
    auto moved = std::make_shared<TimelineDefinition>(*app::Movie::embedded()->rootTimeline());
    moved->frameCount += 2;
    for (FrameLabel& label : moved->labels)
        ++label.frame;
    for (FrameSound& sound : moved->sounds)
        ++sound.frame;
    for (Placement& placement : moved->placements) {
        ++placement.from;
        ++placement.to;
        for (PlacementKey& key : placement.keys)
            ++key.frame;
    }
    auto timeline = MainTimeline::create(moved);
    MainTimeline* scripted = timeline.get();
    // The preloader's script stays on frame 1: it waits there, then plays on.
    timeline->addFrameScript(300, {});
    timeline->addFrameScript(301, [scripted] { scripted->frame301(); });
    timeline->addFrameScript(350, {});
    timeline->addFrameScript(351, [scripted] { scripted->frame351(); });
    timeline->addFrameScript(352, [scripted] { scripted->frame352(); });
    timeline->addFrameScript(353, [scripted] { scripted->frame353(); });
    return timeline;
}

class SnapshotUploadOneFrameLaterTest : public SnapshotUploadTest {
  protected:
    void SetUp() override {
        openPaintScreen(mainTimelineOneFrameLater(), 302, 352);
        ASSERT_EQ(root->currentFrame(), 353);
    }

    // Runs frames until the upload in flight has ended, by a page opened or a line
    // on stderr, for at most a minute; returns that line.
    std::string runUntilTheUploadEnds() {
        const size_t openedBefore = opened.size();
        std::string said;
        auto deadline = std::chrono::steady_clock::now() + PATIENCE;
        while (opened.size() == openedBefore && said.empty() && std::chrono::steady_clock::now() < deadline) {
            testing::internal::CaptureStderr();
            host.step(1);
            said += testing::internal::GetCapturedStderr();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(opened.size() > openedBefore || !said.empty()) << "the upload never ended";
        return said;
    }
};

} // namespace

TEST_F(SnapshotUploadOneFrameLaterTest, GuardarComesBackOnThePaintScreenWhicheverFrameItStandsOn) {
    LoopbackHttpServer answering(200, "dibujo.jpg");
    LoopbackHttpServer broken(503, "");
    for (const LoopbackHttpServer* server : {&answering, &broken}) {
        SCOPED_TRACE(server->host());
        ASSERT_TRUE(UploadServer::setHost(server->host()));
        click(root->bt_snapshot);
        ASSERT_DOUBLE_EQ(root->bt_snapshot->y(), 600);
        runUntilTheUploadEnds();
        EXPECT_DOUBLE_EQ(root->bt_snapshot->y(), 351);
        EXPECT_EQ(root->info->text(), "");
    }
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SnapshotUploadOneFrameLaterTest, GuardarStaysAwayFromTheMenuOnTheFrameThePaintScreenUsuallyHas) {
    LoopbackHttpServer server(200, "late.jpg");
    server.hold();
    ASSERT_TRUE(UploadServer::setHost(server.host()));
    click(root->bt_snapshot);
    auto button = root->bt_snapshot;
    click(root->menu);
    ASSERT_TRUE(testSupport::playTo(host, *root, 302));
    click(root->jugarbt);
    ASSERT_TRUE(testSupport::playTo(host, *root, 352, 60));

    server.release();
    EXPECT_EQ(runUntilTheUploadEnds(), "");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(root->currentFrame(), 352);
    EXPECT_DOUBLE_EQ(button->y(), 600) << "GUARDAR came back on the menu";
}

TEST(UploadServer, TakesOnlyPlainHostsAndBuildsTheFixedAddresses) {
    const std::string before = UploadServer::host();
    for (const char* bad : {"", "a b", "host/path", "user@host", "h\r\nX: 1"}) {
        EXPECT_FALSE(UploadServer::setHost(bad)) << bad;
        EXPECT_EQ(UploadServer::host(), before);
    }
    ASSERT_TRUE(UploadServer::setHost("example.test:8080"));
    EXPECT_EQ(UploadServer::uploadUrl(), "http://example.test:8080/mivastro_filgetdibujo/snapshot.php");
    EXPECT_EQ(UploadServer::snapshotUrl(" x "),
              "http://example.test:8080/mivastro_filgetdibujo/snapshots/ x ");
    UploadServer::setHost(before);
}
