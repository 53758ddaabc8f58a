/*
 * Plays a score's notes through FluidSynth into a stereo buffer holding the loop several times
 * back to back. Each part gets its own MIDI channel, and each note becomes an on and an off event
 * per pass, timed in frames from the start of the buffer. The events are sorted, then audio is
 * rendered up to each one before it is applied. The synth is not reset between passes, so a later
 * pass begins with the previous one still ringing out. All failures return before out is changed.
 */
#include "tools/audio/FluidRender.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/platform/Log.h"

namespace Audio {

// The tempo is in beats per minute and must not be zero: 16 beats at 120 last 8 s. Rounding to a
// whole frame gives each pass the same length.
size_t loopFrames(const Score& score) {
    return size_t(std::llround(score.loopBeats() * 60.0 / score.tempo * SAMPLE_RATE));
}

namespace {

struct Timed {
    int64_t frame;
    bool on;
    int channel;
    int key;
    int velocity;
};

void fluidLog(int level, const char* message, void*) {
    Log::print("fluidsynth (%d): %s", level, message);
}

// Owns the FluidSynth objects for one render.
class Fluid {
public:
    // The synth goes first because it uses the settings. The early returns in renderPasses rely on
    // this destructor for cleanup.
    ~Fluid() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

} // namespace

bool renderPasses(const Score& score, const std::vector<NoteEvent>& notes, const std::string& soundFont,
                  int passes, Sound& out, std::string& error) {
    fluid_set_log_function(FLUID_PANIC, fluidLog, nullptr);
    fluid_set_log_function(FLUID_ERR, fluidLog, nullptr);
    fluid_set_log_function(FLUID_WARN, fluidLog, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    fluid_set_log_function(FLUID_DBG, nullptr, nullptr);

    bool chorus = false;
    for (const Part& p : score.parts) chorus = chorus || p.chorus > 0;
    Fluid f;
    f.settings = new_fluid_settings();
    if (!f.settings) {
        error = "cannot create FluidSynth settings";
        return false;
    }
    // The settings must be in place before new_fluid_synth, which reads them while creating the
    // synth.
    fluid_settings_setnum(f.settings, "synth.sample-rate", SAMPLE_RATE);
    fluid_settings_setint(f.settings, "synth.cpu-cores", 1); // one thread: the same output on every run
    fluid_settings_setint(f.settings, "synth.polyphony", 512);
    fluid_settings_setnum(f.settings, "synth.gain", 0.5);
    fluid_settings_setint(f.settings, "synth.reverb.active", 1);
    fluid_settings_setnum(f.settings, "synth.reverb.room-size", score.reverb.room);
    fluid_settings_setnum(f.settings, "synth.reverb.damp", score.reverb.damp);
    fluid_settings_setnum(f.settings, "synth.reverb.width", score.reverb.width * 100.0);
    fluid_settings_setnum(f.settings, "synth.reverb.level", score.reverb.level);
    fluid_settings_setint(f.settings, "synth.chorus.active", chorus ? 1 : 0);
    f.synth = new_fluid_synth(f.settings);
    if (!f.synth) {
        error = "cannot create the FluidSynth synthesiser";
        return false;
    }
    if (fluid_synth_sfload(f.synth, soundFont.c_str(), 1) == FLUID_FAILED) {
        error = "cannot load the sound font " + soundFont;
        return false;
    }

    // Channels in part order; 9 is left to General MIDI's drums unless a drum part takes it.
    std::vector<int> channelOf(score.parts.size(), 0);
    int nextChannel = 0;
    for (size_t i = 0; i < score.parts.size(); ++i) {
        const Part& p = score.parts[i];
        // Ten melodic parts take channels 0 to 8 and 10. Without a drum part on channel 9, only 15
        // parts fit and the sixteenth is refused.
        if (nextChannel == 9 && !p.drums) ++nextChannel;
        if (nextChannel > 15) {
            error = "the score has more parts than MIDI channels";
            return false;
        }
        const int ch = nextChannel++;
        channelOf[i] = ch;
        // A drum part may land on any channel, so the type is set explicitly. The bank has to be
        // selected before the program change, which looks up its preset in that bank.
        fluid_synth_set_channel_type(f.synth, ch, p.drums ? CHANNEL_TYPE_DRUM : CHANNEL_TYPE_MELODIC);
        fluid_synth_bank_select(f.synth, ch, p.drums ? 128 : 0);
        if (fluid_synth_program_change(f.synth, ch, p.program) != FLUID_OK) {
            error = "part " + p.name + ": program " + std::to_string(p.program) + " is not in the sound font";
            return false;
        }
        // Standard MIDI controllers: 7 is volume, 10 pan, 91 the reverb send and 93 the chorus
        // send.
        fluid_synth_cc(f.synth, ch, 7, p.volume);
        fluid_synth_cc(f.synth, ch, 10, p.pan);
        fluid_synth_cc(f.synth, ch, 91, p.reverb);
        fluid_synth_cc(f.synth, ch, 93, p.chorus);
    }

    const int64_t loop = int64_t(loopFrames(score));
    auto frameOf = [&](int pass, double beat) {
        return int64_t(pass) * loop + int64_t(std::llround(beatToSeconds(score, beat) * SAMPLE_RATE));
    };
    // A key struck again while it still sounds is released just before, so the old note's release
    // cannot cut the new one.
    std::vector<NoteEvent> sorted = notes;
    // Puts all strikes of one key on one channel next to each other in time order, so the next
    // strike is simply the following element. Each note's part must be a valid index into
    // score.parts.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const NoteEvent& a, const NoteEvent& b) {
        if (channelOf[size_t(a.part)] != channelOf[size_t(b.part)]) {
            return channelOf[size_t(a.part)] < channelOf[size_t(b.part)];
        }
        if (a.key != b.key) return a.key < b.key;
        return a.beat < b.beat;
    });
    std::vector<Timed> events;
    for (int pass = 0; pass < passes; ++pass) {
        for (size_t i = 0; i < sorted.size(); ++i) {
            const NoteEvent& n = sorted[i];
            const int ch = channelOf[size_t(n.part)];
            // A note placed slightly before the first beat would start before the buffer in pass
            // 0, so it is moved to frame 0.
            int64_t on = std::max<int64_t>(0, frameOf(pass, n.beat));
            int64_t off = frameOf(pass, n.beat + n.length);
            // The next strike of this key: later in this pass, or the first one of the next pass.
            const NoteEvent* next = nullptr;
            int nextPass = pass;
            if (i + 1 < sorted.size() && channelOf[size_t(sorted[i + 1].part)] == ch && sorted[i + 1].key == n.key) {
                next = &sorted[i + 1];
            } else {
                // The last strike of a key looks ahead to that key's first strike in the next
                // pass. For a key struck once this finds the note itself, so the search always
                // succeeds.
                for (size_t j = 0; j < sorted.size(); ++j) {
                    if (channelOf[size_t(sorted[j].part)] == ch && sorted[j].key == n.key) {
                        next = &sorted[j];
                        nextPass = pass + 1;
                        break;
                    }
                }
            }
            // If a note would end at frame 5000 but its key is struck again at 4000, it is
            // released at 3999.
            if (next) off = std::min(off, frameOf(nextPass, next->beat) - 1);
            // Keeps each note at least one frame long, even when two strikes of a key fall on the
            // same frame.
            off = std::max(off, on + 1);
            events.push_back({on, true, ch, n.key, n.velocity});
            events.push_back({off, false, ch, n.key, 0});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) {
        if (a.frame != b.frame) return a.frame < b.frame;
        // On the same frame, releases come before strikes. With strikes at frames 100 and 101, the
        // first note's release also lands on 101 and must not silence the second.
        return !a.on && b.on;
    });

    const int64_t total = loop * passes;
    out.left.assign(size_t(total), 0.0f);
    out.right.assign(size_t(total), 0.0f);
    int64_t done = 0;
    // Advances the shared position done and never goes back or past total. A stretch of 20000
    // frames is written as 8192, 8192 and 3616.
    auto renderTo = [&](int64_t frame) {
        frame = std::min(frame, total);
        while (done < frame) {
            const int chunk = int(std::min<int64_t>(frame - done, 8192));
            fluid_synth_write_float(f.synth, chunk, out.left.data() + done, 0, 1, out.right.data() + done, 0, 1);
            done += chunk;
        }
    };
    for (const Timed& e : events) {
        // The events are in time order, so the first one at or after the end means the rest can be
        // skipped too.
        if (e.frame >= total) break;
        renderTo(e.frame);
        if (e.on) fluid_synth_noteon(f.synth, e.channel, e.key, e.velocity);
        else fluid_synth_noteoff(f.synth, e.channel, e.key);
    }
    // Fills what is left after the last event, where notes and reverb may still be fading.
    renderTo(total);
    return true;
}

} // namespace Audio
