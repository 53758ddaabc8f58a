// Checks the sounds the build puts into <package>/audio: names, format, lengths that fit where the game
// plays them, levels, silent ends, seamless music loops, and that no two effects sound alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "audio_assets/WavReader.h"

namespace {

struct Expected {
    const char* file;
    bool music;
    double minSeconds; // long enough to be what it is
    double maxSeconds; // not past the moment the game stops or moves on
};

// Cues stop their effect after 1, 2 or 5 s; the logo jingle starts 0.5 s into a 3 s screen, and the
// figure blinks 0.625 s apart.
const Expected FILES[] = {
    {"tiro_de_dados.wav", false, 1.5, 2.0},          {"estrella_ganada.wav", false, 1.2, 2.0},
    {"npc_gano_una_estrella.wav", false, 1.2, 2.0},  {"ganaste_el_juego.wav", false, 3.0, 5.0},
    {"respuesta_correcta.wav", false, 0.8, 2.0},     {"respuesta_incorrecta.wav", false, 0.6, 2.0},
    {"tic_tac_30_segundos.wav", false, 4.5, 5.0},    {"fin_15_segundos.wav", false, 0.6, 2.0},
    {"opcion_seleccionada.wav", false, 0.05, 1.0},   {"ganaste_una_estrella.wav", false, 0.4, 1.0},
    {"splash_screen.wav", false, 1.0, 2.5},          {"eye_blink.wav", false, 0.03, 0.5},
    {"background_music.wav", true, 60.0, 600.0},     {"background_music_called.wav", true, 60.0, 600.0},
    {"background_music_chill_out.wav", true, 60.0, 600.0},
};

std::string audioDir() {
    const char* assets = std::getenv("BRIVANTA_ASSETS");
    return std::string(assets ? assets : "assets") + "/audio";
}

const WavFile& load(const std::string& file) {
    static std::map<std::string, WavFile> cache;
    auto it = cache.find(file);
    if (it == cache.end()) {
        WavFile w;
        std::string error;
        EXPECT_TRUE(readWav(audioDir() + "/" + file, w, error)) << error;
        it = cache.emplace(file, std::move(w)).first;
    }
    return it->second;
}

double db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

float peakOf(const WavFile& w) {
    float p = 0;
    for (const auto& ch : w.samples) {
        for (float v : ch) p = std::max(p, std::fabs(v));
    }
    return p;
}

double rms(const std::vector<float>& x, size_t from, size_t count) {
    double e = 0;
    for (size_t i = from; i < from + count && i < x.size(); ++i) e += double(x[i]) * x[i];
    return std::sqrt(e / double(std::max<size_t>(1, count)));
}

// The loudest 100 ms window (the whole sound when shorter), first channel.
double loudnessDb(const WavFile& w) {
    const std::vector<float>& x = w.samples[0];
    const size_t window = std::min<size_t>(x.size(), 4410);
    double best = 0;
    for (size_t start = 0; start + window <= x.size(); start += 441) best = std::max(best, rms(x, start, window));
    return db(best);
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> u = 1;
            for (size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> t = a[i + k + len / 2] * u;
                a[i + k + len / 2] = a[i + k] - t;
                a[i + k] += t;
                u *= w;
            }
        }
    }
}

// Average power in third-octave bands from 63 Hz to 16 kHz, in dB relative to the loudest band.
std::vector<double> bandProfile(const WavFile& w) {
    const size_t n = 2048;
    const std::vector<float>& x = w.samples[0];
    std::vector<double> power(n / 2, 0.0);
    for (size_t start = 0; start + n <= std::max(x.size(), n); start += n / 2) {
        std::vector<std::complex<double>> frame(n);
        for (size_t i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * double(i) / double(n));
            frame[i] = start + i < x.size() ? x[start + i] * hann : 0.0;
        }
        fft(frame);
        for (size_t k = 0; k < n / 2; ++k) power[k] += std::norm(frame[k]);
    }
    std::vector<double> bands;
    for (double f = 63.0; f < 16000.0; f *= std::pow(2.0, 1.0 / 3.0)) {
        const size_t lo = size_t(f / 44100.0 * n), hi = std::max(lo + 1, size_t(f * std::pow(2.0, 1.0 / 3.0) / 44100.0 * n));
        double e = 1e-20;
        for (size_t k = lo; k < hi && k < power.size(); ++k) e += power[k];
        bands.push_back(10.0 * std::log10(e));
    }
    const double top = *std::max_element(bands.begin(), bands.end());
    for (double& b : bands) b = std::max(b - top, -60.0);
    return bands;
}

