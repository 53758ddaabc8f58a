/*
 * Builds sounds by adding to a buffer the caller has already sized: tones from sine partials,
 * struck modes with a noise burst, filtered noise sweeps and a reverb. Results mix with what is
 * there, and whatever would run past the buffer's end is dropped. addRoom feeds on the buffer's
 * present content, so it has to come after the sounds that should ring in it.
 */
#include "tools/audio/Synth.h"

#include <algorithm>
#include <cmath>

#include "tools/audio/Sound.h"

namespace Audio {

namespace {
constexpr double TWO_PI = 2.0 * M_PI;
// The natural log of 1000: exp(-LN_1000) is 0.001, which is -60 dB.
constexpr double LN_1000 = 6.907755278982137; // decay times are to -60 dB

// Negative times become frame 0, since casting them to size_t would give a huge index.
size_t toIndex(double seconds) { return seconds <= 0.0 ? 0 : size_t(std::lround(seconds * SAMPLE_RATE)); }
} // namespace

// A xorshift generator with a multiplied output; a state of 0 would stay 0 forever. The top 53
// bits, scaled by 2^-53, give a value from 0 up to but not including 1.
double Rng::uniform() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return double((state_ * 0x2545f4914f6cdd1dull) >> 11) * (1.0 / 9007199254740992.0);
}

// Higher partials fade sooner: with a decay of 2 s the one at 5.40 times the pitch lasts 0.5 s.
std::vector<Partial> bellPartials(double decay) {
    return {{1.0, 1.0, decay}, {2.76, 0.45, decay * 0.45}, {5.40, 0.22, decay * 0.25},
            {8.93, 0.10, decay * 0.15}, {2.0, 0.15, decay * 0.6}};
}

std::vector<Partial> marimbaPartials(double decay) {
    return {{1.0, 1.0, decay}, {3.93, 0.22, decay * 0.25}, {9.2, 0.05, decay * 0.1}};
}

// Each harmonic is tilt times the one before, so 0.5 gives 1, 0.5, 0.25. Decay 0 tells addTone to
// hold the level.
std::vector<Partial> brassPartials(int count, double tilt) {
    std::vector<Partial> p;
    double a = 1.0;
    for (int n = 1; n <= count; ++n) {
        p.push_back({double(n), a, 0.0});
        a *= tilt;
    }
    return p;
}

// Odd harmonics only, falling faster than a square wave's 1/n: the third has 0.17 instead of 0.33.
std::vector<Partial> softSquarePartials(int count) {
    std::vector<Partial> p;
    for (int k = 0; k < count; ++k) {
        const int n = 2 * k + 1;
        p.push_back({double(n), 1.0 / std::pow(double(n), 1.6), 0.0});
    }
    return p;
}

void addTone(std::vector<float>& buf, double at, const Tone& tone) {
    const size_t start = toIndex(at);
    const size_t held = toIndex(tone.length);
    const size_t total = held + toIndex(tone.release);
    // At least one frame, so the division by attack is defined.
    const size_t attack = std::max<size_t>(1, toIndex(tone.attack));
    if (start >= buf.size()) return;
    const size_t end = std::min(buf.size(), start + total);
    for (const Partial& partial : tone.partials) {
        const double base = tone.freq * partial.ratio;
        const double maxGlide = std::pow(2.0, std::max(0.0, tone.glide) / 12.0);
        // Tests the top of an upward glide, so that it does not climb past half the sample rate
        // (22050 Hz) and fold back as a false pitch.
        if (base * maxGlide > 18000.0) continue;
        const double decayRate = partial.decay > 0.0 ? LN_1000 / (partial.decay * SAMPLE_RATE) : 0.0;
        double phase = 0.0;
        for (size_t i = start; i < end; ++i) {
            const size_t k = i - start;
            const double t = double(k) / SAMPLE_RATE;
            double f = base;
            // The glide is in semitones, reaches its end at tone.length and stays there through
            // the release.
            if (tone.glide != 0.0) f *= std::pow(2.0, tone.glide * std::min(1.0, t / tone.length) / 12.0);
            if (tone.vibratoCents != 0.0) {
                f *= std::pow(2.0, tone.vibratoCents / 1200.0 * std::sin(TWO_PI * tone.vibratoHz * t));
            }
            double env = tone.amp * partial.amp * std::exp(-decayRate * double(k));
            if (k < attack) env *= double(k) / double(attack);
            // A half cosine takes the level from 1 to 0 over the release, on top of the partial's
            // own decay.
            if (k >= held) {
                const double r = double(k - held) / double(std::max<size_t>(1, total - held));
                env *= 0.5 + 0.5 * std::cos(M_PI * r);
            }
            if (tone.tremoloDepth > 0.0) {
                env *= 1.0 - tone.tremoloDepth * 0.5 * (1.0 - std::cos(TWO_PI * tone.tremoloHz * t));
            }
            buf[i] += float(env * std::sin(phase));
            // Summing the phase step by step keeps the wave continuous while f changes; computing
            // it from f * t would make it jump.
            phase += TWO_PI * f / SAMPLE_RATE;
            if (phase > TWO_PI) phase -= TWO_PI;
        }
    }
}

