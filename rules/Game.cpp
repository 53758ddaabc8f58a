/*
 * Runs the rules of a game as a state machine driven by events: handle takes each request, changes
 * the players, dice and turn, and posts announcements that later requests follow up. A normal turn
 * goes from a roll through playTurn, playerMoved and show to answer or timerStep, after which
 * nextPlayer passes on or grants a robbery or a bonus move. Fields shared by these steps, such as
 * current, question, lapRemainder and pendingChoice, decide what the next request means. dump and
 * read save and restore that state, and announce sets a restored game going again.
 */
#include "rules/Game.h"

#include <limits>

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/Utf8.h"
#include "account/Coins.h"
#include "rules/ComputerPlayer.h"
#include "rules/GamePayload.h"

namespace {
constexpr Common::Event REQUESTS[] = {
    Common::EVENT_MOVE_DONE,         Common::EVENT_FEEDBACK_DONE,    Common::EVENT_ADD_PLAYER,
    Common::EVENT_CATEGORY_CHOSEN,   Common::EVENT_ROLL_REQUEST,     Common::EVENT_ANSWER_GIVEN,
    Common::EVENT_TIMER_TICK,        Common::EVENT_LAP_PRIZE_CHOSEN, Common::EVENT_DICE_SHOWN,
    Common::EVENT_LAP_PRIZE_SHOWN,   Common::EVENT_ROBBERY_CHOSEN,   Common::EVENT_ROBBERY_SHOWN,
};

// Moves are at most six squares: a lap started from the start square itself leaves all six to go.
constexpr unsigned int MAX_LAP_REMAINDER = 6;

Game::PlayerCheck g_playerCheck = nullptr;

void post(Common::Event event) { EventManager::getInstance()->notify(event); }
void post(Common::Event event, EventPayload& payload) { EventManager::getInstance()->notify(event, payload); }

// Posts an announcement that names only the player concerned.
void postNamed(Common::Event event, const std::string& name) {
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name.c_str());
    post(event, payload);
}

// Saturates instead of wrapping: a damaged stored value read as the largest number must not turn a
// credit into a near-empty balance.
void addCounter(const char* key, unsigned long long amount) {
    const unsigned long long now = Common::getUserU64(key, 0);
    const unsigned long long limit = std::numeric_limits<unsigned long long>::max();
    // The room left is compared with amount before adding, so the sum cannot wrap: with now at the
    // largest value the room is 0 and the counter stays where it is.
    Common::setUserU64(key, amount > limit - now ? limit : now + amount);
}
} // namespace

void Game::setPlayerCheck(PlayerCheck check) { g_playerCheck = check; }

Game::Game()
    : current(0), question(nullptr), level(Common::GAME_LEVEL_ASTUTO), elapsed(0), lapRemainder(0),
      awaitingAnswer(false), lastAnswerRight(false), started(false), online(false), gameOver(false),
      requests(this, REQUESTS) {}

Game::~Game() = default;

// --- players and turn order -------------------------------------------------------------------------

void Game::normalise() {
    // The steps that end a turn only increment current, so it may equal the player count until the
    // player is needed; with three players, 3 becomes 0 here.
    if (current >= players.size()) current = 0;
}

Player* Game::currentPlayer() {
    if (players.empty()) return nullptr;
    normalise();
    return players[current].get();
}

// Player one is whoever sits at index 0. The stored answer ratio and the coins for stars and right
// answers go by that seat, so the order of players must not change during a game.
bool Game::isPlayerOne(const Player* player) const { return !players.empty() && players[0].get() == player; }

std::string Game::getCurrentPlayer() const {
    if (players.empty()) return std::string();
    return players[current < players.size() ? current : 0]->getName();
}

void Game::addPlayer(const char* name, Common::Color color, bool npc, Common::GameLevel npcLevel) {
    if (players.size() >= MAX_PLAYERS) {
        Log::print("Game: a seventh player (%s) is refused; a game has at most six", name ? name : "");
        return;
    }
    auto player = std::make_unique<Player>();
    player->setName(name ? name : "");
    player->getPin().setColor(color);
    player->getPin().setPosition(Board::getStartPosition());
    player->isNPC(npc);
    player->setNPCLevel(npcLevel);
    // The first player carries the answer ratio over from earlier games; updateRatio writes it
    // back when a game is won.
    if (players.empty()) player->setScore(Settings::getInstance()->getString("AnswerRatio", ""));
    players.push_back(std::move(player));
    current = 0;
    announcePlayer(*players.back(), false, false, false, false);
}

