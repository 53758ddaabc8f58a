#pragma once
// The fixed catalogue of question packs: names, database identifiers, tabs of the pack screen and
// images, with the player's per-pack selection switch and priority kept in the settings store.
#include <string>

#include "engine/core/Sprite.h"
#include "foundation/Common.h"

namespace Common {

constexpr int PACK_COUNT = 11;
constexpr const char* AVAILABLE_PACK_COUNT_KEY = "AvailablePackCount";
constexpr const char* PACK_PRIORITY_SUFFIX = "-prio";

class Pack {
public:
    explicit Pack(int index) : index_(index) {}

    int getIndex() const { return index_; }
    // False for an index outside the table; every other call on such a pack answers empty / false / -1.
    bool isValid() const { return index_ >= 0 && index_ < PACK_COUNT; }

    bool isFromTab(ShopTab tab) const;
    const char* getDB() const;
    const char* getPackName() const;
    // Sprite-sheet frame names of the pack's images; null when the pack has no such image.
    const char* getNormalImage() const;
    const char* getSelectedImage() const;
    // A new sprite of the normal or selected frame; null when the pack has no such image.
    RefPtr<Sprite> getNSprite() const;
    RefPtr<Sprite> getSSprite() const;

    bool isSelected() const;
    // Sets the switch and flushes the settings store at once.
    void isSelected(bool on) const;

    // -1 while none has been assigned.
    int getPriority() const;
    // Hands out the next priority if the pack has none yet.
    void updatePriority() const;

    bool equals(const Pack& other) const { return index_ == other.index_; }

private:
    int index_;
};

unsigned int getPackCount(ShopTab tab);
// The caller keeps i below getPackCount(tab).
int getPackFromTab(ShopTab tab, unsigned int i);

// Every pack is made available from the first start: gives packs 0-10 their priorities in table order.
// Changes nothing once each pack has one; runs at every start before packs are loaded for play.
void makeAllPacksAvailable();

} // namespace Common
