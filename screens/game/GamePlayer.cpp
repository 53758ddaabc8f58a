/*
 * Keeps a player's stars in two containers that must change together: prizes owns them by colour
 * and tells which are held, while prizeList holds bare pointers in the order added, which is their
 * order up the stack. No place is stored: prizePlace works it out from the large pin and the stars
 * below, so a removal has to restack the rest.
 */
#include "screens/game/GamePlayer.h"

#include <cstdlib>

#include "engine/core/Actions.h"
#include "foundation/EventManager.h"
#include "foundation/Layout.h"
#include "screens/game/GameArt.h"
#include "screens/game/PinActions.h"

GamePlayer::~GamePlayer() {
    for (auto& [color, star] : prizes) star->removeFromParent();
}

bool GamePlayer::isNPCRight() const {
    // lrand48 gives 0 to 2^31 - 1, so u stays below 1: a rate of 1 is always right and a rate of 0
    // never.
    const double u = static_cast<double>(lrand48()) / 2147483648.0;
    return npcRate > u;
}

Point GamePlayer::prizePlace(size_t index) const {
    const Point pin = pinBig ? pinBig->getPositionInPixels() : Point();
    const float h = pinBig ? pinBig->boundingBoxInPixels().size.height : 0;
    float y = pin.y - h / 2 + Common::PLAYER_PIN_PRIZE_OFFSET.y;
    size_t a = 0;
    // Sums the heights of the stars below: from a base of 100 with stars 20 high, index 2 gives
    // 140.
    for (Sprite* star : prizeList) {
        if (a++ == index) break;
        y += star->boundingBoxInPixels().size.height;
    }
    return {pin.x, y};
}

Sprite* GamePlayer::addPrize(Common::Color color, bool animate) {
    if (!Common::isCategory(color) || hasPrize(color)) return nullptr;
    RefPtr<Sprite> star = GameArt::frame(GameArt::starFrame(color));
    star->setScale(Common::SPRITE_SCALE);
    // Taken before the star joins prizeList, so size() is the index of the next free place.
    const Point place = prizePlace(prizeList.size());
    prizes[color] = star;
    prizeList.push_back(star.get());
    if (shadowed) star->setColor(Common::SHADOW_COLOR);
    if (animate) {
        const Rect big = pinBig ? pinBig->boundingBoxInPixels() : Rect();
        star->setPositionInPixels({big.midX(), big.maxY()});
        star->runAction(PixelMoveTo::create(1.0f, place));
        star->setVisible(true);
        EventManager::getInstance()->notify(npcFlag ? Common::EVENT_SOUND_NPC_STAR : Common::EVENT_SOUND_STAR);
    } else {
        star->setPositionInPixels(place);
        star->setVisible(visible);
    }
    return star.get();
}

void GamePlayer::removePrize(Common::Color color) {
    auto it = prizes.find(color);
    if (it == prizes.end()) return;
    prizeList.remove(it->second.get());
    it->second->removeFromParent();
    prizes.erase(it);
    reorderPrizes();
}

void GamePlayer::reorderPrizes() {
    size_t a = 0;
    for (Sprite* star : prizeList) {
        // A star still gliding would otherwise travel on to its old place.
        star->stopAllActions();
        star->setPositionInPixels(prizePlace(a++));
    }
}

void GamePlayer::setIsVisible(bool show) {
    visible = show;
    if (pinBig) pinBig->setVisible(show);
    if (nameLabel) nameLabel->setVisible(show);
    for (Sprite* star : prizeList) star->setVisible(show);
}

void GamePlayer::tint(const Color3B& color) {
    if (boardPin) boardPin->setColor(color);
    if (pinBig) pinBig->setColor(color);
    for (Sprite* star : prizeList) star->setColor(color);
}

void GamePlayer::showShadow() {
    shadowed = true;
    tint(Common::SHADOW_COLOR);
}

void GamePlayer::hideShadow() {
    shadowed = false;
    tint({255, 255, 255});
}
