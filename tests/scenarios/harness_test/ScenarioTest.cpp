// The scenario harness on a small screen: a button, a key that opens a modal pause panel walked
// with the keyboard, a name field, and a delayed event.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"
#include "foundation/EventManager.h"
#include "foundation/Layout.h"
#include "scenarios/harness/Scenario.h"

namespace {

// The same mapping as Scenario::designToPixels, so a node placed here is hit by tapAt with the
// same numbers. It reads the layout globals, so a Scenario must exist before it is called.
Point designPixels(float x, float y) { return {Common::ORIGIN_COORD_X + x * Common::SPRITE_SCALE, Common::ORIGIN_COORD_Y + y * Common::SPRITE_SCALE}; }

// A small screen whose public counters and pointers let the test see what input did. Its callbacks
// capture `this`, so they rely on the scene being alive when they run.
class DemoScene : public Scene {
public:
    bool init() {
        auto layer = Layer::create();
        addChild(layer);
        auto play = MenuItemImage::create("boton_jugar_1.png", "boton_jugar_2.png", "", [this](Node*) {
            ++plays;
            sharedAudioEngine().playEffect("tiro_de_dados.wav", false);
            // The delay is an action on the scene, so it advances with the director's ticks: the
            // event comes about 60 frames after the press, not during it.
            runAction(Sequence::create({DelayTime::create(1.0f), CallFunc::create([] {
                                            EventManager::getInstance()->notify(Common::EVENT_TURN_STARTED);
                                        })}));
        });
        auto row = Menu::create({play});
        row->setPositionInPixels(designPixels(480, 400));
        layer->addChild(row);
        layer->bindKey('p', [this] { openPause(); });
        name = TextField::create("JUGADOR 1", "DINBlack.ttf", 22);
        name->setPositionInPixels(designPixels(480, 100));
        layer->addChild(name);
        return true;
    }

    void openPause() {
        // A new panel for each opening. Its veil is fully opaque black, which lets the test expect
        // exactly (0, 0, 0, 255) where no button covers it.
        pause = ModalLayer::create({0, 0, 0, 255});
        auto resume = MenuItemImage::create("boton_continuar.png", "boton_continuar_2.png", "", [this](Node*) { pause->close(); });
        // Counts without closing the panel, so the panel is still there for the repeated ENTER and
        // a second activation would show in the count.
        auto quit = MenuItemImage::create("boton_cancelar_1.png", "boton_cancelar_2.png", "", [this](Node*) { ++quits; });
        auto row = Menu::create({resume, quit});
        row->alignItemsHorizontallyWithPadding(20);
        row->setPositionInPixels(designPixels(480, 320));
        pause->addChild(row);
        pause->setBackHandler([this] {
            pause->close();
            return true;
        });
        addChild(pause);
    }

    int plays = 0;
    int quits = 0;
    RefPtr<ModalLayer> pause;
    RefPtr<TextField> name;
};

} // namespace

