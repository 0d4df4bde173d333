#include "app/MainTimeline.h"
#include "app/Movie.h"
#include "app/QuotedValue.h"
#include "app/UploadServer.h"
#include "assets/EmbeddedAssets.h"
#include "platform/display/Stage.h"
#include "platform/host/WindowHost.h"

#include <SDL.h>
#include <getopt.h>
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#ifndef BROVELA_VERSION
#define BROVELA_VERSION "unknown"
#endif

namespace {

constexpr const char* USAGE =
    "usage: brovela [OPTION]...\n"
    "A painting and colouring app for young children.\n"
    "\n"
    "  --fullscreen          start full screen (F11 switches between window and full screen)\n"
    "  --scale S             initial window size as a multiple of the 320 x 480 stage\n"
    "                        (0.25 to 8; default: the largest whole multiple that fits\n"
    "                        the screen comfortably; a window too large for the screen\n"
    "                        opens at the largest size that fits)\n"
    "  --frames N            quit after N frames (25 a second), for scripted runs\n"
    "  --upload-host HOST    server that takes the snapshots: a host name, an IPv4 address\n"
    "                        or a bracketed IPv6 address, with an optional :port;\n"
    "                        default $BROVELA_UPLOAD_HOST, else localhost\n"
    "  -h, --help            print this help and exit\n"
    "      --version         print the version and exit\n";

constexpr double MIN_SCALE = 0.25;
constexpr double MAX_SCALE = 8;
constexpr uint64_t MAX_FRAMES = 1'000'000'000'000;

// How a run that cannot start ends: the reason, a pointer to --help, status 2.
int refuse(const std::string& reason) {
    std::fprintf(stderr, "brovela: %s\nTry 'brovela --help' for the options.\n", reason.c_str());
    return 2;
}

bool allDigits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A plain decimal ("2", "1.5", ".5"), read whole: no sign, spaces, exponent, hex or "inf".
std::optional<double> readDecimal(std::string_view text) {
    size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    bool wholeOk = whole.empty() || allDigits(whole);
    bool fractionOk = point == std::string_view::npos || allDigits(fraction);
    if (text.empty() || !wholeOk || !fractionOk || (whole.empty() && fraction.empty()))
        return std::nullopt;
    return std::strtod(std::string(text).c_str(), nullptr);
}

std::string quoted(const char* text) {
    return app::quotedValue(text);
}

enum Option { FULLSCREEN = 256, SCALE, FRAMES, UPLOAD_HOST, VERSION };

const option LONG_OPTIONS[] = {
    {"fullscreen", no_argument, nullptr, FULLSCREEN},
    {"scale", required_argument, nullptr, SCALE},
    {"frames", required_argument, nullptr, FRAMES},
    {"upload-host", required_argument, nullptr, UPLOAD_HOST},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, VERSION},
    {nullptr, 0, nullptr, 0},
};

// The option that takes no value whose code is value, or null.
const option* optionWithValue(int value) {
    for (const option* entry = LONG_OPTIONS; entry->name; ++entry) {
        if (entry->val == value && entry->has_arg == no_argument)
            return entry;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    // Window-sized pixel buffers come and go as screens change. Once one is freed,
    // glibc raises its mmap threshold and serves the next ones from the heap, which
    // it rarely gives back; a fixed threshold returns each to the system when freed
    // (at scale 4 the paint screen then holds about 20 MB less).
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    platform::WindowHost::Options options;
    std::optional<std::string> uploadHost;

    opterr = 0; // we say what is wrong ourselves, in one line
    int index = 0;
    for (int option; (option = getopt_long(argc, argv, ":h", LONG_OPTIONS, &index)) != -1;) {
        switch (option) {
        case 'h':
            std::fputs(USAGE, stdout);
            return 0;
        case VERSION:
            std::printf("brovela %s\n", BROVELA_VERSION);
            return 0;
        case FULLSCREEN:
            options.fullscreen = true;
            break;
        case SCALE: {
            auto scale = readDecimal(optarg);
            if (!scale)
                return refuse("--scale must be a number between 0.25 and 8, got " + quoted(optarg));
            if (*scale < MIN_SCALE || *scale > MAX_SCALE)
                return refuse("--scale must be between 0.25 and 8, got " + std::string(optarg));
            options.scale = *scale;
            break;
        }
        case FRAMES: {
            bool valid = allDigits(optarg) && std::string_view(optarg).size() <= 13;
            uint64_t frames = valid ? std::strtoull(optarg, nullptr, 10) : 0;
            if (frames < 1 || frames > MAX_FRAMES)
                return refuse("--frames must be a whole number from 1 to 1000000000000, got " +
                              quoted(optarg));
            options.maxFrames = frames;
            break;
        }
        case UPLOAD_HOST: {
            std::string problem = app::UploadServer::checkHost(optarg);
            if (!problem.empty())
                return refuse("--upload-host: " + problem);
            uploadHost = optarg;
            break;
        }
        case ':':
            return refuse(std::string(argv[optind - 1]) + " needs a value");
        default:
            if (const struct option* given = optionWithValue(optopt))
                return refuse(std::string("--") + given->name + " takes no value, got " +
                              quoted(argv[optind - 1]));
            return refuse("unknown option " + quoted(argv[optind - 1]));
        }
    }
    if (optind < argc)
        return refuse("unexpected argument " + quoted(argv[optind]));
    // The environment's host counts only where the command line names none; a bad
    // one is refused rather than silently replaced.
    const char* fromEnvironment = std::getenv(app::UploadServer::ENVIRONMENT_VARIABLE);
    if (!uploadHost && fromEnvironment && *fromEnvironment) {
        std::string problem = app::UploadServer::checkHost(fromEnvironment);
        if (!problem.empty())
            return refuse(std::string(app::UploadServer::ENVIRONMENT_VARIABLE) + ": " + problem);
        uploadHost = fromEnvironment;
    }
    if (uploadHost)
        app::UploadServer::setHost(*uploadHost);

    auto stage = platform::Stage::create();
    // The launcher's icon, drawn from assets/icons/brovela.svg.
    if (auto png = assets::find("icons/brovela-128.png"))
        options.icon = app::Movie::decodePicture(*png);
    int status = 0;
    {
        platform::WindowHost host(stage, options);
        // The window first: its scale is known only once it is open (fitted to the
        // screen, or full screen), and the pictures are prepared for that scale.
        if (!host.open()) {
            status = 1;
        } else {
            app::Movie::setWindowScale(stage->contentsScaleFactor());
            // The movie's main timeline is the root display object, for the whole run.
            stage->setFrameRate(app::Movie::embedded()->frameRate());
            stage->addChild(app::MainTimeline::create());
            status = host.run();
        }
    }
    SDL_Quit();
    return status;
}
