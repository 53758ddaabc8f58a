// The screen flow, one row per request a screen makes: from a screen, a trigger, the screen that
// runs afterwards, whether it faded, and the side effect (music, setup records, saves, events).
#include "MenuFixture.h"

namespace {

// Yes and No are compared with fading() one frame after the trigger returns. Any skips that
// comparison, for rows that end the program or whose trigger has already settled the screen, so
// that a fade would be over before the check.
enum class Fade { Yes, No, Any };

// One request and its expected outcome. The test runs the members in the order they are declared,
// with open(from) between prepare and trigger and the fade check between trigger and arrived. ROWS
// fills them by position, so a new member or a changed order means touching every row.
struct Row {
    const char* name;
    Common::SceneId from;
    std::function<void(MenuTest&)> prepare; // before the first screen is built
    // May run frames and hold expectations of its own, as the splash rows do to check the state
    // just before a timer runs out.
    std::function<void(MenuTest&)> trigger;
    // Asked once, after settle(). It returns a bool instead of asserting, so that the test can add
    // the name of the current scene to the failure.
    std::function<bool(MenuTest&)> arrived;
    Fade fade;
    // Sees only the posts and audio calls made since the trigger began, because both logs are
    // emptied right before it.
    std::function<void(MenuTest&)> sideEffect;
};

// The row functions live outside the fixture, so the using declarations make the names they need
// public here. The functions take a MenuTest& because that is the type Row stores, and cast it
// down to FlowTable&. That cast is valid only because the test passes a FlowTable as *this.
class FlowTable : public MenuTest {
public:
    using MenuTest::current;
    using MenuTest::hasSave;
    using MenuTest::makeRealSave;
    using MenuTest::makeSave;
    using MenuTest::mainItem;
    using MenuTest::modeMenu;
    using MenuTest::on;
    using MenuTest::open;
    using MenuTest::posts;
    using MenuTest::s;
    using MenuTest::settle;
    using MenuTest::setup;
    using MenuTest::shop;
    using MenuTest::tracked;
};

// Builds an arrival check that needs both the manager's scene id and the type of the running
// scene. The id alone is not enough: with the pack screen pushed over the main menu the manager
// still says SCENE_MAIN_MENU while another scene runs.
template <class T>
std::function<bool(MenuTest&)> is(Common::SceneId id) {
    return [id](MenuTest& t) { return SceneManager::getInstance()->getCurrentScene() == id && dynamic_cast<T*>(static_cast<FlowTable&>(t).s->runningScene()); };
}

// Fills a step a row does not need. The test calls prepare, trigger and sideEffect without asking
// whether they are set, and an empty std::function would throw when called.
void none(MenuTest&) {}

// The pack screen after the one-player setup was confirmed with its defaults.
void toShopAfterSetup(MenuTest& m) {
    auto& t = static_cast<FlowTable&>(m);
    // Entry 0 is the one-player game. This path counts on there being no save, since with one the
    // mode menu would first ask whether to resume.
    t.s->tap(t.modeMenu()->getModeMenu()->items()[0]);
    t.settle();
    // The form is fetched after the settle, once the setup has taken the mode menu's place.
    t.s->tap(t.setup()->getOkItem());
    t.settle();
}

// The lambdas capture nothing and reach all state through the fixture they are given, so one
// constant table serves the whole run and a row can be added or moved without regard to its
// neighbours.
const Row ROWS[] = {
    {"launch shows the first splash", Common::SCENE_LANDSCAPE_SPLASH, none, none,
     is<Landscape_Splash_Screen_Scene>(Common::SCENE_LANDSCAPE_SPLASH), Fade::No, none},
    {"the first splash ends after 3 s", Common::SCENE_LANDSCAPE_SPLASH, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // Brackets the timer from both sides: at 2.95 s the first splash must still be current,
         // and 0.1 s later, at 3.05 s, its 3 s are over.
         t.s->runFor(2.95f);
         EXPECT_EQ(t.current(), Common::SCENE_LANDSCAPE_SPLASH);
         t.s->runFor(0.1f);
     },
     [](MenuTest& t) { return static_cast<FlowTable&>(t).current() == Common::SCENE_SPLASH; }, Fade::Yes,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // The count covers the trigger, the frame after it and the settle, so an effect played by
         // the next screen in that time would be counted too.
         EXPECT_EQ(t.s->audio().count("playEffect"), 3u) << "two blinks and the logo";
     }},
    {"the second splash leaves after 2 s and the music starts", Common::SCENE_SPLASH, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // Without this the side effect would prove little, as music that was already on would
         // pass it as well.
         EXPECT_FALSE(AudioManager::getInstance()->musicOn());
         t.s->runFor(2.05f);
     },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::Yes,
     [](MenuTest&) { EXPECT_TRUE(AudioManager::getInstance()->musicOn()); }},
    // A skip is the player asking to go on: a cut to the main menu, past the second splash too.
    {"a key on the first splash cuts to the main menu and the music starts", Common::SCENE_LANDSCAPE_SPLASH, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         t.s->runFrames(5);
         t.s->press(Key::SPACE);
     },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::No,
     [](MenuTest&) { EXPECT_TRUE(AudioManager::getInstance()->musicOn()); }},
    {"a click on the first splash while the logo grows cuts to the main menu", Common::SCENE_LANDSCAPE_SPLASH, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // At 1 s the 3 s timer is still far off, so only the click can have caused the change of
         // screen.
         t.s->runFor(1.0f);
         t.s->tapAt({480, 320});
     },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::No,
     [](MenuTest&) { EXPECT_TRUE(AudioManager::getInstance()->musicOn()); }},
    {"Esc on the second splash cuts to the main menu and the music starts", Common::SCENE_SPLASH, none,
     [](MenuTest& m) { static_cast<FlowTable&>(m).s->press(Key::ESCAPE); }, is<MainMenuScene>(Common::SCENE_MAIN_MENU),
     Fade::No, [](MenuTest&) { EXPECT_TRUE(AudioManager::getInstance()->musicOn()); }},
    {"a click on the second splash after its 2 s cuts to the main menu", Common::SCENE_SPLASH, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         t.s->runFor(1.9f);
         // Left to its timer this splash goes with a fade, as the row for the 2 s exit expects.
         // Fade::No therefore tells the click's cut from the timed exit.
         t.s->tapAt({480, 320});
     },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::No, none},
    {"main menu Jugar", Common::SCENE_MAIN_MENU, none,
     [](MenuTest& m) { static_cast<FlowTable&>(m).s->tap(static_cast<FlowTable&>(m).mainItem(0)); },
     is<ModeMenuScene>(Common::SCENE_MODE_MENU), Fade::No,
     [](MenuTest& m) { EXPECT_EQ(static_cast<FlowTable&>(m).posts->count(Common::EVENT_SOUND_OPTION), 1u); }},
    {"main menu Opciones", Common::SCENE_MAIN_MENU, none,
     [](MenuTest& m) { static_cast<FlowTable&>(m).s->tap(static_cast<FlowTable&>(m).mainItem(1)); },
     is<OptionsMenu>(Common::SCENE_OPTIONS), Fade::Yes,
     [](MenuTest& m) { EXPECT_EQ(static_cast<FlowTable&>(m).posts->count(Common::EVENT_SOUND_OPTION), 1u); }},
    {"main menu Tienda pushes the pack screen", Common::SCENE_MAIN_MENU, none,
     [](MenuTest& m) { static_cast<FlowTable&>(m).s->tap(static_cast<FlowTable&>(m).mainItem(2)); },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // A push leaves the main menu on the stack, hence a size of 2, and does not change the
         // manager's current id.
         return t.shop() && t.s->director()->getSceneStackSize() == 2 && t.current() == Common::SCENE_MAIN_MENU;
     },
     Fade::No, [](MenuTest& m) { EXPECT_EQ(static_cast<FlowTable&>(m).tracked, std::vector<std::string>{"Menu - Shop"}); }},
    {"main menu Salir ends the program", Common::SCENE_MAIN_MENU, none,
     [](MenuTest& m) { static_cast<FlowTable&>(m).s->tap(static_cast<FlowTable&>(m).mainItem(3)); },
     [](MenuTest& m) { return static_cast<FlowTable&>(m).s->director()->hasEnded(); }, Fade::Any, none},
    {"main menu Esc ends the program", Common::SCENE_MAIN_MENU, none,
     [](MenuTest& m) { static_cast<FlowTable&>(m).s->press(Key::ESCAPE); },
     [](MenuTest& m) { return static_cast<FlowTable&>(m).s->director()->hasEnded(); }, Fade::Any, none},
    {"mode menu Esc", Common::SCENE_MODE_MENU, none, [](MenuTest& m) { static_cast<FlowTable&>(m).s->press(Key::ESCAPE); },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::Yes, none},
    {"mode menu several players, new game", Common::SCENE_MODE_MENU, none,
     [](MenuTest& m) { static_cast<FlowTable&>(m).s->tap(static_cast<FlowTable&>(m).modeMenu()->getModeMenu()->items()[1]); },
     is<NumberPlayersScene>(Common::SCENE_NUMBER_PLAYERS), Fade::No,
     [](MenuTest&) {
         EXPECT_TRUE(GameSetup::isMultiPlayer);
         EXPECT_FALSE(GameSetup::isGameLoaded);
     }},
    {"mode menu one player, new game over a save: the save stays until the game starts", Common::SCENE_MODE_MENU,
     [](MenuTest& m) { static_cast<FlowTable&>(m).makeSave(false); },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         t.s->tap(t.modeMenu()->getModeMenu()->items()[0]);
         // Inside a lambda a failed ASSERT returns from the lambda only. It keeps the next tap
         // away from a question that is not there, while the test goes on with this row's fade and
         // arrival checks.
         ASSERT_TRUE(t.modeMenu()->isAskingResume());
         t.s->tap(t.modeMenu()->getResumeMenu()->items()[0]);
     },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // The scene check comes first, so the setup form is touched only when the setup screen is
         // really running.
         return is<PlayerNameScene>(Common::SCENE_PLAYER_NAME)(m) && t.setup()->hasForm() && t.setup()->getHumanCount() == 1;
     },
     Fade::Yes, [](MenuTest& m) { EXPECT_TRUE(static_cast<FlowTable&>(m).hasSave(false)); }},
    {"mode menu resume", Common::SCENE_MODE_MENU, [](MenuTest& m) { static_cast<FlowTable&>(m).makeRealSave(); },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         t.s->tap(t.modeMenu()->getModeMenu()->items()[0]);
         ASSERT_TRUE(t.modeMenu()->isAskingResume());
         // In the resume question entry 0 starts a new game and entry 1 resumes the saved one.
         t.s->tap(t.modeMenu()->getResumeMenu()->items()[1]);
     },
     is<GameScene>(Common::SCENE_GAME), Fade::Yes,
     [](MenuTest&) {
         EXPECT_TRUE(GameSetup::isGameLoaded);
         EXPECT_FALSE(GameSetup::isMultiPlayer);
     }},
    {"number of players 4", Common::SCENE_NUMBER_PLAYERS, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // The entry's index is not the number of players: index 2 is the one for 4.
         t.s->tap(t.on<NumberPlayersScene>()->getLayer()->getMenu()->items()[2]);
     },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         return is<PlayerNameScene>(Common::SCENE_PLAYER_NAME)(m) && t.setup()->getHumanCount() == 4;
     },
     Fade::Yes, [](MenuTest&) { EXPECT_EQ(GameSetup::playerSettingsCount, 4); }},
    {"number of players Esc", Common::SCENE_NUMBER_PLAYERS, none,
     [](MenuTest& m) { static_cast<FlowTable&>(m).s->press(Key::ESCAPE); }, is<MainMenuScene>(Common::SCENE_MAIN_MENU),
     Fade::Yes, none},
    {"player setup confirm puts the pack screen in its place", Common::SCENE_MODE_MENU, none, toShopAfterSetup,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // The manager keeps the id of the setup although the pack screen is running, so the
         // screen is recognised by shop() and not by is<>.
         return t.shop() && t.shop()->continueTarget().id == Common::SCENE_NONE && t.current() == Common::SCENE_PLAYER_NAME;
     },
     Fade::Any,
     [](MenuTest&) {
         EXPECT_EQ(GameSetup::playerSettings[0].name, "JUGADOR 1");
         // Confirming one human also fills the next slot, with a computer player.
         EXPECT_TRUE(GameSetup::playerSettings[1].npc);
     }},
    {"one-player setup Esc goes back to the mode menu", Common::SCENE_MODE_MENU, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         t.s->tap(t.modeMenu()->getModeMenu()->items()[0]);
         t.settle();
         t.s->press(Key::ESCAPE);
     },
     is<ModeMenuScene>(Common::SCENE_MODE_MENU), Fade::Yes, none},
    {"pack screen continue after the setup starts the game", Common::SCENE_MODE_MENU, none,
     [](MenuTest& m) {
         toShopAfterSetup(m);
         static_cast<FlowTable&>(m).s->press(Key::ENTER);
     },
     is<GameScene>(Common::SCENE_GAME), Fade::Yes, none},
    {"pack screen Esc after the setup rebuilds the setup", Common::SCENE_MODE_MENU, none,
     [](MenuTest& m) {
         toShopAfterSetup(m);
         static_cast<FlowTable&>(m).s->press(Key::ESCAPE);
     },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         return is<PlayerNameScene>(Common::SCENE_PLAYER_NAME)(m) && t.setup()->hasForm() && t.setup()->getCurrentPlayer() == 0;
     },
     Fade::Yes, none},
    {"pack screen over the main menu: continue pops it", Common::SCENE_MAIN_MENU, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         t.s->tap(t.mainItem(2));
         // The key has to reach the pack screen and not the menu underneath, so the push gets two
         // frames to take effect.
         t.s->runFrames(2);
         t.s->press(Key::ENTER);
     },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // A stack of 1 shows that the pack screen was popped, and not covered by a second main
         // menu.
         return t.on<MainMenuScene>() && t.s->director()->getSceneStackSize() == 1;
     },
     Fade::No, [](MenuTest& m) { EXPECT_EQ(static_cast<FlowTable&>(m).posts->count(Common::EVENT_AUDIO_RESUME), 1u); }},
    {"pack screen over the main menu: Esc pops it", Common::SCENE_MAIN_MENU, none,
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         t.s->tap(t.mainItem(2));
         t.s->runFrames(2);
         t.s->press(Key::ESCAPE);
     },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         return t.on<MainMenuScene>() && t.current() == Common::SCENE_MAIN_MENU;
     },
     Fade::No, none},
    {"pack screen after the results: continue goes to the main menu", Common::SCENE_GAME,
     [](MenuTest&) { GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO); },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         // Called straight from the game scene, so no game has to be played to its end. Continue
         // must then cut to the main menu, while Esc, in the next row, fades to it.
         ShopScene::openAfterResults();
         t.s->runFrames(2);
         t.s->press(Key::ENTER);
     },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::No,
     [](MenuTest& m) { EXPECT_EQ(static_cast<FlowTable&>(m).posts->count(Common::EVENT_AUDIO_STOP), 1u); }},
    {"pack screen after the results: Esc goes to the main menu", Common::SCENE_GAME,
     [](MenuTest&) { GameSetup::setOnePlayerGame("Ana", Common::GAME_LEVEL_CULTO); },
     [](MenuTest& m) {
         auto& t = static_cast<FlowTable&>(m);
         ShopScene::openAfterResults();
         t.s->runFrames(2);
         t.s->press(Key::ESCAPE);
     },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::Yes, none},
    {"options Esc", Common::SCENE_OPTIONS, none, [](MenuTest& m) { static_cast<FlowTable&>(m).s->press(Key::ESCAPE); },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::Yes,
     [](MenuTest& m) { EXPECT_EQ(static_cast<FlowTable&>(m).posts->count(Common::EVENT_SOUND_OPTION), 1u); }},
    {"promotion Esc", Common::SCENE_PROMO, none, [](MenuTest& m) { static_cast<FlowTable&>(m).s->press(Key::ESCAPE); },
     is<MainMenuScene>(Common::SCENE_MAIN_MENU), Fade::Yes, none},
};

} // namespace