Biquad Biquad::lowpass(double freq, double q) {
    Biquad b;
    const double w = TWO_PI * freq / SAMPLE_RATE, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    // All coefficients are divided by a0 here, so process() needs no division.
    b.b0_ = (1.0 - c) / 2.0 / a0;
    b.b1_ = (1.0 - c) / a0;
    b.b2_ = b.b0_;
    b.a1_ = -2.0 * c / a0;
    b.a2_ = (1.0 - alpha) / a0;
    return b;
}

Biquad Biquad::highpass(double freq, double q) {
    Biquad b;
    const double w = TWO_PI * freq / SAMPLE_RATE, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    // The three b coefficients sum to zero, so a constant input dies out.
    b.b0_ = (1.0 + c) / 2.0 / a0;
    b.b1_ = -(1.0 + c) / a0;
    b.b2_ = b.b0_;
    b.a1_ = -2.0 * c / a0;
    b.a2_ = (1.0 - alpha) / a0;
    return b;
}

Biquad Biquad::bandpass(double freq, double q) {
    Biquad b;
    const double w = TWO_PI * freq / SAMPLE_RATE, alpha = std::sin(w) / (2.0 * q), c = std::cos(w);
    const double a0 = 1.0 + alpha;
    // This form has a gain of 1 at the centre frequency for any q.
    b.b0_ = alpha / a0;
    b.b1_ = 0.0;
    b.b2_ = -alpha / a0;
    b.a1_ = -2.0 * c / a0;
    b.a2_ = (1.0 - alpha) / a0;
    return b;
}

float Biquad::process(float x) {
    // Transposed direct form II.
    const double y = b0_ * x + z1_;
    // z1_ needs the old z2_, so it must be updated first.
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return float(y);
}

void addStrike(std::vector<float>& buf, double at, double amp, const std::vector<Mode>& modes,
               double noiseLength, double noiseFreq, Rng& rng) {
    const size_t start = toIndex(at);
    if (start >= buf.size()) return;
    for (const Mode& m : modes) {
        if (m.freq > 18000.0) continue;
        // Each mode ends where its decay reaches -60 dB, or at the buffer's end.
        const size_t len = std::min(buf.size() - start, toIndex(m.decay));
        const double rate = LN_1000 / (m.decay * SAMPLE_RATE);
        const double w = TWO_PI * m.freq / SAMPLE_RATE;
        for (size_t k = 0; k < len; ++k) {
            buf[start + k] += float(amp * m.amp * std::exp(-rate * double(k)) * std::sin(w * double(k)));
        }
    }
    if (noiseLength > 0.0) {
        Biquad bp = Biquad::bandpass(noiseFreq, 1.2);
        const size_t len = std::min(buf.size() - start, toIndex(noiseLength * 4.0));
        const double rate = LN_1000 / (noiseLength * SAMPLE_RATE);
        for (size_t k = 0; k < len; ++k) {
            buf[start + k] += float(amp * 0.8 * std::exp(-rate * double(k)) * bp.process(float(rng.noise())));
        }
    }
}

void addNoiseSweep(std::vector<float>& buf, double at, double length, double fromHz, double toHz,
                   double q, double amp, Rng& rng) {
    const size_t start = toIndex(at);
    const size_t len = toIndex(length);
    Biquad bp = Biquad::bandpass(fromHz, q);
    for (size_t k = 0; k < len && start + k < buf.size(); ++k) {
        const double r = double(k) / double(len);
        // The centre moves by equal ratios: from 200 to 3200 Hz it passes 800 halfway. Both
        // frequencies must be above zero. Updating every 32 frames saves most of the trigonometry.
        if (k % 32 == 0) {
            // Keep the filter's state, change only its centre.
            Biquad next = Biquad::bandpass(fromHz * std::pow(toHz / fromHz, r), q);
            std::swap(next, bp);
            bp.copyStateFrom(next);
        }
        buf[start + k] += float(amp * std::sin(M_PI * r) * bp.process(float(rng.noise())));
    }
}

// Six parallel combs build the echoes, three all-passes in series thicken them, and the result is
// added to the dry sound.
void addRoom(std::vector<float>& buf, double wet, double size) {
    static const int combDelays[] = {1116, 1188, 1277, 1356, 1422, 1491};
    static const int allpassDelays[] = {556, 441, 341};
    std::vector<float> out(buf.size(), 0.0f);
    for (int d : combDelays) {
        // size must leave every delay at least one frame long, because the position wraps modulo
        // delay.
        const size_t delay = size_t(d * size);
        std::vector<float> line(delay, 0.0f);
        float damp = 0.0f;
        size_t pos = 0;
        for (size_t i = 0; i < buf.size(); ++i) {
            const float y = line[pos];
            damp = y * 0.7f + damp * 0.3f;
            // Feedback of 0.80 makes the tail die away, and the smoothing in damp makes high
            // frequencies go first.
            line[pos] = buf[i] + damp * 0.80f;
            pos = (pos + 1) % delay;
            out[i] += y / 6.0f;
        }
    }
    for (int d : allpassDelays) {
        const size_t delay = size_t(d * size);
        std::vector<float> line(delay, 0.0f);
        size_t pos = 0;
        for (float& v : out) {
            const float y = line[pos];
            // The line must store the input before v is overwritten with the output.
            line[pos] = v + y * 0.5f;
            v = y - v * 0.5f;
            pos = (pos + 1) % delay;
        }
    }
    for (size_t i = 0; i < buf.size(); ++i) buf[i] += float(wet * out[i]);
}

} // namespace Audio
