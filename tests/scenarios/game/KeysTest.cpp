// The keyboard on the quiz view's panels: digits in colour order, arrows over the picture's grid
// (offered stars only), Enter to choose; answers by ↑/↓ and Enter.
#include "GameFixture.h"

namespace {
struct Chosen : EventManager::EventHandlerIF {
    explicit Chosen(Common::Event e) : event(e) { EventManager::getInstance()->addHandler(e, this); }
    ~Chosen() override { EventManager::getInstance()->removeHandler(event, this); }
    void handle(Common::Event, std::map<std::string, const void*>& p) override {
        colors.push_back(*static_cast<const Common::Color*>(p.at("color")));
    }
    Common::Event event;
    std::vector<Common::Color> colors;
};
} // namespace

TEST_F(GameScreenTest, StarPanelsTakeOnlyOfferedStarsByDigitOrArrows) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    humanActs = false;
    const unsigned int offered = (1u << Common::COLOR_YELLOW) | (1u << Common::COLOR_BROWN);
    std::map<std::string, const void*> payload = {{"name", "Ana"}, {"colors", &offered}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_LAP_PRIZE, payload);
    Chosen chosen(Common::EVENT_LAP_PRIZE_CHOSEN);
    press(GameKey::Digit, 1); // green is not offered
    EXPECT_TRUE(chosen.colors.empty());
    press(GameKey::Right);
    const int first = quiz()->getFocus();
    EXPECT_TRUE(first == Common::COLOR_YELLOW || first == Common::COLOR_BROWN);
    press(GameKey::Right);
    EXPECT_NE(quiz()->getFocus(), first) << "the arrows walk the offered stars only";
    EXPECT_TRUE(quiz()->getFocus() == Common::COLOR_YELLOW || quiz()->getFocus() == Common::COLOR_BROWN);
    press(GameKey::Enter);
    ASSERT_EQ(chosen.colors.size(), 1u);
    EXPECT_EQ(static_cast<int>(chosen.colors[0]), quiz()->getFocus());
    press(GameKey::Digit, 2);
    EXPECT_EQ(chosen.colors.size(), 1u) << "one choice per panel";
}

TEST_F(GameScreenTest, TheCategoryPanelTakesDigitsAndTheGridsArrows) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    humanActs = false;
    Chosen chosen(Common::EVENT_CATEGORY_CHOSEN);
    std::map<std::string, const void*> payload = {{"name", "Ana"}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_CATEGORY, payload);
    ASSERT_TRUE(quiz() && quiz()->isSelectingCategory());
    // The picture: naranja, fucsia, amarilla above; verde, marron, azul below.
    press(GameKey::Right);               // first key: verde, lower left
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_GREEN);
    press(GameKey::Right);
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_BROWN);
    press(GameKey::Up);
    EXPECT_EQ(quiz()->getFocus(), Common::COLOR_PINK);
    press(GameKey::Enter);
    ASSERT_EQ(chosen.colors.size(), 1u);
    EXPECT_EQ(chosen.colors[0], Common::COLOR_PINK);

    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_CATEGORY, payload);
    press(GameKey::Digit, 6);
    ASSERT_EQ(chosen.colors.size(), 2u);
    EXPECT_EQ(chosen.colors[1], Common::COLOR_ORANGE) << "6 = naranja, colour + 1";
}

TEST_F(GameScreenTest, AnswersByArrowsAndEnter) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
    press(GameKey::Down);
    press(GameKey::Down);
    EXPECT_EQ(quiz()->getFocus(), 1);
    press(GameKey::Up);
    press(GameKey::Up);
    const int last = static_cast<int>(quiz()->getQuestion()->getAnswerCount()) - 1;
    EXPECT_EQ(quiz()->getFocus(), last) << "the focus wraps";
    press(GameKey::Enter);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
}