// Runs the whole table as one test. Expectations here do not stop the loop, so one run reports
// every row that fails.
TEST_F(FlowTable, EveryRequestOfTheScreenFlow) {
    for (const Row& row : ROWS) {
        SCOPED_TRACE(row.name);
        // The fixture is set up once for the test and not once per row, so each row restarts it to
        // keep saves, settings and scenes of the row before out of its way.
        stop();
        start();
        row.prepare(*this);
        open(row.from);
        // The splashes run on timers. Settling them would use up part of the 3 s or 2 s their
        // triggers measure.
        if (row.from != Common::SCENE_LANDSCAPE_SPLASH && row.from != Common::SCENE_SPLASH) settle();
        // Opening and settling a screen may post events and play sounds too. The exact counts in
        // the side effects need both logs to start empty here.
        posts->log.clear();
        s->audio().clearCalls();
        // A trigger that runs time itself (the splashes) decides the moment; the fade shows a frame later.
        row.trigger(*this);
        s->runFrames(1);
        // Must come before the settle below, which lets a running fade finish.
        if (row.fade == Fade::Yes) {
            EXPECT_TRUE(fading());
        } else if (row.fade == Fade::No) {
            EXPECT_FALSE(fading());
        }
        settle();
        EXPECT_TRUE(row.arrived(*this)) << "now on " << SceneManager::sceneName(current());
        row.sideEffect(*this);
    }
}
