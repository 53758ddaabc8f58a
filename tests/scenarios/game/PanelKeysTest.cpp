// Each panel of the game screen owns its keys: the open panel on top takes them and nothing under it
// hears them; the board keeps Tab and the arrows from the home button; the sound panel's rows, its
// spoken-questions switch and its volume keys; the results panel's letters.
#include "GameFixture.h"

#include "engine/core/KeyboardFocus.h"
#include "engine/core/ModalLayer.h"
#include "foundation/AccessOptions.h"
#include "engine/platform/Settings.h"
#include "screens/game/SoundLayer.h"

namespace {
// These tests press keys on a running one-player game and judge the outcome by the event log, the
// panels' getters, the audio volume and the stored settings. Event counts are mostly compared with
// a value taken just before the keys, because reaching the tested state can post the same events.
// The pause menu is the way to the sound panel, and closing that panel leads back to it, so the
// order in which panels open decides which one hears a key.
class PanelKeysTest : public GameScreenTest {
protected:
    // The sounds callback is called with the pause menu already open, and the tick comes before
    // the topmost layer is read. The result is null if another kind of layer is on top, so callers
    // assert it first.
    SoundLayer* openSounds() {
        keyDown('p');
        menu()->soundsButtonCb();
        tick();
        return dynamic_cast<SoundLayer*>(ModalLayer::topmost());
    }
    // Releases are sent apart from presses, which lets a test keep a key held and look at the
    // state in between.
    void keyUp(int key) {
        KeyEvent k;
        k.key = key;
        Director::getInstance()->keyUp(k);
    }
};
} // namespace

TEST_F(PanelKeysTest, OnTheBoardTabAndTheArrowsFocusNothingAndSpaceStillRolls) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    humanActs = false;
    // All three conditions must hold, so that the keys below meet a started board that accepts
    // touches and not the start panel.
    ASSERT_TRUE(playUntil([&] { return board()->isStartPanelDone() && board()->isTouchEnabled() && board()->didGameStart(); }));
    for (int key : {static_cast<int>(Key::TAB), Key::UP, Key::DOWN, Key::LEFT, Key::RIGHT}) keyDown(key);
    keyDown(Key::TAB, false, KEYMOD_SHIFT);
    EXPECT_EQ(KeyboardFocus::focusedItem(), nullptr) << "the home button is not a stop: Enter would pause, not roll";
    EXPECT_FALSE(menu()->isPaused());
    // Counted after the focus keys, so the + 1 measures Enter alone.
    const size_t rolls = events->count(Common::EVENT_ROLL_REQUEST);
    keyDown(Key::ENTER);
    EXPECT_EQ(events->count(Common::EVENT_ROLL_REQUEST), rolls + 1);
}

// While the quiz view is up (the question, then its feedback) and while the pause menu is over it, no
// key reaches a panel below: no roll, no answer from under the pause menu.
TEST_F(PanelKeysTest, KeysStopAtTheTopmostPanel) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    humanActs = false;
    const size_t rolls = events->count(Common::EVENT_ROLL_REQUEST);
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);

    keyDown('p');
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause);
    for (char key : {'1', '2', '3', 'r'}) keyDown(key);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given) << "the answers are under the pause menu";
    EXPECT_EQ(quiz()->getFocus(), -1);
    // Function keys have consecutive codes: F1 + 9 is F10.
    keyDown(Key::F1 + 9);
    ASSERT_EQ(menu()->openPanel(), MenuLayer::Panel::None) << "F10 is Volver al juego";

    // The same digit was ignored a moment ago. That it answers now shows the pause menu held it
    // back, not a quiz that was deaf to keys.
    keyDown('2');
    ASSERT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
    EXPECT_EQ(quiz()->getFocus(), -1) << "the answered question keeps no focus through its feedback";
    // The casts give the braced list the single element type that a range-based for has to deduce.
    // The tick after each key lets a delayed reaction show up in the counts.
    for (int key : {static_cast<int>(Key::SPACE), Key::ENTER, static_cast<int>('1'), static_cast<int>('3')}) {
        keyDown(key);
        tick();
    }
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
    EXPECT_EQ(events->count(Common::EVENT_ROLL_REQUEST), rolls) << "the feedback's keys never reach the board";
}

