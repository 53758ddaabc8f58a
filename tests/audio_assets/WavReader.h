#pragma once
// Reads the WAV files the build makes: RIFF chunks in any order, 16-bit PCM only.
#include <cstdint>
#include <string>
#include <vector>

struct WavFile {
    int format = 0;        // 1 = PCM
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
    std::vector<std::vector<float>> samples; // per channel, full scale = 1.0 (32767)

    size_t frames() const { return samples.empty() ? 0 : samples[0].size(); }
    double seconds() const { return sampleRate ? double(frames()) / sampleRate : 0.0; }
};

// False with `error` set when the file is missing, truncated or not 16-bit PCM.
bool readWav(const std::string& path, WavFile& out, std::string& error);
