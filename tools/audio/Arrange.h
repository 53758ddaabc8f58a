#pragma once
// Turns a score into the notes of one pass of its loop: written melodies as they stand, figures played
// over the chords (walking bass, comping voicings, roots, power chords, arpeggios, drum hits).
#include <string>
#include <vector>

#include "tools/audio/Score.h"

namespace Audio {

struct NoteEvent {
    double beat;    // from the loop's start, before swing
    double length;  // in beats
    int part;       // index into Score::parts
    int key;
    int velocity;
};

// The same score and seed always give the same notes. Notes are sorted by beat.
std::vector<NoteEvent> arrange(const Score& score);

// Seconds from the loop's start of a beat position, after swing.
double beatToSeconds(const Score& score, double beat);

} // namespace Audio
