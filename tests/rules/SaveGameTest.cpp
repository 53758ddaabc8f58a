// Save slots, the saved-game layout, resuming with its re-announcements, and saves that must not
// resume (cut short or impossible) without crashing, announcing anything or touching the other slot.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/platform/BackgroundWrites.h"
#include "rules/Game.h"
#include "rules/GameSaves.h"
#include "rules/SavedGame.h"
#include "rules/harness/QuestionFixture.h"
#include "rules/harness/Recorder.h"

namespace {
// Plays a small game through posted events, turns it into bytes and checks what comes back when
// those bytes are resumed into a fresh Game. The fixture supplies the two-player game, its header
// and a Recorder that keeps the announced events, so a test can compare both the restored state
// and the order in which it was announced. Damage is made by overwriting bytes at offsets computed
// from the layout, so a change to the saved fields has to be followed in those sums. Slot tests go
// through GameSaves and look at the files themselves as well as at its answers.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SaveGame : public ::testing::Test {
protected:
    void SetUp() override {
        Fixture::freshState();
        SavedGame::loadRecordedPacks({});
        rec.listen();
        // Questions and dice draw from this generator, so a fixed seed gives every test the same
        // game each time.
        srand48(5);
    }

    // Ana (human, two stars, has played) and Sabio (computer), Sabio on turn, two questions asked.
    std::unique_ptr<Game> twoPlayerGame() {
        // The Game must exist before the players are posted: it builds its player list from those
        // events, and getPlayers()[0] is read right after them.
        auto game = std::make_unique<Game>();
        game->isMultiPlayer(true);
        Post::addPlayer("Ana", Common::COLOR_BLUE);
        Post::addPlayer("Sabio", Common::COLOR_ORANGE, true, Common::GAME_LEVEL_SABIO);
        Player& ana = *game->getPlayers()[0];
        ana.getPin().insertPrize(Common::COLOR_GREEN);
        ana.getPin().insertPrize(Common::COLOR_PINK);
        ana.getPin().setPosition(30);
        ana.hasPlayed(true);
        QuizManager::getInstance()->getQuestion(Common::COLOR_YELLOW);
        QuizManager::getInstance()->getQuestion(Common::COLOR_YELLOW);
        // Three steps from 30 lead to square 33, which is yellow. The posts that follow stand in
        // for the screen, each confirming that one stage has been shown, so their order is the
        // order of a turn.
        Post::roll(3);
        Post::diceShown();
        Post::moveDone();
        // One past the right answer, wrapped by the answer count, is a wrong answer whichever
        // index is right. A wrong answer is what passes the turn to Sabio.
        Post::answer((game->getQuestion()->getRightAnswer() + 1) % game->getQuestion()->getAnswerCount());
        Post::feedbackDone(); // Sabio on turn
        return game;
    }

    // The panels hold player indices: player 0 is announced with "leftSide" and player 1 with
    // "rightSide". There is one token flag per player, in player order.
    SavedGame::Header header(const Game& game) {
        SavedGame::Header h;
        h.firstPanel = 0;
        h.secondPanel = 1;
        for (const auto& p : game.getPlayers()) h.tokenPlayed.push_back(p->hasPlayed());
        return h;
    }

    std::string saveOf(const Game& game) {
        Common::ByteBuffer b;
        SavedGame::write(&b, header(game), game);
        return std::string(b.data.begin(), b.data.end());
    }

    // The game's own fields are the tail of a save, so the save's size minus this number is the
    // offset where they begin. Call it while the game is still unchanged, or the offset may not
    // fit the bytes already written.
    static size_t engineBytes(const Game& game) {
        Common::ByteBuffer b;
        game.dump(&b);
        return b.data.size();
    }

    Recorder rec;
};
} // namespace

