/*
 * Runs a timed change between two scenes: update adds up frame times and tells the director once
 * the duration is reached, while TransitionFade reads the same clock to choose which scene to draw
 * and how strongly to cover it.
 */
#include "engine/core/Transition.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/core/Renderer.h"

TransitionScene::TransitionScene(float duration, const RefPtr<Scene>& inScene) : in_(inScene), duration_(duration > 0 ? duration : 0) {}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (in_ && !in_->isRunning()) in_->onEnter();
    elapsed_ = 0;
    finished_ = false;
    scheduleUpdate();
}

void TransitionScene::onExit() {
    unscheduleUpdate();
    Scene::onExit();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    if (elapsed_ >= duration_ - 1e-5) {
        // Set before the call, so a further update cannot finish the transition twice.
        finished_ = true;
        Director::getInstance()->finishTransition(this);
    }
}

void TransitionScene::setInScene(const RefPtr<Scene>& in) {
    if (!in || in == in_) return;
    RefPtr<Scene> old = in_;
    in_ = in;
    // A replaced destination that is also the outgoing scene must stay intact, because it is still
    // drawn.
    if (old && old != out_) {
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (isRunning() && !in_->isRunning()) in_->onEnter();
}

void TransitionScene::dropScenes() {
    in_ = nullptr;
    out_ = nullptr;
}

uint8_t TransitionFade::overlayOpacity() const {
    double half = duration_ / 2;
    if (half <= 0) return 0;
    // Rises to 1 at the midpoint and falls back: with a duration of 1, elapsed times 0.25 and 0.75
    // both give 0.5, an opacity of 128.
    double f = elapsed_ < half ? elapsed_ / half : 1.0 - (elapsed_ - half) / half;
    return static_cast<uint8_t>(std::lround(std::clamp(f, 0.0, 1.0) * 255));
}

void TransitionFade::visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) {
    Scene* shown = elapsed_ < duration_ / 2 ? out_.get() : in_.get();
    if (shown) shown->visit(ctx, parentToPixels, parentOpacity);
    uint8_t a = overlayOpacity();
    if (a == 0) return;
    Color4B c{fadeColor_.r, fadeColor_.g, fadeColor_.b, a};
    float w = static_cast<float>(ctx.pixelWidth), h = static_cast<float>(ctx.pixelHeight);
    ctx.renderer->drawQuad(nullptr, Quad{{0, 0, 0, 0, c}, {w, 0, 0, 0, c}, {0, h, 0, 0, c}, {w, h, 0, 0, c}});
}
