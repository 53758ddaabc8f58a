/*
 * Turns each line of each part into notes timed in straight beats, and separately maps beats to
 * seconds with swing. One Arranger serves one arrange() call: line() sends walking bass and
 * written melodies to their own methods and plays the other figures from rhythm patterns, and all
 * notes pass through add(), which humanizes and clamps them. The random generator is shared by all
 * parts, so the order in which parts and lines are visited, and the number of draws each one
 * makes, decide the result for a given seed.
 */
#include "tools/audio/Arrange.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/audio/Synth.h"

namespace Audio {

namespace {

// Moves the middle of a span [0, 1) to `swing` and stretches both halves to fit.
double swingFraction(double f, double swing) {
    // Both branches meet at `swing`, so time never jumps, and 0.5 changes nothing. With swing 0.6,
    // 0.25 becomes 0.3, 0.5 becomes 0.6 and 0.75 becomes 0.8.
    return f < 0.5 ? f * 2.0 * swing : swing + (f - 0.5) * 2.0 * (1.0 - swing);
}

int clampKey(int k) { return std::clamp(k, 0, 127); }

// The pitch of pitch class pc nearest to `near`.
int nearestPitch(int pc, int near) {
    // The second modulo is needed because % keeps the sign in C++. This finds the pitch at or just
    // below `near`; one more than 6 below moves up an octave. For pc 0, near 43 gives 36 and then
    // 48, while near 42 stays at 36.
    int k = near - ((near - pc) % 12 + 12) % 12;
    if (near - k > 6) k += 12;
    return k;
}

// Puts a pitch inside [low, high] by octaves where it can.
int intoRange(int key, int low, int high) {
    while (key < low) key += 12;
    while (key > high && key - 12 >= low) key -= 12;
    // The low bound wins: in a range narrower than an octave the result can lie above `high`, as
    // 40 in [41, 45] gives 52.
    return key;
}

class Arranger {
public:
    explicit Arranger(const Score& s) : score_(s), rng_(s.seed) {}

    std::vector<NoteEvent> run() {
        for (size_t p = 0; p < score_.parts.size(); ++p) {
            for (const PartLine& l : score_.parts[p].lines) line(int(p), l);
        }
        // Sorted after humanizing, since that moves beats. Stability keeps notes on the same beat
        // in part and line order.
        std::stable_sort(events_.begin(), events_.end(),
                         [](const NoteEvent& a, const NoteEvent& b) { return a.beat < b.beat; });
        return events_;
    }

private:
    void add(int part, double beat, double length, int key, int velocity) {
        const Part& p = score_.parts[size_t(part)];
        // Milliseconds become beats through the tempo: 10 ms at 120 beats a minute is 0.02 beats.
        // Nothing is drawn when the setting is 0, so switching it on for one part also shifts the
        // random choices made after it.
        if (p.humanizeMs > 0) beat += rng_.range(-p.humanizeMs, p.humanizeMs) * 0.001 * score_.tempo / 60.0;
        if (p.humanizeVelocity > 0) velocity += int(std::lround(rng_.range(-1.0, 1.0) * p.humanizeVelocity));
        events_.push_back({beat, length, part, clampKey(key), std::clamp(velocity, 1, 127)});
    }

    // May leave the valid range; add() clamps it, so an 'X' on a base of 110 gives 128 and is
    // played at 127.
    int stepVelocity(char c, int base) const {
        if (c == 'X') return base + 18;
        if (c == 'o') return base - 30;
        return base;
    }