TEST_F(SaveGame, SlotsStartEmptyAndAreIndependent) {
    GameSaves* saves = GameSaves::getInstance();
    for (bool multi : {false, true}) {
        // An empty slot is a file holding the single character 0, not a missing file.
        EXPECT_EQ(fileBytes(saves->getSaveFilePath(multi)), "0");
        EXPECT_FALSE(saves->isSaveAvailable(multi));
    }
    EXPECT_NE(saves->getSaveFilePath(true).find("savedgames.bin"), std::string::npos);
    EXPECT_NE(saves->getSaveFilePath(false).find("savedgames2.bin"), std::string::npos);

    Common::ByteBuffer multi, single;
    multi.write("multi");
    single.write("single");
    ASSERT_TRUE(saves->setSave(true, &multi));
    ASSERT_TRUE(saves->setSave(false, &single));
    EXPECT_TRUE(saves->isSaveAvailable(true));
    saves->removeSave(true);
    EXPECT_FALSE(saves->isSaveAvailable(true));
    EXPECT_TRUE(saves->isSaveAvailable(false));
    Common::ByteBuffer back;
    ASSERT_TRUE(saves->getSave(false, &back));
    EXPECT_EQ(back.data, single.data);
    EXPECT_EQ(back.position, 0u);

    // An unreadable slot leaves the buffer as it was.
    std::remove(saves->getSaveFilePath(false).c_str());
    EXPECT_FALSE(saves->getSave(false, &back));
    EXPECT_EQ(back.data, single.data);
    saves->addEmptySave(false);
    EXPECT_EQ(fileBytes(saves->getSaveFilePath(false)), "0");
}

// Saves taken during play go to the background writer; whoever looks at the slot next sees the newest
// of them, and a removal or a direct save is not overtaken by one still on its way.
TEST_F(SaveGame, BackgroundSavesAreSeenInOrderByEveryReader) {
    GameSaves* saves = GameSaves::getInstance();
    auto buffer = [](const char* text) {
        Common::ByteBuffer b;
        b.write(std::string(text));
        return b;
    };
    for (const char* text : {"turno 1", "turno 2", "turno 3"}) {
        const Common::ByteBuffer b = buffer(text);
        saves->setSaveInBackground(true, &b);
    }
    // Three saves were queued, but at most two can be outstanding: one being written and one
    // waiting.
    EXPECT_LE(BackgroundWrites::pending(), 2u) << "a newer save of the slot replaces one still waiting";
    Common::ByteBuffer back;
    ASSERT_TRUE(saves->getSave(true, &back));
    EXPECT_EQ(back.data, buffer("turno 3").data) << "the newest save";
    // Reading the slot waits for its queued saves, so nothing is pending once getSave() has
    // returned.
    EXPECT_EQ(BackgroundWrites::pending(), 0u);

    const Common::ByteBuffer late = buffer("turno 4");
    saves->setSaveInBackground(true, &late);
    saves->removeSave(true); // the game is over
    EXPECT_FALSE(saves->isSaveAvailable(true)) << "the save on its way did not bring the game back";

    // The other slot is used here so that the last line can also show that the removed save has
    // stayed away while this one was written.
    saves->setSaveInBackground(false, &late);
    const Common::ByteBuffer direct = buffer("otra partida");
    ASSERT_TRUE(saves->setSave(false, &direct));
    ASSERT_TRUE(saves->getSave(false, &back));
    EXPECT_EQ(back.data, direct.data) << "a direct save comes after the one queued before it";
    EXPECT_FALSE(saves->isSaveAvailable(true));
}

TEST_F(SaveGame, AFailedWriteKeepsThePreviousSave) {
    GameSaves* saves = GameSaves::getInstance();
    Common::ByteBuffer first;
    first.write("the previous save");
    ASSERT_TRUE(saves->setSave(true, &first));
    // A full disk: writes beyond 64 bytes fail.
    struct rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Going past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write reports an error instead, and that is the failure under test.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. An unprivileged process may raise it again up to the hard
    // limit, but could not restore a hard limit it had reduced.
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    Common::ByteBuffer big;
    big.write(std::string(4096, 'x'));
    // The result is kept and checked only after the limit and the handler are restored, so that
    // nothing else, such as reporting a failure, writes under the 64-byte limit.
    const bool written = saves->setSave(true, &big);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    Common::ByteBuffer back;
    ASSERT_TRUE(saves->getSave(true, &back));
    EXPECT_EQ(back.data, first.data);
}

