#pragma once
// The engine's conductor: the scene stack, the frame tick, input entry points and the window's
// metrics. tick(dt) runs, in order: scheduled call-backs, actions, a pending scene switch, drawing.
// Scene switches requested during a frame (or between frames, from input) are applied at that
// point, so a call-back that replaces its own scene finishes before the scene is released. Only the
// last request of a frame is applied (a double press switches once), and a request made while a
// transition runs gives that transition a new incoming scene instead of queueing a second switch.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ActionManager.h"
#include "engine/core/Geometry.h"
#include "engine/core/KeyEvent.h"
#include "engine/core/KeyboardFocus.h"
#include "engine/core/KeypadDispatcher.h"
#include "engine/core/Ref.h"
#include "engine/core/Renderer.h"
#include "engine/core/Scheduler.h"
#include "engine/core/TouchDispatcher.h"

class Scene;
class TransitionScene;

class Director {
public:
    static Director* getInstance();

    // --- Window metrics -----------------------------------------------------------------------
    // The drawable size in pixels and the content scale factor c (pixels per point).
    void setFrameSize(int pixelWidth, int pixelHeight);
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return contentScale_; }
    Size getWinSize() const { return winSizeInPixels_ / contentScale_; }
    Size getWinSizeInPixels() const { return winSizeInPixels_; }
    // Window pixels with y down (as a window system reports them) to points with y up, and back.
    Point convertToGL(const Point& viewPixels) const;
    Point convertToUI(const Point& glPoint) const;

    // --- Scenes -------------------------------------------------------------------------------
    // Requests for the next frame; the director holds the scene from the call on. A later request
    // in the same frame replaces an earlier one (an end() request is never replaced).
    void runWithScene(const RefPtr<Scene>& scene);
    void replaceScene(const RefPtr<Scene>& scene);
    void pushScene(const RefPtr<Scene>& scene);
    // Pops the running scene and uncovers the one below; ignored (and logged) when there is none.
    void popScene();
    // The scene on screen (a transition while one runs). Borrowed.
    Scene* getRunningScene() const;
    size_t getSceneStackSize() const { return stack_.size(); }
    bool hasPendingSceneSwitch() const { return pending_.kind != SwitchKind::None; }
    // Ends the engine at the next frame: scenes are released and the program's loop stops.
    void end();
    bool hasEnded() const { return ended_; }

    // --- The frame loop -----------------------------------------------------------------------
    // Pausing stops actions and call-backs; frames are still drawn and input still delivered.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // Stopping the loop (the application is in the background): tick does nothing at all.
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }

    void tick(float dt);
    void drawScene();
    // Not owned. Null draws through a null renderer.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    uint64_t getTotalFrames() const { return frames_; }
    // Seconds of unpaused ticks since start (the virtual clock in tests).
    double getRunningTime() const { return time_; }

    // --- Input --------------------------------------------------------------------------------
    // Window pixels with y up (the layout's coordinates).
    void touchDown(int id, const Point& pixels);
    void touchMove(int id, const Point& pixels);
    void touchUp(int id, const Point& pixels);
    void touchCancel(int id, const Point& pixels);
    void tap(const Point& pixels, int id = 0);
    // Esc or the device's back key: closes the keyboard if a text field is attached, else goes to
    // the Back-enabled layers, the topmost panel's first, until one takes it.
    void keyBack();
    // A key from the keyboard. While a text field is attached it goes to the field (Esc ends
    // typing, Enter ends it through the field's delegate, Backspace deletes; typed text arrives
    // separately through insertText). Otherwise Esc and the back key are Back, and every other key
    // goes to the active panel (see KeyboardFocus). Ignored during a transition.
    void keyDown(const KeyEvent& event);
    void keyUp(const KeyEvent& event);
    // The mouse pointer without a button held (window pixels, y up): hover shows the pressed look.
    void pointerMoved(const Point& pixels);
    // The pointer left the window: nothing stays hovered.
    void pointerLeft();
    void insertText(const std::string& utf8);
    void deleteBackward();

    // --- Caches and subsystems ----------------------------------------------------------------
    // Lets go of the pictures and frames that nothing shows (the texture cache keeps them aside
    // within its budget). The director runs it itself whenever a screen leaves (replaced, popped,
    // or faded out), so what only that screen showed is let go of with it.
    void purgeCachedData();
    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actions_; }
    TouchDispatcher* getTouchDispatcher() { return &touches_; }
    KeypadDispatcher* getKeypadDispatcher() { return &keys_; }
    KeyboardFocus* getKeyboardFocus() { return &focus_; }

    // Hooks the program installs for the application's life cycle (the SDL loop calls them).
    void setLifecycleHooks(std::function<void()> background, std::function<void()> foreground);
    void enterBackground();
    void enterForeground();

    // Drops every scene, call-back, action, handler and cached picture: a fresh engine for tests.
    void reset();

    // Used by transitions when their time is up.
    void finishTransition(TransitionScene* transition);

private:
    Director() = default;
    enum class SwitchKind { None, Run, Replace, Push, Pop, End };
    struct Pending {
        SwitchKind kind = SwitchKind::None;
        RefPtr<Scene> scene;
    };
    void request(SwitchKind kind, const RefPtr<Scene>& scene);
    void applyPending();
    void apply(const Pending& p);
    bool retargetTransition(Scene* incoming);
    void showOnTop(Scene* incoming, bool push);
    void completeTransitionNow();
    void endNow();
    void setInputEnabled(bool on);

    Size winSizeInPixels_{960, 640};
    float contentScale_ = 1;
    std::vector<RefPtr<Scene>> stack_;
    Pending pending_;
    RefPtr<TransitionScene> finishing_;
    bool keepOutgoing_ = false; // the running transition was pushed, so its outgoing scene stays below
    bool ended_ = false;
    bool paused_ = false;
    bool animating_ = true;
    double interval_ = 1.0 / 60;
    uint64_t frames_ = 0;
    double time_ = 0;
    Renderer* renderer_ = nullptr;
    NullRenderer nullRenderer_;
    Scheduler scheduler_;
    ActionManager actions_;
    TouchDispatcher touches_;
    KeypadDispatcher keys_;
    KeyboardFocus focus_;
    std::function<void()> onBackground_;
    std::function<void()> onForeground_;
};
