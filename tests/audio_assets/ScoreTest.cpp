// The music builder's own pieces: score errors point at their line, chord and note spelling, swing,
// the walking bass staying on the chords, and the loop cut joining its end to its start.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tools/audio/Arrange.h"
#include "tools/audio/Chords.h"
#include "tools/audio/Loop.h"
#include "tools/audio/Score.h"

namespace {

using namespace Audio;

const std::string HEADER = "tempo 120\nmeter 4\nbars 2\nchords | C | G7 |\npart p program 0\n";

TEST(Score, MistakesAreReportedWithTheirLine) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Two bars of 4 beats need 8. In the first case 4 + 3 gives 7; in the second 3 + 5 does give
    // 8, but the bar line comes after beat 3 instead of 4, so the total alone would not catch it.
    // The case where the chords fill too few bars expects no line number, as the fault belongs to
    // the whole score.
    const Case cases[] = {
        {HEADER + "  notes 1-2 : c5:4 | d5:3\n", "t:6: the melody lasts 7"},
        {HEADER + "  notes 1-2 : c5:3 | d5:5\n", "t:6: a bar line falls 3"},
        {HEADER + "  comp 1-2 : x-.y\n", "t:6: pattern step 'y'"},
        {HEADER + "  hit 36 3 : x...\n", "t:6: bar 3 is past the loop's end"},
        {"tempo 120\nbars 2\nchords | C | Hm7 |\n", "t:3: chord \"Hm7\" does not start with a note name"},
        {"tempo 120\nbars 2\nchords | C | Cm13b |\n", "t:3: chord \"Cm13b\": unknown kind"},
        {"tempo 120\nbars 3\nchords | C | G |\n", "the chords fill 2 bars, the loop has 3"},
        {HEADER + "  walk 1-2 : x\n", "t:6: walk takes no pattern"},
        {"tempo 900\n", "t:1: tempo must be 30..300"},
        {"  c5:1 d5:1\n", "t:1: notes without a \"notes\" line"},
    };
    for (const Case& c : cases) {
        Score s;
        std::string error;
        EXPECT_FALSE(parseScore(c.text, "t", s, error)) << c.text;
        // Only a part of the message is looked for, so its wording may grow around that part.
        EXPECT_NE(error.find(c.expected), std::string::npos) << "got: " << error;
    }
}

TEST(Score, MelodiesContinueOnLaterLinesAndRepeatOverEachRunOfBars) {
    Score s;
    std::string error;
    // The melody is 2 + 1 + 1 = 4 beats over two lines, one bar in all, and is played in bar 1 and
    // again in bar 3. The # inside c#5 is a sharp, while the one after a space starts a comment.
    ASSERT_TRUE(parseScore("tempo 120\nbars 4\nchords | C | % | F | G |\npart p program 0 legato 1\n"
                           "  notes 1,3 : c#5:2 # a comment\n    r:1 eb4:1\n",
                           "t", s, error))
        << error;
    ASSERT_EQ(s.chords.size(), 4u);
    EXPECT_EQ(s.chords[1][0].chord.root, 0) << "% repeats the bar before";
    const std::vector<NoteEvent> notes = arrange(s);
    // Two notes in each of two bars; the rest takes up time but makes no event.
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].key, 73);
    // The first note lasts 2 beats and the rest 1, so eb4 starts on beat 3, counted from 0. The
    // repeat in bar 3 starts at 2 * 4 = 8.
    EXPECT_DOUBLE_EQ(notes[1].beat, 3.0);
    EXPECT_EQ(notes[1].key, 63);
    EXPECT_DOUBLE_EQ(notes[2].beat, 8.0);
}

TEST(Chords, SymbolsAndNoteNames) {
    Chord c;
    std::string error;
    ASSERT_TRUE(parseChord("Bbmaj7/D", c, error)) << error;
    // Root and bass are semitones above C, so Bb is 10 and D is 2. The tones are counted from the
    // root, not from C or from the bass after the slash.
    EXPECT_EQ(c.root, 10);
    EXPECT_EQ(c.bass, 2);
    EXPECT_EQ(c.tones, (std::vector<int>{0, 4, 7, 11}));
    ASSERT_TRUE(parseChord("F#m7b5", c, error)) << error;
    EXPECT_EQ(c.root, 6);
    EXPECT_EQ(c.third(), 3);
    // The b5 lowers the fifth from 7 to 6 semitones; it is not read as part of the root's name.
    EXPECT_EQ(c.fifth(), 6);
    EXPECT_EQ(c.seventh(), 10);
    ASSERT_TRUE(parseChord("A5", c, error));
    // A power chord has no third, and third() then answers 0, the root itself.
    EXPECT_EQ(c.third(), 0);

    const struct {
        const char* name;
        int midi;
    } notes[] = {{"c4", 60}, {"C4", 60}, {"f#3", 54}, {"bb2", 46}, {"cb4", 59}, {"b#3", 60}, {"c-1", 0}, {"g9", 127}};
    // The octave number goes with the letter before the accidental is applied: cb4 is 60 - 1 = 59
    // and b#3 is 59 + 1 = 60. The range ends at g9 = 127, so g#9 is among the refused names below.
    for (const auto& n : notes) {
        int midi = -1;
        EXPECT_TRUE(parseNote(n.name, midi)) << n.name;
        EXPECT_EQ(midi, n.midi) << n.name;
    }
    int midi = 0;
    for (const char* bad : {"h4", "c", "c44", "g#9", "c4x"}) EXPECT_FALSE(parseNote(bad, midi)) << bad;
}

