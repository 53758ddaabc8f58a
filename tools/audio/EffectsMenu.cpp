// Effects of the menus and the logo screen: the button pop, the logo jingle and the blink.
#include "tools/audio/Effects.h"
#include "tools/audio/Synth.h"

namespace Audio {

void renderOption(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    // A pop: a tone dropping fast, with a light click on top.
    Tone pop;
    pop.freq = 900.0;
    pop.length = 0.05;
    pop.release = 0.03;
    pop.attack = 0.0005;
    pop.glide = -14.0;
    pop.amp = 0.7;
    pop.partials = {{1.0, 1.0, 0.06}, {2.0, 0.2, 0.03}};
    addTone(buf, 0.0, pop);
    addStrike(buf, 0.0, 0.5, {{3200, 0.3, 0.006}}, 0.0008, 4000.0, rng);
}

void renderSplash(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    // The logo grows for 0.75 s: a whoosh rises with it, three mallet notes lead up, and a bright bell
    // chord lands when it reaches full size.
    addNoiseSweep(buf, 0.0, 0.75, 400.0, 7000.0, 1.5, 1.2, rng);
    const double leadIn[] = {72, 76, 79};
    for (int i = 0; i < 3; ++i) {
        Tone t;
        t.freq = midiHz(leadIn[i]);
        t.length = 0.5;
        t.release = 0.1;
        t.amp = 0.45;
        t.partials = marimbaPartials(0.5);
        addTone(buf, 0.5 + i * 0.08, t);
    }
    for (double note : {84.0, 91.0, 100.0}) {
        Tone t;
        t.freq = midiHz(note);
        t.length = 1.3;
        t.release = 0.2;
        t.amp = 0.35;
        t.partials = bellPartials(1.4);
        addTone(buf, 0.75, t);
    }
    for (double note : {60.0, 67.0}) {
        Tone t;
        t.freq = midiHz(note);
        t.length = 1.0;
        t.release = 0.2;
        t.amp = 0.3;
        t.partials = marimbaPartials(1.0);
        addTone(buf, 0.75, t);
    }
    for (int i = 0; i < 6; ++i) {
        Tone t;
        t.freq = midiHz(96 + (i * 7) % 12 + 12 * (i % 2));
        t.length = 0.3;
        t.release = 0.05;
        t.amp = 0.1;
        t.partials = bellPartials(0.25);
        addTone(buf, 0.8 + i * 0.1 + rng.range(0.0, 0.03), t);
    }
    addRoom(buf, 0.25, 0.9);
}

void renderBlink(std::vector<float>& buf, uint64_t seed) {
    Rng rng(seed);
    // A tiny upward plink with a soft touch of a click.
    Tone t;
    t.freq = 1500.0;
    t.length = 0.05;
    t.release = 0.03;
    t.attack = 0.002;
    t.glide = 7.0;
    t.amp = 0.6;
    t.partials = {{1.0, 1.0, 0.07}, {2.0, 0.1, 0.03}};
    addTone(buf, 0.0, t);
    addStrike(buf, 0.0, 0.15, {{4200, 0.3, 0.004}}, 0.0005, 6000.0, rng);
}

} // namespace Audio
