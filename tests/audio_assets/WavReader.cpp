/*
 * Reads a whole WAV file into memory and turns its 16-bit samples into one row of floats per
 * channel. readWav checks the RIFF header, then walks the chunks, taking the format first and the
 * data by it; chunks of other kinds are stepped over. The result is built in a local WavFile and
 * moved to the caller at the very end, so a failure sets `error` and leaves `out` as it was.
 */
#include "audio_assets/WavReader.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Put together byte by byte, so neither the machine's byte order nor the alignment of `p` matters.
uint32_t le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

} // namespace

bool readWav(const std::string& path, WavFile& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = path + " is not a RIFF/WAVE file";
        return false;
    }
    // The RIFF size leaves out its own first 8 bytes: a file of 44 bytes says 36. The ull makes
    // the sum 64-bit, so a huge size cannot wrap round to a match.
    if (le32(bytes.data() + 4) + 8ull != bytes.size()) {
        error = path + ": the RIFF size does not match the file";
        return false;
    }
    WavFile w;
    bool haveFormat = false, haveData = false;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        const unsigned char* chunk = bytes.data() + pos;
        const uint32_t size = le32(chunk + 4);
        // The loop condition guarantees the 8 header bytes, so this subtraction cannot go below
        // zero.
        if (size > bytes.size() - pos - 8) {
            error = path + ": a chunk runs past the end of the file";
            return false;
        }
        const unsigned char* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            w.format = le16(body);
            w.channels = le16(body + 2);
            w.sampleRate = int(le32(body + 4));
            w.blockAlign = le16(body + 12);
            w.bitsPerSample = le16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // At least one channel and a blockAlign of twice the channels also keep the divisor
            // below from being zero.
            if (!haveFormat || w.format != 1 || w.bitsPerSample != 16 || w.channels < 1 ||
                w.blockAlign != 2 * w.channels) {
                error = path + ": not 16-bit PCM (or data before the format)";
                return false;
            }
            if (size % uint32_t(w.blockAlign) != 0) {
                error = path + ": the data holds a partial frame";
                return false;
            }
            const size_t frames = size / uint32_t(w.blockAlign);
            w.samples.assign(size_t(w.channels), std::vector<float>(frames));
            for (size_t f = 0; f < frames; ++f) {
                for (int c = 0; c < w.channels; ++c) {
                    // Samples are interleaved: in stereo, frame 3 of channel 1 is at byte (3 * 2 +
                    // 1) * 2 = 14.
                    const int16_t v = int16_t(le16(body + (f * size_t(w.channels) + size_t(c)) * 2));
                    w.samples[size_t(c)][f] = float(v) / 32767.0f;
                }
            }
            haveData = true;
        }
        // Chunks start on even offsets, so an odd size is followed by a pad byte: a body of 5
        // bytes moves on by 8 + 5 + 1 = 14.
        pos += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData) {
        error = path + ": no format or no data chunk";
        return false;
    }
    out = std::move(w);
    return true;
}
