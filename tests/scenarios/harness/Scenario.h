#pragma once
// The stage for whole-screen tests: one Scenario per test resets every process-wide piece (the
// director and its dispatchers, picture and frame caches, open panels, the event bus, scene
// builders, a settings store in a fresh temporary folder, a recording audio engine on the virtual
// clock, the layout globals for the chosen window, the random seed), then drives the headless
// director with scripted input on a virtual 1/60 s clock and can save the current frame as a PNG.
//
//   Scenario s({.widthPx = 1280, .heightPx = 720});
//   s.show(create<MainMenuScene>());
//   s.tapAt({480, 320});                 // design units (960 x 640, y up), through the layout
//   s.press(Key::DOWN); s.press(Key::ENTER);
//   ASSERT_TRUE(s.runUntilEvent(Common::EVENT_TURN_STARTED, 5));
//   s.screenshot("/tmp/menu.png");
//
// Failures of the harness itself (tapping a node that is not on screen) are reported as GoogleTest
// failures at the call.
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/RecordingAudioEngine.h"
#include "engine/core/Director.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/Scene.h"
#include "foundation/Common.h"

class OffscreenTarget;

struct ScenarioOptions {
    int widthPx = 960; // the window's drawable size
    int heightPx = 640;
    float contentScale = 1;   // pixels per point (2 for a HiDPI window)
    bool catalogueArt = true; // pictures from the built art catalogue; false: magenta placeholders
    bool text = true;         // labels rendered with SDL_ttf; false: no text rasteriser
    bool quietLog = true;
    long randomSeed = 1; // srand48, after the layout has seeded it with the time
};

class Scenario {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60;

    explicit Scenario(const ScenarioOptions& options = {});
    // Resets everything again, so the next test starts clean.
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    const ScenarioOptions& options() const { return options_; }
    Director* director() const { return Director::getInstance(); }
    // The recording audio engine installed as the shared one (owned by the scenario).
    RecordingAudioEngine& audio() { return *audio_; }

    // Runs the scene (the director holds it) and plays one frame, so it is on screen on return.
    void show(const RefPtr<Scene>& scene);
    Scene* runningScene() const { return director()->getRunningScene(); }

    // --- Input --------------------------------------------------------------------------------
    // A tap on the centre of the node's box; false (and a test failure) when the node is not
    // running and visible.
    bool tap(const Node* node);
    // A tap at a point of the 960 x 640 design (y up), placed on the window by the layout.
    void tapAt(const Point& design);
    void tapAtPixels(const Point& pixels);
    // The pointer without a button over a design point (hover).
    void hoverAt(const Point& design);
    // A key press and its release; a repeated press (held key) sends no release.
    void press(int key, unsigned modifiers = KEYMOD_NONE, bool repeat = false);
    // Text typed on the keyboard (to the attached text field, if any).
    void type(const std::string& utf8);

    // --- Time (virtual) -----------------------------------------------------------------------
    void runFrames(int frames);
    // Whole frames: seconds * 60, rounded.
    void runFor(float seconds);
    // Frames until `done` is true (checked before each frame) or the timeout passes; true when done.
    bool runUntil(const std::function<bool()>& done, float timeoutSeconds);
    // Frames until the event is posted on the bus during one of them; true when it came in time.
    bool runUntilEvent(Common::Event event, float timeoutSeconds);

    // --- Looking -------------------------------------------------------------------------------
    Point designToPixels(const Point& design) const;
    // Draws the current frame off-screen and writes it as a PNG; false (logged) on failure.
    bool screenshot(const std::string& pngPath);
    // Draws the current frame off-screen and reads one pixel (window pixels, y up).
    Color4B pixelAt(const Point& pixels);

    // The resets on their own, for fixtures that manage their own stage.
    static void resetEverything();

private:
    bool renderOffscreen();

    ScenarioOptions options_;
    std::unique_ptr<RecordingAudioEngine> audio_;
    std::unique_ptr<OffscreenTarget> target_;
};
