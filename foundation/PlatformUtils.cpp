/*
 * Derives one scale from the recorded window size, giving 0 until a size with area is set.
 */
#include "foundation/PlatformUtils.h"

#include <algorithm>

namespace Platform_Utils {

namespace {
float g_width = 0;
float g_height = 0;
} // namespace

float get_screen_scaling_factor(float widthPx, float heightPx) {
    if (widthPx <= 0 || heightPx <= 0) return 0;
    // 1920 x 1080 gives min(1080 / 640, 1920 / 960) = 1.6875, and so does 1080 x 1920.
    return std::min(std::min(widthPx, heightPx) / 640.0f, std::max(widthPx, heightPx) / 960.0f);
}

float get_screen_scaling_factor() { return get_screen_scaling_factor(g_width, g_height); }

void setWindowSize(float widthPx, float heightPx) {
    g_width = widthPx;
    g_height = heightPx;
}

} // namespace Platform_Utils
