#pragma once
// Chord symbols of the scores ("F6", "Gm7", "C7b9", "Bbmaj7/D"): a root, the chord's tones as
// semitones above the root, and the bass note (the root unless written after a slash).
#include <string>
#include <vector>

namespace Audio {

struct Chord {
    int root = 0;             // pitch class, C = 0
    int bass = 0;             // pitch class of the lowest note
    std::vector<int> tones;   // semitones above the root, ascending, starting with 0

    int third() const;        // 3 or 4; 5 for a suspended chord; 0 for a power chord
    int fifth() const;        // 6, 7 or 8; 7 when the chord has none
    int seventh() const;      // 9 (dim7, 6th chords), 10 or 11; 12 when the chord has none
};

// A pitch class spelt "C", "C#", "Db" ... (either case) at pos; pos moves past it.
bool parsePitchClass(const std::string& text, size_t& pos, int& pitchClass);

bool parseChord(const std::string& symbol, Chord& out, std::string& error);

// A note name with its octave, lower or upper case: "c4" = 60, "f#3" = 54, "bb2" = 46.
bool parseNote(const std::string& text, int& midi);

} // namespace Audio
