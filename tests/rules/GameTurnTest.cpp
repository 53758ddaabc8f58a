// The turn engine driven request by request: laps, star answers, the clock, robberies, winning, the
// roll-off, coins and what an online game reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "account/Coins.h"
#include "engine/platform/Log.h"
#include "rules/Game.h"
#include "rules/GamePayload.h"
#include "rules/harness/QuestionFixture.h"
#include "rules/harness/Recorder.h"

using Common::Color;

namespace {
// One bit per colour, the form in which events and canRobPrize() list stars. Pink is colour 3, so
// bit(COLOR_PINK) is 8, and masks combine with | and drop a colour with & ~.
constexpr unsigned int bit(Color c) { return 1u << c; }

// Reads the stored balance afresh on each call. Tests take it before a step and check the
// difference, so what was earned earlier in the same test doesn't matter.
unsigned long long coins() { return Common::getUserU64("VirtualCurrency", 0); }

class GameTurn : public ::testing::Test {
protected:
    // The recorder is a member and so is built before this runs; it is told to listen once the
    // state is fresh. The fixed seed makes lrand48 draws repeat from run to run.
    void SetUp() override {
        Fixture::freshState();
        Fixture::loadBank();
        rec.listen();
        srand48(1);
    }

    // A multi-player game (no roll-off) of the named players, all human unless npc is given.
    void start(std::vector<const char*> names, bool multi = true) {
        // The new engine is built before the assignment destroys the old one, so a test may call
        // this once per case. Players are new each time, which means pins, stars and flags have to
        // be set after this call. Clearing the record last drops the events of joining, and the
        // first one seen belongs to the test.
        game = std::make_unique<Game>();
        game->isMultiPlayer(multi);
        int c = 0;
        for (const char* n : names) Post::addPlayer(n, static_cast<Color>(c++ % 6));
        rec.clear();
    }
    Player& player(size_t i) { return *game->getPlayers()[i]; }
    // Moves the pin without a turn. The played flag matters for laps and robberies: with it false,
    // leaving the start square is a first move and no lap, and nothing can be robbed.
    void place(size_t i, unsigned int square, bool played = true) {
        player(i).getPin().setPosition(square);
        player(i).hasPlayed(played);
    }
    // Puts stars straight on the pin. They count in wonPrizes() as stars won, which the robbery
    // and win tests depend on.
    void give(size_t i, std::initializer_list<Color> stars) {
        for (Color c : stars) player(i).getPin().insertPrize(c);
    }
    // Needs a question on show, since getQuestion() is dereferenced unchecked here and in
    // wrongIndex().
    unsigned int rightIndex() const { return game->getQuestion()->getRightAnswer(); }
    // Takes the index after the right one and wraps: right answer 2 of 3 gives 0. With a single
    // answer it would return the right one, so the bank needs at least two per question.
    unsigned int wrongIndex() const {
        return (rightIndex() + 1) % game->getQuestion()->getAnswerCount();
    }
    // Rolls the given value and shows the move, ending on the engine's answer to the move.
    void rollAndMove(unsigned int value) {
        // The order is that of the screen: the roll is planned, the shown die moves the pin, and
        // the finished move makes the engine ask a question, a category or a lap star, or declare
        // a win. When the move is cut at the start square, this covers just the first part.
        Post::roll(value);
        Post::diceShown();
        Post::moveDone();
    }

    // Rolls one and answers wrong, choosing a category if the square asks for one.
    void loseTurn() {
        // Counted before the roll, because an earlier category request may still be in the record
        // and would look like a new one. Acts for whoever's turn it is, and ends with the turn
        // passed on.
        const size_t asked = rec.count(Common::EVENT_CHOOSE_CATEGORY);
        rollAndMove(1);
        if (rec.count(Common::EVENT_CHOOSE_CATEGORY) > asked) Post::categoryChosen(Common::COLOR_BLUE);
        Post::answer(wrongIndex());
        Post::feedbackDone();
    }

    // Declared before the engine, so it is destroyed after it.
    Recorder rec;
    std::unique_ptr<Game> game;
};
} // namespace

