#pragma once
// A pin's hop from square to square: the pixel jump, keeping the pins' drawing order while it moves
// (a pin lower on the screen covers the ones behind it).
#include "foundation/PixelActions.h"

class PinHop : public PixelJumpTo {
public:
    // `jumps` hops of `height` pixels to the absolute end point (pixels) over `seconds`.
    static RefPtr<PinHop> actionWithDuration(float seconds, const Point& end, float height, int jumps) {
        return RefPtr<PinHop>(new PinHop(seconds, end, height, jumps));
    }
    PinHop(float seconds, const Point& end, float height, int jumps) : PixelJumpTo(seconds, end, height, jumps) {}
    void update(float t) override;

    // z order of a pin whose anchor stands at pixel y: lower on screen draws in front; at least 1.
    static int depthForPixelY(float pixelY);
};