void Game::announcePlayer(const Player& p, bool hasPlayed, bool leftSide, bool rightSide, bool restoreStars) {
    const std::string name = p.getName();
    const Common::Color pinColor = p.getPin().getColor();
    const unsigned int position = p.getPin().getPosition();
    const bool npc = p.isNPC();
    const float probability = ComputerPlayer::levelProbability(p.getNPCLevel());
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name.c_str());
    Payload::set(payload, Payload::COLOR, pinColor);
    Payload::set(payload, Payload::POSITION, position);
    Payload::set(payload, Payload::NPC, npc);
    Payload::set(payload, Payload::NPC_PROBABILITY, probability);
    if (hasPlayed) Payload::set(payload, Payload::HAS_PLAYED);
    if (leftSide) Payload::set(payload, Payload::LEFT_SIDE);
    if (rightSide) Payload::set(payload, Payload::RIGHT_SIDE);
    post(Common::EVENT_PLAYER_ADDED, payload);
    if (!restoreStars) return;
    // The same payload, each star in turn as its colour.
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
        const Common::Color star = static_cast<Common::Color>(c);
        if (!p.getPin().hasPrize(star)) continue;
        // This overwrites the pin colour in the payload, so the stars can only follow once
        // EVENT_PLAYER_ADDED has gone out.
        Payload::set(payload, Payload::COLOR, star);
        post(Common::EVENT_PRIZE_RESTORED, payload);
    }
}

// --- the starting roll-off --------------------------------------------------------------------------

void Game::playDice() {
    if (players.empty()) return;
    normalise();
    // Values are unique; with at most six players this always ends.
    do {
        dice.roll();
    } while (rollOff.count(dice.getValue()) && rollOff.size() < MAX_PLAYERS);
    dice.incRolls();
    // Keyed by die value, so that rollOffStep can pick the starter from the sorted rolls. current
    // then moves on and reaches the player count after the last player's roll.
    rollOff[dice.getValue()] = current;
    const std::string name = players[current]->getName();
    ++current;
    const unsigned int number = dice.getValue();
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name.c_str());
    Payload::set(payload, Payload::NUMBER, number);
    post(Common::EVENT_DICE_ROLLED, payload);
}

void Game::rollOffStep() {
    if (players.empty()) return;
    normalise();
    if (dice.getRolls() >= players.size() && !rollOff.empty()) {
        started = true;
        addCounter("StartedGames", 1);
        // The last key is the highest roll: three players throwing 4, 2 and 6 leave index 2 here,
        // and that player starts. Until all have rolled, current just names the next one to roll.
        current = rollOff.rbegin()->second;
    }
    postNamed(Common::EVENT_TURN_STARTED, players[current]->getName());
}

// --- rolling, moving and laps -----------------------------------------------------------------------

bool Game::roundComplete(unsigned int from, unsigned int count) {
    Player* p = currentPlayer();
    // A player without an answered or timed-out question has no lap to complete, so the first move
    // off the start square is not taken for one.
    if (!p || !p->hasPlayed()) return false;
    const unsigned int start = Board::getStartPosition();
    const unsigned int to = (from + count) % Board::SQUARE_COUNT;
    // A lap counts when the pin passes the start square, not when it stops on it: from 9, a 4
    // leads to 13 and counts, while a 2 leads to 11 and does not. The next move from 11 then
    // counts, through from <= start. Moves that end on 0 to 10 fail the first test.
    return to > start && (to < from || from <= start);
}

