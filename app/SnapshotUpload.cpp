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

namespace app {

namespace {

constexpr int32_t SNAPSHOT_WIDTH = 320;
constexpr int32_t SNAPSHOT_HEIGHT = 330;
constexpr double SNAPSHOT_QUALITY = 100;
// Below the stage, which ends at 480: the button can be neither seen nor pressed.
constexpr double UPLOADING_BUTTON_Y = 600;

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
    auto snapshot = platform::BitmapData::create(SNAPSHOT_WIDTH, SNAPSHOT_HEIGHT, true, 0xFFFFFFFF);
    if (platform::Stage* owner = stage())
        snapshot->draw(*owner);
    jpeg::JPGEncoder encoder(SNAPSHOT_QUALITY);
    return encoder.encode(*snapshot);
}

void MainTimeline::onComplete(platform::Event& event) {
    auto loader = event.targetAs<platform::URLLoader>();
    std::string answer = loader ? loader->data() : std::string();
    platform::navigateToURL(platform::URLRequest::create(UploadServer::snapshotUrl(answer)), "_blank");
    restoreAfterUpload();
}

void MainTimeline::sendIOError(platform::IOErrorEvent&) {
    restoreAfterUpload();
}

void MainTimeline::restoreAfterUpload() {
    if (bt_snapshot)
        bt_snapshot->setY(belowWindowY());
    if (info)
        info->setText("");
}

} // namespace app
