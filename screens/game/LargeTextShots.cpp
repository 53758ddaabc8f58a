// Shot states of the question view with "Texto grande": an ordinary question, and the longest text
// the databases hold, which must shrink back to fit its box whole.
#include <algorithm>
#include <functional>

#include "foundation/AccessOptions.h"
#include "foundation/GameSetup.h"
#include "foundation/ShotStates.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "screens/game/GameScene.h"

namespace {

// Builds the view with large text on and puts the player's choice back (the labels keep their size).
bool withLargeText(const std::function<bool()>& build) {
    const bool was = AccessOptions::largeText();
    AccessOptions::setLargeText(true);
    const bool ok = build();
    AccessOptions::setLargeText(was);
    return ok;
}

GameScene* startGame() {
    srand48(4);
    Common::loadPacksInPlay();
    GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    RefPtr<GameScene> scene = GameScene::create();
    return scene ? ShotStates::show(scene, 1) : nullptr;
}

void showQuestion(const QuizManager::QuizQuestion* q) {
    std::map<std::string, const void*> payload = {{"name", "Ana"}, {"question", q}};
    EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
    ShotStates::tickSeconds(1);
}

// The bank's question of `answers` answers that is longest by `length`.
const QuizManager::QuizQuestion* longestBy(unsigned int answers,
                                           const std::function<size_t(const QuizManager::QuizQuestion&)>& length) {
    const QuizManager::QuizQuestion* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [color, byPrio] : QuizManager::getInstance()->unreadStore())
        for (const auto& [prio, list] : byPrio)
            for (const auto& q : list) {
                if (q->getAnswerCount() != answers) continue;
                const size_t l = length(*q);
                if (l > bestLength) bestLength = l, best = q;
            }
    return best;
}

// The question with the longest text, its answers' included.
const QuizManager::QuizQuestion* longestQuestion(unsigned int answers = 3) {
    return longestBy(answers, [answers](const QuizManager::QuizQuestion& q) {
        size_t length = q.getQuestion().size();
        for (unsigned int i = 0; i < answers; ++i) length += q.getAnswer(i).size();
        return length;
    });
}

// The question with the longest single answer.
const QuizManager::QuizQuestion* longestAnswer(unsigned int answers) {
    return longestBy(answers, [answers](const QuizManager::QuizQuestion& q) {
        size_t length = 0;
        for (unsigned int i = 0; i < answers; ++i) length = std::max(length, q.getAnswer(i).size());
        return length;
    });
}

ShotRegistration largeQuestion("game", "question-large-text", [] {
    return withLargeText([] {
        if (!startGame()) return false;
        for (int tries = 0; tries < 200; ++tries) {
            QuizManager::QuizQuestion* q = QuizManager::getInstance()->getQuestion(static_cast<Common::Color>(tries % 6));
            if (q && q->getAnswerCount() == 3) {
                showQuestion(q);
                return true;
            }
        }
        return false;
    });
});

ShotRegistration largeLongest("game", "question-large-text-longest", [] {
    return withLargeText([] {
        if (!startGame()) return false;
        const QuizManager::QuizQuestion* q = longestQuestion();
        if (!q) return false;
        showQuestion(q);
        return true;
    });
});

// Large text, the longest question with `answers` answers, its last answer focused (Up from none):
// the outline still frames the card.
bool largeLongestLastFocused(unsigned int answers) {
    return withLargeText([answers] {
        GameScene* s = startGame();
        if (!s) return false;
        const QuizManager::QuizQuestion* q = longestQuestion(answers);
        if (!q) return false;
        showQuestion(q);
        s->handleKey({GameKey::Up});
        ShotStates::tick();
        return true;
    });
}

// The longest question, its third answer focused.
ShotRegistration largeLongestFocus("game", "question-large-text-focus", [] { return largeLongestLastFocused(3); });

// The longest two-answer question, its second answer focused: two cards, framed whole.
ShotRegistration largeTwoFocus("game", "question-2-large-text-focus", [] { return largeLongestLastFocused(2); });

// Large text, the computer's wrong answer to the question with the longest answer: the given and
// the right answer on their cards, beside their marks.
ShotRegistration largeComputerAnswered("game", "question-computer-large-text-answered", [] {
    return withLargeText([] {
        if (!startGame()) return false;
        const QuizManager::QuizQuestion* q = longestAnswer(3);
        if (!q) return false;
        std::map<std::string, const void*> payload = {{"name", "Culto"}, {"question", q}};
        EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
        ShotStates::tickSeconds(4.5);
        EventManager::getInstance()->notify(Common::EVENT_ANSWER_WRONG);
        ShotStates::tickSeconds(3.5);
        return true;
    });
});

ShotRegistration normalLongest("game", "question-longest", [] {
    if (!startGame()) return false;
    const QuizManager::QuizQuestion* q = longestQuestion();
    if (!q) return false;
    showQuestion(q);
    return true;
});

} // namespace
