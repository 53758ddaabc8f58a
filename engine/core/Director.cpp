/*
 * Drives the engine from one object: tick advances time, applies at most one requested scene
 * switch and draws, while the input functions convert window pixels to points and pass them on. A
 * switch goes from request into pending_, then through applyPending and apply to showOnTop or a
 * pop. A transition sits on the stack in place of the incoming scene until completeTransitionNow
 * swaps that scene in, and input dispatch is off for that time.
 */
#include "engine/core/Director.h"

#include "engine/core/Overlay.h"
#include "engine/core/Scene.h"
#include "engine/core/SpriteFrameCache.h"
#include "engine/core/TextInput.h"
#include "engine/core/TextureCache.h"
#include "engine/core/Transition.h"
#include "engine/platform/Log.h"

Director* Director::getInstance() {
    // Lives for the process: nodes may still be released during static destruction.
    static Director* director = new Director();
    return director;
}

void Director::setFrameSize(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        Log::print("Director: ignoring a frame size of %d x %d", pixelWidth, pixelHeight);
        return;
    }
    winSizeInPixels_ = {static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)};
}

void Director::setContentScaleFactor(float scale) {
    // Written as a negated test so that NaN is refused too; the point conversions divide by this
    // factor.
    if (!(scale > 0)) {
        Log::print("Director: ignoring a content scale factor of %g", static_cast<double>(scale));
        return;
    }
    contentScale_ = scale;
}

// With a height of 640 and a factor of 2, the view pixel (100, 40) becomes (100, 600) and then the
// point (50, 300); convertToUI undoes these steps in reverse.
Point Director::convertToGL(const Point& viewPixels) const {
    return Point(viewPixels.x, winSizeInPixels_.height - viewPixels.y) / contentScale_;
}

Point Director::convertToUI(const Point& glPoint) const {
    Point px = glPoint * contentScale_;
    return {px.x, winSizeInPixels_.height - px.y};
}

// --- Scenes -----------------------------------------------------------------------------------

void Director::request(SwitchKind kind, const RefPtr<Scene>& scene) {
    if (kind != SwitchKind::Pop && kind != SwitchKind::End) {
        if (!scene) {
            Log::print("Director: a scene switch without a scene was ignored");
            return;
        }
        // The incoming scene is later put on the stack and entered without a null test, so a
        // transition lacking one is refused here.
        if (scene->isTransition() && !static_cast<TransitionScene*>(scene.get())->getInScene()) {
            Log::print("Director: a transition without an incoming scene was ignored");
            return;
        }
    }
    if (pending_.kind == SwitchKind::End) return; // the engine is ending; nothing comes after
    pending_ = Pending{kind, scene};
}

void Director::runWithScene(const RefPtr<Scene>& scene) { request(SwitchKind::Run, scene); }
void Director::replaceScene(const RefPtr<Scene>& scene) { request(SwitchKind::Replace, scene); }
void Director::pushScene(const RefPtr<Scene>& scene) { request(SwitchKind::Push, scene); }
void Director::popScene() { request(SwitchKind::Pop, nullptr); }
void Director::end() { request(SwitchKind::End, nullptr); }

Scene* Director::getRunningScene() const { return stack_.empty() ? nullptr : stack_.back().get(); }

// keyDown, keyUp and pointerMoved read these same flags, so this switch also silences keyboard
// focus and hover.
void Director::setInputEnabled(bool on) {
    touches_.setDispatchEvents(on);
    keys_.setDispatchEvents(on);
}

void Director::showOnTop(Scene* incoming, bool push) {
    // Both scenes are held to the end of the call: assigning stack_.back() could otherwise drop
    // the last reference to the old one while it still has to be cleaned up.
    RefPtr<Scene> keep(incoming);
    RefPtr<Scene> old = stack_.empty() ? nullptr : stack_.back();
    if (old && old->isRunning()) old->onExit();
    if (push || !old)
        stack_.push_back(keep);
    else
        stack_.back() = keep;
    if (incoming->isTransition()) {
        auto* t = static_cast<TransitionScene*>(incoming);
        t->setOutScene(old);
        // Remembered until the transition completes, because only a push leaves the old scene on
        // the stack. Cleaning up the old scene waits until then as well.
        keepOutgoing_ = push;
        setInputEnabled(false);
        t->onEnter();
        return;
    }
    if (old && !push) old->cleanup();
    incoming->onEnter();
    incoming->onEnterTransitionDidFinish();
}

