// A saved game from outside bytes: the pack list, the question bank's asked questions and the engine's
// state (Game::load). Whatever the bytes, nothing may crash or read out of bounds; a refused save
// announces nothing.
#include <cstddef>
#include <cstdint>

#include "rules/Game.h"
#include "rules/SavedGame.h"
#include "rules/harness/QuestionFixture.h"

namespace {
void setUpOnce() {
    static bool done = false;
    if (done) return;
    done = true;
    Log::setQuiet(true);
    Fixture::freshState({{"Questions", 5}, {"QuestionsFull", 2}});
}

// Only the packs the fixture has; the others would only log that they are missing.
void reloadFixture(const std::vector<unsigned int>&) { SavedGame::loadRecordedPacks({}); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUpOnce();
    Common::ByteBuffer buffer(data, size);
    Game game;
    bool flip = false;
    std::string problem;
    const bool loaded = SavedGame::read(&buffer, game, flip, problem, &reloadFixture);
    if (!loaded && !game.getPlayers().empty()) __builtin_trap();
    if (loaded) {
        // A resumed game must be playable and savable again.
        Common::ByteBuffer again;
        game.dump(&again);
        for (int i = 0; i < 3; ++i) EventManager::getInstance()->notify(Common::EVENT_TIMER_TICK);
    }
    return 0;
}
