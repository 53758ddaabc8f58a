#pragma once
// Timed actions. Positions are in points. Each keeps its start state in protected members so that
// derived actions (a pixel-unit move, a jump that also re-sorts its node) only override
// startWithTarget and update.
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Geometry.h"

class Animation;

class DelayTime : public ActionInterval {
public:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
    static RefPtr<DelayTime> create(float duration) { return RefPtr<DelayTime>(new DelayTime(duration)); }
    void update(float) override {}
};

class MoveTo : public ActionInterval {
public:
    MoveTo(float duration, const Point& end) : ActionInterval(duration), endPosition_(end) {}
    static RefPtr<MoveTo> create(float duration, const Point& end) { return RefPtr<MoveTo>(new MoveTo(duration, end)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Point startPosition_;
    Point endPosition_;
    Point delta_;
};

class MoveBy : public MoveTo {
public:
    MoveBy(float duration, const Point& delta) : MoveTo(duration, {}), byDelta_(delta) {}
    static RefPtr<MoveBy> create(float duration, const Point& delta) { return RefPtr<MoveBy>(new MoveBy(duration, delta)); }
    void startWithTarget(Node* target) override;

protected:
    Point byDelta_;
};

// `jumps` hops of the given height (points) while moving by delta; each hop is a parabola.
class JumpBy : public ActionInterval {
public:
    JumpBy(float duration, const Point& delta, float height, int jumps)
        : ActionInterval(duration), delta_(delta), height_(height), jumps_(jumps > 0 ? jumps : 1) {}
    static RefPtr<JumpBy> create(float duration, const Point& delta, float height, int jumps) {
        return RefPtr<JumpBy>(new JumpBy(duration, delta, height, jumps));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
    // Height above the straight path at fraction t of the jump.
    float liftAt(float t) const;

protected:
    Point startPosition_;
    Point delta_;
    float height_;
    int jumps_;
};

class ScaleTo : public ActionInterval {
public:
    ScaleTo(float duration, float sx, float sy) : ActionInterval(duration), endX_(sx), endY_(sy) {}
    static RefPtr<ScaleTo> create(float duration, float s) { return RefPtr<ScaleTo>(new ScaleTo(duration, s, s)); }
    static RefPtr<ScaleTo> create(float duration, float sx, float sy) {
        return RefPtr<ScaleTo>(new ScaleTo(duration, sx, sy));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_, endY_;
};

// Fades work on opacity, which also fades the node's children.
class FadeTo : public ActionInterval {
public:
    FadeTo(float duration, uint8_t opacity) : ActionInterval(duration), to_(opacity) {}
    static RefPtr<FadeTo> create(float duration, uint8_t opacity) { return RefPtr<FadeTo>(new FadeTo(duration, opacity)); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t from_ = 255;
    uint8_t to_;
};

// From fully transparent to opaque.
class FadeIn : public FadeTo {
public:
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    static RefPtr<FadeIn> create(float duration) { return RefPtr<FadeIn>(new FadeIn(duration)); }
    void startWithTarget(Node* target) override;
};

// From the current opacity to transparent.
class FadeOut : public FadeTo {
public:
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    static RefPtr<FadeOut> create(float duration) { return RefPtr<FadeOut>(new FadeOut(duration)); }
};

class TintTo : public ActionInterval {
public:
    TintTo(float duration, const Color3B& to) : ActionInterval(duration), to_(to) {}
    static RefPtr<TintTo> create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return RefPtr<TintTo>(new TintTo(duration, Color3B(r, g, b)));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B from_;
    Color3B to_;
};

// Shows the frames of an animation on a sprite, each for the animation's delay.
class Animate : public ActionInterval {
public:
    // The action holds the animation.
    explicit Animate(const RefPtr<Animation>& animation);
    ~Animate() override;
    static RefPtr<Animate> create(const RefPtr<Animation>& animation) { return RefPtr<Animate>(new Animate(animation)); }
    // Plays the frames over the given time instead of the animation's own delay.
    static RefPtr<Animate> create(float duration, const RefPtr<Animation>& animation);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const;

protected:
    RefPtr<Animation> animation_;
    int shown_ = -1;
};

// Percentages of a ProgressBar, 0 to 100.
class ProgressFromTo : public ActionInterval {
public:
    ProgressFromTo(float duration, float from, float to) : ActionInterval(duration), from_(from), to_(to) {}
    static RefPtr<ProgressFromTo> create(float duration, float from, float to) {
        return RefPtr<ProgressFromTo>(new ProgressFromTo(duration, from, to));
    }
    void update(float t) override;

protected:
    float from_, to_;
};

class ProgressTo : public ProgressFromTo {
public:
    ProgressTo(float duration, float to) : ProgressFromTo(duration, 0, to) {}
    static RefPtr<ProgressTo> create(float duration, float to) { return RefPtr<ProgressTo>(new ProgressTo(duration, to)); }
    void startWithTarget(Node* target) override;
};