void Director::completeTransitionNow() {
    if (stack_.empty() || !stack_.back()->isTransition()) return;
    // References are taken first because the stack, and then dropScenes, let go of these objects.
    // A replace goes [A], [T], [B] and cleans up A; a push goes [A], [A, T], [A, B] and leaves A
    // intact below.
    RefPtr<TransitionScene> t(static_cast<TransitionScene*>(stack_.back().get()));
    RefPtr<Scene> in = t->getInScene();
    RefPtr<Scene> out = t->getOutScene();
    t->onExit();
    t->cleanup();
    stack_.back() = in;
    if (out && out != in && !keepOutgoing_) out->cleanup();
    t->dropScenes();
    keepOutgoing_ = false;
    if (!in->isRunning()) in->onEnter();
    in->onEnterTransitionDidFinish();
    setInputEnabled(true);
}

// Only noted here, since the transition may be running its own code at this moment; applyPending
// completes it.
void Director::finishTransition(TransitionScene* transition) { finishing_ = transition; }

void Director::endNow() {
    // Settling a transition first leaves ordinary scenes to unwind, from the top down.
    completeTransitionNow();
    while (!stack_.empty()) {
        RefPtr<Scene> s = stack_.back();
        stack_.pop_back();
        if (s->isRunning()) s->onExit();
        s->cleanup();
    }
    if (TextInput::getInstance()->attached()) TextInput::getInstance()->detach(TextInput::getInstance()->attached());
    touches_.removeAllDelegates();
    keys_.removeAllDelegates();
    ended_ = true;
}

bool Director::retargetTransition(Scene* incoming) {
    if (stack_.empty() || !stack_.back()->isTransition()) return false;
    auto* running = static_cast<TransitionScene*>(stack_.back().get());
    // Of a new transition only the incoming scene is used; its own effect is not played.
    Scene* target = incoming->isTransition() ? static_cast<TransitionScene*>(incoming)->getInScene() : incoming;
    running->setInScene(target);
    return true;
}

void Director::apply(const Pending& p) {
    switch (p.kind) {
    case SwitchKind::None: break;
    case SwitchKind::End: endNow(); break;
    case SwitchKind::Run:
    case SwitchKind::Replace:
    case SwitchKind::Push:
        // A second switch while a fade runs only changes where the fade is going.
        if (retargetTransition(p.scene.get())) break;
        showOnTop(p.scene.get(), p.kind == SwitchKind::Push);
        break;
    case SwitchKind::Pop: {
        // A running transition is finished first, so that the pop takes off the real scene and not
        // the transition standing in for it.
        completeTransitionNow();
        if (stack_.size() <= 1) {
            Log::print("Director: popScene with no scene below; ignored");
            break;
        }
        RefPtr<Scene> top = stack_.back();
        stack_.pop_back();
        if (top->isRunning()) top->onExit();
        top->cleanup();
        Scene* below = stack_.back().get();
        if (!below->isRunning()) below->onEnter();
        below->onEnterTransitionDidFinish();
        break;
    }
    }
}

void Director::applyPending() {
    bool left = false; // a screen went away: what only it showed is unused now
    if (finishing_) {
        RefPtr<TransitionScene> t = finishing_;
        finishing_ = nullptr;
        // The noted transition may have left the stack since, so it counts only if it is still on
        // top.
        if (!stack_.empty() && stack_.back() == t) {
            completeTransitionNow();
            left = true;
        }
    }
    // Requests made while applying (a scene's onEnter replacing itself) wait for the next frame.
    Pending now = std::move(pending_);
    // Moving merely copies the enum, so without this reset the same switch would be applied again
    // on the next frame.
    pending_ = Pending{};
    if (now.kind != SwitchKind::None) focus_.clearHover(); // the pointer's item is leaving the screen
    if (!ended_ && now.kind != SwitchKind::None) {
        const size_t depth = stack_.size();
        const Scene* was = getRunningScene();
        apply(now);
        const Scene* is = getRunningScene();
        // A fade keeps the outgoing screen until it completes (above, on a later frame).
        const bool fading = is && is->isTransition();
        // Replacing [A] by [B] keeps the depth but changes the top, so a screen left; a pop
        // shortens the stack; a push to [A, B] only grows it and triggers no purge.
        left = left || stack_.size() < depth || (!fading && was && stack_.size() == depth && is != was);
    }
    // Drops this function's own hold on the scene before unused pictures are looked for.
    now = Pending{};
    if (left && !ended_) purgeCachedData();
}

// --- The frame loop ---------------------------------------------------------------------------

void Director::pause() { paused_ = true; }
void Director::resume() { paused_ = false; }
void Director::stopAnimation() { animating_ = false; }
void Director::startAnimation() { animating_ = true; }

void Director::setAnimationInterval(double seconds) {
    if (seconds > 0) interval_ = seconds;
}

void Director::tick(float dt) {
    if (!animating_ || ended_) return;
    // Negative time and NaN both become 0.
    if (!(dt >= 0)) dt = 0;
    ++frames_;
    if (!paused_) {
        time_ += dt;
        actions_.holdNewActions(true);
        scheduler_.update(dt);
        actions_.holdNewActions(false);
        actions_.update(dt);
    }
    // Outside the pause test, so scenes can still be switched while paused.
    applyPending();
    if (!ended_) drawScene();
}