// Called twice for a rolled turn. With steps 0 it sets or rolls the die and announces the throw
// without moving the pin; once the dice have been shown, handle calls it again with the die value
// as steps, and the pin moves. Both calls start from the same square, so they cut a lap at the
// same point. A bonus move passes its steps directly and needs one call.
void Game::playTurn(unsigned int steps, unsigned int dieValue) {
    if (players.empty()) return;
    if (steps == 0) {
        if (dieValue != 0) dice.setValue(dieValue);
        else dice.roll();
    }
    unsigned int length = steps == 0 ? dice.getValue() : steps;
    Player* p = currentPlayer();
    PlayerPin& pin = p->getPin();
    const unsigned int from = pin.getPosition();
    // Marks the turn as open, so that announce resumes a saved game at the end of the move instead
    // of with a new roll.
    p->setNeedsToAnswer(true);
    if (roundComplete(from, length)) {
        const unsigned int start = Board::getStartPosition();
        // A move past the start square is split there: from 9 with a 4, the remainder is (9 + 4 +
        // 42 - 11) % 42 = 2 and the first part is (11 + 42 - 9) % 42 = 2. From 11 with a 6 they
        // are 6 and 0. finishLap plays the remainder after the lap star.
        lapRemainder = (from + length + Board::SQUARE_COUNT - start) % Board::SQUARE_COUNT;
        length = (start + Board::SQUARE_COUNT - from) % Board::SQUARE_COUNT;
    }
    const std::string name = p->getName();
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name.c_str());
    Payload::set(payload, Payload::FROM_SQUARE, from);
    Payload::set(payload, Payload::COUNT, length);
    if (steps != 0) {
        pin.setPosition((from + length) % Board::SQUARE_COUNT);
        post(Common::EVENT_PIN_MOVED, payload);
    } else {
        const unsigned int number = dice.getValue();
        Payload::set(payload, Payload::NUMBER, number);
        post(Common::EVENT_DICE_ROLLED, payload);
        // Sent only in the rolling call, so the second call for the same throw does not report it
        // again.
        if (online) NetState::getInstance()->throwDice(number);
    }
}

void Game::lapStep() {
    Player* p = currentPlayer();
    if (!p) return;
    const unsigned int missing = Common::ALL_COLORS_MASK & ~p->getPin().prizeMask();
    // The star that would complete the set ends the game at once: it is neither offered as a
    // choice nor inserted into the pin, which winByLap allows for in its count.
    if (p->getPin().missingPrizes() == 1) {
        winByLap(missing);
        return;
    }
    const std::string name = p->getName();
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name.c_str());
    Payload::set(payload, Payload::COLORS, missing);
    // Set before the event goes out, because handle refuses a lap star unless this choice is
    // pending.
    pendingChoice = Choice::LapPrize;
    post(Common::EVENT_CHOOSE_LAP_PRIZE, payload);
}

void Game::lapPrizeChosen(Common::Color color) {
    Player* p = currentPlayer();
    if (!p) return;
    // A star outside the categories, or one already held, would break the star count.
    if (!Common::isCategory(color) || p->getPin().hasPrize(color)) {
        Log::print("Game: lap star %d refused for %s", static_cast<int>(color), p->getName().c_str());
        return;
    }
    pendingChoice = Choice::None;
    p->getPin().insertPrize(color);
    if (isPlayerOne(p)) incrementVC(COINS_LAP_STAR);
    const std::string name = p->getName();
    EventPayload payload;
    Payload::set(payload, Payload::COLOR, color);
    Payload::set(payload, Payload::NAME, name.c_str());
    post(Common::EVENT_LAP_PRIZE_WON, payload);
    if (online) NetState::getInstance()->selectPrize(color);
}

void Game::finishLap() {
    Player* p = currentPlayer();
    if (!p) return;
    PlayerPin& pin = p->getPin();
    const unsigned int count = lapRemainder;
    // The pin stands on the start square, where playTurn cut the move, so a remainder of 2 takes
    // it from 11 to 13.
    pin.setPosition((pin.getPosition() + count) % Board::SQUARE_COUNT);
    // Must be cleared before EVENT_PIN_MOVED: while a remainder is left, the next EVENT_MOVE_DONE
    // would go to lapStep again instead of to the question.
    lapRemainder = 0;
    post(Common::EVENT_CLOSE_QUIZ);
    if (checkWinner()) return;
    const std::string name = p->getName();
    const unsigned int from = Board::getStartPosition();
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name.c_str());
    Payload::set(payload, Payload::FROM_SQUARE, from);
    Payload::set(payload, Payload::COUNT, count);
    post(Common::EVENT_PIN_MOVED, payload);
}