    void line(int part, const PartLine& l) {
        const Part& p = score_.parts[size_t(part)];
        const int base = l.velocity > 0 ? l.velocity : p.velocity;
        // These two figures return before any rhythm is read; the others need at least one rhythm,
        // and no empty pattern.
        if (l.figure == Figure::Walk) return walk(part, l, base);
        if (l.figure == Figure::Notes) return melody(part, l, base);
        for (size_t j = 0; j < l.bars.size(); ++j) {
            // Rhythms rotate by position in the line's bar list, not by bar number: bars 4, 5, 6
            // with two rhythms use the first, second and first.
            const std::string& pattern = l.rhythms[j % l.rhythms.size()];
            const double barStart = double(l.bars[j]) * score_.meter;
            const double step = double(score_.meter) / double(pattern.size());
            arpIndex_ = 0;
            const Chord* arpChord = nullptr;
            for (size_t c = 0; c < pattern.size(); ++c) {
                const char ch = pattern[c];
                // Dashes are consumed by the note they follow. One that opens a bar or follows a
                // dot is silent, so a note is not held over a bar line by its pattern.
                if (ch == '.' || ch == '-') continue;
                size_t held = 1;
                while (c + held < pattern.size() && pattern[c + held] == '-') ++held;
                const double at = barStart + double(c) * step;
                const double length = (l.figure == Figure::Hit ? 1.0 : double(held) * p.legato) * step;
                const int vel = stepVelocity(ch, base);
                // Looked up at the written time, before add() shifts it, so humanizing cannot pick
                // a neighbouring chord.
                const Chord& chord = score_.chordAt(at);
                switch (l.figure) {
                case Figure::Hit: add(part, at, length, l.key, vel); break;
                case Figure::Comp:
                    for (int k : voicing(chord, l)) add(part, at, length, k, vel);
                    break;
                case Figure::Roots: add(part, at, length, rootPitch(chord, l, 28) + degree(chord, ch), vel); break;
                case Figure::Power: {
                    const int root = rootPitch(chord, l, 40);
                    for (int k : {root, root + 7, root + 12}) add(part, at, length, k, vel);
                    break;
                }
                case Figure::Arp: {
                    // Compares addresses, not contents: the arpeggio restarts from its lowest key
                    // whenever the lookup yields another chord object, even an equal one.
                    if (arpChord != &chord) {
                        arpChord = &chord;
                        arpIndex_ = 0;
                    }
                    const std::vector<int> keys = arpKeys(chord, l);
                    add(part, at, length, keys[arpIndex_++ % keys.size()], vel);
                    break;
                }
                default: break;
                }
            }
        }
    }

    static int degree(const Chord& c, char ch) {
        switch (ch) {
        case '3': return c.third();
        case '5': return c.fifth();
        case '7': return c.seventh();
        case '8': return 12;
        default: return 0;
        }
    }

    // The bass note in the octave starting at `low`; the line's `high` is not consulted. Bass
    // class 0 with low 28 gives 36.
    static int rootPitch(const Chord& c, const PartLine& l, int defaultLow) {
        const int low = l.low >= 0 ? l.low : defaultLow;
        return low + ((c.bass - low) % 12 + 12) % 12;
    }

    // Close voicing of the chord inside [low, high], the inversion nearest to the previous voicing.
    std::vector<int> voicing(const Chord& c, const PartLine& l) {
        const int low = l.low >= 0 ? l.low : 52, high = l.high >= 0 ? l.high : 76;
        std::vector<int> pcs;
        for (int t : c.tones) {
            // Only chords of more than three tones lose their root, so a triad stays complete.
            if (l.rootless && t == 0 && c.tones.size() > 3) continue;
            pcs.push_back((c.root + t) % 12);
        }
        std::vector<int> keys;
        for (int pc : pcs) keys.push_back(low + ((pc - low) % 12 + 12) % 12);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // Each line remembers its own centre, keyed by its address, which holds while the score
        // stays unchanged. A new entry starts at 0, which stands for the middle of the range.
        double& previous = voiceCentre_[&l];
        if (previous == 0) previous = (low + high) / 2.0;
        std::vector<int> best = keys;
        double bestDistance = 1e9;
        std::vector<int> v = keys;
        // Tries each inversion whose top note fits; if none does, the lowest position stays. With
        // tones 0, 4, 7 on root 0 in [52, 76], the candidates are 52 55 60, 55 60 64 and 60 64 67;
        // their means are 55.7, 59.7 and 63.7, so a first chord, centred on 64, takes the last.
        for (size_t r = 0; r < keys.size(); ++r) {
            if (v.back() <= high) {
                double mean = 0;
                for (int k : v) mean += k;
                mean /= double(v.size());
                if (std::fabs(mean - previous) < bestDistance) {
                    bestDistance = std::fabs(mean - previous);
                    best = v;
                }
            }
            // Next inversion: the lowest note goes up an octave.
            v.push_back(v.front() + 12);
            v.erase(v.begin());
        }
        double mean = 0;
        for (int k : best) mean += k;
        previous = mean / double(best.size());
        return best;
    }

    std::vector<int> arpKeys(const Chord& c, const PartLine& l) const {
        const int low = l.low >= 0 ? l.low : 60, high = l.high >= 0 ? l.high : 84;
        std::vector<int> keys;
        for (int k = low; k <= high; ++k) {
            for (int t : c.tones) {
                if ((c.root + t) % 12 == ((k % 12) + 12) % 12) {
                    keys.push_back(k);
                    // One match is enough; two tones of the same pitch class must not list the key
                    // twice.
                    break;
                }
            }
        }
        // Keeps the list from being empty, since line() takes the index modulo its size.
        if (keys.empty()) keys.push_back(intoRange(c.root + 60, low, high));
        return keys;
    }

