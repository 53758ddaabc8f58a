#pragma once
// Building blocks of the effect recipes: a seeded random source, tones made of decaying partials,
// struck resonators, filtered noise and a small room. Everything adds into a mono buffer, times in
// seconds from the buffer's start.
#include <cstdint>
#include <vector>

namespace Audio {

// xorshift64*: the same seed gives the same sounds on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : state_(seed ? seed : 0x9e3779b97f4a7c15ull) {}
    double uniform();                       // [0, 1)
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    double noise() { return 2.0 * uniform() - 1.0; } // [-1, 1)

private:
    uint64_t state_;
};

// One partial of a tone: frequency as a ratio of the tone's, amplitude, and its own decay time
// (the time to fall by 60 dB); 0 decay means it lasts as long as the tone.
struct Partial {
    double ratio;
    double amp;
    double decay;
};

struct Tone {
    double freq = 440.0;
    double length = 1.0;     // seconds until the release starts
    double release = 0.05;   // seconds of fade after length
    double attack = 0.003;
    double amp = 1.0;
    double glide = 0.0;      // pitch change in semitones over the tone's length (exponential)
    double vibratoHz = 0.0;
    double vibratoCents = 0.0;
    double tremoloHz = 0.0;
    double tremoloDepth = 0.0; // 0..1
    std::vector<Partial> partials{{1.0, 1.0, 0.0}};
};

// Timbres used by several recipes.
std::vector<Partial> bellPartials(double decay);       // bright, inharmonic: glockenspiel and bells
std::vector<Partial> marimbaPartials(double decay);    // woody, mostly fundamental
std::vector<Partial> brassPartials(int count, double tilt); // harmonic, amplitude falling by tilt per harmonic
std::vector<Partial> softSquarePartials(int count);   // odd harmonics, gently rolled off

// Adds a tone starting at `at` seconds. Partials above 18 kHz are left out.
void addTone(std::vector<float>& buf, double at, const Tone& tone);

// Second-order filter (RBJ cookbook forms).
class Biquad {
public:
    static Biquad lowpass(double freq, double q);
    static Biquad highpass(double freq, double q);
    static Biquad bandpass(double freq, double q);
    float process(float x);
    // Takes over another filter's memory, so a moving filter changes its shape without a jump.
    void copyStateFrom(const Biquad& other) {
        z1_ = other.z1_;
        z2_ = other.z2_;
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

// A struck body: damped sine modes with random phases of excitation, plus a short noise burst for the
// contact. Used for dice, clock ticks and clicks.
struct Mode {
    double freq;
    double amp;
    double decay; // seconds to -60 dB
};
void addStrike(std::vector<float>& buf, double at, double amp, const std::vector<Mode>& modes,
               double noiseLength, double noiseFreq, Rng& rng);

// Band-passed noise whose centre moves from fromHz to toHz (exponentially) under a sine-shaped swell.
void addNoiseSweep(std::vector<float>& buf, double at, double length, double fromHz, double toHz,
                   double q, double amp, Rng& rng);

// A small, plain room (parallel combs and series all-passes), mixed in at `wet`.
void addRoom(std::vector<float>& buf, double wet, double size);

} // namespace Audio
