/*
 * Turns score text into a Score and finds the chord that sounds at a given beat. parseScore feeds
 * a Parser line by line; it strips comments, hands continuation lines to the open melody and picks
 * a handler for the rest by the first word. Settings go to the score, figure lines to the newest
 * part. Order in the text matters: chords and melody bar lines use the meter known at that moment,
 * and "all" needs the bar count. Checks that need the whole score wait for finish(), and the
 * caller's Score is assigned only after that succeeds.
 */
#include "tools/audio/Score.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace Audio {

// Needs at least one bar and a non-empty chord list for each, which a parsed score has. fmod keeps
// the sign of the beat, so negative beats are shifted up by one loop: with 8 bars of 4, beat -1
// becomes 31, which is bar 7, beat 3.
const Chord& Score::chordAt(double beat) const {
    const double loop = loopBeats();
    double b = std::fmod(beat, loop);
    if (b < 0) b += loop;
    // Adding the loop length to a tiny negative beat can round to the loop length itself, which
    // would index one bar too far without the min.
    const int bar = std::min(bars - 1, int(b / meter));
    const double inBar = b - bar * meter;
    const std::vector<ChordAt>& list = chords[size_t(bar)];
    size_t pick = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        // The list is in rising beat order, so the last match wins. The tolerance lets a beat that
        // rounding left just under a chord change still get the new chord.
        if (list[i].beat <= inBar + 1e-9) pick = i;
    }
    return list[pick].chord;
}

namespace {

std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

// Accepts only a string that is a whole number from start to end, and leaves v untouched on
// failure.
bool toInt(const std::string& s, int& v) {
    char* end = nullptr;
    const long x = std::strtol(s.c_str(), &end, 10);
    // strtol leaves end on the terminator for an empty string, hence the separate test. The range
    // also catches overflow, which strtol reports as the extreme long values, and makes the cast
    // to int lossless.
    if (s.empty() || *end != '\0' || x < -1000000 || x > 1000000) return false;
    v = int(x);
    return true;
}

// "1.5" or "1/3".
bool toNumber(const std::string& s, double& v) {
    // With a slash both sides must be whole numbers, so "1/3" works and "1.5/2" fails.
    const size_t slash = s.find('/');
    char* end = nullptr;
    if (slash != std::string::npos) {
        int a = 0, b = 0;
        if (!toInt(s.substr(0, slash), a) || !toInt(s.substr(slash + 1), b) || b == 0) return false;
        v = double(a) / b;
        return true;
    }
    v = std::strtod(s.c_str(), &end);
    // strtod also reads "inf" and "nan". A nan would slip through the callers' range checks,
    // because every ordering comparison with it is false.
    return !s.empty() && *end == '\0' && std::isfinite(v);
}

// A MIDI note given as a number or a name ("c2").
bool toKey(const std::string& s, int& v) {
    // A whole number is settled here, so "200" fails rather than being tried as a note name.
    if (toInt(s, v)) return v >= 0 && v <= 127;
    return parseNote(s, v);
}

// Fills the given score in place: line() once per text line, then finish(). Every handler returns
// false after fail() has stored the message, and that false travels straight up to parseScore,
// which stops at the first one. The score must outlive the parser.
class Parser {
public:
    Parser(const std::string& name, Score& score) : name_(name), score_(score) {}

    // Returns false so that a check can report and leave in one statement. The message carries the
    // line number stored last, so that must be set before any check runs.
    bool fail(const std::string& what) {
        error_ = name_ + ":" + std::to_string(lineNumber_) + ": " + what;
        return false;
    }
    const std::string& error() const { return error_; }

