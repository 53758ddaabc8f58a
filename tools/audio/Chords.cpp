/*
 * Turns chord symbols and note names into pitch classes, semitone lists and MIDI numbers. Chord
 * and note parsing share one spelling reader that advances a position, so each caller decides what
 * may follow the note name. parseChord takes the root first, cuts off a bass after a slash and
 * looks up what remains as an exact, case-sensitive key. The Chord methods then pick single tones
 * out of that list.
 */
#include "tools/audio/Chords.h"

#include <cctype>
#include <map>

namespace Audio {

namespace {

bool hasTone(const std::vector<int>& tones, int t) {
    for (int v : tones) {
        if (v == t) return true;
    }
    return false;
}

const std::map<std::string, std::vector<int>>& qualities() {
    static const std::map<std::string, std::vector<int>> table = {
        {"", {0, 4, 7}},           {"m", {0, 3, 7}},          {"5", {0, 7}},
        {"6", {0, 4, 7, 9}},       {"m6", {0, 3, 7, 9}},      {"7", {0, 4, 7, 10}},
        {"maj7", {0, 4, 7, 11}},   {"m7", {0, 3, 7, 10}},     {"m7b5", {0, 3, 6, 10}},
        {"dim", {0, 3, 6}},        {"dim7", {0, 3, 6, 9}},    {"aug", {0, 4, 8}},
        {"9", {0, 4, 7, 10, 14}},  {"maj9", {0, 4, 7, 11, 14}}, {"m9", {0, 3, 7, 10, 14}},
        {"7b9", {0, 4, 7, 10, 13}}, {"13", {0, 4, 7, 10, 14, 21}}, {"m11", {0, 3, 7, 10, 14, 17}},
        {"sus2", {0, 2, 7}},       {"sus4", {0, 5, 7}},       {"7sus4", {0, 5, 7, 10}},
        {"add9", {0, 4, 7, 14}},   {"madd9", {0, 3, 7, 14}},  {"69", {0, 4, 7, 9, 14}},
        {"maj7#11", {0, 4, 7, 11, 18}},
    };
    return table;
}

} // namespace

// The order decides: a 4 or 3 wins over the suspended tones, so sus4 gives 5 and sus2 gives 2. The
// eleventh in "m11" is stored as 17, not 5, and cannot be mistaken for a suspension.
int Chord::third() const {
    if (hasTone(tones, 4)) return 4;
    if (hasTone(tones, 3)) return 3;
    if (hasTone(tones, 5)) return 5;
    if (hasTone(tones, 2)) return 2;
    return 0;
}

int Chord::fifth() const {
    for (int t : {7, 6, 8}) {
        if (hasTone(tones, t)) return t;
    }
    return 7;
}

int Chord::seventh() const {
    // 10 is tried before 9, and a thirteenth is stored as 21, so "13" gives 10 while "6" and
    // "dim7" give 9.
    for (int t : {10, 11, 9}) {
        if (hasTone(tones, t)) return t;
    }
    return 12;
}

namespace {

// The letter and its sharp or flat, as semitones above the C of its octave (Cb = -1, B# = 12).
bool parseSpelling(const std::string& text, size_t& pos, int& semitones) {
    static const int natural[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    if (pos >= text.size()) return false;
    const char letter = char(std::tolower(static_cast<unsigned char>(text[pos])));
    if (letter < 'a' || letter > 'g') return false;
    semitones = natural[letter - 'a'];
    ++pos;
    if (pos < text.size() && text[pos] == '#') {
        ++semitones;
        ++pos;
    } else if (pos < text.size() && text[pos] == 'b') {
        --semitones;
        ++pos;
    }
    return true;
}

} // namespace

bool parsePitchClass(const std::string& text, size_t& pos, int& pitchClass) {
    int semitones = 0;
    if (!parseSpelling(text, pos, semitones)) return false;
    // Adding 12 first keeps the remainder from going negative: Cb is (-1 + 12) % 12 = 11, and B#
    // is 24 % 12 = 0.
    pitchClass = (semitones + 12) % 12;
    return true;
}

bool parseChord(const std::string& symbol, Chord& out, std::string& error) {
    size_t pos = 0;
    // Filled in locally, so out stays as it was when any step fails.
    Chord c;
    if (!parsePitchClass(symbol, pos, c.root)) {
        error = "chord \"" + symbol + "\" does not start with a note name";
        return false;
    }
    std::string quality = symbol.substr(pos);
    c.bass = c.root;
    const size_t slash = quality.find('/');
    if (slash != std::string::npos) {
        size_t bpos = 0;
        const std::string bassText = quality.substr(slash + 1);
        // The bass must use up all its text: "C/G" passes, "C/G7" and "C/" fail.
        if (!parsePitchClass(bassText, bpos, c.bass) || bpos != bassText.size()) {
            error = "chord \"" + symbol + "\" has an unreadable bass note";
            return false;
        }
        quality = quality.substr(0, slash);
    }
    const auto it = qualities().find(quality);
    if (it == qualities().end()) {
        error = "chord \"" + symbol + "\": unknown kind \"" + quality + "\"";
        return false;
    }
    c.tones = it->second;
    out = c;
    return true;
}

bool parseNote(const std::string& text, int& midi) {
    size_t pos = 0;
    int semitones = 0;
    if (!parseSpelling(text, pos, semitones)) return false;
    bool negative = false;
    if (pos < text.size() && text[pos] == '-') {
        negative = true;
        ++pos;
    }
    // Exactly one digit must remain. The length test comes first, so text[pos] is not read at the
    // end of the string.
    if (pos + 1 != text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return false;
    const int octave = negative ? -(text[pos] - '0') : text[pos] - '0';
    // The spelling is not wrapped, so "cb4" is 60 - 1 = 59. The range check accepts "g9" (127) and
    // rejects "g#9" (128).
    midi = (octave + 1) * 12 + semitones;
    return midi >= 0 && midi <= 127;
}

} // namespace Audio
