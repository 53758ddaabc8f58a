/*
 * Builds silent sounds and writes sounds as 16-bit PCM WAV files. writeWav assembles the whole
 * file in one string, a 44-byte header and then the samples with left and right interleaved, and
 * hands it over in a single atomic write. The small helpers emit the low byte first, as RIFF
 * requires.
 */
#include "tools/audio/Sound.h"

#include <cmath>
#include <cstdint>

#include "engine/platform/Files.h"
#include "engine/platform/Log.h"

namespace Audio {

Sound silence(double seconds) {
    Sound s;
    s.left.assign(size_t(std::lround(seconds * SAMPLE_RATE)), 0.0f);
    return s;
}

namespace {

void put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// Clamps while the value is still a double, because converting an out-of-range double to int16_t
// is undefined. 1.0 gives 32767 and -1.0 gives -32767; 1.5 scales to 49150.5 and ends at 32767.
int16_t toPcm(float v) {
    double scaled = std::nearbyint(double(v) * 32767.0);
    if (scaled > 32767.0) scaled = 32767.0;
    if (scaled < -32768.0) scaled = -32768.0;
    return int16_t(scaled);
}

} // namespace

bool writeWav(const std::string& path, const Sound& sound) {
    if (sound.stereo() && sound.right.size() != sound.left.size()) {
        Log::print("writeWav: %s: channels differ in length", path.c_str());
        return false;
    }
    const uint16_t channels = sound.stereo() ? 2 : 1;
    const uint64_t dataBytes = uint64_t(sound.frames()) * channels * 2;
    // The RIFF size field has 32 bits and holds 36 + dataBytes, so the limit is checked in 64 bits
    // before any narrowing.
    if (dataBytes > 0xffffffffull - 36) {
        Log::print("writeWav: %s: too long for a WAV file", path.c_str());
        return false;
    }
    std::string out;
    out.reserve(size_t(44 + dataBytes));
    out += "RIFF";
    put32(out, uint32_t(36 + dataBytes));
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, SAMPLE_RATE);
    put32(out, SAMPLE_RATE * channels * 2u);
    put16(out, uint16_t(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, uint32_t(dataBytes));
    for (size_t i = 0; i < sound.frames(); ++i) {
        put16(out, uint16_t(toPcm(sound.left[i])));
        if (sound.stereo()) put16(out, uint16_t(toPcm(sound.right[i])));
    }
    if (!Files::writeAtomic(path, out)) {
        Log::print("writeWav: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

} // namespace Audio
