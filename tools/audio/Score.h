#pragma once
// A music score as written in assets/audio/*.score (the format is described in assets/audio/README.md):
// a loop of whole bars with a chord per bar or half bar, and parts whose lines either write notes out
// or name a figure (walking bass, comping, arpeggios...) that the arranger plays over the chords.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/audio/Chords.h"

namespace Audio {

struct ChordAt {
    double beat; // from the start of its bar
    Chord chord;
};

enum class Figure { Walk, Comp, Roots, Power, Arp, Notes, Hit };

// One line of a part: which figure, on which bars (0-based), with which rhythms or notes.
struct PartLine {
    Figure figure = Figure::Notes;
    std::vector<int> bars;
    // Comp, Roots, Power, Arp, Hit: one pattern per bar, used in turn. Each character is a step of
    // the bar (the pattern's length sets the grid): x hit, X accent, o soft, - hold, . rest; Roots
    // also takes 1 3 5 7 8 for the chord's degrees.
    std::vector<std::string> rhythms;
    // Notes: one melody of (midi note or -1 for a rest, length in beats, velocity change), played at
    // the start of every run of consecutive bars listed.
    struct Note {
        int key;
        double beats;
        int accent;
    };
    std::vector<Note> notes;
    int key = 0;          // Hit: the drum
    int low = -1, high = -1;
    int velocity = -1;    // -1: the part's
    bool rootless = false;
    int lineNumber = 0;
};

struct Part {
    std::string name;
    int program = 0;
    bool drums = false;
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    int chorus = 0;
    int velocity = 90;
    double legato = 0.9;     // share of a step a note sounds
    double humanizeMs = 0.0; // random timing spread
    int humanizeVelocity = 0;
    std::vector<PartLine> lines;
};

struct Reverb {
    double room = 0.5, damp = 0.4, width = 0.8, level = 0.6;
};

struct Score {
    std::string title;
    double tempo = 120.0;   // beats per minute
    int meter = 4;          // beats per bar
    int bars = 0;           // the loop's length
    double swing = 0.5;     // where the second eighth of a beat falls (0.5 straight, 0.66 triplet swing)
    double swing16 = 0.5;   // the same for the second sixteenth of each half beat
    uint64_t seed = 1;
    double loudnessDb = -18.0; // RMS the rendered loop is brought to
    Reverb reverb;
    std::vector<std::vector<ChordAt>> chords; // one list per bar
    std::vector<Part> parts;

    double loopBeats() const { return double(bars) * meter; }
    // The chord sounding at a beat of the loop (the loop wraps).
    const Chord& chordAt(double beat) const;
};

// Parses a score; on failure `error` says "<name>:<line>: what is wrong".
bool parseScore(const std::string& text, const std::string& name, Score& out, std::string& error);

} // namespace Audio
