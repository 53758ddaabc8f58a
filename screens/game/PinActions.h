#pragma once
// Moves in window pixels (the layout's unit): the engine's own moves work in points, which differ
// on a HiDPI screen. The jump also keeps the pins' drawing order: nearer pins cover farther ones.
#include "engine/core/IntervalActions.h"

class PixelMoveTo : public MoveTo {
public:
    // Glides the target from where it stands to `end` (pixels) over `seconds`.
    static RefPtr<PixelMoveTo> actionWithDuration(float seconds, const Point& end) {
        return RefPtr<PixelMoveTo>(new PixelMoveTo(seconds, end));
    }
    PixelMoveTo(float seconds, const Point& end) : MoveTo(seconds, end) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;
};

class PixelJumpTo : public JumpBy {
public:
    // `jumps` hops of `height` pixels to the absolute end point (pixels); the z order follows the
    // height on screen, at least 1.
    static RefPtr<PixelJumpTo> actionWithDuration(float seconds, const Point& end, float height, int jumps) {
        return RefPtr<PixelJumpTo>(new PixelJumpTo(seconds, end, height, jumps));
    }
    PixelJumpTo(float seconds, const Point& end, float height, int jumps)
        : JumpBy(seconds, {}, height, jumps), end_(end) {}
    void startWithTarget(Node* target) override;
    void update(float t) override;

    // z order of a pin whose anchor stands at pixel y: lower on screen draws in front.
    static int depthForPixelY(float pixelY);

private:
    Point end_;
};
