#include "app/brivanta/GameLoop.h"

#include "engine/core/Director.h"
#include "engine/platform/Log.h"
#include "engine/sdl/SdlApp.h"
#include "foundation/AppLifecycle.h"
#include "foundation/FrameClock.h"
#include "host/HostBridge.h"
#include "screens/menus/GenericText.h"
#include "screens/menus/ShopScene.h"

namespace {
// Waits while idle are bounded, so a missed wake-up costs at most this.
constexpr int IDLE_WAIT_MS = 1000;
constexpr int BACKGROUND_WAIT_MS = 1000;
// Ticks caught up after a slow frame; the rest of a stall is dropped.
constexpr int MAX_CATCH_UP = 4;
} // namespace

LoopClock LoopClock::real() {
    LoopClock c;
    c.now = [] { return static_cast<uint64_t>(SDL_GetPerformanceCounter()); };
    c.perSecond = SDL_GetPerformanceFrequency();
    c.waitEvent = [](SDL_Event* e, int ms) { return SDL_WaitEventTimeout(e, ms) != 0; };
    return c;
}

GameLoop::GameLoop(SdlApp& app, LoopClock clock) : app_(app), clock_(std::move(clock)), step_(clock_.perSecond) {
    gamepad_.setKeySink([this](const KeyEvent& key, bool down) {
        Director* d = Director::getInstance();
        if (down)
            d->keyDown(key);
        else
            d->keyUp(key);
        dirty_ = true;
    });
}

double GameLoop::seconds() const {
    return static_cast<double>(clock_.now()) / static_cast<double>(clock_.perSecond);
}

int GameLoop::padWaitMs(int wantedMs) {
    double now = seconds();
    gamepad_.update(now);
    double until = gamepad_.secondsUntilRepeat(now);
    if (until < 0) return wantedMs;
    int ms = static_cast<int>(until * 1000) + 1;
    return ms < wantedMs ? ms : wantedMs;
}

bool GameLoop::idle() const {
    Director* d = Director::getInstance();
    return !d->hasPendingSceneSwitch() && !d->getActionManager()->hasRunningActions() &&
           d->getScheduler()->secondsUntilNextDue() < 0;
}

void GameLoop::tickOnce(bool draw) {
    Director* d = Director::getInstance();
    Host::drainFrame(); // results the host delivered since the last frame
    if (draw) app_.beginFrame();
    Renderer* keep = d->getRenderer();
    if (!draw) d->setRenderer(nullptr); // a catch-up tick: the frame after it is the one shown
    d->tick(FrameClock::TICK_SECONDS);
    if (!draw) d->setRenderer(keep);
    ++ticks_;
    if (draw && !d->hasEnded()) {
        app_.present();
        ++drawn_;
        dirty_ = false;
        if (afterEachFrame_) afterEachFrame_();
    }
}

void GameLoop::toggleFullscreen() {
    SDL_Window* w = app_.window();
    bool full = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(w, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        Log::print("Full screen could not be switched: %s", SDL_GetError());
    app_.updateLetterbox();
    dirty_ = true;
}

void GameLoop::handleEvent(const SDL_Event& e) {
    AppLifecycle* life = AppLifecycle::getInstance();
    if (gamepad_.handleEvent(e, seconds())) return; // its keys mark the frame dirty
    switch (e.type) {
    case SDL_QUIT: life->windowClosed(); return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        life->renderTargetsLost();
        dirty_ = true;
        return;
    case SDL_MOUSEWHEEL:
        if (GenericText* panel = GenericText::topmost()) {
            float y = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            panel->scrollWheel(y);
            dirty_ = true;
        } else if (ShopScene* shop = ShopScene::running(); shop && shop->isRunning()) {
            float y = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            shop->getMenuLayer()->scrollWheel(y);
            dirty_ = true;
        }
        return;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_F11) {
            if (!e.key.repeat) toggleFullscreen();
            return;
        }
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: life->windowClosed(); return;
        case SDL_WINDOWEVENT_HIDDEN: life->enterBackground(); return;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
            app_.handleEvent(e);
            life->enterForeground();
            dirty_ = true;
            return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            app_.handleEvent(e);
            life->focusLost();
            dirty_ = true;
            return;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED: dirty_ = true; break;
        default: break;
        }
        break;
    default: break;
    }
    app_.handleEvent(e); // touches, keys, text, minimise (the director's background hook)
    dirty_ = true;
}

void GameLoop::firstFrameShown() {
    // Pads already attached are announced by SDL once its controller part starts, so starting it
    // after the first frame loses none.
    gamepad_.init();
    if (!afterFirstFrame_) return;
    auto fn = std::move(afterFirstFrame_);
    afterFirstFrame_ = nullptr;
    fn();
}

void GameLoop::handlePending() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

void GameLoop::waitAndHandle(int ms) {
    SDL_Event e;
    if (clock_.waitEvent(&e, ms)) handleEvent(e);
    handlePending();
}

bool GameLoop::firstFrameJustShown(uint64_t drawnBefore, bool exitAfterFirstFrame) {
    if (drawnBefore != 0 || drawn_ == 0) return false;
    // A run that stops at the first frame skips the work that follows it (sound, pads, services).
    if (!exitAfterFirstFrame) firstFrameShown();
    return true;
}

void GameLoop::run(bool exitAfterFirstFrame) {
    while (turn(exitAfterFirstFrame)) {
    }
}

bool GameLoop::turn(bool exitAfterFirstFrame) {
    Director* d = Director::getInstance();
    if (d->hasEnded()) return false;
    if (!started_) {
        started_ = true;
        step_.restart(clock_.now());
    }
    if (!d->isAnimating()) {
        // In the background: no clock, no frames; wait for the window to come back.
        waitAndHandle(BACKGROUND_WAIT_MS);
        step_.restart(clock_.now());
        return !d->hasEnded();
    }
    if (idle() && !dirty_) {
        // Nothing moves: sleep until something happens. The time asleep is not caught up, as
        // nothing was waiting for it.
        wasIdle_ = true;
        // A held direction's repeat due now is drawn before the loop sleeps again.
        gamepad_.update(seconds());
        if (dirty_) return !d->hasEnded();
        waitAndHandle(padWaitMs(IDLE_WAIT_MS));
        return !d->hasEnded();
    }
    const uint64_t before = drawn_;
    if (wasIdle_) {
        // Starting, or leaving idle: this tick comes at once, then one every 1/60 s.
        wasIdle_ = false;
        step_.restart(clock_.now());
        tickOnce(true);
        return !(firstFrameJustShown(before, exitAfterFirstFrame) && exitAfterFirstFrame) && !d->hasEnded();
    }
    int due = step_.advance(clock_.now(), MAX_CATCH_UP);
    if (due == 0) {
        uint64_t wait = step_.untilNextTick(clock_.now());
        int ms = padWaitMs(static_cast<int>(wait * 1000 / clock_.perSecond));
        waitAndHandle(ms > 0 ? ms : 1);
        return !d->hasEnded();
    }
    // What came while the last frames ran, before the next: on a machine too slow for 60 Hz a
    // frame is due at every pass, and input would otherwise wait for ever.
    handlePending();
    gamepad_.update(seconds());
    for (int i = 0; i < due && !d->hasEnded(); ++i) tickOnce(i == due - 1);
    return !(firstFrameJustShown(before, exitAfterFirstFrame) && exitAfterFirstFrame) && !d->hasEnded();
}