TEST(ScenarioHarness, DrivesAScreenWithTapsKeysTextTimeAndAScreenshot) {
    Scenario s({.widthPx = 1280, .heightPx = 720});
    EXPECT_EQ(s.director()->getWinSizeInPixels(), Size(1280, 720));
    // The smaller of the two ratios to the 960 x 640 design: 1280 / 960 is 1.33 and 720 / 640 is
    // 1.125.
    EXPECT_EQ(Common::SPRITE_SCALE, 1.125f);
    RefPtr<DemoScene> demo = create<DemoScene>();
    s.show(demo);
    ASSERT_EQ(s.runningScene(), demo.get());

    s.tapAt({480, 400});
    EXPECT_EQ(demo->plays, 1);
    ASSERT_EQ(s.audio().count("playEffect"), 1u);
    // No frame runs between the tap and this check, so the recorded time must equal the director's
    // time exactly.
    EXPECT_EQ(s.audio().last("playEffect")->time, s.director()->getRunningTime()) << "audio on the virtual clock";
    double pressedAt = s.director()->getRunningTime();
    ASSERT_TRUE(s.runUntilEvent(Common::EVENT_TURN_STARTED, 2));
    // Events are noticed at whole frames, so the measured delay may differ from one second by up
    // to a frame and a half, 25 ms.
    EXPECT_NEAR(s.director()->getRunningTime() - pressedAt, 1.0, Scenario::FRAME_SECONDS * 1.5);
    // The sequence runs once, so another half second must bring no second event.
    EXPECT_FALSE(s.runUntilEvent(Common::EVENT_TURN_STARTED, 0.5f));

    // The pause panel: nothing behind it is pressed, its buttons are reached with the arrows.
    s.press('p');
    ASSERT_TRUE(demo->pause && demo->pause->isTopmost());
    // The same point that pressed the play button before; the count staying at 1 shows the open
    // panel keeps the tap from it.
    s.tapAt({480, 400});
    EXPECT_EQ(demo->plays, 1);
    // Nothing has focus at first: one arrow lands on the first button, the next on the second,
    // which is the one that counts.
    s.press(Key::RIGHT);
    s.press(Key::RIGHT);
    s.press(Key::ENTER);
    // A held ENTER must not press the button again, so the count below stays at 1.
    s.press(Key::ENTER, KEYMOD_NONE, true);
    EXPECT_EQ(demo->quits, 1);
    Point corner = designPixels(20, 20);
    EXPECT_EQ(s.pixelAt(corner), Color4B(0, 0, 0, 255)) << "the panel's veil is drawn";
    std::string png = Files::writableDir() + "/pause.png";
    // Setting SCENARIO_SHOT saves the picture at a path of the caller's choice instead of the
    // scenario's temporary folder.
    if (const char* keep = std::getenv("SCENARIO_SHOT")) png = keep;
    ASSERT_TRUE(s.screenshot(png));
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    s.press(Key::ESCAPE);
    EXPECT_EQ(ModalLayer::topmost(), nullptr);

    // Typing into the name field.
    demo->name->attachWithIME();
    s.press('p'); // goes to the field, not to the binding
    EXPECT_EQ(ModalLayer::topmost(), nullptr);
    // The text goes "Ana", "An" after the backspace, then "Ana" again. The earlier 'p' adds no
    // letter, since press sends key events and characters arrive through type.
    s.type("Ana");
    s.press(Key::BACKSPACE);
    s.type("a");
    s.press(Key::ENTER);
    EXPECT_FALSE(demo->name->isAttached());
    EXPECT_EQ(demo->name->getString(), "Ana");

    int frames = 0;
    // The predicate counts its own calls and never becomes true within the second, since 61 calls
    // stay below its limit of 100.
    EXPECT_FALSE(s.runUntil([&] { return ++frames > 100; }, 1.0f));
    EXPECT_EQ(frames, 61) << "checked before each of the 60 frames and once after";
}

TEST(ScenarioHarness, EachScenarioStartsFromAFreshStage) {
    std::string firstDir;
    {
        // The inner block destroys the first scenario before the second is built; both act on the
        // same process-wide objects, so they must not overlap.
        Scenario s({.catalogueArt = false, .text = false});
        s.show(Scene::create());
        s.runningScene()->addChild(ModalLayer::create());
        Settings::getInstance()->setBool("SoundOn", false);
        s.runFor(2.5f);
        // One frame from show plus 2.5 * 60 = 150 from runFor.
        EXPECT_EQ(s.director()->getTotalFrames(), 151u);
        firstDir = Files::writableDir();
    }
    Scenario s;
    EXPECT_EQ(s.runningScene(), nullptr);
    EXPECT_TRUE(ModalLayer::openPanels().empty());
    EXPECT_EQ(s.director()->getRunningTime(), 0);
    EXPECT_NE(Files::writableDir(), firstDir);
    // The default passed here is the opposite of the value stored above, so a setting that leaked
    // from the first scenario would read false.
    EXPECT_TRUE(Settings::getInstance()->getBool("SoundOn", true)) << "a new, empty store";
    EXPECT_EQ(s.audio().calls().size(), 0u);
    EXPECT_EQ(&sharedAudioEngine(), &s.audio());
}
