#pragma once
// One player's pieces on the game screen: the pin on the board, the large pin and name of the side
// panel, and the stars stacked on the large pin. The board view creates tokens and moves their pins;
// the game scene adds and removes stars. Also draws the computer opponent's right-or-wrong decision.
#include <list>
#include <map>

#include "engine/core/Label.h"
#include "engine/core/Sprite.h"
#include "foundation/Common.h"

class GamePlayer {
public:
    GamePlayer() = default;
    // Removes every star picture from its parent; the pins and the label stay with their parent.
    ~GamePlayer();
    GamePlayer(const GamePlayer&) = delete;
    GamePlayer& operator=(const GamePlayer&) = delete;

    // The token keeps (retains) the given pictures; their parent is the board view.
    void setPin(Sprite* pin) { boardPin = pin; }
    void setPinBig(Sprite* pin) { pinBig = pin; }
    void setName(Label* label) { nameLabel = label; }
    Sprite* getPin() const { return boardPin.get(); }
    Sprite* getPinBig() const { return pinBig.get(); }
    Label* getName() const { return nameLabel.get(); }

    void setTurn(unsigned int turn) { turnNumber = turn; }
    unsigned int getTurn() const { return turnNumber; }
    void isNPC(bool npc) { npcFlag = npc; }
    bool isNPC() const { return npcFlag; }
    void hasPlayed(bool played) { playedFlag = played; }
    bool hasPlayed() const { return playedFlag; }
    void setNPCRate(float rate) { npcRate = rate; }
    float getNPCRate() const { return npcRate; }
    // Draws u in [0, 1) from lrand48 and answers npcRate > u; called once per question shown.
    bool isNPCRight() const;

    // The new star picture, owned by the token; the caller adds it to the board view (z 2). Animated,
    // it glides to its place over 1 s and posts the star sound cue. Null for a colour already held.
    Sprite* addPrize(Common::Color color, bool animate);
    void removePrize(Common::Color color);
    bool hasPrize(Common::Color color) const { return prizes.count(color) != 0; }
    size_t prizeCount() const { return prizeList.size(); }
    void reorderPrizes();
    // The large pin, the name and the stars (not the board pin).
    void setIsVisible(bool visible);
    bool isShown() const { return visible; }
    void showShadow();
    void hideShadow();

private:
    Point prizePlace(size_t index) const;
    void tint(const Color3B& color);

    RefPtr<Sprite> boardPin;
    RefPtr<Sprite> pinBig;
    RefPtr<Label> nameLabel;
    std::map<Common::Color, RefPtr<Sprite>> prizes;
    std::list<Sprite*> prizeList;
    unsigned int turnNumber = 0;
    bool npcFlag = false;
    float npcRate = 0;
    bool playedFlag = false;
    bool visible = false;
    bool shadowed = false;
};
