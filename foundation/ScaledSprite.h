#pragma once
// A picture scaled to the screen at once by Platform_Utils::get_screen_scaling_factor(), which does
// not depend on the orientation (the landscape splash screen uses it).
#include <string>

#include "engine/core/Sprite.h"

class Scaled_Sprite {
public:
    static RefPtr<Sprite> spriteWithFile(const std::string& name);
};
