// The built package's question files, as the game finds them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "account/Pack.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "questions/QuizManager.h"

namespace {
class RealPackage : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests(); // the package folder comes from BRIVANTA_ASSETS again
        Settings::resetForTests();
        QuizManager::resetForTests();
        if (!std::getenv("BRIVANTA_ASSETS")) GTEST_SKIP() << "BRIVANTA_ASSETS is not set";
    }
    void TearDown() override {
        QuizManager::resetForTests();
        Log::setQuiet(false);
    }
};
} // namespace

TEST_F(RealPackage, IndexListsTheBaseAndEveryPackUnderItsName) {
    QuizManager* bank = QuizManager::getInstance();
    ASSERT_EQ(bank->getDBs().size(), 12u);
    EXPECT_EQ(bank->getName("Questions"), "Preguntas");
    for (int i = 0; i < Common::PACK_COUNT; ++i) {
        Common::Pack p(i);
        EXPECT_EQ(bank->getName(p.getDB()), p.getPackName()) << p.getDB();
    }
}

TEST_F(RealPackage, BaseDatabaseCoversEveryColourWithoutFaults) {
    QuizManager* bank = QuizManager::getInstance();
    Log::Capture log;
    ASSERT_TRUE(bank->load("Questions", -1));
    EXPECT_FALSE(log.contains("bad questions skipped")) << log.lines().back();
    // A game can land on any colour, so the base database must supply all six.
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c)
        EXPECT_GT(bank->unreadCount(static_cast<Common::Color>(c)), 0u) << "colour " << c;
}