// Spectral centroid in Hz, first channel.
double centroid(const WavFile& w) {
    const std::vector<double> bands = bandProfile(w);
    double num = 0, den = 0, f = 63.0 * std::pow(2.0, 1.0 / 6.0);
    for (double b : bands) {
        const double p = std::pow(10.0, b / 10.0);
        num += f * p;
        den += p;
        f *= std::pow(2.0, 1.0 / 3.0);
    }
    return num / den;
}

// The coarse shape of the sound over time: RMS of 20 equal slices, relative to the loudest.
std::vector<double> envelope(const WavFile& w) {
    const std::vector<float>& x = w.samples[0];
    std::vector<double> env;
    for (int s = 0; s < 20; ++s) env.push_back(rms(x, x.size() * size_t(s) / 20, std::max<size_t>(1, x.size() / 20)));
    const double top = *std::max_element(env.begin(), env.end());
    for (double& e : env) e = std::max(db(e / top), -60.0);
    return env;
}

double distance(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) d += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(d / double(a.size()));
}

// The p-th quantile of |x[i+1] - x[i]| (order 1) or |x[i+1] - 2x[i] + x[i-1]| (order 2).
double stepQuantile(const std::vector<float>& x, int order, double p) {
    std::vector<float> steps;
    for (size_t i = 1; i + 1 < x.size(); ++i) {
        steps.push_back(order == 1 ? std::fabs(x[i + 1] - x[i]) : std::fabs(x[i + 1] - 2 * x[i] + x[i - 1]));
    }
    const size_t k = size_t(p * double(steps.size() - 1));
    std::nth_element(steps.begin(), steps.begin() + long(k), steps.end());
    return steps[k];
}

TEST(AudioAssets, EveryFileIsPcm16At44100OfTheLengthItsMomentNeeds) {
    for (const Expected& e : FILES) {
        SCOPED_TRACE(e.file);
        WavFile w;
        std::string error;
        ASSERT_TRUE(readWav(audioDir() + "/" + e.file, w, error)) << error;
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.bitsPerSample, 16);
        EXPECT_EQ(w.sampleRate, 44100);
        if (e.music) {
            EXPECT_EQ(w.channels, 2);
        } else {
            EXPECT_TRUE(w.channels == 1 || w.channels == 2);
        }
        EXPECT_GE(w.seconds(), e.minSeconds);
        EXPECT_LE(w.seconds(), e.maxSeconds);
    }
}

TEST(AudioAssets, LevelsAreAudibleNormalisedAndNeverClip) {
    for (const Expected& e : FILES) {
        SCOPED_TRACE(e.file);
        const WavFile& w = load(e.file);
        ASSERT_GT(w.frames(), 0u);
        const float p = peakOf(w);
        EXPECT_LE(db(p), -0.9) << "peaks must stay about 1 dB below full scale";
        EXPECT_GE(db(p), -12.0) << "too quiet for a normalised sound";
        EXPECT_GE(loudnessDb(w), -30.0) << "nearly silent";
    }
}

TEST(AudioAssets, EveryFileStartsAndEndsWithoutAClick) {
    for (const Expected& e : FILES) {
        SCOPED_TRACE(e.file);
        const WavFile& w = load(e.file);
        ASSERT_GT(w.frames(), 100u);
        // A music loop may start mid-phrase, but on a near-zero sample; an effect fades in and out.
        const float limit = e.music ? 0.01f : 0.003f;
        for (const auto& ch : w.samples) {
            EXPECT_LE(std::fabs(ch.front()), limit);
            EXPECT_LE(std::fabs(ch.back()), limit);
            if (!e.music) {
                EXPECT_LT(db(rms(ch, ch.size() - 44, 44)), -40.0) << "the last millisecond is not faded";
            }
        }
    }
}

