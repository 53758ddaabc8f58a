#pragma once
// Whole game screens on the headless director: a fresh writable folder, settings, bus, question bank
// (small databases), saves, scene manager and audio manager on the recording backend, a 960 x 640
// window and the virtual clock. A player stand-in acts on the screen each frame, by clicks at layout
// coordinates or by keys, and a recorder notes every event with the frame it was posted on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "engine/audio/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "foundation/FrameClock.h"
#include "foundation/GameSetup.h"
#include "foundation/Layout.h"
#include "foundation/SceneManager.h"
#include "rules/harness/QuestionFixture.h"
#include "screens/game/GameScene.h"

struct Posted {
    uint64_t frame;
    Common::Event event;
    std::string name;
    unsigned int count = 0; // "count" of a move
    bool hasTo = false;     // a robbery with a robber who gained the star
    std::string detail = std::string(); // the question's text
};

class EventLog : public EventManager::EventHandlerIF {
public:
    EventLog() {
        for (int e = 0; e < Common::EVENT_COUNT; ++e) EventManager::getInstance()->addHandler(static_cast<Common::Event>(e), this);
    }
    ~EventLog() override {
        for (int e = 0; e < Common::EVENT_COUNT; ++e)
            EventManager::getInstance()->removeHandler(static_cast<Common::Event>(e), this);
    }
    void handle(Common::Event event, std::map<std::string, const void*>& payload) override {
        std::string name;
        auto it = payload.find("name");
        if (it != payload.end() && it->second) name = static_cast<const char*>(it->second);
        Posted p{Director::getInstance()->getTotalFrames(), event, name};
        auto count = payload.find("count");
        if (count != payload.end() && count->second) p.count = *static_cast<const unsigned int*>(count->second);
        auto to = payload.find("to");
        p.hasTo = to != payload.end() && to->second;
        auto q = payload.find("question");
        if (q != payload.end() && q->second)
            p.detail = static_cast<const QuizManager::QuizQuestion*>(q->second)->getQuestion();
        log.push_back(p);
    }
    size_t count(Common::Event e) const {
        size_t n = 0;
        for (const Posted& p : log) n += p.event == e;
        return n;
    }
    // Frames of every posting of the event.
    std::vector<uint64_t> frames(Common::Event e) const {
        std::vector<uint64_t> out;
        for (const Posted& p : log)
            if (p.event == e) out.push_back(p.frame);
        return out;
    }
    std::vector<Posted> log;
};

class GameScreenTest : public ::testing::Test {
protected:
    // How the human stand-in answers: the index to give (or -1: let the clock run out).
    std::function<int(const QuizManager::QuizQuestion&)> answerPolicy = [](const QuizManager::QuizQuestion& q) {
        return static_cast<int>(q.getRightAnswer());
    };
    bool useKeys = false;
    // With useKeys: the focus keys only (Tab / Shift+Tab, arrows and Enter), on the real key path.
    bool useFocusKeys = false;
    bool humanActs = true;

    void SetUp() override { freshWorld(); }
    // Everything back to a first start (also between two games of one test).
    void freshWorld() {
        scene = nullptr;
        events.reset();
        Log::setQuiet(true);
        Fixture::freshState();
        Fixture::loadBank();
        Director* d = Director::getInstance();
        d->reset();
        d->setFrameSize(960, 640);
        d->setContentScaleFactor(1);
        d->setRenderer(nullptr);
        Common::init(960, 640, 1);
        srand48(7);
        SceneManager::resetForTests();
        // The game screen on its own: the menus, which this binary links too, are left out (their own
        // scenarios take the way through them).
        for (Common::SceneId id : {Common::SCENE_LANDSCAPE_SPLASH, Common::SCENE_SPLASH, Common::SCENE_MAIN_MENU,
                                   Common::SCENE_PLAYER_NAME, Common::SCENE_OPTIONS, Common::SCENE_PACKS,
                                   Common::SCENE_NUMBER_PLAYERS, Common::SCENE_PROMO, Common::SCENE_MODE_MENU})
            SceneManager::unregisterScreen(id);
        setSharedAudioEngine(&audio);
        AudioManager::resetForTests();
        AudioManager::getInstance();
        GameSetup::resetToLoadValues();
        events = std::make_unique<EventLog>();
    }
    void TearDown() override {
        scene = nullptr;
        Director::getInstance()->reset();
        events.reset();
        AudioManager::resetForTests();
        setSharedAudioEngine(nullptr);
        SceneManager::resetForTests();
        EventManager::resetForTests();
        GameSetup::resetToLoadValues();
        Log::setQuiet(false);
    }