    bool line(int number, std::string text) {
        lineNumber_ = number;
        // '#' opens a comment at the start of a line or after a space ("f#4" is a note).
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '#' && (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t')) {
                text.resize(i);
                break;
            }
        }
        // A line of notes or bar lines goes on the melody of the line before it.
        const std::vector<std::string> first = splitWords(text);
        // A colon inside the first word marks a note, so "c4:1 d4:1" continues a melody, while
        // "title:" or "walk" starts a new line.
        if (!first.empty() && (first[0] == "|" || first[0].find(':') != std::string::npos) &&
            first[0].back() != ':') {
            if (!lastMelody_) return fail("notes without a \"notes\" line before them");
            return melody(text, *lastMelody_);
        }
        // Lines handled below may grow the vectors that lastMelody_ points into, which would leave
        // it dangling. Blank and comment-only lines get here too, so they also end a melody.
        lastMelody_ = nullptr;
        std::string content;
        bool hasContent = false;
        // Notes use ':' inside their tokens, so only the first ':' followed by a space or the end splits.
        for (size_t i = 0; i < text.size(); ++i) {
            // In "notes 1-4: c4:1 d4:1" the split falls after "1-4", leaving the notes as content
            // and their own colons intact.
            if (text[i] == ':' && (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\t')) {
                content = text.substr(i + 1);
                text.resize(i);
                hasContent = true;
                break;
            }
        }
        const std::vector<std::string> words = splitWords(text);
        if (words.empty()) return hasContent ? fail("content without a keyword") : true;
        const std::string& key = words[0];
        if (key == "title") {
            // Taken from the raw text instead of the words, so spacing inside the title survives.
            score_.title = text.substr(text.find("title") + 5);
            return true;
        }
        if (key == "tempo" || key == "swing" || key == "swing16" || key == "loudness") {
            double v = 0;
            if (words.size() != 2 || !toNumber(words[1], v)) return fail(key + " needs one number");
            if (key == "tempo") {
                if (v < 30 || v > 300) return fail("tempo must be 30..300");
                score_.tempo = v;
            } else if (key == "loudness") {
                if (v < -40 || v > -6) return fail("loudness must be -40..-6 dBFS");
                score_.loudnessDb = v;
            } else {
                if (v < 0.5 || v > 0.8) return fail(key + " must be 0.5..0.8");
                (key == "swing" ? score_.swing : score_.swing16) = v;
            }
            return true;
        }
        if (key == "meter" || key == "bars" || key == "seed") {
            int v = 0;
            // The lower bound of 1 keeps the meter from being zero, which melody() and chordAt()
            // divide by.
            if (words.size() != 2 || !toInt(words[1], v) || v < 1 || v > 512) {
                return fail(key + " needs a whole number 1..512");
            }
            if (key == "meter") score_.meter = v;
            if (key == "bars") score_.bars = v;
            if (key == "seed") score_.seed = uint64_t(v);
            return true;
        }
        if (key == "reverb") return reverb(words);
        // Chords may follow the keyword directly or after a colon, so both pieces are joined.
        // Several chords lines add up, each continuing with the next bar.
        if (key == "chords") return chords(splitWords(spaceBars(text.substr(text.find("chords") + 6) + content)));
        if (key == "part") return part(words);
        // partLine() appends to the last part, so one has to exist by now.
        if (score_.parts.empty()) return fail("\"" + key + "\" outside a part");
        return partLine(words, content, hasContent);
    }

    // Holds the checks that depend on lines in any order: bar numbers may be written before "bars"
    // is known, and a melody may still grow through continuation lines.
    bool finish() {
        if (score_.bars == 0) return fail("the score has no \"bars\"");
        // chordAt() indexes the chords by bar, so there must be exactly one list for each bar of
        // the loop.
        if (int(score_.chords.size()) != score_.bars) {
            return fail("the chords fill " + std::to_string(score_.chords.size()) + " bars, the loop has " +
                        std::to_string(score_.bars));
        }
        for (const Part& p : score_.parts) {
            for (const PartLine& l : p.lines) {
                // Points fail() back at the figure's own line instead of the last line read.
                lineNumber_ = l.lineNumber;
                for (int b : l.bars) {
                    // Bars are stored from 0 but reported from 1, as the score writes them.
                    if (b >= score_.bars) return fail("bar " + std::to_string(b + 1) + " is past the loop's end");
                }
                if (l.figure == Figure::Notes && !checkMelody(l)) return false;
            }
        }
        return true;
    }

private:
    // Makes each bar line a word of its own for splitWords: "C|F" becomes "C | F".
    static std::string spaceBars(const std::string& s) {
        std::string out;
        for (char c : s) {
            if (c == '|') out += " | ";
            else out += c;
        }
        return out;
    }

