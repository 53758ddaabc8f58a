/*
 * Tracks the stars a pin holds and the counters around them, and stores them in a save. prizeCount
 * must equal the number of set flags: insertPrize and stealFrom change both together, and load
 * refuses a record where they differ. load reads into locals and assigns the members after the
 * last check.
 */
#include "rules/PlayerPin.h"

#include "rules/Board.h"

PlayerPin::PlayerPin()
    : prizes{}, color(Common::COLOR_GREEN), position(Board::getStartPosition()), prizeCount(0), stolenCount(0),
      wonCount(0) {}

void PlayerPin::insertPrize(Common::Color c) {
    if (!Common::isCategory(c)) return;
    prizes[c] = true;
    ++prizeCount;
    ++wonCount;
}

bool PlayerPin::hasPrize(Common::Color c) const { return Common::isCategory(c) && prizes[c]; }

// The victim loses the star in either case and stolenCount rises in either case; wonCount and this
// pin's prizeCount rise only through insertPrize, when the colour was missing here.
bool PlayerPin::stealFrom(PlayerPin& victim, Common::Color c) {
    if (!Common::isCategory(c)) return false;
    victim.prizes[c] = false;
    --victim.prizeCount;
    ++stolenCount;
    if (hasPrize(c)) return false;
    insertPrize(c);
    return true;
}

// Holding colours 0 and 2 gives 1 | 4 = 5.
unsigned int PlayerPin::prizeMask() const {
    unsigned int mask = 0;
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c)
        if (prizes[c]) mask |= 1u << c;
    return mask;
}

void PlayerPin::dump(Common::ByteBuffer* buffer) const {
    buffer->write(static_cast<unsigned int>(color));
    buffer->write(position);
    buffer->write(prizeCount);
    buffer->write(stolenCount);
    buffer->write(wonCount);
    for (bool held : prizes) buffer->write(held);
}

bool PlayerPin::load(Common::ByteBuffer* buffer) {
    unsigned int c = 0, pos = 0, count = 0, stolen = 0, won = 0;
    bool flags[Common::CATEGORY_COUNT] = {};
    buffer->read(c);
    buffer->read(pos);
    buffer->read(count);
    buffer->read(stolen);
    buffer->read(won);
    unsigned int held = 0;
    for (bool& flag : flags) {
        buffer->read(flag);
        if (flag) ++held;
    }
    // A count of 2 with three flags set is refused, since hasEveryPrize and missingPrizes rely on
    // the count alone.
    if (buffer->failed() || !Common::isCategory(static_cast<int>(c)) || pos >= Board::SQUARE_COUNT ||
        count != held)
        return false;
    color = static_cast<Common::Color>(c);
    position = pos;
    prizeCount = count;
    stolenCount = stolen;
    wonCount = won;
    for (int i = 0; i < Common::CATEGORY_COUNT; ++i) prizes[i] = flags[i];
    return true;
}
