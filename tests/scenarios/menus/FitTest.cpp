// What the menus draw stays on the panels that frame it, at the three window sizes the shots use: the
// setup's confirm button on its panel, the mode menu's "En línea" on the dark board under the modes'
// labels, a focused pack card's outline whole above the clipped row (checked on drawn pixels), and the
// options column centred on its plate, a long log-out entry included.
#include <cmath>

#include "MenuFixture.h"
#include "scenarios/harness/PanelProbes.h"
#include "account/App42User.h"
#include "account/UserSession.h"

namespace {
using namespace PanelProbes;

// The message box's dark board (#4A2E1C).
bool board(const Color4B& c) { return std::abs(c.r - 0x4A) < 12 && std::abs(c.g - 0x2E) < 12 && std::abs(c.b - 0x1C) < 12; }
bool black(const Color4B& c) { return c.r < 20 && c.g < 20 && c.b < 20; }

class Fit : public MenuTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        if (s) stop();
        App42User::resetForTests();
    }
    void startAt(const WindowSize& size) {
        if (s) stop();
        App42User::resetForTests(); // nobody logged in unless the case logs in
        ScenarioOptions o;
        o.widthPx = size.w;
        o.heightPx = size.h;
        start(o);
    }
};

TEST_F(Fit, TheSetupsConfirmButtonLiesOnItsPanel) {
    for (const WindowSize& size : SHOT_SIZES)
        for (bool multi : {false, true}) {
            startAt(size);
            GameSetup::playerSettingsCount = 3;
            s->show(RefPtr<Scene>(PlayerNameScene::create()));
            EventManager::getInstance()->notify(multi ? Common::EVENT_SETUP_MULTI_PLAYER : Common::EVENT_SETUP_SINGLE_PLAYER);
            s->runFrames(1);
            ASSERT_TRUE(setup() && setup()->hasForm());
            const Rect ok = windowBox(setup()->getOkItem());
            const float gap = 6 * Common::SPRITE_SCALE;
            // Beside and below the button the panel's card goes on: the button is not on its edge.
            for (const Point p : justOutside(ok, gap, LEFT | RIGHT | BELOW))
                EXPECT_TRUE(cream(s->pixelAt(p))) << sizeName(size) << (multi ? " several" : " one") << " at " << p.x << "," << p.y;
            if (!multi) {
                // Clear of the level row.
                for (MenuItem* level : {setup()->getLevelItem(0), setup()->getLevelItem(2)})
                    EXPECT_FALSE(windowBox(level).intersects(ok)) << sizeName(size);
            }
        }
}

TEST_F(Fit, OnlinePlayLiesOnTheModeMenusBoardUnderTheLabels) {
    for (const WindowSize& size : SHOT_SIZES) {
        startAt(size);
        open(Common::SCENE_MODE_MENU);
        ASSERT_TRUE(modeMenu());
        MenuItem* online = modeMenu()->getOnlineItem();
        const Rect box = windowBox(online);
        const float gap = 4 * Common::SPRITE_SCALE;
        for (const Point p : justOutside(box, gap, LEFT | RIGHT | BELOW))
            EXPECT_TRUE(board(s->pixelAt(p))) << sizeName(size) << " at " << p.x << "," << p.y;
        for (MenuItem* mode : {modeMenu()->getModeMenu()->items()[0], modeMenu()->getModeMenu()->items()[1]})
            EXPECT_FALSE(windowBox(mode).intersects(box)) << sizeName(size);
        // The question that replaces the choice is drawn on the plain message box.
        makeSave(false);
        s->tap(modeMenu()->getModeMenu()->items()[0]);
        s->runFrames(1);
        ASSERT_TRUE(modeMenu()->isAskingResume());
        const RefPtr<Texture2D> question = TextureCache::getInstance()->addImage(ModeMenuScene::MenuLayer::QUESTION_PANEL);
        EXPECT_EQ(modeMenu()->getPanel()->getTexture(), question.get());
    }
}

