#pragma once
// A rendered sound in memory: one or two channels of float samples at 44100 Hz, full scale = 1.0.
#include <cstddef>
#include <string>
#include <vector>

namespace Audio {

constexpr int SAMPLE_RATE = 44100;

struct Sound {
    std::vector<float> left;
    std::vector<float> right; // empty for a mono sound

    bool stereo() const { return !right.empty(); }
    size_t frames() const { return left.size(); }
    double seconds() const { return double(left.size()) / SAMPLE_RATE; }
};

// A mono sound of the given length, silent.
Sound silence(double seconds);

// Writes 16-bit PCM WAV (mono or stereo), rounding and clamping to the 16-bit range, atomically.
// Returns false (logged) when the file cannot be written.
bool writeWav(const std::string& path, const Sound& sound);

} // namespace Audio
