// The screen's behaviours that differ from a literal reading of the description because that reading
// breaks the game: computer panels that take no clicks, answer buttons off through the feedback, a
// replaced quiz view, the lap star's picture, pin depths on narrow windows, plurals for zero, Spanish
// upper case, the roll-off's fonts, the prompt and panel bookkeeping, and a damaged save.
#include "GameFixture.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Label.h"
#include "rules/GameSaves.h"
#include "screens/game/GameArt.h"
#include "screens/game/PinActions.h"
#include "scenarios/harness/PanelProbes.h"

namespace {
using PanelProbes::labelsOf;
// Brings a real game to the moment in question, then posts bus events, calls the board directly or
// sends input, and checks the screen and the event log. Counts are mostly compared with a baseline
// taken just before, since the game has already posted events of its own. Delays are stepped in
// frames, sixty to the second, often with one extra to pass the deadline. What a panel says is
// checked by gathering the strings of the labels under a node. The upper-case and pin-depth tests
// need no game and run without the fixture.
std::vector<std::string> texts(Node* n) {
    std::vector<Label*> labels;
    labelsOf(n, labels);
    std::vector<std::string> out;
    for (Label* l : labels) out.push_back(l->getString());
    return out;
}
// Matches a whole label, not a part of one: "ROBO" is not found in a list that only has "ROBOS",
// which the results test relies on.
bool contains(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}
} // namespace

TEST_F(GameScreenTest, AComputersRobberyPanelTakesNoClicks) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Astuto"));
    // The panel as the engine asks for it (Game itself ignores the choice: it asked for none).
    const unsigned int colors = 0b101001, missing = 0b000001;
    // The masks have one bit per colour: 0b101001 offers colours 0, 3 and 5, and 0b000001 marks
    // colour 0.
    std::map<std::string, const void*> payload = {{"name", "Astuto"}, {"colors", &colors}, {"missingColors", &missing}};
    EventManager::getInstance()->notify(Common::EVENT_CHOOSE_ROBBERY, payload);
    ASSERT_TRUE(quiz());
    const size_t chosen = events->count(Common::EVENT_ROBBERY_CHOSEN);
    // 119 frames of clicking every star place and pressing the keys, one frame short of the
    // computer's two seconds. The tick after the loop is the 120th, when its own choice is due.
    for (int i = 0; i < 119; ++i) {
        for (const Point& star : Common::STARS_SELECT_COORD) tap(star);
        for (int d = 1; d <= 6; ++d) press(GameKey::Digit, d);
        for (GameKey k : {GameKey::Right, GameKey::Next, GameKey::Enter, GameKey::Roll}) press(k);
        ASSERT_EQ(events->count(Common::EVENT_ROBBERY_CHOSEN), chosen) << "frame " << i;
        ASSERT_EQ(quiz()->getFocus(), -1) << "no key moves a focus over the computer's stars";
        tick();
    }
    tick();
    EXPECT_EQ(events->count(Common::EVENT_ROBBERY_CHOSEN), chosen + 1) << "the computer's own choice after 2 s";
    EXPECT_EQ(events->count(Common::EVENT_PRIZE_ROBBED), 0u);
}

