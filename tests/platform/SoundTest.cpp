/*
 * Tests Sound decoding and playback against WAV bytes built in memory, with SDL's audio driver
 * swapped through the environment for each test. A valid file must report its length in
 * milliseconds and survive overlapping plays and being freed while playing. Bytes that do not
 * decode and a driver that cannot open must both give a sound of length zero whose play() still
 * returns, and a missing device is reported once on stderr however many sounds are played.
 */
#include "platform/media/Sound.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using platform::Sound;

namespace {

// A little-endian field of `bytes` bytes at offset.
void putLE(std::vector<uint8_t>& out, size_t offset, uint32_t value, int bytes) {
    // Writes the low byte first, so 0x0400 in 2 bytes is stored as 0x00 then 0x04.
    for (int i = 0; i < bytes; ++i) {
        out[offset + i] = uint8_t(value >> (8 * i));
    }
}

// Copies the four tag characters without the terminating null.
void putTag(std::vector<uint8_t>& out, size_t offset, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) {
        out[offset + i] = uint8_t(tag[i]);
    }
}

// A mono 16-bit PCM WAV file of the given length holding a quiet square wave.
std::vector<uint8_t> makeWav(uint32_t sampleRate, uint32_t samples) {
    // Two bytes per mono 16-bit sample, placed after the 44 bytes of RIFF, fmt and data headers.
    uint32_t dataBytes = samples * 2;
    std::vector<uint8_t> wav(44 + size_t(dataBytes));
    putTag(wav, 0, "RIFF");
    // The RIFF size counts everything after its own 8 bytes: 4 for WAVE, 24 for the fmt chunk and
    // 8 for the data chunk header, hence 36 plus the sample bytes.
    putLE(wav, 4, 36 + dataBytes, 4);
    putTag(wav, 8, "WAVE");
    putTag(wav, 12, "fmt ");
    putLE(wav, 16, 16, 4);
    putLE(wav, 20, 1, 2); // PCM
    putLE(wav, 22, 1, 2); // mono
    putLE(wav, 24, sampleRate, 4);
    // Byte rate and block align follow from one channel of two bytes: 22050 Hz gives 44100 bytes
    // per second.
    putLE(wav, 28, sampleRate * 2, 4);
    putLE(wav, 32, 2, 2);
    putLE(wav, 34, 16, 2);
    putTag(wav, 36, "data");
    putLE(wav, 40, dataBytes, 4);
    for (uint32_t i = 0; i < samples; ++i) {
        // The sample flips every 50 samples between 0xFC00 (-1024 as signed 16-bit) and 0x0400
        // (1024), a 100-sample period, about 220 Hz at 22050 Hz.
        putLE(wav, 44 + size_t(i) * 2, (i / 50) % 2 ? 0x0400 : 0xFC00, 2);
    }
    return wav;
}

// Swaps SDL_AUDIODRIVER for the life of the object.
class ScopedAudioDriver {
  public:
    // Keeps the previous value only if it was set; on restore, an unset variable and an empty one
    // are both handled by unsetting it.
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
    // 11025 samples at 22050 Hz is half a second, so length() is expected near 500 ms.
    auto wav = makeWav(22050, 11025);
    auto sound = Sound::create(wav.data(), wav.size());
    EXPECT_NEAR(sound->length(), 500.0, 2.0);
    // Overlapping plays of one sound, and a sound freed while it plays.
    sound->play();
    sound->play();
    // Dropping the last reference while two plays may still be running must not crash the test.
    sound.reset();
}

TEST(Sound, BytesThatDoNotDecodeGiveASilentSound) {
    ScopedAudioDriver driver("dummy");
    std::vector<uint8_t> garbage(1000, 0x5A);
    auto truncated = makeWav(22050, 11025);
    // Cutting the file to 30 bytes ends it inside the fmt chunk, before any data chunk.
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
    // Every case, including a null pointer and a valid pointer with size zero, must give length 0
    // and a play() that returns.
    for (const auto& c : cases) {
        auto sound = Sound::create(c.data, c.size);
        EXPECT_EQ(sound->length(), 0.0) << c.name;
        sound->play();
    }
}

TEST(Sound, WithoutAnAudioDeviceEverySoundIsSilentAndTheProgramGoesOn) {
    // An unknown driver name makes the device fail to open, so even a well-formed 100 ms file
    // reports length 0.
    ScopedAudioDriver driver("no-such-audio-driver");
    auto wav = makeWav(22050, 2205);
    auto sound = Sound::create(wav.data(), wav.size());
    EXPECT_EQ(sound->length(), 0.0);
    sound->play();
}

TEST(Sound, AMissingDeviceIsTriedOnceAndReportedInOneLine) {
    ScopedAudioDriver driver("no-such-audio-driver-tried-once");
    auto wav = makeWav(22050, 2205);
    // Three sounds are created and played while stderr is captured; the report must appear exactly
    // once, as a single line.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        Sound::create(wav.data(), wav.size())->play();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "brovela: no sound device: playing silently\n");
}
