/*
 * Cuts one pass out of a two-pass stereo render so that it repeats without a seam, then scales it
 * with a single gain.
 */
#include "tools/audio/Loop.h"

#include <algorithm>
#include <cmath>

#include "tools/audio/Dsp.h"

namespace Audio {

Sound cutLoop(const Sound& render, size_t loop, size_t search, size_t crossfade) {
    Sound out;
    // An earliest start of loop - search stays above crossfade + 1, so the i - 1 in level and the
    // blend's reads before the cut stay inside the buffer.
    if (!render.stereo() || loop == 0 || render.frames() < 2 * loop || crossfade + search + 1 >= loop) return out;
    auto level = [&](size_t i) {
        return std::fabs(render.left[i]) + std::fabs(render.right[i]) + std::fabs(render.left[i - 1]) +
               std::fabs(render.right[i - 1]);
    };
    size_t start = loop;
    for (size_t i = loop - search; i <= loop; ++i) {
        if (level(i) < level(start)) start = i;
    }
    out.left.resize(loop);
    out.right.resize(loop);
    for (size_t i = 0; i < loop; ++i) {
        double l = render.left[start + i], r = render.right[start + i];
        if (i + crossfade >= loop) {
            // The same music one pass earlier: its last frame is the one just before the cut's first.
            const double w = 0.5 - 0.5 * std::cos(M_PI * double(i + crossfade + 1 - loop) / double(crossfade));
            // w reaches exactly 1 on the last frame, which becomes render[start - 1]. With
            // crossfade 0 this branch is never entered, so nothing divides by it.
            l = (1.0 - w) * l + w * render.left[start + i - loop];
            r = (1.0 - w) * r + w * render.right[start + i - loop];
        }
        out.left[i] = float(l);
        out.right[i] = float(r);
    }
    return out;
}

void normaliseLoop(Sound& s, double targetDb, double ceilingDb) {
    double energy = 0.0;
    for (size_t i = 0; i < s.frames(); ++i) {
        energy += double(s.left[i]) * s.left[i] + double(s.right[i]) * s.right[i];
    }
    const float top = peak(s);
    // Silent or empty input is left as it is, since both ratios below would divide by zero.
    if (energy <= 0.0 || top <= 0.0f) return;
    const double rms = std::sqrt(energy / (2.0 * double(s.frames())));
    const double gain = std::min(fromDb(targetDb) / rms, fromDb(ceilingDb) / top);
    applyGain(s, gain);
}

} // namespace Audio
