// The board, the die, the pins and the players: the small pieces the turn engine is built from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "rules/Board.h"
#include "rules/ComputerPlayer.h"
#include "rules/Dice.h"
#include "rules/Player.h"
#include "rules/PlayerPin.h"

using Common::Color;

// Pins down the fixed tables, byte layouts and choices that games and their saves depend on. Board
// and computer-player answers are compared with literal values, while pins and players are changed
// through their setters, dumped to a buffer, rewound and loaded into a second object. Records that
// are short or out of range must be refused without changing the object they were loaded into.
// Random results come from the process-wide generator of srand48, so a test that draws seeds it
// first and sees the same sequence on every run.
TEST(Board, EachCategoryHasSixSquaresAndOneStar) {
    // The row index is the colour number, with grey as row 6. Seven rows of six cover the squares
    // 0 to 41 once each. The rows must stay in ascending order, because the squares are gathered
    // by counting upwards and the vectors are compared element by element.
    const std::vector<unsigned int> expected[7] = {
        {2, 9, 12, 19, 27, 32},  {1, 8, 13, 21, 26, 33},  {0, 4, 14, 20, 25, 34},  {5, 15, 24, 29, 35, 41},
        {6, 16, 23, 30, 36, 40}, {10, 17, 22, 31, 37, 39}, {3, 7, 11, 18, 28, 38},
    };
    // Also indexed by colour, and each star lies on a square of its own row above: 19 is in row 0,
    // 8 in row 1. Grey has no entry, which is why the later loop stops before colour 6.
    const unsigned int stars[6] = {19, 8, 0, 24, 36, 31};
    Board board;
    for (int c = 0; c <= Common::COLOR_GREY; ++c) {
        std::vector<unsigned int> squares;
        for (unsigned int s = 0; s < Board::SQUARE_COUNT; ++s)
            if (board.getColor(s) == c) squares.push_back(s);
        EXPECT_EQ(squares, expected[c]) << "colour " << c;
    }
    for (unsigned int s = 0; s < Board::SQUARE_COUNT; ++s) {
        const bool star = std::find(std::begin(stars), std::end(stars), s) != std::end(stars);
        EXPECT_EQ(board.isPrize(s), star) << "square " << s;
        EXPECT_EQ(board.isStart(s), s == 11) << "square " << s;
    }
    for (int c = 0; c < 6; ++c) EXPECT_EQ(Board::prizeSquare(static_cast<Color>(c)), stars[c]);
    EXPECT_EQ(Board::getStartPosition(), 11u);
    EXPECT_EQ(board.getColor(11), Common::COLOR_GREY);
}

TEST(Dice, RollsOneToSixAndReplaysFromTheSeed) {
    srand48(7);
    Dice dice;
    std::vector<unsigned int> first;
    std::set<unsigned int> seen;
    for (int i = 0; i < 600; ++i) {
        dice.roll();
        ASSERT_GE(dice.getValue(), 1u);
        ASSERT_LE(dice.getValue(), 6u);
        first.push_back(dice.getValue());
        seen.insert(dice.getValue());
    }
    // The seed is fixed, so whether 600 rolls show every face is settled once and cannot vary from
    // run to run.
    EXPECT_EQ(seen.size(), 6u);
    srand48(7);
    for (unsigned int v : first) {
        dice.roll();
        ASSERT_EQ(dice.getValue(), v);
    }
    // 1200 rolls have been made by now and the counter still reads 0: roll() leaves it alone, and
    // only the caller's incRolls() moves it.
    EXPECT_EQ(dice.getRolls(), 0u);
    dice.incRolls();
    EXPECT_EQ(dice.getRolls(), 1u);
}