    void melody(int part, const PartLine& l, int base) {
        size_t i = 0;
        while (i < l.bars.size()) {
            // Consecutive bars form one run, and the melody is played once from the start of each:
            // bars 0, 1, 4, 5 play it at bars 0 and 4.
            size_t j = i;
            while (j + 1 < l.bars.size() && l.bars[j + 1] == l.bars[j] + 1) ++j;
            double at = double(l.bars[i]) * score_.meter;
            const double legato = score_.parts[size_t(part)].legato;
            for (const PartLine::Note& n : l.notes) {
                // A negative key is a rest: no note is added, but time still advances. Legato
                // shortens or lengthens the sound without moving the next note.
                if (n.key >= 0) add(part, at, n.beats * legato, n.key, base + n.accent);
                at += n.beats;
            }
            i = j + 1;
        }
    }

    // Quarter notes: the root on the chord's first beat, chord tones or scale steps after it, and a
    // step from a half tone (or a fifth) away into the next chord's root on its last beat.
    void walk(int part, const PartLine& l, int base) {
        const int low = l.low >= 0 ? l.low : 28, high = l.high >= 0 ? l.high : 50;
        const double legato = score_.parts[size_t(part)].legato;
        int previous = (low + high) / 2;
        for (int bar : l.bars) {
            const std::vector<ChordAt>& list = score_.chords[size_t(bar)];
            for (size_t c = 0; c < list.size(); ++c) {
                const Chord& chord = list[c].chord;
                const double start = double(bar) * score_.meter + list[c].beat;
                const double end = c + 1 < list.size() ? double(bar) * score_.meter + list[c + 1].beat
                                                       : double(bar + 1) * score_.meter;
                const int beats = std::max(1, int(std::lround(end - start)));
                const Chord& next = score_.chordAt(end);
                int root = intoRange(nearestPitch(chord.bass, previous), low, high);
                // Drops an octave when the fifth above would not fit and the lower root does: in
                // [28, 50], 45 becomes 33, leaving room to climb.
                if (root + 7 > high && root - 12 >= low) root -= 12;
                std::vector<int> keys{root};
                // Up or down from the root, whichever the range allows; otherwise either.
                bool up = rng_.uniform() < 0.5;
                if (root + chord.fifth() > high) up = false;
                if (root - 12 + chord.fifth() < low) up = true;
                std::vector<int> middle;
                const double shape = rng_.uniform();
                if (up) {
                    if (shape < 0.4) middle = {chord.third(), chord.fifth()};
                    else if (shape < 0.7) middle = {2, chord.third()};
                    else middle = {chord.fifth(), chord.seventh() == 12 ? 9 : chord.seventh()};
                } else {
                    if (shape < 0.5) middle = {chord.seventh() - 12, chord.fifth() - 12};
                    else middle = {chord.fifth() - 12, chord.third() - 12};
                }
                // Fills the beats between the root and the approach note. Four beats give root,
                // both middle tones, approach; longer chords repeat the pair, and two beats have
                // no middle.
                for (int b = 1; b < beats - 1; ++b) keys.push_back(root + middle[size_t(b - 1) % middle.size()]);
                if (beats >= 2) {
                    const int target = intoRange(nearestPitch(next.bass, keys.back()), low, high);
                    int approach = target + (rng_.uniform() < 0.5 ? -1 : 1);
                    if (rng_.uniform() < 0.2) approach = target + 7 <= high ? target + 7 : target - 5;
                    // Mirrors the approach to the other side of the target so that no note
                    // repeats: with target 40 and 41 just played, 41 becomes 39.
                    if (approach == keys.back()) approach = 2 * target - approach;
                    keys.push_back(intoRange(approach, low, high));
                }
                for (size_t b = 0; b < keys.size(); ++b) {
                    add(part, start + double(b), legato, keys[b], base + (b == 0 ? 6 : 0));
                }
                // The next chord's root is chosen nearest to this note, which keeps the line
                // connected across chords and bars.
                previous = keys.back();
            }
        }
    }

    const Score& score_;
    Rng rng_;
    std::vector<NoteEvent> events_;
    std::map<const PartLine*, double> voiceCentre_;
    size_t arpIndex_ = 0;
};

} // namespace

std::vector<NoteEvent> arrange(const Score& score) { return Arranger(score).run(); }

double beatToSeconds(const Score& score, double beat) {
    // Rounding down keeps the fraction in [0, 1) for negative beats too, which humanizing can
    // produce at the loop's start.
    const double whole = std::floor(beat);
    double f = beat - whole;
    // Sixteenths swing inside each half beat, eighths inside the beat.
    const double half = std::floor(f * 2.0);
    // Sixteenths must swing first, while the half beats are still equal. At tempo 120 with swing
    // 0.6, beat 1.5 keeps its fraction of 0.5 here, becomes 1.6 below and falls at 0.8 s.
    f = (half + swingFraction(f * 2.0 - half, score.swing16)) / 2.0;
    f = swingFraction(f, score.swing);
    return (whole + f) * 60.0 / score.tempo;
}

} // namespace Audio