void Director::drawScene() {
    Renderer* r = renderer_ ? renderer_ : &nullRenderer_;
    if (!renderer_) nullRenderer_.setRecording(false);
    int w = static_cast<int>(winSizeInPixels_.width), h = static_cast<int>(winSizeInPixels_.height);
    r->beginFrame(w, h);
    if (Scene* s = getRunningScene()) {
        RenderContext ctx{r, w, h};
        s->visit(ctx, Affine::scaling(contentScale_, contentScale_), 255);
    }
    {
        // A fresh context, used after the scene so that overlays are painted over it; they are
        // drawn even with an empty stack.
        RenderContext ctx{r, w, h};
        Overlay::visitAll(ctx, Affine::scaling(contentScale_, contentScale_));
    }
    r->endFrame();
}

// --- Input ------------------------------------------------------------------------------------

void Director::touchDown(int id, const Point& pixels) { touches_.touchBegan(id, pixels / contentScale_); }
// Positions already have y up, so the touch functions only scale: at a factor of 2, pixel (200,
// 100) is point (100, 50).
void Director::touchMove(int id, const Point& pixels) { touches_.touchMoved(id, pixels / contentScale_); }
void Director::touchUp(int id, const Point& pixels) { touches_.touchEnded(id, pixels / contentScale_); }
void Director::touchCancel(int id, const Point& pixels) { touches_.touchCancelled(id, pixels / contentScale_); }

void Director::tap(const Point& pixels, int id) {
    touchDown(id, pixels);
    touchUp(id, pixels);
}

void Director::keyBack() {
    TextInput* input = TextInput::getInstance();
    if (input->attached()) {
        input->detach(input->attached());
        return;
    }
    keys_.dispatchBack();
}

void Director::keyDown(const KeyEvent& event) {
    TextInput* input = TextInput::getInstance();
    bool back = event.key == Key::ESCAPE || event.key == Key::BACK;
    if (input->attached()) {
        if (back && !event.repeat)
            input->detach(input->attached());
        else if (event.key == Key::BACKSPACE)
            input->deleteBackward();
        else if (event.key == Key::ENTER && !event.repeat)
            input->insertText("\n");
        // Every key ends here while a field is attached, so typing neither moves the focus nor
        // triggers Back in the layers. Since this comes before the dispatch test, a field also
        // keeps its keys during a transition.
        return;
    }
    if (!keys_.isDispatchingEvents()) return;
    if (!event.repeat && Overlay::offerKey(event)) return;
    if (back) {
        // A held key acts once; its repeats are swallowed instead of reaching the focus.
        if (!event.repeat) keyBack();
        return;
    }
    focus_.dispatchKeyDown(event);
}

void Director::keyUp(const KeyEvent& event) {
    if (TextInput::getInstance()->attached() || !keys_.isDispatchingEvents()) return;
    focus_.dispatchKeyUp(event);
}

void Director::pointerMoved(const Point& pixels) {
    if (!touches_.isDispatchingEvents()) return;
    focus_.hover(pixels / contentScale_);
}

void Director::pointerLeft() { focus_.clearHover(); }

void Director::insertText(const std::string& utf8) { TextInput::getInstance()->insertText(utf8); }
void Director::deleteBackward() { TextInput::getInstance()->deleteBackward(); }

// --- Caches, hooks, reset ---------------------------------------------------------------------

void Director::purgeCachedData() {
    // Frames go first, so textures are checked once the unused frames are gone.
    SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    TextureCache::getInstance()->removeUnusedTextures();
}

void Director::setLifecycleHooks(std::function<void()> background, std::function<void()> foreground) {
    onBackground_ = std::move(background);
    onForeground_ = std::move(foreground);
}

void Director::enterBackground() {
    touches_.cancelAll();
    if (onBackground_) onBackground_();
}

void Director::enterForeground() {
    if (onForeground_) onForeground_();
}

void Director::reset() {
    // Cleared before endNow so that an old request cannot outlive the scenes. endNow sets ended_,
    // which is why the flags are restored after it. The renderer, window size, scale, interval and
    // hooks are kept.
    pending_ = Pending{};
    finishing_ = nullptr;
    endNow();
    Overlay::clear();
    scheduler_.clear();
    actions_.removeAllActions();
    touches_.removeAllDelegates();
    touches_.cancelAll();
    keys_.removeAllDelegates();
    focus_.clearHover();
    setInputEnabled(true);
    SpriteFrameCache::getInstance()->removeAll();
    TextureCache::getInstance()->removeAllTextures();
    ended_ = false;
    paused_ = false;
    animating_ = true;
    frames_ = 0;
    time_ = 0;
    keepOutgoing_ = false;
}
