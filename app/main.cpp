#include "app/MainTimeline.h"
#include "app/Movie.h"
#include "app/UploadServer.h"
#include "platform/display/Stage.h"
#include "platform/host/WindowHost.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void printUsage() {
    std::fputs(
        "usage: brovela [--scale S] [--frames N] [--upload-host HOST]\n"
        "  --scale S           initial window size as a multiple of the 320 x 480 stage (0.25 to 8, default "
        "1)\n"
        "  --frames N          quit after N frames (25 a second)\n"
        "  --upload-host HOST  server that takes the snapshots, as name or address with an optional :port;\n"
        "                      default $BROVELA_UPLOAD_HOST, else localhost\n",
        stderr);
}

bool parseNumber(const char* text, double& out) {
    char* end = nullptr;
    out = std::strtod(text, &end);
    return end != text && *end == '\0';
}

} // namespace

int main(int argc, char** argv) {
    platform::WindowHost::Options options;
    app::UploadServer::setHostFromEnvironment();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        double value = 0;
        if (arg == "--help" || arg == "-h") {
            printUsage();
            return 0;
        }
        if (arg == "--upload-host" && i + 1 < argc && app::UploadServer::setHost(argv[i + 1])) {
            ++i;
            continue;
        }
        if ((arg == "--scale" || arg == "--frames") && i + 1 < argc && parseNumber(argv[i + 1], value)) {
            ++i;
            if (arg == "--scale" && value >= 0.25 && value <= 8) {
                options.scale = value;
                continue;
            }
            if (arg == "--frames" && value >= 1 && value <= 1e12 && value == double(uint64_t(value))) {
                options.maxFrames = uint64_t(value);
                continue;
            }
        }
        std::fprintf(stderr, "brovela: bad option %s\n", arg.c_str());
        printUsage();
        return 2;
    }

    auto stage = platform::Stage::create();
    // The movie's main timeline is the root display object, for the whole run.
    stage->setFrameRate(app::Movie::embedded()->frameRate());
    stage->addChild(app::MainTimeline::create());

    int status = 0;
    {
        platform::WindowHost host(stage, options);
        status = host.run();
    }
    SDL_Quit();
    return status;
}