TEST_F(Fit, AFocusedPackCardsOutlineShowsWholeAtBothEndsOfTheRow) {
    for (const WindowSize& size : SHOT_SIZES) {
        startAt(size);
        RefPtr<ShopScene> scene = ShopScene::create();
        s->show(scene);
        auto* shop = scene->getMenuLayer();
        shop->setCurTab(Common::TAB_THEMES);
        ShopScene::PackLayer* row = shop->getTab(Common::TAB_THEMES)->getPackLayer();
        const size_t cards = row->getItems().size();
        for (size_t i = 0; i < cards; ++i) {
            s->press(Key::RIGHT);
            s->runFrames(1);
            if (i != 0 && i + 1 != cards) continue;
            MenuItem* card = row->getItems()[i].get();
            ASSERT_TRUE(card->isFocused());
            const Rect box = windowBox(card);
            // The dark band lies 2 to 5 pixels outside the box, all round.
            const float out = MenuItem::FOCUS_OUTLINE_LIGHT_PIXELS + 1.5f;
            EXPECT_TRUE(black(s->pixelAt({box.midX(), box.maxY() + out}))) << sizeName(size) << " top of card " << i;
            EXPECT_TRUE(black(s->pixelAt({box.midX(), box.minY() - out}))) << sizeName(size) << " bottom of card " << i;
            const float side = i == 0 ? box.minX() - out : box.maxX() + out;
            EXPECT_TRUE(black(s->pixelAt({side, box.midY()}))) << sizeName(size) << " outer side of card " << i;
        }
    }
}

} // namespace

namespace {

TEST_F(Fit, TheOptionsColumnStandsCentredOnItsPlateWithOrWithoutTheLogOut) {
    for (const WindowSize& size : SHOT_SIZES)
        for (bool loggedIn : {false, true}) {
            startAt(size);
            if (loggedIn) {
                App42User::getInstance()->loginUserSuccess("id-1", "session-1");
                App42User::getInstance()->setUserName("maximiliano.de.la.fuente@example.test");
                ASSERT_TRUE(Common::isUserLoggedIn());
            }
            open(Common::SCENE_OPTIONS);
            OptionsMenu* scene = on<OptionsMenu>();
            ASSERT_TRUE(scene);
            const float w = OptionsMenu::MenuLayer::COLUMN_WIDTH * Common::SPRITE_SCALE;
            const float h = OptionsMenu::MenuLayer::COLUMN_HEIGHT * Common::SPRITE_SCALE;
            const Point centre = Common::OPTIONS_MENU_COORD;
            const Rect room(centre.x - w / 2, centre.y - h / 2, w, h);
            float top = -1e9f, bottom = 1e9f;
            size_t shown = 0;
            for (MenuItem* item : scene->getLayer()->getMenu()->items()) {
                if (!item->isVisible()) continue;
                ++shown;
                const Rect box = windowBox(item);
                EXPECT_TRUE(room.containsPoint({box.minX(), box.minY()}) && room.containsPoint({box.maxX(), box.maxY()}))
                    << sizeName(size) << (loggedIn ? " logged in" : "") << ": an entry runs over the plate";
                top = std::max(top, box.maxY());
                bottom = std::min(bottom, box.minY());
            }
            EXPECT_EQ(shown, loggedIn ? 5u : 4u);
            EXPECT_NEAR((top + bottom) / 2, centre.y, 2) << sizeName(size) << ": the shown entries stand centred";
            if (loggedIn) {
                // Logging out takes the entry away and the rest close up round the centre again.
                scene->getLayer()->logoutCb(nullptr);
                top = -1e9f, bottom = 1e9f;
                for (MenuItem* item : scene->getLayer()->getMenu()->items())
                    if (item->isVisible()) {
                        top = std::max(top, windowBox(item).maxY());
                        bottom = std::min(bottom, windowBox(item).minY());
                    }
                EXPECT_NEAR((top + bottom) / 2, centre.y, 2) << sizeName(size) << " after logging out";
            }
        }
}

} // namespace
