#pragma once

#include <memory>

namespace platform {

// The process's one open audio output, shared by every Sound. It is opened on
// demand and closed when the last holder lets go, so a program that never
// plays a sound never touches the audio system.
class AudioDevice {
  public:
    // The open device, or nullptr when there is no usable audio output (no
    // device, no driver, or SDL_AUDIODRIVER names one that does not work).
    // The device is tried once per run: after a failure, reported in one line
    // on standard error, every later call returns nullptr at once.
    static std::shared_ptr<AudioDevice> acquire();

    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Output format, for turning a decoded length into time.
    int frequency() const { return m_frequency; }
    int bytesPerFrame() const { return m_bytesPerFrame; }

    // Used by acquire(); call acquire() instead.
    AudioDevice(int frequency, int bytesPerFrame);

  private:
    int m_frequency = 0;
    int m_bytesPerFrame = 0;
};

} // namespace platform
