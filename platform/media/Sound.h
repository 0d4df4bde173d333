#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct Mix_Chunk;

namespace platform {

class AudioDevice;

// An event sound: decoded once from the bytes of a sound file (WAV, Ogg Vorbis
// or MP3, whatever SDL_mixer reads) and played from its start, once, each time
// play() is called. Several plays of one sound overlap.
//
// Sound is optional equipment: on a machine without an audio device, or with
// bytes that do not decode, the sound is silent (length() is 0) and play() does
// nothing. The audio device opens with the first sound and closes when the last
// one is gone.
class Sound {
  public:
    static std::shared_ptr<Sound> create(const uint8_t* data, size_t size);

    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    // Duration in milliseconds; 0 for a silent sound.
    double length() const;
    // Starts the sound on a free mixer channel. When every channel is busy the
    // sound is dropped rather than cutting off another one.
    void play();

    // Used by create(); call create() instead.
    Sound(std::shared_ptr<AudioDevice> device, Mix_Chunk* chunk);

  private:
    std::shared_ptr<AudioDevice> m_device;
    Mix_Chunk* m_chunk = nullptr;
};

} // namespace platform
