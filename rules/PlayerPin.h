#pragma once
// One player's pin: its square and the stars (prizes) it holds, with the counters the results show.
#include "foundation/ByteBuffer.h"
#include "foundation/Common.h"

class PlayerPin {
public:
    PlayerPin();

    // The caller guarantees the colour is not held yet.
    void insertPrize(Common::Color color);
    bool hasPrize(Common::Color color) const;
    // Takes the star from the victim; true when this pin received it, false when it already held it
    // (the star is then lost). The caller guarantees the victim holds it.
    bool stealFrom(PlayerPin& victim, Common::Color color);

    bool hasAnyPrize() const { return prizeCount != 0; }
    bool hasEveryPrize() const { return prizeCount == Common::CATEGORY_COUNT; }
    unsigned int missingPrizes() const { return Common::CATEGORY_COUNT - prizeCount; }
    unsigned int wonPrizes() const { return wonCount; }
    unsigned int wonStolenPrizes() const { return stolenCount; }
    unsigned int getPrizeCount() const { return prizeCount; }
    // Bit c set for every colour held.
    unsigned int prizeMask() const;

    void setPosition(unsigned int square) { position = square; }
    unsigned int getPosition() const { return position; }
    void setColor(Common::Color c) { color = c; }
    Common::Color getColor() const { return color; }

    void dump(Common::ByteBuffer* buffer) const;
    // False when the record is short or impossible (a colour beyond 5, a square beyond 41, more than six
    // stars, a star count that disagrees with the flags); the pin is then left as it was.
    bool load(Common::ByteBuffer* buffer);

private:
    bool prizes[Common::CATEGORY_COUNT];
    Common::Color color;
    unsigned int position;
    unsigned int prizeCount;
    unsigned int stolenCount;
    unsigned int wonCount;
};
