// The sound panel's slider, the results panel's keys, and the packs a resumed game goes on saving.
#include "GameFixture.h"

#include "engine/core/Touch.h"
#include "rules/GameSaves.h"
#include "screens/game/SoundLayer.h"

// Touches, keys and a save that is dropped and resumed are put through a started one-player game,
// and the results are read from the audio volume, the event counts and the raw save data. The
// drags in the slider test build on each other: each one has to begin where the thumb lies after
// the one before.
TEST_F(GameScreenTest, TheVolumeSliderMovesOnlyFromItsThumbAndStopsAtTheEnds) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    menu()->homeButtonCb();
    menu()->soundsButtonCb();
    tick();
    SoundLayer* sounds = nullptr;
    for (const auto& c : menu()->getChildren())
        if (auto* s = dynamic_cast<SoundLayer*>(c.get())) sounds = s;
    ASSERT_TRUE(sounds);
    const float before = AudioManager::getInstance()->getMusicVolume();
    Director* d = Director::getInstance();
    const Point thumb = sounds->getThumb()->getPositionInPixels();
    // A drag that starts far from the thumb moves nothing.
    d->touchDown(1, {thumb.x, thumb.y + 200});
    // The move comes level with the thumb, so only the distant starting point can be the reason
    // the drag is refused.
    d->touchMove(1, {thumb.x + 100, thumb.y});
    d->touchUp(1, {thumb.x + 100, thumb.y});
    EXPECT_FLOAT_EQ(AudioManager::getInstance()->getMusicVolume(), before);
    // From the thumb past the right end: 100; then past the left end: 0.
    const float right = Common::SOUNDS_SLIDER_MIN_X + Common::SOUNDS_SLIDER_SIZE_X;
    d->touchDown(2, thumb);
    // Steps of 10 run up to 40 past the end, so the last moves ask for more than the slider has
    // and must be held at 100.
    for (float x = thumb.x; x <= right + 40; x += 10) d->touchMove(2, {x, thumb.y});
    d->touchUp(2, {right + 40, thumb.y});
    EXPECT_FLOAT_EQ(AudioManager::getInstance()->getMusicVolume(), 100);
    EXPECT_FLOAT_EQ(sounds->getVolumeBar()->getPercentage(), 100);
    // Read again because the thumb has moved; a touch at its old place would not take hold of it.
    const Point end = sounds->getThumb()->getPositionInPixels();
    EXPECT_FLOAT_EQ(end.x, right);
    d->touchDown(3, end);
    for (float x = end.x; x >= Common::SOUNDS_SLIDER_MIN_X - 40; x -= 10) d->touchMove(3, {x, end.y});
    d->touchUp(3, {Common::SOUNDS_SLIDER_MIN_X - 40, end.y});
    EXPECT_FLOAT_EQ(AudioManager::getInstance()->getMusicVolume(), 0);
    // The arrows change it by 5.
    press(GameKey::Down);
    press(GameKey::Down);
    // The last drag left the volume at 0, so a single step gives 5. The Downs before it only
    // change the row.
    press(GameKey::Right);
    EXPECT_NEAR(AudioManager::getInstance()->getMusicVolume(), 5, 0.01);
}

TEST_F(GameScreenTest, TheResultsPanelAnswersItsKeys) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    board()->showWinner("Ana", 0, 3, 1, true);
    tick(4 * 60 + 1);
    ASSERT_TRUE(board()->hasResultsPanel());
    press(GameKey::Roll); // nothing is focused yet
    EXPECT_EQ(events->count(Common::EVENT_AUDIO_STOP), 0u);
    Director::getInstance()->keyBack(); // Esc = menú principal
    EXPECT_EQ(events->count(Common::EVENT_AUDIO_STOP), 1u);
    EXPECT_FALSE(menu()->isPaused()) << "Esc on the results never opens the leave confirmation";
}

TEST_F(GameScreenTest, AResumedGameSavesThePacksItPlaysWithNotTheSwitches) {
    // The next index, wrapped round, is a valid but wrong answer: with three answers and the right
    // one at 2, it gives 0.
    answerPolicy = [](const QuizManager::QuizQuestion& q) { return static_cast<int>((q.getRightAnswer() + 1) % q.getAnswerCount()); };
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    // Set straight on the board, so the packs in play do not come from the switches.
    board()->setPacksInPlay({2, 5});
    ASSERT_TRUE(playUntil([&] { return countFor(Common::EVENT_TURN_STARTED, "Ana") >= 3; }));
    dropScene();
    resume(false);
    EXPECT_EQ(board()->getPacksInPlay(), (std::vector<unsigned int>{2, 5}));
    const size_t starts = events->count(Common::EVENT_TURN_STARTED);
    // At least two further turns must start, so that the save read below comes from the resumed
    // game and not from the first one.
    ASSERT_TRUE(playUntil([&] { return events->count(Common::EVENT_TURN_STARTED) > starts + 1; }));
    Common::ByteBuffer saved;
    ASSERT_TRUE(GameSaves::getInstance()->getSave(false, &saved));
    unsigned int count = 0, first = 0, second = 0;
    // Reads advance through the buffer, so their order must match the save's layout: the number of
    // packs, then each pack.
    saved.read(count);
    saved.read(first);
    saved.read(second);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(first, 2u);
    EXPECT_EQ(second, 5u);
}
