// libespeak-ng as the reader's synthesiser. eSpeak keeps global state, so every call holds one lock
// (in the game only the reader's worker thread makes them); samples arrive through its synchronous
// call-back.
#include <espeak-ng/espeak_ng.h>

#include <cstring>
#include <filesystem>
#include <mutex>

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

// eSpeak is set up once per process and never torn down: its state is global, and setting it up
// again after espeak_ng_Terminate is not something to rely on.
std::mutex g_espeakMutex;
int g_espeakState = 0; // 0 not tried, 1 ready, -1 failed
std::string g_espeakWhy;

std::string statusText(espeak_ng_STATUS status) {
    char message[256] = {0};
    espeak_ng_GetStatusCodeMessage(status, message, sizeof(message));
    return message;
}

bool startEspeak(const std::string& dataPath, std::string& why) {
    if (g_espeakState == 0) {
        espeak_ng_InitializePath(dataPath.empty() ? nullptr : dataPath.c_str());
        espeak_ng_ERROR_CONTEXT context = nullptr;
        espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (status == ENS_OK) status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
        if (status == ENS_OK) {
            espeak_SetSynthCallback(onSamples);
            g_espeakState = 1;
        } else {
            g_espeakState = -1;
            g_espeakWhy = "no speech data: " + statusText(status);
        }
    }
    why = g_espeakWhy;
    return g_espeakState == 1;
}

class EspeakSynth : public SpeechSynth {
public:
    explicit EspeakSynth(std::string dataPath) : dataPath_(std::move(dataPath)) {}

    bool open(const std::string& voice, std::string& why) override {
        // A data folder given explicitly must hold the phoneme tables: checked before eSpeak is asked.
        if (!dataPath_.empty() && !std::filesystem::exists(std::filesystem::path(dataPath_) / "phontab")) {
            why = "no speech data in " + dataPath_;
            return false;
        }
        std::lock_guard<std::mutex> lock(g_espeakMutex);
        if (!startEspeak(dataPath_, why)) return false;
        espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voice.c_str());
        if (status != ENS_OK) {
            why = "no voice \"" + voice + "\": " + statusText(status);
            return false;
        }
        voice_ = voice;
        return true;
    }

    bool synthesize(const std::string& text, std::vector<int16_t>& samples, int& rate,
                    const std::function<bool()>& keepGoing) override {
        std::lock_guard<std::mutex> lock(g_espeakMutex);
        if (g_espeakState != 1 || voice_.empty()) return false;
        // Another synthesiser of this process may have switched the voice since.
        if (espeak_ng_SetVoiceByName(voice_.c_str()) != ENS_OK) return false;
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
    std::string dataPath_;
    std::string voice_;
};

} // namespace

std::unique_ptr<SpeechSynth> makeEspeakSynth(const std::string& dataPath) {
    return std::make_unique<EspeakSynth>(dataPath);
}