TEST_F(SaveGame, GameDumpWritesTheEngineFieldsInOrder) {
    auto game = twoPlayerGame();
    Common::ByteBuffer b;
    game->dump(&b);
    const std::vector<uint8_t> head(b.data.begin(), b.data.begin() + 23);
    const std::vector<uint8_t> expected = {0, 0, 0, 0,  0, 0, 0, 2,  0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 0, 1, 0, 0, 0, 1};
    // level, players, elapsed (the time-out-free wrong answer left 0 ticks), lap, awaiting, right,
    // started, current
    EXPECT_EQ(head, expected);
    // Each player takes 57 bytes plus the name: 23 fixed bytes, twice 57, then 3 for "Ana" and 5
    // for "Sabio", 145 in all.
    EXPECT_EQ(b.data.size(), 23 + 2 * (1 + 1 + 4 + 4 + 8 + 8 + 4 + 1 + 26) + 3 + 5);
}

TEST_F(SaveGame, ResumingReannouncesPlayersStarsAndTheTurn) {
    auto game = twoPlayerGame();
    // Read before the bank is reset below. The reset forgets which questions were asked, so
    // finding the same count after resuming shows that it came from the save.
    const auto asked = QuizManager::getInstance()->readCount(Common::COLOR_YELLOW);
    ASSERT_TRUE(SavedGame::save(true, header(*game), *game));
    game.reset();

    // The check is a lambda without captures, so it can only reach a static list. That list
    // outlives the test body and is cleared in case the test is repeated in the same process.
    static std::vector<std::string> checked;
    checked.clear();
    Game::setPlayerCheck([](Player* p) { checked.push_back(p->getName()); });
    QuizManager::resetForTests();
    rec.clear();
    Game fresh;
    // Starts as true so that finding false afterwards shows that resume() set it.
    bool flip = true;
    ASSERT_TRUE(SavedGame::resume(true, fresh, flip));
    EXPECT_FALSE(flip);
    EXPECT_EQ(checked, (std::vector<std::string>{"Ana", "Sabio"}));
    EXPECT_EQ(QuizManager::getInstance()->readCount(Common::COLOR_YELLOW), asked);
    // Each player is followed at once by that player's own stars, in colour order, and the turn
    // comes last, when everybody is known. The checks by index below rely on this order.
    EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_PLAYER_ADDED, Common::EVENT_PRIZE_RESTORED,
                                                        Common::EVENT_PRIZE_RESTORED, Common::EVENT_PLAYER_ADDED,
                                                        Common::EVENT_TURN_STARTED}));
    EXPECT_EQ(rec.seen[0].name, "Ana");
    EXPECT_EQ(rec.seen[0].position, 33u); // 30 and a roll of three
    EXPECT_EQ(rec.seen[0].flags, (std::vector<std::string>{"hasPlayed", "leftSide"}));
    EXPECT_EQ(rec.seen[1].color, Common::COLOR_GREEN);
    EXPECT_EQ(rec.seen[2].color, Common::COLOR_PINK);
    EXPECT_EQ(rec.seen[2].name, "Ana");
    EXPECT_EQ(rec.seen[3].color, Common::COLOR_ORANGE);
    EXPECT_EQ(rec.seen[3].flags, (std::vector<std::string>{"rightSide"}));
    EXPECT_EQ(rec.seen[4].name, "Sabio");
    EXPECT_TRUE(fresh.getPlayers()[1]->isNPC());
    EXPECT_EQ(fresh.getPlayers()[1]->getNPCLevel(), Common::GAME_LEVEL_SABIO);
    EXPECT_TRUE(fresh.didGameStart());
}

