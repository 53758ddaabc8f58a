#include "tools/audio/Dsp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Audio {

double toDb(double linear) {
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

double fromDb(double db) { return std::pow(10.0, db / 20.0); }

float peak(const Sound& s) {
    float p = 0.0f;
    for (float v : s.left) p = std::max(p, std::fabs(v));
    for (float v : s.right) p = std::max(p, std::fabs(v));
    return p;
}

double loudnessDb(const Sound& s) {
    const size_t n = s.frames();
    if (n == 0) return toDb(0.0);
    const size_t window = std::min<size_t>(n, SAMPLE_RATE / 10);
    const size_t hop = std::max<size_t>(1, SAMPLE_RATE / 100);
    const double channels = s.stereo() ? 2.0 : 1.0;
    // Running sums of squares make each window O(1).
    std::vector<double> cumulative(n + 1, 0.0);
    for (size_t i = 0; i < n; ++i) {
        double e = double(s.left[i]) * s.left[i];
        if (s.stereo()) e += double(s.right[i]) * s.right[i];
        cumulative[i + 1] = cumulative[i] + e;
    }
    double best = 0.0;
    for (size_t start = 0; start + window <= n; start += hop) {
        best = std::max(best, (cumulative[start + window] - cumulative[start]) / (double(window) * channels));
    }
    best = std::max(best, (cumulative[n] - cumulative[n - window]) / (double(window) * channels));
    return toDb(std::sqrt(best));
}

void applyGain(Sound& s, double gain) {
    for (float& v : s.left) v = float(v * gain);
    for (float& v : s.right) v = float(v * gain);
}

void limit(Sound& s, float ceiling, double attackMs, double releaseMs) {
    const size_t n = s.frames();
    if (n == 0 || ceiling <= 0.0f) return;
    // The gain each sample needs on its own.
    std::vector<float> gain(n, 1.0f);
    for (size_t i = 0; i < n; ++i) {
        float a = std::fabs(s.left[i]);
        if (s.stereo()) a = std::max(a, std::fabs(s.right[i]));
        if (a > ceiling) gain[i] = ceiling / a;
    }
    // Forward pass bounds how fast the gain may rise again (release); backward pass bounds how fast it
    // may fall ahead of a peak (attack). Each pass only lowers values, so the result stays below what
    // every sample needs.
    const double releaseStep = std::pow(2.0, 1.0 / (releaseMs * 0.001 * SAMPLE_RATE));
    const double attackStep = std::pow(2.0, 1.0 / (attackMs * 0.001 * SAMPLE_RATE));
    for (size_t i = 1; i < n; ++i) gain[i] = std::min(gain[i], float(gain[i - 1] * releaseStep));
    for (size_t i = n - 1; i-- > 0;) gain[i] = std::min(gain[i], float(gain[i + 1] * attackStep));
    for (size_t i = 0; i < n; ++i) {
        s.left[i] = std::clamp(s.left[i] * gain[i], -ceiling, ceiling);
        if (s.stereo()) s.right[i] = std::clamp(s.right[i] * gain[i], -ceiling, ceiling);
    }
}

namespace {

void fade(Sound& s, double seconds, bool atStart) {
    const size_t n = s.frames();
    const size_t len = std::min(n, size_t(std::lround(seconds * SAMPLE_RATE)));
    for (size_t k = 0; k < len; ++k) {
        // k = 0 is the outermost sample, which ends up exactly at zero.
        const double w = 0.5 - 0.5 * std::cos(M_PI * double(k) / double(len));
        const size_t i = atStart ? k : n - 1 - k;
        s.left[i] = float(s.left[i] * w);
        if (s.stereo()) s.right[i] = float(s.right[i] * w);
    }
}

} // namespace

void fadeIn(Sound& s, double seconds) { fade(s, seconds, true); }
void fadeOut(Sound& s, double seconds) { fade(s, seconds, false); }

void finishEffect(Sound& s, double loudnessTargetDb, double ceilingDb, double fadeInSeconds,
                  double fadeOutSeconds) {
    // Limiting lowers the loudness of peaky sounds a little, so gain and limit again until it holds.
    for (int round = 0; round < 4; ++round) {
        const double level = loudnessDb(s);
        if (!std::isfinite(level) || std::fabs(level - loudnessTargetDb) < 0.1) break;
        applyGain(s, fromDb(loudnessTargetDb - level));
        limit(s, float(fromDb(ceilingDb)));
    }
    fadeIn(s, fadeInSeconds);
    fadeOut(s, fadeOutSeconds);
}

} // namespace Audio