// The board has 42 squares and the start is square 11. A roll that would pass it is split: from 10
// with a 6, one step reaches 11 and five wait until the lap star has been shown, ending on 16. A
// player already on 11 takes no step at first, and the whole roll is the remainder.
TEST_F(GameTurn, MovesCutAtTheStartSquareAndLapsOnlyAfterTheFirstAnswer) {
    struct Case {
        unsigned int from, roll;
        bool played;
        unsigned int count, remainder;
    };
    const Case cases[] = {
        {9, 4, true, 2, 2},   // cut to the start square, two to go after the lap star
        {9, 2, true, 2, 0},   // landing on the start is not a lap yet
        {11, 3, true, 0, 3},  // moving on from it is
        {11, 3, false, 3, 0}, // the first move of the game never is
        {10, 6, true, 1, 5},
        {40, 4, true, 4, 0},  // wraps from 41 to 0
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "from " << k.from << " roll " << k.roll);
        start({"Ana", "Beto"});
        place(0, k.from, k.played);
        Post::roll(k.roll);
        // Checked for null before use, as nothing would be recorded if the roll were refused.
        const Seen* rolled = rec.last(Common::EVENT_DICE_ROLLED);
        ASSERT_TRUE(rolled);
        EXPECT_EQ(rolled->number, k.roll);
        EXPECT_EQ(rolled->from, k.from);
        EXPECT_EQ(rolled->count, k.count);
        EXPECT_EQ(player(0).getPin().getPosition(), k.from); // the pin waits for the die
        Post::diceShown();
        EXPECT_EQ(rec.last(Common::EVENT_PIN_MOVED)->count, k.count);
        EXPECT_EQ(game->getLapRemainder(), k.remainder);
        // The position wraps at 42: from 40, four steps give 44 % 42 = 2.
        EXPECT_EQ(player(0).getPin().getPosition(), (k.from + k.count) % 42);
        rec.clear();
        Post::moveDone();
        // With no remainder there is no lap, so the star and second leg below don't apply to this
        // case.
        if (k.remainder == 0) {
            EXPECT_EQ(rec.count(Common::EVENT_CHOOSE_LAP_PRIZE), 0u);
            continue;
        }
        ASSERT_EQ(rec.count(Common::EVENT_CHOOSE_LAP_PRIZE), 1u);
        // Ana holds no star yet, so the whole set of six is on offer.
        EXPECT_EQ(rec.last(Common::EVENT_CHOOSE_LAP_PRIZE)->colors, Common::ALL_COLORS_MASK);
        // Taken just before the choice, so the difference is the lap star's own three coins for
        // player one.
        const unsigned long long before = coins();
        Post::lapPrizeChosen(Common::COLOR_PINK);
        EXPECT_TRUE(player(0).getPin().hasPrize(Common::COLOR_PINK));
        EXPECT_EQ(rec.last(Common::EVENT_LAP_PRIZE_WON)->color, Common::COLOR_PINK);
        EXPECT_EQ(coins(), before + 3);
        rec.clear();
        // Showing the star releases the second leg, which starts from 11 and uses up the
        // remainder. If the remainder were left set, the following move would be taken for another
        // lap.
        Post::lapPrizeShown();
        EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_CLOSE_QUIZ, Common::EVENT_PIN_MOVED}));
        EXPECT_EQ(rec.last(Common::EVENT_PIN_MOVED)->from, 11u);
        EXPECT_EQ(rec.last(Common::EVENT_PIN_MOVED)->count, k.remainder);
        EXPECT_EQ(player(0).getPin().getPosition(), 11 + k.remainder);
        EXPECT_EQ(game->getLapRemainder(), 0u);
        // The move's second report brings the question, whose colour is checked against a board
        // built on the spot rather than the engine's own.
        Post::moveDone(); // the question of the landing square
        EXPECT_EQ(rec.last(Common::EVENT_QUESTION_SHOWN)->question->getColor(), Board().getColor(11 + k.remainder));
    }
}

// Ana's coins tell the outcomes apart: four for a star, one for a right answer without it. The
// star is lost from tick 15 on, and a star already held is not won again. Beto's star earns
// nothing, since the balance belongs to player one.
TEST_F(GameTurn, StarSquareAnswersWinTheStarOnlyInTimeAndWhenMissing) {
    struct Case {
        const char* what;
        size_t answerer;
        unsigned int ticks;
        bool holds;
        bool star;
        unsigned long long coins;
    };
    const Case cases[] = {
        {"at once", 0, 0, false, true, 4},
        {"after 14 ticks", 0, 14, false, true, 4},
        {"after 15 ticks", 0, 15, false, false, 1},
        {"already held", 0, 2, true, false, 1},
        {"not player one", 1, 2, false, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start({"Ana", "Beto"});
        for (size_t i = 0; i < 2; ++i) place(i, 17);
        place(k.answerer, 17);
        if (k.holds) give(k.answerer, {Common::COLOR_GREEN});
        // Gives Beto the turn. Ana goes from 17 to 18, off both the star square 19 and square 24,
        // so she is never there to be robbed.
        if (k.answerer == 1) loseTurn(); // Ana to 18
        rec.clear();
        // Read after the turn above, so that whatever it did to the balance stays out of the
        // comparison.
        const unsigned long long before = coins();
        rollAndMove(2); // green star square 19
        ASSERT_TRUE(rec.last(Common::EVENT_QUESTION_SHOWN));
        Post::ticks(k.ticks);
        EXPECT_EQ(rec.count(Common::EVENT_SOUND_PRIZE_TIME_UP), k.ticks >= 15 ? 1u : 0u);
        Post::answer(rightIndex());
        EXPECT_EQ(rec.count(Common::EVENT_SOUND_TICK_TOCK_END), 1u);
        EXPECT_EQ(rec.count(Common::EVENT_PRIZE_WON), k.star ? 1u : 0u);
        // The two events exclude each other: a won star is announced instead of a plain right
        // answer, not in addition to it.
        EXPECT_EQ(rec.count(Common::EVENT_ANSWER_RIGHT), k.star ? 0u : 1u);
        EXPECT_EQ(player(k.answerer).getPin().hasPrize(Common::COLOR_GREEN), k.star || k.holds);
        EXPECT_EQ(coins(), before + k.coins);
        // Nobody to rob: the same player moves five squares on and answers again.
        rec.clear();
        Post::feedbackDone();
        EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_CLOSE_QUIZ, Common::EVENT_PIN_MOVED}));
        EXPECT_EQ(rec.last(Common::EVENT_PIN_MOVED)->name, player(k.answerer).getName());
        EXPECT_EQ(rec.last(Common::EVENT_PIN_MOVED)->count, 5u);
        // Two steps from 17 reach 19 and the bonus five reach 24. The pin is already there when
        // the move is announced, and a new answer is owed.
        EXPECT_EQ(player(k.answerer).getPin().getPosition(), 24u);
        EXPECT_TRUE(player(k.answerer).getNeedsToAnswer());
    }
}