    bool reverb(const std::vector<std::string>& w) {
        for (size_t i = 1; i + 1 < w.size(); i += 2) {
            double v = 0;
            if (!toNumber(w[i + 1], v) || v < 0 || v > 1) return fail("reverb values are 0..1");
            if (w[i] == "room") score_.reverb.room = v;
            else if (w[i] == "damp") score_.reverb.damp = v;
            else if (w[i] == "width") score_.reverb.width = v;
            else if (w[i] == "level") score_.reverb.level = v;
            else return fail("reverb has no setting \"" + w[i] + "\"");
        }
        // The keyword counts as a word, so complete pairs give an odd total: "reverb room 0.5" is
        // three. An even total means a name without a value, which the loop above stops short of.
        if (w.size() % 2 == 0) return fail("reverb settings come in name value pairs");
        return true;
    }

    // Collects tokens until a bar line, then close() turns them into one bar's chord list and
    // empties the collector for the next bar.
    bool chords(const std::vector<std::string>& tokens) {
        std::vector<std::string> bar;
        auto close = [&]() -> bool {
            // Leading, trailing and doubled bar lines therefore add no bar.
            if (bar.empty()) return true;
            std::vector<ChordAt> list;
            if (bar.size() == 1 && bar[0] == "%") {
                if (score_.chords.empty()) return fail("\"%\" repeats a bar, but there is none before it");
                // Copies the whole previous bar with all its chords, even when that bar came from
                // an earlier chords line.
                score_.chords.push_back(score_.chords.back());
                bar.clear();
                return true;
            }
            // Keeps every chord on a whole beat: a meter of 4 takes 1, 2 or 4 chords, and two of
            // them land on beats 0 and 2. More chords than beats fail as well.
            if (score_.meter % int(bar.size()) != 0) return fail("a bar's chords must share it evenly");
            for (size_t i = 0; i < bar.size(); ++i) {
                ChordAt c;
                c.beat = double(i) * score_.meter / double(bar.size());
                std::string why;
                if (!parseChord(bar[i], c.chord, why)) return fail(why);
                list.push_back(c);
            }
            score_.chords.push_back(list);
            bar.clear();
            return true;
        };
        for (const std::string& t : tokens) {
            if (t == "|") {
                if (!close()) return false;
            } else {
                bar.push_back(t);
            }
        }
        // The last bar needs no closing bar line.
        return close();
    }

    bool part(const std::vector<std::string>& w) {
        if (w.size() < 2) return fail("a part needs a name");
        Part p;
        p.name = w[1];
        for (size_t i = 2; i < w.size(); ++i) {
            const std::string& k = w[i];
            if (k == "drums") {
                p.drums = true;
                continue;
            }
            if (i + 1 >= w.size()) return fail("\"" + k + "\" needs a value");
            const std::string& v = w[++i];
            int n = 0;
            double x = 0;
            if (k == "legato") {
                if (!toNumber(v, x) || x <= 0 || x > 2) return fail("legato must be above 0 and at most 2");
                p.legato = x;
                continue;
            }
            if (k == "humanize") {
                if (!toNumber(v, x) || x < 0 || x > 30) return fail("humanize takes 0..30 ms");
                p.humanizeMs = x;
                // The velocity spread is optional. In "humanize 8 5 pan 40" the 5 is taken here;
                // in "humanize 8 pan 40" toInt rejects "pan" and the outer loop reads it as the
                // next setting.
                if (i + 1 < w.size() && toInt(w[i + 1], n)) {
                    p.humanizeVelocity = n;
                    ++i;
                }
                continue;
            }
            if (!toInt(v, n) || n < 0 || n > 127) return fail("\"" + k + "\" takes 0..127");
            if (k == "program") p.program = n;
            else if (k == "volume") p.volume = n;
            else if (k == "pan") p.pan = n;
            else if (k == "reverb") p.reverb = n;
            else if (k == "chorus") p.chorus = n;
            else if (k == "vel") p.velocity = n;
            else return fail("a part has no setting \"" + k + "\"");
        }
        // From here on, figure lines belong to this part until another one starts.
        score_.parts.push_back(p);
        return true;
    }

