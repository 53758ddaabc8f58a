#pragma once
// The single owner of sound: one looping music track chosen by a style, and ten short cues started by
// sound events of the bus. While a cue plays the music is turned down to min(0.1, the player's volume);
// when the cue's time is over the manager posts the cue's end event and turns the music up again.
// It keeps the three sound settings ("SoundOn", "SoundStyle", "SoundVolume") in the settings store and
// plays on the shared audio engine (SDL_mixer, or the silent recording engine).
//
// Holds: cue waits and effects stand still while the program is in the background (pause()) or while
// the in-game pause menu is open (it posts EVENT_AUDIO_PAUSE, and EVENT_AUDIO_RESUME when it closes).
// The two holds are separate, so returning from the background with the pause menu open leaves the
// cues under it still; they go on when the last hold ends. EVENT_AUDIO_STOP drops every cue and the
// menu's hold.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "foundation/Common.h"
#include "foundation/EventManager.h"
#include "foundation/EventSubscription.h"

class AudioEngine;

class AudioManager : public Node, public EventManager::EventHandlerIF {
public:
    static constexpr int CUE_COUNT = 10;
    static constexpr float DUCKED_VOLUME = 0.1f;
    static constexpr float DEFAULT_VOLUME = 0.4f;
    struct Cue {
        Common::Event start;
        Common::Event end;
        const char* file;
        float seconds; // until the end event is posted
    };
    // The ten cues, in event order (die first).
    static const std::array<Cue, CUE_COUNT>& cues();
    // Music files by track: 0 jazz, 1 rock, 2 chill-out.
    static const char* trackFile(int track);

    // The instance; the first call reads the settings, preloads the current track and the effects,
    // registers for the audio and sound events 33-55 and leaves the music off.
    static AudioManager* getInstance();
    // True once getInstance() has set the manager up.
    static bool exists();
    // Removes the instance (registrations, pending waits) so that the next getInstance() sets up
    // afresh from the settings store and the current shared audio engine. Tests only.
    static void resetForTests();

    // Background and foreground (the program's lifecycle): the music and the background's hold.
    void pause();
    void resume();
    // Clears every cue, music back to the player's volume, effects to 1 when on.
    void reset();

    void effectsOn(bool on);
    bool effectsOn() const { return effectsEnabled_; }
    // Starts the current track (looping) when none plays, or stops and releases it.
    void musicOn(bool on);
    bool musicOn() const { return musicEnabled_; }
    // percent 0-100 (clamped); 0 switches the music off, above 0 switches it on. store false plays
    // the volume without writing the setting (a slider being dragged writes it when let go).
    void setMusicVolume(float percent, bool store = true);
    float getMusicVolume() const;
    // The same style again does nothing (random draws no new track).
    void setMusicStyle(Common::MusicStyle style);
    Common::MusicStyle getMusicStyle() const { return musicStyle_; }
    int getCurrentTrack() const { return currentTrack_; }

    // Holds as seen by the pause menu and tests.
    bool isHeldByMenu() const { return menuHold_; }
    bool isHeldByBackground() const { return backgroundHold_; }
    bool isCuePlaying(Common::Event startEvent) const;

    void handle(Common::Event event, EventPayload& payload) override;

    // Settings as stored, with their clamps: a style outside 0-3 reads as random, a volume outside 0-1
    // is clamped and a volume that is not a number reads as the default.
    static Common::MusicStyle storedStyle();
    static float storedVolume();

private:
    AudioManager();
    ~AudioManager() override;
    void setUp();
    static int cueIndex(Common::Event e); // start or end event; -1 otherwise
    void startCue(int cue);
    void endCue(int cue);
    void stopAllCues();
    void setHold(bool& hold, bool on);
    bool held() const { return menuHold_ || backgroundHold_; }
    void playCurrentTrack();
    void countFrame(float dt);
    static int randomTrack();

    // A cue's wait for its end event, counted in frames. Waits running when a hold began are frozen
    // until the last hold ends; a cue started under a hold (the pause menu's own option sound) runs.
    struct Wait {
        int cue;
        int64_t framesLeft;
        bool frozen;
    };
    std::vector<Wait> waits_;

    AudioEngine* engine_ = nullptr;
    Common::MusicStyle musicStyle_ = Common::MUSIC_RANDOM;
    int currentTrack_ = 0;
    bool musicEnabled_ = false;
    bool effectsEnabled_ = true;
    bool menuHold_ = false;
    bool backgroundHold_ = false;
    std::array<bool, CUE_COUNT> cuePlaying_{};
    std::array<bool, CUE_COUNT> cueFrozen_{}; // its effect was paused by a hold
    std::array<unsigned int, CUE_COUNT> cueEffectId_{};
    EventSubscription events_; // every audio request and sound cue, from setUp() on
};