// --- questions and answers --------------------------------------------------------------------------

void Game::playerMoved(NetState::EvAnswer* record) {
    Player* p = currentPlayer();
    if (!p) return;
    // A record names the exact question by colour, id and priority, so it is shown as it is, and
    // neither the square's colour nor a category choice matters.
    if (record) {
        show(static_cast<Common::Color>(record->color), record->questionId, record->questionPrio);
        return;
    }
    const Common::Color color = board.getColor(p->getPin().getPosition());
    if (color != Common::COLOR_GREY) {
        show(color, -1, -1);
        return;
    }
    postNamed(Common::EVENT_CHOOSE_CATEGORY, p->getName());
}

void Game::show(Common::Color color, int id, int prio) {
    Player* p = currentPlayer();
    if (!p) return;
    elapsed = 0;
    awaitingAnswer = true;
    QuizManager* bank = QuizManager::getInstance();
    question = id < 0 ? bank->getQuestion(color) : bank->getQuestionId(color, id, prio);
    if (!question) {
        passAfterMissingQuestion(color);
        return;
    }
    const std::string name = p->getName();
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name.c_str());
    Payload::set(payload, Payload::QUESTION, *question);
    post(Common::EVENT_QUESTION_SHOWN, payload);
}

// Only damaged databases leave a colour without questions: nothing is shown and the turn passes on as
// after a wrong answer, without counting an answer.
void Game::passAfterMissingQuestion(Common::Color color) {
    Player* p = currentPlayer();
    Log::print("Game: no question of colour %d for %s; the turn passes on", static_cast<int>(color),
               p->getName().c_str());
    awaitingAnswer = false;
    lastAnswerRight = false;
    p->setNeedsToAnswer(false);
    ++current;
    // No question went out, so nextPlayer is called directly instead of on EVENT_FEEDBACK_DONE;
    // with lastAnswerRight false it starts the next player's turn.
    nextPlayer();
}

void Game::timerStep() {
    Player* p = currentPlayer();
    if (!p || !question) return;
    // elapsed counts the timer ticks since show, and each threshold is tested for equality so that
    // its event goes out once per question.
    ++elapsed;
    if (elapsed == STAR_WINDOW_SECONDS && board.isPrize(p->getPin().getPosition()))
        post(Common::EVENT_SOUND_PRIZE_TIME_UP);
    if (elapsed == ANSWER_SECONDS - TICK_TOCK_SECONDS) post(Common::EVENT_SOUND_TICK_TOCK);
    if (elapsed != ANSWER_SECONDS) return;

    awaitingAnswer = false;
    lastAnswerRight = false;
    const Common::Color color = question->getColor();
    if (online)
        NetState::getInstance()->answerQuestion(question->getQuestionId(), question->getQuestionPrio(), color, -1,
                                                false, false);
    EventPayload payload;
    Payload::set(payload, Payload::COLOR, color);
    post(Common::EVENT_ANSWER_TIMEOUT, payload);
    p->hasPlayed(true);
    p->updateScore(false);
    // The question is over: a save taken at this player's next turn must not resume into a question.
    p->setNeedsToAnswer(false);
    ++current;
}

