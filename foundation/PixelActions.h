#pragma once
// The game's own moves: like the engine's MoveTo and a jump, but every position and height is in
// window pixels, the unit of the layout globals, so a view moves a piece straight to a Common
// coordinate whatever the content scale factor.
#include "engine/core/IntervalActions.h"

// Moves its node to endPixels (y up) in `duration` seconds.
class PixelMoveTo : public MoveTo {
public:
    PixelMoveTo(float duration, const Point& endPixels) : MoveTo(duration, endPixels) {}
    static RefPtr<PixelMoveTo> create(float duration, const Point& endPixels) {
        return RefPtr<PixelMoveTo>(new PixelMoveTo(duration, endPixels));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;
};

// Jumps its node to endPixels in `jumps` hops of heightPixels each.
class PixelJumpTo : public JumpBy {
public:
    PixelJumpTo(float duration, const Point& endPixels, float heightPixels, int jumps)
        : JumpBy(duration, {}, heightPixels, jumps), endPixels_(endPixels) {}
    static RefPtr<PixelJumpTo> create(float duration, const Point& endPixels, float heightPixels, int jumps) {
        return RefPtr<PixelJumpTo>(new PixelJumpTo(duration, endPixels, heightPixels, jumps));
    }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Point endPixels_;
};