    // Reads comma-separated bars and ranges with an optional step, and stores them from 0:
    // "1-8/2,12" gives 0, 2, 4, 6, 11. Written order and duplicates are kept, which matters to the
    // runs checkMelody() looks for.
    bool barList(const std::string& text, std::vector<int>& bars) {
        if (text == "all") {
            if (score_.bars == 0) return fail("\"all\" needs \"bars\" first");
            for (int b = 0; b < score_.bars; ++b) bars.push_back(b);
            return true;
        }
        std::stringstream in(text);
        std::string item;
        while (std::getline(in, item, ',')) {
            int from = 0, to = 0, step = 1;
            const size_t slash = item.find('/');
            if (slash != std::string::npos) {
                if (!toInt(item.substr(slash + 1), step) || step < 1) return fail("bad step in \"" + item + "\"");
                // The step has to go before the dash is looked for, or it would be read as part of
                // the range's end.
                item.resize(slash);
            }
            const size_t dash = item.find('-');
            if (dash == std::string::npos) {
                if (!toInt(item, from)) return fail("bad bar \"" + item + "\"");
                to = from;
            } else if (!toInt(item.substr(0, dash), from) || !toInt(item.substr(dash + 1), to)) {
                return fail("bad bar range \"" + item + "\"");
            }
            if (from < 1 || to < from) return fail("bars count from 1, ranges go upwards");
            // toInt() limits both b and step to a million, so the addition cannot overflow.
            for (int b = from; b <= to; b += step) bars.push_back(b - 1);
        }
        if (bars.empty()) return fail("no bars given");
        return true;
    }

    // Reads a figure line in fixed order: figure, drum key for hit, bars, settings, then the
    // pattern or notes after the colon. The line is built locally and joins the part only when all
    // of it is valid.
    bool partLine(const std::vector<std::string>& w, const std::string& content, bool hasContent) {
        static const struct {
            const char* word;
            Figure figure;
        } figures[] = {{"walk", Figure::Walk},   {"comp", Figure::Comp},   {"roots", Figure::Roots},
                       {"power", Figure::Power}, {"arp", Figure::Arp},     {"notes", Figure::Notes},
                       {"hit", Figure::Hit}};
        PartLine l;
        l.lineNumber = lineNumber_;
        bool known = false;
        for (const auto& f : figures) {
            if (w[0] == f.word) {
                l.figure = f.figure;
                known = true;
            }
        }
        if (!known) return fail("unknown figure \"" + w[0] + "\"");
        size_t i = 1;
        if (l.figure == Figure::Hit) {
            if (w.size() < 2 || !toKey(w[1], l.key)) return fail("hit needs a drum key");
            i = 2;
        }
        if (i >= w.size()) return fail("which bars?");
        if (!barList(w[i], l.bars)) return false;
        // The increment steps over the bar list before the settings start.
        for (++i; i < w.size(); ++i) {
            const std::string& k = w[i];
            if (k == "rootless") {
                l.rootless = true;
                continue;
            }
            if (i + 1 >= w.size()) return fail("\"" + k + "\" needs a value");
            const std::string& v = w[++i];
            if (k == "low" || k == "high") {
                // The conditional yields a reference, so toKey() writes directly into the chosen
                // field.
                if (!toKey(v, k == "low" ? l.low : l.high)) return fail("bad note \"" + v + "\"");
            } else if (k == "vel") {
                if (!toInt(v, l.velocity) || l.velocity < 1 || l.velocity > 127) return fail("vel takes 1..127");
            } else {
                return fail("unknown setting \"" + k + "\"");
            }
        }
        if (l.figure == Figure::Walk) {
            if (hasContent) return fail("walk takes no pattern");
        } else if (!hasContent) {
            return fail("this figure needs a pattern after \":\"");
        }
        if (l.figure == Figure::Notes) {
            if (!melody(content, l)) return false;
        } else if (l.figure != Figure::Walk) {
            // Each word is one pattern; bar lines only separate words and are not counted, so two
            // words between bar lines still make two patterns.
            for (const std::string& t : splitWords(spaceBars(content))) {
                if (t == "|") continue;
                for (char c : t) {
                    // Chord degrees are steps for Roots only; in another figure a digit is an
                    // error.
                    const bool degree = l.figure == Figure::Roots && std::string("13578").find(c) != std::string::npos;
                    if (std::string("xXo-.").find(c) == std::string::npos && !degree) {
                        return fail(std::string("pattern step '") + c + "' is not one of x X o - .");
                    }
                }
                l.rhythms.push_back(t);
            }
            if (l.rhythms.empty()) return fail("empty pattern");
        }
        // -1 means not given. Roots, Power and Walk may set just one limit; the other figures take
        // both or neither.
        if ((l.low >= 0) != (l.high >= 0) && l.figure != Figure::Roots && l.figure != Figure::Power &&
            l.figure != Figure::Walk) {
            return fail("give both low and high");
        }
        score_.parts.back().lines.push_back(l);
        // Must point at the stored copy, taken after push_back, because continuation lines append
        // their notes to it.
        if (l.figure == Figure::Notes) lastMelody_ = &score_.parts.back().lines.back();
        return true;
    }

