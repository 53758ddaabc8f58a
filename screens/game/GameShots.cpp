// Named states of the game screen for `brivanta-tool shot`. Each builds a game with fixed dice and
// drives it to the state, by the player's own clicks where the game gets there quickly and by the
// engine's announcements where it would take a long game (a robbery, a lap star, the winner).
#include <cstdlib>

#include "engine/core/Director.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/ShotStates.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "screens/game/GameScene.h"

namespace {

GameScene* start(bool multi, int players) {
    srand48(4);
    Common::loadPacksInPlay();
    static const char* const NAMES[] = {"Ana", "Culto", "Caro", "Dani", "Eva", "Fede"};
    if (multi) {
        GameSetup::isMultiPlayer = true;
        GameSetup::playerSettingsCount = players;
        for (int i = 0; i < players; ++i) {
            GameSetup::playerSettings[i].name = NAMES[i];
            GameSetup::playerSettings[i].npc = i == 1;
            GameSetup::playerSettings[i].npcLevel = Common::GAME_LEVEL_CULTO;
            GameSetup::playerSettings[i].color = static_cast<Common::Color>(i);
        }
    } else {
        GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    }
    RefPtr<GameScene> scene = GameScene::create();
    return scene ? ShotStates::show(scene, 1) : nullptr;
}

void post(Common::Event e, std::map<std::string, const void*> payload) { EventManager::getInstance()->notify(e, payload); }

// A question of the bank with the given number of answers, on show for the named player.
bool showQuestion(const char* name, unsigned int answers) {
    QuizManager* bank = QuizManager::getInstance();
    for (int tries = 0; tries < 200; ++tries) {
        QuizManager::QuizQuestion* q = bank->getQuestion(static_cast<Common::Color>(tries % 6));
        if (!q || q->getAnswerCount() != answers) continue;
        post(Common::EVENT_QUESTION_SHOWN, {{"name", name}, {"question", q}});
        return true;
    }
    return false;
}

bool questionState(const char* name, unsigned int answers, double seconds) {
    if (!start(true, 2) || !showQuestion(name, answers)) return false;
    ShotStates::tickSeconds(seconds);
    return true;
}

ShotRegistration startPanel("game", "start-panel", [] {
    GameScene* s = start(false, 2);
    if (!s) return false;
    // The roll-off: both dice rolled, the lights and the starter's name on the panel.
    for (int i = 0; i < 600 && !s->getBoardLayer()->didGameStart(); ++i) ShotStates::tick();
    ShotStates::tickSeconds(0.6);
    return s->getBoardLayer()->getStartLayer() != nullptr;
});

ShotRegistration sixPins("game", "board-six-pins", [] {
    // Six players announced on squares of their own and two sharing one, some with stars.
    if (!start(true, 0)) return false;
    static const char* const NAMES[] = {"Ana", "Culto", "Caro", "Dani", "Eva", "Fede"};
    const unsigned int squares[] = {11, 14, 20, 20, 33, 40};
    for (int i = 0; i < 6; ++i) {
        const Common::Color color = static_cast<Common::Color>(i);
        const bool npc = i == 1;
        const float level = 0.6f;
        std::map<std::string, const void*> payload = {{"name", NAMES[i]}, {"color", &color}, {"position", &squares[i]},
                                                      {"npc", &npc},       {"npcLevel", &level}, {"hasPlayed", nullptr}};
        post(Common::EVENT_PLAYER_ADDED, payload);
        for (int c = 0; c < i; c += 2) {
            const Common::Color star = static_cast<Common::Color>(c);
            payload["color"] = &star;
            post(Common::EVENT_PRIZE_RESTORED, payload);
        }
    }
    post(Common::EVENT_TURN_STARTED, {{"name", "Eva"}});
    ShotStates::tick();
    return true;
});

ShotRegistration question2("game", "question-2", [] { return questionState("Ana", 2, 6); });
ShotRegistration question3("game", "question-3", [] { return questionState("Ana", 3, 12); });
ShotRegistration computerQuestion("game", "question-computer", [] { return questionState("Culto", 3, 2); });
ShotRegistration computerQuestion2("game", "question-2-computer", [] { return questionState("Culto", 2, 2); });

ShotRegistration category("game", "category", [] {
    if (!start(true, 2)) return false;
    post(Common::EVENT_CHOOSE_CATEGORY, {{"name", "Ana"}});
    ShotStates::tick();
    return true;
});

ShotRegistration lapStar("game", "lap-star", [] {
    if (!start(true, 2)) return false;
    const unsigned int colors = 0b110110;
    post(Common::EVENT_CHOOSE_LAP_PRIZE, {{"name", "Ana"}, {"colors", &colors}});
    ShotStates::tick();
    return true;
});

ShotRegistration robbery("game", "robbery", [] {
    if (!start(true, 2)) return false;
    const unsigned int colors = 0b001011, missing = 0b000011;
    post(Common::EVENT_CHOOSE_ROBBERY, {{"name", "Ana"}, {"colors", &colors}, {"missingColors", &missing}});
    ShotStates::tick();
    return true;
});

ShotRegistration feedback("game", "feedback", [] {
    GameScene* s = start(true, 2);
    if (!s || !showQuestion("Ana", 3)) return false;
    ShotStates::tickSeconds(2);
    const QuizManager::QuizQuestion* q = s->getQuizLayer()->getQuestion();
    // A wrong answer: the picture fades and the marks come at 3 s.
    s->handleKey({GameKey::Digit, static_cast<int>((q->getRightAnswer() + 1) % 3) + 1, false});
    // The engine did not ask this question: give its verdict as it would.
    const Common::Color color = q->getColor();
    post(Common::EVENT_ANSWER_WRONG, {{"color", &color}});
    ShotStates::tickSeconds(3.5);
    return true;
});

ShotRegistration pause("game", "pause", [] {
    GameScene* s = start(true, 2);
    if (!s || !showQuestion("Ana", 3)) return false;
    ShotStates::tickSeconds(3);
    s->getMenuLayer()->homeButtonCb();
    ShotStates::tick();
    return true;
});

// The keyboard's focus look: the second answer, a lap star and the pause menu's Sonidos, each reached
// with Tab as a player would.
ShotRegistration focusedAnswer("game", "question-focus", [] {
    GameScene* s = start(true, 2);
    if (!s || !showQuestion("Ana", 3)) return false;
    ShotStates::tickSeconds(6);
    s->handleKey({GameKey::Next});
    s->handleKey({GameKey::Next});
    ShotStates::tick();
    return true;
});

// The two-answer question with its second answer focused (the outline frames the card).
ShotRegistration focusedAnswer2("game", "question-2-focus", [] {
    GameScene* s = start(true, 2);
    if (!s || !showQuestion("Ana", 2)) return false;
    ShotStates::tickSeconds(6);
    s->handleKey({GameKey::Down});
    s->handleKey({GameKey::Down});
    ShotStates::tick();
    return true;
});

// The category grid with "Las artes" (marrón, the lower middle card) focused by the arrows.
ShotRegistration focusedCategory("game", "category-focus", [] {
    GameScene* s = start(true, 2);
    if (!s) return false;
    post(Common::EVENT_CHOOSE_CATEGORY, {{"name", "Ana"}});
    ShotStates::tick();
    s->handleKey({GameKey::Right});
    s->handleKey({GameKey::Right});
    ShotStates::tick();
    return true;
});

// The sound panel with the spoken-questions switch focused (Tab to its row).
ShotRegistration focusedVoice("game", "sounds-voice-focus", [] {
    GameScene* s = start(true, 2);
    if (!s) return false;
    s->getMenuLayer()->homeButtonCb();
    s->getMenuLayer()->soundsButtonCb();
    for (int i = 0; i < 3; ++i) s->handleKey({GameKey::Next});
    ShotStates::tick();
    return true;
});

// The sound panel with the volume row focused (↓ twice): the frame round the slider.
ShotRegistration focusedVolume("game", "sounds-volume-focus", [] {
    GameScene* s = start(true, 2);
    if (!s) return false;
    s->getMenuLayer()->homeButtonCb();
    s->getMenuLayer()->soundsButtonCb();
    for (int i = 0; i < 2; ++i) s->handleKey({GameKey::Down});
    ShotStates::tick();
    return true;
});

ShotRegistration focusedStar("game", "lap-star-focus", [] {
    GameScene* s = start(true, 2);
    if (!s) return false;
    const unsigned int colors = 0b110110;
    post(Common::EVENT_CHOOSE_LAP_PRIZE, {{"name", "Ana"}, {"colors", &colors}});
    ShotStates::tick();
    s->handleKey({GameKey::Next});
    ShotStates::tick();
    return true;
});

ShotRegistration focusedPause("game", "pause-focus", [] {
    GameScene* s = start(true, 2);
    if (!s || !showQuestion("Ana", 3)) return false;
    ShotStates::tickSeconds(3);
    s->getMenuLayer()->homeButtonCb();
    for (int i = 0; i < 3; ++i) s->handleKey({GameKey::Next});
    ShotStates::tick();
    return true;
});

ShotRegistration leave("game", "leave", [] {
    GameScene* s = start(true, 2);
    if (!s) return false;
    s->getMenuLayer()->homeButtonCb();
    s->getMenuLayer()->homeButton2Cb();
    ShotStates::tick();
    return true;
});

ShotRegistration soundChoices("game", "sounds", [] {
    GameScene* s = start(true, 2);
    if (!s) return false;
    s->getMenuLayer()->homeButtonCb();
    s->getMenuLayer()->soundsButtonCb();
    ShotStates::tick();
    return true;
});

ShotRegistration rules("game", "rules", [] {
    GameScene* s = start(true, 2);
    if (!s) return false;
    s->getMenuLayer()->homeButtonCb();
    s->getMenuLayer()->rulesButtonCb();
    ShotStates::tick();
    return true;
});

bool won(double seconds) {
    if (!start(true, 2)) return false;
    const unsigned int stolen = 1, answers = 7, stars = 6;
    const bool one = true;
    post(Common::EVENT_GAME_WON, {{"name", "Ana"}, {"stolenCount", &stolen}, {"answerCount", &answers},
                                  {"wonCount", &stars}, {"isPlayerOne", &one}});
    ShotStates::tickSeconds(seconds);
    return true;
}

ShotRegistration winner("game", "winner", [] { return won(1); });
ShotRegistration results("game", "results", [] { return won(4.5); });
// The results panel's Tienda focused by →.
ShotRegistration focusedResults("game", "results-focus", [] {
    if (!won(4.5)) return false;
    auto* scene = dynamic_cast<GameScene*>(Director::getInstance()->getRunningScene());
    if (!scene) return false;
    scene->handleKey({GameKey::Right});
    scene->handleKey({GameKey::Right});
    ShotStates::tick();
    return true;
});

} // namespace
