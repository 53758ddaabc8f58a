// Modal panels: their own button rows work whatever their priority, nothing below them gets
// touches, and a touch on no button is the panel's.
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Menu.h"
#include "engine/core/ModalLayer.h"

class ModalTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = runScene();
    }
    // A one-button row centred on (x, y) that logs its presses.
    RefPtr<Menu> button(const std::string& name, float x, float y) {
        auto item = MenuItemImage::create("red.png", "blue.png", "", [this, name](Node*) { log.push_back(name); });
        auto menu = Menu::create({item});
        menu->setPosition(x, y);
        return menu;
    }
    RefPtr<Scene> scene;
    std::vector<std::string> log;
};

TEST_F(ModalTest, ThePanelsButtonsWorkAndNothingBelowGetsTouches) {
    scene->addChild(button("below", 100, 100));
    scene->addChild(button("beside", 300, 100));
    auto panel = ModalLayer::create();
    auto ok = button("ok", 100, 100);
    ok->setTouchPriority(50); // a row added with any priority still comes before the panel's swallowing
    panel->addChild(ok);
    int veilTaps = 0;
    panel->setTapHandler([&](Touch*) { ++veilTaps; });
    scene->addChild(panel);

    director()->tap({100, 100});
    director()->tap({300, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"ok"}));
    EXPECT_EQ(veilTaps, 1) << "the tap beside the panel's button is the panel's";

    // A second panel covers the first one's buttons too.
    auto top = ModalLayer::create();
    top->addChild(button("top", 500, 100));
    scene->addChild(top);
    EXPECT_EQ(ModalLayer::topmost(), top.get());
    log.clear();
    director()->tap({100, 100});
    director()->tap({500, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"top"}));

    // Closing uncovers what was below, step by step.
    top->close();
    panel->close();
    EXPECT_TRUE(ModalLayer::openPanels().empty());
    log.clear();
    director()->tap({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"below"}));
}

TEST_F(ModalTest, ADragFromAPanelButtonFollowsItAndATapMayCloseThePanel) {
    auto panel = ModalLayer::create();
    auto row = button("ok", 100, 100);
    panel->addChild(row);
    scene->addChild(panel);
    MenuItem* item = row->items().front();
    director()->touchDown(0, {100, 100});
    EXPECT_TRUE(item->isSelected());
    director()->touchMove(0, {400, 400});
    EXPECT_FALSE(item->isSelected()) << "moves reach the row through the panel";
    director()->touchUp(0, {400, 400});
    EXPECT_TRUE(log.empty());

    panel->setTapHandler([&](Touch*) { panel->close(); });
    director()->tap({400, 400});
    EXPECT_EQ(panel->getParent(), nullptr);
    EXPECT_EQ(ModalLayer::topmost(), nullptr);
}
