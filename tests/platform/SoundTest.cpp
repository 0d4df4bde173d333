#include "platform/media/Sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using platform::Sound;

namespace {

void putLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(uint8_t(value >> (8 * i)));
    }
}

// A mono 16-bit PCM WAV file of the given length holding a quiet square wave.
std::vector<uint8_t> makeWav(uint32_t sampleRate, uint32_t samples) {
    std::vector<uint8_t> wav;
    uint32_t dataBytes = samples * 2;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    putLE(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putLE(wav, 16, 4);
    putLE(wav, 1, 2); // PCM
    putLE(wav, 1, 2); // mono
    putLE(wav, sampleRate, 4);
    putLE(wav, sampleRate * 2, 4);
    putLE(wav, 2, 2);
    putLE(wav, 16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    putLE(wav, dataBytes, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        putLE(wav, (i / 50) % 2 ? 0x0400 : 0xFC00, 2);
    }
    return wav;
}

// Swaps SDL_AUDIODRIVER for the life of the object.
class ScopedAudioDriver {
  public:
    explicit ScopedAudioDriver(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) {
            m_old = old;
        }
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~ScopedAudioDriver() {
        if (m_old.empty()) {
            unsetenv("SDL_AUDIODRIVER");
        } else {
            setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
        }
    }

  private:
    std::string m_old;
};

} // namespace

TEST(Sound, DecodesAWavFileAndPlaysItRepeatedly) {
    ScopedAudioDriver driver("dummy");
    auto wav = makeWav(22050, 11025);
    auto sound = Sound::create(wav.data(), wav.size());
    EXPECT_NEAR(sound->length(), 500.0, 2.0);
    // Overlapping plays of one sound, and a sound freed while it plays.
    sound->play();
    sound->play();
    sound.reset();
}

TEST(Sound, BytesThatDoNotDecodeGiveASilentSound) {
    ScopedAudioDriver driver("dummy");
    std::vector<uint8_t> garbage(1000, 0x5A);
    auto truncated = makeWav(22050, 11025);
    truncated.resize(30);
    struct Case {
        const char* name;
        const uint8_t* data;
        size_t size;
    } cases[] = {
        {"null", nullptr, 0},
        {"empty", garbage.data(), 0},
        {"garbage", garbage.data(), garbage.size()},
        {"truncated header", truncated.data(), truncated.size()},
    };
    for (const auto& c : cases) {
        auto sound = Sound::create(c.data, c.size);
        EXPECT_EQ(sound->length(), 0.0) << c.name;
        sound->play();
    }
}

TEST(Sound, WithoutAnAudioDeviceEverySoundIsSilentAndTheProgramGoesOn) {
    ScopedAudioDriver driver("no-such-audio-driver");
    auto wav = makeWav(22050, 2205);
    auto sound = Sound::create(wav.data(), wav.size());
    EXPECT_EQ(sound->length(), 0.0);
    sound->play();
}