void Game::answer(unsigned int index) {
    Player* p = currentPlayer();
    if (!p || !question) return;
    lastAnswerRight = question->isRight(index);
    p->hasPlayed(true);
    p->setNeedsToAnswer(false);
    p->updateScore(lastAnswerRight);
    const Common::Color color = question->getColor();
    if (online)
        NetState::getInstance()->answerQuestion(question->getQuestionId(), question->getQuestionPrio(), color,
                                                static_cast<int>(index), lastAnswerRight, elapsed > PRIZE_SECONDS);
    if (!lastAnswerRight) {
        EventPayload payload;
        Payload::set(payload, Payload::COLOR, color);
        post(Common::EVENT_ANSWER_WRONG, payload);
        ++current;
        return;
    }
    // A right answer keeps the turn, so the flag cleared above goes up again: a game saved now
    // resumes with this player's move instead of a new roll. After a wrong answer it stays down
    // and current moves on.
    p->setNeedsToAnswer(true);
    PlayerPin& pin = p->getPin();
    // A star needs three things at once: an answer within PRIZE_SECONDS, a star square, and a
    // colour not yet held. If one fails, the answer counts as an ordinary right one, with
    // COINS_RIGHT_ANSWER in place of COINS_STAR for player one.
    if (elapsed <= PRIZE_SECONDS && board.isPrize(pin.getPosition()) && !pin.hasPrize(color)) {
        pin.insertPrize(color);
        if (isPlayerOne(p)) incrementVC(COINS_STAR);
        const std::string name = p->getName();
        EventPayload payload;
        Payload::set(payload, Payload::NAME, name.c_str());
        Payload::set(payload, Payload::COLOR, color);
        post(Common::EVENT_PRIZE_WON, payload);
    } else {
        if (isPlayerOne(p)) incrementVC(COINS_RIGHT_ANSWER);
        post(Common::EVENT_ANSWER_RIGHT);
    }
}

// --- passing on, robberies and the winner -----------------------------------------------------------

void Game::nextPlayer() {
    Player* p = currentPlayer();
    if (!p) return;
    // After a wrong answer or a timeout current has already been advanced, so this is the next
    // player's name; after a right answer it is still the one who answered.
    const std::string name = p->getName();
    post(Common::EVENT_CLOSE_QUIZ);
    if (checkWinner()) return;
    if (!lastAnswerRight) {
        if (online) NetState::getInstance()->sendMove();
        postNamed(Common::EVENT_TURN_STARTED, name);
        return;
    }
    const unsigned int colors = canRobPrize();
    if (colors != 0) {
        // COLORS holds every star on offer, MISSING_COLORS just those the player lacks: if 0b0110
        // is offered and 0b0010 held, missing is 0b0100.
        const unsigned int missing = colors & ~p->getPin().prizeMask();
        EventPayload payload;
        Payload::set(payload, Payload::NAME, name.c_str());
        Payload::set(payload, Payload::COLORS, colors);
        Payload::set(payload, Payload::MISSING_COLORS, missing);
        pendingChoice = Choice::Robbery;
        post(Common::EVENT_CHOOSE_ROBBERY, payload);
        return;
    }
    if (online) NetState::getInstance()->sendMove();
    playTurn(BONUS_MOVE_SQUARES, 0);
}

// Combines the stars of all the other players on the same square, including colours the current
// player already holds. With 0 there is nothing to rob, and nextPlayer goes straight to the bonus
// move.
unsigned int Game::canRobPrize() {
    Player* p = currentPlayer();
    if (!p || !p->hasPlayed()) return 0;
    unsigned int colors = 0;
    for (const auto& other : players)
        if (other.get() != p && other->getPin().getPosition() == p->getPin().getPosition())
            colors |= other->getPin().prizeMask();
    return colors;
}

// Of the other players on the same square who hold the colour, the one with the highest wonPrizes
// is robbed; among holders with 3, 4 and 4 it is the last.
Player* Game::getRobPlayer(Common::Color color) {
    Player* p = currentPlayer();
    if (!p) return nullptr;
    Player* victim = nullptr;
    for (const auto& other : players) {
        if (other.get() == p || other->getPin().getPosition() != p->getPin().getPosition() ||
            !other->getPin().hasPrize(color))
            continue;
        // Later players win ties.
        if (!victim || other->getPin().wonPrizes() >= victim->getPin().wonPrizes()) victim = other.get();
    }
    return victim;
}

