#include "platform/media/AudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdio>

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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "brovela: no audio (%s); sounds are silent\n", SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::fprintf(stderr, "brovela: no audio device (%s); sounds are silent\n", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