TEST_F(GameScreenTest, AfterAWrongAnswerTheButtonsStayOffUntilTheFeedbackEnds) {
    answerPolicy = [](const QuizManager::QuizQuestion& q) { return static_cast<int>((q.getRightAnswer() + 1) % q.getAnswerCount()); };
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    const QuizManager::QuizQuestion* q = quiz()->getQuestion();
    const size_t given = events->count(Common::EVENT_ANSWER_GIVEN);
    const size_t wrong = events->count(Common::EVENT_ANSWER_WRONG);
    const size_t right = events->count(Common::EVENT_ANSWER_RIGHT);
    // One past the right answer, wrapped into range: with three answers and the right one at index
    // 2, (2 + 1) % 3 gives 0.
    tap(QuizLayer::answerCoord((q->getRightAnswer() + 1) % q->getAnswerCount(), q->getAnswerCount()));
    ASSERT_EQ(events->count(Common::EVENT_ANSWER_WRONG), wrong + 1);
    // 200 frames are about 3.3 s, just past the moment the answers reappear, so they are visible
    // while still disabled.
    tick(200); // the answers are back on show after 3 s
    EXPECT_TRUE(quiz()->getAnswersMenu()->isVisible());
    EXPECT_FALSE(quiz()->getAnswersMenu()->isEnabled());
    // The right answer is now tried by click and by digit; either getting through would raise the
    // counts below.
    tap(QuizLayer::answerCoord(q->getRightAnswer(), q->getAnswerCount()));
    press(GameKey::Digit, static_cast<int>(q->getRightAnswer()) + 1);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_GIVEN), given + 1);
    EXPECT_EQ(events->count(Common::EVENT_ANSWER_RIGHT), right);
}

TEST_F(GameScreenTest, AQuestionReplacesAQuizViewStillOnShow) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    ASSERT_TRUE(playUntilEvent(Common::EVENT_QUESTION_SHOWN, "Ana"));
    // Holding the old view keeps its memory in use, so the new view cannot sit at the same address
    // and the pointers can be compared.
    RefPtr<QuizLayer> first(quiz());
    const QuizManager::QuizQuestion* q = first->getQuestion();
    std::map<std::string, const void*> payload = {{"name", "Ana"}, {"question", q}};
    EventManager::getInstance()->notify(Common::EVENT_QUESTION_SHOWN, payload);
    EXPECT_NE(quiz(), first.get());
    size_t views = 0;
    // The cast gives null for other kinds of children, so this adds one per quiz view.
    for (const auto& c : scene->getChildren()) views += dynamic_cast<QuizLayer*>(c.get()) != nullptr;
    EXPECT_EQ(views, 1u);
    // The old view no longer hears the outcome: one handler (and the recorder) for the answer events.
    EXPECT_EQ(EventManager::getInstance()->handlerCount(Common::EVENT_ANSWER_RIGHT), 2u);
    EXPECT_EQ(menu()->pauseNodeCount(), 2u) << "the board and the one quiz view";
}

TEST_F(GameScreenTest, AHumansLapStarShowsItsPicture) {
    bool found = false;
    // Whether Ana is offered a star depends on the dice, so up to 20 seeds are played until one
    // game gets there.
    for (long seed = 1; seed <= 20 && !found; ++seed) {
        freshWorld();
        // Has to follow freshWorld(), which seeds with 7 itself; the other way round each attempt
        // would play the same dice.
        srand48(seed);
        humanActs = true;
        startOnePlayer(Common::GAME_LEVEL_ASTUTO);
        if (!playUntil([&] { return (quiz() && quiz()->isChoosingLapStar()) || board()->isGameOver(); }) ||
            board()->isGameOver())
            continue;
        found = true;
        int offered = -1;
        // Takes the lowest enabled colour; its digit is the index plus one.
        for (int c = 0; c < 6 && offered < 0; ++c)
            if (quiz()->getStarItem(static_cast<Common::Color>(c))->isEnabled()) offered = c;
        ASSERT_GE(offered, 0);
        press(GameKey::Digit, offered + 1);
        ASSERT_EQ(countFor(Common::EVENT_LAP_PRIZE_WON, "Ana"), 1u);
        EXPECT_TRUE(quiz()->isVisible()) << "the star-won picture is on the quiz view";
        EXPECT_FALSE(quiz()->getChildByTag(QuizLayer::TAG_STARS_LOW)->isVisible());
        tick(150);
        EXPECT_EQ(events->count(Common::EVENT_LAP_PRIZE_SHOWN), 1u);
    }
    // Without this the test would pass having checked nothing if no seed led to the panel.
    EXPECT_TRUE(found);
}

