// The log-in and online screens by touches and keys on the headless director, with no host services
// registered: every request fails on the next frame and the screens say so instead of waiting.
#include <gtest/gtest.h>

#include "account/App42Storage.h"
#include "account/App42User.h"
#include "engine/core/KeyEvent.h"
#include "foundation/Layout.h"
#include "scenarios/harness/Scenario.h"
#include "host/HostBridge.h"
#include "online/NetState.h"
#include "screens/menus/LoginScene.h"
#include "screens/menus/OnlineMenuScene.h"
#include "screens/menus/flow/MenuScreens.h"

namespace {

class Screens : public ::testing::Test {
protected:
    void SetUp() override {
        Host::HostBridge::resetForTests();
        App42Storage::resetForTests();
        App42User::resetForTests();
        NetState::resetForTests();
        NetState::setClientFactory(nullptr);
    }
    void TearDown() override {
        App42User::resetForTests();
        NetState::resetForTests();
    }
    // Frames, with the host's results handed over as the program does each frame.
    bool until(Scenario& s, const std::function<bool()>& done, float seconds) {
        return s.runUntil([&] {
            Host::HostBridge::getInstance()->drainResults();
            return done();
        }, seconds);
    }
};

// A point inside the log-in button whose bottom-left corner is the layout point.
Point onButton(const Point& corner) {
    const float in = 20 * Common::SPRITE_SCALE;
    return {corner.x + in, corner.y + in};
}

} // namespace

TEST_F(Screens, LogInByTouchesMasksThePasswordAndAFailureIsSaidPlainly) {
    Scenario s;
    RefPtr<LoginScene> scene = LoginScene::create();
    s.show(RefPtr<Scene>(scene));
    LoginScene::LoginLayer* l = scene->getLayer();
    EXPECT_FALSE(l->socialButton()->isEnabled()); // no social log-in on the desktop
    s.tapAtPixels(onButton(Common::LOGIN_FB_BUTTON_COORD));
    s.runFrames(2);
    EXPECT_FALSE(l->isWaiting());
    s.tapAtPixels(onButton(Common::LOGIN_TG_BUTTON_COORD));
    s.runFrames(2);
    ASSERT_EQ(l->currentPanel(), LoginScene::PANEL_LOGIN);
    s.tapAtPixels(Common::LOGIN_LOGIN_MAIL_FIELD_COORD);
    s.type("ana@example.test");
    s.tapAtPixels(Common::LOGIN_LOGIN_PASS_FIELD_COORD);
    s.type("secreto-1");
    s.press(Key::BACKSPACE);
    s.type("9");
    EXPECT_EQ(l->shownText(0), "ana@example.test");
    EXPECT_EQ(l->shownText(1), "*********");
    s.tapAtPixels(onButton(Common::LOGIN_LOGIN_BUTTON_COORD));
    EXPECT_TRUE(l->isWaiting());
    ASSERT_TRUE(until(s, [&] { return l->isShowingMessage(); }, 3.0f));
    EXPECT_EQ(l->messageText(),
              "Lo sentimos. Hubo un problema al querer ingresar a tu cuenta. Por favor intenta más tarde.");
}

TEST_F(Screens, TwoDifferentPasswordsSendNothing) {
    Scenario s;
    RefPtr<LoginScene> scene = LoginScene::create();
    s.show(RefPtr<Scene>(scene));
    LoginScene::LoginLayer* l = scene->getLayer();
    l->showPanel(LoginScene::PANEL_NEW_USER);
    l->typeInto(2, "ana@example.test");
    l->typeInto(3, "clave-uno");
    l->typeInto(4, "clave-dos");
    s.tapAtPixels(onButton(Common::LOGIN_CREATE_BUTTON_COORD));
    s.runFrames(1);
    EXPECT_EQ(l->messageText(), "Las contraseñas no coinciden.");
    EXPECT_EQ(Host::HostBridge::getInstance()->requestsInFlight(), 0u);
    s.press(Key::ENTER); // the focused "continuar"
    s.runFrames(1);
    EXPECT_FALSE(l->isShowingMessage());
    EXPECT_EQ(l->currentPanel(), LoginScene::PANEL_NEW_USER);
}

TEST_F(Screens, TheOnlineMenuWithoutAServerSaysSoAndGoesBack) {
    Scenario s;
    MenuScreens::registerAll();
    RefPtr<OnlineMenuScene> scene = OnlineMenuScene::create();
    s.show(RefPtr<Scene>(scene));
    ASSERT_TRUE(until(s, [&] { return scene->getLayer()->hasFailed(); }, 2.0f));
    EXPECT_EQ(scene->getLayer()->statusText(), "No se pudo conectar con el servidor.");
    s.tapAtPixels(Common::RESUMEGAME_BUTTON_COORD); // "cancelar"
    EXPECT_TRUE(s.runUntil([&] { return s.runningScene() != scene.get(); }, 3.0f));
}
