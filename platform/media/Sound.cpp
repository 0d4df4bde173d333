#include "platform/media/Sound.h"

#include "platform/media/AudioDevice.h"

#include <SDL_mixer.h>
#include <climits>

namespace platform {

Sound::Sound(std::shared_ptr<AudioDevice> device, Mix_Chunk* chunk)
    : m_device(std::move(device)), m_chunk(chunk) {}

Sound::~Sound() {
    // Freeing a chunk halts the channels still playing it; the device is
    // released after the chunk, as SDL_mixer needs it open to free the chunk.
    if (m_chunk) {
        Mix_FreeChunk(m_chunk);
    }
}

std::shared_ptr<Sound> Sound::create(const uint8_t* data, size_t size) {
    auto device = AudioDevice::acquire();
    Mix_Chunk* chunk = nullptr;
    if (device && data && size > 0 && size <= size_t(INT_MAX)) {
        SDL_RWops* stream = SDL_RWFromConstMem(data, int(size));
        // Mix_LoadWAV_RW closes the stream itself (freesrc = 1), also on failure.
        chunk = stream ? Mix_LoadWAV_RW(stream, 1) : nullptr;
    }
    if (!chunk) {
        // A silent sound holds no device, so a broken file does not keep audio open.
        device.reset();
    }
    return std::make_shared<Sound>(std::move(device), chunk);
}

double Sound::length() const {
    if (!m_chunk || m_device->frequency() <= 0 || m_device->bytesPerFrame() <= 0) {
        return 0;
    }
    double frames = double(m_chunk->alen) / m_device->bytesPerFrame();
    return frames * 1000.0 / m_device->frequency();
}

void Sound::play() {
    if (m_chunk) {
        Mix_PlayChannel(-1, m_chunk, 0);
    }
}

} // namespace platform