void Game::robbery(Common::Color color) {
    Player* robber = currentPlayer();
    if (!robber) return;
    Player* victim = getRobPlayer(color);
    if (!victim) {
        Log::print("Game: nobody on square %u holds colour %d; robbery ignored", robber->getPin().getPosition(),
                   static_cast<int>(color));
        return;
    }
    pendingChoice = Choice::None;
    const std::string from = victim->getName();
    const std::string to = robber->getName();
    EventPayload payload;
    Payload::set(payload, Payload::COLOR, color);
    Payload::set(payload, Payload::FROM_NAME, from.c_str());
    // Stays null unless stealFrom returns true, so listeners can tell the two outcomes apart.
    Payload::set(payload, Payload::TO_NAME, nullptr);
    if (robber->getPin().stealFrom(victim->getPin(), color)) {
        Payload::set(payload, Payload::TO_NAME, to.c_str());
        if (isPlayerOne(robber)) incrementVC(COINS_ROBBERY);
    } else if (isPlayerOne(robber)) {
        incrementVC(COINS_EMPTY_ROBBERY);
    }
    post(Common::EVENT_PRIZE_ROBBED, payload);
    if (online) NetState::getInstance()->robPrize(color);
}

// Announces the win itself when somebody holds every star, so callers must stop the turn on true.
// The coins go to the one stored balance whoever wins: COINS_WIN for player one, COINS_GAME_LOST
// otherwise.
bool Game::checkWinner() {
    for (const auto& player : players) {
        if (!player->getPin().hasEveryPrize()) continue;
        const bool playerOne = isPlayerOne(player.get());
        gameWon(player.get(), playerOne ? COINS_WIN : COINS_GAME_LOST, players[0]->getPin().wonPrizes(), nullptr);
        return true;
    }
    return false;
}

void Game::winByLap(unsigned int missing) {
    Player* winner = currentPlayer();
    const bool playerOne = isPlayerOne(winner);
    // The winning star was never inserted, so it is added to player one's count here: five stars
    // held are reported as six.
    gameWon(winner, playerOne ? COINS_WIN_BY_LAP : COINS_GAME_LOST, players[0]->getPin().wonPrizes() + (playerOne ? 1 : 0), &missing);
}

void Game::gameWon(Player* winner, unsigned long long coins, unsigned int wonCount, const unsigned int* colors) {
    if (online) NetState::getInstance()->sendMove();
    updateRatio();
    incrementVC(coins);
    // Set before EVENT_GAME_WON, so handle drops any request that follows the announcement.
    gameOver = true;
    const Player& one = *players[0];
    const std::string name = winner->getName();
    const unsigned int stolenCount = one.getPin().wonStolenPrizes();
    const unsigned int answerCount = one.getRightAnswers();
    const bool isOne = isPlayerOne(winner);
    EventPayload payload;
    Payload::set(payload, Payload::NAME, name.c_str());
    Payload::set(payload, Payload::STOLEN_COUNT, stolenCount);
    Payload::set(payload, Payload::WON_COUNT, wonCount);
    Payload::set(payload, Payload::ANSWER_COUNT, answerCount);
    Payload::set(payload, Payload::IS_PLAYER_ONE, isOne);
    if (colors) Payload::set(payload, Payload::COLORS, *colors);
    post(Common::EVENT_GAME_WON, payload);
}

void Game::incrementVC(unsigned long long amount) {
    addCounter("VirtualCurrency", amount);
    post(Common::EVENT_VC_CHANGED);
}

void Game::updateRatio() {
    if (players.empty()) return;
    Settings* settings = Settings::getInstance();
    settings->setString("AnswerRatio", players[0]->getScore());
    settings->flush();
}

// --- requests ---------------------------------------------------------------------------------------