TEST(PlayerPin, RobberyTakesTheStarAndKeepsItOnlyWhenMissing) {
    struct Case {
        bool robberHolds;
        bool received;
        unsigned int robberPrizes, robberWon;
    };
    // The robber starts with two stars in both cases. Missing green, it goes to three held and
    // three won; already holding green, it stays at two and two, and the call returns false.
    for (const Case& k : {Case{false, true, 2, 2}, Case{true, false, 2, 2}}) {
        PlayerPin robber, victim;
        robber.insertPrize(Common::COLOR_BLUE);
        if (k.robberHolds) robber.insertPrize(Common::COLOR_GREEN);
        else robber.insertPrize(Common::COLOR_PINK);
        victim.insertPrize(Common::COLOR_GREEN);
        victim.insertPrize(Common::COLOR_BROWN);

        EXPECT_EQ(robber.stealFrom(victim, Common::COLOR_GREEN), k.received);
        EXPECT_FALSE(victim.hasPrize(Common::COLOR_GREEN));
        EXPECT_EQ(victim.getPrizeCount(), 1u);
        EXPECT_EQ(victim.wonPrizes(), 2u); // never decreases
        // The robbery is counted even when the star is not kept, so this expectation does not
        // depend on k.received.
        EXPECT_EQ(robber.wonStolenPrizes(), 1u);
        EXPECT_TRUE(robber.hasPrize(Common::COLOR_GREEN));
        EXPECT_EQ(robber.getPrizeCount(), k.robberPrizes + (k.received ? 1 : 0));
        EXPECT_EQ(robber.wonPrizes(), k.robberWon + (k.received ? 1 : 0));
    }
}

TEST(PlayerPin, SixStarsAndOneRobbed) {
    PlayerPin full, robber;
    for (int c = 0; c < 6; ++c) full.insertPrize(static_cast<Color>(c));
    EXPECT_TRUE(full.hasEveryPrize());
    EXPECT_EQ(full.missingPrizes(), 0u);
    EXPECT_EQ(full.prizeMask(), Common::ALL_COLORS_MASK);
    robber.stealFrom(full, Common::COLOR_ORANGE);
    EXPECT_FALSE(full.hasEveryPrize());
    EXPECT_EQ(full.missingPrizes(), 1u);
    EXPECT_TRUE(full.hasAnyPrize());
    EXPECT_FALSE(PlayerPin().hasAnyPrize());
}

namespace {
// Builds a pin record by hand: five four-byte numbers followed by one byte per flag. The flags are
// a parameter so that a caller can pass too few of them, or values other than 0 and 1.
Common::ByteBuffer pinRecord(unsigned int color, unsigned int position, unsigned int count,
                             std::vector<uint8_t> flags) {
    Common::ByteBuffer b;
    b.write(color);
    b.write(position);
    b.write(count);
    b.write(3u); // stolen
    b.write(9u); // won
    for (uint8_t f : flags) b.data.push_back(f);
    b.position = 0;
    return b;
}
} // namespace

TEST(PlayerPin, DumpsAndLoadsItsRecord) {
    PlayerPin pin;
    pin.setColor(Common::COLOR_BROWN);
    pin.setPosition(41);
    pin.insertPrize(Common::COLOR_YELLOW);
    pin.insertPrize(Common::COLOR_ORANGE);
    Common::ByteBuffer b;
    pin.dump(&b);
    // Numbers are stored high byte first: colour 4, square 41, two stars held, none stolen, two
    // won. Six flag bytes in colour order follow, with yellow at 1 and orange at 5 set, which
    // makes 26 bytes.
    const std::vector<uint8_t> expected = {0, 0, 0, 4, 0, 0, 0, 41, 0, 0, 0, 2, 0, 0, 0, 0,
                                           0, 0, 0, 2, 0, 1, 0, 0, 0, 1};
    EXPECT_EQ(b.data, expected);

    b.position = 0;
    PlayerPin back;
    ASSERT_TRUE(back.load(&b));
    EXPECT_EQ(back.getColor(), Common::COLOR_BROWN);
    EXPECT_EQ(back.getPosition(), 41u);
    EXPECT_EQ(back.prizeMask(), pin.prizeMask());
    EXPECT_EQ(back.wonPrizes(), 2u);

    // Any non-zero flag byte counts as held.
    Common::ByteBuffer odd = pinRecord(0, 5, 2, {2, 0, 0, 255, 0, 0});
    // This loads over a pin that already holds yellow and orange. The count of 2 matches the two
    // non-zero flags, 2 and 255, so the record is accepted.
    ASSERT_TRUE(back.load(&odd));
    EXPECT_TRUE(back.hasPrize(Common::COLOR_GREEN));
    EXPECT_TRUE(back.hasPrize(Common::COLOR_PINK));
    EXPECT_EQ(back.wonStolenPrizes(), 3u);
}

