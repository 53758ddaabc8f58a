/*
 * Counts a participant's answers and turns the participant into two stored forms: a short
 * statistics text and a record inside a saved game. The text carries the two running totals, while
 * the record carries every field and ends with the pin's own record. dump and load must keep the
 * same field order, because load checks only for a short record, the level and the pin.
 */
#include "rules/Player.h"

#include <cerrno>
#include <cstdlib>

Player::Player()
    : npc(false), played(false), needsToAnswer(false), npcLevel(Common::GAME_LEVEL_ASTUTO), rightTotal(0),
      answeredTotal(0), rightAnswers(0) {}

// setScore can preload both totals from stored text, but it leaves rightAnswers alone, so that
// counter starts at 0 or at the value load restored.
void Player::updateScore(bool right) {
    ++answeredTotal;
    if (right) {
        ++rightTotal;
        ++rightAnswers;
    }
}

std::string Player::getScore() const { return std::to_string(answeredTotal) + " " + std::to_string(rightTotal); }

namespace {
// One unsigned decimal number at text, skipping leading spaces; false when there is none.
bool readNumber(const char*& text, unsigned long long& value) {
    while (*text == ' ' || *text == '\t') ++text;
    // strtoull accepts a sign and would turn "-1" into a huge count, so a digit is required first.
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    unsigned long long parsed = std::strtoull(text, &end, 10);
    if (errno == ERANGE) return false;
    value = parsed;
    text = end;
    return true;
}
} // namespace

void Player::setScore(const std::string& score) {
    const char* text = score.c_str();
    unsigned long long answered = 0, right = 0;
    // "12 7" gives 12 answers and 7 right; "12" alone replaces the answers and keeps rightTotal.
    if (!readNumber(text, answered)) return;
    answeredTotal = answered;
    if (readNumber(text, right)) rightTotal = right;
}

float Player::getScoreRatio() const {
    if (answeredTotal == 0) return 0.0f;
    return static_cast<float>(rightTotal) / static_cast<float>(answeredTotal);
}

void Player::dump(Common::ByteBuffer* buffer) const {
    buffer->write(npc);
    buffer->write(played);
    buffer->write(static_cast<unsigned int>(npcLevel));
    buffer->write(name);
    buffer->write(rightTotal);
    buffer->write(answeredTotal);
    buffer->write(rightAnswers);
    buffer->write(needsToAnswer);
    pin.dump(buffer);
}

bool Player::load(Common::ByteBuffer* buffer) {
    Player loaded;
    unsigned int level = 0;
    buffer->read(loaded.npc);
    buffer->read(loaded.played);
    buffer->read(level);
    buffer->read(loaded.name);
    buffer->read(loaded.rightTotal);
    buffer->read(loaded.answeredTotal);
    buffer->read(loaded.rightAnswers);
    buffer->read(loaded.needsToAnswer);
    // The level is checked as a plain number before it is cast to the enum.
    if (buffer->failed() || level > Common::GAME_LEVEL_SABIO) return false;
    if (!loaded.pin.load(buffer)) return false;
    loaded.npcLevel = static_cast<Common::GameLevel>(level);
    *this = loaded;
    return true;
}