    // Appends notes to l, whether from the figure line itself or from a continuation line.
    bool melody(const std::string& content, PartLine& l) {
        double at = 0;
        // Counts the beats already stored, so bar lines on a continuation line are measured from
        // the melody's start.
        for (const PartLine::Note& n : l.notes) at += n.beats;
        for (const std::string& t : splitWords(spaceBars(content))) {
            if (t == "|") {
                const double bars = at / score_.meter;
                // Lengths such as 1/3 do not add up exactly in binary, hence the tolerance. A bar
                // line at beat 0 passes.
                if (std::fabs(bars - std::round(bars)) > 1e-6) {
                    return fail("a bar line falls " + std::to_string(at) + " beats in, not on a bar");
                }
                continue;
            }
            const size_t colon = t.find(':');
            if (colon == std::string::npos) return fail("note \"" + t + "\" needs :length");
            std::string len = t.substr(colon + 1);
            // Key -1 is a rest, and "r" simply leaves it so.
            PartLine::Note n{-1, 0.0, 0};
            // The mark must come off before the number is read: "c4:1/2!" is half a beat with
            // velocity change +15, and "?" gives -20.
            if (!len.empty() && (len.back() == '!' || len.back() == '?')) {
                n.accent = len.back() == '!' ? 15 : -20;
                len.pop_back();
            }
            if (!toNumber(len, n.beats) || n.beats <= 0) return fail("bad length in \"" + t + "\"");
            const std::string pitch = t.substr(0, colon);
            if (pitch != "r" && !parseNote(pitch, n.key)) return fail("bad note \"" + pitch + "\"");
            at += n.beats;
            l.notes.push_back(n);
        }
        return true;
    }

    // With a meter of 4, bars 0, 1, 4, 5 form two runs of 8 beats, so the melody must last 8. Runs
    // of different lengths on one line cannot both match and fail.
    bool checkMelody(const PartLine& l) {
        double total = 0;
        for (const PartLine::Note& n : l.notes) total += n.beats;
        // Every run of consecutive bars takes the whole melody once.
        size_t i = 0;
        while (i < l.bars.size()) {
            size_t j = i;
            while (j + 1 < l.bars.size() && l.bars[j + 1] == l.bars[j] + 1) ++j;
            const double run = double(j - i + 1) * score_.meter;
            if (std::fabs(run - total) > 1e-6) {
                return fail("the melody lasts " + std::to_string(total) + " beats, its bars " + std::to_string(run));
            }
            i = j + 1;
        }
        return true;
    }

    std::string name_;
    Score& score_;
    std::string error_;
    int lineNumber_ = 0;
    PartLine* lastMelody_ = nullptr; // valid until the next line that is not a continuation
};

} // namespace

bool parseScore(const std::string& text, const std::string& name, Score& out, std::string& error) {
    // Parsing into a local leaves the caller's score untouched on failure.
    Score score;
    Parser parser(name, score);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines are counted too, so the number in a message matches the text.
        if (!parser.line(++number, line)) {
            error = parser.error();
            return false;
        }
    }
    if (!parser.finish()) {
        error = parser.error();
        return false;
    }
    out = score;
    return true;
}

} // namespace Audio
