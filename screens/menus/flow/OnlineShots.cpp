// Named states of the log-in and online screens for `brivanta-tool shot`.
#include "engine/core/Engine.h"
#include "foundation/ShotStates.h"
#include "screens/menus/LoginScene.h"
#include "screens/menus/ModeMenuScene.h"
#include "screens/menus/OnlineMenuScene.h"

namespace {

// Fills the six fields whichever panel is asked for, so one helper serves the four panels. Fields
// 3 and 4 get the same password, which leaves the new-user panel in a matching state. A false
// result means that the scene could not be shown.
bool loginPanel(int panel) {
    auto* scene = ShotStates::show(LoginScene::create());
    if (!scene) return false;
    LoginScene::LoginLayer* l = scene->getLayer();
    l->showPanel(panel);
    l->typeInto(0, "ana@example.test");
    l->typeInto(1, "secreto-1");
    l->typeInto(2, "beto@example.test");
    l->typeInto(3, "clave-12");
    l->typeInto(4, "clave-12");
    l->typeInto(5, "ana@example.test");
    ShotStates::tick();
    return true;
}

ShotRegistration loginMethod("menus", "login-method", [] { return loginPanel(LoginScene::PANEL_METHOD); });
ShotRegistration loginLogin("menus", "login-login", [] { return loginPanel(LoginScene::PANEL_LOGIN); });
ShotRegistration loginNew("menus", "login-new-user", [] { return loginPanel(LoginScene::PANEL_NEW_USER); });
ShotRegistration loginRecover("menus", "login-recover", [] { return loginPanel(LoginScene::PANEL_RECOVER); });
// Starts from the matching new-user panel and changes only field 4, so the differing passwords are
// what createCb has to report.
ShotRegistration loginMismatch("menus", "login-passwords-differ", [] {
    if (!loginPanel(LoginScene::PANEL_NEW_USER)) return false;
    // The cast relies on loginPanel having just made a LoginScene the running scene.
    auto* l = static_cast<LoginScene*>(Director::getInstance()->getRunningScene())->getLayer();
    l->typeInto(4, "otra-clave");
    l->createCb();
    ShotStates::tick();
    return l->isShowingMessage();
});
// No server is set up in the tool: the online menu says so and offers the way back.
ShotRegistration onlineNoServer("menus", "online-no-server", [] {
    auto* scene = ShotStates::show(OnlineMenuScene::create(), 4);
    return scene && scene->getLayer()->hasFailed();
});
// A real search cannot take place without a server, so the waiting text is put in by hand.
ShotRegistration onlineSearching("menus", "online-searching", [] {
    auto* scene = ShotStates::show(OnlineMenuScene::create(), 2);
    if (!scene) return false;
    scene->getLayer()->showStatus("Esperando a otro jugador...", false);
    ShotStates::tick();
    return true;
});
ShotRegistration modeOnline("menus", "mode-menu-online", [] {
    auto* scene = ShotStates::show(ModeMenuScene::create());
    if (!scene) return false;
    // Focus is given to the entry directly, so the state does not depend on how many key presses
    // lead to it.
    KeyboardFocus::focus(scene->getLayer()->getOnlineItem());
    ShotStates::tick();
    return true;
});

} // namespace
