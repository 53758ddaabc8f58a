/*
 * Looks up packs by their index in a constant table and keeps the player's choices under keys
 * built from each pack's database name. A Pack holds just the index, so copies are cheap and two
 * with equal indexes share the same stored state. Selection always lives in the settings store,
 * while priority is read from the account when a user is logged in. Tabs are contiguous slices of
 * the table.
 */
#include "account/Pack.h"

#include "account/TGAccount.h"

#include "account/UserSession.h"
#include "engine/platform/Settings.h"

namespace Common {
namespace {

struct PackRow {
    const char* name;
    const char* db;
    ShopTab tab;
    const char* normalImage;
    const char* selectedImage;
};

// Row order is the pack index and also the order in which makeAllPacksAvailable hands out
// priorities. The database names double as settings keys, so renaming one orphans the selection
// and priority already stored for that pack.
const PackRow PACKS[PACK_COUNT] = {
    {"Pack Omnisaber", "QuestionsFull", TAB_FEATURED, "pack_omnisaber.png", nullptr},
    {"Pack Astuto", "QuestionsAstuto", TAB_DIFFICULTY, "pack_astuto_normal.png", "pack_astuto_selected.png"},
    {"Pack Culto", "QuestionsCulto", TAB_DIFFICULTY, "pack_culto_normal.png", "pack_culto_selected.png"},
    {"Pack Sabio", "QuestionsSabio", TAB_DIFFICULTY, "pack_sabio_normal.png", "pack_sabio_selected.png"},
    {"Pack Genio", "QuestionsGenio", TAB_DIFFICULTY, "pack_genio_normal.png", "pack_genio_selected.png"},
    {"Pack Series TV", "QuestionsTV", TAB_THEMES, "pack_seriestv_normal.png", "pack_seriestv_selected.png"},
    {"Pack Argentina", "QuestionsArg", TAB_THEMES, "pack_argentina_normal.png", "pack_argentina_selected.png"},
    {"Pack Cine", "QuestionsCine", TAB_THEMES, "pack_cine_normal.png", "pack_cine_selected.png"},
    {"Pack Música", "QuestionsMusica", TAB_THEMES, "pack_musica_normal.png", "pack_musica_selected.png"},
    {"Pack España", "QuestionsEspana", TAB_THEMES, "pack_espana_normal.png", "pack_espana_selected.png"},
    {"Pack Fútbol", "QuestionsFutbol", TAB_THEMES, "pack_futbol_normal.png", "pack_futbol_selected.png"},
};

// [first, end) of each tab, in ShopTab order.
const int TAB_RANGES[3][2] = {{0, 1}, {1, 5}, {5, 11}};

bool validTab(ShopTab tab) { return tab >= TAB_FEATURED && tab <= TAB_THEMES; }

std::string priorityKey(const char* db) { return std::string(db) + PACK_PRIORITY_SUFFIX; }

} // namespace

bool Pack::isFromTab(ShopTab tab) const {
    return validTab(tab) && index_ >= TAB_RANGES[tab][0] && index_ < TAB_RANGES[tab][1];
}

const char* Pack::getDB() const { return isValid() ? PACKS[index_].db : ""; }
const char* Pack::getPackName() const { return isValid() ? PACKS[index_].name : ""; }
const char* Pack::getNormalImage() const { return isValid() ? PACKS[index_].normalImage : nullptr; }
const char* Pack::getSelectedImage() const { return isValid() ? PACKS[index_].selectedImage : nullptr; }

RefPtr<Sprite> Pack::getNSprite() const {
    const char* frame = getNormalImage();
    return frame ? Sprite::createWithSpriteFrameName(frame) : RefPtr<Sprite>();
}

RefPtr<Sprite> Pack::getSSprite() const {
    const char* frame = getSelectedImage();
    return frame ? Sprite::createWithSpriteFrameName(frame) : RefPtr<Sprite>();
}

bool Pack::isSelected() const { return isValid() && Settings::getInstance()->getBool(getDB(), false); }

void Pack::isSelected(bool on) const {
    if (!isValid()) return;
    Settings* s = Settings::getInstance();
    s->setBool(getDB(), on);
    s->flush();
}

// The account and the settings store number packs separately, so the answer can change at log-in.
int Pack::getPriority() const {
    if (!isValid()) return -1;
    if (isUserLoggedIn()) return TGAccount::getInstance()->getPriority(getDB());
    return Settings::getInstance()->getInt(priorityKey(getDB()), -1);
}

void Pack::updatePriority() const {
    if (!isValid() || getPriority() != -1) return;
    Settings* s = Settings::getInstance();
    // The stored count is also the next free priority: with 3 packs counted, this one gets 3 and
    // the count becomes 4. From an empty store packs 0 to 10 receive 0 to 10.
    int n = s->getInt(AVAILABLE_PACK_COUNT_KEY, 0);
    s->setInt(AVAILABLE_PACK_COUNT_KEY, n + 1);
    s->setInt(priorityKey(getDB()), n);
    s->flush();
}

unsigned int getPackCount(ShopTab tab) {
    return validTab(tab) ? static_cast<unsigned int>(TAB_RANGES[tab][1] - TAB_RANGES[tab][0]) : 0;
}

int getPackFromTab(ShopTab tab, unsigned int i) {
    // Position 2 of the themes tab gives 5 + 2 = 7, Pack Cine. The position is not checked against
    // the tab's size.
    return validTab(tab) ? TAB_RANGES[tab][0] + static_cast<int>(i) : -1;
}

void makeAllPacksAvailable() {
    for (int i = 0; i < PACK_COUNT; ++i) Pack(i).updatePriority();
}

} // namespace Common