// Both ways of failing must leave the same state: one question counted, none right, no answer
// owed, and the turn with the next player. The time limit is 30 ticks, so 29 leave the question
// open and one more closes it.
TEST_F(GameTurn, WrongAnswersAndTimeOutsPassTheTurn) {
    for (bool timeout : {false, true}) {
        SCOPED_TRACE(timeout ? "time-out" : "wrong");
        start({"Ana", "Beto", "Caro"});
        rollAndMove(2); // 13, yellow
        const QuizManager::QuizQuestion* q = game->getQuestion();
        ASSERT_TRUE(q);
        if (timeout) {
            Post::ticks(29);
            EXPECT_EQ(rec.count(Common::EVENT_SOUND_TICK_TOCK), 1u);
            EXPECT_EQ(rec.count(Common::EVENT_ANSWER_TIMEOUT), 0u);
            Post::ticks(1);
            ASSERT_EQ(rec.count(Common::EVENT_ANSWER_TIMEOUT), 1u);
            EXPECT_EQ(rec.last(Common::EVENT_ANSWER_TIMEOUT)->color, q->getColor());
            Post::answer(rightIndex()); // too late: ignored
            // Ticks after the time-out must not run the clock on, which is why the elapsed time
            // stays at 30 below.
            Post::ticks(3);
            EXPECT_EQ(rec.count(Common::EVENT_ANSWER_RIGHT), 0u);
            EXPECT_EQ(game->getElapsed(), 30u);
        } else {
            Post::answer(wrongIndex());
            EXPECT_EQ(rec.last(Common::EVENT_ANSWER_WRONG)->color, q->getColor());
            Post::answer(rightIndex()); // a second answer is ignored
            EXPECT_EQ(rec.count(Common::EVENT_ANSWER_RIGHT), 0u);
        }
        // The first number counts questions answered and the second those right; a time-out counts
        // as an answer here.
        EXPECT_EQ(player(0).getScore(), "1 0");
        EXPECT_TRUE(player(0).hasPlayed());
        // The question is over for Ana, so a save taken at her next turn resumes into a roll.
        EXPECT_FALSE(player(0).getNeedsToAnswer());
        rec.clear();
        Post::feedbackDone();
        EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_CLOSE_QUIZ, Common::EVENT_TURN_STARTED}));
        EXPECT_EQ(rec.last(Common::EVENT_TURN_STARTED)->name, "Beto");
    }
}

TEST_F(GameTurn, CoinCreditsSaturateAtTheLargestBalance) {
    const unsigned long long max = std::numeric_limits<unsigned long long>::max();
    // One value leaves room for exactly one more coin, the other for none. Plain unsigned addition
    // would turn the largest balance plus one into 0.
    for (unsigned long long stored : {max - 1, max}) {
        SCOPED_TRACE(stored);
        start({"Ana", "Beto"});
        Common::setUserU64("VirtualCurrency", stored);
        rollAndMove(2); // 13, yellow
        Post::answer(rightIndex());
        EXPECT_EQ(coins(), max) << "a credit never wraps round to a small balance";
    }
}

TEST_F(GameTurn, TheLastPlayerPassesBackToTheFirst) {
    start({"Ana", "Beto"});
    // The second step is the one that wraps from the last seat to the first; the third shows that
    // play goes on normally afterwards. Clearing the record each time stops an old turn event from
    // satisfying the check.
    for (const char* next : {"Beto", "Ana", "Beto"}) {
        loseTurn();
        EXPECT_EQ(rec.last(Common::EVENT_TURN_STARTED)->name, next);
        EXPECT_EQ(game->getCurrentPlayer(), next);
        rec.clear();
    }
}