void Game::handle(Common::Event event, EventPayload& payload) {
    if (gameOver) return;
    switch (event) {
    case Common::EVENT_MOVE_DONE:
        // A remainder means the pin has stopped on the start square in the middle of a move, so
        // the lap star comes first; the question waits until finishLap has played the rest.
        if (lapRemainder == 0)
            playerMoved(const_cast<NetState::EvAnswer*>(Payload::find(payload, Payload::ANSWER_EVENT)));
        else
            lapStep();
        break;
    case Common::EVENT_FEEDBACK_DONE: nextPlayer(); break;
    case Common::EVENT_ADD_PLAYER: {
        const char* name = Payload::find(payload, Payload::NAME);
        const auto* color = Payload::find(payload, Payload::COLOR);
        if (!name || !color) {
            Log::print("Game: EVENT_ADD_PLAYER without a name or colour is ignored");
            break;
        }
        addPlayer(name, *color, Payload::valueOr(payload, Payload::NPC, false),
                  Payload::valueOr(payload, Payload::NPC_LEVEL, Common::GAME_LEVEL_ASTUTO));
        break;
    }
    case Common::EVENT_CATEGORY_CHOSEN: {
        const auto* color = Payload::find(payload, Payload::COLOR);
        post(Common::EVENT_CLOSE_QUIZ);
        show(color ? *color : Common::COLOR_GREY, -1, -1);
        break;
    }
    case Common::EVENT_ROLL_REQUEST: {
        if (!started) {
            playDice();
            break;
        }
        const auto* remote = Payload::find(payload, Payload::REMOTE_VALUE);
        // A value from another device is only a die value if it is one.
        if (remote && (*remote < 1 || *remote > 6)) {
            Log::print("Game: remote die value %u refused", *remote);
            break;
        }
        // 0 tells playTurn that no value was supplied and that it must roll.
        playTurn(0, remote ? *remote : 0);
        break;
    }
    case Common::EVENT_ANSWER_GIVEN: {
        const auto* index = Payload::find(payload, Payload::INDEX);
        if (!awaitingAnswer || !question || !index) break;
        // Cleared first, so a second answer to the same question is dropped and the timer no
        // longer counts.
        awaitingAnswer = false;
        post(Common::EVENT_SOUND_TICK_TOCK_END);
        answer(*index);
        break;
    }
    case Common::EVENT_TIMER_TICK:
        if (awaitingAnswer) timerStep();
        break;
    case Common::EVENT_LAP_PRIZE_CHOSEN:
        if (pendingChoice != Choice::LapPrize) {
            Log::print("Game: a lap star chosen when none was offered is ignored");
            break;
        }
        if (const auto* color = Payload::find(payload, Payload::COLOR)) lapPrizeChosen(*color);
        break;
    case Common::EVENT_DICE_SHOWN:
        // The same event ends both kinds of roll: in the roll-off it moves on to the next player
        // or starts the game, afterwards it makes the move for the value just shown.
        if (!started) rollOffStep();
        else playTurn(dice.getValue(), 0);
        break;
    case Common::EVENT_LAP_PRIZE_SHOWN: finishLap(); break;
    case Common::EVENT_ROBBERY_CHOSEN:
        if (pendingChoice != Choice::Robbery) {
            Log::print("Game: a star to rob chosen when no robbery was offered is ignored");
            break;
        }
        if (const auto* color = Payload::find(payload, Payload::COLOR)) robbery(*color);
        break;
    case Common::EVENT_ROBBERY_SHOWN:
        post(Common::EVENT_CLOSE_QUIZ);
        if (online) NetState::getInstance()->sendMove();
        if (checkWinner()) break;
        // A robbery does not end the turn; the bonus move that nextPlayer put off for it follows
        // now.
        playTurn(BONUS_MOVE_SQUARES, 0);
        break;
    default: break;
    }
}

// --- saved games ------------------------------------------------------------------------------------

namespace {
// A player no game can produce, next to those loaded before it; refused like any damaged save.
const char* impossiblePlayer(const Player& p, const std::vector<std::unique_ptr<Player>>& before) {
    if (p.getRightTotal() > p.getAnsweredTotal()) return "has more right answers than answers";
    if (!Utf8::isValid(p.getName())) return "has a name that is not valid UTF-8";
    for (const auto& other : before)
        if (other->getPin().getColor() == p.getPin().getColor()) return "has the colour of another player";
    return nullptr;
}
} // namespace

// The order of these writes is the save format and must match read. read expects the two side
// panels and the token flags in front of this block, so they have to be in the buffer before it.
// The question on show is not written.
void Game::dump(Common::ByteBuffer* buffer) const {
    const unsigned int count = static_cast<unsigned int>(players.size());
    buffer->write(static_cast<unsigned int>(level));
    buffer->write(count);
    buffer->write(elapsed);
    buffer->write(lapRemainder);
    buffer->write(awaitingAnswer);
    buffer->write(lastAnswerRight);
    buffer->write(started);
    buffer->write(static_cast<unsigned int>(current < players.size() ? current : players.size()));
    for (const auto& player : players) player->dump(buffer);
}

