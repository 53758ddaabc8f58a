// The log-in screens' buttons stand whole on their panel's cream card at the three window sizes the
// shots use: their layout points are bottom-left corners, and a button centred on its point would
// hang over the card's edge (the new-user panel's "USUARIO EXISTENTE" off the window at 960 x 640).
#include <gtest/gtest.h>

#include <cmath>

#include "account/App42User.h"
#include "foundation/Layout.h"
#include "host/HostBridge.h"
#include "scenarios/harness/Scenario.h"
#include "screens/menus/LoginScene.h"

namespace {

struct WindowSize {
    int w, h;
};
const WindowSize SIZES[] = {{960, 640}, {1280, 720}, {2560, 1440}};

// The node's box in window pixels (content scale 1).
Rect windowBox(const Node* n) {
    const Point a = n->convertToWorldSpace({0, 0});
    const Point b = n->convertToWorldSpace({n->getContentSize().width, n->getContentSize().height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// The panels' cream card (#FFF6E5).
bool cream(const Color4B& c) { return c.r > 235 && c.g > 225 && c.b > 205; }

} // namespace

TEST(LoginFit, EveryButtonLiesOnItsPanelAtEverySize) {
    Host::HostBridge::resetForTests();
    App42User::resetForTests();
    const int panels[] = {LoginScene::PANEL_METHOD, LoginScene::PANEL_LOGIN, LoginScene::PANEL_NEW_USER,
                          LoginScene::PANEL_RECOVER};
    for (const WindowSize& size : SIZES) {
        const std::string at = std::to_string(size.w) + "x" + std::to_string(size.h);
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
                for (const Point p : {Point{box.minX() - gap, box.midY()}, Point{box.maxX() + gap, box.midY()},
                                      Point{box.midX(), box.minY() - gap}, Point{box.midX(), box.maxY() + gap}})
                    EXPECT_TRUE(cream(s.pixelAt(p)))
                        << at << " panel " << panel << " button " << i << " at " << p.x << "," << p.y;
            }
        }
    }
    App42User::resetForTests();
}
