// "GUARDAR": the top of the screen as a JPEG, posted to the upload server; the
// server's answer names the page that the browser then opens.

#include "app/MainTimeline.h"
#include "app/UploadServer.h"
#include "jpeg/JPGEncoder.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Stage.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/net/URLLoader.h"
#include "platform/net/navigateToURL.h"
#include "platform/text/TextField.h"
#include "widgets/PushButton.h"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace app {

namespace {

constexpr int32_t SNAPSHOT_WIDTH = 320;
constexpr int32_t SNAPSHOT_HEIGHT = 330;
constexpr double SNAPSHOT_QUALITY = 100;
// Below the stage, which ends at 480: the button can be neither seen nor pressed.
constexpr double UPLOADING_BUTTON_Y = 600;
// The paint screen's label, the only screen with a "GUARDAR" to bring back.
constexpr const char* PAINT_SCREEN_LABEL = "brovela";

// One line on standard error: what went wrong with the picture, and why. The
// reason may come from the network, so line breaks in it are flattened.
void reportUploadProblem(const char* what, std::string reason) {
    std::replace_if(
        reason.begin(), reason.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    std::fprintf(stderr, "brovela: %s: %s\n", what, reason.c_str());
}

} // namespace

void MainTimeline::saveSnapshot_handler(platform::Event&) {
    if (bt_snapshot)
        bt_snapshot->setY(UPLOADING_BUTTON_Y);
    if (info)
        info->setText("GUARDANDO...");
    std::shared_ptr<platform::ByteArray> bytes = createBytes();
    auto request = platform::URLRequest::create(UploadServer::uploadUrl());
    // Nothing keeps the loader but the runtime while it runs; we meet it again
    // only as the target of its event.
    auto loader = platform::URLLoader::create();
    loader->addEventListener(platform::Event::COMPLETE, platform::listener(this, &MainTimeline::onComplete));
    loader->addEventListener(platform::IOErrorEvent::IO_ERROR,
                             platform::listener(this, &MainTimeline::sendIOError));
    request->setMethod(platform::URLRequestMethod::POST);
    request->setData(bytes);
    request->requestHeaders().push_back(
        platform::URLRequestHeader("Content-type", "application/octet-stream"));
    loader->load(request);
}

std::shared_ptr<platform::ByteArray> MainTimeline::createBytes() {
    jpeg::JPGEncoder encoder(SNAPSHOT_QUALITY);
    return encoder.encode(*snapshotPicture());
}

std::shared_ptr<platform::BitmapData> MainTimeline::snapshotPicture() {
    auto snapshot = platform::BitmapData::create(SNAPSHOT_WIDTH, SNAPSHOT_HEIGHT, true, 0xFFFFFFFF);
    if (platform::Stage* owner = stage())
        snapshot->draw(*owner);
    return snapshot;
}

void MainTimeline::onComplete(platform::Event& event) {
    auto loader = event.targetAs<platform::URLLoader>();
    std::string answer = loader ? loader->data() : std::string();
    // The page opens whatever screen shows now. An answer that cannot reach the
    // browser whole (a NUL byte, too long for an argument) or a browser that
    // cannot start opens nothing; saying so beats a silent success.
    try {
        platform::navigateToURL(platform::URLRequest::create(UploadServer::snapshotUrl(answer)), "_blank");
    } catch (const std::exception& error) {
        reportUploadProblem("the saved picture's page cannot be opened", error.what());
    }
    restoreAfterUpload();
}

void MainTimeline::sendIOError(platform::IOErrorEvent& event) {
    // The child sees only the button come back; the reason is for the parent.
    reportUploadProblem("the picture could not be saved", event.text());
    restoreAfterUpload();
}

void MainTimeline::restoreAfterUpload() {
    // The fields still name the paint screen's button and drawing area after the
    // child has left it; bringing the button back elsewhere would put "GUARDAR"
    // on a screen that has none. A later visit builds its own button in place.
    if (currentLabel() != PAINT_SCREEN_LABEL)
        return;
    if (bt_snapshot)
        bt_snapshot->setY(belowWindowY());
    if (info)
        info->setText("");
}

} // namespace app