// Reading a record takes it over silently; announcing it is a step of its own (load does both).
TEST_F(SaveGame, ReadingTakesTheRecordOverAndOnlyAnnouncingPostsIt) {
    auto game = twoPlayerGame();
    Common::ByteBuffer record;
    // Game::read() starts at the side panels, so this record has neither the pack list nor the
    // asked questions that precede them in a full save.
    for (unsigned int field : {0u, 1u, 2u}) record.write(field); // side panels, then two token flags
    record.write(true);
    record.write(false);
    game->dump(&record);
    record.position = 0;
    game.reset();

    rec.clear();
    Game fresh;
    ASSERT_TRUE(fresh.read(&record)) << fresh.lastLoadProblem();
    // The players are already in the Game at this point, yet nothing has been posted. Only
    // announce() produces the events, in the same order as a full resume.
    EXPECT_TRUE(rec.events().empty());
    ASSERT_EQ(fresh.getPlayers().size(), 2u);
    EXPECT_EQ(fresh.getPlayers()[0]->getName(), "Ana");
    fresh.announce();
    EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_PLAYER_ADDED, Common::EVENT_PRIZE_RESTORED,
                                                        Common::EVENT_PRIZE_RESTORED, Common::EVENT_PLAYER_ADDED,
                                                        Common::EVENT_TURN_STARTED}));
    EXPECT_EQ(rec.seen[0].flags, (std::vector<std::string>{"hasPlayed", "leftSide"}));
    EXPECT_EQ(rec.seen[3].flags, (std::vector<std::string>{"rightSide"}));
}

TEST_F(SaveGame, APlayerStillToAnswerResumesIntoTheQuestionAndPastTheEndMeansTheFirst) {
    for (bool needsToAnswer : {false, true}) {
        auto game = twoPlayerGame();
        Player& sabio = *game->getPlayers()[1];
        sabio.setNeedsToAnswer(needsToAnswer);
        // The question shown after resuming has to match the colour of the square the pin stands
        // on, so the square is chosen to make the expected colour known.
        sabio.getPin().setPosition(33); // yellow
        Common::ByteBuffer b;
        SavedGame::write(&b, header(*game), *game);
        // current stands at 1 (Sabio); past the end is written as the player count and resumes as player one.
        if (!needsToAnswer) b.data[b.data.size() - engineBytes(*game) + 19 + 3] = 2;
        game.reset();
        rec.clear();
        Game fresh;
        bool flip = false;
        std::string problem;
        b.position = 0;
        ASSERT_TRUE(SavedGame::read(&b, fresh, flip, problem, nullptr)) << problem;
        if (needsToAnswer) {
            const Seen* shown = rec.last(Common::EVENT_QUESTION_SHOWN);
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->name, "Sabio");
            EXPECT_EQ(shown->question->getColor(), Common::COLOR_YELLOW);
            EXPECT_EQ(rec.count(Common::EVENT_TURN_STARTED), 0u);
        } else {
            EXPECT_EQ(rec.last(Common::EVENT_TURN_STARTED)->name, "Ana");
            EXPECT_EQ(fresh.getCurrentPlayer(), "Ana");
        }
    }
}

