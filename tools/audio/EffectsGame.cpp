// Effects of the board: the die, the stars and the end of the game.
#include <cmath>

#include "tools/audio/Effects.h"
#include "tools/audio/Synth.h"

namespace Audio {

namespace {

// A small plastic cube: high, fast-dying modes; scale moves them for each knock.
std::vector<Mode> dieModes(double scale) {
    // Only the first value of each mode is scaled. At 1.35 the lowest moves from 2100 to 2835,
    // while the other two values stay the same.
    return {{2100 * scale, 1.0, 0.018}, {3350 * scale, 0.7, 0.012}, {5200 * scale, 0.45, 0.008},
            {7400 * scale, 0.25, 0.006}};
}

// The wooden board under the die.
std::vector<Mode> boardModes(Rng& rng) {
    // One draw moves all three modes together, keeping their ratios fixed from hit to hit.
    const double f = rng.range(150.0, 175.0);
    return {{f, 1.0, 0.09}, {f * 2.07, 0.4, 0.05}, {f * 3.3, 0.15, 0.03}};
}

// Adds noise filtered to roughly 5.5 to 13 kHz, from at to the end of the buffer. It draws one
// random number per sample, so whatever uses rng afterwards depends on the buffer's length. at
// must not be negative, as it is converted to an unsigned index; a start past the end adds
// nothing.
void addCymbal(std::vector<float>& buf, double at, double amp, double decay, Rng& rng) {
    Biquad hp = Biquad::highpass(5500.0, 0.7);
    Biquad lp = Biquad::lowpass(13000.0, 0.7);
    const size_t start = size_t(at * SAMPLE_RATE);
    // e to the power -6.907755 is 0.001, so the envelope has fallen by 60 dB after decay seconds.
    const double rate = 6.907755 / (decay * SAMPLE_RATE);
    const size_t attack = SAMPLE_RATE / 200;
    for (size_t i = start; i < buf.size(); ++i) {
        const size_t k = i - start;
        double env = amp * std::exp(-rate * double(k));
        // A linear ramp over the first 5 ms, so the noise does not start with a jump.
        if (k < attack) env *= double(k) / double(attack);
        buf[i] += float(env * lp.process(hp.process(float(rng.noise()))));
    }
}

// Random high bell grains on a pentatonic scale between two notes.
void addSparkles(std::vector<float>& buf, double from, double to, int count, double lowNote, double amp,
                 Rng& rng) {
    static const int pentatonic[] = {0, 2, 4, 7, 9};
    for (int i = 0; i < count; ++i) {
        Tone t;
        const int octave = int(rng.range(0.0, 2.0));
        // The % 5 keeps the index inside the table even if the draw comes out as 5.0.
        t.freq = midiHz(lowNote + 12 * octave + pentatonic[int(rng.range(0.0, 5.0)) % 5]);
        t.length = 0.3;
        t.release = 0.05;
        t.amp = amp * rng.range(0.6, 1.0);
        t.partials = bellPartials(0.25);
        // Each grain has its own slot and starts within the first 80% of it, so grains stay in
        // order and spread over the whole span. With 14 grains from 0.35 to 1.3 s a slot is about
        // 68 ms, and the first grain starts between 0.35 and 0.404 s. A count of 0 skips the loop,
        // so the division is not reached.
        addTone(buf, from + (to - from) * (double(i) + rng.range(0.0, 0.8)) / count, t);
    }
}

} // namespace

void renderDice(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    // Shaken in the hand: the two dice knock each other, a few knocks per shake.
    for (int shake = 0; shake < 3; ++shake) {
        for (int knock = 0; knock < 4; ++knock) {
            // Knocks are 30 ms apart and move by at most 6 ms, so neighbours keep at least 18 ms
            // between them. The earliest possible start is 0.024 s, so the jitter cannot make it
            // negative, and the last is 0.466 s, before the throw.
            const double at = 0.03 + shake * 0.17 + knock * 0.03 + rng.range(-0.006, 0.006);
            addStrike(buf, at, rng.range(0.22, 0.42), dieModes(rng.range(1.15, 1.35)), 0.0015, 6000.0, rng);
        }
    }
    // Thrown: each die lands, bounces with shrinking gaps, tumbles and rocks to rest.
    for (int die = 0; die < 2; ++die) {
        // The second die lands 45 ms later, is quieter and has longer gaps, so the two bounce
        // patterns drift apart instead of doubling each other.
        double at = 0.62 + die * 0.045;
        double amp = 1.0 - die * 0.15;
        double gap = 0.15 + die * 0.02;
        for (int bounce = 0; bounce < 6; ++bounce) {
            addStrike(buf, at, amp, dieModes(rng.range(0.9, 1.1)), 0.002, 4500.0, rng);
            addStrike(buf, at, amp * 0.7, boardModes(rng), 0.0, 0.0, rng);
            at += gap;
            // The gaps shrink geometrically: the first die hits at 0.62, 0.77, 0.872 and about
            // 0.941 s. After six bounces at is about 1.04 s for the first die and 1.14 s for the
            // second, which is where the tumbling below takes over.
            gap *= 0.68;
            amp *= 0.62;
        }
        double roll = 0.22;
        // Each pass moves at on by 45 to 90 ms, so the loop ends and its last hit falls before the
        // resting knocks at 1.6 s and later.
        while (at < 1.5) {
            addStrike(buf, at, roll * rng.range(0.6, 1.0), dieModes(rng.range(0.85, 1.15)), 0.001, 4000.0, rng);
            if (rng.uniform() < 0.4) addStrike(buf, at, roll * 0.4, boardModes(rng), 0.0, 0.0, rng);
            at += rng.range(0.045, 0.09);
            roll *= 0.93;
        }
        const double rest = 1.6 + die * 0.07;
        addStrike(buf, rest, 0.16, dieModes(1.0), 0.001, 4000.0, rng);
        addStrike(buf, rest + 0.035, 0.08, dieModes(1.02), 0.001, 4000.0, rng);
    }
    // Comes after all the strikes because it is given the buffer as mixed so far; anything added
    // below it would miss this step.
    addRoom(buf, 0.12, 0.6);
}

void renderStar(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    addNoiseSweep(buf, 0.0, 0.35, 1500.0, 9000.0, 2.0, 0.25, rng);
    // A quick rising major arpeggio, then the chord rings on with a shimmer and sparkles over it.
    const double arpeggio[] = {84, 88, 91, 96};
    // The notes start 75 ms apart, the last at 0.225 s, so the chord at 0.32 s follows almost in
    // step.
    for (int i = 0; i < 4; ++i) {
        Tone t;
        t.freq = midiHz(arpeggio[i]);
        t.length = 1.2;
        t.release = 0.3;
        t.amp = 0.55;
        t.partials = bellPartials(0.9);
        addTone(buf, i * 0.075, t);
    }
    for (double note : {84.0, 88.0, 91.0, 96.0, 100.0}) {
        Tone t;
        t.freq = midiHz(note);
        t.length = 1.3;
        t.release = 0.3;
        t.attack = 0.01;
        t.amp = 0.3;
        t.vibratoHz = 5.0;
        t.vibratoCents = 8.0;
        t.partials = bellPartials(1.4);
        addTone(buf, 0.32, t);
    }
    // With 96 as the low note, two octaves of the scale reach from 96 up to 117.
    addSparkles(buf, 0.35, 1.3, 14, 96, 0.14, rng);
    addRoom(buf, 0.2, 0.8);
}

void renderNpcStar(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    // The same mallets as the player's star, but falling, minor, lower and without sparkle.
    const double motif[] = {76, 72, 69};
    for (int i = 0; i < 3; ++i) {
        Tone t;
        t.freq = midiHz(motif[i]);
        t.length = 0.9;
        t.release = 0.2;
        t.amp = 0.6;
        t.partials = marimbaPartials(0.8);
        // The same tone is added twice at the same time: first as a mallet, then with bell
        // partials and a third of the amplitude. Pitch, length and release carry over from the
        // first call.
        addTone(buf, i * 0.16, t);
        t.partials = bellPartials(0.6);
        t.amp = 0.2;
        addTone(buf, i * 0.16, t);
    }
    // The chord is only A and E; the minor colour comes from the C in the motif, whose last note
    // starts 180 ms earlier.
    for (double note : {57.0, 64.0, 69.0}) {
        Tone t;
        t.freq = midiHz(note);
        t.length = 1.2;
        t.release = 0.2;
        t.attack = 0.02;
        t.amp = 0.3;
        t.tremoloHz = 7.0;
        t.tremoloDepth = 0.3;
        t.partials = marimbaPartials(1.2);
        addTone(buf, 0.5, t);
    }
    addRoom(buf, 0.15, 0.7);
}

void renderGameWon(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    struct Blast {
        double at, note, length, amp;
    };
    // Ta-ta-ta taaa, ta-ta-ta taaaaa: brass in C major over a bass and timpani.
    const Blast blasts[] = {
        {0.00, 67, 0.10, 0.5}, {0.00, 55, 0.10, 0.3}, {0.13, 67, 0.10, 0.5}, {0.13, 55, 0.10, 0.3},
        {0.26, 67, 0.10, 0.5}, {0.26, 55, 0.10, 0.3}, {0.40, 72, 0.50, 0.6}, {0.40, 64, 0.50, 0.35},
        {0.40, 67, 0.50, 0.35}, {0.40, 48, 0.50, 0.4}, {0.98, 67, 0.16, 0.5}, {0.98, 64, 0.16, 0.3},
        {1.20, 72, 0.16, 0.5}, {1.20, 67, 0.16, 0.3}, {1.42, 76, 0.16, 0.5}, {1.42, 72, 0.16, 0.3},
        {1.64, 79, 2.40, 0.6}, {1.64, 76, 2.40, 0.35}, {1.64, 72, 2.40, 0.35}, {1.64, 67, 2.40, 0.3},
        {1.64, 60, 2.40, 0.35}, {1.64, 48, 2.40, 0.4},
    };
    // Rows with the same start time form one chord. Only the final chord is longer than 1 s, and
    // that test gives it the slow release and the vibrato. Its start plus length is 4.04 s, so a
    // shorter buffer does not cover it.
    for (const Blast& b : blasts) {
        Tone t;
        t.freq = midiHz(b.note);
        t.length = b.length;
        t.release = b.length > 1.0 ? 0.8 : 0.08;
        t.attack = 0.025;
        t.amp = b.amp;
        t.vibratoHz = 5.5;
        t.vibratoCents = b.length > 1.0 ? 12.0 : 0.0;
        t.partials = brassPartials(16, 0.72);
        addTone(buf, b.at, t);
    }
    // The frequencies are C2, G2 and C3, in tune with the C major brass.
    const std::vector<Mode> timpani = {{65.4, 1.0, 0.9}, {98.0, 0.5, 0.7}, {130.8, 0.25, 0.5}};
    addStrike(buf, 0.40, 0.5, timpani, 0.004, 400.0, rng);
    double roll = 0.12;
    // About two dozen strikes, 65 ms apart, fade to roughly half their level under the final
    // chord. The louder strike and the cymbal below fall on the roll's first hit.
    for (double at = 1.64; at < 3.2; at += 0.065) {
        addStrike(buf, at, roll * rng.range(0.8, 1.0), timpani, 0.003, 300.0, rng);
        roll *= 0.97;
    }
    addStrike(buf, 1.64, 0.55, timpani, 0.004, 400.0, rng);
    addCymbal(buf, 1.64, 0.22, 2.5, rng);
    addSparkles(buf, 1.8, 3.4, 10, 96, 0.08, rng);
    addRoom(buf, 0.25, 1.0);
}

void renderStarSparkle(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    // Tinkles running up a pentatonic scale to a top note, over a faint airy shimmer.
    const double run[] = {88, 91, 93, 96, 98, 100, 103, 105};
    for (int i = 0; i < 8; ++i) {
        Tone t;
        t.freq = midiHz(run[i]);
        t.length = 0.35;
        t.release = 0.05;
        t.amp = 0.3 + 0.03 * i;
        t.partials = bellPartials(0.35);
        // The random delay of up to 10 ms is well below the 55 ms step, so the run stays in order
        // and ends before the top note at 0.46 s.
        addTone(buf, i * 0.055 + rng.range(0.0, 0.01), t);
    }
    Tone top;
    top.freq = midiHz(108);
    top.length = 0.45;
    top.release = 0.05;
    top.amp = 0.4;
    top.partials = bellPartials(0.45);
    addTone(buf, 0.46, top);
    addNoiseSweep(buf, 0.0, 0.6, 6000.0, 12000.0, 3.0, 0.08, rng);
    addRoom(buf, 0.2, 0.7);
}

} // namespace Audio
