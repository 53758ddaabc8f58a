// The keyboard focus as it is drawn: the real renderer off screen, through the scenario harness.
// BRIVANTA_SHOTS_DIR=DIR keeps the frames for a look.
#include "engine/core/KeyEvent.h"
#include "engine/core/Menu.h"
#include "screens/game/FocusLook.h"
#include "scenarios/game/QuizProbes.h"

namespace {
using namespace PanelProbes;
using namespace QuizProbes;

TEST(FocusLook, TheFocusedAnswerIsOutlinedOnTheCard) {
    Scenario s({.widthPx = 1280, .heightPx = 720});
    RefPtr<GameScene> scene = startGame(s);
    ASSERT_TRUE(scene);
    ASSERT_TRUE(showQuestion(s, *scene, "Ana", questionWith(3), 6));

    // Above the middle of an answer's card, where the outline's dark band goes, on the picture's
    // light gap between two rows (content scale 1: points are window pixels). The card is lower than
    // the answer's touch box, and stays put while the pressed look zooms the text.
    auto item = [&](size_t answer) { return scene->getQuizLayer()->getAnswersMenu()->items()[answer]; };
    auto card = [&](size_t answer) {
        auto* text = dynamic_cast<CardTextItem*>(item(answer));
        EXPECT_TRUE(text);
        return text ? text->cardBox() : Rect();
    };
    auto bandAbove = [&](size_t answer) { return outlineBand(*item(answer), card(answer), ABOVE); };
    // The same band where it went before, round the zoomed touch box: the card's light gap.
    auto touchBoxBand = [&](size_t answer) { return outlineBand(*item(answer), item(answer)->boundingBox(), ABOVE); };
    // Left of the card's left edge, at mid height.
    auto bandLeft = [&](size_t answer) { return outlineBand(*item(answer), card(answer), LEFT); };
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
    RefPtr<GameScene> scene = startGame(s);
    ASSERT_TRUE(scene);
    std::map<std::string, const void*> payload = {{"name", "Ana"}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_CATEGORY, payload);
    s.runFrames(2);
    QuizLayer* quiz = scene->getQuizLayer();
    ASSERT_TRUE(quiz && quiz->isSelectingCategory());

    // Just outside a card's left edge, half way up: the picture's light panel unless outlined.
    auto leftOf = [&](Common::Color c) {
        MenuItem* card = quiz->getCategoryItem(c);
        return outlineBand(*card, card->boundingBox(), LEFT);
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