TEST_F(SaveGame, ShortOrImpossibleSavesDoNotResumeAndEmptyOnlyTheirSlot) {
    auto game = twoPlayerGame();
    const std::string good = saveOf(*game);
    // The engine's fields close the save; the token count and two token flags come just before them.
    const size_t gameAt = good.size() - engineBytes(*game);
    const size_t firstPlayer = gameAt + 23;
    // The sum walks through the first player's fields up to the pin: two flag bytes or the like,
    // the level, the name's length, its three letters, two eight-byte totals, a four-byte count
    // and one more byte, 34 in all. The pin's colour is there and its square four bytes further
    // on.
    const size_t firstPin = firstPlayer + 1 + 1 + 4 + 4 + 3 + 8 + 8 + 4 + 1; // "Ana"

    // Overwrites four bytes, high byte first, in a copy of the good save. The length does not
    // change, so a refusal comes from the value and not from a cut.
    auto patched = [&](size_t at, uint32_t value) {
        std::string s = good;
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
        return s;
    };
    struct Case {
        std::string what, bytes, problem;
    };
    // Apart from the name, each case replaces one number. The right-answer case writes the low
    // half of the first eight-byte total, at 13 + 4. Giving Ana orange is reported for player 2,
    // because the clash appears only when Sabio's record is reached. The byte 0xff cannot occur in
    // valid UTF-8.
    std::vector<Case> cases = {
        {"pack count 11", patched(0, 11), "impossible pack count 11"},
        {"read store colour 9", patched(8, 9), "the asked questions are damaged"},
        {"token count 7", patched(gameAt - 2 - 4, 7), "token count 7"},
        {"player count 7", patched(gameAt + 4, 7), "player count 7"},
        {"player count 0", patched(gameAt + 4, 0), "player count 0"},
        {"lap remainder 7", patched(gameAt + 12, 7), "lap remainder 7"},
        {"pin colour 6", patched(firstPin, 6), "player 1 of 2 is impossible"},
        {"pin on square 42", patched(firstPin + 4, 42), "player 1 of 2 is impossible"},
        {"computer level 3", patched(firstPlayer + 2, 3), "player 1 of 2 is impossible"},
        {"more right answers than answers", patched(firstPlayer + 13 + 4, 0x7fffffff),
         "player 1 of 2 has more right answers than answers"},
        {"two players of one colour", patched(firstPin, Common::COLOR_ORANGE), "player 2 of 2 has the colour of another player"},
        {"a name that is not UTF-8", [&] {
             std::string s = good;
             s[firstPlayer + 10] = '\xff'; // "Ana" -> "\xffna"
             return s;
         }(), "player 1 of 2 has a name that is not valid UTF-8"},
    };
    // Cuts every seven bytes end in many different fields, so no particular message is expected
    // and the empty text skips that check. Cutting just the last byte always lands in Sabio's
    // record, which closes the save, and so has a known message.
    for (size_t cut = 2; cut < good.size(); cut += 7) cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut), ""});
    cases.push_back({"cut by one", good.substr(0, good.size() - 1), "player 2 of 2 is cut short"});

    GameSaves* saves = GameSaves::getInstance();
    Common::ByteBuffer other;
    other.write("the single-player save");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Both slots are written again for every case, because each failed resume empties the
        // multiplayer slot. The single-player one is compared at the end to show that it was left
        // alone.
        ASSERT_TRUE(saves->setSave(false, &other));
        Common::ByteBuffer damaged(k.bytes.data(), k.bytes.size());
        ASSERT_TRUE(saves->setSave(true, &damaged));
        rec.clear();
        Log::Capture log;
        Game fresh;
        bool flip = false;
        EXPECT_FALSE(SavedGame::resume(true, fresh, flip));
        EXPECT_TRUE(rec.seen.empty());
        EXPECT_TRUE(fresh.getPlayers().empty());
        ASSERT_EQ(log.count("cannot be resumed"), 1u);
        EXPECT_EQ(log.count("Saved game savedgames.bin cannot be resumed"), 1u);
        if (!k.problem.empty()) {
            EXPECT_EQ(log.count(k.problem), 1u) << log.lines().back();
        }
        // The slot is emptied, but the refused bytes are kept unchanged next to it with the suffix
        // .damaged, where each case replaces the file of the one before.
        EXPECT_FALSE(saves->isSaveAvailable(true));
        EXPECT_EQ(fileBytes(saves->getSaveFilePath(true) + ".damaged"), k.bytes);
        Common::ByteBuffer back;
        ASSERT_TRUE(saves->getSave(false, &back));
        EXPECT_EQ(back.data, other.data);
    }
    // The good save itself resumes.
    Common::ByteBuffer whole(good.data(), good.size());
    ASSERT_TRUE(saves->setSave(true, &whole));
    Game fresh;
    bool flip = false;
    EXPECT_TRUE(SavedGame::resume(true, fresh, flip));
}

