// Save slots under read errors, odd files and hostile sizes: the slot's upkeep and a resume never write
// over a file they could not read, and a damaged save that cannot be set aside stays in its slot.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/FaultSeam.h"
#include "rules/GameSaves.h"
#include "rules/SavedGame.h"
#include "rules/harness/QuestionFixture.h"

namespace fs = std::filesystem;

namespace {
std::unique_ptr<FaultSeam::Fault> noFault() { return nullptr; }

class SaveSlotFault : public ::testing::Test {
protected:
    void SetUp() override {
        Fixture::freshState();
        SavedGame::loadRecordedPacks({});
        path = GameSaves::getInstance()->getSaveFilePath(true);
        aside = path + GameSaves::DAMAGED_SUFFIX;
    }
    static void put(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Start-up, a look at the slot and a resume, each with its own fault (or none), each with one line and
    // the slot as it was.
    template <typename MakeFault>
    void expectSlotKept(const std::string& what, MakeFault makeFault) {
        SCOPED_TRACE(what);
        const std::string before = FaultSeam::snapshot(path);
        {
            [[maybe_unused]] auto fault = makeFault();
            Log::Capture log;
            GameSaves::resetForTests();
            EXPECT_EQ(log.lines().size(), 1u);
        }
        {
            [[maybe_unused]] auto fault = makeFault();
            Log::Capture log;
            EXPECT_FALSE(GameSaves::getInstance()->isSaveAvailable(true));
            EXPECT_EQ(log.lines().size(), 1u);
        }
        {
            [[maybe_unused]] auto fault = makeFault();
            Log::Capture log;
            Game game;
            bool flip = false;
            EXPECT_FALSE(SavedGame::resume(true, game, flip));
            EXPECT_EQ(log.lines().size(), 1u);
        }
        EXPECT_EQ(FaultSeam::snapshot(path), before);
        EXPECT_FALSE(fs::exists(aside));
    }
    std::string path, aside;
};
} // namespace

TEST_F(SaveSlotFault, AReadErrorNeverEmptiesTheSlot) {
    put(path, std::string(200, 'S')); // a save's bytes; what they hold does not matter here
    for (const auto& c : FaultSeam::READ_FAILURES)
        expectSlotKept(c.name, [&c] { return std::make_unique<FaultSeam::Fault>("/savedgames.bin", c.call, c.err, c.nth); });
}

TEST_F(SaveSlotFault, OddFilesInTheSlotAreRefusedWithoutBlocking) {
    const std::string outside = Files::writableDir() + "-outside.bin";
    for (const auto& c : FaultSeam::ODD_FILES) {
        ASSERT_TRUE(FaultSeam::makeOdd(c.kind, path, outside, std::string(200, 'S'))) << c.name;
        expectSlotKept(c.name, noFault);
        fs::remove(outside);
    }
}

TEST_F(SaveSlotFault, AnOversizedSlotIsRefusedUnread) {
    put(path, std::string(GameSaves::MAX_SAVE_BYTES + 1, 'S'));
    expectSlotKept("oversized", noFault);
}

TEST_F(SaveSlotFault, ADamagedSaveThatCannotBeSetAsideStaysInItsSlot) {
    const std::string damaged = std::string("\0\0\0\x0b", 4) + "impossible pack count";
    put(path, damaged);
    FaultSeam::Fault fault("/savedgames.bin", "rename", EACCES);
    Log::Capture log;
    Game game;
    bool flip = false;
    EXPECT_FALSE(SavedGame::resume(true, game, flip));
    EXPECT_TRUE(log.contains("cannot be resumed"));
    EXPECT_TRUE(log.contains("could not be set aside"));
    EXPECT_EQ(FaultSeam::snapshot(path), damaged);
    EXPECT_FALSE(fs::exists(aside));
}

TEST_F(SaveSlotFault, StartUpRemovesWhatCrashedSavesLeftBehind) {
    const std::string leftover = Files::tempPrefix(path) + "Ab12Cd";
    const std::string other = Files::writableDir() + "/notes.tmp-Ab12Cd";
    put(leftover, "half a save");
    put(other, "not ours");
    put(path, "the save in force");
    GameSaves::resetForTests();
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(other));
    EXPECT_EQ(FaultSeam::snapshot(path), "the save in force");
}
