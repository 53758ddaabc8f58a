// Texture memory across the menus: leaving a screen lets go of what only it showed, so the pictures in
// use come back to the main menu's own after every round trip, the pictures kept aside for a quick
// return stay within their budget and stop growing, no sheet stays loaded, and a screen built again
// after a visit elsewhere needs no new render.
#include "MenuFixture.h"
#include "engine/art/ArtCatalogue.h"
#include "engine/core/EngineStats.h"

namespace {

struct Held {
    size_t frames, inUse, kept, art;
    bool operator==(const Held&) const = default;
};

Held held() {
    auto* textures = TextureCache::getInstance();
    auto* art = dynamic_cast<ArtCatalogue*>(imageProvider());
    return {textures->cachedCount(), textures->cachedBytes(), textures->keptBytes(), art ? art->cachedBytes() : 0};
}

std::ostream& operator<<(std::ostream& o, const Held& h) {
    return o << h.frames << " pictures, " << h.inUse << " bytes in use, " << h.kept << " kept, " << h.art << " with the art";
}

class TextureMemory : public MenuTest {
protected:
    // Main menu -> the screen the entry opens -> Esc back to the main menu.
    void roundTrip(int entry) {
        s->tap(mainItem(entry));
        settle();
        ASSERT_FALSE(mainMenu()) << "entry " << entry << " left the main menu";
        s->press(Key::ESCAPE);
        settle();
        ASSERT_TRUE(mainMenu());
    }
};

TEST_F(TextureMemory, RoundTripsFromTheMainMenuComeBackToItsLevel) {
    open(Common::SCENE_MAIN_MENU);
    settle();
    const Held menu = held();
    const size_t budget = TextureCache::getInstance()->keepBudget();
    // Tienda (pushed over the menu), Jugar (the mode menu) and Opciones, several times over.
    for (int entry : {2, 0, 1}) {
        roundTrip(entry);
        const Held first = held();
        EXPECT_EQ(first.frames, menu.frames) << "entry " << entry << ": " << first;
        EXPECT_EQ(first.inUse, menu.inUse) << "entry " << entry << ": " << first;
        EXPECT_LE(first.kept, budget);
        for (int round = 0; round < 3; ++round) roundTrip(entry);
        EXPECT_EQ(held(), first) << "entry " << entry << ": nothing grows from one round trip to the next";
    }
    for (const char* sheet : {"buttons.plist", "botones_packs.plist", "packs_temas_normal.plist", "pins.plist"})
        EXPECT_FALSE(SpriteFrameCache::getInstance()->isSheetLoaded(sheet)) << sheet;
}

TEST_F(TextureMemory, ThePackScreenBuiltAgainAfterTheMainMenuRendersNothing) {
    for (const auto& size : {std::pair{960, 640}, std::pair{1280, 720}, std::pair{2560, 1440}}) {
        stop();
        ScenarioOptions o;
        o.widthPx = size.first;
        o.heightPx = size.second;
        start(o);
        open(Common::SCENE_MAIN_MENU);
        settle();
        roundTrip(2); // builds every tab and card once
        roundTrip(1); // another screen in between
        const uint64_t before = EngineStats::get().pictureRenders;
        s->tap(mainItem(2));
        settle();
        ASSERT_TRUE(shop());
        for (int t = Common::TAB_FEATURED; t <= Common::TAB_THEMES; ++t) {
            shop()->setCurTab(static_cast<Common::ShopTab>(t));
            s->runFrames(1);
        }
        EXPECT_EQ(EngineStats::get().pictureRenders, before) << size.first << "x" << size.second;
    }
}

} // namespace
