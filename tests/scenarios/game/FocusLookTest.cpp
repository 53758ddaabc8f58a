// The keyboard focus as it is drawn: the real renderer off screen, through the scenario harness.
// BRIVANTA_SHOTS_DIR=DIR keeps the frames for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/KeyEvent.h"
#include "engine/core/Menu.h"
#include "engine/core/MenuItem.h"
#include "foundation/EventManager.h"
#include "foundation/GameSetup.h"
#include "questions/PacksInPlay.h"
#include "questions/QuizManager.h"
#include "screens/game/FocusLook.h"
#include "screens/game/GameScene.h"
#include "scenarios/harness/Scenario.h"

namespace {

std::string shotPath(const std::string& name) {
    const char* dir = std::getenv("BRIVANTA_SHOTS_DIR");
    return (dir ? std::filesystem::path(dir) : std::filesystem::temp_directory_path()) / name;
}

bool dark(const Color4B& c) { return c.r + c.g + c.b < 60; }

TEST(FocusLook, TheFocusedAnswerIsOutlinedOnTheCard) {
    Scenario s({.widthPx = 1280, .heightPx = 720});
    Common::loadPacksInPlay();
    GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    RefPtr<GameScene> scene = GameScene::create();
    ASSERT_TRUE(scene);
    s.show(scene);
    QuizManager::QuizQuestion* q = nullptr;
    for (int c = 0; c < 60 && !(q && q->getAnswerCount() == 3); ++c)
        q = QuizManager::getInstance()->getQuestion(static_cast<Common::Color>(c % 6));
    ASSERT_TRUE(q);
    std::map<std::string, const void*> payload = {{"name", "Ana"}, {"question", q}};
    EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
    s.runFor(6);

    // Above the middle of an answer's card, where the outline's dark band goes, on the picture's
    // light gap between two rows (content scale 1: points are window pixels). The card is lower than
    // the answer's touch box, and stays put while the pressed look zooms the text.
    auto card = [&](size_t answer) {
        auto* item = dynamic_cast<CardTextItem*>(scene->getQuizLayer()->getAnswersMenu()->items()[answer]);
        EXPECT_TRUE(item);
        return item ? item->cardBox() : Rect();
    };
    auto bandAbove = [&](size_t answer) {
        MenuItem* item = scene->getQuizLayer()->getAnswersMenu()->items()[answer];
        const Rect box = card(answer);
        Point p = item->getParent()->convertToWorldSpace({box.midX(), box.maxY()});
        p.y += MenuItem::FOCUS_OUTLINE_LIGHT_PIXELS + MenuItem::FOCUS_OUTLINE_DARK_PIXELS / 2;
        return p;
    };
    // The same band where it went before, round the zoomed touch box: the card's light gap.
    auto touchBoxBand = [&](size_t answer) {
        MenuItem* item = scene->getQuizLayer()->getAnswersMenu()->items()[answer];
        const Rect box = item->boundingBox();
        Point p = item->getParent()->convertToWorldSpace({box.midX(), box.maxY()});
        p.y += MenuItem::FOCUS_OUTLINE_LIGHT_PIXELS + MenuItem::FOCUS_OUTLINE_DARK_PIXELS / 2;
        return p;
    };
    // Left of the card's left edge, at mid height.
    auto bandLeft = [&](size_t answer) {
        MenuItem* item = scene->getQuizLayer()->getAnswersMenu()->items()[answer];
        const Rect box = card(answer);
        Point p = item->getParent()->convertToWorldSpace({box.minX(), box.midY()});
        p.x -= MenuItem::FOCUS_OUTLINE_LIGHT_PIXELS + MenuItem::FOCUS_OUTLINE_DARK_PIXELS / 2;
        return p;
    };
    Point at = bandAbove(1);
    EXPECT_FALSE(dark(s.pixelAt(at))) << "no outline before a key";
    s.press(Key::TAB);
    s.press(Key::TAB);
    ASSERT_EQ(scene->getQuizLayer()->getFocus(), 1);
    at = bandAbove(1);
    EXPECT_TRUE(s.screenshot(shotPath("focus-answer-1280x720.png")));
    EXPECT_TRUE(dark(s.pixelAt(at))) << "the outline round the focused answer's card";
    EXPECT_TRUE(dark(s.pixelAt(bandLeft(1)))) << "its left side on the card's edge";
    EXPECT_FALSE(dark(s.pixelAt(touchBoxBand(1)))) << "not round the taller, zoomed touch box";
    s.press(Key::TAB);
    ASSERT_EQ(scene->getQuizLayer()->getFocus(), 2);
    EXPECT_FALSE(dark(s.pixelAt(at))) << "the outline went with the focus";

    const Point third = bandAbove(2);
    EXPECT_TRUE(dark(s.pixelAt(third)));
    s.press('p');
    at = bandAbove(2); // unzoomed now
    EXPECT_FALSE(dark(s.pixelAt(at))) << "under the pause menu the answer shows no focus";
    s.press(Key::TAB);
    s.press(Key::TAB);
    EXPECT_TRUE(s.screenshot(shotPath("focus-pause-1280x720.png")));
    s.press('p');
    EXPECT_EQ(scene->getQuizLayer()->getFocus(), 2) << "back where it was";
    EXPECT_TRUE(dark(s.pixelAt(third)));
}

// The category grid's cards are buttons: the focused one is framed, the others not; the arrows move
// the frame, and the frame is gone once a card is chosen.
TEST(FocusLook, TheFocusedCategoryCardIsOutlined) {
    Scenario s({.widthPx = 1280, .heightPx = 720});
    Common::loadPacksInPlay();
    GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    RefPtr<GameScene> scene = GameScene::create();
    ASSERT_TRUE(scene);
    s.show(scene);
    std::map<std::string, const void*> payload = {{"name", "Ana"}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_CATEGORY, payload);
    s.runFrames(2);
    QuizLayer* quiz = scene->getQuizLayer();
    ASSERT_TRUE(quiz && quiz->isSelectingCategory());

    // Just outside a card's left edge, half way up: the picture's light panel unless outlined.
    auto leftOf = [&](Common::Color c) {
        MenuItem* card = quiz->getCategoryItem(c);
        Point p = card->convertToWorldSpace({0, card->getContentSize().height / 2});
        p.x -= MenuItem::FOCUS_OUTLINE_LIGHT_PIXELS + MenuItem::FOCUS_OUTLINE_DARK_PIXELS / 2;
        return p;
    };
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c)
        EXPECT_FALSE(dark(s.pixelAt(leftOf(static_cast<Common::Color>(c))))) << "no frame before a key, card " << c;
    s.press(Key::RIGHT); // the first key: verde, lower left
    ASSERT_EQ(quiz->getFocus(), Common::COLOR_GREEN);
    EXPECT_TRUE(dark(s.pixelAt(leftOf(Common::COLOR_GREEN))));
    s.press(Key::RIGHT);
    ASSERT_EQ(quiz->getFocus(), Common::COLOR_BROWN);
    EXPECT_TRUE(s.screenshot(shotPath("focus-category-1280x720.png")));
    EXPECT_TRUE(dark(s.pixelAt(leftOf(Common::COLOR_BROWN))));
    EXPECT_FALSE(dark(s.pixelAt(leftOf(Common::COLOR_GREEN)))) << "the frame went with the focus";
    RefPtr<QuizLayer> chosen(quiz); // the question that follows replaces the view
    s.press(Key::ENTER);
    EXPECT_FALSE(chosen->isSelectingCategory());
    EXPECT_EQ(chosen->getFocus(), -1) << "no frame left on the chosen card";
    EXPECT_FALSE(chosen->getCategoryItem(Common::COLOR_BROWN)->isFocused());
}

} // namespace
