#include "app/support/GameRuntime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/DeferredAudioEngine.h"
#include "engine/platform/Log.h"
#include "host/HostBridge.h"

namespace {

// The program's sound: the device opens on a thread of its own after the first frame, and the main
// loop's drain of host results hands the game over to it, keeping the music asked for before.
TEST(GameRuntimeTest, TheDeviceOpenedInTheBackgroundIsTakenAtTheNextDrain) {
    Log::setQuiet(true);
    Host::HostBridge::resetForTests();
    {
        GameRuntime runtime;
        runtime.installAudio(GameRuntime::Sound::Deferred);
        AudioEngine& audio = sharedAudioEngine();
        ASSERT_NE(dynamic_cast<DeferredAudioEngine*>(&audio), nullptr);
        audio.playBackgroundMusic("background_music.wav", true);
        runtime.openAudioDevice();
        runtime.openAudioDevice(); // a second call starts nothing more

        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Host::HostBridge::getInstance()->queuedCount() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_STREQ(audio.backendName(), "recording"); // nothing switches off the main loop's drain
        EXPECT_EQ(Host::drainFrame(), 1u);
        // The tests' dummy SDL driver is a device; the stand-in for a missing one records too.
        EXPECT_STREQ(audio.backendName(), "sdl_mixer");
        EXPECT_TRUE(audio.isBackgroundMusicPlaying());
        runtime.finishAudioOpen(); // nothing left to wait for
        audio.end();
    }
    // A hand-over left queued after the runtime is gone finds nothing to switch.
    {
        GameRuntime runtime;
        runtime.installAudio(GameRuntime::Sound::Deferred);
        runtime.openAudioDevice();
        runtime.finishAudioOpen();
    }
    Host::drainFrame();
    Host::HostBridge::resetForTests();
    Log::setQuiet(false);
}

} // namespace
