// Effects of the quiz: right and wrong answers, the last seconds of answer time, the star window closing.
#include <cmath>

#include "tools/audio/Effects.h"
#include "tools/audio/Synth.h"

namespace Audio {

void renderRight(std::vector<float>& buf, uint64_t seed) {
    // Ding-ding: a vibraphone rising a fifth, the second note topped by a soft bell.
    const double notes[] = {81, 88};
    for (int i = 0; i < 2; ++i) {
        Tone t;
        t.freq = midiHz(notes[i]);
        t.length = 1.4;
        t.release = 0.25;
        t.amp = 0.55;
        t.tremoloHz = 6.0;
        t.tremoloDepth = 0.25;
        t.partials = {{1.0, 1.0, 1.2}, {4.0, 0.25, 0.25}, {10.0, 0.05, 0.08}};
        addTone(buf, i * 0.13, t);
    }
    Tone bell;
    bell.freq = midiHz(100);
    bell.length = 0.9;
    bell.release = 0.2;
    bell.amp = 0.15;
    bell.partials = bellPartials(0.7);
    addTone(buf, 0.13, bell);
    (void)seed;
    addRoom(buf, 0.2, 0.8);
}

void renderWrong(std::vector<float>& buf, uint64_t seed) {
    // Buh-buuh: two soft, buzzing low notes falling a tritone; the wobble keeps it friendly.
    struct Step {
        double at, note, length, glide;
    };
    const Step steps[] = {{0.0, 58, 0.20, 0.0}, {0.27, 52, 0.55, -0.6}};
    for (const Step& s : steps) {
        Tone t;
        t.freq = midiHz(s.note);
        t.length = s.length;
        t.release = 0.12;
        t.attack = 0.02;
        t.amp = 0.5;
        t.glide = s.glide;
        t.tremoloHz = 14.0;
        t.tremoloDepth = 0.3;
        t.partials = softSquarePartials(8);
        addTone(buf, s.at, t);
        t.partials = {{0.5, 0.3, 0.0}};
        addTone(buf, s.at, t);
    }
    (void)seed;
    addRoom(buf, 0.12, 0.7);
}

void renderTicking(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    const double seconds = double(buf.size()) / SAMPLE_RATE;
    const std::vector<Mode> tic = {{2900, 1.0, 0.012}, {4300, 0.6, 0.008}, {6800, 0.3, 0.005}};
    const std::vector<Mode> tac = {{2090, 1.0, 0.016}, {3100, 0.6, 0.010}, {4900, 0.3, 0.006}};
    // Tic-tac twice a second, each a little louder, over a heartbeat that grows and a tone that climbs.
    const int ticks = int(seconds * 2.0);
    for (int i = 0; i < ticks; ++i) {
        const double amp = 0.55 + 0.45 * i / std::max(1, ticks - 1);
        addStrike(buf, i * 0.5, amp, i % 2 == 0 ? tic : tac, 0.0008, 5000.0, rng);
    }
    for (int beat = 0; beat < int(seconds); ++beat) {
        Tone thump;
        thump.freq = 58.0;
        thump.length = 0.12;
        thump.release = 0.06;
        thump.attack = 0.005;
        thump.amp = 0.25 + 0.12 * beat;
        thump.partials = {{1.0, 1.0, 0.25}, {2.0, 0.3, 0.1}};
        addTone(buf, beat + 0.02, thump);
        thump.amp *= 0.7;
        addTone(buf, beat + 0.2, thump);
    }
    Tone rising;
    rising.freq = midiHz(76);
    rising.length = seconds - 0.25;
    rising.release = 0.2;
    rising.attack = seconds - 0.5;
    rising.glide = 5.0;
    rising.amp = 0.06;
    rising.partials = {{1.0, 1.0, 0.0}, {2.0, 0.2, 0.0}};
    addTone(buf, 0.0, rising);
    addRoom(buf, 0.1, 0.5);
}

void renderTimeUp(std::vector<float>& buf, uint64_t seed) {
    // Beep-beep-booo: two short high tones and a longer, lower one that sags a little.
    struct Step {
        double at, note, length, glide;
    };
    const Step steps[] = {{0.0, 83, 0.11, 0.0}, {0.18, 83, 0.11, 0.0}, {0.36, 76, 0.45, -1.0}};
    for (const Step& s : steps) {
        Tone t;
        t.freq = midiHz(s.note);
        t.length = s.length;
        t.release = s.length > 0.2 ? 0.25 : 0.03;
        t.attack = 0.004;
        t.amp = 0.5;
        t.glide = s.glide;
        t.partials = {{1.0, 1.0, 0.0}, {2.0, 0.25, 0.0}, {3.0, 0.12, 0.0}};
        addTone(buf, s.at, t);
    }
    (void)seed;
    addRoom(buf, 0.15, 0.6);
}

} // namespace Audio
