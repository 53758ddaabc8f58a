// The log-in screens' buttons stand whole on their panel's cream card at the three window sizes the
// shots use: their layout points are bottom-left corners, and a button centred on its point would
// hang over the card's edge (the new-user panel's "USUARIO EXISTENTE" off the window at 960 x 640).
#include <gtest/gtest.h>

#include <cmath>

#include "account/App42User.h"
#include "foundation/Layout.h"
#include "host/HostBridge.h"
#include "scenarios/harness/PanelProbes.h"
#include "scenarios/harness/Scenario.h"
#include "screens/menus/LoginScene.h"

using namespace PanelProbes;

TEST(LoginFit, EveryButtonLiesOnItsPanelAtEverySize) {
    Host::HostBridge::resetForTests();
    App42User::resetForTests();
    const int panels[] = {LoginScene::PANEL_METHOD, LoginScene::PANEL_LOGIN, LoginScene::PANEL_NEW_USER,
                          LoginScene::PANEL_RECOVER};
    for (const WindowSize& size : SHOT_SIZES) {
        const std::string at = sizeName(size);
        ScenarioOptions o;
        o.widthPx = size.w;
        o.heightPx = size.h;
        Scenario s(o);
        RefPtr<LoginScene> scene = LoginScene::create();
        s.show(RefPtr<Scene>(scene));
        LoginScene::LoginLayer* l = scene->getLayer();
        for (int panel : panels) {
            l->showPanel(panel);
            s.runFrames(1);
            const std::vector<MenuItem*> buttons = l->panelButtons(panel);
            ASSERT_FALSE(buttons.empty()) << at << " panel " << panel;
            for (size_t i = 0; i < buttons.size(); ++i) {
                const Rect box = windowBox(buttons[i]);
                // Just outside the button on all four sides the card goes on: it is not on the card's edge,
                // over another panel's part or off the window.
                const float gap = 5 * Common::SPRITE_SCALE;
                for (const Point p : justOutside(box, gap, ALL_SIDES))
                    EXPECT_TRUE(cream(s.pixelAt(p)))
                        << at << " panel " << panel << " button " << i << " at " << p.x << "," << p.y;
            }
        }
    }
    App42User::resetForTests();
}

namespace {
// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
float luminance(int r, int g, int b) {
    auto lin = [](int v) {
        const float c = static_cast<float>(v) / 255.0f;
        return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * lin(r) + 0.7152f * lin(g) + 0.0722f * lin(b);
}
float contrast(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }
} // namespace

// An error message is drawn in the error colour on the message box's dark board: the two must stand
// apart as well as body text needs (4.5 : 1), or the player cannot read why nothing happened.
TEST(LoginFit, AnErrorMessageIsReadableOnTheMessageBox) {
    Host::HostBridge::resetForTests();
    App42User::resetForTests();
    Scenario s;
    RefPtr<LoginScene> scene = LoginScene::create();
    s.show(RefPtr<Scene>(scene));
    LoginScene::LoginLayer* l = scene->getLayer();
    l->showPanel(LoginScene::PANEL_NEW_USER);
    l->typeInto(3, "clave-12");
    l->typeInto(4, "otra-clave");
    l->createCb();
    s.runFrames(1);
    ASSERT_TRUE(l->isShowingMessage());
    // Left of the message's button, on the board.
    const Color4B board = s.pixelAt({Common::CENTER_COORD_X - 100 * Common::SPRITE_SCALE, Common::RESUMEGAME_BUTTON_COORD.y});
    ASSERT_LT(board.r + board.g + board.b, 3 * 100) << "not on the dark board";
    const Color3B e = Common::LOGIN_ERROR_COLOR;
    EXPECT_GE(contrast(luminance(e.r, e.g, e.b), luminance(board.r, board.g, board.b)), 4.5f);
    App42User::resetForTests();
}
