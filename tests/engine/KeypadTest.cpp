/*
 * Checks who hears the Back key, in which order, and where it stops. Probe layers write their
 * names into a log owned by the test and answer whether they take the key, so the log shows the
 * path of each Back. The same path is then followed through modal panels and an open text field.
 */
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/ModalLayer.h"
#include "engine/core/TextField.h"
#include "engine/core/TextInput.h"

namespace {
class BackProbe : public Layer {
public:
    BackProbe(std::vector<std::string>* log, std::string name, bool takesKey = true)
        : takes(takesKey), log_(log), name_(std::move(name)) {
        setKeypadEnabled(true);
    }
    // The hook runs before the answer is read, so it can change the layers, or even takes, in the
    // middle of a delivery.
    bool handleKeyBack() override {
        log_->push_back(name_);
        if (then) then();
        return takes;
    }
    std::function<void()> then;
    bool takes;

private:
    // Not owned: the log must outlive the probe.
    std::vector<std::string>* log_;
    std::string name_;
};
} // namespace

class KeypadTest : public EngineTest {
protected:
    RefPtr<BackProbe> probe(const std::string& name, bool takes) { return RefPtr<BackProbe>(new BackProbe(&log, name, takes)); }
    std::vector<std::string> log;
};

TEST_F(KeypadTest, BackGoesLatestFirstAndStopsAtTheFirstLayerThatTakesIt) {
    auto scene = runScene();
    auto a = probe("a", true), b = probe("b", false), c = probe("c", false);
    // The z orders differ on purpose from the order of adding: b at 0 is asked before a at 5, so z
    // plays no part.
    scene->addChild(a, 5);
    scene->addChild(b, 0);
    scene->addChild(c, 1);
    c->setKeypadEnabled(false);
    // Its keypad is enabled too, but it never joins the scene and so never hears Back.
    auto offScreen = probe("off", false);
    director()->keyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));

    // A layer enabled during the delivery hears the next Back only.
    log.clear();
    b->then = [&] { c->setKeypadEnabled(true); };
    director()->keyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    log.clear();
    // All three are enabled now; c and b decline, so the key travels on to a.
    b->then = nullptr;
    director()->keyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b", "a"}));

    // A layer that only overrides onKeyBack takes the key.
    struct Plain : Layer {
        int backs = 0;
        Plain() { setKeypadEnabled(true); }
        void onKeyBack() override { ++backs; }
    };
    RefPtr<Plain> plain(new Plain());
    scene->addChild(plain);
    log.clear();
    director()->keyBack();
    EXPECT_EQ(plain->backs, 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(KeypadTest, BackGoesToTheTopmostPanelFirst) {
    auto scene = runScene();
    auto below = probe("below", true);
    scene->addChild(below);
    auto lower = ModalLayer::create();
    scene->addChild(lower);
    auto upper = ModalLayer::create();
    auto inner = probe("inner", false);
    upper->addChild(inner);
    scene->addChild(upper);
    int upperBacks = 0;
    // The probe inside the panel is asked before the panel's own handler. Returning true stops the
    // key there, so "below" is missing from the log.
    upper->setBackHandler([&] {
        ++upperBacks;
        return true;
    });
    director()->keyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));
    EXPECT_EQ(upperBacks, 1);

    // A panel without a handler takes Back: the screen behind it does not leave.
    upper->close();
    log.clear();
    director()->keyBack();
    EXPECT_TRUE(log.empty());

    // A handler that declines lets Back through to what is below.
    lower->setBackHandler([] { return false; });
    director()->keyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"below"}));
}

TEST_F(KeypadTest, BackFirstClosesAnOpenKeyboard) {
    auto scene = runScene();
    auto a = probe("a", true);
    scene->addChild(a);
    auto field = TextField::create("JUGADOR 1", "DINBlack.ttf", 22);
    scene->addChild(field);
    field->attachWithIME();
    // This Back is spent on ending the typing; only the second one reaches the layer.
    director()->keyBack();
    EXPECT_FALSE(field->isAttached());
    EXPECT_TRUE(log.empty());
    director()->keyBack();
    EXPECT_EQ(log.size(), 1u);
}