TEST(PlayerPin, RefusesShortOrImpossibleRecords) {
    struct Case {
        const char* what;
        Common::ByteBuffer record;
    };
    Common::ByteBuffer shortRecord = pinRecord(0, 5, 0, {0, 0, 0});
    // Each record breaks one rule: six flags must be present, colours end at 5, squares end at 41,
    // and the held count must equal the number of set flags. The last two cases miss that count
    // from above (7 with six flags) and from below (1 with two).
    Case cases[] = {
        {"short", shortRecord},
        {"colour 6", pinRecord(6, 5, 0, {0, 0, 0, 0, 0, 0})},
        {"position 42", pinRecord(1, 42, 0, {0, 0, 0, 0, 0, 0})},
        {"count beyond flags", pinRecord(1, 3, 7, {1, 1, 1, 1, 1, 1})},
        {"count below flags", pinRecord(1, 3, 1, {1, 1, 0, 0, 0, 0})},
    };
    for (Case& k : cases) {
        PlayerPin pin;
        pin.setPosition(7);
        EXPECT_FALSE(pin.load(&k.record)) << k.what;
        EXPECT_EQ(pin.getPosition(), 7u) << k.what; // untouched
    }
}

TEST(Player, StatisticsTextAndRatio) {
    Player p;
    EXPECT_FLOAT_EQ(p.getScoreRatio(), 0.0f);
    p.setScore("");
    EXPECT_EQ(p.getScore(), "0 0");
    p.setScore("10 7");
    EXPECT_FLOAT_EQ(p.getScoreRatio(), 0.7f);
    // The text is total answers, then right ones. From "10 7" a right answer gives "11 8" and a
    // wrong one "12 8". getRightAnswers() reports 1, so the seven right answers read from the text
    // are not part of it.
    p.updateScore(true);
    p.updateScore(false);
    EXPECT_EQ(p.getScore(), "12 8");
    EXPECT_EQ(p.getRightAnswers(), 1u);
    p.setScore("garbage");
    EXPECT_EQ(p.getScore(), "12 8");
    p.setScore("25 17");
    EXPECT_EQ(p.getScore(), "25 17");
}

