// The question picture has a card for every answer and no more: a two-answer question shows its two
// cards centred where the three of a three-answer question stand, the answers' buttons lie on their
// cards, and all of it stays inside the panel, for the player and for the computer, at the three
// window sizes the shots use. Checked on drawn pixels with the real renderer off screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/KeyEvent.h"
#include "engine/core/Menu.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "screens/game/FocusLook.h"
#include "screens/game/GameScene.h"
#include "scenarios/harness/Scenario.h"

namespace {

struct Case {
    int w, h;
    unsigned int answers;
    bool computer;
};
const Case CASES[] = {
    {960, 640, 2, false},  {1280, 720, 2, false}, {2560, 1440, 2, false}, {960, 640, 3, false},
    {1280, 720, 3, false}, {2560, 1440, 3, false}, {960, 640, 2, true},   {1280, 720, 2, true},
    {2560, 1440, 2, true}, {1280, 720, 3, true},
};

bool near(const Color4B& c, int r, int g, int b) {
    return std::abs(c.r - r) <= 6 && std::abs(c.g - g) <= 6 && std::abs(c.b - b) <= 6;
}
// The panel's cream card, an answer card of the player's picture and of the computer's.
bool panel(const Color4B& c) { return near(c, 0xFF, 0xF6, 0xE5); }
bool playerCard(const Color4B& c) { return near(c, 0xFF, 0xFF, 0xFF); }
bool computerCard(const Color4B& c) { return near(c, 0xEC, 0xEF, 0xF1); }

std::string describe(const Case& k) {
    return std::to_string(k.w) + "x" + std::to_string(k.h) + ", " + std::to_string(k.answers) + " answers" +
           (k.computer ? ", computer" : "");
}

QuizManager::QuizQuestion* questionWith(unsigned int answers) {
    QuizManager::QuizQuestion* q = nullptr;
    for (int c = 0; c < 200 && !(q && q->getAnswerCount() == answers); ++c)
        q = QuizManager::getInstance()->getQuestion(static_cast<Common::Color>(c % 6));
    return q && q->getAnswerCount() == answers ? q : nullptr;
}

TEST(QuizCards, EveryAnswerHasACardAndNoCardIsEmpty) {
    for (const Case& k : CASES) {
        SCOPED_TRACE(describe(k));
        Scenario s({.widthPx = k.w, .heightPx = k.h});
        Common::loadPacksInPlay();
        GameSetup::isMultiPlayer = true;
        GameSetup::playerSettingsCount = 2;
        const char* names[] = {"Ana", "Culto"};
        for (int i = 0; i < 2; ++i) {
            GameSetup::playerSettings[i].name = names[i];
            GameSetup::playerSettings[i].npc = i == 1;
            GameSetup::playerSettings[i].npcLevel = Common::GAME_LEVEL_CULTO;
            GameSetup::playerSettings[i].color = static_cast<Common::Color>(i);
        }
        RefPtr<GameScene> scene = GameScene::create();
        ASSERT_TRUE(scene);
        s.show(scene);
        QuizManager::QuizQuestion* q = questionWith(k.answers);
        ASSERT_TRUE(q);
        std::map<std::string, const void*> payload = {{"name", names[k.computer ? 1 : 0]}, {"question", q}};
        EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
        s.runFor(1);
        QuizLayer* quiz = scene->getQuizLayer();
        ASSERT_TRUE(quiz && quiz->getQuestion() == q);

        const float u = Common::SPRITE_SCALE;
        const float left = Common::CENTER_COORD_X - 390 * u, right = Common::CENTER_COORD_X + 390 * u;
        auto card = [&](const Color4B& c) { return k.computer ? computerCard(c) : playerCard(c); };
        // On each answer's card, left of its text and above it; round the card, the panel (below the
        // computer's first card stands the plate of its "RESPONDIENDO" line).
        for (unsigned int i = 0; i < k.answers; ++i) {
            const Point at = QuizLayer::answerCoord(i, k.answers);
            const Point onCard{left + 60 * u, at.y + 30 * u};
            EXPECT_TRUE(card(s.pixelAt(onCard))) << "answer " << i << " at " << onCard.x << "," << onCard.y;
            std::vector<Point> round = {{left - 10 * u, at.y}, {right + 10 * u, at.y}};
            if (!k.computer || i != 0) round.push_back({at.x, at.y - 48 * u});
            for (const Point p : round) EXPECT_TRUE(panel(s.pixelAt(p))) << "round answer " << i << " at " << p.x << "," << p.y;
        }
        if (k.answers == 2) {
            // Where a third card would stand there is only the panel.
            const Point third = Common::ANSWER_COORDS[2];
            for (const Point p : {Point{left + 60 * u, third.y - 30 * u}, Point{left + 32 * u, third.y - 30 * u}})
                EXPECT_TRUE(panel(s.pixelAt(p))) << "no third card at " << p.x << "," << p.y;
            // The pair is centred on the middle of the three rows, one row apart.
            const Point a = QuizLayer::answerCoord(0, 2), b = QuizLayer::answerCoord(1, 2);
            EXPECT_NEAR((a.y + b.y) / 2, Common::ANSWER_COORDS[1].y, 0.5f);
            EXPECT_NEAR(a.y - b.y, Common::ANSWER_COORDS[0].y - Common::ANSWER_COORDS[1].y, 0.5f);
        }
        if (k.computer) continue;
        // The player's buttons sit on those cards, and a click on a card's middle presses its answer.
        Menu* answers = quiz->getAnswersMenu();
        ASSERT_TRUE(answers);
        ASSERT_EQ(answers->items().size(), k.answers);
        for (unsigned int i = 0; i < k.answers; ++i) {
            auto* item = dynamic_cast<CardTextItem*>(answers->items()[i]);
            ASSERT_TRUE(item);
            const Rect box = item->cardBox();
            const Point mid = item->getParent()->convertToWorldSpace({box.midX(), box.midY()});
            const Point want = QuizLayer::answerCoord(i, k.answers);
            EXPECT_NEAR(mid.x, want.x, 1.0f);
            EXPECT_NEAR(mid.y, want.y, 1.0f);
            EXPECT_NEAR(box.size.width * 1.0f, 780 * u, 1.5f);
            // Its touch box takes no other answer's middle.
            for (unsigned int j = 0; j < k.answers; ++j) {
                if (j == i) continue;
                EXPECT_FALSE(item->boundingBox().containsPoint(answers->items()[j]->getPosition())) << i << " " << j;
            }
        }
    }
}

// Above and below the focused answer's card the outline's dark band lies on the panel's light gap,
// for the second of two answers as for the second of three.
TEST(QuizCards, TheFocusOutlineFramesTheSecondOfTwoCards) {
    Scenario s({.widthPx = 1280, .heightPx = 720});
    Common::loadPacksInPlay();
    GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    RefPtr<GameScene> scene = GameScene::create();
    ASSERT_TRUE(scene);
    s.show(scene);
    QuizManager::QuizQuestion* q = questionWith(2);
    ASSERT_TRUE(q);
    std::map<std::string, const void*> payload = {{"name", "Ana"}, {"question", q}};
    EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
    s.runFor(1);
    s.press(Key::DOWN);
    s.press(Key::DOWN);
    QuizLayer* quiz = scene->getQuizLayer();
    ASSERT_EQ(quiz->getFocus(), 1);
    auto* item = dynamic_cast<CardTextItem*>(quiz->getAnswersMenu()->items()[1]);
    ASSERT_TRUE(item);
    const Rect box = item->cardBox();
    const float band = MenuItem::FOCUS_OUTLINE_LIGHT_PIXELS + MenuItem::FOCUS_OUTLINE_DARK_PIXELS / 2;
    auto dark = [](const Color4B& c) { return c.r + c.g + c.b < 60; };
    Point above = item->getParent()->convertToWorldSpace({box.midX(), box.maxY()});
    Point below = item->getParent()->convertToWorldSpace({box.midX(), box.minY()});
    above.y += band;
    below.y -= band;
    EXPECT_TRUE(dark(s.pixelAt(above)));
    EXPECT_TRUE(dark(s.pixelAt(below)));
    // and not round the first card.
    auto* first = dynamic_cast<CardTextItem*>(quiz->getAnswersMenu()->items()[0]);
    const Rect one = first->cardBox();
    Point abovePrevious = first->getParent()->convertToWorldSpace({one.midX(), one.maxY()});
    abovePrevious.y += band;
    EXPECT_FALSE(dark(s.pixelAt(abovePrevious)));
}

} // namespace
