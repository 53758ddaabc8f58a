/*
 * Sends made-up touches through the director and checks which layers and menu items respond, and
 * in what order. Probe layers append a line to a shared log for each callback, so one comparison
 * covers both the receivers and their order. The log belongs to the fixture and is reached through
 * a global pointer that is set only between SetUp and TearDown. The menu tests build on the same
 * fixture and count presses through an item's callback, some with a probe beneath to show whether
 * a touch got past the menu.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/Menu.h"
#include "engine/core/Sprite.h"
#include "engine/core/Touch.h"

namespace {

// Points at the running test's log. The probes write through it without a null check, so no touch
// may reach one before SetUp has set it or after TearDown has cleared it.
std::vector<std::string>* g_log = nullptr;

class Probe : public Layer {
public:
    Probe(std::string name, int priority, bool swallows, bool claims) : name_(std::move(name)), claims_(claims) {
        setTouchMode(priority, swallows);
        setTouchEnabled(true);
    }
    bool onTouchBegan(Touch*) override {
        // Logged before the hook runs, so the entry keeps its place even if the hook changes the
        // registrations.
        g_log->push_back(name_ + ":began");
        if (onBegan) onBegan();
        // The answer decides whether this probe hears the later phases of the touch: after false
        // it gets no moved or ended.
        return claims_;
    }
    void onTouchMoved(Touch*) override { g_log->push_back(name_ + ":moved"); }
    void onTouchEnded(Touch*) override { g_log->push_back(name_ + ":ended"); }
    void onTouchCancelled(Touch*) override { g_log->push_back(name_ + ":cancelled"); }
    std::function<void()> onBegan;

private:
    std::string name_;
    bool claims_;
};

} // namespace

class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_log = &log;
        scene = runScene();
    }
    void TearDown() override {
        g_log = nullptr;
        EngineTest::TearDown();
    }
    RefPtr<Probe> add(const std::string& name, int priority, bool swallows, bool claims) {
        RefPtr<Probe> p(new Probe(name, priority, swallows, claims));
        scene->addChild(p);
        return p;
    }
    std::vector<std::string> log;
    RefPtr<Scene> scene;
};

TEST_F(TouchTest, LowerPriorityFirstTiesInRegistrationOrderAndSwallowingStops) {
    add("zeroA", 0, false, true);
    add("late", 5, true, true);
    add("zeroB", 0, true, true);
    add("first", -10, false, false);
    // Priorities sort the four as -10, 0, 0, 5. first declines and lets the touch through, zeroA
    // claims it without swallowing, and zeroB claims and swallows it, so late hears nothing.
    director()->touchDown(0, {10, 10});
    EXPECT_EQ(log, (std::vector<std::string>{"first:began", "zeroA:began", "zeroB:began"}));
    log.clear();
    director()->touchMove(0, {12, 12});
    director()->touchUp(0, {12, 12});
    // Only claimers hear the rest, and the swallowing claimer still ends the chain.
    EXPECT_EQ(log, (std::vector<std::string>{"zeroA:moved", "zeroB:moved", "zeroA:ended", "zeroB:ended"}));
}

TEST_F(TouchTest, RegistrationsChangedDuringADispatchApplyAfterIt) {
    auto a = add("a", 0, false, true);
    RefPtr<Probe> added;
    a->onBegan = [&] {
        added = RefPtr<Probe>(new Probe("added", -5, false, true));
        scene->addChild(added);
    };
    auto b = add("b", 1, false, true);
    // Switching off a, an entry the dispatch has already passed, must not make the walk skip c.
    b->onBegan = [&] { a->setTouchEnabled(false); };
    auto c = add("c", 2, false, true);
    director()->touchDown(0, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"a:began", "b:began", "c:began"}));
    director()->touchUp(0, {1, 1});
    log.clear();
    a->onBegan = nullptr;
    director()->touchDown(1, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"added:began", "b:began", "c:began"}));
}

TEST_F(TouchTest, LayersTakeTouchesOnlyWhileInTheRunningSceneAndEnabled) {
    RefPtr<Probe> off(new Probe("off", 0, true, true));
    director()->touchDown(0, {1, 1});
    EXPECT_TRUE(log.empty()) << "not in a scene";
    director()->touchUp(0, {1, 1});
    scene->addChild(off);
    off->setTouchEnabled(false);
    director()->tap({1, 1});
    EXPECT_TRUE(log.empty()) << "disabled";
    off->setTouchEnabled(true);
    director()->tap({1, 1});
    EXPECT_EQ(log.size(), 2u);
    log.clear();
    // The probe stays touch-enabled and is kept alive by off, so leaving the scene is the sole
    // reason for the silence that follows.
    off->removeFromParentAndCleanup(false);
    director()->tap({1, 1});
    EXPECT_TRUE(log.empty()) << "left the scene";
}

TEST_F(TouchTest, TouchesArriveInPointsAndConvertToPixels) {
    director()->setContentScaleFactor(2);
    struct Where : Layer {
        Point points, pixels;
        Where() { setTouchEnabled(true); }
        bool onTouchBegan(Touch* t) override {
            points = t->getLocation();
            pixels = t->getLocationInPixels();
            return true;
        }
    };
    RefPtr<Where> w(new Where());
    scene->addChild(w);
    // At scale factor 2 the pixel position (300, 100) is the point (150, 50). The last check also
    // flips y: 540 down from the top of a 640 pixel high window is 100 up, or 50 points.
    director()->touchDown(3, {300, 100});
    EXPECT_EQ(w->points, Point(150, 50));
    EXPECT_EQ(w->pixels, Point(300, 100));
    EXPECT_EQ(director()->convertToGL({300, 540}), Point(150, 50)) << "y-down window pixels to points";
}

class MenuTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        item = MenuItemImage::create("red.png", "blue.png", "green.png", [this](Node* from) {
            ++presses;
            sender = from;
        });
        // Covers x 180 to 220 and y 190 to 210, which the touch positions in the tests are chosen
        // against.
        item->setPosition(200, 200); // 40 x 20, centred
        menu = Menu::create({item});
        scene->addChild(menu);
    }
    RefPtr<MenuItemImage> item;
    RefPtr<Menu> menu;
    int presses = 0;
    Node* sender = nullptr;
};

TEST_F(MenuTest, PressedWhenATouchThatBeganOnItEndsOnIt) {
    auto under = add("under", 0, true, true);
    director()->touchDown(0, {205, 205});
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    director()->touchUp(0, {210, 195});
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(sender, item.get());
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(log.empty()) << "the menu (priority -128) swallowed the touch";
}

TEST_F(MenuTest, DraggingOffCancelsAndDraggingBackRestores) {
    director()->touchDown(0, {200, 200});
    director()->touchMove(0, {400, 400});
    EXPECT_FALSE(item->isSelected()) << "shown released while the finger is off";
    director()->touchUp(0, {400, 400});
    EXPECT_EQ(presses, 0);

    director()->touchDown(0, {200, 200});
    director()->touchMove(0, {400, 400});
    director()->touchMove(0, {201, 201});
    EXPECT_TRUE(item->isSelected());
    director()->touchUp(0, {201, 201});
    EXPECT_EQ(presses, 1);

    director()->touchDown(0, {200, 200});
    director()->touchCancel(0, {200, 200});
    // Still 1 from the second gesture: a cancelled touch resets the look without calling back.
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, MissesDisabledItemsAndRowsPassTouchesOn) {
    auto under = add("under", 0, true, true);
    struct Case {
        const char* name;
        std::function<void()> setup;
        Point at;
        bool passes;
    };
    std::vector<Case> cases{
        {"outside every item", [] {}, {500, 500}, true},
        {"disabled item", [this] { item->setEnabled(false); }, {200, 200}, true},
        {"row switched off", [this] { menu->setEnabled(false); }, {200, 200}, true},
        {"hidden row", [this] { menu->setVisible(false); }, {200, 200}, true},
        {"hidden item", [this] { item->setVisible(false); }, {200, 200}, true},
        {"enabled again", [this] { item->setEnabled(true); }, {200, 200}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case's switch, so that each case passes or fails on its own setting
        // alone.
        item->setEnabled(true);
        item->setVisible(true);
        menu->setVisible(true);
        menu->setEnabled(true);
        c.setup();
        log.clear();
        director()->tap(c.at);
        EXPECT_EQ(!log.empty(), c.passes);
    }
    // The one press comes from the last case; the five before it let the tap through to the probe
    // without calling back.
    EXPECT_EQ(presses, 1);
    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
}

TEST_F(MenuTest, ScaledItemsHitTheirScaledArea) {
    item->setScale(2); // 80 x 40 around (200, 200)
    // The doubled item spans x 160 to 240: 235 lies outside the original width but hits, while 245
    // misses.
    director()->tap({235, 215});
    EXPECT_EQ(presses, 1);
    director()->tap({245, 200});
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, LabelItemsTurnGreyWhenDisabledAndKeepTheirColour) {
    auto label = Label::create("Jugar", "DINMittelschrift.TTF", 26);
    auto text = MenuItemLabel::create(label);
    text->setColor(Colors::BLACK);
    text->setEnabled(false);
    EXPECT_EQ(label->getColor(), Colors::GREY_DISABLED);
    text->setEnabled(true);
    EXPECT_EQ(label->getColor(), Colors::BLACK);
    EXPECT_EQ(text->getContentSize(), label->getContentSize());
}

TEST_F(MenuTest, ReplacingTheNormalPictureKeepsTheItemWorking) {
    item->setNormalImage(Sprite::create("green.png"));
    EXPECT_EQ(item->getContentSize(), Size(10, 10));
    // The item has taken the new picture's size, so it now spans 195 to 205 both ways and 204
    // still hits.
    director()->tap({204, 204});
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, ColumnAndRowLayoutsWithPadding) {
    auto a = MenuItemImage::create("red.png");   // 40 x 20
    auto b = MenuItemImage::create("green.png"); // 10 x 10
    auto m = Menu::create({a, b});
    m->alignItemsVerticallyWithPadding(10);
    EXPECT_EQ(a->getPosition(), Point(0, 10));  // total 40: top item centred at 20 - 10
    // Below the 20 high top item and the padding, b takes the space from -10 to -20, so its centre
    // is at -15.
    EXPECT_EQ(b->getPosition(), Point(0, -15));
    m->alignItemsHorizontallyWithPadding(10);
    EXPECT_EQ(a->getPosition(), Point(-10, 0)); // total 60: from -30
    EXPECT_EQ(b->getPosition(), Point(25, 0));
}

TEST_F(MenuTest, CallbackThatRemovesTheMenuIsSafe) {
    Menu* raw = menu.get();
    // Captures a plain pointer, since a RefPtr here would keep the menu alive and defeat the test.
    // The removal drops the scene's reference while the menu is still handling the touch.
    item->setCallback([this, raw](Node*) {
        ++presses;
        raw->removeFromParentAndCleanup(true);
    });
    menu = nullptr; // the scene is the menu's only owner
    director()->tap({200, 200});
    EXPECT_EQ(presses, 1);
    director()->tap({200, 200});
    EXPECT_EQ(presses, 1);
}
