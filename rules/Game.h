#pragma once
// The turn engine of one game. It owns the players, the board and the die, takes every rule decision
// and credits coins. It is driven only through the event bus: screens post requests (roll, answer,
// choice made, animation over) and the engine answers with announcements, never waiting in between.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ByteBuffer.h"
#include "foundation/EventManager.h"
#include "foundation/EventSubscription.h"
#include "online/NetState.h"
#include "questions/QuizManager.h"
#include "rules/Board.h"
#include "rules/Dice.h"
#include "rules/Player.h"

class Game : public EventManager::EventHandlerIF {
public:
    static constexpr unsigned int MAX_PLAYERS = 6;
    // Seconds of answer time. A right answer on a star square wins its star within the first
    // STAR_WINDOW_SECONDS, that is up to PRIZE_SECONDS ticks; the clock's tick-tock starts
    // TICK_TOCK_SECONDS before the end.
    static constexpr unsigned int ANSWER_SECONDS = 30;
    static constexpr unsigned int STAR_WINDOW_SECONDS = 15;
    static constexpr unsigned int PRIZE_SECONDS = STAR_WINDOW_SECONDS - 1;
    static constexpr unsigned int TICK_TOCK_SECONDS = 5;
    // Squares a pin moves on without a roll after a right answer (or a robbery).
    static constexpr unsigned int BONUS_MOVE_SQUARES = 5;

    // Coins player one earns: a right answer, a star, a lap star, a robbery that takes a star or one
    // that cannot (the robber holds it already); and for the end of a game, by player one (by the last
    // star or by a lap) or by anyone else.
    static constexpr unsigned long long COINS_RIGHT_ANSWER = 1;
    static constexpr unsigned long long COINS_STAR = 4;
    static constexpr unsigned long long COINS_LAP_STAR = 3;
    static constexpr unsigned long long COINS_ROBBERY = 5;
    static constexpr unsigned long long COINS_EMPTY_ROBBERY = 2;
    static constexpr unsigned long long COINS_WIN = 10;
    static constexpr unsigned long long COINS_WIN_BY_LAP = 13;
    static constexpr unsigned long long COINS_GAME_LOST = 5;

    // Called for every player of a resumed game (the achievements fill it in); none by default.
    using PlayerCheck = void (*)(Player*);
    static void setPlayerCheck(PlayerCheck check);

    Game();
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void addPlayer(const char* name, Common::Color color, bool npc, Common::GameLevel level);
    // True in a multi-player game, which has no starting roll-off.
    void isMultiPlayer(bool multi) { started = multi; }
    bool didGameStart() const { return started; }
    void isOnlineGame(bool value) { online = value; }
    void setLevel(Common::GameLevel value) { level = value; }
    std::string getCurrentPlayer() const;

    void playDice();
    void playTurn(unsigned int steps, unsigned int dieValue);
    void playerMoved(NetState::EvAnswer* record);
    void show(Common::Color color, int id, int prio);
    void answer(unsigned int index);
    void nextPlayer();
    unsigned int canRobPrize();
    Player* getRobPlayer(Common::Color color);
    bool roundComplete(unsigned int from, unsigned int count);
    bool checkWinner();
    void incrementVC(unsigned long long amount);
    void updateRatio();

    void handle(Common::Event event, EventPayload& payload) override;

    void dump(Common::ByteBuffer* buffer) const;
    // Reads a saved game (from the first side panel on) and re-announces it. A short or impossible
    // record is refused as a whole: false, nothing announced, the game left as it was, and
    // lastLoadProblem() says what was wrong.
    bool load(Common::ByteBuffer* buffer);
    // The two halves of load: read() takes the record over without posting anything (false and
    // lastLoadProblem() as above); announce() then posts the players, their stars and the turn to the
    // screens, as load does after a good read.
    bool read(Common::ByteBuffer* buffer);
    void announce();
    const std::string& lastLoadProblem() const { return loadProblem; }

    // State, for the screens' bookkeeping, the tools and the tests.
    const std::vector<std::unique_ptr<Player>>& getPlayers() const { return players; }
    size_t getCurrentIndex() const { return current; }
    unsigned int getElapsed() const { return elapsed; }
    unsigned int getLapRemainder() const { return lapRemainder; }
    bool isAwaitingAnswer() const { return awaitingAnswer; }
    bool getLastAnswerRight() const { return lastAnswerRight; }
    bool isOnlineGame() const { return online; }
    bool isGameOver() const { return gameOver; }
    bool isChoicePending() const { return pendingChoice != Choice::None; }
    const QuizManager::QuizQuestion* getQuestion() const { return question; }
    const Dice& getDice() const { return dice; }

private:
    void normalise();
    Player* currentPlayer();
    bool isPlayerOne(const Player* player) const;
    void rollOffStep();
    void lapStep();
    void lapPrizeChosen(Common::Color color);
    void finishLap();
    void robbery(Common::Color color);
    void timerStep();
    void passAfterMissingQuestion(Common::Color color);
    void winByLap(unsigned int missing);
    void gameWon(Player* winner, unsigned long long coins, unsigned int wonCount, const unsigned int* colors);
    // Posts EVENT_PLAYER_ADDED for a player, with the side-panel and has-played flags of a resumed game,
    // then (when restoring) EVENT_PRIZE_RESTORED for each star the player holds.
    void announcePlayer(const Player& player, bool hasPlayed, bool leftSide, bool rightSide, bool restoreStars);

    std::vector<std::unique_ptr<Player>> players;
    size_t current;
    std::map<unsigned int, size_t> rollOff;
    Board board;
    Dice dice;
    QuizManager::QuizQuestion* question;
    Common::GameLevel level;
    unsigned int elapsed;
    unsigned int lapRemainder;
    bool awaitingAnswer;
    bool lastAnswerRight;
    bool started;
    bool online;
    // Set once EVENT_GAME_WON has gone out: the engine then takes no further request.
    bool gameOver;
    // The choice the engine has asked for and not yet been given: a lap star or a star to rob.
    // A choice that arrives when none is pending (a stray click, a second one) is ignored.
    enum class Choice { None, LapPrize, Robbery };
    Choice pendingChoice = Choice::None;
    std::string loadProblem;
    // The side panels and has-played flags of the last record read, for announce().
    unsigned int loadedFirstPanel = 0;
    unsigned int loadedSecondPanel = 0;
    std::vector<bool> loadedTokenPlayed;
    EventSubscription requests;
};