TEST_F(GameTurn, GreySquaresAskForACategory) {
    start({"Ana", "Beto"});
    place(0, 12);
    rollAndMove(6); // 18, grey
    ASSERT_EQ(rec.count(Common::EVENT_CHOOSE_CATEGORY), 1u);
    EXPECT_EQ(rec.count(Common::EVENT_QUESTION_SHOWN), 0u);
    rec.clear();
    // The choice panel is closed before the question appears, and the question takes the chosen
    // colour, since the grey square has none of its own to offer.
    Post::categoryChosen(Common::COLOR_BROWN);
    EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_CLOSE_QUIZ, Common::EVENT_QUESTION_SHOWN}));
    EXPECT_EQ(rec.last(Common::EVENT_QUESTION_SHOWN)->question->getColor(), Common::COLOR_BROWN);
}

// The victim is the holder with the most stars won over the game, not the most held now: Beto and
// Caro both hold two when the robbery starts. Coins show whether the robber gained anything, five
// for a new star and two for one already held.
TEST_F(GameTurn, RobberyHitsTheRichestHolderAndLaterPlayersWinTies) {
    struct Case {
        const char* what;
        unsigned int wonBeto, wonCaro;
        bool robberHolds;
        const char* victim;
        const char* to;
        unsigned long long coins;
    };
    const Case cases[] = {
        {"tie goes to the later player", 2, 2, false, "Caro", "Ana", 5},
        {"more stars won", 3, 2, false, "Beto", "Ana", 5},
        {"robber already holds it", 2, 3, true, "Caro", "", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        start({"Ana", "Beto", "Caro", "Dani"});
        for (size_t i = 0; i < 4; ++i) place(i, 2);
        // Dani's orange star must stay out of the offer, because only stars on the robber's square
        // can be taken.
        place(3, 5); // Dani stands elsewhere
        give(3, {Common::COLOR_ORANGE});
        give(1, {Common::COLOR_GREEN, Common::COLOR_PINK});
        give(2, {Common::COLOR_GREEN, Common::COLOR_BROWN});
        // Extra stars won earlier and lost again count in wonPrizes.
        for (unsigned int i = 2; i < k.wonBeto; ++i) {
            give(1, {Common::COLOR_YELLOW});
            // A throwaway pin takes the yellow star back. The owner's count of stars won stays
            // raised while yellow is no longer held, so it can't turn up in the offer. With
            // wonBeto 3 the loop runs once: three won, two held.
            PlayerPin().stealFrom(player(1).getPin(), Common::COLOR_YELLOW);
        }
        for (unsigned int i = 2; i < k.wonCaro; ++i) {
            give(2, {Common::COLOR_YELLOW});
            PlayerPin().stealFrom(player(2).getPin(), Common::COLOR_YELLOW);
        }
        if (k.robberHolds) give(0, {Common::COLOR_GREEN});
        // Done last because the loop above put Ana on square 2 with the rest; from 0 a roll of 2
        // brings her there.
        place(0, 0);
        rollAndMove(2); // Ana 0 -> 2, green, where Beto and Caro stand
        Post::answer(rightIndex());
        rec.clear();
        Post::feedbackDone();
        const Seen* choose = rec.last(Common::EVENT_CHOOSE_ROBBERY);
        ASSERT_TRUE(choose);
        // The offer joins what Beto and Caro hold, each colour once, though both have green.
        const unsigned int offered = bit(Common::COLOR_GREEN) | bit(Common::COLOR_PINK) | bit(Common::COLOR_BROWN);
        EXPECT_EQ(choose->colors, offered);
        // The second mask leaves out what the robber already owns. Those colours can still be
        // chosen, as the third case does.
        EXPECT_EQ(choose->missing, k.robberHolds ? offered & ~bit(Common::COLOR_GREEN) : offered);

        const unsigned long long before = coins();
        const unsigned int robberWon = player(0).getPin().wonPrizes();
        Post::robberyChosen(Common::COLOR_GREEN);
        const Seen* robbed = rec.last(Common::EVENT_PRIZE_ROBBED);
        ASSERT_TRUE(robbed);
        EXPECT_EQ(robbed->color, Common::COLOR_GREEN);
        EXPECT_EQ(robbed->fromName, k.victim);
        // An empty receiver means that the star left the victim but went to nobody, as the robber
        // had it already.
        EXPECT_EQ(robbed->to, k.to);
        EXPECT_EQ(coins(), before + k.coins);
        Player& victim = player(std::string(k.victim) == "Beto" ? 1 : 2);
        EXPECT_FALSE(victim.getPin().hasPrize(Common::COLOR_GREEN));
        EXPECT_TRUE(player(0).getPin().hasPrize(Common::COLOR_GREEN));
        // A robbed duplicate does not raise the stars won, yet the robbery itself is counted in
        // both situations on the next line.
        EXPECT_EQ(player(0).getPin().wonPrizes(), robberWon + (k.robberHolds ? 0 : 1));
        EXPECT_EQ(player(0).getPin().wonStolenPrizes(), 1u);
        rec.clear();
        Post::robberyShown();
        EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_CLOSE_QUIZ, Common::EVENT_PIN_MOVED}));
        EXPECT_EQ(rec.last(Common::EVENT_PIN_MOVED)->count, 5u);
    }
}