    void startOnePlayer(Common::GameLevel level, const char* name = "Ana") {
        GameSetup::setOnePlayerGame(name, level);
        run();
    }
    void startMulti(const std::vector<GameSetup::PlayerSetting>& seats) {
        GameSetup::isMultiPlayer = true;
        GameSetup::playerSettingsCount = static_cast<int>(seats.size());
        for (size_t i = 0; i < seats.size(); ++i) GameSetup::playerSettings[i] = seats[i];
        run();
    }
    void resume(bool multi) {
        GameSetup::isMultiPlayer = multi;
        GameSetup::isGameLoaded = true;
        run();
    }
    void run() {
        scene = GameScene::create();
        ASSERT_TRUE(scene);
        Director::getInstance()->runWithScene(scene.get());
        Director::getInstance()->tick(FrameClock::TICK_SECONDS);
    }
    // Drops the scene as leaving the screen would (the next scene is built on the same bus).
    void dropScene() {
        Director::getInstance()->reset();
        scene = nullptr;
    }

    static void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) Director::getInstance()->tick(FrameClock::TICK_SECONDS);
    }
    static uint64_t frame() { return Director::getInstance()->getTotalFrames(); }
    static void tap(const Point& pixels) { Director::getInstance()->tap(pixels); }
    void press(GameKey key, int digit = 0) { scene->handleKey({key, digit, false}); }

    BoardLayer* board() const { return scene->getBoardLayer(); }
    bool isNpc(const std::string& name) const {
        GamePlayer* p = board()->getPlayer(name.c_str());
        return p && p->isNPC();
    }
    QuizLayer* quiz() const { return scene->getQuizLayer(); }
    MenuLayer* menu() const { return scene->getMenuLayer(); }
    static Point centre() { return {Common::CENTER_COORD_X, Common::CENTER_COORD_Y}; }
    static Point rectCentre(const Rect& r) { return {r.midX(), r.midY()}; }

    // One action of the human on turn, if the screen waits for one. True when it acted.
    bool act() {
        if (!humanActs || menu()->isPaused()) return false;
        QuizLayer* q = quiz();
        if (q && q->isVisible()) {
            Menu* answers = q->getAnswersMenu();
            if (answers && answers->isEnabled() && q->getQuestion()) {
                const int i = answerPolicy(*q->getQuestion());
                if (i < 0) return false;
                if (useKeys && useFocusKeys) {
                    for (int n = 0; n < 4 && q->getFocus() != i; ++n) keyDown(n % 2 ? Key::DOWN : Key::TAB);
                    keyDown(Key::ENTER);
                } else if (useKeys) press(GameKey::Digit, i + 1);
                else tap(QuizLayer::answerCoord(static_cast<unsigned int>(i), q->getQuestion()->getAnswerCount()));
                return true;
            }
            if (q->isSelectingCategory()) {
                if (useKeys && useFocusKeys) {
                    keyDown(Key::TAB);
                    keyDown(Key::RIGHT);
                    keyDown(Key::ENTER);
                } else if (useKeys) press(GameKey::Digit, 3);
                else tap(rectCentre(Common::QUESTION_ANY_RECTS[2]));
                return true;
            }
            if (q->isChoosingLapStar() || q->isChoosingRobbery()) {
                for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
                    MenuItem* star = q->getStarItem(static_cast<Common::Color>(c));
                    if (!star || !star->isEnabled()) continue;
                    if (useKeys && useFocusKeys) {
                        keyDown(Key::TAB, false, KEYMOD_SHIFT);
                        keyDown(Key::ENTER);
                    } else if (useKeys) press(GameKey::Digit, c + 1);
                    else tap(Common::STARS_SELECT_COORD[c]);
                    return true;
                }
            }
            return false;
        }
        if (board()->isTouchEnabled() && !board()->isGameOver()) {
            if (useKeys && useFocusKeys) keyDown(Key::ENTER);
            else if (useKeys) press(GameKey::Roll);
            else tap(centre());
            return true;
        }
        return false;
    }

    // Plays until `done` holds or the frame budget runs out; the human acts every `pace` frames.
    bool playUntil(const std::function<bool()>& done, int maxFrames = 400000, int pace = 7) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (i % pace == 0) act();
            tick();
        }
        return done();
    }

    // Plays until the event is posted (optionally for a named player); the frame it came on.
    bool playUntilEvent(Common::Event e, const std::string& name = "", int maxFrames = 400000) {
        const size_t seen = countFor(e, name);
        return playUntil([&] { return countFor(e, name) > seen; }, maxFrames);
    }
    size_t countFor(Common::Event e, const std::string& name) const {
        size_t n = 0;
        for (const Posted& p : events->log) n += p.event == e && (name.empty() || p.name == name);
        return n;
    }
    uint64_t lastFrame(Common::Event e) const { return events->frames(e).empty() ? 0 : events->frames(e).back(); }
    void keyDown(int key, bool repeat = false, unsigned modifiers = KEYMOD_NONE) {
        KeyEvent k;
        k.key = key;
        k.repeat = repeat;
        k.modifiers = modifiers;
        Director::getInstance()->keyDown(k);
    }

    RecordingAudioEngine audio;
    std::unique_ptr<EventLog> events;
    RefPtr<GameScene> scene;
};
