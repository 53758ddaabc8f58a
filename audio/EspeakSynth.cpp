// libespeak-ng as the reader's synthesiser. eSpeak keeps global state, so only the reader's worker
// thread calls it; samples arrive through its synchronous call-back.
#include <espeak-ng/espeak_ng.h>

#include <cstring>

#include "audio/SpeechReader.h"

namespace {

struct Collect {
    std::vector<int16_t>* samples;
    const std::function<bool()>* keepGoing;
};
thread_local Collect* g_collect = nullptr;

int onSamples(short* wav, int count, espeak_EVENT*) {
    if (!g_collect) return 1;
    if (wav && count > 0) g_collect->samples->insert(g_collect->samples->end(), wav, wav + count);
    return (*g_collect->keepGoing)() ? 0 : 1; // 1 abandons the rest
}

class EspeakSynth : public SpeechSynth {
public:
    explicit EspeakSynth(std::string dataPath) : dataPath_(std::move(dataPath)) {}
    ~EspeakSynth() override {
        if (initialised_) espeak_ng_Terminate();
    }

    bool open(const std::string& voice, std::string& why) override {
        if (failed_) {
            why = why_;
            return false;
        }
        if (!initialised_) {
            espeak_ng_InitializePath(dataPath_.empty() ? nullptr : dataPath_.c_str());
            espeak_ng_ERROR_CONTEXT context = nullptr;
            espeak_ng_STATUS status = espeak_ng_Initialize(&context);
            espeak_ng_ClearErrorContext(&context);
            if (status != ENS_OK) return fail(status, "no speech data", why);
            status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
            if (status != ENS_OK) return fail(status, "no synthesis output", why);
            espeak_SetSynthCallback(onSamples);
            initialised_ = true;
        }
        espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voice.c_str());
        if (status != ENS_OK) {
            char message[256] = {0};
            espeak_ng_GetStatusCodeMessage(status, message, sizeof(message));
            why = "no voice \"" + voice + "\": " + message;
            return false;
        }
        return true;
    }

    bool synthesize(const std::string& text, std::vector<int16_t>& samples, int& rate,
                    const std::function<bool()>& keepGoing) override {
        if (!initialised_) return false;
        Collect collect{&samples, &keepGoing};
        g_collect = &collect;
        espeak_ng_STATUS status = espeak_ng_Synthesize(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                                       espeakCHARS_UTF8, nullptr, nullptr);
        if (status == ENS_OK) status = espeak_ng_Synchronize();
        g_collect = nullptr;
        rate = espeak_ng_GetSampleRate();
        return status == ENS_OK && keepGoing();
    }

private:
    bool fail(espeak_ng_STATUS status, const char* what, std::string& why) {
        char message[256] = {0};
        espeak_ng_GetStatusCodeMessage(status, message, sizeof(message));
        failed_ = true;
        why_ = std::string(what) + ": " + message;
        why = why_;
        return false;
    }

    std::string dataPath_;
    bool initialised_ = false;
    bool failed_ = false;
    std::string why_;
};

} // namespace

std::unique_ptr<SpeechSynth> makeEspeakSynth(const std::string& dataPath) {
    return std::make_unique<EspeakSynth>(dataPath);
}
