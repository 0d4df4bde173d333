#include "platform/media/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

// Weak, so that the device closes when no sound needs it any more and the
// process does not carry an open device (and the driver's threads) to exit.
std::weak_ptr<AudioDevice>& currentDevice() {
    static std::weak_ptr<AudioDevice> device;
    return device;
}

int bytesPerSample(Uint16 format) {
    return SDL_AUDIO_BITSIZE(format) / 8;
}

// The audio driver asked for (SDL_AUDIODRIVER, "" for SDL's own choice).
std::string requestedDriver() {
    const char* name = std::getenv("SDL_AUDIODRIVER");
    return name ? name : "";
}

// The driver request with which opening the device failed, if it did: a
// machine without sound stays without it for the run, so the device is tried
// once and reported once (per driver asked for).
std::optional<std::string>& failedDriver() {
    static std::optional<std::string> driver;
    return driver;
}

// Runs open with the process's standard error sent to /dev/null. SDL offers no
// way to quiet the ALSA library, which prints a dozen lines of its own when it
// finds no device; what matters reaches the user through our one line instead.
template <typename Open> bool withoutLibraryNoise(Open open) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0)
        dup2(null, STDERR_FILENO);
    bool opened = open();
    if (saved >= 0 && null >= 0) {
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
    }
    if (null >= 0)
        close(null);
    if (saved >= 0)
        close(saved);
    return opened;
}

} // namespace

AudioDevice::AudioDevice(int frequency, int bytesPerFrame)
    : m_frequency(frequency), m_bytesPerFrame(bytesPerFrame) {}

AudioDevice::~AudioDevice() {
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioDevice> AudioDevice::acquire() {
    if (auto device = currentDevice().lock()) {
        return device;
    }
    if (failedDriver() == requestedDriver())
        return nullptr;
    bool opened = withoutLibraryNoise([] {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        return true;
    });
    if (!opened) {
        failedDriver() = requestedDriver();
        std::fputs("brovela: no sound device: playing silently\n", stderr);
        return nullptr;
    }
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    auto device = std::make_shared<AudioDevice>(frequency, bytesPerSample(format) * channels);
    currentDevice() = device;
    return device;
}

} // namespace platform