TEST(Arrange, SwingMovesOnlyTheOffBeats) {
    Score s;
    s.tempo = 60.0;
    // Swing is the point in the beat where its second half starts: at 60 beats a minute the
    // off-beat comes at 0.64 s instead of 0.5 s, and whole beats stay put.
    s.swing = 0.64;
    EXPECT_DOUBLE_EQ(beatToSeconds(s, 0.0), 0.0);
    EXPECT_NEAR(beatToSeconds(s, 0.5), 0.64, 1e-12);
    EXPECT_NEAR(beatToSeconds(s, 1.0), 1.0, 1e-12);
    EXPECT_NEAR(beatToSeconds(s, 2.5), 2.64, 1e-12);
    s.tempo = 120.0;
    // One beat and a swung half is 1.64 beats, at 0.5 s each 0.82 s.
    EXPECT_NEAR(beatToSeconds(s, 1.5), 0.82, 1e-12);
}

TEST(Arrange, WalkingBassStartsEveryChordOnItsBassNoteInsideItsRange) {
    Score s;
    std::string error;
    ASSERT_TRUE(parseScore("tempo 120\nbars 4\nchords | Fmaj7 | D7 | Gm7 C7 | Bbmaj7/D |\n"
                           "part bass program 32\n  walk all low e1 high d3\n",
                           "t", s, error))
        << error;
    const std::vector<NoteEvent> notes = arrange(s);
    ASSERT_EQ(notes.size(), 16u) << "one note a beat";
    for (const NoteEvent& n : notes) {
        // The limits are those of the walk line: e1 is 28 and d3 is 50.
        EXPECT_GE(n.key, 28);
        EXPECT_LE(n.key, 50);
    }
    // With one note a beat the index is also the beat. Gm7 and C7 share bar 3, so they start at 8
    // and 10, and Bbmaj7/D must start on its bass D (2), not on its root Bb (10).
    const struct {
        size_t index;
        int pitchClass;
    } starts[] = {{0, 5}, {4, 2}, {8, 7}, {10, 0}, {12, 2}};
    for (const auto& st : starts) EXPECT_EQ(notes[st.index].key % 12, st.pitchClass) << "note " << st.index;
}

TEST(Loop, TheCutJoinsItsEndToItsStart) {
    // Two passes of a periodic tone plus a slowly drifting one (as a modulated reverb would add): the
    // drift makes the second pass's end differ from its start unless the cut blends them.
    const size_t loop = 44100;
    Sound render;
    // One loop is one second, which holds exactly 220 cycles of the tone but 3.1 of the drift, so
    // only the drift breaks the join. It is added on the left and subtracted on the right to make
    // the channels differ.
    for (size_t i = 0; i < 2 * loop; ++i) {
        const double t = double(i) / 44100.0;
        const double periodic = 0.5 * std::sin(2.0 * M_PI * 220.0 * t);
        const double drift = 0.2 * std::sin(2.0 * M_PI * 3.1 * t + 0.3);
        render.left.push_back(float(periodic + drift));
        render.right.push_back(float(periodic - drift));
    }
    const Sound cut = cutLoop(render, loop, 882, 4410);
    ASSERT_EQ(cut.frames(), loop);
    // A step of the 220 Hz tone is at most 2*pi*220/44100*0.5, about 0.016.
    EXPECT_LT(std::fabs(cut.left.back() - cut.left.front()), 0.02);
    EXPECT_LT(std::fabs(cut.right.back() - cut.right.front()), 0.02);
    EXPECT_EQ(cutLoop(render, 3 * loop, 882, 4410).frames(), 0u) << "a render shorter than two passes is refused";
}

} // namespace
