// Which title each play earns, for whom, and in which order.
#include "tests/achievements/AchievementsFixture.h"

#include "achievements/AchievementList.h"
#include "host/Natives.h"
#include "rules/Game.h"
#include "rules/Player.h"

namespace {

using C = Common::Color;

TEST_F(AchievementsTest, WonGamesEarnOneTitleEachInTheFixedOrder) {
    // The rows differ in what the player missed. A miss in yellow takes away "Omnisaber" and
    // "Fermanzo", as the first two rows show. Once the category titles are used up, the next win
    // earns the title of the opponent's level, and "Subiendo Al Podio" comes last.
    struct Case {
        const char* what;
        std::vector<C> missed;       // wrong answers of the tracked player in every game
        Common::GameLevel level;
        std::vector<std::string> expected; // one title per won game, in order
    } cases[] = {
        {"wrong only in yellow",
         {Common::COLOR_YELLOW},
         Common::GAME_LEVEL_CULTO,
         {"Marlovan", "Travisol", "Quelbrino", "Ocretti", "Bandurel", "Normalote No Existis", "Subiendo Al Podio"}},
        {"never wrong",
         {},
         Common::GAME_LEVEL_SABIO,
         {"Omnisaber", "Marlovan", "Fermanzo", "Travisol", "Quelbrino", "Ocretti", "Bandurel", "Dificilongo No Existis",
          "Subiendo Al Podio"}},
        {"wrong in every category",
         {C::COLOR_GREEN, C::COLOR_YELLOW, C::COLOR_BLUE, C::COLOR_PINK, C::COLOR_BROWN, C::COLOR_ORANGE},
         Common::GAME_LEVEL_ASTUTO,
         {"Facilongo No Existis", "Subiendo Al Podio"}},
    };
    for (const Case& c : cases) {
        SetUp();
        manager()->init();
        // One game more than there are titles: with seven expected, the eighth win must add
        // nothing. The list is read after the loop, so it also has to survive each init.
        for (size_t game = 0; game < c.expected.size() + 1; ++game) {
            manager()->init(); // the main menu between games
            winAgainstComputer(c.level, c.missed);
        }
        std::vector<std::string> got = awarded();
        EXPECT_EQ(got, c.expected) << c.what;
    }
}

TEST_F(AchievementsTest, TurnTitlesGoOnlyToTheTrackedPlayersOwnTurns) {
    manager()->init();
    addPlayer("ANA");
    addPlayer("Culto", true, Common::GAME_LEVEL_CULTO);
    turn("Culto");
    // This event carries no name and the time-out only a colour, so the manager can tell whose
    // play it is only from the turn started before.
    right();
    star("Culto", C::COLOR_BLUE);
    timeout(C::COLOR_BLUE);
    EXPECT_TRUE(awarded().empty()) << "a computer's play earns nothing";
    turn("ANA");
    right();
    star("ANA", C::COLOR_BLUE);
    timeout(C::COLOR_PINK);
    EXPECT_EQ(awarded(), (std::vector<std::string>{"Tu Primera Vez", "Estrellado", "Se Te Escapo La Tortuga"}));
    // Pink ran out in ANA's own turn and counts like a wrong answer; blue ran out only in the
    // computer's turn.
    EXPECT_FALSE(manager()->isUnbeaten(C::COLOR_PINK));
    EXPECT_TRUE(manager()->isUnbeaten(C::COLOR_BLUE)) << "the computer's time-out cleared nothing";
    right(); // already earned: nothing new
    EXPECT_EQ(awarded().size(), 3u);
}

TEST_F(AchievementsTest, InAMultiPlayerGameThePlayerOneIsTheFirstHumanAdded) {
    manager()->init();
    addPlayer("ANA");
    addPlayer("BEN");
    addPlayer("CARLA");
    EXPECT_EQ(manager()->getPlayerName(), "ANA");
    turn("BEN");
    wrong(C::COLOR_GREEN);
    right();
    EXPECT_TRUE(awarded().empty());
    EXPECT_TRUE(manager()->isUnbeaten(C::COLOR_GREEN)) << "another human's wrong answer clears nothing";
    turn("ANA");
    won("ANA");
    // BEN's miss in green must not count against ANA, who has no wrong answer of her own and so
    // gets the title for a flawless game.
    EXPECT_EQ(awarded(), std::vector<std::string>{"Omnisaber"});
}

TEST_F(AchievementsTest, AnAllHumanGameNeverEarnsALevelTitleLeftFromAnEarlierGame) {
    // Every category title is earned already, so a win falls through to the level titles.
    std::string file;
    // Parsing a text with all titles at 0 gives a map that has every title as a key, which the
    // loop below then marks.
    for (const auto& a : Achievements::LIST) file += std::string(a.title) + "=0\n";
    WinClapFile::Flags flags = WinClapFile::parse(file);
    for (auto& [title, earned] : flags)
        earned = title == "Omnisaber" || Achievements::categoryTitle(C::COLOR_GREEN) == title || title == "Fermanzo" ||
                 title == "Travisol" || title == "Quelbrino" || title == "Ocretti" || title == "Bandurel";
    // Written before init, which is when the manager reads the file.
    writeFile(WinClapFile::serialize(flags));
    manager()->init();
    // A game against Culto that the computer wins, then an all-human game without the main menu between.
    addPlayer("ANA");
    addPlayer("Culto", true, Common::GAME_LEVEL_CULTO);
    turn("Culto");
    won("Culto");
    EXPECT_TRUE(manager()->hasComputerOpponent());
    // The first player added after a finished game starts a new line-up, so the computer of the
    // last game must be forgotten without an init in between.
    addPlayer("ANA");
    addPlayer("BEN");
    EXPECT_FALSE(manager()->hasComputerOpponent());
    turn("ANA");
    won("ANA");
    // Had the level of the earlier game remained, this win would have earned "Normalote No
    // Existis" instead.
    EXPECT_EQ(awarded(), std::vector<std::string>{"Subiendo Al Podio"});
}

TEST_F(AchievementsTest, AResumedGameTracksTheFirstLoadedHumanAndTakesTheTurnFromTheLoadedGame) {
    manager()->init();
    // A game in which ANA was on turn when the player left.
    addPlayer("ANA");
    addPlayer("Culto", true, Common::GAME_LEVEL_SABIO);
    turn("ANA");
    ASSERT_TRUE(manager()->getIsPlayerTurn());
    // Resuming another save: the computer first, then two humans; BEN is player one of this save.
    Player npc, ben, ana;
    npc.setName("Astuto");
    npc.isNPC(true);
    npc.setNPCLevel(Common::GAME_LEVEL_ASTUTO);
    ben.setName("BEN");
    ana.setName("ANA");
    // The order of these calls is the order in the save. The computer is skipped as a candidate
    // but sets the level, BEN becomes the tracked player, and ANA must not take over although she
    // was tracked in the game before.
    WinClapManager::checkPlayer(&npc);
    WinClapManager::checkPlayer(&ben);
    WinClapManager::checkPlayer(&ana);
    EXPECT_EQ(manager()->getPlayerName(), "BEN");
    EXPECT_EQ(manager()->getNpcLevel(), Common::GAME_LEVEL_ASTUTO);
    EXPECT_FALSE(manager()->getIsPlayerTurn()) << "no stale turn from the game before";
    // The save stopped at a question for BEN: the resumed game asks it without a turn start.
    post(Common::EVENT_QUESTION_SHOWN, {{"name", "BEN"}});
    timeout(C::COLOR_ORANGE);
    EXPECT_EQ(awarded(), std::vector<std::string>{"Se Te Escapo La Tortuga"});
    // The category choice names ANA, which ends BEN's turn. The right answer after it would
    // otherwise earn "Tu Primera Vez" as a second title.
    post(Common::EVENT_CHOOSE_CATEGORY, {{"name", "ANA"}});
    right();
    EXPECT_EQ(awarded().size(), 1u);
}

TEST_F(AchievementsTest, ResumingThroughTheGameUsesTheInstalledPlayerCheck) {
    Common::ByteBuffer buffer;
    buffer.write(0u); // side panels: players 0 and 1, no token flags
    buffer.write(1u);
    buffer.write(0u);
    {
        // The inner scope destroys the source game before the resumed one exists, leaving the
        // buffer as the only link between them.
        Game game;
        game.addPlayer("Sabio", Common::COLOR_PINK, true, Common::GAME_LEVEL_SABIO);
        game.addPlayer("BEN", Common::COLOR_BLUE, false, Common::GAME_LEVEL_ASTUTO);
        game.isMultiPlayer(true);
        game.dump(&buffer);
    }
    // Back to the start, so that load reads the panel numbers written first and then the dumped
    // game.
    buffer.rewind();
    // Initialised after the source game is gone but before load, the step that has to report the
    // players to the manager.
    manager()->init();
    Game resumed;
    ASSERT_TRUE(resumed.load(&buffer)) << resumed.lastLoadProblem();
    EXPECT_EQ(manager()->getPlayerName(), "BEN");
    EXPECT_TRUE(manager()->hasComputerOpponent());
    EXPECT_EQ(manager()->getNpcLevel(), Common::GAME_LEVEL_SABIO);
    // The loaded game announced the computer's turn (it was first): not the tracked player's.
    EXPECT_FALSE(manager()->getIsPlayerTurn());
}

TEST_F(AchievementsTest, AwardsAskTheRewardServiceAndNeverWaitForIt) {
    std::vector<std::string> shown;
    Java_com_winclap_WinClapHelper_setJVM("com/winclap/WinClapHelper");
    Host::HostBridge::getInstance()->registerMethod("com/winclap/WinClapHelper", "loadAndShowReward",
                                                    "(Ljava/lang/String;)V", [&](const Host::Args& a) {
                                                        shown.push_back(std::get<std::string>(a[0]));
                                                        return Host::Value{};
                                                    });
    manager()->init();
    addPlayer("ANA");
    turn("ANA");
    right();
    star("ANA", C::COLOR_GREEN);
    EXPECT_EQ(shown, (std::vector<std::string>{"Tu Primera Vez", "Estrellado"}));
    // Both titles were awarded while neither request had been answered, so the second did not wait
    // for the first.
    EXPECT_EQ(Host::HostBridge::getInstance()->requestsInFlight(), 2u);
    Java_com_winclap_WinClapHelper_rewardShowed();
    Java_com_winclap_WinClapHelper_rewardShowed();
    // The two answers are taken in here; each one settles one request, which brings the count from
    // 2 to 0.
    Host::HostBridge::getInstance()->drainResults();
    EXPECT_EQ(Host::HostBridge::getInstance()->requestsInFlight(), 0u);
}

TEST_F(AchievementsTest, ThePanelListsAllFourteenWithWhatEarnsThemAndWhetherEarned) {
    writeFile("Omnisaber=1\nEstrellado=1\n");
    manager()->init();
    std::vector<std::string> lines = manager()->panelLines();
    // The panel has one line per title and two more: the summary in front and one line after the
    // list.
    ASSERT_EQ(lines.size(), 2u + Achievements::ACHIEVEMENT_COUNT);
    EXPECT_EQ(lines.front(), "Logros obtenidos: 2 de 14.");
    size_t earned = 0, pending = 0;
    for (size_t i = 1; i <= Achievements::ACHIEVEMENT_COUNT; ++i) {
        const std::string& l = lines[i];
        // Searching backwards from position 0 can match only at the start of the line, so this
        // means "begins with the title" and fixes the order of the list.
        EXPECT_EQ(l.rfind(Achievements::LIST[i - 1].title, 0), 0u) << l;
        earned += l.find("(obtenido)") != std::string::npos;
        pending += l.find("(pendiente)") != std::string::npos;
    }
    EXPECT_EQ(earned, 2u);
    EXPECT_EQ(pending, 12u);
    EXPECT_NE(lines[4].find("Omnisaber (obtenido): Ganar una partida"), std::string::npos);
}

} // namespace
