#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/core/Layer.h"
#include "engine/core/TextField.h"
#include "engine/core/TextInput.h"

namespace {
class BackProbe : public Layer {
public:
    BackProbe(std::vector<std::string>* log, std::string name) : log_(log), name_(std::move(name)) { setKeypadEnabled(true); }
    void onKeyBack() override {
        log_->push_back(name_);
        if (then) then();
    }
    std::function<void()> then;

private:
    std::vector<std::string>* log_;
    std::string name_;
};
} // namespace

class KeypadTest : public EngineTest {};

TEST_F(KeypadTest, BackReachesEveryEnabledLayerOfTheRunningSceneInRegistrationOrder) {
    auto scene = runScene();
    std::vector<std::string> log;
    RefPtr<BackProbe> a(new BackProbe(&log, "a")), b(new BackProbe(&log, "b")), c(new BackProbe(&log, "c"));
    scene->addChild(b, 5);
    scene->addChild(a, 0);
    scene->addChild(c, 1);
    c->setKeypadEnabled(false);
    RefPtr<BackProbe> offScreen(new BackProbe(&log, "off"));
    director()->keyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));

    // A layer enabled during the delivery hears the next Back only.
    log.clear();
    b->then = [&] { c->setKeypadEnabled(true); };
    director()->keyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    log.clear();
    b->then = nullptr;
    director()->keyBack();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a", "c"}));
}

TEST_F(KeypadTest, BackFirstClosesAnOpenKeyboard) {
    auto scene = runScene();
    std::vector<std::string> log;
    RefPtr<BackProbe> a(new BackProbe(&log, "a"));
    scene->addChild(a);
    auto field = TextField::create("JUGADOR 1", "DINBlack.ttf", 22);
    scene->addChild(field);
    field->attachWithIME();
    director()->keyBack();
    EXPECT_FALSE(field->isAttached());
    EXPECT_TRUE(log.empty());
    director()->keyBack();
    EXPECT_EQ(log.size(), 1u);
}