TEST_F(PanelKeysTest, TheSoundPanelsVoiceSwitchHasItsKeyAndItsRow) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    SoundLayer* sounds = openSounds();
    ASSERT_TRUE(sounds);
    // Expectations are relative to this value, so the test works whichever way the switch starts.
    const bool before = AccessOptions::speakQuestions();
    const size_t clicks = events->count(Common::EVENT_SOUND_OPTION);
    keyDown('v');
    EXPECT_NE(AccessOptions::speakQuestions(), before) << "V switches the spoken questions";
    EXPECT_EQ(events->count(Common::EVENT_SOUND_OPTION), clicks + 1) << "with the switch's click";
    EXPECT_EQ(sounds->getRow(), SoundLayer::ROW_VOICE) << "and the keys go on from its row";
    EXPECT_TRUE(sounds->getVoiceItem()->isFocused());
    // A second switch would bring the option back to its first value, so still differing from it
    // proves the repeat was ignored.
    keyDown('v', true);
    EXPECT_NE(AccessOptions::speakQuestions(), before) << "a held V switches once";

    // Tab walks the rows round to the switch; Enter presses it.
    keyDown(Key::TAB);
    EXPECT_EQ(sounds->getRow(), SoundLayer::ROW_STYLES);
    EXPECT_FALSE(sounds->getVoiceItem()->isFocused()) << "one row shows the focus";
    // Counting from the voice row, the first Tab wrapped to the styles, the third reaches the
    // volume and the fourth is back at the voice: a cycle of four rows.
    keyDown(Key::TAB);
    keyDown(Key::TAB);
    ASSERT_EQ(sounds->getRow(), SoundLayer::ROW_VOLUME);
    EXPECT_TRUE(sounds->getVolumeFrame()->isShown()) << "the slider's row shows the focus too";
    keyDown(Key::TAB);
    ASSERT_EQ(sounds->getRow(), SoundLayer::ROW_VOICE);
    EXPECT_FALSE(sounds->getVolumeFrame()->isShown());
    EXPECT_TRUE(sounds->getVoiceItem()->isFocused());
    // V switched once and Enter switches once more, so the option is back where it began and the
    // label must say so.
    keyDown(Key::ENTER);
    EXPECT_EQ(AccessOptions::speakQuestions(), before);
    const std::string shown = sounds->getVoiceItem()->getLabel()->getString();
    EXPECT_EQ(shown, std::string("Leer las preguntas en voz alta: ") + (before ? "Sí" : "No"));

    keyDown(Key::ESCAPE);
    EXPECT_EQ(menu()->openPanel(), MenuLayer::Panel::Pause) << "Esc is the panel's Volver";
}

TEST_F(PanelKeysTest, VolumeKeysAreHeardAtOnceAndStoredWhenLetGo) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    SoundLayer* sounds = openSounds();
    ASSERT_TRUE(sounds);
    // A known start makes the steps countable: 50 + 5 is 55, and three repeats of 5 more give 70.
    AudioManager::getInstance()->setMusicVolume(50);
    Settings* store = Settings::getInstance();
    keyDown('+');
    EXPECT_NEAR(AudioManager::getInstance()->getMusicVolume(), 55, 0.01);
    for (int i = 0; i < 3; ++i) keyDown('+', true); // held: it goes on
    EXPECT_NEAR(AudioManager::getInstance()->getMusicVolume(), 70, 0.01);
    // The store keeps a fraction where the audio manager uses a percentage, so 50 reads as 0.5.
    // The default of -1 lies outside that range and would expose a missing entry.
    EXPECT_FLOAT_EQ(store->getFloat("SoundVolume", -1), 0.5f) << "not written while the key is held";
    keyUp('+');
    EXPECT_NEAR(store->getFloat("SoundVolume", -1), 0.7f, 1e-4);
    keyDown('-');
    EXPECT_NEAR(AudioManager::getInstance()->getMusicVolume(), 65, 0.01);
    // No release of the minus key is sent before this, so closing the panel has to be what stores
    // 65 as 0.65.
    keyDown(Key::ESCAPE); // closed before the key is let go: still stored
    EXPECT_NEAR(store->getFloat("SoundVolume", -1), 0.65f, 1e-4);
}

TEST_F(PanelKeysTest, TheResultsPanelIsModalAndTakesItsLetters) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    board()->showWinner("Ana", 0, 3, 1, true);
    // Four seconds at 60 ticks each, plus one tick to pass the moment the panel is due.
    tick(4 * 60 + 1);
    ASSERT_TRUE(board()->hasResultsPanel());
    ASSERT_EQ(ModalLayer::topmost(), board()->getResultsLayer());
    keyDown('p');
    tap(Common::BOARD_HOME_BUTTON_COORD);
    EXPECT_FALSE(menu()->isPaused()) << "a game that is over is not paused (nor is a save kept to resume)";
    keyDown(Key::RIGHT);
    EXPECT_TRUE(board()->getMenuButton()->isFocused());
    keyDown(Key::RIGHT);
    EXPECT_TRUE(board()->getShopButton()->isFocused());
    EXPECT_FALSE(board()->getMenuButton()->isFocused());
    // Moving the focus over the buttons must not press them.
    EXPECT_EQ(events->count(Common::EVENT_AUDIO_STOP), 0u);
    // The shop button has the focus here, so the letter acts on its own button wherever the focus
    // is.
    keyDown('m');
    EXPECT_EQ(events->count(Common::EVENT_AUDIO_STOP), 1u) << "M is Menú principal";
}