// Beto's star is within reach from the beginning, as both pins share the start square. The played
// flag alone turns the empty mask into the green bit.
TEST_F(GameTurn, NothingToRobBeforeTheFirstAnswer) {
    start({"Ana", "Beto"});
    give(1, {Common::COLOR_GREEN});
    EXPECT_EQ(game->canRobPrize(), 0u); // both on the start square, Ana has not answered yet
    player(0).hasPlayed(true);
    EXPECT_EQ(game->canRobPrize(), bit(Common::COLOR_GREEN));
}

// The sixth star does not end the game when it is won, but when the feedback is done and the turn
// would move on. The win event always describes player one's stars and right answers, whoever won,
// so the figures are compared with player 0 in both passes.
TEST_F(GameTurn, SixStarsWinWhenTheTurnPassesAndTheEngineThenStops) {
    for (size_t winner : {0u, 1u}) {
        SCOPED_TRACE(winner);
        start({"Ana", "Beto"});
        give(winner, {Common::COLOR_YELLOW, Common::COLOR_BLUE, Common::COLOR_PINK, Common::COLOR_BROWN,
                      Common::COLOR_ORANGE});
        place(winner, 17);
        // Gives Ana a right answer, so that her count differs from zero when Beto wins and a
        // missing figure would be noticed.
        if (winner == 1) player(0).updateScore(true);
        if (winner == 1) loseTurn();
        rollAndMove(2);
        Post::answer(rightIndex());
        ASSERT_EQ(rec.count(Common::EVENT_PRIZE_WON), 1u);
        // Read after the answer, which leaves the star's own coins out. The difference is the win
        // alone: ten if player one won, five if not.
        const unsigned long long before = coins();
        rec.clear();
        Post::feedbackDone();
        EXPECT_EQ(rec.events(), (std::vector<Common::Event>{Common::EVENT_CLOSE_QUIZ, Common::EVENT_VC_CHANGED,
                                                            Common::EVENT_GAME_WON}));
        const Seen* won = rec.last(Common::EVENT_GAME_WON);
        EXPECT_EQ(won->name, player(winner).getName());
        EXPECT_EQ(won->isPlayerOne, winner == 0);
        EXPECT_EQ(won->wonCount, player(0).getPin().wonPrizes());
        EXPECT_EQ(won->answerCount, player(0).getRightAnswers());
        // A win by answer names no colour; the lap win in the next test does, because its last
        // star was never announced separately.
        EXPECT_FALSE(won->colors);
        EXPECT_EQ(coins(), before + (winner == 0 ? 10 : 5));
        // The win also writes player one's score to the store, from which a later game starts her
        // statistics.
        EXPECT_EQ(Settings::getInstance()->getString("AnswerRatio", ""), player(0).getScore());
        EXPECT_TRUE(game->isGameOver());
        rec.clear();
        // After the win, neither a roll nor a repeated feedback request may produce an event, so
        // the whole record has to stay empty.
        Post::roll();
        Post::feedbackDone();
        EXPECT_TRUE(rec.seen.empty());
    }
}

// With five stars held, the lap star can only be the missing one, so no choice is asked. The win
// event names it and counts it for player one, although the pin itself stays at five.
TEST_F(GameTurn, ALapWithFiveStarsWinsAtOnce) {
    for (size_t winner : {0u, 1u}) {
        SCOPED_TRACE(winner);
        start({"Ana", "Beto"});
        give(winner, {Common::COLOR_GREEN, Common::COLOR_YELLOW, Common::COLOR_BLUE, Common::COLOR_PINK,
                      Common::COLOR_BROWN});
        if (winner == 1) loseTurn();
        // Follows the lost turn, which needs Ana to roll first. From 9 a roll of 4 reaches the
        // start after two steps with two left, and that remainder makes the lap.
        place(winner, 9);
        const unsigned long long before = coins();
        const unsigned int oneWon = player(0).getPin().wonPrizes();
        rec.clear();
        rollAndMove(4);
        EXPECT_EQ(rec.count(Common::EVENT_CHOOSE_LAP_PRIZE), 0u);
        const Seen* won = rec.last(Common::EVENT_GAME_WON);
        ASSERT_TRUE(won);
        EXPECT_EQ(won->name, player(winner).getName());
        EXPECT_EQ(won->colors, bit(Common::COLOR_ORANGE));
        EXPECT_EQ(won->wonCount, oneWon + (winner == 0 ? 1 : 0));
        // Thirteen is the three coins of a lap star plus ten for winning. When Beto wins, player
        // one gets just the five.
        EXPECT_EQ(coins(), before + (winner == 0 ? 13 : 5));
        EXPECT_EQ(player(winner).getPin().getPrizeCount(), 5u); // the last star is not inserted
    }
}