TEST_F(SaveGame, AMoveCutAtTheStartResumesIntoTheLapStarAndRestoredStarsCarryThePlayersKeys) {
    auto game = std::make_unique<Game>();
    game->isMultiPlayer(true);
    Post::addPlayer("Ana", Common::COLOR_BLUE);
    Post::addPlayer("Culto", Common::COLOR_PINK, true, Common::GAME_LEVEL_CULTO);
    Player& ana = *game->getPlayers()[0];
    ana.getPin().setPosition(9);
    ana.hasPlayed(true);
    ana.getPin().insertPrize(Common::COLOR_BROWN);
    game->getPlayers()[1]->getPin().insertPrize(Common::COLOR_GREEN);
    // From 9, a roll of 4 reaches the start square 11 after two steps. The move stops there for
    // the lap star and the other two steps are kept as the remainder.
    Post::roll(4);
    Post::diceShown(); // stopped on the start square, two to go: the board view saves here
    ASSERT_EQ(game->getLapRemainder(), 2u);
    Common::ByteBuffer b;
    SavedGame::Header h = header(*game);
    h.tokenPlayed = {true, false};
    SavedGame::write(&b, h, *game);
    game.reset();

    rec.clear();
    Game fresh;
    bool flip = false;
    std::string problem;
    b.position = 0;
    ASSERT_TRUE(SavedGame::read(&b, fresh, flip, problem, nullptr)) << problem;
    EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_PLAYER_ADDED, Common::EVENT_PRIZE_RESTORED,
                                                        Common::EVENT_PLAYER_ADDED, Common::EVENT_PRIZE_RESTORED,
                                                        Common::EVENT_CHOOSE_LAP_PRIZE}));
    // Each player has exactly one star, so events 0 and 2 add a player and the event after each
    // restores that player's star. Both must carry the same player details.
    for (size_t i : {0u, 2u}) {
        const Seen& added = rec.seen[i];
        const Seen& restored = rec.seen[i + 1];
        EXPECT_EQ(restored.name, added.name);
        EXPECT_EQ(restored.position, added.position);
        EXPECT_EQ(restored.npc, added.npc);
        EXPECT_EQ(restored.probability, added.probability);
        EXPECT_EQ(restored.flags, added.flags);
    }
    EXPECT_EQ(rec.seen[0].position, 11u);
    EXPECT_EQ(rec.seen[1].color, Common::COLOR_BROWN);
    EXPECT_EQ(rec.seen[2].probability, 0.5f);
    EXPECT_EQ(rec.seen[2].flags, (std::vector<std::string>{"rightSide"}));
    EXPECT_EQ(rec.seen[3].color, Common::COLOR_GREEN);
    EXPECT_EQ(rec.seen[4].name, "Ana");
    // Only stars Ana lacks are offered. She holds brown, bit 4, so the mask of six colours, 63,
    // becomes 47.
    EXPECT_EQ(rec.seen[4].colors, Common::ALL_COLORS_MASK & ~(1u << Common::COLOR_BROWN));

    // Once the star is chosen and shown, the saved remainder is walked: two squares on from 11 end
    // at 13.
    Post::lapPrizeChosen(Common::COLOR_YELLOW);
    Post::lapPrizeShown();
    EXPECT_EQ(rec.last(Common::EVENT_PIN_MOVED)->from, 11u);
    EXPECT_EQ(rec.last(Common::EVENT_PIN_MOVED)->count, 2u);
    EXPECT_EQ(fresh.getPlayers()[0]->getPin().getPosition(), 13u);
}

TEST_F(SaveGame, PackIndicesOutsideTheTableOrListedTwiceAreSkippedAndTheGameResumes) {
    auto game = twoPlayerGame();
    SavedGame::Header h = header(*game);
    // A usable list with three entries to skip: 17 and the largest unsigned value lie outside the
    // table, and 3 appears twice. Five entries are still an acceptable count, so the save is not
    // refused for its length.
    h.packs = {0, 3, 17, 3, 0xFFFFFFFFu};
    ASSERT_TRUE(SavedGame::save(true, h, *game));
    std::vector<unsigned int> seen;
    // The loader is a lambda without captures, so it reaches the local vector through this static
    // pointer, which must be set before read() is called.
    static std::vector<unsigned int>* listed = nullptr;
    listed = &seen;
    Common::ByteBuffer buffer;
    ASSERT_TRUE(GameSaves::getInstance()->getSave(true, &buffer));
    Game fresh;
    bool flip = false;
    std::string problem;
    Log::Capture log;
    EXPECT_TRUE(SavedGame::read(&buffer, fresh, flip, problem, [](const std::vector<unsigned int>& packs) {
        *listed = packs;
        SavedGame::loadRecordedPacks(packs);
    })) << problem;
    EXPECT_EQ(seen, h.packs) << "the loader sees the list as saved and sorts it out itself";
    EXPECT_EQ(fresh.getCurrentPlayer(), "Sabio");
    EXPECT_EQ(log.count("Recorded pack 17"), 1u);
    // The space after the 3 keeps a number such as 30 from matching. A count of one means the
    // first 3 passed without a line and only its repetition was logged.
    EXPECT_EQ(log.count("Recorded pack 3 "), 1u) << "the second 3";
}
