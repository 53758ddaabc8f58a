#include "engine/audio/AudioEngine.h"

#include <cmath>
#include <memory>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/platform/Log.h"

namespace {
AudioEngine* g_engine = nullptr;
} // namespace

AudioEngine& sharedAudioEngine() {
    if (!g_engine) {
        // Lives for the process, like the engine it stands in for.
        static auto standIn = [] {
            Log::print("Audio: no audio engine installed; sound is recorded, not played");
            auto e = std::make_unique<RecordingAudioEngine>();
            e->setRecordLimit(RecordingAudioEngine::STAND_IN_RECORD_LIMIT);
            return e;
        }();
        g_engine = standIn.get();
    }
    return *g_engine;
}

void setSharedAudioEngine(AudioEngine* engine) { g_engine = engine; }

float clampVolume(float volume) {
    // The negated test also catches NaN, for which every ordering comparison is false.
    if (!(volume > 0)) return 0;
    return volume > 1 ? 1 : volume;
}