TEST_F(GameTurn, RollOffRepeatsTiesSilentlyAndTheHigherRollStarts) {
    // A seed whose first two die draws tie.
    long seed = 1;
    for (;; ++seed) {
        srand48(seed);
        const long a = lrand48() % 6, b = lrand48() % 6;
        // Two draws out of six tie for roughly one seed in six, so the search is short.
        if (a == b) break;
    }
    // The search used up both draws, so the seed is set again and the game's own first two rolls
    // draw the tied values.
    srand48(seed);
    start({"Ana", "Sabio"}, false);
    EXPECT_FALSE(game->didGameStart());
    Post::roll();
    Post::diceShown();
    EXPECT_EQ(rec.last(Common::EVENT_TURN_STARTED)->name, "Sabio");
    Post::roll();
    // The record was cleared by start(), so its first entry is Ana's roll. The second differs
    // although the drawn values tie, which shows that the tie was drawn again before anything was
    // announced.
    const unsigned int first = *rec.seen[0].number, second = *rec.last(Common::EVENT_DICE_ROLLED)->number;
    EXPECT_NE(first, second);
    EXPECT_EQ(rec.last(Common::EVENT_DICE_ROLLED)->name, "Sabio");
    EXPECT_FALSE(rec.last(Common::EVENT_DICE_ROLLED)->from); // no move is planned in the roll-off
    // The silent repeat is not counted: two players, two rolls.
    EXPECT_EQ(game->getDice().getRolls(), 2u);
    rec.clear();
    // Showing the second die closes the roll-off. That is also when the game counts as started in
    // the store.
    Post::diceShown();
    EXPECT_TRUE(game->didGameStart());
    EXPECT_EQ(rec.last(Common::EVENT_TURN_STARTED)->name, first > second ? "Ana" : "Sabio");
    EXPECT_EQ(Common::getUserU64("StartedGames", 0), 1u);
    // From now on a roll moves.
    Post::roll();
    // A planned step count marks this roll as a move, unlike those of the roll-off.
    EXPECT_TRUE(rec.last(Common::EVENT_DICE_ROLLED)->count);
}

TEST_F(GameTurn, PlayerOneStatisticsComeFromTheStore) {
    // Stored before the game is made, since the score is read when the first player joins. Beto,
    // the second, must not pick it up and starts from nothing.
    Settings::getInstance()->setString("AnswerRatio", "10 7");
    start({"Ana", "Beto"});
    EXPECT_EQ(player(0).getScore(), "10 7");
    EXPECT_EQ(player(1).getScore(), "0 0");
    EXPECT_EQ(game->getCurrentPlayer(), "Ana");
    const Seen* added = nullptr;
    Recorder r2;
    Post::addPlayer("Culto", Common::COLOR_ORANGE, true, Common::GAME_LEVEL_CULTO);
    added = r2.last(Common::EVENT_PLAYER_ADDED);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->position, 11u);
    EXPECT_EQ(added->color, Common::COLOR_ORANGE);
    // A seventh player is refused.
    for (const char* n : {"D", "E", "F", "G"}) Post::addPlayer(n, Common::COLOR_GREEN);
    // Ana, Beto and Culto plus D, E and F make six, so G is the one turned away.
    EXPECT_EQ(game->getPlayers().size(), 6u);
}

// Builds the engine without start(), so there is no current player. Each request has to notice
// that before it looks one up.
TEST_F(GameTurn, RequestsBeforeAnyPlayerDoNothing) {
    game = std::make_unique<Game>();
    game->isMultiPlayer(true);
    Post::roll();
    Post::diceShown();
    Post::moveDone();
    Post::feedbackDone();
    EXPECT_TRUE(rec.seen.empty());
}

TEST_F(GameTurn, AColourWithoutQuestionsPassesTheTurnWithoutShowingANullQuestion) {
    // Replaces the state made by SetUp with two databases that both lack pink, so neither can
    // supply a question. The bank has to be loaded again and the recorder attached again
    // afterwards.
    Fixture::freshState({{"Questions", 3, Common::ALL_COLORS_MASK & ~bit(Common::COLOR_PINK)},
                         {"QuestionsFull", 1, Common::ALL_COLORS_MASK & ~bit(Common::COLOR_PINK)}});
    Fixture::loadBank();
    rec.listen();
    start({"Ana", "Beto"});
    Log::Capture log;
    place(0, 0);
    rollAndMove(5); // 5, pink
    EXPECT_EQ(rec.count(Common::EVENT_QUESTION_SHOWN), 0u);
    EXPECT_EQ(log.count("no question of colour 3 for Ana"), 1u);
    // The turn passes within the move itself, as there is no question and therefore no feedback to
    // wait for. Ana owes no answer, and the skipped question does not count in her score.
    EXPECT_EQ(rec.last(Common::EVENT_TURN_STARTED)->name, "Beto");
    EXPECT_FALSE(player(0).getNeedsToAnswer());
    EXPECT_EQ(player(0).getScore(), "0 0");
    // A category outside the six does the same.
    place(1, 12);
    rollAndMove(6); // Beto to 18, grey
    // Grey is a square colour without questions of its own, so choosing it ends like the empty
    // pink: nothing shown and the turn handed on.
    Post::categoryChosen(Common::COLOR_GREY);
    EXPECT_EQ(rec.count(Common::EVENT_QUESTION_SHOWN), 0u);
    EXPECT_EQ(rec.last(Common::EVENT_TURN_STARTED)->name, "Ana");
}