TEST_F(GameScreenTest, ResultsSayZeroInThePluralAndAddUp) {
    // Only exactly one takes the singular.
    EXPECT_EQ(BoardLayer::resultWord(0, "ROBO", "ROBOS"), "ROBOS");
    EXPECT_EQ(BoardLayer::resultWord(1, "ROBO", "ROBOS"), "ROBO");
    EXPECT_EQ(BoardLayer::resultWord(2, "ROBO", "ROBOS"), "ROBOS");
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    // The figures expected are 7 for the right answers, 18 for six stars at 3 each, 2 for one
    // robbery and 10 for the win: 7 + 18 + 2 + 10 = 37.
    board()->showWinner("Ana", 1, 7, 6, true);
    // 241 frames, one past the four seconds before the results come up.
    tick(4 * 60 + 1);
    ASSERT_TRUE(board()->hasResultsPanel());
    const auto t = texts(board());
    for (const char* s : {"7", "18", "10", "2", "37", "PREGUNTAS CORRECTAS", "ESTRELLAS", "ROBO", "JUEGO GANADO", "TOTAL",
                          "¡Felicitaciones!", "¡Ganaste 37 Quenales!"})
        EXPECT_TRUE(contains(t, s)) << s;
    dropScene();
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    // With nothing else scored only the 10 for winning are left.
    board()->showWinner("Ana", 0, 0, 0, true);
    tick(4 * 60 + 1);
    const auto z = texts(board());
    for (const char* s : {"0", "ROBOS", "ESTRELLAS", "PREGUNTAS CORRECTAS", "¡Ganaste 10 Quenales!"})
        EXPECT_TRUE(contains(z, s)) << s;
    EXPECT_FALSE(contains(z, "ROBO"));
}

TEST_F(GameScreenTest, AComputersWinShowsTheWinnerAndGoesBackWithoutResults) {
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    board()->showWinner("Astuto", 0, 3, 2, false);
    tick(4 * 60 + 1);
    EXPECT_FALSE(board()->hasResultsPanel());
    // The fixture unregisters the main menu, so no new screen can be looked for; the audio stop is
    // the trace of going back.
    EXPECT_EQ(events->count(Common::EVENT_AUDIO_STOP), 1u) << "the way back to the main menu was taken";
}

TEST(GameArtTest, UpperCaseKnowsSpanishLetters) {
    EXPECT_EQ(GameArt::upperCase("Ñandú respondiendo"), "ÑANDÚ RESPONDIENDO");
    // In UTF-8 these small letters differ from their capitals by 0x20 in the second byte. The
    // division sign lies in the same range and would turn into a multiplication sign if it were
    // not left out; É is a capital already and must stay.
    EXPECT_EQ(GameArt::upperCase("árbol, ÉL, ü ñ ç ÷"), "ÁRBOL, ÉL, Ü Ñ Ç ÷");
    EXPECT_EQ(GameArt::upperCase("culto 2"), "CULTO 2");
}

TEST(PinDepthTest, NoPinFallsBehindTheBoardOnANarrowWindow) {
    for (auto [w, h] : {std::pair{960.f, 640.f}, std::pair{960.f, 720.f}, std::pair{1024.f, 768.f}, std::pair{2560.f, 1440.f}}) {
        // Works out the square coordinates for this window, so it must come before they are read.
        // The layout is global and keeps the last size afterwards; the fixture sets its own on
        // each start.
        ASSERT_TRUE(Common::init(w, h, 1));
        for (int q = 0; q < Common::BOARD_SQUARE_COUNT; ++q)
            for (int k = 0; k < Common::PIN_PLACE_COUNT; ++k) {
                const float y = Common::SQUARE_COORDS[q][k].y;
                EXPECT_GE(PinHop::depthForPixelY(y), 1) << w << "x" << h;
                // Ten pixels further down must give a strictly greater depth, so pins lower on the
                // screen cover those above.
                EXPECT_GT(PinHop::depthForPixelY(y - 10), PinHop::depthForPixelY(y)) << "lower draws in front";
            }
    }
}

