#pragma once
// Scene transitions. The director runs a transition in place of the outgoing scene: the outgoing
// scene stops (its actions and call-backs pause) but is still drawn, the incoming scene enters at
// once, and when the time is up the incoming scene takes over. Input is off meanwhile.
#include "engine/core/Scene.h"

class TransitionScene : public Scene {
public:
    // The transition holds the incoming scene.
    TransitionScene(float duration, const RefPtr<Scene>& inScene);
    bool isTransition() const override { return true; }

    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    float getDuration() const { return duration_; }
    double getElapsed() const { return elapsed_; }

    // Called by the director when the transition takes the outgoing scene's place.
    void setOutScene(const RefPtr<Scene>& out) { out_ = out; }
    // A new destination while the transition runs: the old incoming scene leaves (and is cleaned
    // up), the new one enters at once; the timing goes on unchanged. The transition holds it.
    void setInScene(const RefPtr<Scene>& in);
    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    // Drops the scenes it holds (the director calls it when done).
    void dropScenes();

protected:
    RefPtr<Scene> in_;
    RefPtr<Scene> out_;
    float duration_;
    double elapsed_ = 0;
    bool finished_ = false;
};

// Fades the outgoing scene to a colour during the first half and the incoming one from it during
// the second.
class TransitionFade : public TransitionScene {
public:
    TransitionFade(float duration, const RefPtr<Scene>& inScene, const Color3B& color)
        : TransitionScene(duration, inScene), fadeColor_(color) {}
    static RefPtr<TransitionFade> create(float duration, const RefPtr<Scene>& inScene, const Color3B& color = Colors::BLACK) {
        return RefPtr<TransitionFade>(new TransitionFade(duration, inScene, color));
    }

    void visit(RenderContext& ctx, const Affine& parentToPixels, uint8_t parentOpacity) override;
    // Opacity of the colour over the picture at this moment, 0 to 255.
    uint8_t overlayOpacity() const;

private:
    Color3B fadeColor_;
};