TEST_F(GameTurn, OnlyAnOnlineGameReportsItsSteps) {
    using Call = NetState::Call;
    for (bool online : {false, true}) {
        SCOPED_TRACE(online);
        // The call list is shared by both passes, so it is emptied before each one.
        NetState::resetForTests();
        start({"Ana", "Beto"});
        game->isOnlineGame(online);
        place(0, 17);
        rollAndMove(2); // green star square
        // Kept until the expected calls are built at the end, so the test needs this question to
        // remain readable after the next one has been shown.
        const QuizManager::QuizQuestion* q = game->getQuestion();
        // One tick past the star's window, so the answer is right but wins no star, and the turn
        // goes on from 19 to 24.
        Post::ticks(16);
        Post::answer(rightIndex());
        Post::feedbackDone(); // moves five on: 24
        Post::moveDone();
        const QuizManager::QuizQuestion* q2 = game->getQuestion();
        Post::ticks(30);
        Post::feedbackDone();
        // Stays empty for the offline pass, where the same steps must report nothing. Online, each
        // move goes out once the feedback is done, after a right answer as well as after a
        // time-out, and a time-out is sent with answer -1.
        std::vector<Call> expected;
        if (online)
            expected = {Call{"throwDice", {2}},
                        Call{"answerQuestion", {q->getQuestionId(), q->getQuestionPrio(), q->getColor(),
                                                static_cast<int>(q->getRightAnswer()), 1, 1}},
                        Call{"sendMove", {}},
                        Call{"answerQuestion", {q2->getQuestionId(), q2->getQuestionPrio(), q2->getColor(), -1, 0, 0}},
                        Call{"sendMove", {}}};
        EXPECT_EQ(NetState::getInstance()->calls(), expected);
    }
}

// A record sent along with the finished move decides the question by colour and id instead of the
// square. A die value has to be one a die can show: 9 is dropped, and the turn still accepts the 3
// that follows.
TEST_F(GameTurn, RemoteRecordsNameTheQuestionAndRemoteDiceMustBeDiceValues) {
    start({"Ana", "Beto"});
    QuizManager* bank = QuizManager::getInstance();
    // More than one unread brown question is needed, or the bank could come up with the right one
    // without looking at the record.
    ASSERT_GT(bank->unreadCount(Common::COLOR_BROWN), 1u);
    Post::roll(9);
    EXPECT_EQ(rec.count(Common::EVENT_DICE_ROLLED), 0u);
    Post::roll(3);
    Post::diceShown();
    NetState::EvAnswer record;
    record.color = Common::COLOR_BROWN;
    record.questionId = 1;
    record.questionPrio = -1;
    EventPayload payload;
    Payload::set(payload, Payload::ANSWER_EVENT, record);
    // Sent directly because the record has to travel in the payload of the event.
    EventManager::getInstance()->notify(Common::EVENT_MOVE_DONE, payload);
    const QuizManager::QuizQuestion* q = rec.last(Common::EVENT_QUESTION_SHOWN)->question;
    ASSERT_TRUE(q);
    EXPECT_EQ(q->getColor(), Common::COLOR_BROWN);
    EXPECT_EQ(q->getQuestionId(), 1);
    EXPECT_EQ(q->getQuestionPrio(), -1);
}

// The cue for the closed star window belongs to star squares alone, while the ticking starts at 25
// on either kind.
TEST_F(GameTurn, TheStarWindowCueComesOnlyOnStarSquaresAndTheTickingAtTwentyFive) {
    struct Case {
        const char* what;
        unsigned int from, roll;
        bool star;
    };
    for (const Case& k : {Case{"green star square", 17, 2, true}, Case{"plain yellow square", 0, 1, false}}) {
        SCOPED_TRACE(k.what);
        start({"Ana", "Beto"});
        place(0, k.from);
        rollAndMove(k.roll);
        ASSERT_TRUE(game->getQuestion());
        rec.clear();
        std::vector<unsigned int> timeUpAt, tickTockAt;
        // Advances one tick at a time and compares the counts before and after, which gives the
        // exact tick of each cue. A cue that sounded twice would leave two entries and fail the
        // comparison.
        for (unsigned int t = 1; t <= 30; ++t) {
            const size_t timeUp = rec.count(Common::EVENT_SOUND_PRIZE_TIME_UP);
            const size_t tickTock = rec.count(Common::EVENT_SOUND_TICK_TOCK);
            Post::ticks(1);
            if (rec.count(Common::EVENT_SOUND_PRIZE_TIME_UP) > timeUp) timeUpAt.push_back(t);
            if (rec.count(Common::EVENT_SOUND_TICK_TOCK) > tickTock) tickTockAt.push_back(t);
        }
        EXPECT_EQ(timeUpAt, k.star ? std::vector<unsigned int>{15} : std::vector<unsigned int>{});
        EXPECT_EQ(tickTockAt, std::vector<unsigned int>{25});
        // The thirtieth tick is the time-out, reached by the loop's last step.
        EXPECT_EQ(rec.count(Common::EVENT_ANSWER_TIMEOUT), 1u);
    }
}

