// The log-in screens' buttons stand whole on their panel's cream card at the three window sizes the
// shots use: their layout points are bottom-left corners, and a button centred on its point would
// hang over the card's edge (the new-user panel's "USUARIO EXISTENTE" off the window at 960 x 640).
#include <gtest/gtest.h>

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
