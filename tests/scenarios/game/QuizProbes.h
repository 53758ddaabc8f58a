#pragma once
// The quiz view on the real renderer off screen, for the tests that look at drawn pixels: a game on
// screen, a question of the bank shown to one of its players, and the probes of the focus outline
// (content scale 1: points are window pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/MenuItem.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "screens/game/GameScene.h"
#include "scenarios/harness/PanelProbes.h"
#include "scenarios/harness/Scenario.h"

namespace QuizProbes {

// Where a test keeps a frame for a look: BRIVANTA_SHOTS_DIR, else the temporary folder.
inline std::string shotPath(const std::string& name) {
    const char* dir = std::getenv("BRIVANTA_SHOTS_DIR");
    return (dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / name;
}

// The outline's dark band (the pictures under it are light).
inline bool dark(const Color4B& c) { return c.r + c.g + c.b < 60; }

// A game on screen: Ana alone against the computer "Culto", or (withComputerSeat) a game of two
// seats, Ana and the computer "Culto", each with a colour of its own.
inline RefPtr<GameScene> startGame(Scenario& s, bool withComputerSeat = false) {
    Common::loadPacksInPlay();
    if (withComputerSeat) {
        GameSetup::isMultiPlayer = true;
        GameSetup::playerSettingsCount = 2;
        for (int i = 0; i < 2; ++i) {
            GameSetup::playerSettings[i].name = i == 1 ? "Culto" : "Ana";
            GameSetup::playerSettings[i].npc = i == 1;
            GameSetup::playerSettings[i].npcLevel = Common::GAME_LEVEL_CULTO;
            GameSetup::playerSettings[i].color = static_cast<Common::Color>(i);
        }
    } else {
        GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    }
    RefPtr<GameScene> scene = GameScene::create();
    if (scene) s.show(scene);
    return scene;
}

// The first question the bank draws with `answers` answers, or null.
inline QuizManager::QuizQuestion* questionWith(unsigned int answers) {
    QuizManager::QuizQuestion* q = nullptr;
    for (int c = 0; c < 200 && !(q && q->getAnswerCount() == answers); ++c)
        q = QuizManager::getInstance()->getQuestion(static_cast<Common::Color>(c % 6));
    return q && q->getAnswerCount() == answers ? q : nullptr;
}

// The bank's question of `answers` answers whose longest answer is the longest of all, or null.
inline QuizManager::QuizQuestion* longestAnswers(unsigned int answers) {
    QuizManager::QuizQuestion* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [color, byPrio] : QuizManager::getInstance()->unreadStore())
        for (const auto& [prio, list] : byPrio)
            for (QuizManager::QuizQuestion* q : list) {
                if (q->getAnswerCount() != answers) continue;
                for (unsigned int i = 0; i < answers; ++i)
                    if (q->getAnswer(i).size() > bestLength) bestLength = q->getAnswer(i).size(), best = q;
            }
    return best;
}

// The question shown to the named player, `seconds` on; false when the view did not take it.
inline bool showQuestion(Scenario& s, GameScene& scene, const char* name, QuizManager::QuizQuestion* q,
                         float seconds = 1) {
    if (!q) return false;
    std::map<std::string, const void*> payload = {{"name", name}, {"question", q}};
    EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
    s.runFor(seconds);
    return scene.getQuizLayer() && scene.getQuizLayer()->getQuestion() == q;
}

// The middle of the focus outline's dark band beside one side of a box of `node`'s parent: where
// the outline of a focused item framing that box is drawn.
inline Point outlineBand(const Node& node, const Rect& box, PanelProbes::Side side) {
    const float band = MenuItem::FOCUS_OUTLINE_LIGHT_PIXELS + MenuItem::FOCUS_OUTLINE_DARK_PIXELS / 2;
    const Node* space = node.getParent();
    const Point a = space->convertToWorldSpace(box.origin), b = space->convertToWorldSpace({box.maxX(), box.maxY()});
    const Rect window(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
    return PanelProbes::justOutside(window, band, side).front();
}

} // namespace QuizProbes
