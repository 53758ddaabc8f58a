// The accessibility panel: each choice is stored at once and shown; without speech data the voice
// option says so and stays off, and the log says it once.
#include "GameFixture.h"

#include "audio/SpeechReader.h"
#include "foundation/AccessOptions.h"
#include "screens/game/AccessPanel.h"
#include "screens/game/SoundLayer.h"

namespace {
// A speech engine whose open() fails with a reason, so the tests get the no-voice path even on a
// machine that has speech data.
class NoSpeechData : public SpeechSynth {
public:
    bool open(const std::string&, std::string& why) override {
        why = "no speech data";
        return false;
    }
    bool synthesize(const std::string&, std::vector<int16_t>&, int&, const std::function<bool()>&) override { return false; }
};
} // namespace

TEST_F(GameScreenTest, TheAccessPanelStoresEachChoiceAndKnowsWhenThereIsNoVoice) {
    Log::Capture log;
    SpeechReader reader(std::make_unique<NoSpeechData>(), &audio);
    // The shared pointer refers to a local object, so it is cleared at the end of the test, before
    // reader is destroyed.
    SpeechReader::setSharedForTests(&reader);
    RefPtr<Scene> s = Scene::create();
    Director::getInstance()->runWithScene(s);
    tick();
    RefPtr<AccessPanel> panel = AccessPanel::create();
    s->addChild(panel);
    tick();
    // Items are addressed by position: 0 is large text, 1 reading aloud, 2 the voice. The cast is
    // unchecked, so these entries must be MenuItemLabels.
    auto label = [&](int i) { return static_cast<MenuItemLabel*>(panel->getMenu()->items()[static_cast<size_t>(i)])->getLabel()->getString(); };
    EXPECT_EQ(label(0), "Texto grande: No");
    EXPECT_EQ(label(1), "Leer las preguntas en voz alta: No");
    EXPECT_EQ(label(2), "Voz: español de España");

    panel->largeTextCb(nullptr);
    panel->voiceCb(nullptr);
    EXPECT_TRUE(AccessOptions::largeText());
    EXPECT_FLOAT_EQ(AccessOptions::textScale(), 1.25f);
    EXPECT_EQ(AccessOptions::voice(), "es-419");
    EXPECT_EQ(label(0), "Texto grande: Sí");
    EXPECT_EQ(label(2), "Voz: español latinoamericano");
    // Written straight to the settings, past the panel, to reach a value its button does not
    // offer. The fallback is "es", not the "es-419" chosen just before.
    Settings::getInstance()->setString(AccessOptions::VOICE_KEY, "klingon");
    EXPECT_EQ(AccessOptions::voice(), "es") << "an unknown voice reads as Spain's";

    panel->speakCb(nullptr);
    // The failure arrives from the reader's worker, so each round waits briefly for it and then
    // runs a frame. The limit of 200 rounds keeps a stuck option from hanging the test.
    for (int i = 0; i < 200 && AccessOptions::speakQuestions(); ++i) {
        reader.waitForWorker(0.05);
        tick();
    }
    EXPECT_FALSE(AccessOptions::speakQuestions()) << "no speech data: the option goes back off";
    EXPECT_EQ(panel->statusText(), AccessPanel::NO_VOICE);
    EXPECT_EQ(label(1), "Leer las preguntas en voz alta: No");
    // A second try must fail again without a second log line; the count below covers both tries.
    panel->speakCb(nullptr);
    tick(5);
    EXPECT_FALSE(AccessOptions::speakQuestions());
    EXPECT_EQ(log.count("cannot be read aloud"), 1u) << "said once";

    panel->backCb(nullptr);
    EXPECT_EQ(panel->getParent(), nullptr);

    // The sound panel's switch for the same choice.
    RefPtr<SoundLayer> sound = SoundLayer::create();
    s->addChild(sound);
    EXPECT_EQ(sound->getVoiceItem()->getLabel()->getString(), "Leer las preguntas en voz alta: No");
    // No frame runs before the checks: with the failure already known, the switch must refuse at
    // once and show the reason in place of its usual label.
    sound->voiceCb();
    EXPECT_FALSE(AccessOptions::speakQuestions());
    EXPECT_EQ(sound->getVoiceItem()->getLabel()->getString(), "No hay voz en español instalada.");
    SpeechReader::setSharedForTests(nullptr);
}

// Installs no failing reader, unlike the test above, so the option keeps what the switch sets. The
// label is read straight after the callback, without a frame between.
TEST_F(GameScreenTest, TheSoundPanelTurnsTheVoiceOnAndOff) {
    RefPtr<Scene> s = Scene::create();
    Director::getInstance()->runWithScene(s);
    tick();
    RefPtr<SoundLayer> sound = SoundLayer::create();
    s->addChild(sound);
    sound->voiceCb();
    EXPECT_TRUE(AccessOptions::speakQuestions());
    EXPECT_EQ(sound->getVoiceItem()->getLabel()->getString(), "Leer las preguntas en voz alta: Sí");
    sound->voiceCb();
    EXPECT_FALSE(AccessOptions::speakQuestions());
}