TEST_F(GameScreenTest, TheRollOffUsesItsFontsAndThePanelLeavesThePauseNodes) {
    startOnePlayer(Common::GAME_LEVEL_CULTO, "Ana");
    Layer* start = board()->getStartLayer();
    ASSERT_TRUE(start);
    EXPECT_EQ(menu()->pauseNodeCount(), 2u) << "board and start panel";
    // Nobody acts for Ana, so the roll-off has to reach the start of the game on its own.
    humanActs = false;
    ASSERT_TRUE(playUntil([&] { return board()->didGameStart(); }));
    std::vector<Label*> labels;
    labelsOf(start, labels);
    // Counted because the font checks sit inside conditions and would be skipped silently if the
    // labels were absent.
    int names = 0, result = 0;
    for (Label* l : labels) {
        if (l->getString() == "Ana" || l->getString() == "Culto") {
            EXPECT_FLOAT_EQ(l->getFontSize(), Common::WHO_STARTS_FONT_SIZE_2);
            ++names;
        } else if (l->getString().rfind("¡ Empieza ", 0) == 0) {
            EXPECT_FLOAT_EQ(l->getFontSize(), Common::WHO_STARTS_FONT_SIZE);
            ++result;
        }
    }
    EXPECT_EQ(names, 2);
    EXPECT_EQ(result, 1);
    tick(5 * 60 + 1);
    EXPECT_TRUE(board()->isStartPanelDone());
    EXPECT_EQ(menu()->pauseNodeCount(), 1u) << "the dismissed panel is no pause node any more";
}

TEST_F(GameScreenTest, ThePendingPromptIsForgottenOnceShown) {
    answerPolicy = [](const QuizManager::QuizQuestion& q) { return static_cast<int>((q.getRightAnswer() + 1) % q.getAnswerCount()); };
    startOnePlayer(Common::GAME_LEVEL_ASTUTO);
    // Ana's second turn on the board: the prompt comes after 5 s.
    ASSERT_TRUE(playUntil([&] { return countFor(Common::EVENT_TURN_STARTED, "Ana") >= 3 && board()->hasPendingPrompt(); }));
    humanActs = false;
    // Exactly 300 frames, the prompt's five seconds, after which it must have moved from pending
    // to shown.
    tick(5 * 60);
    EXPECT_TRUE(board()->isPromptShown());
    EXPECT_FALSE(board()->hasPendingPrompt());
    tap(centre());
    EXPECT_FALSE(board()->isPromptShown());
    EXPECT_EQ(scene->getOverlayLayer()->getChildrenCount(), 0u);
}

TEST_F(GameScreenTest, ADamagedSaveIsSetAsideAndANewGameStarts) {
    const std::string path = GameSaves::getInstance()->getSaveFilePath(false);
    // The length is given because the text starts with zero bytes, which would otherwise end it at
    // once: 4 bytes and the 7 letters make 11. The stream is a temporary, so the file is written
    // and closed before the game reads it.
    std::ofstream(path, std::ios::binary) << std::string("\x00\x00\x00\x02garbage", 11);
    GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO);
    // Asks the scene to load the save; the name and level set above serve the new game it falls
    // back to.
    GameSetup::isGameLoaded = true;
    run();
    EXPECT_FALSE(GameSetup::isGameLoaded);
    EXPECT_TRUE(std::filesystem::exists(path + GameSaves::DAMAGED_SUFFIX));
    EXPECT_NE(board()->getStartLayer(), nullptr) << "a new one-player game with its roll-off";
    // Played to the end, to show that the game started in place of the save is a working one.
    ASSERT_TRUE(playUntil([&] { return board()->isGameOver(); }));
}