TEST(Player, DumpsAndLoadsItsRecord) {
    Player p;
    p.setName("Ñandú");
    p.isNPC(true);
    p.setNPCLevel(Common::GAME_LEVEL_SABIO);
    p.hasPlayed(true);
    p.setNeedsToAnswer(true);
    // 4294967296 is 2 to the 32nd, so a total squeezed into 32 bits would come back as 0. The
    // right answer that follows makes it "4294967297 4".
    p.setScore("4294967296 3");
    p.updateScore(true);
    p.getPin().setPosition(30);
    p.getPin().insertPrize(Common::COLOR_PINK);
    Common::ByteBuffer b;
    p.dump(&b);
    // size() counts UTF-8 bytes, not letters: the name takes 7 because Ñ and ú need two each. The
    // whole record is 64 bytes, the last 26 being the pin.
    EXPECT_EQ(b.data.size(), 1 + 1 + 4 + 4 + std::string("Ñandú").size() + 8 + 8 + 4 + 1 + 26);
    EXPECT_EQ(b.data[0], 1);
    b.position = 0;
    Player back;
    ASSERT_TRUE(back.load(&b));
    EXPECT_EQ(back.getName(), "Ñandú");
    EXPECT_TRUE(back.isNPC());
    EXPECT_EQ(back.getNPCLevel(), Common::GAME_LEVEL_SABIO);
    EXPECT_TRUE(back.hasPlayed());
    EXPECT_TRUE(back.getNeedsToAnswer());
    EXPECT_EQ(back.getScore(), "4294967297 4");
    EXPECT_EQ(back.getRightAnswers(), 1u);
    EXPECT_EQ(back.getPin().getPosition(), 30u);
    EXPECT_TRUE(back.getPin().hasPrize(Common::COLOR_PINK));

    // Cut anywhere, or with an impossible level, the record is refused and the player kept.
    for (size_t cut = 0; cut < b.data.size(); ++cut) {
        Common::ByteBuffer part(b.data.data(), cut);
        Player q;
        q.setName("kept");
        EXPECT_FALSE(q.load(&part)) << "cut at " << cut;
        EXPECT_EQ(q.getName(), "kept");
    }
    Common::ByteBuffer badLevel = b;
    badLevel.position = 0;
    // The level occupies bytes 2 to 5, high byte first, so byte 5 is its low byte and the record
    // now claims level 3.
    badLevel.data[5] = 3;
    EXPECT_FALSE(back.load(&badLevel));
}

TEST(ComputerPlayer, AnswersAndChoices) {
    // The arguments are the right index, the number of answers and whether to answer rightly. A
    // wrong answer is the next one round: right 2 of 3 gives 0, right 0 of 2 gives 1.
    EXPECT_EQ(ComputerPlayer::answerIndex(2, 3, false), 0u);
    EXPECT_EQ(ComputerPlayer::answerIndex(1, 2, false), 0u);
    EXPECT_EQ(ComputerPlayer::answerIndex(0, 2, false), 1u);
    EXPECT_EQ(ComputerPlayer::answerIndex(1, 3, true), 1u);

    const unsigned int c1 = 1u << 1, c3 = 1u << 3;
    // Both arguments are masks with one bit per colour. A colour that is also in the second mask
    // is preferred, so pink (3) beats yellow (1); with an empty second mask the lowest colour
    // wins. Grey stands for no colour when there is nothing to choose from.
    EXPECT_EQ(ComputerPlayer::chooseRobbery(c1 | c3, c3), Common::COLOR_PINK);
    EXPECT_EQ(ComputerPlayer::chooseRobbery(c1 | c3, 0), Common::COLOR_YELLOW);
    EXPECT_EQ(ComputerPlayer::chooseLapPrize((1u << 4) | (1u << 5)), Common::COLOR_BROWN);
    EXPECT_EQ(ComputerPlayer::selectColor(0, 0), Common::COLOR_GREY);

    EXPECT_STREQ(ComputerPlayer::levelName(Common::GAME_LEVEL_CULTO), "Culto");
    srand48(3);
    for (int i = 0; i < 200; ++i) {
        const int c = ComputerPlayer::chooseCategory();
        ASSERT_TRUE(Common::isCategory(c));
    }
}

TEST(ComputerPlayer, RightAnswersFollowTheLevel) {
    srand48(11);
    // The first pair is spelled out because the list's element type is deduced from it; the bare
    // braces after it could not supply one.
    for (auto [level, p] : {std::pair{Common::GAME_LEVEL_ASTUTO, 0.35}, {Common::GAME_LEVEL_CULTO, 0.5},
                            {Common::GAME_LEVEL_SABIO, 0.75}}) {
        const float prob = ComputerPlayer::levelProbability(level);
        EXPECT_FLOAT_EQ(prob, static_cast<float>(p));
        int right = 0;
        const int n = 20000;
        for (int i = 0; i < n; ++i) right += ComputerPlayer::isRight(prob) ? 1 : 0;
        // With 20000 draws the standard deviation of the share is at most about 0.0035, so a
        // tolerance of 0.02 leaves more than five of them.
        EXPECT_NEAR(right / double(n), p, 0.02) << "level " << level;
    }
}