TEST_F(GameTurn, OnlineGamesReportLapStarsRobberiesAndTheMoveBeforeAWin) {
    using Call = NetState::Call;
    // Counts the reports already made when the win is announced.
    struct WinWatch : EventManager::EventHandlerIF {
        size_t callsAtWin = 0;
        // Notes the number of calls at the moment of the win. Totals read afterwards could not
        // tell whether the last move was sent before or after it.
        void handle(Common::Event, EventPayload&) override { callsAtWin = NetState::getInstance()->calls().size(); }
        EventSubscription subscription{this, {Common::EVENT_GAME_WON}};
    } watch;

    start({"Ana", "Beto"});
    game->isOnlineGame(true);
    NetState* net = NetState::getInstance();
    // A lap star is reported when chosen.
    place(0, 9);
    rollAndMove(4);
    Post::lapPrizeChosen(Common::COLOR_PINK);
    // The star is reported at the choice, before it has been shown and before the second leg.
    EXPECT_EQ(net->calls(), (std::vector<Call>{{"throwDice", {4}}, {"selectPrize", {Common::COLOR_PINK}}}));
    Post::lapPrizeShown();

    // Ana, holding five stars, answers right beside Beto and robs his sixth: the robbery is reported,
    // and the move goes out when the robbery has been shown and once more before the win.
    give(0, {Common::COLOR_GREEN, Common::COLOR_YELLOW, Common::COLOR_BLUE, Common::COLOR_BROWN});
    give(1, {Common::COLOR_ORANGE});
    // The second leg is never reported as finished, so it is still Ana's turn and she can be
    // placed anew. The pink lap star and the four given above make her five.
    place(0, 0);
    place(1, 2);
    rollAndMove(2); // green, no star square
    // Drops the roll's report, so that the answer is call 0 and the robbery call 1 in the checks
    // below.
    net->clearCalls();
    Post::answer(rightIndex());
    Post::feedbackDone();
    ASSERT_TRUE(rec.last(Common::EVENT_CHOOSE_ROBBERY));
    Post::robberyChosen(Common::COLOR_ORANGE);
    ASSERT_EQ(net->calls().size(), 2u);
    EXPECT_EQ(net->calls()[1], (Call{"robPrize", {Common::COLOR_ORANGE}})); // no move while the robbery is open
    Post::robberyShown();
    EXPECT_EQ(net->calls().size(), 4u);
    EXPECT_EQ(net->calls()[2], (Call{"sendMove", {}}));
    EXPECT_EQ(net->calls()[3], (Call{"sendMove", {}}));
    // All four reports, both moves included, were already out when the win was announced.
    EXPECT_EQ(watch.callsAtWin, 4u);
    EXPECT_EQ(rec.last(Common::EVENT_GAME_WON)->name, "Ana");
}

// Beto holds two stars on the square Ana reaches, so a second choice would have something to take
// if it were let through.
TEST_F(GameTurn, ChoicesAreTakenOnlyWhileTheEngineWaitsForThem) {
    start({"Ana", "Beto"});
    place(0, 0);
    place(1, 2);
    give(1, {Common::COLOR_GREEN, Common::COLOR_PINK});
    // Nothing asked yet: a stray robbery or lap-star choice changes nothing.
    Post::robberyChosen(Common::COLOR_GREEN);
    Post::lapPrizeChosen(Common::COLOR_BLUE);
    EXPECT_EQ(rec.count(Common::EVENT_PRIZE_ROBBED), 0u);
    EXPECT_EQ(rec.count(Common::EVENT_LAP_PRIZE_WON), 0u);
    EXPECT_TRUE(player(1).getPin().hasPrize(Common::COLOR_GREEN));

    rollAndMove(2); // onto Beto's square
    Post::answer(rightIndex());
    Post::feedbackDone();
    ASSERT_TRUE(rec.last(Common::EVENT_CHOOSE_ROBBERY));
    EXPECT_TRUE(game->isChoicePending());
    // The first choice is taken and closes the wait at once, before robberyShown has been posted;
    // that is what shuts out the two requests after it.
    Post::robberyChosen(Common::COLOR_GREEN);
    // A second click in the panel's last two seconds: no second robbery, no second move.
    Post::robberyChosen(Common::COLOR_PINK);
    Post::lapPrizeChosen(Common::COLOR_PINK);
    EXPECT_EQ(rec.count(Common::EVENT_PRIZE_ROBBED), 1u);
    EXPECT_TRUE(player(1).getPin().hasPrize(Common::COLOR_PINK));
    EXPECT_FALSE(player(0).getPin().hasPrize(Common::COLOR_PINK));
    // No longer waiting, even though the robbery is still on show and the bonus move has yet to
    // come.
    EXPECT_FALSE(game->isChoicePending());
}
