#pragma once
// A fresh achievements manager on a fresh bus and writable folder, with helpers that post the game's
// announcements as the turn engine does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "achievements/WinClapFile.h"
#include "achievements/WinClapManager.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "foundation/EventManager.h"
#include "host/HostBridge.h"

class AchievementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::setQuiet(true);
        Files::resetForTests();
        EventManager::resetForTests();
        Host::HostBridge::resetForTests();
        WinClapManager::resetForTests();
    }
    void TearDown() override {
        WinClapManager::resetForTests();
        Host::HostBridge::resetForTests();
        EventManager::resetForTests();
        Log::setQuiet(false);
    }
    static WinClapManager* manager() { return WinClapManager::getInstance(); }
    static std::string filePath() { return Files::writablePath(WinClapFile::FILE_NAME); }
    static void writeFile(const std::string& text) { ASSERT_TRUE(Files::writeAtomic(filePath(), text)); }
    static std::string readFile() {
        std::string text;
        Files::readFile(filePath(), text);
        return text;
    }

    static void post(Common::Event e, EventPayload payload = {}) { EventManager::getInstance()->notify(e, payload); }
    static void addPlayer(const char* name, bool npc = false, Common::GameLevel level = Common::GAME_LEVEL_ASTUTO) {
        Common::Color color = Common::COLOR_GREEN;
        post(Common::EVENT_ADD_PLAYER, {{"name", name}, {"color", &color}, {"npc", &npc}, {"npcLevel", &level}});
    }
    static void turn(const char* name) { post(Common::EVENT_TURN_STARTED, {{"name", name}}); }
    static void wrong(Common::Color c) { post(Common::EVENT_ANSWER_WRONG, {{"color", &c}}); }
    static void timeout(Common::Color c) { post(Common::EVENT_ANSWER_TIMEOUT, {{"color", &c}}); }
    static void right() { post(Common::EVENT_ANSWER_RIGHT); }
    static void star(const char* name, Common::Color c) { post(Common::EVENT_PRIZE_WON, {{"name", name}, {"color", &c}}); }
    static void won(const char* name) {
        bool one = true;
        post(Common::EVENT_GAME_WON, {{"name", name}, {"isPlayerOne", &one}});
    }
    // One game of a human against the computer, won by the human after wrong answers in `missed`.
    static void winAgainstComputer(Common::GameLevel level, std::vector<Common::Color> missed = {}) {
        addPlayer("ANA");
        addPlayer("Culto", true, level);
        turn("ANA");
        for (Common::Color c : missed) wrong(c);
        turn("Culto");
        turn("ANA");
        won("ANA");
    }
    // A title's entry as the panel and the file know it.
    static std::vector<std::string> awarded() { return manager()->awardedThisSession(); }
};