TEST(AudioAssets, EffectsShareOneLoudness) {
    std::vector<std::pair<double, std::string>> levels;
    for (const Expected& e : FILES) {
        if (!e.music) levels.push_back({loudnessDb(load(e.file)), e.file});
    }
    std::vector<std::pair<double, std::string>> sorted = levels;
    std::sort(sorted.begin(), sorted.end());
    const double median = sorted[sorted.size() / 2].first;
    for (const auto& [level, file] : levels) EXPECT_NEAR(level, median, 3.0) << file;
}

TEST(AudioAssets, NoTwoEffectsSoundAlike) {
    std::vector<const Expected*> effects;
    for (const Expected& e : FILES) {
        if (!e.music) effects.push_back(&e);
    }
    for (size_t i = 0; i < effects.size(); ++i) {
        for (size_t j = i + 1; j < effects.size(); ++j) {
            const WavFile& a = load(effects[i]->file);
            const WavFile& b = load(effects[j]->file);
            // Alike means: about as long, the same shape over time and the same spectrum.
            const double lengthRatio = std::max(a.seconds(), b.seconds()) / std::min(a.seconds(), b.seconds());
            const double spectrum = distance(bandProfile(a), bandProfile(b));
            const double shape = distance(envelope(a), envelope(b));
            EXPECT_TRUE(lengthRatio > 1.2 || spectrum > 4.0 || shape > 6.0)
                << effects[i]->file << " and " << effects[j]->file << ": spectra " << spectrum << " dB apart, shapes "
                << shape << " dB";
        }
    }
    // The computer's star is the player's motif made humbler: darker, not brighter.
    EXPECT_GT(centroid(load("estrella_ganada.wav")), 1.3 * centroid(load("npc_gano_una_estrella.wav")));
}

TEST(AudioAssets, TheTickingGrowsTowardsTheEnd) {
    const WavFile& w = load("tic_tac_30_segundos.wav");
    const std::vector<float>& x = w.samples[0];
    auto peakIn = [&](double from, double to) {
        float p = 0;
        for (size_t i = size_t(from * 44100); i < size_t(to * 44100) && i < x.size(); ++i) p = std::max(p, std::fabs(x[i]));
        return p;
    };
    EXPECT_GT(db(rms(x, 4 * 44100, 44100)) - db(rms(x, 0, 44100)), 3.0) << "the last second is not louder";
    // Tic and tac twice a second: a strong onset in every half second.
    for (int half = 0; half < 10; ++half) {
        SCOPED_TRACE(half);
        EXPECT_GT(db(peakIn(half * 0.5, half * 0.5 + 0.03)), db(peakIn(half * 0.5 + 0.15, half * 0.5 + 0.45)) + 6.0);
    }
}

TEST(AudioAssets, MusicLoopsJoinWithoutAJump) {
    for (const Expected& e : FILES) {
        if (!e.music) continue;
        SCOPED_TRACE(e.file);
        const WavFile& w = load(e.file);
        for (const std::vector<float>& x : w.samples) {
            const size_t n = x.size();
            ASSERT_GT(n, 44100u);
            // Across the joint the last sample is followed by the first.
            const double jump = std::fabs(x[0] - x[n - 1]);
            const double bend = std::fabs(x[0] - 2 * x[n - 1] + x[n - 2]);
            EXPECT_LE(jump, stepQuantile(x, 1, 0.99));
            EXPECT_LE(bend, stepQuantile(x, 2, 0.99));
            // The music goes on at the same level: no fade, no gap, no sudden start.
            const double tail = db(rms(x, n - 2205, 2205)), head = db(rms(x, 0, 2205));
            EXPECT_NEAR(tail, head, 10.0);
        }
    }
}

TEST(AudioAssets, MusicNeverDropsOut) {
    for (const Expected& e : FILES) {
        if (!e.music) continue;
        SCOPED_TRACE(e.file);
        const std::vector<float>& x = load(e.file).samples[0];
        double quietest = 0;
        for (size_t s = 0; s + 44100 <= x.size(); s += 22050) quietest = std::min(quietest, db(rms(x, s, 44100)));
        EXPECT_GT(quietest, -40.0) << "a second of near silence inside the loop";
    }
}

} // namespace
