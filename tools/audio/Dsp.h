#pragma once
// Level handling shared by the effect and music builders: peaks, loudness, gain, a peak limiter, fades.
#include "tools/audio/Sound.h"

namespace Audio {

double toDb(double linear);
double fromDb(double db);

// Highest absolute sample over both channels.
float peak(const Sound& s);

// Loudness as the loudest 100 ms window's RMS in dBFS (both channels pooled); a sound shorter than the
// window is measured whole. -inf for silence. The tests measure the built files the same way.
double loudnessDb(const Sound& s);

void applyGain(Sound& s, double gain);

// Keeps every sample within ceiling. The gain only falls as fast as attackMs allows and recovers at
// releaseMs per 6 dB, computed on the whole sound ahead of time, so it never distorts by clipping.
void limit(Sound& s, float ceiling, double attackMs = 2.0, double releaseMs = 60.0);

// Raised-cosine fades over the first or last seconds of the sound.
void fadeIn(Sound& s, double seconds);
void fadeOut(Sound& s, double seconds);

// Brings an effect to the common loudness, limits its peaks to ceilingDb and fades its ends, so every
// effect starts and stops on silence and sits at the same level as the others.
void finishEffect(Sound& s, double loudnessTargetDb, double ceilingDb, double fadeInSeconds,
                  double fadeOutSeconds);

} // namespace Audio
