#include "engine/audio/DeferredAudioEngine.h"

#include <gtest/gtest.h>

#include "engine/audio/RecordingAudioEngine.h"

namespace {

TEST(DeferredAudioEngineTest, TheSwitchCarriesMusicAndVolumesAndOldIdsStopNothing) {
    DeferredAudioEngine audio;
    audio.preloadEffect("a.wav");
    audio.playBackgroundMusic("song.wav", true);
    audio.setBackgroundMusicVolume(0.4f);
    audio.setEffectsVolume(0.0f);
    unsigned int before = audio.playEffect("a.wav", false);
    ASSERT_NE(before, 0u);

    auto device = std::make_unique<RecordingAudioEngine>();
    RecordingAudioEngine* rec = device.get();
    audio.switchTo(std::move(device));
    EXPECT_TRUE(rec->isBackgroundMusicPlaying());
    EXPECT_EQ(rec->musicFile(), "song.wav");
    EXPECT_TRUE(rec->musicLooping());
    EXPECT_FLOAT_EQ(rec->getBackgroundMusicVolume(), 0.4f);
    EXPECT_FLOAT_EQ(rec->getEffectsVolume(), 0.0f);
    EXPECT_TRUE(rec->isPreloaded("a.wav"));

    unsigned int after = audio.playEffect("a.wav", false);
    EXPECT_NE(after, before);
    audio.stopEffect(before); // from the stand-in: must not stop the new effect
    EXPECT_EQ(rec->playingEffects().size(), 1u);
    audio.stopEffect(after);
    EXPECT_TRUE(rec->playingEffects().empty());
}

TEST(DeferredAudioEngineTest, PausedOrStoppedMusicStaysSo) {
    for (bool stop : {false, true}) {
        DeferredAudioEngine audio;
        audio.playBackgroundMusic("song.wav", true);
        if (stop)
            audio.stopBackgroundMusic(true);
        else
            audio.pauseBackgroundMusic();
        auto device = std::make_unique<RecordingAudioEngine>();
        RecordingAudioEngine* rec = device.get();
        audio.switchTo(std::move(device));
        EXPECT_FALSE(rec->isBackgroundMusicPlaying()) << stop;
        EXPECT_EQ(rec->musicPaused(), !stop);
    }
}

} // namespace
