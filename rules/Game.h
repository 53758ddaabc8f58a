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
#include "online/NetState.h"
#include "questions/QuizManager.h"
#include "rules/Board.h"
#include "rules/Dice.h"
#include "rules/Player.h"

class Game : public EventManager::EventHandlerIF {
public:
    static constexpr unsigned int MAX_PLAYERS = 6;
    // Seconds of answer time, and the last second at which a right answer on a star square wins it.
    static constexpr unsigned int ANSWER_SECONDS = 30;
    static constexpr unsigned int PRIZE_SECONDS = 14;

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

    void handle(Common::Event event, std::map<std::string, const void*>& payload) override;

    void dump(Common::ByteBuffer* buffer) const;
    // Reads a saved game (from the first side panel on) and re-announces it. A short or impossible
    // record is refused as a whole: false, nothing announced, the game left as it was, and
    // lastLoadProblem() says what was wrong.
    bool load(Common::ByteBuffer* buffer);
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
};