// Reads everything into locals and replaces the game only once the whole record has passed, so a
// refused save leaves this game as it was, apart from loadProblem, which says why.
bool Game::read(Common::ByteBuffer* buffer) {
    loadProblem.clear();
    auto refuse = [this](std::string problem) {
        loadProblem = std::move(problem);
        return false;
    };

    unsigned int firstPanel = 0, secondPanel = 0, tokenCount = 0;
    buffer->read(firstPanel);
    buffer->read(secondPanel);
    buffer->read(tokenCount);
    if (buffer->failed()) return refuse("the side panels are cut short");
    if (tokenCount > MAX_PLAYERS) return refuse("impossible token count " + std::to_string(tokenCount));
    std::vector<bool> tokenPlayed(tokenCount);
    for (unsigned int i = 0; i < tokenCount; ++i) {
        bool played = false;
        buffer->read(played);
        tokenPlayed[i] = played;
    }

    unsigned int savedLevel = 0, count = 0, savedElapsed = 0, savedLap = 0, savedCurrent = 0;
    bool savedAwaiting = false, savedRight = false, savedStarted = false;
    buffer->read(savedLevel);
    buffer->read(count);
    buffer->read(savedElapsed);
    buffer->read(savedLap);
    buffer->read(savedAwaiting);
    buffer->read(savedRight);
    buffer->read(savedStarted);
    buffer->read(savedCurrent);
    if (buffer->failed()) return refuse("the game state is cut short");
    if (count == 0 || count > MAX_PLAYERS) return refuse("impossible player count " + std::to_string(count));
    if (savedLap > MAX_LAP_REMAINDER) return refuse("impossible lap remainder " + std::to_string(savedLap));

    std::vector<std::unique_ptr<Player>> loaded;
    for (unsigned int i = 0; i < count; ++i) {
        auto player = std::make_unique<Player>();
        if (!player->load(buffer))
            return refuse("player " + std::to_string(i + 1) + " of " + std::to_string(count) +
                          (buffer->failed() ? " is cut short" : " is impossible"));
        if (const char* why = impossiblePlayer(*player, loaded))
            return refuse("player " + std::to_string(i + 1) + " of " + std::to_string(count) + " " + why);
        loaded.push_back(std::move(player));
    }

    // The record is whole: take it over.
    players = std::move(loaded);
    level = static_cast<Common::GameLevel>(savedLevel);
    elapsed = savedElapsed;
    lapRemainder = savedLap;
    awaitingAnswer = savedAwaiting;
    lastAnswerRight = savedRight;
    started = savedStarted;
    // An index at or past the end becomes count, which normalise turns into player 0.
    current = savedCurrent < count ? savedCurrent : count;
    question = nullptr;
    gameOver = false;
    // A lap star still owed can be offered again: lapRemainder is restored, so an EVENT_MOVE_DONE
    // posted by announce leads to lapStep, which sets this anew.
    pendingChoice = Choice::None;
    rollOff.clear();
    for (auto& player : players)
        if (g_playerCheck) g_playerCheck(player.get());
    loadedFirstPanel = firstPanel;
    loadedSecondPanel = secondPanel;
    loadedTokenPlayed = std::move(tokenPlayed);
    return true;
}

void Game::announce() {
    if (players.empty()) return;
    for (size_t i = 0; i < players.size(); ++i) {
        // There may be fewer token flags than players; those without one are announced as not
        // having played.
        const bool hasPlayed = i < loadedTokenPlayed.size() && loadedTokenPlayed[i];
        const bool left = i == loadedFirstPanel;
        announcePlayer(*players[i], hasPlayed, left, !left && i == loadedSecondPanel, true);
    }
    Player* onTurn = currentPlayer();
    // The flag marks a turn that is under way, so it goes on as if the pin had just arrived, and a
    // question, a category choice or a lap star follows. Otherwise the player's turn is announced
    // from its start.
    if (onTurn->getNeedsToAnswer()) post(Common::EVENT_MOVE_DONE);
    else postNamed(Common::EVENT_TURN_STARTED, onTurn->getName());
}

bool Game::load(Common::ByteBuffer* buffer) {
    if (!read(buffer)) return false;
    announce();
    return true;
}

