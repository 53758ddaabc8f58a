#include "screens/game/PinActions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "foundation/Layout.h"

void PinHop::update(float t) {
    PixelJumpTo::update(t);
    if (target_ && target_->getParent())
        target_->getParent()->reorderChild(target_, depthForPixelY(target_->getPositionInPixels().y));
}

int PinHop::depthForPixelY(float pixelY) {
    // Measured from the top of the design area, not of the window, so that on a window narrower than
    // 3:2 (bands above and below) no pin gets a depth below the board's.
    return std::max(1, static_cast<int>(std::trunc(Common::ORIGIN_COORD_Y + Common::SCREEN_HEIGHT - pixelY)));
}
