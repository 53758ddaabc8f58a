// The log-in and online screens by touches and keys on the headless director, with no host services
// registered: every request fails on the next frame and the screens say so instead of waiting.
#include <gtest/gtest.h>

#include "account/App42Storage.h"
#include "account/App42User.h"
#include "account/FacebookLogin.h"
#include "account/TGAccount.h"
#include "engine/core/KeyEvent.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "scenarios/harness/Scenario.h"
#include "host/HostBridge.h"
#include "host/Natives.h"
#include "online/FakeRoomClient.h"
#include "online/NetState.h"
#include "screens/game/GameScene.h"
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

// The desktop has no social provider; here one is injected, with the host's answers, to follow the
// path after a success by keys alone: the account is made (or, existing, logged in to), named after
// the social profile, the cloud copy of the player account is fetched, and the mode menu follows.
// Refused by the service (our server takes no account without a password: code 4 for the creation,
// 1 for the log-in), the path ends in the social message with nobody logged in.
TEST_F(Screens, ASocialSuccessMakesOrEntersTheAccountAndGoesOnToTheModeMenu) {
    struct Case {
        const char* name;
        int createFailure; // 0: created
        bool loginRefused;
    };
    for (const Case& c : {Case{"a new account", 0, false}, Case{"the account exists", 1, false},
                          Case{"the service refuses the account", 4, false},
                          Case{"the service refuses the log-in", 1, true}}) {
        SCOPED_TRACE(c.name);
        Host::HostBridge::resetForTests();
        App42User::resetForTests();
        App42Storage::resetForTests();
        Common::TGAccount::resetForTests();
        Scenario s;
        MenuScreens::registerAll();
        std::vector<std::string> calls;
        Host::HostBridge* b = Host::HostBridge::getInstance();
        auto record = [&](const char* cls, const char* name, const char* sig, Host::Value answer = {}) {
            b->registerMethod(cls, name, sig, [&calls, name, answer](const Host::Args& args) {
                std::string line = name;
                for (const auto& a : args)
                    if (auto t = std::get_if<std::string>(&a)) line += " " + *t;
                calls.push_back(line);
                return answer;
            });
        };
        const char* S0 = "()Ljava/lang/String;";
        record(Host::FACEBOOK_CLASS, "doLogin", "()V");
        record(Host::FACEBOOK_CLASS, "isFBSessionOpen", "()Z", false);
        record(Host::FACEBOOK_CLASS, "getName", S0, std::string("Ana Pérez"));
        record(Host::FACEBOOK_CLASS, "getEmail", S0, std::string("ana@example.test"));
        record(Host::FACEBOOK_CLASS, "getUserId", S0, std::string("12345"));
        record(Host::USER_CLASS, "createUser", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
        record(Host::USER_CLASS, "loginUser", "(Ljava/lang/String;Ljava/lang/String;)V");
        record(Host::STORAGE_CLASS, "requestDocument", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
        auto called = [&](const std::string& line) { return std::find(calls.begin(), calls.end(), line) != calls.end(); };

        RefPtr<LoginScene> scene = LoginScene::create();
        s.show(RefPtr<Scene>(scene));
        LoginScene::LoginLayer* l = scene->getLayer();
        ASSERT_TRUE(l->socialButton()->isEnabled());
        s.press(Key::TAB); // the first button of the method panel: the social log-in
        s.press(Key::ENTER);
        ASSERT_TRUE(called("doLogin"));
        EXPECT_TRUE(l->isWaiting());
        Java_com_norvane_FacebookLoginJNI_doLoginSuccess("12345");
        ASSERT_TRUE(until(s, [&] { return called("createUser fb_12345 ana@example.test "); }, 3.0f));
        if (c.createFailure != 0) {
            Java_com_norvane_App42UserJNI_createUserFailure("fb_12345", "ana@example.test", "", c.createFailure);
        } else {
            Java_com_norvane_App42UserJNI_createUserSuccess("fb_12345", "ana@example.test");
        }
        const bool refused = c.createFailure == 4 || c.loginRefused;
        if (c.createFailure == 4) {
            ASSERT_TRUE(until(s, [&] { return l->isShowingMessage(); }, 3.0f));
            EXPECT_FALSE(called("loginUser fb_12345 "));
        } else {
            ASSERT_TRUE(until(s, [&] { return called("loginUser fb_12345 "); }, 3.0f));
            if (c.loginRefused) Java_com_norvane_App42UserJNI_loginUserFailure("fb_12345", 1);
            else Java_com_norvane_App42UserJNI_loginUserSuccess("u-12345", "token-12345", "");
        }
        if (refused) {
            ASSERT_TRUE(until(s, [&] { return l->isShowingMessage(); }, 3.0f));
            EXPECT_EQ(l->messageText(), "Lo sentimos. Hubo un problema al querer ingresar con tu cuenta de Facebook. "
                                        "Por favor intenta más tarde.");
            EXPECT_FALSE(l->isWaiting());
            EXPECT_FALSE(App42User::getInstance()->isLoggedIn());
            EXPECT_EQ(s.runningScene(), scene.get());
            continue;
        }
        ASSERT_TRUE(until(s, [&] { return s.runningScene() != scene.get(); }, 4.0f));
        EXPECT_FALSE(l->isShowingMessage());
        EXPECT_TRUE(App42User::getInstance()->isLoggedIn());
        EXPECT_EQ(App42User::getInstance()->getUserName(), "Ana Pérez");
        // The account's cloud copy is asked for (queued behind the user-info document, one storage
        // request at a time) before the device's coins are merged into it.
        EXPECT_TRUE(called("requestDocument TamberGames TG_UserInfo u-12345"));
        EXPECT_GE(App42Storage::getInstance()->queuedCount(), 1u);
        EXPECT_TRUE(Common::TGAccount::getInstance()->isFetchingForSync());
        Common::TGAccount::resetForTests();
        App42User::getInstance()->forceLogout();
    }
}

TEST_F(Screens, ASocialSuccessWithoutAProviderIsNotTrusted) {
    Scenario s;
    RefPtr<LoginScene> scene = LoginScene::create();
    s.show(RefPtr<Scene>(scene));
    LoginScene::LoginLayer* l = scene->getLayer();
    FacebookLogin::getInstance()->setDelegate(l);
    FacebookLogin::getInstance()->facebookLoginSuccess("12345"); // from nowhere: no attempt, no provider
    s.runFor(2.0f);
    EXPECT_FALSE(l->isShowingMessage());
    EXPECT_FALSE(App42User::getInstance()->isLoggedIn());
    EXPECT_EQ(Host::HostBridge::getInstance()->requestsInFlight(), 0u);
}

// The quick match through a room kit that the test answers as the service would: no room is open, so
// this player makes one, finds and joins it, and starts the game when the second player comes; the
// game screen then opens online, and the first turn (this player's) is played by keys.
TEST_F(Screens, AQuickMatchOpensTheGameScreenOnlineAndItsStepsGoToTheRoom) {
    std::vector<std::string> kit; // outlives the scenario, whose game screen leaves the room at the end
    Scenario s;
    MenuScreens::registerAll();
    SceneManager::registerScreen(Common::SCENE_GAME, [] { return RefPtr<Scene>(GameScene::create()); });
    NetState::setClientFactory([&kit] { return std::make_unique<FakeRoomClient>(&kit); });
    RefPtr<OnlineMenuScene> menu = OnlineMenuScene::create();
    s.show(RefPtr<Scene>(menu));
    NetState* net = NetState::getInstance();
    const std::string me = net->getUser();
    ASSERT_EQ(kit.back(), "connect " + me);
    net->onConnectDone(RoomKit::SUCCESS);
    ASSERT_EQ(kit.back(), "find started=0");
    net->onGetMatchedRoomsDone({RoomKit::SUCCESS, {}});
    ASSERT_EQ(kit.back().rfind("create ", 0), 0u);
    const RoomKit::RoomData room{"r1", me, "TestRoomName-1", 2};
    net->onCreateRoomDone(room, RoomKit::SUCCESS);
    net->onGetMatchedRoomsDone({RoomKit::SUCCESS, {room}});
    RoomKit::LiveRoomInfo info;
    info.result = RoomKit::SUCCESS;
    info.room = room;
    info.users = {me};
    info.properties = {{"stateId", "s1"}, {"started", "0"}};
    net->onGetLiveRoomInfoDone(info);
    ASSERT_EQ(kit.back(), "join started=0,stateId=s1");
    net->onJoinRoomDone(room, RoomKit::SUCCESS);
    net->onSubscribeRoomDone(room, RoomKit::SUCCESS);
    net->onGetLiveRoomInfoDone(info);
    s.runFrames(1);
    EXPECT_EQ(menu->getLayer()->statusText(), "Esperando a otro jugador...");
    net->onUserJoinedRoom(room, "Beto");
    ASSERT_EQ(kit.back(), "lock started=1");
    net->onLockPropertiesDone(RoomKit::SUCCESS);
    ASSERT_EQ(kit.back(), "start");
    net->onStartGameDone(RoomKit::SUCCESS);
    net->onGameStarted(me, "r1", me);
    ASSERT_TRUE(s.runUntil([&] { return dynamic_cast<GameScene*>(s.runningScene()) != nullptr; }, 3.0f));
    auto* game = static_cast<GameScene*>(s.runningScene());
    ASSERT_TRUE(game->getOnlineTurns());
    EXPECT_EQ(game->getBoardLayer()->getGame().getPlayers().size(), 2u);
    EXPECT_EQ(game->getBoardLayer()->getGame().getCurrentPlayer(), me);
    EXPECT_FALSE(game->getOnlineTurns()->isWaiting());

    // The first roll by key; the step goes out when the turn passes or the player moves on.
    s.press(Key::SPACE);
    ASSERT_TRUE(s.runUntil([&] { return game->getQuizLayer() != nullptr; }, 10.0f)); // a question or a category
    const size_t before = kit.size();
    const QuizManager::QuizQuestion* q = game->getBoardLayer()->getGame().getQuestion();
    if (!q) { // a grey square: the third category
        s.press('3');
        ASSERT_TRUE(s.runUntil([&] { return game->getBoardLayer()->getGame().getQuestion() != nullptr; }, 3.0f));
        q = game->getBoardLayer()->getGame().getQuestion();
    }
    s.runFor(1.0f);
    const unsigned int wrong = (q->getRightAnswer() + 1) % q->getAnswerCount();
    s.press('1' + static_cast<int>(wrong));
    ASSERT_TRUE(s.runUntil([&] { return game->getOnlineTurns()->isWaiting(); }, 10.0f));
    ASSERT_GT(kit.size(), before);
    EXPECT_EQ(kit.back().rfind("move 0 " + std::to_string(game->getBoardLayer()->getGame().getDice().getValue()) + " " +
                                   std::to_string(wrong) + " -1 -1 " + std::to_string(q->getQuestionId()),
                               0),
              0u)
        << kit.back();
    EXPECT_EQ(game->getOnlineTurns()->waitingText(), "Esperando la jugada de Beto...");
    NetState::setClientFactory(nullptr);
}

// The e-mail log-in by keys alone: Tab walks the buttons and fields, Enter presses a button or starts
// and ends typing in a field.
TEST_F(Screens, LogInByKeysAlone) {
    Scenario s;
    MenuScreens::registerAll();
    RefPtr<LoginScene> scene = LoginScene::create();
    s.show(RefPtr<Scene>(scene));
    LoginScene::LoginLayer* l = scene->getLayer();
    for (int i = 0; i < 3 && l->currentPanel() != LoginScene::PANEL_LOGIN; ++i) {
        s.press(Key::TAB); // the social button is disabled: the e-mail one comes first
        s.press(Key::ENTER);
        s.runFrames(1);
    }
    ASSERT_EQ(l->currentPanel(), LoginScene::PANEL_LOGIN);
    s.press(Key::TAB);
    s.press(Key::ENTER);
    s.type("ana@example.test");
    s.press(Key::ENTER);
    s.press(Key::TAB);
    s.press(Key::ENTER);
    s.type("secreto-1");
    s.press(Key::ENTER);
    EXPECT_EQ(l->shownText(0), "ana@example.test");
    EXPECT_EQ(l->shownText(1), "*********");
    s.press(Key::TAB);
    s.press(Key::ENTER);
    EXPECT_TRUE(l->isWaiting());
    ASSERT_TRUE(until(s, [&] { return l->isShowingMessage(); }, 3.0f));
    EXPECT_EQ(l->messageText(),
              "Lo sentimos. Hubo un problema al querer ingresar a tu cuenta. Por favor intenta más tarde.");
    s.press(Key::ENTER); // "continuar"
    s.runFrames(1);
    EXPECT_FALSE(l->isShowingMessage());
    s.press(Key::ESCAPE);
    EXPECT_TRUE(s.runUntil([&] { return s.runningScene() != scene.get(); }, 3.0f));
}
